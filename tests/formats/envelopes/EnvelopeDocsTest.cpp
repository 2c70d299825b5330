// Envelopes added to documents read by the load method: each a section of its own with the envelope's
// page, the return and delivery addresses placed by the settings, one Undo for all of them, and the
// whole written to RTF and read back; the envelope fonts setting, damaged or not; the feed offsets.
#include "formats/envelopes/EnvelopeDocs.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/envelopes/Envelope.h"
#include "editing/selection/DocRanges.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/FileCommandFixture.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommands.h"
#include "services/settings/ConfigMan.h"

#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Inserts envelopes into documents and checks the sections, styles and spacing that result, then
// saves, reloads and undoes them. Section ranges are brought up to date with UpdateSectionRanges
// before paragraphs are looked up through a section, and line positions are read only after
// pagination. The placement comes from the envelope options in the shared configuration, which the
// fixture resets for each test. The later tests cover the stored fonts document, which supplies
// the two envelope styles, and the feed offsets, which need no document.
class EnvelopeDocsTest : public FileCommandTest {
protected:
    // The base set-up runs first, then the options go back to their defaults, because the expected
    // positions are computed from them and some tests change them.
    void SetUp() override
    {
        FileCommandTest::SetUp();
        GetConfigMan().envelopes = TEnvelopeOptions {};
    }
    // Drops the selection and puts the caret before the last paragraph mark of the main text, so
    // that the envelopes follow the whole letter.
    static void CaretToEnd(TDoc& doc)
    {
        doc.Selection->SetCount(0);
        SetPosBeforeParMark(doc, doc.Caret, doc.LastParOfStory(stMain));
    }
    // Gives the built-in id of the paragraph's style, or -1 when it has none, so a missing style
    // fails a comparison instead of crashing the test.
    static int32_t StyleIdOf(TDoc& doc, int32_t par)
    {
        const TStyle* style = doc.StyleAt(doc.ParAt(par)->StyleIndex());
        return style ? style->BuiltInId : -1;
    }
    static int32_t Prop(TDoc& doc, int32_t par, int prop) { return doc.ParAt(par)->Format.Get(prop); }
    // As the Save command writes a document.
    static void SaveAs(TDoc& doc, const std::filesystem::path& file, int32_t format = dfRtf)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on and fails again
        // when it loads the file.
        ASSERT_EQ(WriteDocumentFile(doc, file, format, 0, TSaveSettings {}), scSaved);
    }
};

