// Typing and deleting the program's own way: small RTF files read through the load method, edited
// through the command executor of a document with a window, saved through the save method and read
// back. Each case checks what a user would see in the file afterwards.
#include "document/doc/ModeFlags.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/content/FontFallback.h"
#include "editing/content/InsertContent.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/LinkText.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/typing/Composition.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "shell/Velcore.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/RecordingLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace {

const char* const kStyledRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
{\stylesheet{\s0\f0\fs24 Normal;}{\s1\b\f0\fs32\snext0 heading 1;}{\s2\i\f0\fs24 Quote;}}
\pard\plain\s1\b\f0\fs32 Title\par
\pard\plain\s0\f0\fs24 The quick brown fox jumps.\par
\pard\plain\s0\f0\fs24 Second line of text.\par
})";

const char* const kTableRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Before the table.\par
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 one\cell two\cell\row
\pard\plain\f0\fs24 After.\par
})";

const char* const kLinkRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 See {\field{\*\fldinst{HYPERLINK "http://example.org/abc"}}{\fldrslt{http://example.org/abc}}} now.\par
\pard\plain\f0\fs24 Jump {\field{\*\fldinst{HYPERLINK \\l "gone"}}{\fldrslt{there}}}.\par
})";

const char* const kHeaderRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
{\header\pard\plain\f0\fs20 Head\par}
\pard\plain\f0\fs24 Body text.\par
})";

class TypingFileTest : public test::EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); }

    std::unique_ptr<TDoc> LoadFile(const std::filesystem::path& file)
    {
        auto doc = test::LoadFixture(file);
        return doc;
    }
    std::unique_ptr<TDoc> LoadRtf(const char* rtf)
    {
        const std::filesystem::path file = temp / ("in" + std::to_string(++files_) + ".rtf");
        std::ofstream(file, std::ios::binary) << rtf;
        return LoadFile(file);
    }
    // Saves through the save method as RTF and reads the file back.
    std::unique_ptr<TDoc> SaveAndReload(TDoc& doc)
    {
        const std::filesystem::path file = temp / ("out" + std::to_string(++files_) + ".rtf");
        TDocSavingOptions options;
        options.Format = 0;
        options.FileName = file;
        options.Range = MainTextRange(doc);
        EXPECT_EQ(SaveDocument(doc, options), srOk);
        return LoadFile(file);
    }

    static std::string ParText(TDoc& doc, int32_t par)
    {
        const TPar* p = doc.ParAt(par);
        if (!p)
            return "<none>";
        return Utf16ToUtf8(GetRangeTextInPar(doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
    }
    static std::string MainText(TDoc& doc)
    {
        std::string text;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p)
            text += ParText(doc, p) + "/";
        return text;
    }
    static void Type(TDoc& doc, std::u16string_view text, uint32_t flags = 0)
    {
        TMemory block;
        block.Append(text.data(), text.size() * 2);
        ExecuteCommand<dcTypeText>(doc, { .Text = &block, .Flags = flags });
    }
    static void Delete(TDoc& doc, TTextPos start, TTextPos end, uint32_t flags = 0)
    {
        ExecuteCommand<dcDeleteText>(doc, { .Start = &start, .End = &end, .Flags = flags });
    }
    static void Caret(TDoc& doc, int32_t par, int32_t offset)
    {
        SetCaret(doc, par, offset, mcDropSelection, 0);
    }
    static void Select(TDoc& doc, TTextRange range)
    {
        doc.Selection->SetRange(range);
        doc.Caret = range.End;
    }

    int files_ = 0;
};

// Typed line ends make paragraphs (CR LF counts once); control characters, including the sequence
// that would start a section in a content block, never make structure; a tab stays a tab.
TEST_F(TypingFileTest, TypedTextMakesParagraphsButNoStructureFromControlCharacters)
{
    auto doc = LoadRtf(kStyledRtf);
    const size_t sections = doc->Sections.size();
    Caret(*doc, 2, 6);
    Type(*doc, std::u16string(u"A\r\nB\tC\x01\x1D") + u'\0' + u"\f" + u'\0' + u"\x02" + u"D");
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(MainText(*back), "Title/The quick brown fox jumps./SecondA/B\tC\fD line of text./");
    EXPECT_EQ(back->Sections.size(), sections);
    UndoAll(*doc);
    EXPECT_EQ(MainText(*doc), "Title/The quick brown fox jumps./Second line of text./");
}

