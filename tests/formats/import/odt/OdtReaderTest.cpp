// The ODT reader through the load method: small packages written as files, read as the program opens
// them, and the document checked: styles and their formats, lists, master pages, fields, notes,
// bookmarks, links, sections, meta data and settings.
#include "../ImportTestSupport.h"
#include "../PagePictureSupport.h"
#include "../docx/DocxTestSupport.h"
#include "../rtf/PictureTestSupport.h"
#include "OdtTestSupport.h"

#include "document/borders/BorderSet.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/lists/AutoList.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TOdtPackage;

// Load, temp and messages come from the base fixture. The tests share one pattern: fill the XML
// fragments of a TOdtPackage, load it, stop with an ASSERT if the load failed (the document is not
// to be touched then), and check the model that came out.
class OdtTest : public test::OdtImportTest {
protected:
    // The index that FindByName gives goes straight to At, so ask only for names the package
    // declares. Names are given as they stand in the document's style list.
    static const TStyle* Style(const TDoc& doc, std::u16string_view name)
    {
        return doc.Styles->At(doc.Styles->FindByName(name));
    }
    // Gives one string per paragraph of the main story. A control character shows as its code in
    // angle brackets: in the tests below a tab is <9>, a paragraph ends with <2>, a section with
    // <3>, a table cell with <4> and a row with <5>. A mark shows as a pair around its text, such
    // as [B:mark and ]B:mark for a bookmark.
    static std::vector<std::string> Main(const TDoc& doc) { return test::DescribeStory(doc, stMain); }
};

TEST_F(OdtTest, OpensThroughDetectionAndKeepsText)
{
    TOdtPackage package;
    package.body
        = "<text:p>Hello <text:span>world</text:span><text:s text:c=\"3\"/>x<text:s/>y<text:tab/>z</text:p>"
          "<text:h text:outline-level=\"2\">Head  \n  line</text:h>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, 3);
    // Spaces follow the format's rules: text:s with a count of 3 gives three, without a count one,
    // while the spaces and the line break inside the heading collapse to a single space. The plain
    // span leaves no trace in the text.
    EXPECT_EQ(Main(*loaded.doc), (std::vector<std::string> { "Hello world   x y<9>z<2>", "Head line<2>" }));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OdtTest, StyleSizesInPercentResolveAlongTheChain)
{
    TOdtPackage package;
    package.styles
        = R"(<style:style style:name="Base" style:family="paragraph"><style:text-properties fo:font-size="10pt"/></style:style>
        <style:style style:name="Bigger" style:family="paragraph" style:parent-style-name="Base"><style:text-properties fo:font-size="120%"/></style:style>
        <style:style style:name="Double" style:family="paragraph" style:parent-style-name="Base"><style:text-properties fo:font-size="200%"/></style:style>
        <style:style style:name="Compound" style:family="paragraph" style:parent-style-name="Double"><style:text-properties fo:font-size="150%"/></style:style>)";
    package.automaticStyles
        = R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="50%"/></style:style>)";
    package.body
        = R"(<text:p text:style-name="Bigger">a</text:p><text:p text:style-name="Compound">b<text:span text:style-name="T1">c</text:span></text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // Sizes are kept in half points: 120% of the parent's 10pt is 12pt, stored as 24.
    EXPECT_EQ(Style(doc, u"Bigger")->CharFormat[csSize], 24);
    // Percentages multiply along the parents: Double is 200% of 10pt, so 20pt, and Compound 150%
    // of that, so 30pt or 60 half points. Taken of Base alone it would be 15pt, or 30.
    EXPECT_EQ(Style(doc, u"Compound")->CharFormat[csSize], 60);
    // The same sizes must reach the text itself, not only the style list, so the formats are read
    // again at a character of each paragraph.
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(0)[csSize], 24);
    EXPECT_EQ(doc.Pars[1]->CharFormatAt(0)[csSize], 60);
    // A span's percentage is taken of the size in force, so it stays positive.
    EXPECT_EQ(doc.Pars[1]->CharFormatAt(1)[csSize], 30);
}

TEST_F(OdtTest, HeaderAutomaticStylesDoNotCollideWithTheBodys)
{
    TOdtPackage package;
    package.automaticStyles
        = R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-style="italic"/></style:style>)";
    package.stylesAutomatic
        = R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-weight="bold"/></style:style>)";
    package.masterStyles
        = R"(<style:master-page style:name="Standard"><style:footer><text:p text:style-name="P1">foot</text:p></style:footer></style:master-page>)";
    package.body = R"(<text:p text:style-name="P1">body</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // Both parts of the package define an automatic style P1, italic for the body and bold for the
    // footer. Each check for the attribute that must be there is paired with one for the attribute
    // that must not, so two styles merged into one fail just as one replacing the other does.
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(0)[csItalic], 1);
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(0)[csBold], 0);
    const auto footer = test::DescribeStory(doc, stHeadersFooters);
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(footer[0], "[Hfoot<2>]H");
    // Pars holds the paragraphs of the other stories as well as the main text, so the footer's is
    // reached through the index of its story's first paragraph.
    const TPar& foot = *doc.Pars[size_t(doc.FirstParOfStory(stHeadersFooters))];
    EXPECT_EQ(foot.CharFormatAt(1)[csBold], 1);
    EXPECT_EQ(foot.CharFormatAt(1)[csItalic], 0);
}

