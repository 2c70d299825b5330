// The checks the save commands run before they write: formats that cannot be written, formatting
// that plain text would lose, the encoding of a text save, the properties prompt, temp folders.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/export/doc/DocWriterPictures.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/ImportTexts.h"
#include "platform/Files.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace vel {

namespace {

constexpr int kFormatLossQuestion = 2; // optional message 2
// A bit mask tested against the load/save option flags: flags of 5 contain the bit worth 4, so the
// prompt is on; flags of 3 do not.
constexpr int32_t kFlagOfferProperties = 1 << 2;
// Counted in char16_t units, not bytes: 131072 units take 262144 bytes.
constexpr size_t kEncodingSampleLength = 131072;

bool IsPlainTextSpecial(char16_t c)
{
    return c == scParEnd || c == scPageBreak || c == scTab || c == scNoBreakSpace || c == scNoBreakHyphen
        || c == scOptionalHyphen;
}

// Slots 0-21 of two formats are equal (the language, slot 22, does not show in plain text).
bool SameVisibleFormat(const TCharFormat& a, const TCharFormat& b)
{
    for (int slot = 0; slot < csLanguage; ++slot)
        if (a[slot] != b[slot])
            return false;
    return true;
}

// Stops at the first property that differs. Widow control only steers page breaking, so a
// difference there is not a loss.
bool SameParFormatForText(const TParFormat& a, const TParFormat& b)
{
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (prop != ppWidowControl && a.Get(prop) != b.Get(prop))
            return false;
    return true;
}

} // namespace

bool IsSaveableFormat(int32_t format)
{
    return CanSaveFormat(format);
}

// A settings value that cannot be written is replaced by format 0, so callers can pass the result
// straight on to a save.
int32_t DefaultSaveFormat()
{
    const int32_t format = GetConfigMan().Live().defDocTemplates.defDocFmt;
    return IsSaveableFormat(format) ? format : 0;
}

std::string LostInDocFormat(TDoc& doc)
{
    std::vector<std::string> parts;
    // Inline pictures, horizontal rules and floating pictures of the main text, headers and footers
    // are written; drawings, text boxes and floating pictures in notes are not yet.
    bool lostShapes = false;
    // Null entries and shapes flagged as deleted are passed over. Inline shapes never count as
    // lost; any other shape does unless the writer's own test accepts it.
    for (const auto& shape : doc.Shapes)
        if (shape && shape->Props.WrapKind != wkInline && !(shape->WorkFlags & kShapeDeletedFlag)
            && !docwrite::IsWrittenFloatingPicture(*shape))
            lostShapes = true;
    // A second pass is needed because the shape test above does not look at where a shape is
    // anchored. It walks from the first footnote paragraph to the last endnote paragraph, and a
    // shape anchor found there counts as a loss. It is skipped once a loss is known.
    for (int32_t p = doc.FirstParOfStory(stFootnotes);
         !lostShapes && p >= 0 && p <= doc.LastParOfStory(stEndnotes); ++p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (!lostShapes && reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcMarkStart)
                if (const TField* mark = MarkOfHandle(item.Entry.Value); mark && mark->Kind == mkShapeAnchor)
                    lostShapes = true;
    }
    if (lostShapes)
        parts.push_back("drawings, text boxes or floating pictures in notes");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : " and ") + parts[i];
    return text;
}