// Enter at the end of a heading gives the new paragraph the heading's next style.
TEST_F(TypingFileTest, EnterAfterAHeadingAppliesTheNextStyle)
{
    auto doc = LoadRtf(kStyledRtf);
    Caret(*doc, 0, 5);
    Type(*doc, u"\r");
    Type(*doc, u"Body");
    auto back = SaveAndReload(*doc);
    ASSERT_EQ(MainText(*back), "Title/Body/The quick brown fox jumps./Second line of text./");
    EXPECT_EQ(back->ParAt(0)->StyleIndex(), 1);
    EXPECT_EQ(back->ParAt(1)->StyleIndex(), 0);
}

// Overtyping replaces the character after the caret but never the paragraph's end mark.
TEST_F(TypingFileTest, OvertypeStopsAtTheParagraphEnd)
{
    auto doc = LoadRtf(kStyledRtf);
    DocCaretState(*doc).Overtype = true;
    Caret(*doc, 0, 3);
    for (char16_t c : std::u16string(u"XYZ"))
        Type(*doc, std::u16string(1, c));
    DocCaretState(*doc).Overtype = false;
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(MainText(*back), "TitXYZ/The quick brown fox jumps./Second line of text./");
}

// Deleting the middle word with its spaces, asked to tidy the spaces, leaves one space between the
// outer words; deleting the space between a sentence end and the next word puts one back.
TEST_F(TypingFileTest, SmartSpacingTidiesTheSeam)
{
    auto doc = LoadRtf(kStyledRtf);
    Delete(*doc, { 1, 9, 0, 0 }, { 1, 16, 0, 0 }, dfSmartSpace); // " brown " between "quick" and "fox"
    Delete(*doc, { 1, 0, 0, 0 }, { 1, 4, 0, 0 }, dfSmartSpace);
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(ParText(*back, 1), "quick fox jumps.");
}

// A range from inside a paragraph into a following table deletes nothing; a range of exactly one
// cell, typed over, keeps the cell and its end mark.
TEST_F(TypingFileTest, TablesStayWhole)
{
    auto doc = LoadRtf(kTableRtf);
    const std::string before = MainText(*doc);
    const int32_t history = UndoHistoryCount(*doc);
    Delete(*doc, { 0, 3, 0, 0 }, { 1, 2, 0, 0 });
    EXPECT_EQ(MainText(*doc), before);
    TTextRange cell;
    doc->GetCellRange(1, cell);
    Select(*doc, cell);
    Type(*doc, u"new");
    auto back = SaveAndReload(*doc);
    EXPECT_TRUE(back->IsParInTable(1));
    EXPECT_TRUE(back->IsParInTable(2));
    EXPECT_EQ(ParText(*back, 1).substr(0, 3), "new");
    EXPECT_EQ(ParText(*back, 2).substr(0, 3), "two");
    EXPECT_GE(UndoHistoryCount(*doc), history + 1);
}

// Deleting text that holds a footnote reference deletes the footnote's text with it.
TEST_F(TypingFileTest, NotesGoWithTheirReferences)
{
    auto doc = LoadFile(test::CorpusDir() / "pandoc/rtf/footnote.rtf");
    ASSERT_GT(doc->StoryCounts[stFootnotes], 0);
    const int32_t notes = doc->StoryCounts[stFootnotes];
    const TPar* first = doc->ParAt(0);
    Delete(*doc, { 0, 0, 0, 0 }, { 0, first->CharCount / 3, 0, 0 });
    EXPECT_LT(doc->StoryCounts[stFootnotes], notes);
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(back->StoryCounts[stFootnotes], doc->StoryCounts[stFootnotes]);
    UndoAll(*doc);
    EXPECT_EQ(doc->StoryCounts[stFootnotes], notes);
}