TEST_F(OdtTest, StyleNamesInOtherScriptsStayApart)
{
    TOdtPackage package;
    package.styles
        = R"(<style:style style:name="Заголовок" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
        <style:style style:name="Заметка" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/></style:style>)";
    package.body
        = R"(<text:p text:style-name="Заголовок">a</text:p><text:p text:style-name="Заметка">b</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    // The two names share their first letters and have no Latin letter at all. If they were folded
    // into one name, both paragraphs would get the same alignment; apart, they give centre (1) and
    // end (2).
    EXPECT_EQ(loaded.doc->Pars[0]->Format.Get(ppAlignment), 1);
    EXPECT_EQ(loaded.doc->Pars[1]->Format.Get(ppAlignment), 2);
}

// One run of the tab test: the settings fragment put into the package and the place where its
// single tab stop must land.
struct TTabCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    const char* settings;
    // In twips, 1440 to the inch, measured as the document keeps it, after any shift by the
    // indent.
    int32_t stop;
};

class OdtTabs : public OdtTest, public ::testing::WithParamInterface<TTabCase> { };

TEST_P(OdtTabs, ShiftByTheLeftIndentUnlessTheSettingsSayNo)
{
    TOdtPackage package;
    package.settings = GetParam().settings;
    package.styles
        = R"(<style:style style:name="Tabbed" style:family="paragraph"><style:paragraph-properties fo:margin-left="0.5in">
        <style:tab-stops><style:tab-stop style:position="1in" style:type="right" style:leader-text="."/></style:tab-stops></style:paragraph-properties></style:style>)";
    package.body = R"(<text:p text:style-name="Tabbed">a<text:tab/>b</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    // The paragraph format holds only a handle for its tabs; the stops themselves are in a table
    // that the tab manager looks up by that handle.
    const TTabTable* table = TabManager().Table(loaded.doc->Pars[0]->Format.Get(ppTabs));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Count(), 1);
    // A stop is kept packed, with position, alignment and leader together, so it is unpacked
    // before the three are compared. The leader text of one full stop must come out as the dotted
    // leader.
    TTabStopInfo info;
    UnpackTabStop(table->Stops[0], info);
    EXPECT_EQ(info.Position, GetParam().stop);
    EXPECT_EQ(info.Alignment, taRight);
    EXPECT_EQ(info.Leader, tlDots);
}

