#include "FindCommand.h"

#include "ConsoleText.h"
#include "ReadOnlyLoad.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/selection/DocRanges.h"
#include "find/FindReplace.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/text/TextDecoding.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace vel {

namespace {

// How many occurrences are listed.
constexpr int kListed = 10;

const char* StoryName(int story)
{
    switch (story) {
    case stMain:
        return "main";
    case stFootnotes:
        return "footnotes";
    case stEndnotes:
        return "endnotes";
    default:
        return "headers";
    }
}

// Messages of the load and save methods go to standard error.
class TConsoleBoxes final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        PrintMessageText(request.text);
        return { (request.buttons & mbYes) ? mrYes : (request.buttons & mbOK) ? mrOk : mrCancel, false };
    }
};

// The search reports to the console and never asks: one pass covers the document from its start.
class TConsoleFindUi final : public IFindUi {
public:
    bool Confirm(const std::string&, int) override { return false; }
    void Inform(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

int32_t SaveFormatOf(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".rtf" ? 0 : ext == ".docx" ? 2 : ext == ".txt" ? 6 : -1;
}

std::string Excerpt(TDoc& doc, const TTextRange& range)
{
    std::u16string text;
    for (TTextPos p = range.Start; ComparePositions(p, range.End) < 0 && text.size() < 60;) {
        const TPar* par = doc.ParAt(p.Par);
        if (!par)
            break;
        if (p.Offset >= par->CharCount) {
            p = TTextPos { p.Par + 1, 0, 0, 0 };
            continue;
        }
        const char16_t c = par->GetChar(p.Offset);
        text += c == 2 ? u'\u00B6' : c < 32 ? u' ' : c;
        ++p.Offset;
    }
    return Utf16ToUtf8(text);
}

// The file is read as every reader of doctool reads it (beside other readers, not held once read);
// a replace edits the copy in memory and writes OUT, never FILE, so that copy takes edits as a
// document opened for editing does. A file readable only by copy (the program holds it) is edited
// the same way: FILE stays as it is.
void MakeEditable(TDoc& doc)
{
    doc.SetFlag(TModeFlag::ReadOnly, false);
    doc.SetFlag(TModeFlag::ReadOnlyByRequest, false);
}

// Replaces every occurrence in one pass of Replace All and saves OUT. A replace that cannot run (a
// replacement the pattern rules refuse, a document that refuses edits) or that changes none of the
// occurrences found fails with a message and writes nothing: an unchanged copy saved as the result
// would pass for a replace that worked.
int ReplaceAndSave(TDoc& doc, TFindSession& session, const TTextPos& start, int32_t found,
    const char* replacement, const char* out)
{
    session.ReplaceText = Utf8ToUtf16(replacement);
    if (!session.CompileReplacePattern(false))
        return 2;
    MakeEditable(doc);
    if (doc.CheckReadOnly()) {
        std::fprintf(stderr, "doctool find: nothing replaced, %s not written\n", out);
        return 1;
    }
    doc.Caret = start;
    int32_t replaced = 0;
    const bool finished = session.FindOrReplaceAll(doc, true, true, replaced);
    std::printf("replaced: %d\n", replaced);
    if (!finished || (found > 0 && replaced == 0)) {
        std::fprintf(
            stderr, "doctool find: %d of %d occurrences replaced, %s not written\n", replaced, found, out);
        return 1;
    }
    TDocSavingOptions saving;
    saving.Destination = 0;
    saving.Format = SaveFormatOf(out);
    saving.TextEncoding = teUtf8;
    saving.Range = MainTextRange(doc);
    saving.FileName = out;
    return SaveDocument(doc, saving) == 0 ? 0 : 1;
}

} // namespace

int RunFindCommand(int argc, char** argv)
{
    // argv[0] is FILE, argv[1] PATTERN.
    if (argc < 2)
        return 2;
    TFindSession session;
    TConsoleFindUi ui;
    session.SetUi(&ui);
    session.FindText = Utf8ToUtf16(argv[1]);
    const char* replacement = nullptr;
    const char* out = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wildcards") == 0)
            session.Options |= foWildcards;
        else if (std::strcmp(argv[i], "--case") == 0)
            session.Options |= foExactMatch;
        else if (std::strcmp(argv[i], "--whole") == 0)
            session.Options |= foWholeWords;
        else if (std::strcmp(argv[i], "--replace") == 0 && i + 2 < argc)
            replacement = argv[++i], out = argv[++i];
        else {
            std::fprintf(stderr, "doctool find: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (out && SaveFormatOf(out) < 0) {
        std::fprintf(stderr, "doctool find: %s names no format to save (.rtf, .docx, .txt)\n", out);
        return 2;
    }
    TConsoleBoxes boxes;
    MessageBoxes().SetPresenter(&boxes);
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Source = 0;
    opening.Format = 7; // detect
    opening.FileName = argv[0];
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    int status = 0;
    if (!LoadForReading(*doc, opening, flags)) {
        status = 1;
    } else if (!session.CompileFindPattern(false)) {
        status = 2;
    } else {
        TTextRange editable;
        GetEditableTextRange(*doc, editable);
        int32_t count = 0;
        TTextPos from = editable.Start;
        TTextRange found;
        while (session.FindFrom(*doc, from, found)) {
            if (count < kListed) {
                const int story = doc->StoryOfPar(found.Start.Par);
                const int32_t par = found.Start.Par - doc->FirstParOfStory(story);
                std::printf("%s %d:%d \"%s\"\n", StoryName(story), par, found.Start.Offset,
                    Excerpt(*doc, found).c_str());
            }
            ++count;
            from = found.End;
        }
        std::printf("matches: %d\n", count);
        if (replacement) {
            status = ReplaceAndSave(*doc, session, editable.Start, count, replacement, out);
        }
    }
    MessageBoxes().SetPresenter(nullptr);
    return status;
}

} // namespace vel
