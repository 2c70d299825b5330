// Tables of contents, heading levels and indexes on documents built in code: what is collected, how
// entries are written and merged, the messages in place of an empty table or index, regeneration in
// place; every generation goes through the executor and undoes as one command.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/Style.h"
#include "editing/EditTestSupport.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/references/Index.h"
#include "editing/references/TableOfContents.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vel {
namespace {

// Builds small documents paragraph by paragraph, runs the table of contents, heading level and
// index commands on them, and compares the resulting texts, styles, formats and mark counts with
// literal values. The helpers share the fixture's document and builder: a test adds its paragraphs
// first, then sets the caret, which decides where a table or index goes or which one is replaced,
// and then generates. IndexTest adds six one-paragraph pages, so the page shown for an entry is
// its paragraph's index plus 1. The key tests work on plain strings and need no document.
class ReferencesTest : public test::EditTest {
protected:
    void SetUp() override
    {
        // The base has to run first: the styles and the builder below both work on the document it
        // provides.
        EditTest::SetUp();
        doc->Styles->EnsureBuiltInStyles();
        build.emplace(*doc);
    }
    // Appends a paragraph of the main text written in the document markup; with `newPage` it starts
    // with a page break.
    int32_t Add(std::u16string_view markup, int32_t style = 0, bool newPage = false)
    {
        // The page break is written as markup inside the paragraph, so the paragraph's own text
        // already lies on the new page.
        TPar& par = build->Par(newPage ? u"{page}" + std::u16string(markup) : std::u16string(markup));
        // A negative style index is raised to 0, so a style that was not found leaves the
        // paragraph with the first style.
        par.Format.Set(ppStyle, std::max(style, 0));
        doc->ResetTableCaches();
        return doc->ParCount() - 1;
    }
    // Relies on the built-in heading ids following each other: level 2 gives kHeading1 + 1.
    int32_t Heading(int level) { return EnsureBuiltInStyle(*doc, bs::kHeading1 + level - 1); }
    // An index entry at the end of the paragraph's text.
    void Entry(int32_t par, const std::u16string& instruction)
    {
        // The instruction is stored as the field's text; start and end are the same position, so
        // the mark encloses nothing. CharCount - 1 puts it just before the paragraph's end
        // character, and the visible text stays as it was.
        auto field = NewField(ftIndexEntry);
        field->Text = instruction;
        const TTextPos at { par, doc->ParAt(par)->CharCount - 1, 0, 0 };
        InsertMark(*doc, std::move(field), { at, at });
    }
    std::string Text(int32_t par)
    {
        const TPar& p = *doc->ParAt(par);
        std::u16string text;
        TParText units(p);
        // Stops before the last unit, the paragraph end. Tabs are stored as scTab and turned into
        // a real tab, which is why the tests can expect "Intro\t1".
        for (int32_t k = 0; k < p.CharCount - 1; ++k)
            text += units[size_t(k)] == scTab ? u'\t' : units[size_t(k)];
        return Utf16ToUtf8(text);
    }
    int32_t StyleId(int32_t par)
    {
        // A missing style gives -2, which stays distinct from the -1 the tests below store in
        // styles of their own.
        const TStyle* style = doc->Styles->At(doc->ParAt(par)->StyleIndex());
        return style ? style->BuiltInId : -2;
    }
    std::string StyleName(int32_t par)
    {
        const TStyle* style = doc->Styles->At(doc->ParAt(par)->StyleIndex());
        return style ? Utf16ToUtf8(style->Name) : "?";
    }
    int Count(uint8_t kind, uint8_t code)
    {
        int count = 0;
        // The code is compared for fields alone; for another kind it is ignored, so
        // Count(mkBookmark, 0) counts all bookmarks.
        for (TField* mark : MarkList(*doc))
            count += mark->Kind == kind && (kind != mkField || mark->FieldType == code);
        return count;
    }
    void Caret(int32_t par)
    {
        // Caret and selection are set together, so a command sees the same empty position
        // whichever of the two it reads.
        doc->Caret = { par, 0, 0, 0 };
        doc->Selection->SetRange(par, 0, par, 0);
    }
    void Toc(const TTOC_Options& options) { ExecuteCommand<dcGenerateToc>(*doc, { .Options = &options }); }
    void Index(const std::u16string& instruction)
    {
        ExecuteCommand<dcGenerateIndex>(*doc, { .Instruction = &instruction });
    }
    // The texts of the paragraphs from `first` to the end of the main text, less the last.
    std::vector<std::string> TextsFrom(int32_t first)
    {
        // The last main paragraph is left out because it stays behind the generated text: in the
        // index tests the list then holds the index paragraphs and nothing else.
        std::vector<std::string> texts;
        for (int32_t p = first; p < doc->StoryCounts[stMain] - 1; ++p)
            texts.push_back(Text(p));
        return texts;
    }