// The style has a left indent of 0.5in (720 twips) and a stop at 1in (1440). Relative to the
// indent the stop lands at 720 + 1440 = 2160; with the setting false it stays at 1440. A package
// that says nothing of the setting counts as relative.
INSTANTIATE_TEST_SUITE_P(Settings, OdtTabs,
    ::testing::Values(TTabCase { "NoSettings", "", 2160 },
        TTabCase { "Relative",
            R"(<config:config-item-set config:name="ooo:configuration-settings"><config:config-item config:name="TabsRelativeToIndent" config:type="boolean">true</config:config-item></config:config-item-set>)",
            2160 },
        TTabCase { "Absolute",
            R"(<config:config-item-set config:name="ooo:configuration-settings"><config:config-item config:name="TabsRelativeToIndent" config:type="boolean">false</config:config-item></config:config-item-set>)",
            1440 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OdtTest, ListsContinueNestAndShowTheirLevels)
{
    TOdtPackage package;
    package.automaticStyles = R"(<text:list-style style:name="L1">
        <text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>
        <text:list-level-style-number text:level="2" style:num-format="a"/>
        <text:list-level-style-number text:level="3" style:num-format="1" text:display-levels="3" style:num-suffix="."/></text:list-style>
        <text:list-style style:name="B1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>)";
    package.body = R"(<text:list xml:id="first" text:style-name="L1"><text:list-item><text:p>one</text:p>
        <text:list><text:list-item><text:p>nested</text:p></text:list-item></text:list></text:list-item></text:list>
        <text:p>between</text:p>
        <text:list text:style-name="L1" text:continue-numbering="true"><text:list-item><text:p>two</text:p></text:list-item></text:list>
        <text:list text:style-name="L1" text:continue-list="first"><text:list-item><text:p>three</text:p></text:list-item></text:list>
        <text:list text:style-name="L1" text:continue-list="nowhere"><text:list-item><text:p>four</text:p></text:list-item></text:list>
        <text:list text:style-name="B1"><text:list-header><text:p>header</text:p></text:list-header><text:list-item><text:p>dot</text:p></text:list-item></text:list>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // Gives the list of the paragraph at that index, or null for one outside any list. The indices
    // follow the body: 0 one, 1 nested, 2 between, 3 two, 4 three, 5 four, 6 header, 7 dot.
    auto listOf = [&](int i) { return ListOfHandle(doc.Pars[size_t(i)]->Format.List()); };
    TAutoList* first = listOf(0);
    ASSERT_TRUE(first);
    // The inner list names no style, so it has to stay in the list around it, only one level
    // deeper.
    EXPECT_EQ(listOf(1), first);
    // Levels count from zero here and from one in the package, so the second level is 1.
    EXPECT_EQ(doc.Pars[1]->Format.Get(ppListLevel), 1);
    EXPECT_EQ(listOf(2), nullptr);
    EXPECT_EQ(listOf(3), first); // continue-numbering finds the list of its style
    EXPECT_EQ(listOf(4), first); // continue-list finds the list by its id
    // A list that names one not there still gets labels, of a list of its own.
    ASSERT_TRUE(listOf(5));
    EXPECT_NE(listOf(5), first);
    EXPECT_EQ(listOf(6), nullptr); // a list header is indented, not numbered
    ASSERT_TRUE(listOf(7));
    // A bullet is a level like any other: its format says bullet and its text is the character
    // itself, with no place for a number.
    EXPECT_EQ(listOf(7)->Levels[0].NumberFormat, nfBullet);
    EXPECT_EQ(listOf(7)->Levels[0].NumberText, u"•");
    // The label text is a pattern in which a character with the code n stands for the number of
    // level n, counted from zero; the rest is literal. As level 0 is the null character, the
    // expected string needs its length given, or it would end before it began.
    EXPECT_EQ(first->Levels[0].NumberText, std::u16string(u"\x00.", 2));
    EXPECT_EQ(first->Levels[1].NumberFormat, nfLowerLetter);
    // Showing three levels puts the places of levels 0, 1 and 2 into the pattern, with a full stop
    // between them and the suffix last: six characters, which give labels such as 1.1.1.
    EXPECT_EQ(first->Levels[2].NumberText, std::u16string(u"\x00.\x01.\x02.", 6));
}

TEST_F(OdtTest, OutlineStyleNumbersTheHeadingStyles)
{
    TOdtPackage package;
    package.styles
        = R"x(<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"/>
        <text:outline-style style:name="Outline"><text:outline-level-style text:level="1" style:num-format="I" style:num-suffix=")">
        <style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="space" fo:margin-left="0.5in" fo:text-indent="-0.25in"/></style:list-level-properties></text:outline-level-style></text:outline-style>)x";
    package.body = R"(<text:h text:outline-level="1">Title</text:h>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    // The heading names no style, so its outline level is all that leads it to the numbering and
    // the indents.
    const TPar& heading = *loaded.doc->Pars[0];
    // Outline levels count from zero in the document, so the package's level 1 is 0.
    EXPECT_EQ(heading.Format.Get(ppOutlineLevel), 0);
    const TAutoList* list = ListOfHandle(heading.Format.List());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Levels[0].NumberFormat, nfUpperRoman);
    // The package asks for a space after the label, kept as 1.
    EXPECT_EQ(list->Levels[0].Follow, 1);
    // Both indents come from the label alignment of the outline level, as the heading style sets
    // none: 0.5in is 720 twips, and the first line hangs back by 0.25in, or 360.
    EXPECT_EQ(heading.Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(heading.Format.Get(ppFirstIndent), -360);
}

// Headings take the number a reader of the format sees: the outline numbering's at their own level
// (whatever their style), none when they ask to be a list header, and their list's inside a list.
TEST_F(OdtTest, HeadingsTakeTheNumberOfTheirListOrOfTheOutline)
{
    TOdtPackage package;
    package.styles
        = R"x(<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"/>
        <style:style style:name="Plain" style:family="paragraph"/>
        <text:outline-style style:name="Outline">
        <text:outline-level-style text:level="1" style:num-format="1" style:num-suffix="."/>
        <text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2" style:num-suffix="."/></text:outline-style>)x";
    package.automaticStyles
        = R"x(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Heading_20_1" style:list-style-name="Num1"/>
        <text:list-style style:name="Num1"><text:list-level-style-number text:level="1" style:num-format="A" style:num-suffix=")"/></text:list-style>)x";
    package.body = R"(<text:h text:style-name="Heading_20_1" text:outline-level="1">First</text:h>
        <text:h text:style-name="Plain" text:outline-level="2">Plain styled</text:h>
        <text:h text:style-name="Heading_20_1" text:outline-level="1" text:is-list-header="true">Unnumbered</text:h>
        <text:list text:style-name="Num1"><text:list-item><text:h text:style-name="P1" text:outline-level="1">Listed heading</text:h></text:list-item>
        <text:list-item><text:p>Listed para</text:p></text:list-item></text:list>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    // Each entry is the label, a bar and the paragraph's text, so a missing label shows as an
    // empty left side and one failure prints all five headings and items together.
    std::vector<std::string> labels;
    for (int32_t i = 0; i < 5; ++i) {
        const TPar& par = *loaded.doc->Pars[size_t(i)];
        // The label is a paragraph of its own beside the text, asked for only when there is one.
        const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
        labels.push_back((label ? test::PlainParText(*label) : "") + "|" + test::PlainParText(par));
    }
    // The second heading gets 1.1. although its style has no outline level, because its own level
    // 2 counts and shows two levels. The fourth has outline level 1 too, but stands in a list and
    // so takes A) and not 2. It uses up a number of that list: the plain item after it gets B).
    EXPECT_EQ(labels,
        (std::vector<std::string> {
            "1. |First", "1.1. |Plain styled", "|Unnumbered", "A) |Listed heading", "B) |Listed para" }));
}

