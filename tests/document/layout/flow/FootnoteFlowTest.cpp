#include "document/layout/pages/PageFixture.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"

namespace vel::test {
namespace {

class FootnoteFlowTest : public PageTest {
protected:
    // A main paragraph "text" followed by a reference to a new footnote of `lines` lines.
    void AddWithFootnote(int lines)
    {
        build->Par(u"text{footnote}");
        std::u16string noteText;
        for (int i = 0; i < lines; ++i)
            noteText += std::u16string(39, u'n') + u" ";
        noteText.pop_back();
        build->Note(noteText);
    }
};

TEST_F(FootnoteFlowTest, NoteGoesBelowTheTextWithItsSeparator)
{
    AddWithFootnote(1);
    Layout();
    ASSERT_EQ(Pages(), 1);
    const TLine* note = Page(0)->FirstLine(StoryBit(stFootnotes));
    ASSERT_NE(note, nullptr);
    const TBox* area = GetPageArea(note->Box, stFootnotes);
    EXPECT_EQ(area->Inset.top, 270);
    // Footnotes sit at the bottom of the column (3120), less the sixth of the last line's height kept
    // below it.
    EXPECT_EQ(PageTopOfLine(doc->FirstParOfStory(stFootnotes), 0), 3120 - 240 - 40);
    EXPECT_EQ(PageTopOfLine(0, 0), 720);
    EXPECT_EQ(Page(0)->NextFootnoteNumber, 2);
}

TEST_F(FootnoteFlowTest, ReferenceMovesWhenItsNoteDoesNotFit)
{
    build->Lines(8);
    AddWithFootnote(2); // the reference line fits, but not with the separator and two note lines
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 1) << DumpLayout(*doc);
    EXPECT_NE(Page(1)->FirstLine(StoryBit(stFootnotes)), nullptr);
    EXPECT_EQ(Page(0)->FirstLine(StoryBit(stFootnotes)), nullptr);
}

TEST_F(FootnoteFlowTest, LongNoteContinuesOnTheNextPage)
{
    AddWithFootnote(12);
    Layout();
    ASSERT_EQ(Pages(), 2);
    const int32_t note = doc->FirstParOfStory(stFootnotes);
    EXPECT_EQ(PageOfLine(note, 0), 0);
    EXPECT_EQ(PageOfLine(note, 11), 1);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

// Three automatically numbered footnotes: two on page 1, one after a page break on page 2. The
// numbers the references start with are wrong on purpose: the flow gives them their numbers.
struct TRenumberCase {
    const char* name;
    int32_t restart; // footnote restart: 0 continuous, 2 each page
    int32_t start;
    int32_t format; // note number format
    int32_t third;
    const char16_t* thirdText;
};

class NoteRenumberTest : public FootnoteFlowTest, public ::testing::WithParamInterface<TRenumberCase> { };

TEST_P(NoteRenumberTest, ReferencesAreNumberedInPageOrder)
{
    const TRenumberCase& c = GetParam();
    TNoteOptions& o = FirstSection().FootnoteOptions;
    o.Restart = c.restart;
    o.StartNumber = c.start;
    o.NumberFormat = c.format;
    AddWithFootnote(1);
    AddWithFootnote(1);
    build->Par(u"{page}");
    AddWithFootnote(1);
    std::vector<TField*> refs;
    for (const auto& m : doc->Marks)
        if (m->Kind == uint8_t(mkNoteReference)) {
            m->NoteNumber = 9;
            refs.push_back(m.get());
        }
    ASSERT_EQ(refs.size(), 3u);
    Layout();
    ASSERT_EQ(Pages(), 2) << DumpLayout(*doc);
    EXPECT_EQ(refs[0]->NoteNumber, c.start);
    EXPECT_EQ(refs[1]->NoteNumber, c.start + 1);
    EXPECT_EQ(refs[2]->NoteNumber, c.third);
    EXPECT_EQ(refs[2]->NoteNumberText, c.thirdText);
    EXPECT_EQ(Page(1)->NextFootnoteNumber, c.third + 1);
}

INSTANTIATE_TEST_SUITE_P(Restart, NoteRenumberTest,
    ::testing::Values(TRenumberCase { "Continuous", 0, 1, 0, 3, u"3" },
        TRenumberCase { "EachPage", 2, 1, 0, 1, u"1" },
        TRenumberCase { "EachPageFromFive", 2, 5, 0, 5, u"5" },
        TRenumberCase { "ContinuousLowerRoman", 0, 1, 2, 3, u"iii" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FootnoteFlowTest, ACustomMarkIsNotCounted)
{
    AddWithFootnote(1);
    AddWithFootnote(1);
    AddWithFootnote(1);
    std::vector<TField*> refs;
    for (const auto& m : doc->Marks)
        if (m->Kind == uint8_t(mkNoteReference))
            refs.push_back(m.get());
    refs[1]->MarkFlags = 0; // a reference with its own mark
    Layout();
    EXPECT_EQ(refs[0]->NoteNumber, 1);
    EXPECT_EQ(refs[2]->NoteNumber, 2);
}

} // namespace
} // namespace vel::test