    // Optional because the builder needs the document, which does not exist until SetUp has run.
    std::optional<test::TDocBuilder> build;
};

TEST_F(ReferencesTest, TableOfContentsCollectsThreeHeadingLevelsAsLinksWithPages)
{
    Add(u"");
    Add(u"Intro", Heading(1));
    Add(u"Body text.");
    // The tab and the line break each become a blank in the entry, since a tab there would be
    // taken for the one before the page number. The page break makes this heading and the
    // following ones page 2.
    Add(u"Tab{tab}here{br}break", Heading(2), true);
    Add(u"Deep", Heading(3));
    // A fourth level is present to show that it is left out when the options name no levels.
    Add(u"Deeper", Heading(4));
    Add(u"");
    Caret(0);
    TTOC_Options options;
    options.RightAlignGiven = 1;
    options.RightAlignKind = 255;
    // CheckUndoRedo ends with the command redone, so the checks below see the generated table.
    CheckUndoRedo([&] { Toc(options); });
    EXPECT_EQ(Text(0), "Intro\t1");
    EXPECT_EQ(Text(1), "Tab here break\t2");
    EXPECT_EQ(Text(2), "Deep\t2");
    EXPECT_EQ(Text(3), "");
    // "Intro" was paragraph 1 and is now 5: three entries and one empty paragraph were put in
    // before it.
    EXPECT_EQ(Text(5), "Intro");
    EXPECT_EQ(StyleId(0), bs::kToc1);
    EXPECT_EQ(StyleId(1), bs::kToc1 + 1);
    EXPECT_EQ(StyleId(2), bs::kToc1 + 2);
    EXPECT_EQ(StyleId(3), bs::kNormal);
    // One page reference and one hyperlink for each of the three entries, and a single field for
    // the whole table.
    EXPECT_EQ(Count(mkField, ftPageRef), 3);
    EXPECT_EQ(Count(mkField, ftHyperlink), 3);
    EXPECT_EQ(Count(mkField, ftToc), 1);
    EXPECT_TRUE(BookmarkExists(*doc, u"_Table_Of_Contents"));
    // Right-aligned at the text width with dots, as no stop gave another leader.
    const TTabTable* tabs = TabManager().Table(doc->ParAt(0)->Format.Get(ppTabs));
    // Has to stop the test on failure, as the first stop is read right after it.
    ASSERT_TRUE(tabs && tabs->Count() == 1);
    TTabStopInfo stop;
    UnpackTabStop(tabs->Stops[0], stop);
    EXPECT_EQ(stop.Alignment, 2);
    EXPECT_EQ(stop.Leader, 1);
    EXPECT_EQ(stop.Position, PageSectionOfPar(*doc, 0)->PageSetup.TextWidth);

    // Generating again in the table replaces it and reuses the headings' bookmarks; the space the
    // user gave a level's entries becomes its style's and so survives.
    const int bookmarks = Count(mkBookmark, 0);
    // Set directly on the entry of level 2; the level 1 entry is checked below to show that the
    // spacing does not spread to other levels.
    doc->ParAt(1)->Format.Set(ppSpaceAfter, 240);
    Caret(1);
    options.UpdateExisting = 1;
    Toc(options);
    EXPECT_EQ(Count(mkBookmark, 0), bookmarks);
    EXPECT_EQ(Count(mkField, ftToc), 1);
    // The seven paragraphs built plus the four generated make 11, less the last one. A table added
    // instead of replaced would give more.
    EXPECT_EQ(TextsFrom(0).size(), 10u);
    EXPECT_EQ(Text(2), "Deep\t2");
    EXPECT_EQ(Text(3), "");
    EXPECT_EQ(Text(5), "Intro");
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppSpaceAfter), 240);
    EXPECT_NE(doc->ParAt(0)->Format.Get(ppSpaceAfter), 240);

    // A second table elsewhere gets the next bookmark name.
    Caret(doc->StoryCounts[stMain] - 1);
    options.UpdateExisting = 0;
    Toc(options);
    EXPECT_TRUE(BookmarkExists(*doc, u"_Table_Of_Contents_2"));
}

