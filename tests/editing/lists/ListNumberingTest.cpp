// List numbering: numbers from levels, restarts and templates, the number formats, and the label
// paragraphs it fills (content, reuse, alignment, emptying).
#include "editing/lists/ListNumbering.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "services/languages/LanguageIds.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vel {
namespace {

using test::ListTemplate;

// The label a paragraph shows, with its separator: "1.\t".
std::u16string Label(const TPar& par)
{
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    if (!label)
        return u"<none>";
    std::u16string text;
    TParText chars(*label);
    // The tab is stored as a special character with its own code, so it is turned into a plain tab
    // for comparing.
    for (int32_t i = 0; i < label->CharCount; ++i)
        text += chars[size_t(i)] == scTab ? u'\t' : chars[size_t(i)];
    return text;
}

// The codes of a label's content, in order.
std::vector<TCodeEntry> Codes(const TPar& par)
{
    std::vector<TCodeEntry> codes;
    TContentReader reader(par.Content);
    TContentItem item;
    // The reader gives text and codes in turn; text items are dropped, so the result holds only
    // formatting and special characters.
    while (reader.Next(item))
        if (item.IsCode)
            codes.push_back(item.Entry);
    return codes;
}

// Each test gets a fresh document without a form and a builder that adds paragraphs to it. Nothing
// is numbered while building: a test sets up levels and items in any order and then calls
// RenumberLists, which fills the labels in one go.
class ListNumberingTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithoutForm();
        build = std::make_unique<test::TDocBuilder>(*doc);
    }
    void TearDown() override
    {
        // The builder works on the document, so it goes first, and both go before the engine is
        // taken down.
        build.reset();
        doc.reset();
        EngineTest::TearDown();
    }

    std::vector<std::u16string> Labels() const
    {
        std::vector<std::u16string> labels;
        for (const auto& par : doc->Pars)
            labels.push_back(Label(*par));
        return labels;
    }

    std::unique_ptr<TDoc> doc;
    std::unique_ptr<test::TDocBuilder> build;
};

// ---------------------------------------------------------------------------------------------------
// Numbers from levels

struct TNumberingCase {
    const char* name;
    // One item is built for each entry, at that level.
    std::vector<int> levels;
    // Level settings: the template and format of levels 0-2, NoRestart and Legal of each.
    std::vector<const char16_t*> templates;
    // The setting vectors may be shorter than the levels in use: a level without an entry keeps
    // what the list was built with.
    std::vector<int32_t> formats;
    std::vector<uint8_t> noRestart;
    std::vector<uint8_t> legal;
    std::vector<std::u16string> expected; // without the tab
};

class ListNumbers : public ListNumberingTest, public ::testing::WithParamInterface<TNumberingCase> { };

TEST_P(ListNumbers, EachItemShowsItsNumber)
{
    const TNumberingCase& c = GetParam();
    TAutoList& list = build->List();
    for (size_t i = 0; i < c.templates.size(); ++i)
        list.Levels[i].NumberText = ListTemplate(c.templates[i]);
    for (size_t i = 0; i < c.formats.size(); ++i)
        list.Levels[i].NumberFormat = c.formats[i];
    for (size_t i = 0; i < c.noRestart.size(); ++i)
        list.Levels[i].NoRestart = c.noRestart[i];
    for (size_t i = 0; i < c.legal.size(); ++i)
        list.Levels[i].Legal = c.legal[i];
    for (int level : c.levels)
        build->Item(u"item", &list, level);

    RenumberLists(*doc);

    std::vector<std::u16string> expected;
    // No case changes what follows the number, so each label ends in the default tab.
    for (const auto& e : c.expected)
        expected.push_back(e + u"\t");
    EXPECT_EQ(Labels(), expected);
}

