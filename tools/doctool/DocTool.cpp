// doctool: a development utility that reads documents through the program's own load method.
//
//   doctool dump FILE   prints each paragraph's text, one per line (a listed paragraph's line starts
//                       with its label and a tab), then a summary line with the counts of paragraphs,
//                       sections, tables, notes, fields, bookmarks and pictures (inline and floating
//                       pictures, then each count apart). The password of an
//                       encrypted document is read from standard input.
//   doctool convert IN OUT [OPTIONS]   saves IN in the format of OUT's extension, or exports it as
//                       PDF or EPUB (ConvertCommand.cpp).
//   doctool batch SRC DEST FORMAT [--subfolders]   converts a folder of documents (BatchCommand.cpp).
//   doctool render FILE OUTDIR [--zoom PERCENT]   paints every page to PNG (RenderCommand.cpp).
//   doctool stats FILE  prints the document statistics the Word Count command reports.
//   doctool spell FILE [--lang TAG]   runs the background spell check without a window and lists
//                       the misspelt words with their first suggestions (SpellCommand.cpp).
//   doctool find FILE PATTERN [--wildcards] [--case] [--whole] [--replace TEXT OUT]   runs the search
//                       and Replace All of the find window without a window (FindCommand.cpp).
//
// A load failure prints the program's message and exits with status 1.
#include "BatchCommand.h"
#include "ConsoleText.h"
#include "ConvertCommand.h"
#include "FindCommand.h"
#include "PictureCount.h"
#include "ReadOnlyLoad.h"
#include "RenderCommand.h"
#include "SpellCommand.h"
#include "StdinPasswords.h"
#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/statistics/Statistics.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "shell/EngineStart.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace vel;

// Messages go to standard error; questions are answered the way a user who wants to see the
// document would answer them (Yes to making a copy of a file in use, Cancel to retrying).
class TConsoleMessages final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        PrintMessageText(request.text);
        if (request.kind == TMessageKind::Error)
            failed = true;
        if (request.buttons & mbYes)
            return { mrYes, false };
        if (request.buttons & mbOK)
            return { mrOk, false };
        return { mrCancel, false };
    }
    bool failed = false;
};

// The character a paragraph's character is printed as, 0 for none.
char16_t PrintedChar(char16_t c)
{
    switch (c) {
    case scParEnd:
    case scCellEnd:
    case scRowEnd:
    case scSectionBreak:
        return 0;
    case scTab:
        return u'\t';
    case scLineBreak:
    case scColumnBreak:
    case scPageBreak:
        return u' ';
    case scNoBreakSpace:
        return u'\u00A0';
    case scNoBreakHyphen:
        return u'\u2011';
    case scOptionalHyphen:
        return u'\u00AD';
    case scObject:
        return u'\uFFFC';
    default:
        return c >= 0x20 ? c : 0;
    }
}

// The paragraph's text in UTF-8. Long documents print mostly ASCII: it goes straight into the
// result, and only the stretches beyond it are converted.
std::string ParagraphText(const TPar& par)
{
    std::string text;
    text.reserve(size_t(std::max(par.CharCount, 0)));
    std::u16string wide;
    TParText chars(par);
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = PrintedChar(chars[size_t(i)]);
        if (c == 0)
            continue;
        if (c < 0x80) {
            if (!wide.empty()) {
                text += Utf16ToUtf8(wide);
                wide.clear();
            }
            text += char(c);
        } else {
            wide += c;
        }
    }
    if (!wide.empty())
        text += Utf16ToUtf8(wide);
    return text;
}

// The list label as a reader sees it before the paragraph's text: the label's characters without its
// separator, then a tab. Empty for a paragraph that shows no label.
std::string LabelPrefix(const TDoc& doc, const TPar& par)
{
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    if (!label || label->CharCount <= 0)
        return {};
    std::string text = ParagraphText(*label);
    constexpr int32_t kFollowNothing = 2;
    if (doc.ListLevelFollow(par.Format.List(), par.Format.Get(ppListLevel)) != kFollowNothing && !text.empty()
        && (text.back() == '\t' || text.back() == ' '))
        text.pop_back();
    return text + '\t';
}