// Uniform formatting is not a loss: everything is compared with the first paragraph and the first
// character. A text that is bold throughout gives false, one bold word among plain ones gives
// true. Only the paragraph numbers of `range` are used, so a partly selected paragraph is checked
// whole.
bool LosesFormattingAsText(const TDoc& doc, const TTextRange* range)
{
    const int32_t first = range ? range->Start.Par : doc.FirstParOfStory(stMain);
    const int32_t last = range ? range->End.Par : doc.LastParOfStory(stMain);
    const TPar* firstPar = doc.ParAt(first);
    if (!firstPar)
        return false;
    bool haveChar = false;
    TCharFormat firstChar {};
    for (int32_t i = first; i <= last; ++i) {
        const TPar* par = doc.ParAt(i);
        if (!par)
            break;
        if (!SameParFormatForText(par->Format, firstPar->Format))
            return true;
        // The running format starts from the default in each paragraph, and the attribute codes
        // met in its content then change it.
        TCharFormat current = DefaultCharFormat();
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (item.IsCode) {
                const uint8_t code = item.Entry.Code;
                // The code doubles as the slot number. The change is only recorded here; it counts
                // once a character follows that carries it.
                if (IsAttributeCode(code)) {
                    current[code] = int32_t(item.Entry.Value);
                    continue;
                }
                // Special characters that plain text keeps fall through to the format comparison,
                // so a bold tab among plain characters is still a loss.
                if (IsMarkerCode(code) || code != pcSpecialChar
                    || !IsPlainTextSpecial(CharOfCode(code, item.Entry.Value)))
                    return true;
            }
            // The reference is the first character of the whole range, not of each paragraph, so
            // two paragraphs in different fonts are noticed.
            if (!haveChar) {
                firstChar = current;
                haveChar = true;
            } else if (!SameVisibleFormat(current, firstChar)) {
                return true;
            }
        }
    }
    return false;
}

bool FormatLossWarning(TDoc& doc, const TTextRange* range, int32_t format)
{
    if (!IsSaveableFormat(format)) {
        ShowMessageBox(FormatText(FileCommandText(ftFormatNotSaveable), FormatDisplayName(format)),
            TMessageKind::Information, mbOK);
        return true;
    }
    TDocFileState& state = DocFileState(doc);
    if (format == dfDoc && !state.FormatLossWarned) {
        // The Word 97 writer does not write pictures, drawings and text boxes yet, and keeps only the
        // shown result of a field: a user about to lose them is told first.
        const std::string lost = LostInDocFormat(doc);
        // Returns without setting the warned flag, so a drawing added later is still noticed at
        // the next save.
        if (lost.empty())
            return false;
        // Set before the answer is known. When the user answers No and then cancels the Save As
        // that follows, the save commands clear it again, so the next attempt warns afresh.
        if (!range)
            state.FormatLossWarned = true;
        const std::string question = "\"" + doc.FileName.filename().string() + "\" contains " + lost
            + " that the \"" + FormatDisplayName(format)
            + "\" format cannot keep yet: the saved file will leave "
            + (lost.find(" and ") != std::string::npos ? "them" : "it") + " out.\r\r"
            + FormatText(FileCommandText(ftPressYesToSave), FormatDisplayName(format)) + "\r\r"
            + FileCommandText(ftPressNoToChoose);
        return ShowMessageBox(question, TMessageKind::Warning, mbYesNo) == mrNo;
    }
    // The scan of the text comes last, so it runs only for a plain-text save that has not been
    // warned about.
    if (state.FormatLossWarned || format != dfText || !LosesFormattingAsText(doc, range))
        return false;
    if (!range)
        state.FormatLossWarned = true;
    const std::string question = FormatText2(FileCommandText(ftFormattingLost),
                                     doc.FileName.filename().string(), FormatDisplayName(format))
        + "\r\r" + FormatText(FileCommandText(ftPressYesToSave), FormatDisplayName(format)) + "\r\r"
        + FileCommandText(ftPressNoToChoose);
    return ShowOptionalMessageBox(question, TMessageKind::Warning, kFormatLossQuestion) == mrNo;
}