TEST_F(OdtTest, ImageBulletsComeFromThePackage)
{
    // The picture is added as an entry of the package under the very path that the list level's
    // link names; that is how the reader finds it.
    TOdtPackage package;
    package.entries = { { "Pictures/dot.png", test::OnePixelPng() } };
    package.automaticStyles
        = R"(<text:list-style style:name="I1"><text:list-level-style-image text:level="1" xlink:href="Pictures/dot.png"/></text:list-style>)";
    package.body
        = R"(<text:list text:style-name="I1"><text:list-item><text:p>a</text:p></text:list-item></text:list>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TAutoList* list = ListOfHandle(loaded.doc->Pars[0]->Format.List());
    ASSERT_TRUE(list);
    // The level must hold a picture and still count as a bullet, since code that asks only for the
    // number format would otherwise take it for a numbered level.
    EXPECT_NE(list->Levels[0].PictureBullet, kNilHandle);
    EXPECT_EQ(list->Levels[0].NumberFormat, nfBullet);
}

TEST_F(OdtTest, MasterPagesBecomeSectionsWithHeadersFootersAndColumns)
{
    TOdtPackage package;
    package.stylesAutomatic
        = R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-left="1in" fo:margin-right="1in" fo:margin-top="1in" fo:margin-bottom="1in">
        <style:columns fo:column-count="2" fo:column-gap="0.5in"><style:column style:rel-width="1*" fo:start-indent="0in" fo:end-indent="0.25in"/><style:column style:rel-width="1*" fo:start-indent="0.25in" fo:end-indent="0in"/></style:columns></style:page-layout-properties></style:page-layout>
        <style:page-layout style:name="pm2"><style:page-layout-properties fo:page-width="11in" fo:page-height="8.5in" style:num-format="i"><style:columns fo:column-count="200"/></style:page-layout-properties></style:page-layout>)";
    package.masterStyles
        = R"(<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>Head</text:p></style:header><style:header-left style:display="true"><text:p>Even</text:p></style:header-left><style:footer/></style:master-page>
        <style:master-page style:name="Landscape" style:page-layout-name="pm2"/>)";
    package.automaticStyles
        = R"(<style:style style:name="PL" style:family="paragraph" style:master-page-name="Landscape"/>)";
    package.body = R"(<text:p>first</text:p><text:p text:style-name="PL">turned</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The paragraph style PL names another master page, so the paragraph that uses it starts a new
    // section; the text before it uses Standard.
    ASSERT_EQ(doc.Sections.size(), 2u);
    const TSection& first = *doc.Sections[0];
    const TSection& second = *doc.Sections[1];
    EXPECT_EQ(first.SectionFormat.ColumnCount, 2);
    // The relative widths in the page layout make the columns explicit: each has a width of its
    // own, here (9360 / 2) - 360 = 4320 twips, instead of an equal share worked out later.
    EXPECT_EQ(first.SectionFormat.EvenlySpaced, 0);
    // 6.5 inches of text: each column half of it, less half the gap.
    EXPECT_EQ(first.SectionFormat.Columns[0].Width, 4320);
    EXPECT_EQ(first.SectionFormat.Columns[1].Width, 4320);
    // A left header that is displayed means that left and right pages differ, so the section must
    // turn on facing pages and keep the even header apart from the ordinary one.
    EXPECT_EQ(first.PageSetup.FacingPages, 1);
    ASSERT_TRUE(first.Header);
    ASSERT_TRUE(first.EvenHeader);
    // The next master page has no header: an empty one ends the one before.
    ASSERT_TRUE(second.Header);
    EXPECT_NE(second.Header, first.Header);
    // Standard's footer element has no content, so unlike the header there is nothing that an
    // empty footer would have to end here.
    EXPECT_EQ(second.Footer, nullptr);
    // 11 inches at 1440 twips each.
    EXPECT_EQ(second.PageSetup.PageWidth, 15840);
    // The layout asks for 200 columns, which is cut down to the most a section can have.
    EXPECT_EQ(second.SectionFormat.ColumnCount, kMaxColumns);
    EXPECT_EQ(second.SectionFormat.EvenlySpaced, 1); // no relative widths: equal columns
    EXPECT_EQ(second.PageNumberFormat, pnLowerRoman);
    EXPECT_EQ(second.UsablePageNumberStart(), 1);
    // The last paragraph of a section ends with the section character in place of the ordinary
    // paragraph end, so no empty paragraph comes between the two pages.
    EXPECT_EQ(Main(doc)[0], "first<3>");
}