TEST_F(ReferencesTest, TableWithoutHeadingsIsABoldRedMessage)
{
    Add(u"");
    Add(u"Only body text.");
    Caret(0);
    TTOC_Options options;
    Toc(options);
    EXPECT_EQ(Text(0),
        "No heading paragraphs can be found in this document. Please create headings by applying outline "
        "styles (commonly \"Heading 1\", \"Heading 2\", etc).");
    // Offset 1 lies inside the message, past its first character.
    const TCharFormat format = doc->ParAt(0)->CharFormatAt(1);
    EXPECT_EQ(format[csBold], 1);
    EXPECT_EQ(format[csColor], 0xC0);
    // The message is enclosed in a table field just as real entries are.
    EXPECT_EQ(Count(mkField, ftToc), 1);

    // Limits the table to a bookmark that does not exist, and the message then names it.
    options.Bookmark = u"nowhere";
    Caret(0);
    Toc(options);
    EXPECT_EQ(Text(0), "The \"nowhere\" bookmark could not be found in this document.");
}

TEST_F(ReferencesTest, StyleListDecidesTheLevelsWhenAStyleMatches)
{
    Add(u"");
    // Taken before the style is added, the count is the index the new style gets.
    const int32_t custom = doc->Styles->Count();
    TStyle& added = doc->Styles->AddStyle(&(*doc->Styles)[0]);
    added.Name = u"Custom";
    added.BuiltInId = -1;
    Add(u"Custom heading", custom);
    Add(u"Real heading", Heading(1));
    Caret(0);
    TTOC_Options options;
    // Pairs of style name and level. "Missing" matches no style and is passed over; one match is
    // enough for the list to replace the heading styles, so "Real heading" is not collected.
    options.Styles = u"Custom,1,Missing,2";
    Toc(options);
    // A blank instead of a tab stands before the page number, as these options ask for no right
    // alignment.
    EXPECT_EQ(Text(0), "Custom heading 1");
    EXPECT_EQ(Text(1), "");
}

TEST_F(ReferencesTest, HeadingLevelsFollowHeadingStylesAndNumberedStyleFamilies)
{
    const int32_t h2 = Heading(2);
    const int32_t topic1 = doc->Styles->Count();
    for (const char16_t* name : { u"Topic 1", u"Topic 3" }) {
        TStyle& style = doc->Styles->AddStyle(&(*doc->Styles)[0]);
        style.Name = name;
        style.BuiltInId = -1;
        // The digit at index 6 gives the level counted from 0: "Topic 1" gives 0 and "Topic 3"
        // gives 2.
        style.ParFormat.Set(ppOutlineLevel, name[6] - u'1');
    }
    Add(u"heading", h2);
    Add(u"topic", topic1);
    // Add sets nothing but the style, so the outline level is written to the paragraph as well.
    doc->ParAt(1)->Format.Set(ppOutlineLevel, 0);
    Add(u"plain");
    // Levels count from 0, and 9 stands for body text here: the heading goes back to Normal.
    SetHeadingLevel(*doc, 0, 0, 9);
    EXPECT_EQ(StyleId(0), bs::kNormal);
    // Level 2 is looked for in the paragraph's own family of numbered styles, so the result is
    // "Topic 3" and not Heading 3.
    SetHeadingLevel(*doc, 1, 1, 2);
    EXPECT_EQ(StyleName(1), "Topic 3");
    // A Normal paragraph belongs to no such family; it keeps its style and carries the level
    // itself.
    SetHeadingLevel(*doc, 2, 2, 4);
    EXPECT_EQ(StyleId(2), bs::kNormal);
    EXPECT_EQ(doc->ParAt(2)->Format.Get(ppOutlineLevel), 4);
    // The last paragraph is paragraph 2. With a heading style it now has a family, so level 0
    // below changes its style to Heading 1.
    doc->Pars.back()->Format.Set(ppStyle, h2);
    Caret(2);
    CheckUndoRedo([&] { RunSetHeadingLevel(*doc, 0); });
    EXPECT_EQ(StyleId(2), bs::kHeading1);
}