// A link showing its address follows an edit of that text; deactivating a link keeps its text.
TEST_F(TypingFileTest, LinksFollowTheirTextAndDeactivate)
{
    auto doc = LoadRtf(kLinkRtf);
    Delete(*doc, { 0, 24, 0, 0 }, { 0, 26, 0, 0 }); // "bc" of ".../abc"
    auto back = SaveAndReload(*doc);
    std::vector<TField*> links;
    CollectMarks(*back, TTextRange { { 0, 0, 0, 0 }, { 0, 40, 0, 0 } }, links, ftHyperlink, mkField);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(HyperlinkTarget(*links[0])), "http://example.org/a");
    EXPECT_EQ(BrokenHyperlinks(*back).size(), 1u);

    Caret(*back, 0, 10);
    ExecuteCommand<dcDeactivateHyperlink>(*back, {});
    auto again = SaveAndReload(*back);
    links.clear();
    CollectMarks(*again, TTextRange { { 0, 0, 0, 0 }, { 0, 40, 0, 0 } }, links, ftHyperlink, mkField);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(ParText(*again, 0), "See http://example.org/a now.");
}

// A bookmark inserted over three ranges gives three names; next and previous wrap around; the hidden
// bookmarks of fast navigation and overtyping are never written.
TEST_F(TypingFileTest, BookmarksAreNamedAndHiddenOnesAreNotSaved)
{
    auto doc = LoadRtf(kStyledRtf);
    doc->Selection->SetRange(TTextRange { { 1, 4, 0, 0 }, { 1, 9, 0, 0 } });
    doc->Selection->AppendRange(TTextRange { { 1, 10, 0, 0 }, { 1, 15, 0, 0 } });
    doc->Selection->AppendRange(TTextRange { { 2, 0, 0, 0 }, { 2, 6, 0, 0 } });
    const std::u16string name = u"Intro";
    ExecuteCommand<dcInsertBookmark>(*doc, { .Name = &name });
    ExecuteCommand<dcSetFastNavSlot>(*doc, { .Slot = 1 });
    EXPECT_EQ(MakeBookmarkName(*doc, TTextRange { { 1, 4, 0, 0 }, { 1, 9, 0, 0 } }), u"quick");
    auto back = SaveAndReload(*doc);
    std::vector<std::string> names;
    for (const auto& [n, mark] : GetBookmarkNames(*back, false))
        names.push_back(Utf16ToUtf8(n));
    EXPECT_EQ(names, (std::vector<std::string> { "Intro", "Intro_2", "Intro_3" }));
    for (const auto& mark : back->Marks)
        EXPECT_FALSE(mark->Kind == mkBookmark && Utf16ToUtf8(mark->Text).starts_with("__fastnav"));

    Caret(*back, 2, 10);
    ASSERT_TRUE(GoToNextBookmark(*back));
    EXPECT_TRUE(PositionsEqual(back->Caret, TTextPos { 1, 4, 0, 0 }));
    Caret(*back, 0, 0);
    ASSERT_TRUE(GoToPreviousBookmark(*back));
    EXPECT_TRUE(PositionsEqual(back->Caret, TTextPos { 2, 0, 0, 0 }));
}

// A bookmark put at a line's start, taken out by Undo and put back by Redo: after each the laid-out
// lines hold, in their stretch of content (what the painter walks), every character they count.
TEST_F(TypingFileTest, LinesHoldTheirTextAfterABookmarkComesAndGoes)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Seven eight nine ten eleven\par
})");
    const auto expectWhole = [&](const char* when) {
        PaginateToEnd(*doc);
        const TPar& par = *doc->ParAt(0);
        ASSERT_FALSE(par.Lines.empty()) << when;
        int32_t chars = 0;
        for (const TLine* line : par.Lines) {
            const size_t end
                = std::min(par.Content.Size(), size_t(line->ContentOffset + line->ContentLength));
            TContentReader reader(par.Content.Data(), end, size_t(line->ContentOffset));
            TContentItem item;
            int32_t inStretch = 0;
            while (reader.Next(item))
                inStretch += !item.IsCode || IsCharacterCode(item.Entry.Code);
            EXPECT_EQ(inStretch, line->CharCount) << when << ", line " << line->Index;
            chars += line->CharCount;
        }
        EXPECT_EQ(chars, par.CharCount) << when;
    };
    expectWhole("laid out");
    Caret(*doc, 0, 0);
    const std::u16string name = u"mark1";
    ExecuteCommand<dcInsertBookmark>(*doc, { .Name = &name });
    ASSERT_TRUE(BookmarkExists(*doc, name));
    expectWhole("bookmark added");
    Undo(*doc);
    ASSERT_FALSE(BookmarkExists(*doc, name));
    expectWhole("bookmark undone");
    Redo(*doc);
    ASSERT_TRUE(BookmarkExists(*doc, name));
    expectWhole("bookmark redone");
}