TEST_F(EnvelopeDocsTest, ThreeEnvelopesBecomeSectionsOfTheirOwnSurviveSavingAndGoWithOneUndo)
{
    auto doc = Open("letter.rtf", SmallRtf({ "Dear reader", "A letter of some words." }));
    ASSERT_TRUE(doc);
    const std::string before = MainText(*doc);
    CaretToEnd(*doc);
    InsertEnvelopes(*doc, { u"Ann Smith\r\n1 High Street\r\nSpringfield\r\n\r\n", u"Bob Jones", u"Cy Young" },
        u"Our House\r\nIn the Middle", false);
    // FirstPar and LastPar are read below, so the ranges must be recomputed after the insertion.
    UpdateSectionRanges(*doc);
    // The letter's own section and one for each of the three envelopes.
    ASSERT_EQ(doc->Sections.size(), 4u);
    const TSection& first = *doc->Sections[1];
    EXPECT_EQ(first.PageSetup.PageWidth, 9360);
    EXPECT_EQ(first.PageSetup.PageHeight, 5220);
    EXPECT_EQ(first.PageSetup.LeftMargin, 0);
    EXPECT_EQ(first.PageSetup.TopMargin, 0);
    EXPECT_EQ(first.PageSetup.HeaderDistance, 0);
    ASSERT_NE(first.Header, nullptr) << "an envelope shows none of the letter's headers";
    EXPECT_EQ(doc->Sections[0]->PageSetup.PageWidth, 12240) << "the letter keeps its page";

    // The first envelope: two return lines at 10 % of width and height, then the delivery lines at
    // 40 % of the width, the first with the space that puts it at half the height.
    const int32_t p = first.FirstPar;
    EXPECT_EQ(StyleIdOf(*doc, p), kEnvelopeReturnStyle);
    // The page is 9360 wide and 5220 high, so 10 % gives an indent of 936 and a space of 522.
    EXPECT_EQ(Prop(*doc, p, ppLeftIndent), 936);
    EXPECT_EQ(Prop(*doc, p, ppSpaceBefore), 522);
    // Only the first line of an address block carries the space; on later lines it would push the
    // block apart.
    EXPECT_EQ(Prop(*doc, p + 1, ppSpaceBefore), 0);
    EXPECT_EQ(StyleIdOf(*doc, p + 2), kEnvelopeAddressStyle);
    EXPECT_EQ(Prop(*doc, p + 2, ppLeftIndent), 3744);
    const int32_t space = Prop(*doc, p + 2, ppSpaceBefore);
    // Half the height is 2610. The return address has used 522 and two lines, each taken as 200 to
    // 300 high, so the space left must lie between 1488 and 1688. A range is used because the line
    // height depends on the font.
    EXPECT_GT(space, 2610 - 522 - 2 * 300);
    EXPECT_LT(space, 2610 - 522 - 2 * 200);
    EXPECT_EQ(StyleIdOf(*doc, p + 4), kEnvelopeAddressStyle);
    // Paragraphs p and p + 1 hold the return address and p + 2 to p + 4 the three delivery lines,
    // so the two line breaks at the end of the input added nothing.
    EXPECT_EQ(first.LastPar, p + 4) << "trailing empty lines of the address are dropped";
    // MainText separates paragraphs with a bar. The return address is repeated before each
    // delivery address.
    EXPECT_EQ(MainText(*doc),
        before
            + "|Our House|In the Middle|Ann Smith|1 High Street|Springfield|Our House|In the Middle|Bob "
              "Jones|Our House|In the Middle|Cy Young");
    EXPECT_EQ(CountEnvelopePages(*doc), 3);

    SaveAs(*doc, Path("with envelopes.rtf"));
    auto back = LoadForLayout(Path("with envelopes.rtf"));
    ASSERT_TRUE(back);
    UpdateSectionRanges(*back);
    ASSERT_EQ(back->Sections.size(), 4u);
    EXPECT_EQ(MainText(*back), MainText(*doc)) << "the envelopes come back without a paragraph more or less";
    EXPECT_EQ(back->Sections[3]->PageSetup.PageWidth, 9360);
    EXPECT_EQ(back->Sections[3]->PageSetup.PageHeight, 5220);
    // Searches by text, not by a fixed index, so the checks below also prove that the last address
    // landed in the last section with its style and indent.
    int32_t cy = -1;
    for (int32_t i = 0; i <= back->LastParOfStory(stMain); ++i)
        if (PlainParText(*back->ParAt(i)).starts_with("Cy Young"))
            cy = i;
    ASSERT_GE(cy, 0);
    EXPECT_GE(cy, back->Sections[3]->FirstPar);
    EXPECT_EQ(StyleIdOf(*back, cy), kEnvelopeAddressStyle);
    EXPECT_EQ(Prop(*back, cy, ppLeftIndent), 3744);
    EXPECT_EQ(CountEnvelopePages(*back), 3);
    // The other formats the program writes keep them as well.
    for (const auto& [format, name] :
        { std::pair { dfDoc, "with envelopes.doc" }, { dfDocx, "with envelopes.docx" } }) {
        SaveAs(*doc, Path(name), format);
        auto again = LoadForLayout(Path(name));
        ASSERT_TRUE(again) << name;
        UpdateSectionRanges(*again);
        EXPECT_EQ(MainText(*again), MainText(*doc)) << name;
        EXPECT_EQ(again->Sections.size(), 4u) << name;
        EXPECT_EQ(CountEnvelopePages(*again), 3) << name;
    }

    // A single Undo must take back all three insertions, sections included, even after the
    // document has been saved in three formats.
    Undo(*doc);
    UpdateSectionRanges(*doc);
    EXPECT_EQ(MainText(*doc), before);
    EXPECT_EQ(doc->Sections.size(), 1u);
    EXPECT_EQ(CountEnvelopePages(*doc), 0);
}