// A level starts again after a shallower item, so 1) 2) is followed by 1) under the next parent;
// with NoRestart it goes on to 3). When the first item is at level 1, its missing parent counts as
// number 1, so the next level 0 item shows "2.". Legal turns the numbers in a label into decimals,
// I.a.A becoming 1.1.1, but a level with a leading zero keeps it: 01-1.
INSTANTIATE_TEST_SUITE_P(Levels, ListNumbers,
    ::testing::Values(TNumberingCase { "RestartAfterShallowerItem", { 0, 1, 1, 0, 1 }, { u"%0.", u"%1)" }, {},
                          {}, {}, { u"1.", u"1)", u"2)", u"2.", u"1)" } },
        TNumberingCase { "NoRestartContinuesAcrossParents", { 0, 1, 1, 0, 1 }, { u"%0.", u"%1)" }, {},
            { 0, 1 }, {}, { u"1.", u"1)", u"2)", u"2.", u"3)" } },
        TNumberingCase { "DeeperFirstItemCountsAsImpliedParent", { 1, 0 }, { u"%0.", u"%1)" }, {}, {}, {},
            { u"1)", u"2." } },
        TNumberingCase { "TemplateShowsUpperLevels", { 0, 1, 1, 0, 1 }, { u"%0.", u"%0.%1" },
            { nfUpperRoman, nfLowerLetter }, {}, {}, { u"I.", u"I.a", u"I.b", u"II.", u"II.a" } },
        TNumberingCase { "LegalShowsUpperLevelsAsDecimal", { 0, 1, 2, 2 }, { u"%0.", u"%0.%1", u"%0.%1.%2" },
            { nfUpperRoman, nfLowerLetter, nfUpperLetter }, {}, { 0, 0, 1 },
            { u"I.", u"I.a", u"1.1.1", u"1.1.2" } },
        TNumberingCase { "LegalKeepsDecimalWithLeadingZero", { 0, 1 }, { u"%0", u"%0-%1" },
            { nfDecimalZero, nfLowerRoman }, {}, { 0, 1 }, { u"01", u"01-1" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListNumberingTest, StartNumberAndSingleLevelList)
{
    TAutoList& list = build->List();
    list.ListKind = 1; // level 0 serves every paragraph
    // Counting begins at 7. The second item asks for level 3, but it is counted at level 0 like
    // the others and shows 8.
    list.Levels[0].SetStartAt(7);
    list.Levels[0].NumberText = ListTemplate(u"(%0)");
    build->Item(u"a", &list, 0);
    build->Item(u"b", &list, 3);
    build->Item(u"c", &list, 0);

    RenumberLists(*doc);

    EXPECT_EQ(Labels(), (std::vector<std::u16string> { u"(7)\t", u"(8)\t", u"(9)\t" }));
    EXPECT_EQ(doc->Pars[1]->ListLevelUsed, 0);
    // The value kept with the paragraph is its own number, 7 + 2 = 9, not the start of the list.
    EXPECT_EQ(doc->Pars[2]->Extras().ListStartValue, 9);
}

TEST_F(ListNumberingTest, ParagraphsOutsideTheListDoNotBreakItsCount)
{
    TAutoList& list = build->List();
    build->Item(u"one", &list);
    build->Item(u"between", nullptr);
    build->Item(u"two", &list);

    RenumberLists(*doc);

    EXPECT_EQ(Labels(), (std::vector<std::u16string> { u"1.\t", u"<none>", u"2.\t" }));
    // Only the two items are counted, not the paragraph between them.
    EXPECT_EQ(list.NumberingCount, 2);
}

// ---------------------------------------------------------------------------------------------------
// Number formats

struct TFormatCase {
    const char* name;
    int32_t format;
    int32_t number;
    std::u16string expected;
};

class ListNumberFormats : public ListNumberingTest, public ::testing::WithParamInterface<TFormatCase> { };

TEST_P(ListNumberFormats, FormatListNumber)
{
    const TFormatCase& c = GetParam();
    // The word and ordinal formats depend on the language of the paragraph, so it is fixed to US
    // English.
    build->Item(u"English text", nullptr, 0, { { csLanguage, kLanguageEnglishUs } });
    EXPECT_EQ(FormatListNumber(*doc, 0, c.number, c.format), c.expected);
}

// Letters repeat after Z instead of combining: 27 is "aa", and 28 = 26 + 2 is the second letter
// twice, "BB". Numbers below one have no letter and give an empty text. A negative number keeps
// its sign as a decimal, but its ordinal is made from the magnitude, so -3 gives "3rd".
INSTANTIATE_TEST_SUITE_P(Formats, ListNumberFormats,
    ::testing::Values(TFormatCase { "Decimal", nfDecimal, 12, u"12" },
        TFormatCase { "DecimalNegative", nfDecimal, -3, u"-3" },
        TFormatCase { "LeadingZeroPads", nfDecimalZero, 5, u"05" },
        TFormatCase { "LeadingZeroTwoDigits", nfDecimalZero, 12, u"12" },
        TFormatCase { "UpperRoman", nfUpperRoman, 14, u"XIV" },
        TFormatCase { "LowerRoman", nfLowerRoman, 4, u"iv" },
        TFormatCase { "UpperLettersRepeat", nfUpperLetter, 28, u"BB" },
        TFormatCase { "LowerLettersRepeat", nfLowerLetter, 27, u"aa" },
        TFormatCase { "LettersBelowOne", nfUpperLetter, 0, u"" },
        TFormatCase { "Ordinal", nfOrdinal, 2, u"2nd" },
        TFormatCase { "OrdinalUsesMagnitude", nfOrdinal, -3, u"3rd" },
        TFormatCase { "CardinalText", nfCardinalText, 3, u"Three" },
        TFormatCase { "OrdinalText", nfOrdinalText, 1, u"First" },
        TFormatCase { "FormatEightShowsNothing", 8, 3, u"" },
        TFormatCase { "BulletShowsNothing", nfBullet, 3, u"" }, TFormatCase { "NoNumber", nfNone, 3, u"" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListNumberingTest, WordFormatsSpeakTheParagraphsLanguage)
{
    build->Item(u"Deutsch", nullptr, 0, { { csLanguage, 0x0407 } });
    build->Item(u"English", nullptr, 0, { { csLanguage, 0x0809 } });
    // The same number and format are asked for at paragraphs 0 and 1, so a difference can come
    // only from the language of the paragraph.
    EXPECT_NE(FormatListNumber(*doc, 0, 3, nfCardinalText), FormatListNumber(*doc, 1, 3, nfCardinalText));
    EXPECT_EQ(FormatListNumber(*doc, 1, 3, nfCardinalText), u"Three");
}

TEST_F(ListNumberingTest, LevelSampleShowsEveryLevelAtItsStart)
{
    TAutoList& list = build->List();
    build->Item(u"text", nullptr);
    list.Levels[0].NumberFormat = nfUpperRoman;
    list.Levels[0].SetStartAt(3);
    list.Levels[1].NumberFormat = nfBullet; // a bullet level inside a template shows as decimal
    list.Levels[2].NumberFormat = nfLowerLetter;
    list.Levels[2].NumberText = ListTemplate(u"%0.%1.%2)");

    std::vector<TListSamplePart> parts;
    // Each level shows its start: 3 as III, the bullet level as 1, and the third level as a.
    EXPECT_EQ(GetListLevelSample(*doc, list, 2, &parts), u"III.1.a)");
    ASSERT_EQ(parts.size(), 3u);
    // The parts run from the sampled level upwards, the reverse of their order in the text: level
    // 2 comes first and level 0 last.
    EXPECT_EQ(parts[0].Text, u"a");
    EXPECT_EQ(parts[0].Level, 2);
    EXPECT_EQ(parts[2].Text, u"III");

    // Legal on the sampled level alone is enough to make the upper levels decimal as well, so III
    // becomes 3.
    list.Levels[2].Legal = 1;
    EXPECT_EQ(GetListLevelSample(*doc, list, 2), u"3.1.1)");

    // Level 0 also lends its template and format here: 3 + 2 = 5, shown as V, and the template of
    // level 2 is not used.
    list.ListKind = 1; // single-level: level N shows level 0's start plus N
    list.Levels[0].NumberText = ListTemplate(u"%0.");
    EXPECT_EQ(GetListLevelSample(*doc, list, 2), u"V.");
}

// ---------------------------------------------------------------------------------------------------
// Label content

TEST_F(ListNumberingTest, SeparatorFollowsTheLevel)
{
    TAutoList& list = build->List();
    build->Item(u"tab", &list, 0);
    build->Item(u"space", &list, 1);
    build->Item(u"nothing", &list, 2);
    // Follow 1 puts a space after the number and 2 puts nothing; level 0 keeps the default, a tab.
    list.Levels[1].Follow = 1;
    list.Levels[2].Follow = 2;

    RenumberLists(*doc);

    EXPECT_EQ(Labels(), (std::vector<std::u16string> { u"1.\t", u"1. ", u"1." }));
    // The tab is the special character, not a text unit.
    const std::vector<TCodeEntry> codes = Codes(*doc->Pars[0]->LabelPar());
    // Guards the back() calls below, which need at least one code.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back().Code, pcSpecialChar);
    EXPECT_EQ(codes.back().Value, uint32_t(scTab));
}

TEST_F(ListNumberingTest, NumberTakesTheParagraphEndFormatButABulletDropsEmphasis)
{
    TAutoList& list = build->List();
    list.Levels[1].NumberFormat = nfBullet;
    list.Levels[1].NumberText = u"\u2022";
    list.Levels[1].CharFormat[csColor] = 0x0000FF;
    // Both items carry the same bold and size, so what differs between the two labels comes from
    // number against bullet.
    build->Item(u"numbered", &list, 0, { { csBold, 1 }, { csSize, 28 } });
    build->Item(u"bulleted", &list, 1, { { csBold, 1 }, { csSize, 28 } });

    RenumberLists(*doc);

    // Gives the value of the first code for the slot, or -1 when the label has no such code; -1
    // for bold below therefore means that bold was never written.
    auto slotValue = [](const std::vector<TCodeEntry>& codes, int slot) {
        for (const TCodeEntry& e : codes)
            if (e.Code == slot)
                return int64_t(int32_t(e.Value));
        return int64_t(-1);
    };
    const std::vector<TCodeEntry> numbered = Codes(*doc->Pars[0]->LabelPar());
    EXPECT_EQ(slotValue(numbered, csBold), 1);
    EXPECT_EQ(slotValue(numbered, csSize), 28);
    const std::vector<TCodeEntry> bullet = Codes(*doc->Pars[1]->LabelPar());
    EXPECT_EQ(slotValue(bullet, csBold), -1) << "a bullet is never bold";
    // The level's own character format still applies to a bullet, although the emphasis of the
    // paragraph does not.
    EXPECT_EQ(slotValue(bullet, csColor), 0x0000FF);
    EXPECT_EQ(Label(*doc->Pars[1]), u"\u2022\t");
}

TEST_F(ListNumberingTest, PictureBulletBecomesOneObjectScaledToTheText)
{
    auto shape = std::make_unique<TShape>(doc.get());
    shape->Props.NaturalHeight = 480; // 32 pixels; a 12-point text is 16 pixels high
    const TShapeHandle picture = doc->AddShape(std::move(shape))->Handle();
    TAutoList& list = build->List();
    list.Levels[0].NumberFormat = nfBullet;
    list.Levels[0].NumberText = u"\u2022";
    // With a picture set, the label holds an object in place of the bullet character in
    // NumberText.
    list.Levels[0].PictureBullet = picture;
    build->Item(u"item", &list, 0);

    RenumberLists(*doc);

    const auto& label = static_cast<const TAutoListPar&>(*doc->Pars[0]->LabelPar());
    // The two units are the object and the tab after it.
    EXPECT_EQ(label.CharCount, 2);
    EXPECT_EQ(label.GetChar(0), scObject);
    const std::vector<TCodeEntry> codes = Codes(label);
    bool hasPicture = false;
    for (const TCodeEntry& e : codes)
        hasPicture |= e.Code == pcShape && e.Value == picture;
    EXPECT_TRUE(hasPicture);
    // The size is a percentage: 50 * 0.85 = 42.5, rounded up to 43.
    EXPECT_EQ(label.BulletSize, 43); // 16 / 32 = 50 %, drawn at 85 % of it
}

// ---------------------------------------------------------------------------------------------------
// Label paragraphs

TEST_F(ListNumberingTest, UnchangedLabelKeepsItsParagraphAndLines)
{
    TAutoList& list = build->List();
    TPar& first = build->Item(u"first", &list);
    TPar& second = build->Item(u"second", &list);
    RenumberLists(*doc);
    const TPar* label = second.LabelPar();
    ASSERT_FALSE(label->Lines.empty());
    const TLine* line = label->Lines.front();
    const int32_t endX = line->EndX();
    // Gives the paragraph lines, so that finding the same line after the next renumbering proves
    // that its layout was not thrown away.
    ResetLayout(second, true, 9000);
    ASSERT_FALSE(second.Lines.empty());
    const TLine* textLine = second.Lines.front();
    // The first numbering filled the labels, so the flag is cleared to let the later check speak
    // for the second run alone.
    ListsChanged() = false;

    RenumberLists(*doc);
    // The pointers are compared, not the contents: the label and its line must be the very same
    // objects, not equal new ones.
    EXPECT_EQ(second.LabelPar(), label);
    ASSERT_FALSE(second.Lines.empty()) << "the paragraph keeps its layout";
    EXPECT_EQ(second.Lines.front(), textLine);
    ASSERT_FALSE(label->Lines.empty());
    EXPECT_EQ(label->Lines.front(), line);
    EXPECT_EQ(line->EndX(), endX);
    EXPECT_FALSE(ListsChanged());

    // A change of the first item's indent refills only its own label.
    first.Format.Set(ppLeftIndent, 1440);
    // The first item is laid out again beforehand, so its missing lines afterwards are the work of
    // the renumbering.
    ResetLayout(first, true, 9000);
    RenumberLists(*doc);
    EXPECT_TRUE(ListsChanged());
    EXPECT_TRUE(first.Lines.empty()) << "a paragraph whose label changed is laid out again";
    EXPECT_EQ(second.LabelPar()->Lines.front(), line);
    EXPECT_EQ(first.LabelPar()->Format.Get(ppLeftIndent), 1440);
}

// A right-aligned number ends where a left-aligned one would start; the tab after it still reaches
// the stop, so the text begins at the same place whatever the number's width.
TEST_F(ListNumberingTest, RightAlignedLabelEndsAtTheIndentAndItsTabAtTheStop)
{
    TAutoList& list = build->List();
    list.Levels[0].Alignment = 2;
    // Starting at 9 gives "9." and "10.", two labels of different width in one list.
    list.Levels[0].SetStartAt(9);
    build->Item(u"nine", &list);
    build->Item(u"ten", &list);

    RenumberLists(*doc);

    // The first line starts 360 twips left of the 720 indent, so the label's place is at 360 and
    // the stop at 720.
    const int32_t indent = TwipsToLayoutUnits(720 - 360);
    const int32_t stop = TwipsToLayoutUnits(720);
    std::vector<int32_t> textStarts;
    for (int i = 0; i < 2; ++i) {
        const auto& label = static_cast<const TAutoListPar&>(*doc->Pars[size_t(i)]->LabelPar());
        ASSERT_EQ(label.Lines.size(), 1u);
        const TLine& line = *label.Lines.front();
        // The shift is how far the label is moved left of its usual start; it is kept in twips and
        // converted below, where it is used with layout positions.
        EXPECT_GT(label.LabelShift, 0);
        // The last unit of the line is the tab, so its position is where the number ends.
        EXPECT_NEAR(line.Pos(line.CharCount - 1), indent, 1) << "the number ends at the indent";
        EXPECT_EQ(line.EndX(), stop) << "the tab ends at the stop";
        // The text starts where the layout puts it: after the label's width less its shift.
        textStarts.push_back(indent + line.EndX() - line.Pos(0) - TwipsToLayoutUnits(label.LabelShift));
    }
    EXPECT_EQ(textStarts[0], textStarts[1]);
    EXPECT_NEAR(textStarts[0], stop, 1);
    // "10." is wider than "9.", so it has to move further left to end at the same place.
    EXPECT_GT(static_cast<const TAutoListPar&>(*doc->Pars[1]->LabelPar()).LabelShift,
        static_cast<const TAutoListPar&>(*doc->Pars[0]->LabelPar()).LabelShift);
}

TEST_F(ListNumberingTest, CentredLabelWithSpaceIsCentredOnTheIndent)
{
    TAutoList& list = build->List();
    // Alignment 1 centres the label; 2, in the test above, aligns it right.
    list.Levels[0].Alignment = 1;
    list.Levels[0].Follow = 1;
    build->Item(u"one", &list);

    RenumberLists(*doc);

    const auto& label = static_cast<const TAutoListPar&>(*doc->Pars[0]->LabelPar());
    const TLine& line = *label.Lines.front();
    const int32_t indent = TwipsToLayoutUnits(360);
    // The width covers the whole label with its trailing space, so half of it lies on each side of
    // the indent.
    const int32_t width = line.EndX() - line.Pos(0);
    EXPECT_NEAR(line.Pos(0), indent - width / 2, 1);
}

TEST_F(ListNumberingTest, ParagraphThatLeavesItsListKeepsAnEmptyLabel)
{
    TAutoList& list = build->List();
    build->Item(u"one", &list);
    TPar& second = build->Item(u"two", &list);
    build->Item(u"three", &list);
    RenumberLists(*doc);
    ASSERT_EQ(Label(second), u"2.\t");
    const TPar* label = second.LabelPar();

    // The format is changed directly, so nothing is renumbered until the call below.
    second.Format.SetList(kNilHandle);
    ListsChanged() = false;
    RenumberLists(*doc);

    EXPECT_TRUE(second.HasListLabel());
    // The label paragraph is emptied in place and not deleted: a pointer to it stays valid, it has
    // no characters or lines, and the paragraph still reports a label.
    EXPECT_EQ(second.LabelPar(), label);
    EXPECT_EQ(label->CharCount, 0);
    EXPECT_TRUE(label->Lines.empty());
    EXPECT_TRUE(ListsChanged());
    EXPECT_EQ(Label(*doc->Pars[2]), u"2.\t") << "the item after it moves up";
}

// The continuation cells of a vertically merged cell are hidden: their paragraphs count for nothing.
TEST_F(ListNumberingTest, ContinuationCellOfAMergedCellShowsNoLabel)
{
    TAutoList& list = build->List();
    // A second builder adds the table to the same document. The paragraphs count through the rows:
    // cells 0 and 1, row end 2, cells 3 and 4, row end 5, and "after" is 6.
    test::TDocBuilder table(*doc);
    auto listed = [&](TPar* par) {
        par->Format.SetList(list.Handle());
        par->Format.Set(ppListLevel, 0);
    };
    listed(&table.Cell(u"top"));
    table.Cell(u"right");
    TTableRow* first = table.RowEnd(2);
    listed(&table.Cell(u"merged away"));
    table.Cell(u"right");
    TTableRow* second = table.RowEnd(2);
    // The cell in the first row opens the merge and stays visible. The one in the second row has
    // only Merged set, which makes it a continuation.
    first->Format.Cells[0].Merged = 1;
    first->Format.Cells[0].MergeFirst = 1;
    second->Format.Cells[0].Merged = 1;
    listed(&table.Par(u"after"));
    // The cell formats were changed directly, so the cached table data is dropped before the merge
    // is asked about.
    doc->ResetTableCaches();
    ASSERT_TRUE(doc->IsInMergedCell(3));

    RenumberLists(*doc);

    EXPECT_EQ(Label(*doc->Pars[0]), u"1.\t");
    // Paragraph 3 is in the list but gets no label and uses up no number, so the paragraph after
    // the table is 2 and not 3.
    EXPECT_EQ(Label(*doc->Pars[3]), u"<none>");
    EXPECT_EQ(Label(*doc->Pars[6]), u"2.\t");
}

TEST_F(ListNumberingTest, AListOfAnotherDocumentIsLeftAlone)
{
    auto other = NewDocWithoutForm();
    TAutoList* foreign = other->AddList(NewAutoList());
    foreign->Levels[0].NumberText = ListTemplate(u"%0.");
    // The paragraph's format names a list that belongs to the other document, as a paste can leave
    // it.
    TPar& par = build->Item(u"pasted", foreign);
    // With a list of its own in the document, the result does not rest on there being no lists to
    // number.
    TAutoList& own = build->List();
    (void)own;

    RenumberLists(*doc);

    EXPECT_FALSE(par.HasListLabel());
    // The other document's list is not even counted: its state stays as it was.
    EXPECT_EQ(foreign->NumberingCount, 0);
}

TEST_F(ListNumberingTest, StaleListsAreRenumberedBeforeTheirTextIsRead)
{
    TAutoList& list = build->List();
    build->Item(u"one", &list);
    TPar& second = build->Item(u"two", &list);
    // The labels have not been filled yet; the flag alone makes the first read number the lists.
    doc->SetFlag(TModeFlag::ListsStale, true);

    // The number text ends in a space, where the label itself would have a tab.
    EXPECT_EQ(second.GetListNumberText(), u"2. ");
    // The read did the renumbering and cleared the flag, so a second read finds the lists up to
    // date.
    EXPECT_FALSE(doc->Flag(TModeFlag::ListsStale));
}

TEST_F(ListNumberingTest, EditedListCopiesAreAssignedBack)
{
    TAutoList& list = build->List();
    build->Item(u"one", &list);
    auto copies = CopyAutoLists(*doc);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].get(), &list);
    copies[0]->Levels[0].NumberFormat = nfUpperLetter;
    EXPECT_EQ(list.Levels[0].NumberFormat, nfDecimal) << "the copy is edited, not the list";

    // The copies are handed over, and their settings are put into the existing list: the old
    // reference stays good and shows the new format.
    AssignAutoLists(*doc, std::move(copies));
    EXPECT_EQ(list.Levels[0].NumberFormat, nfUpperLetter);
    // Assigning only marks the lists stale. The label changes from 1 to A when they are next
    // renumbered.
    EXPECT_TRUE(doc->Flag(TModeFlag::ListsStale));
    doc->RenumberListsIfStale();
    EXPECT_EQ(Label(*doc->Pars[0]), u"A.\t");
}

} // namespace
} // namespace vel