// A composition string stands in the text while it changes, commits as typed text, and a cancelled
// one leaves nothing behind.
TEST_F(TypingFileTest, CompositionTypesTakesBackAndCommits)
{
    auto doc = LoadRtf(kStyledRtf);
    Caret(*doc, 2, 0);
    const std::u16string first = u"ka", second = u"\u304B";
    UpdateImeComposition(*doc, &first, false);
    EXPECT_EQ(ParText(*doc, 2), "kaSecond line of text.");
    UpdateImeComposition(*doc, &second, false);
    UpdateImeComposition(*doc, &second, true);
    EXPECT_FALSE(CompositionRunning(*doc));
    UpdateImeComposition(*doc, &first, false);
    UpdateImeComposition(*doc, nullptr, false);
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(ParText(*back, 2), "\u304BSecond line of text.");
}

// Text typed into a header goes into the header story and is saved with it.
TEST_F(TypingFileTest, TypingIntoAHeader)
{
    auto doc = LoadRtf(kHeaderRtf);
    const int32_t first = doc->FirstParOfStory(stHeadersFooters);
    ASSERT_GT(doc->StoryCounts[stHeadersFooters], 0);
    Caret(*doc, first, 0);
    Type(*doc, u"My ");
    auto back = SaveAndReload(*doc);
    const int32_t backFirst = back->FirstParOfStory(stHeadersFooters);
    EXPECT_EQ(ParText(*back, backFirst), "My Head");
    EXPECT_EQ(MainText(*back), "Body text./");
}

// A character the typing font cannot draw is typed in the first font that can, and the next
// character the typing font covers goes back to it.
TEST_F(TypingFileTest, FontFallbackByCoverage)
{
    auto doc = LoadRtf(kStyledRtf);
    Caret(*doc, 2, 0);
    Type(*doc, u"\u2801a");
    // The format at an offset is that of the character before it.
    auto faceOf = [&](int32_t offset) {
        TCharFormat format;
        GetCharFormat(*doc, 2, offset, format);
        TRegFont* entry = FontEntryOf(TFontHandle(format[csFont]));
        return entry ? Utf16ToUtf8(entry->Name) : std::string();
    };
    EXPECT_EQ(faceOf(1), "DejaVu Sans");
    EXPECT_EQ(faceOf(2), "Arial");
    EXPECT_EQ(faceOf(3), "Arial");
}

// A drop cap over three lines gets letters larger than the text and no larger than the lines'
// height; a paragraph that starts with a space gets none.
TEST_F(TypingFileTest, DropCapsAreFittedToTheLines)
{
    auto doc = LoadRtf(kStyledRtf);
    Caret(*doc, 1, 0);
    TDropCapRecord record;
    record.Lines = 3;
    ExecuteCommand<dcFormatDropCaps>(*doc, { .DropCap = &record });
    TCharFormat letter;
    GetCharFormat(*doc, 1, 0, letter);
    // Three lines of 12-point Arial are about 41 points high; a capital fills about 0.72 of its size,
    // so the letter is set at about 54 points.
    EXPECT_GT(letter[csSize], 24 * 4);
    EXPECT_LT(letter[csSize], 24 * 5);
    std::vector<TField*> caps;
    CollectMarks(*doc, TTextRange { { 1, 0, 0, 0 }, { 1, 1, 0, 0 } }, caps, kAnyFieldCode, mkDropCap);
    EXPECT_EQ(caps.size(), 1u);
    Caret(*doc, 2, 0);
    Type(*doc, u" ");
    Caret(*doc, 2, 0);
    ExecuteCommand<dcFormatDropCaps>(*doc, { .DropCap = &record });
    caps.clear();
    CollectMarks(*doc, TTextRange { { 2, 0, 0, 0 }, { 2, 2, 0, 0 } }, caps, kAnyFieldCode, mkDropCap);
    EXPECT_TRUE(caps.empty());
}