TEST_F(EnvelopeDocsTest, WithoutReturnAddressTheDeliveryStartsAtItsShareOfTheHeight)
{
    auto doc = NewDocument(u"");
    ASSERT_TRUE(doc);
    // The options count in hundredths of a percent: 6000 is 60 %, and 60 % of 5220 is the 3132
    // expected below. With no return address nothing is subtracted from it.
    GetConfigMan().envelopes.daTop = 6000;
    InsertEnvelopes(*doc, { u"Ann Smith\r\nSpringfield" }, u"", true);
    UpdateSectionRanges(*doc);
    ASSERT_EQ(doc->Sections.size(), 1u) << "a fresh document's empty paragraph takes the envelope";
    EXPECT_EQ(doc->Sections[0]->PageSetup.PageWidth, 9360);
    EXPECT_EQ(StyleIdOf(*doc, 0), kEnvelopeAddressStyle);
    EXPECT_EQ(Prop(*doc, 0, ppSpaceBefore), 3132);
    EXPECT_EQ(Prop(*doc, 1, ppSpaceBefore), 0);
    EXPECT_EQ(MainText(*doc), "Ann Smith|Springfield");
    EXPECT_EQ(CountEnvelopePages(*doc), 0) << "the first page never counts as an envelope page";
}

// The return address is laid out at the envelope's width: a line that wraps pushes the delivery
// address down no further than its share of the height, counted from the page's top.
TEST_F(EnvelopeDocsTest, TheDeliveryAddressStartsAtItsShareOfTheHeightHoweverTheReturnAddressWraps)
{
    // raLeft is the return address's left edge as a share of the width, and wraps tells whether
    // its text needs more lines than paragraphs. At 8000 the indent is 7488 of 9360, which leaves
    // 1872.
    struct TCase {
        int32_t raLeft;
        const char16_t* ret;
        bool wraps;
    };
    const TCase cases[] = { { 1000, u"Our House\r\nIn the Middle", false },
        { 7000, u"Our House in the middle of our rather long street\r\nSpringfield", true },
        { 8000, u"A return address far too long for the fifth of an envelope it is given", true } };
    for (const TCase& c : cases) {
        auto doc = Open("letter.rtf", SmallRtf({ "Dear reader" }));
        ASSERT_TRUE(doc);
        GetConfigMan().envelopes.raLeft = c.raLeft;
        CaretToEnd(*doc);
        InsertEnvelopes(*doc, { u"Ann Smith\r\nSpringfield" }, c.ret, false);
        UpdateSectionRanges(*doc);
        ASSERT_EQ(doc->Sections.size(), 2u);
        // Lines exist only once the pages are laid out, and the loop below counts them.
        PaginateToEnd(*doc);
        const int32_t first = doc->Sections[1]->FirstPar;
        int32_t delivery = first;
        int32_t returnLines = 0;
        // Walks over the return paragraphs, adding up their lines, and stops at the first delivery
        // paragraph.
        while (StyleIdOf(*doc, delivery) == kEnvelopeReturnStyle)
            returnLines += int32_t(doc->ParAt(delivery++)->Lines.size());
        ASSERT_EQ(StyleIdOf(*doc, delivery), kEnvelopeAddressStyle);
        // More lines than paragraphs means that at least one paragraph wrapped, which proves the
        // row tests what it claims to.
        EXPECT_EQ(returnLines > delivery - first, c.wraps) << c.raLeft;
        const TLine* top = doc->ParAt(first)->Lines.front();
        const TLine* address = doc->ParAt(delivery)->Lines.front();
        // Tops can be compared only within the same box.
        ASSERT_EQ(top->Box, address->Box) << "the envelope's addresses share its page's text";
        // The distance between the two tops is what the return address takes up; with the
        // delivery's own space added it must reach 2610, half of 5220. One unit is allowed for
        // rounding.
        EXPECT_NEAR(address->Top - top->Top + Prop(*doc, delivery, ppSpaceBefore), 2610, 1) << c.raLeft;
    }
}

struct TFontsCase {
    const char* name;
    std::string stored;
    bool kept;
    int32_t addressSize; // half-points of "envelope address"
};

class EnvelopeFontsTest : public EnvelopeDocsTest, public ::testing::WithParamInterface<TFontsCase> { };