TEST_F(OdtTest, TextSectionsGetTheirColumnsAndTheTextEndsWithThem)
{
    TOdtPackage package;
    package.automaticStyles
        = R"(<style:style style:name="Sect1" style:family="section"><style:section-properties><style:columns fo:column-count="3" fo:column-gap="0.2in"/></style:section-properties></style:style>)";
    package.body
        = R"(<text:p>before</text:p><text:section text:style-name="Sect1" text:name="S"><text:p>inside</text:p></text:section>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The text section closes the body, and nothing may follow its last paragraph: an extra empty
    // one would show as a third string here.
    EXPECT_EQ(Main(doc), (std::vector<std::string> { "before<3>", "inside<2>" }));
    ASSERT_EQ(doc.Sections.size(), 2u);
    EXPECT_EQ(doc.Sections[1]->SectionFormat.ColumnCount, 3);
    // Columns that begin in the middle of the text must not push it to a new page, so the break
    // before them is continuous.
    EXPECT_EQ(doc.Sections[1]->SectionFormat.BreakKind, sbContinuous);
    // The text before keeps its single column; the three belong to the section's own text only.
    EXPECT_EQ(doc.Sections[0]->SectionFormat.ColumnCount, 1);
}

TEST_F(OdtTest, FieldsNotesBookmarksAndLinks)
{
    TOdtPackage package;
    package.automaticStyles
        = R"(<number:date-style style:name="N1"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>)";
    package.body
        = R"(<text:p>Page <text:page-number style:num-format="i">iv</text:page-number> on <text:date style:data-style-name="N1">01.02.2024</text:date><text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Note</text:p></text:note-body></text:note></text:p>
        <text:p><text:bookmark-start text:name="mark"/>marked</text:p><text:p><text:bookmark-end text:name="mark"/>after <text:a xlink:href="http://example.com/#top"></text:a></text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const auto main = Main(doc);
    ASSERT_EQ(main.size(), 3u);
    // Fields keep the result stored in the package, iv and 01.02.2024, as the text inside their
    // mark. The number after F is the field's type. The note leaves one reference character, <16>,
    // inside a mark of its own.
    EXPECT_EQ(main[0], "Page [F33iv]F33 on [F3101.02.2024]F31[R<16>]R<2>");
    // The bookmark runs over a paragraph end: it opens before the text of this paragraph and
    // closes at the start of the next, so both ends must be placed where their own elements stand.
    EXPECT_EQ(main[1], "[B:markmarked<2>]B:mark");
    // The link has no text in the package and gets a single space as its result.
    EXPECT_EQ(main[2], "after [F88 ]F88<2>");
    std::vector<std::u16string> instructions;
    // Places in Marks can be empty, hence the test before the kind is read. The instructions are
    // gathered in the order of the marks, which the two comparisons by index rely on.
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == uint8_t(mkField))
            instructions.push_back(mark->Text);
    // The number format i of the element becomes the roman switch of the instruction.
    EXPECT_EQ(instructions[0], u"PAGE \\* roman");
    // The picture is put together from the parts of the date style: long day dd, long month MM,
    // long year yyyy, with the literal full stops between them.
    EXPECT_EQ(instructions[1], u"DATE \\@ \"dd.MM.yyyy\"");
    // The note's own paragraph opens with the same character <16> as the reference in the text.
    // The citation 1 written in the package appears in neither story as text.
    EXPECT_EQ(test::DescribeStory(doc, stFootnotes), (std::vector<std::string> { "[N[n<16>]nNote<2>]N" }));
}