// Sorting uses the locale's collation ("Äpfel" before "apple", as a dictionary has it, not after
// "banana" as the code points would), and joining keeps
// blank paragraphs as separators.
TEST_F(TypingFileTest, SortAndJoinParagraphs)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 banana\par\pard\plain\f0\fs24 \u196?pfel\par\pard\plain\f0\fs24 apple\par
\pard\plain\f0\fs24 A\par\pard\plain\f0\fs24 \par\pard\plain\f0\fs24 B\par\pard\plain\f0\fs24 C\par})");
    ExecuteCommand<dcSortParagraphs>(*doc, { .Last = 2 });
    ExecuteCommand<dcJoinParagraphs>(*doc, { .First = 3, .Last = 6 });
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(MainText(*back), "\xC3\x84pfel/apple/banana/A//B C/");
}

// Pressing Enter twice at the end of a list item ends the list: the empty item and the paragraph
// after it leave the list, the items before stay in it.
TEST_F(TypingFileTest, EnterOnAnEmptyListItemEndsTheList)
{
    auto doc = LoadFile(test::PrivateCopy(test::CorpusDir() / "pandoc/rtf/list_simple.rtf"));
    ASSERT_NE(doc->ParAt(1)->Format.List(), kNilHandle);
    Caret(*doc, 1, doc->ParAt(1)->CharCount - 1);
    Type(*doc, u"\r");
    EXPECT_NE(doc->ParAt(2)->Format.List(), kNilHandle);
    Type(*doc, u"\r");
    Type(*doc, u"after");
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(ParText(*back, 1), "two");
    EXPECT_NE(back->ParAt(1)->Format.List(), kNilHandle);
    EXPECT_EQ(ParText(*back, 2), "");
    EXPECT_EQ(back->ParAt(2)->Format.List(), kNilHandle);
    EXPECT_EQ(ParText(*back, 3), "after");
    EXPECT_EQ(back->ParAt(3)->Format.List(), kNilHandle);
}

// Overtyping two selected ranges deletes both and leaves a hidden placeholder where each stood; the
// placeholders are never saved, and undo gives the text back and leaves the mode.
TEST_F(TypingFileTest, MultiRangeOvertypeLeavesHiddenPlaceholders)
{
    auto doc = LoadRtf(kStyledRtf);
    doc->Selection->SetRange(TTextRange { { 1, 4, 0, 0 }, { 1, 9, 0, 0 } });
    doc->Selection->AppendRange(TTextRange { { 2, 0, 0, 0 }, { 2, 6, 0, 0 } });
    ExecuteCommand<dcBeginOvertypeMulSelection>(*doc);
    EXPECT_TRUE(doc->Flag(TModeFlag::OvertypeMultiSelection));
    std::vector<TTextPos> holders;
    for (TField* mark : MarkList(*doc))
        if (mark->Kind == mkBookmark && (mark->MarkFlags & mfOvertypeHolder))
            holders.push_back(mark->Range.Start);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_TRUE(PositionsEqual(holders[0], TTextPos { 1, 4, 0, 0 }));
    EXPECT_TRUE(PositionsEqual(holders[1], TTextPos { 2, 0, 0, 0 }));
    EXPECT_TRUE(GetBookmarkNames(*doc, false).empty());
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(MainText(*back), "Title/The  brown fox jumps./ line of text./");
    EXPECT_TRUE(back->Marks.empty() || MarkList(*back).empty());
    Undo(*doc);
    EXPECT_FALSE(doc->Flag(TModeFlag::OvertypeMultiSelection));
    EXPECT_EQ(MainText(*doc), "Title/The quick brown fox jumps./Second line of text./");
}

// Splitting a paragraph laid out in several lines makes one paragraph of each line, and the text
// stays the same; a one-line paragraph stays as it is.
TEST_F(TypingFileTest, SplittingMakesAParagraphOfEachLine)
{
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    words.pop_back();
    const std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs24 Short\\par"
          "\\pard\\plain\\f0\\fs24 "
        + words + "\\par}";
    auto doc = LoadRtf(rtf.c_str());
    const int32_t pars = doc->StoryCounts[stMain];
    ExecuteCommand<dcSplitParagraphs>(*doc, {});
    EXPECT_EQ(doc->StoryCounts[stMain], pars);
    ExecuteCommand<dcSplitParagraphs>(*doc, { .First = 1, .Last = 1 });
    auto back = SaveAndReload(*doc);
    const int32_t split = back->StoryCounts[stMain];
    EXPECT_GE(split, pars + 2);
    std::string joined;
    for (int32_t p = 1; p < split; ++p)
        joined += ParText(*back, p);
    std::string spaced = words;
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    spaced.erase(std::remove(spaced.begin(), spaced.end(), ' '), spaced.end());
    EXPECT_EQ(joined, spaced);
}