TEST(IndexKeys, KeysLettersAndOrder)
{
    EXPECT_EQ(IndexEntryKey(u"Main::sub"), u"Main:sub");
    // Empty parts are dropped wherever they stand, and the others are joined by one colon.
    EXPECT_EQ(IndexEntryKey(u":a:::b:"), u"a:b");
    EXPECT_EQ(IndexEntryKey(u":::"), u"");
    EXPECT_EQ(IndexHeadingLetter(u"apple"), u"A");
    EXPECT_EQ(IndexHeadingLetter(u"\u00C9clair"), u"E");
    EXPECT_EQ(IndexHeadingLetter(u"Apfel"), IndexHeadingLetter(u"apple"));
    EXPECT_LT(CompareIndexKeys(u"Main", u"Main:sub", 1033), 0);
    // Compared by code units "B" would come before "a"; the order has to ignore case.
    EXPECT_LT(CompareIndexKeys(u"apple", u"Banana", 1033), 0);
    EXPECT_EQ(CompareIndexKeys(u"apple", u"Apple", 1033), 0);
    // Swedish sorts "ö" after "z", German among the "o"s.
    EXPECT_GT(CompareIndexKeys(u"\u00F6l", u"zebra", 1053), 0);
    EXPECT_LT(CompareIndexKeys(u"\u00F6l", u"zebra", 1031), 0);
}

class IndexTest : public ReferencesTest {
protected:
    // Pages 1 to 6, one paragraph each, then an empty paragraph for the index.
    void SetUp() override
    {
        ReferencesTest::SetUp();
        for (int page = 1; page <= 6; ++page)
            Add(u"Page " + Utf8ToUtf16(std::to_string(page)), 0, page > 1);
        // No page break here, so the index paragraph shares page 6.
        Add(u"");
    }
    int32_t PagePar(int page) const { return page - 1; }
    int32_t IndexPar() const { return 6; }
};

TEST_F(IndexTest, EntriesMergeIntoGroupsWithSortedPagesRangesAndCrossReferences)
{
    // The same entry twice on one page shows that page once.
    Entry(PagePar(3), u"XE \"Apple\"");
    Entry(PagePar(3), u"XE \"Apple\"");
    // Entered out of order to prove the sorting. The result is "3, 4, 5", not "3-5": a range comes
    // from a bookmark and not from neighbouring pages.
    for (const int page : { 5, 3, 4 })
        Entry(PagePar(page), u"XE \"Banana\"");
    Entry(PagePar(2), u"XE \"Cherry\" \\b");
    // The text replaces the page number, so page 4 does not appear behind "Cherry".
    Entry(PagePar(4), u"XE \"Cherry\" \\t \"See Fruit\"");
    // Both entries share the key "Main", the doubled colon counting as one. No entry is for "Main"
    // itself, so its line has no page.
    Entry(PagePar(5), u"XE \"Main:sub2\"");
    Entry(PagePar(2), u"XE \"Main::sub1\"");
    // Has a type, so the plain index leaves it out; the filter "X" below finds it in spite of the
    // different case.
    Entry(PagePar(1), u"XE \"Other\" \\f \"x\"");
    auto bookmark = NewBookmark(u"span");
    // Starts on page 3 and ends on page 5. The entry on page 1 that names it shows "3-5", and the
    // single page 5 is still listed after the range.
    InsertMark(*doc, std::move(bookmark), { { PagePar(3), 1, 0, 0 }, { PagePar(5), 2, 0, 0 } });
    Entry(PagePar(1), u"XE \"Range\" \\r \"span\"");
    Entry(PagePar(5), u"XE \"Range\"");
    Entry(PagePar(1), u"XE \"Lost\" \\r \"nothing\"");
    Caret(IndexPar());
    CheckUndoRedo([&] { Index(u"INDEX"); });
    EXPECT_EQ(TextsFrom(IndexPar()),
        (std::vector<std::string> { "Apple, 3", "Banana, 3, 4, 5", "Cherry, 2. See Fruit",
            "Lost, Error: invalid bookmark \"nothing\" in entry on page 1!", "Main", "sub1, 2", "sub2, 5",
            "Range, 3-5, 5" }));
    EXPECT_EQ(StyleId(IndexPar()), bs::kIndex1);
    // Five lines down is "sub1", the first entry of the second level.
    EXPECT_EQ(StyleId(IndexPar() + 5), bs::kIndex1 + 1);
    // The bold page number and the italic "See".
    const TPar& cherry = *doc->ParAt(IndexPar() + 2);
    // In "Cherry, 2. See Fruit" offset 8 is the "2", 11 the "S" and 15 the "F".
    EXPECT_EQ(cherry.CharFormatAt(8)[csBold], 1);
    EXPECT_NE(cherry.CharFormatAt(0)[csBold], 1);
    EXPECT_EQ(cherry.CharFormatAt(11)[csItalic], 1);
    EXPECT_NE(cherry.CharFormatAt(15)[csItalic], 1);
    EXPECT_EQ(doc->ParAt(IndexPar() + 3)->CharFormatAt(8)[csColor], 0xC0);
    EXPECT_EQ(Count(mkField, ftIndex), 1);

    // Generating in the index replaces it; the type filter takes only its entries.
    Caret(IndexPar() + 1);
    Index(u"INDEX \\f \"X\"");
    EXPECT_EQ(TextsFrom(IndexPar()), (std::vector<std::string> { "Other, 1" }));
    EXPECT_EQ(Count(mkField, ftIndex), 1);
}