TEST_F(OdtTest, ContentsLinksAndChapterFieldsFindTheHeadings)
{
    TOdtPackage package;
    package.styles = R"(<style:style style:name="Standard" style:family="paragraph"/>
        <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"/>
        <style:style style:name="Chapter" style:family="paragraph" style:default-outline-level="1"/>)";
    package.body
        = R"(<text:table-of-content text:name="TOC"><text:table-of-content-source text:outline-level="3"/><text:index-body>
        <text:p><text:a xlink:href="#1.Intro|outline">Intro</text:a></text:p></text:index-body></text:table-of-content>
        <text:h text:style-name="Chapter" text:outline-level="1">Intro</text:h><text:p>In <text:chapter text:display="name" text:outline-level="1">Intro</text:chapter></text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const auto main = Main(doc);
    // The entry of the contents comes first and the heading second, so the index below needs at
    // least these paragraphs.
    ASSERT_GE(main.size(), 3u);
    // The package has no bookmark here: h1 is made on loading and laid around the heading, to give
    // the link in the contents something to point at.
    EXPECT_EQ(main[1], "[B:h1]B:h1Intro<2>");
    // The fields are told apart by type and not by order: 13 is the contents, 88 the link and 10
    // the chapter field. One that is missing leaves its string empty and fails below.
    std::u16string toc, link, chapter;
    for (const auto& mark : doc.Marks) {
        if (!mark || mark->Kind != uint8_t(mkField))
            continue;
        if (mark->FieldType == 13)
            toc = mark->Text;
        if (mark->FieldType == 88)
            link = mark->Text;
        if (mark->FieldType == 10)
            chapter = mark->Text;
    }
    // The contents source goes down to outline level 3, which becomes the range 1-3.
    EXPECT_EQ(toc, u"TOC \\h \\o \"1-3\"");
    // The link named its target by number, text and kind, 1.Intro|outline. It must now name the
    // made bookmark, with nothing of the old form left, as no bookmark has that name.
    EXPECT_NE(link.find(u"h1"), std::u16string::npos);
    EXPECT_EQ(link.find(u"outline"), std::u16string::npos);
    // Two styles have outline level 1, Heading 1 and Chapter. The field has to name the one the
    // heading really uses, or it would search for a style that no paragraph of the text has.
    EXPECT_EQ(chapter, u"STYLEREF \"Chapter\"");
}

TEST_F(OdtTest, MetaDataAndViewSettings)
{
    TOdtPackage package;
    package.meta
        = R"(<dc:title>The title</dc:title><dc:subject>Subject</dc:subject><meta:initial-creator>Ann</meta:initial-creator>
        <dc:creator>Bob</dc:creator><meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><meta:creation-date>2024-03-01T10:00:00</meta:creation-date>)";
    package.settings
        = R"(<config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>
        <config:config-item config:name="ZoomType" config:type="short">2</config:config-item><config:config-item config:name="ZoomFactor" config:type="short">150</config:config-item>
        </config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>)";
    package.body = "<text:p>x</text:p>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(doc.Properties.Title, u"The title");
    EXPECT_EQ(doc.Properties.Subject, u"Subject");
    // The first author and the last one to save are separate elements, so the two names differ to
    // show any mix-up.
    EXPECT_EQ(doc.Properties.Author, u"Ann");
    EXPECT_EQ(doc.Properties.LastSavedBy, u"Bob");
    // Each keyword has an element of its own; they are joined in order with a comma and a space.
    EXPECT_EQ(doc.Properties.Keywords, u"a, b");
    EXPECT_GT(doc.Properties.CreationTime, 45000);
    // The zoom type of the package has a numbering of its own, so its 2 is turned into the
    // document's 3, while the factor of 150 is taken over as it is.
    EXPECT_EQ(doc.ZoomMode, 3);
    EXPECT_EQ(doc.Zoom, 150);
}

TEST_F(OdtTest, TablesAndFramesKeepTheirOrder)
{
    TOdtPackage package;
    package.entries = { { "Pictures/p.png", test::OnePixelPng() } };
    package.body
        = R"(<table:table><table:table-column/><table:table-row><table:table-cell><text:p>c1</text:p></table:table-cell><table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row></table:table>
        <text:p>pic<draw:frame svg:width="0.2in" svg:height="0.2in"><draw:image xlink:href="Pictures/p.png"/></draw:frame><draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame>end</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    // The picture stays in its place in the line, while the paragraph of the text box follows the
    // whole paragraph that holds it and does not split it. Both cells of the row are kept,
    // although the table declares a single column.
    EXPECT_EQ(Main(*loaded.doc),
        (std::vector<std::string> { "c1<4>", "c2<4>", "<5>", "pic<pic>end<2>", "boxed<2>" }));
}

// Real documents of another program, opened as the program opens them for its window and laid out:
// list labels, notes and pictures reach the pages.
TEST_F(OdtTest, CorpusDocumentsLayOutWithTheirLabelsNotesAndPictures)
{
    const auto dir = test::CorpusDir() / "pandoc" / "odt";
    // A private copy is opened, so the shared corpus file itself is never held open or changed by
    // the test.
    auto list = test::LoadForLayout(test::PrivateCopy(dir / "orderedListSimple.odt"));
    ASSERT_TRUE(list);
    PaginateToEnd(*list);
    // The main story comes first in the document, so its count less one is the index of its last
    // paragraph. A page of zero or more means the layout got that far, which is why the paging has
    // to run to the end before this is asked.
    EXPECT_GE(PageOfPar(*list, list->StoryCounts[stMain] - 1), 0);
    EXPECT_TRUE(list->Pars[0]->HasListLabel());

    auto note = test::LoadForLayout(test::PrivateCopy(dir / "footnote.odt"));
    ASSERT_TRUE(note);
    PaginateToEnd(*note);
    EXPECT_EQ(note->StoryCounts[stFootnotes], 1);
    // The description of the paragraph is printed on failure, as the search alone would only say
    // that nothing was found.
    EXPECT_NE(Main(*note)[0].find("[R<16>]R"), std::string::npos) << Main(*note)[0];

    auto picture = test::LoadForLayout(test::PrivateCopy(dir / "image.odt"));
    ASSERT_TRUE(picture);
    PaginateToEnd(*picture);
    EXPECT_EQ(picture->Shapes.size(), 1u);
    EXPECT_NE(Main(*picture)[0].find("<pic>"), std::string::npos);
}