// Sorting paragraphs that hold footnote references brings the footnote texts into the new order of
// their references.
TEST_F(TypingFileTest, SortingReordersTheFootnotes)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Zeta{\chftn{\footnote\pard\plain\f0\fs20{\chftn} note Z}}\par
\pard\plain\f0\fs24 Alpha{\chftn{\footnote\pard\plain\f0\fs20{\chftn} note A}}\par
})");
    ASSERT_EQ(doc->StoryCounts[stFootnotes], 2);
    ExecuteCommand<dcSortParagraphs>(*doc, { .Last = 1 });
    auto back = SaveAndReload(*doc);
    const int32_t notes = back->FirstParOfStory(stFootnotes);
    EXPECT_EQ(ParText(*back, 0).substr(0, 5), "Alpha");
    EXPECT_NE(ParText(*back, notes).find("note A"), std::string::npos) << ParText(*back, notes);
    EXPECT_NE(ParText(*back, notes + 1).find("note Z"), std::string::npos) << ParText(*back, notes + 1);
}

class TNoDocuments final : public ILinkTargets {
public:
    bool ActivateOpenDocument(const std::filesystem::path&) override { return false; }
    bool OpenAsDocument(const std::filesystem::path&) override { return false; }
    void CopyText(const std::string&) override { }
};

// Following links: a web address goes to the desktop's browser; a location alone goes to the
// bookmark here and into the link history, which steps back and forward; a program, a relative file name or
// another scheme is only opened after the user says yes (here: no), and nothing runs through a shell.
TEST_F(TypingFileTest, FollowingLinksNeverRunsAProgramUnasked)
{
    auto doc = LoadRtf(R"rtf({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 {\*\bkmkstart here}Here{\*\bkmkend here} {\field{\*\fldinst{HYPERLINK "http://example.org/"}}{\fldrslt{web}}}
{\field{\*\fldinst{HYPERLINK \\l "here"}}{\fldrslt{back}}} {\field{\*\fldinst{HYPERLINK "/bin/sh"}}{\fldrslt{shell}}}
{\field{\*\fldinst{HYPERLINK "run.desktop"}}{\fldrslt{entry}}} {\field{\*\fldinst{HYPERLINK "javascript:alert(1)"}}{\fldrslt{script}}}\par
})rtf");
    std::vector<TField*> links;
    CollectMarks(*doc, TTextRange { { 0, 0, 0, 0 }, { 0, 200, 0, 0 } }, links, ftHyperlink, mkField);
    ASSERT_EQ(links.size(), 5u);
    messages.defaultAnswer = { mrNo, false };
    test::TRecordingLauncher desktop;
    TNoDocuments documents;
    EXPECT_EQ(FollowHyperlink(*doc, *links[0], desktop, documents), TLinkOutcome::OpenedWeb);
    Caret(*doc, 0, 20);
    EXPECT_EQ(FollowHyperlink(*doc, *links[1], desktop, documents), TLinkOutcome::Nothing);
    EXPECT_TRUE(PositionsEqual(doc->Caret, TTextPos { 0, 0, 0, 0 }));
    for (size_t i = 2; i < links.size(); ++i)
        EXPECT_EQ(FollowHyperlink(*doc, *links[i], desktop, documents), TLinkOutcome::Declined) << i;
    EXPECT_EQ(desktop.opened, (std::vector<std::string> { "http://example.org/" }));
    EXPECT_EQ(MarkState(*doc).LinkHistory.size(), 1u);
    // Back goes to the link followed; forward follows it again.
    Caret(*doc, 0, 30);
    EXPECT_TRUE(LinkHistoryBack(*doc));
    EXPECT_TRUE(PositionsEqual(doc->Caret, MarkRange(*doc, *links[1]).Start));
    EXPECT_FALSE(LinkHistoryBack(*doc));
    EXPECT_TRUE(LinkHistoryForward(*doc, desktop, documents));
    EXPECT_TRUE(PositionsEqual(doc->Caret, TTextPos { 0, 0, 0, 0 }));
}