TEST_P(EnvelopeFontsTest, StoredFontsAreUsedWhenTheyHoldBothStylesElseTheBuiltInOnes)
{
    // A copy, because OpenEnvelopeFontsDoc changes its argument: it empties a setting it cannot
    // use, and that is how the test tells kept from refused.
    std::string stored = GetParam().stored;
    auto fonts = OpenEnvelopeFontsDoc(stored);
    ASSERT_TRUE(fonts);
    EXPECT_EQ(stored.empty(), !GetParam().kept);
    // Both styles must be found in either case, whether the document came from the setting or was
    // built in.
    const int32_t index = fonts->Styles->FindByKind(kEnvelopeAddressStyle);
    ASSERT_GE(index, 0);
    ASSERT_GE(fonts->Styles->FindByKind(kEnvelopeReturnStyle), 0);
    TCharFormat font = DefaultCharFormat();
    TParFormat format = DefaultParFormat();
    (*fonts->Styles)[index].GetEffectiveFormat(&font, &format);
    EXPECT_EQ(font[csSize], GetParam().addressSize);
}

// A usable setting: it defines both envelope styles, with sizes 32 and 18 that differ from the
// built-in address size of 24.
const std::string kOwnFonts
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\stylesheet{\\s0\\f0\\fs20 "
      "Normal;}{\\s1\\f0\\fs32 envelope address;}{\\s2\\f0\\fs18 envelope return;}}\\pard\\par}";

// The first 40 characters end inside the font name, before the style sheet. The last row names a
// size of 40 but lacks the return style, so the whole setting is refused and 24 is expected, not
// 40.
INSTANTIATE_TEST_SUITE_P(Settings, EnvelopeFontsTest,
    ::testing::Values(TFontsCase { "empty", "", false, 24 }, TFontsCase { "own", kOwnFonts, true, 32 },
        TFontsCase { "cut_short", kOwnFonts.substr(0, 40), false, 24 },
        TFontsCase { "not_rtf", "envelope address", false, 24 },
        TFontsCase { "one_style_only",
            "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\fs40 envelope address;}}\\pard\\par}", false,
            24 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvelopeDocsTest, TheFontsDocumentRoundTripsThroughItsSetting)
{
    std::string stored = kOwnFonts;
    auto fonts = OpenEnvelopeFontsDoc(stored);
    const std::string written = EnvelopeFontsRtf(*fonts);
    // The text is stored as a setting and must stay on one line.
    EXPECT_EQ(written.find('\n'), std::string::npos);
    std::string again = written;
    auto back = OpenEnvelopeFontsDoc(again);
    // A refused text would have been emptied, so equality shows that the written form was
    // accepted; the size of 32 below shows that its own styles came back.
    EXPECT_EQ(again, written) << "what the program writes it reads back";
    TCharFormat font = DefaultCharFormat();
    TParFormat format = DefaultParFormat();
    (*back->Styles)[back->Styles->FindByKind(kEnvelopeAddressStyle)].GetEffectiveFormat(&font, &format);
    EXPECT_EQ(font[csSize], 32);
}

TEST(EnvelopeFeedTest, TheFeedMethodPlacesTheEnvelopeOnLargerPaper)
{
    struct TCase {
        int method;
        bool faceUp;
        int32_t x, y;
    };
    // The spare room is 103 across and 41 down. Methods 1 and 4 take half of one of them, rounded
    // down to 51 and 20, and method 2 takes all 103. For methods 3 and 5 the side facing up
    // decides between 0 and 41, in opposite ways.
    const TCase cases[] = { { 0, false, 0, 0 }, { 1, false, 51, 0 }, { 2, true, 103, 0 }, { 3, true, 0, 41 },
        { 3, false, 0, 0 }, { 4, false, 0, 20 }, { 5, true, 0, 0 }, { 5, false, 0, 41 } };
    for (const TCase& c : cases) {
        const TFeedOffset offset = EnvelopeFeedOffset(c.method, c.faceUp, 103, 41);
        EXPECT_EQ(offset.X, c.x) << c.method << c.faceUp;
        EXPECT_EQ(offset.Y, c.y) << c.method << c.faceUp;
    }
}

} // namespace
} // namespace vel::test