// The choice is stored in the document and its load info, where the writer's caller expects it;
// SaveCopyInFormat puts the old values back after a copy.
bool ChooseTextEncoding(TDoc& doc, const TCompoundFragment* fragment)
{
    const TLoadSaveOptions& options = GetConfigMan().LoadSave();
    TDocLoadInfo& info = DocLoadInfo(doc);
    // A negative setting means ask every time; 0 is already a fixed choice.
    if (options.txtEncoding >= 0) {
        // "Always use the following options": the settings' encoding and line ends, asked nothing.
        doc.TextEncoding = options.txtEncoding;
        info.LineBreakStyle = options.txtLineEnd;
        return true;
    }
    IFileCommandUi* ui = UiPresenters().FileUi;
    // With nobody to ask, the save goes on with the encoding and line ends the document already
    // has.
    if (!ui || RunningQuietly())
        return true;
    TTextSaveEncodingRequest request;
    auto addRange = [&](int32_t firstPar, int32_t lastPar) {
        // The limit is tested before each paragraph, never inside one, so the sample may run over.
        // At 131000 units a paragraph of 5000 is still added whole, giving 136001 with its
        // carriage return, and then the loop ends.
        for (int32_t i = firstPar; i <= lastPar && request.Sample.size() <= kEncodingSampleLength; ++i) {
            const TPar* par = doc.ParAt(i);
            if (!par)
                break;
            TParText text(*par);
            for (int32_t k = 0; k < par->CharCount; ++k) {
                const char16_t c = text[size_t(k)];
                if (c >= 32)
                    request.Sample += c;
            }
            request.Sample += u'\r';
        }
    };
    if (fragment) {
        // The ranges share one sample and so one limit; each contributes whole paragraphs.
        for (int32_t r = 0; r < fragment->Count(); ++r)
            addRange((*fragment)[r].Start.Par, (*fragment)[r].End.Par);
    } else {
        addRange(doc.FirstParOfStory(stMain), doc.LastParOfStory(stMain));
    }
    request.Encoding = doc.TextEncoding;
    request.LineBreakStyle = info.LineBreakStyle;
    // The dialog works on the request, so cancelling leaves the document's encoding and line ends
    // as they were.
    if (!ui->AskTextSaveEncoding(request))
        return false;
    doc.TextEncoding = request.Encoding;
    info.LineBreakStyle = request.LineBreakStyle;
    return true;
}

// `force`, passed by Save As, overrides only the memory of an earlier prompt; the option, the
// plain-text exception and quiet running still apply.
bool EditPropertiesOnSave(TDoc& doc, bool force)
{
    TDocFileState& state = DocFileState(doc);
    if (!(GetConfigMan().LoadSave().flags & kFlagOfferProperties) || (!force && state.PropertiesEdited)
        || doc.FormatCode == dfText)
        return true;
    IFileCommandUi* ui = UiPresenters().FileUi;
    if (!ui || RunningQuietly() || state.PropertiesOfferedInCommand)
        return true;
    if (doc.Properties.Title.empty())
        doc.Properties.Title = doc.SuggestFileName({}, true).u16string();
    state.PropertiesEdited = true;
    // Save can turn into Save As, which calls this again with `force`. This flag stops a second
    // prompt within the same command, and TSaveCommandScope clears it when the outermost command
    // ends. Outside a command it stays false.
    state.PropertiesOfferedInCommand = state.InSaveCommand;
    TDocProperties properties = doc.Properties;
    if (!ui->EditDocProperties(properties))
        return false;
    doc.Properties = std::move(properties);
    return true;
}

// FileSave uses the answer to send such a document to Save As, proposing the documents folder
// instead.
bool IsInTempFolder(const TDoc& doc)
{
    const char* env = std::getenv("TMPDIR");
    // Files opened from mail attachments and downloads land there; saving over them would lose the
    // work when the folder is cleaned.
    const std::array<std::filesystem::path, 4> folders
        = { env && *env ? std::filesystem::path(env) : std::filesystem::path(), "/tmp", "/var/tmp",
              PrivateTempFolder() };
    // One match is enough: /tmp/mail/x.rtf matches through "/tmp" even when TMPDIR points
    // elsewhere.
    for (const std::filesystem::path& folder : folders)
        if (IsInsideFolder(doc.FileName, folder))
            return true;
    return false;
}

} // namespace vel