// The documents a link hands to the program, recorded; the program takes each.
class TRecordingDocuments final : public ILinkTargets {
public:
    bool ActivateOpenDocument(const std::filesystem::path&) override { return false; }
    bool OpenAsDocument(const std::filesystem::path& path) override
    {
        opened.push_back(path);
        return true;
    }
    void CopyText(const std::string&) override { }
    std::vector<std::filesystem::path> opened;
};

// A link in a file names its target relative to the file's folder, whatever the program's working
// folder: "sub/target.rtf" in a document in folder F opens F/sub/target.rtf, a bookmark in it is no
// part of the file's name, a name written with backslashes is found too, and a web address stays one.
TEST_F(TypingFileTest, RelativeLinkTargetsAreTakenInTheDocumentsFolder)
{
    const std::filesystem::path folder = temp / "linked";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "target.rtf", std::ios::binary) << "{\\rtf1\\ansi Target.\\par}";
    const std::filesystem::path file = folder / "links.rtf";
    std::ofstream(file, std::ios::binary) << R"rtf({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 {\field{\*\fldinst{HYPERLINK "sub/target.rtf"}}{\fldrslt{target}}}
{\field{\*\fldinst{HYPERLINK "sub/target.rtf" \\l "part"}}{\fldrslt{part}}}
{\field{\*\fldinst{HYPERLINK "sub\\\\target.rtf"}}{\fldrslt{back}}}
{\field{\*\fldinst{HYPERLINK "../linked/sub/target.rtf"}}{\fldrslt{up}}}
{\field{\*\fldinst{HYPERLINK "www.example.org/a.html"}}{\fldrslt{web}}}\par
})rtf";
    auto doc = LoadFile(file);
    std::vector<TField*> links;
    CollectMarks(*doc, TTextRange { { 0, 0, 0, 0 }, { 0, 200, 0, 0 } }, links, ftHyperlink, mkField);
    ASSERT_EQ(links.size(), 5u);
    // The program's working folder is somewhere else altogether.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::create_directories(temp / "elsewhere");
    std::filesystem::current_path(temp / "elsewhere");
    test::TRecordingLauncher desktop;
    TRecordingDocuments documents;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(FollowHyperlink(*doc, *links[i], desktop, documents), TLinkOutcome::OpenedDocument) << i;
    EXPECT_EQ(FollowHyperlink(*doc, *links[4], desktop, documents), TLinkOutcome::OpenedWeb);
    std::filesystem::current_path(working);
    const std::filesystem::path target = folder / "sub" / "target.rtf";
    EXPECT_EQ(documents.opened, (std::vector<std::filesystem::path> { target, target, target, target }));
    EXPECT_EQ(desktop.opened, (std::vector<std::string> { "http://www.example.org/a.html" }));

    // A document never saved has no folder: its relative names stay as they are.
    auto unsaved = NewDocWithForm();
    EXPECT_EQ(LinkTargetFile(*unsaved, u"sub/target.rtf"), std::filesystem::path());
    EXPECT_EQ(LinkTargetFile(*doc, u"/abs/x.rtf"), std::filesystem::path("/abs/x.rtf"));
    EXPECT_EQ(LinkTargetFile(*doc, u"mailto:a@example.org"), std::filesystem::path());
}

// The target a picked file becomes: relative to the document's folder when asked and possible.
TEST_F(TypingFileTest, PickedFilesBecomeRelativeToTheDocumentsFolder)
{
    struct TCase {
        const char* picked;
        const char* folder;
        bool relative;
        const char* expected;
    };
    const TCase cases[] = {
        { "/home/u/docs/sub/target.rtf", "/home/u/docs", true, "sub/target.rtf" },
        { "/home/u/docs/beside.rtf", "/home/u/docs", true, "beside.rtf" },
        { "/home/u/other/up.rtf", "/home/u/docs", true, "../other/up.rtf" },
        { "/home/u/docs/./sub/../x.rtf", "/home/u/docs/", true, "x.rtf" },
        { "/home/u/docs/sub/target.rtf", "/home/u/docs", false, "/home/u/docs/sub/target.rtf" },
        { "/home/u/docs/sub/target.rtf", "", true, "/home/u/docs/sub/target.rtf" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Utf16ToUtf8(LinkPathForFile(c.picked, c.folder, c.relative)), c.expected)
            << c.picked << " from " << c.folder << (c.relative ? " (relative)" : "");
}

} // namespace
} // namespace vel