TEST_F(IndexTest, RunInLettersAndTheEmptyIndex)
{
    Entry(PagePar(3), u"XE \"Main\"");
    Entry(PagePar(5), u"XE \"Main:sub1\"");
    // Nothing refers to "sub2" itself, so it appears without a page between its neighbours.
    Entry(PagePar(6), u"XE \"Main:sub2:detail\"");
    Entry(PagePar(2), u"XE \"apple\"");
    Entry(PagePar(4), u"XE \"Apfel\"");
    Entry(PagePar(4), u"XE \"\u00C9clair\"");
    Caret(IndexPar());
    Index(u"INDEX \\r \\h \"A\"");
    EXPECT_EQ(TextsFrom(IndexPar()),
        (std::vector<std::string> { "A", "Apfel, 4", "apple, 2", "E",
            "\xC3\x89"
            "clair, 4",
            "M", "Main, 3; sub1, 5; sub2; detail, 6" }));
    EXPECT_EQ(StyleId(IndexPar()), bs::kIndexHeading);

    // French run-in: the blank before the colon.
    Caret(IndexPar() + 1);
    Index(u"INDEX \\r \\z \"1036\"");
    const std::vector<std::string> french = TextsFrom(IndexPar());
    EXPECT_NE(std::find(french.begin(), french.end(), "Main, 3"), french.end());

    Caret(IndexPar() + 1);
    Index(u"INDEX \\f \"none\"");
    EXPECT_EQ(TextsFrom(IndexPar()), (std::vector<std::string> { "No index entries found." }));
    EXPECT_EQ(doc->ParAt(IndexPar())->CharFormatAt(1)[csBold], 1);
}

TEST_F(IndexTest, ColumnsMakeTwoContinuousSectionsOutsideTables)
{
    Entry(PagePar(2), u"XE \"Apple\"");
    Caret(IndexPar());
    const size_t sections = doc->Sections.size();
    CheckUndoRedo([&] { Index(u"INDEX \\c \"2\""); });
    ASSERT_EQ(doc->Sections.size(), sections + 2);
    int columns = 0;
    // Adds 1 for a section that has two columns and break kind 0. Of the two sections gained, one
    // is the index's and the other takes the text after it.
    for (const auto& section : doc->Sections)
        columns += section->SectionFormat.ColumnCount == 2 && section->SectionFormat.BreakKind == 0;
    EXPECT_EQ(columns, 1);
}

} // namespace
} // namespace vel