// Borders of paragraph styles: a boxed title (one border all round, its padding the distance to the
// text) and a rule under a heading; laid out and painted, they are the lines across the page.
TEST_F(OdtTest, ParagraphBordersAreReadAndDrawn)
{
    TOdtPackage package;
    package.styles = R"(<style:style style:name="Standard" style:family="paragraph"/>
        <style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:padding="0.1cm" fo:border="0.06pt solid #000000"/></style:style>
        <style:style style:name="Heading_20_1" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.4cm" fo:padding-bottom="1pt" fo:border-left="none" fo:border-right="none" fo:border-top="none" fo:border-bottom="1.5pt solid #2f5496"/></style:style>
        <style:style style:name="Plain_20_heading" style:family="paragraph" style:parent-style-name="Heading_20_1"><style:paragraph-properties fo:border="none"/></style:style>)";
    package.body = R"(<text:p text:style-name="Title">Boxed title</text:p>
        <text:h text:style-name="Heading_20_1" text:outline-level="1">Heading</text:h>
        <text:p text:style-name="Standard">Body text.</text:p>
        <text:h text:style-name="Plain_20_heading" text:outline-level="1">Plain heading</text:h>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_GE(doc.Pars.size(), 4u);
    // What one side of one paragraph's border must hold. Width and spacing are in twips, and the
    // colour has its bytes in the order blue, green, red, so #2f5496 is 0x96542F. A side set to
    // none must be wholly at its defaults: no width, automatic colour, no spacing.
    struct TSideCase {
        size_t par;
        int side;
        int32_t style, width, colour, spacing;
    };
    // The hairline of 0.06pt is a twip wide; 0.1cm is 57 twips, 1pt 20.
    for (const TSideCase& c : std::initializer_list<TSideCase> { { 0, bsLeft, 1, 1, 0, 57 },
             { 0, bsTop, 1, 1, 0, 57 }, { 0, bsRight, 1, 1, 0, 57 }, { 0, bsBottom, 1, 1, 0, 57 },
             { 1, bsBottom, 1, 30, 0x96542F, 20 }, { 1, bsTop, kNoBorderStyle, 0, kAutoColor, 0 },
             { 1, bsLeft, kNoBorderStyle, 0, kAutoColor, 0 } }) {
        // The paragraph format keeps a handle to a set of borders, and the set holds the sides.
        const TBorderSide& side = GetBorderSet(doc.Pars[c.par]->Format.Get(ppBorders)).Sides[c.side];
        EXPECT_EQ(side.Style, c.style) << c.par << " " << c.side;
        EXPECT_EQ(side.Width, c.width) << c.par << " " << c.side;
        EXPECT_EQ(side.Colour, c.colour) << c.par << " " << c.side;
        EXPECT_EQ(side.Spacing, c.spacing) << c.par << " " << c.side;
    }
    // No border of its own, and one taken away from the parent style's.
    for (const size_t plain : { 2u, 3u })
        EXPECT_LE(doc.Pars[plain]->Format.Get(ppBorders), 0) << plain;

    loaded.doc.reset(); // which holds the file open
    // The package that Load wrote is opened a second time, now the way that readies it for layout
    // and painting.
    auto painted = test::LoadForLayout(temp / "read.odt");
    ASSERT_TRUE(painted);
    const auto page = test::PaintedPage(*painted);
    ASSERT_TRUE(page);
    // The box's top and bottom and the heading's rule.
    EXPECT_EQ(test::LineBands(*page, false, 300), 3);
    // The left and right sides of the box. They are only as tall as one line of text, hence the
    // much smaller last argument than for the lines across the page.
    EXPECT_EQ(test::LineBands(*page, true, 20), 2);
}

