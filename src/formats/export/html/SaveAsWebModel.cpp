/*
 * Holds the dialog's edits apart from the document until they pass a check, then runs the save or
 * a preview from them. Construction fills in missing page information and copies it into editable
 * fields. Validate moves those fields back into the document; both save paths hand over only the
 * document and Options, so edited texts reach a page only after Validate has succeeded.
 */
#include "formats/export/html/SaveAsWebModel.h"

#include "document/doc/Doc.h"
#include "formats/export/html/SaveAsWebPage.h"
#include "platform/TextConv.h"
#include "services/files/TempFiles.h"
#include "services/texts/UiTexts.h"

namespace vel {

namespace {

constexpr int kNoneText = 195; // "(None)"
constexpr int kCannotOpenFileText = 2501; // "Cannot open file "%s"."
constexpr int32_t kNoBackground = int32_t(0x80000000u);

// The folder of the last page shown in the browser; it goes when the next preview is made.
std::filesystem::path& PreviewFolder()
{
    // Static, so the folder outlives the model that made it and a later dialog can still remove
    // it.
    static std::filesystem::path folder;
    return folder;
}

} // namespace

TSaveAsWebModel::TSaveAsWebModel(TDoc& doc, const TSaveAsWebOptions& options)
    : Options(options)
    , doc_(doc)
    , keptTitle_(doc.WebPageInfo.Title)
    , keptKeywords_(doc.WebPageInfo.Keywords)
    , keptAuthor_(doc.WebPageInfo.Author)
{
    // The kept copies are taken in the initializer list, before this call may fill the document's
    // fields, so Cancel can bring back even a title that was never set.
    ProposeWebPageInfo(doc);
    Title = doc.WebPageInfo.Title;
    Keywords = doc.WebPageInfo.Keywords;
    Author = doc.WebPageInfo.Author;
}

bool TSaveAsWebModel::HasBackgroundColor() const
{
    return Options.bkClr != kNoBackground;
}

std::string TSaveAsWebModel::PictureText() const
{
    return HasPicture() ? Options.bkImg.string() : UiText(kNoneText);
}

std::optional<std::string> TSaveAsWebModel::Validate()
{
    // The error-code overload makes a failed file check count as a missing picture instead of
    // throwing; the document is still untouched at that point.
    std::error_code ec;
    if (HasPicture() && !std::filesystem::is_regular_file(Options.bkImg, ec)) {
        std::string message = UiText(kCannotOpenFileText);
        const size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, Options.bkImg.string());
        return message;
    }
    doc_.WebPageInfo.Title = Title;
    doc_.WebPageInfo.Keywords = Keywords;
    doc_.WebPageInfo.Author = Author;
    return std::nullopt;
}

int TSaveAsWebModel::Save(const std::filesystem::path& file)
{
    return SaveAsWebPage(doc_, file, false, Options);
}

std::filesystem::path TSaveAsWebModel::SavePreview(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!PreviewFolder().empty())
        std::filesystem::remove_all(PreviewFolder(), ec);
    PreviewFolder() = NewTempFolder();
    if (PreviewFolder().empty())
        return {};
    std::filesystem::path written;
    // The path is filled in before the save runs, so only the result tells whether the page was
    // written.
    if (SaveAsWebPage(doc_, PreviewFolder() / file.filename(), false, Options, &written) != 0)
        return {};
    return written;
}

void TSaveAsWebModel::Cancel()
{
    // Options needs no undoing because it is the model's own copy.
    doc_.WebPageInfo.Title = keptTitle_;
    doc_.WebPageInfo.Keywords = keptKeywords_;
    doc_.WebPageInfo.Author = keptAuthor_;
}

std::filesystem::path ProposedWebPageName(const TDoc& doc)
{
    std::filesystem::path name = doc.GetFileName().filename();
    if (name.empty())
        name = "Document";
    // Only the last extension changes: "a.b.doc" gives "a.b.htm", and an unnamed document gives
    // "Document.htm".
    return name.replace_extension(".htm");
}

} // namespace vel
