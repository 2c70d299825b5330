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
        TField* t = doc->AddMark(std::make_unique<TField>(uint8_t(mkNoteText)));
        TField* r = doc->AddMark(std::make_unique<TField>(uint8_t(mkNoteReference)));
        r->NoteNumber = ++notes;
        r->MarkFlags = 1; // numbered automatically
        t->Partner = r;
        r->Partner = t;
        TPar& par = Add(u"text");
        par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
        par.CharCount -= 1;
        par.AppendCode(pcMarkStart, r->Handle());
        par.AppendText(u"1");
        par.AppendCode(pcMarkEnd, r->Handle());
        par.AppendCode(pcSpecialChar, scParEnd);
        par.ContentChanged();
        std::u16string noteText;
        for (int i = 0; i < lines; ++i)
            noteText += std::u16string(39, u'n') + u" ";
        noteText.pop_back();
        TPar& note = Add(noteText, stFootnotes);
        // Added after the main paragraph, so that its index stays.
        const int32_t noteIndex = doc->LastParOfStory(stFootnotes);
        MakeRange(noteIndex, 0, noteIndex, note.CharCount, t->Range);
    }
    int notes = 0;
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
    AddLines(8);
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
    EXPECT_TRUE(doc->Flag(kFlagPaginationComplete));
}

} // namespace
} // namespace vel::test