// A formula or a chart shows the picture its package keeps of it; where that picture is none the
// program can show (or there is none), a framed placeholder of the object's size names its kind.
TEST_F(OdtTest, EmbeddedObjectsShowTheirPictureOrAPlaceholder)
{
    // The three objects cover the three cases: a formula whose stored picture is of a kind that
    // cannot be shown, a chart with no stored picture, and a formula with a PNG that can be used
    // as it is.
    TOdtPackage package;
    package.entries = { { "Object 1/content.xml",
                            R"(<math:math xmlns:math="http://www.w3.org/1998/Math/MathML"/>)" },
        { "ObjectReplacements/Object 1", "VCLMTF\x01\x00 a metafile of its own kind" },
        { "Object 2/content.xml",
            R"(<office:document-content xmlns:office="o" xmlns:chart="c"><office:body><office:chart><chart:chart/></office:chart></office:body></office:document-content>)" },
        { "Object 3/content.xml", R"(<math:math xmlns:math="http://www.w3.org/1998/Math/MathML"/>)" },
        { "ObjectReplacements/Object 3", test::OnePixelPng() } };
    package.body
        = "<text:p>f <draw:frame svg:width=\"1in\" svg:height=\"0.5in\"><draw:object xlink:href=\"./Object "
          "1\"/><draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame> c <draw:frame "
          "svg:width=\"2in\" svg:height=\"1in\"><draw:object xlink:href=\"./Object 2\"/></draw:frame> p "
          "<draw:frame svg:width=\"0.1in\" svg:height=\"0.05in\"><draw:object xlink:href=\"./Object "
          "3\"/><draw:image xlink:href=\"./ObjectReplacements/Object 3\"/></draw:frame></text:p>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Main(*loaded.doc), (std::vector<std::string> { "f <pic> c <pic> p <pic><2>" }));
    ASSERT_EQ(loaded.doc->Shapes.size(), 3u);
    struct TExpected {
        const char* kind; // placeholder text, or null for the stored picture
        int32_t width, height;
    };
    // The frame sizes in twips, such as 1in by 0.5in as 1440 by 720. They hold for placeholders
    // and for the stored picture alike.
    const TExpected expected[3] = { { "Formula", 1440, 720 }, { "Chart", 2880, 1440 }, { nullptr, 144, 72 } };
    for (size_t i = 0; i < 3; ++i) {
        const TShape& shape = *loaded.doc->Shapes[i];
        // The size shown is the natural size times the scale in percent, so the two are multiplied
        // out: the test does not care how the size is divided between them.
        EXPECT_EQ(shape.Props.NaturalWidth * shape.Props.ScaleX / 100, expected[i].width) << i;
        EXPECT_EQ(shape.Props.NaturalHeight * shape.Props.ScaleY / 100, expected[i].height) << i;
        if (!expected[i].kind) {
            EXPECT_EQ(shape.Graphic->PictureKind, pkPng);
            continue;
        }
        EXPECT_EQ(shape.Graphic->PictureKind, pkSvg) << i;
        const std::vector<uint8_t> data = test::DataFileBytes(*shape.Graphic);
        // The name must be the whole text of an element of the drawing, so it is searched for
        // together with the brackets around it, as in >Formula<.
        EXPECT_NE(std::string(data.begin(), data.end()).find(std::string(">") + expected[i].kind + "<"),
            std::string::npos)
            << i;
    }

    // A document of another program whose formula is stored with a metafile picture of its own kind.
    auto formula
        = test::LoadForLayout(test::PrivateCopy(test::CorpusDir() / "pandoc" / "odt" / "formula.odt"));
    ASSERT_TRUE(formula);
    ASSERT_EQ(formula->Shapes.size(), 1u);
    // A placeholder is drawn as SVG, so this kind shows that the metafile was passed over.
    EXPECT_EQ(formula->Shapes[0]->Graphic->PictureKind, pkSvg);
    PaginateToEnd(*formula);
    EXPECT_EQ(PageOfPar(*formula, 0), 0);
}

// Hidden text (text:display="none") from an automatic span style and a named character style; a
// kerned span keeps its kerning beside the hidden mark.
TEST_F(OdtTest, HiddenSpansStayHidden)
{
    TOdtPackage package;
    package.styles
        = R"(<style:style style:name="Secret" style:family="text"><style:text-properties text:display="none"/></style:style>)";
    package.automaticStyles
        = R"(<style:style style:name="T1" style:family="text"><style:text-properties style:letter-kerning="true" text:display="none"/></style:style>)";
    package.body
        = R"(<text:p>a<text:span text:style-name="T1">b</text:span>c<text:span text:style-name="Secret">d</text:span>e</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TPar& par = *loaded.doc->Pars[0];
    // One value for each of the characters a to e: b is hidden by the automatic style, d by the
    // named one, and their neighbours must stay visible, so the hiding ends with its span.
    const std::vector<bool> hidden { false, true, false, true, false };
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(IsHiddenFormat(par.CharFormatAt(k)), hidden[size_t(k)]) << "character " << k;
    // The package only turns kerning on and names no size, so any size above zero will do.
    EXPECT_GT(KerningSize(par.CharFormatAt(1)[csKerning]), 0);
}

} // namespace
} // namespace vel