int Dump(const char* file)
{
    TConsoleMessages messages;
    MessageBoxes().SetPresenter(&messages);
    TStdinPasswords passwords;
    UiPresenters().Passwords = &passwords;
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 0;
    options.Format = 7; // detect
    options.FileName = file;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    flags.WorkDocument = true;
    if (!LoadForReading(*doc, options, flags)) {
        UiPresenters().Passwords = nullptr;
        MessageBoxes().SetPresenter(nullptr);
        return 1;
    }
    for (const auto& par : doc->Pars)
        std::printf("%s%s\n", LabelPrefix(*doc, *par).c_str(), ParagraphText(*par).c_str());
    int tables = 0;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        if (doc->IsParInTable(p) && (p == 0 || !doc->IsParInTable(p - 1)))
            ++tables;
    }
    int notes = 0, fields = 0, bookmarks = 0;
    for (const auto& mark : doc->Marks) {
        if (!mark)
            continue;
        notes += mark->Kind == mkNoteReference;
        fields += mark->Kind == mkField;
        bookmarks += mark->Kind == mkBookmark;
    }
    const TPictureCount pictures = CountPictures(*doc);
    std::printf(
        "paragraphs: %d, sections: %d, tables: %d, notes: %d, fields: %d, bookmarks: %d, pictures: %d "
        "(inline %d, floating %d)\n",
        doc->ParCount(), int(doc->Sections.size()), tables, notes, fields, bookmarks,
        pictures.Inline + pictures.Floating, pictures.Inline, pictures.Floating);
    UiPresenters().Passwords = nullptr;
    MessageBoxes().SetPresenter(nullptr);
    return 0;
}

int Stats(const char* file)
{
    TConsoleMessages messages;
    MessageBoxes().SetPresenter(&messages);
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7; // detect
    options.FileName = file;
    const bool loaded = LoadForReading(*doc, options);
    MessageBoxes().SetPresenter(nullptr);
    if (!loaded)
        return 1;
    // Pages are counted as laid out for printing, in Print Layout as doctool render and the PDF export
    // lay them out, whatever view the file was saved in.
    SetUpPagePictureLayout(*doc, 100);
    TDocStatistics s;
    GatherStatistics(*doc, s);
    std::printf("pages: %d\nwords: %d\nsentences: %d\ncharacters without spaces: %d\ncharacters: %d\n"
                "paragraphs: %d\nlines: %d\nfootnotes: %d\nendnotes: %d\ntables: %d\npictures: %d\n",
        s.Pages, s.Words, s.Sentences, s.CharsNoSpaces, s.CharsWithSpaces, s.Paragraphs, s.Lines, s.Footnotes,
        s.Endnotes, s.Tables, s.Pictures);
    FreeLayout(*doc);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool dump = argc == 3 && std::strcmp(argv[1], "dump") == 0;
    const bool stats = argc == 3 && std::strcmp(argv[1], "stats") == 0;
    const bool convert = argc >= 4 && std::strcmp(argv[1], "convert") == 0;
    const bool render = argc >= 4 && std::strcmp(argv[1], "render") == 0;
    const bool find = argc >= 4 && std::strcmp(argv[1], "find") == 0;
    const bool spell = argc >= 3 && std::strcmp(argv[1], "spell") == 0;
    const bool batch = argc >= 5 && std::strcmp(argv[1], "batch") == 0;
    if (!dump && !stats && !convert && !render && !find && !spell && !batch) {
        std::fprintf(stderr,
            "usage: doctool dump FILE\n       doctool convert IN OUT(.rtf|.doc|.docx|.txt|.cod|.pdf|.epub) "
            "[--pdfa] "
            "[--password-stdin] [--no-outlines]\n       doctool render FILE OUTDIR [--zoom PERCENT]\n"
            "       doctool stats FILE\n"
            "       doctool find FILE PATTERN [--wildcards] [--case] [--whole] [--replace TEXT OUT]\n"
            "       doctool spell FILE [--lang TAG]\n"
            "       doctool batch SRC DEST FORMAT [--subfolders]\n");
        return 2;
    }
    StartEngine();
    const int status = dump ? Dump(argv[2])
        : stats             ? Stats(argv[2])
        : render            ? RunRenderCommand(argc - 2, argv + 2)
        : find              ? RunFindCommand(argc - 2, argv + 2)
        : spell             ? RunSpellCommand(argc - 2, argv + 2)
        : batch             ? RunBatchCommand(argc - 2, argv + 2)
                : RunConvertCommand(argv[2], argv[3], std::span<char* const>(argv + 4, size_t(argc - 4)));
    StopEngine();
    return status;
}
