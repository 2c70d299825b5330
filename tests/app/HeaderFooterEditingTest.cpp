// Headers and footers edited in the program's window (offscreen) as a user edits them: entered from
// View > Header & Footer or by a double click in a page's header or footer band, typed into (with a
// page number), left with Esc or a double click in the body; the page's own slot (first page, odd or
// even) takes the text, and the saved RTF and DOCX files read back with it.
#include "app/DocWindowFixture.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/sections/Section.h"
#include "editing/sections/SectionState.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

namespace vel {
namespace {

// Three pages: the first one a title page (its own header and footer slots), pages 2 and 3 odd and
// even with different headers and footers; no header or footer exists yet.
constexpr const char* kFixture = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}\facingp
\sectd\titlepg
\pard\plain\f0\fs24 First page body.\par
\pard\pagebb\plain\f0\fs24 Second page body.\par
\pard\pagebb\plain\f0\fs24 Third page body.\par
})";

// Slots in their order: even header, odd header, even footer, odd footer, first-page header and
// footer.
enum : int {
    kEvenHeader = 0,
    kOddHeader = 1,
    kEvenFooter = 2,
    kOddFooter = 3,
    kFirstHeader = 4,
    kFirstFooter = 5
};

std::string MarkText(const TDoc& doc, const TField* mark)
{
    if (!mark)
        return "(none)";
    std::string text = Utf16ToUtf8(GetRangeTextFull(doc, mark->Range, 0));
    while (!text.empty() && uint8_t(text.back()) < 32)
        text.pop_back();
    return text;
}

std::array<std::string, 6> SlotTexts(TDoc& doc)
{
    std::array<std::string, 6> texts;
    const auto slots = HeaderFooterSlots(*doc.Sections.front());
    for (size_t i = 0; i < slots.size(); ++i)
        texts[i] = *slots[i] ? MarkText(doc, *slots[i]) : "";
    return texts;
}

class HeaderFooterEditingTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("pages.rtf", kFixture);
        ASSERT_EQ(Text(2), "Third page body.");
    }
    // A point (view pixels) in the header (or footer) band of a page, scrolled into view first.
    QPoint BandPoint(int32_t page, bool footer)
    {
        const TRect r = GetPageViewRect(*doc, page);
        const int32_t y = footer ? r.bottom - TwipsToPixels(*doc, 500) : r.top + TwipsToPixels(*doc, 500);
        ScrollTo(*doc, doc->ScrollPos[0], std::max(0, y - form->DocAreaHeight() / 2));
        Settle();
        return { r.left + r.Width() / 2 - doc->ScrollPos[0], y - doc->ScrollPos[1] };
    }
    // Saves the document as a file of the format and reads it back in a document of its own.
    std::unique_ptr<TDoc> SavedAndRead(const char* name, int32_t format)
    {
        TDocSavingOptions saving;
        saving.Format = format;
        saving.Flags = sfCopy;
        saving.Range = MainTextRange(*doc);
        saving.FileName = temp / name;
        EXPECT_EQ(SaveDocument(*doc, saving), srOk);
        auto read = NewDocWithForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = temp / name;
        EXPECT_TRUE(LoadDocument(*read, opening));
        return read;
    }
};

// View > Header & Footer on the first page edits the title page's header; a page number goes in as
// a PAGE field; Esc gives the caret back to the body where it was; RTF and DOCX keep the header.
TEST_F(HeaderFooterEditingTest, TheCommandEditsTheCaretPagesHeaderThroughSaving)
{
    Click(0, 5);
    const TTextPos before = doc->Caret;
    RunCommand(cmHeaderFooter);
    ASSERT_NE(doc->EditedHeaderFooter, nullptr);
    EXPECT_EQ(doc->EditedHeaderFooterPage, 0);
    EXPECT_EQ(doc->StoryOfPar(doc->Caret.Par), stHeadersFooters);
    Type("Title page ");
    RunCommand(cmInsertPageNumber);
    EXPECT_EQ(SlotTexts(*doc)[kFirstHeader], "Title page 1");
    const TPage* page = PageAt(*doc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HeaderMark, doc->Sections.front()->FirstHeader);

    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
    EXPECT_EQ(doc->Caret.Par, before.Par);
    EXPECT_EQ(doc->Caret.Offset, before.Offset);
    Type("X");
    EXPECT_EQ(Text(0), "FirstX page body.");

    for (const auto& [name, format] : { std::pair { "saved.rtf", 0 }, std::pair { "saved.docx", 2 } }) {
        SCOPED_TRACE(name);
        std::unique_ptr<TDoc> read = SavedAndRead(name, format);
        ASSERT_FALSE(read->Sections.empty());
        const TField* header = read->Sections.front()->FirstHeader;
        EXPECT_EQ(MarkText(*read, header), "Title page 1");
        bool pageField = false;
        for (const auto& mark : read->Marks)
            pageField = pageField
                || (mark->Kind == mkField && mark->FieldType == ftPage && header
                    && ComparePositions(mark->Range.Start, header->Range.Start) >= 0
                    && ComparePositions(mark->Range.End, header->Range.End) <= 0);
        EXPECT_TRUE(pageField) << "the page number is not a PAGE field";
    }
}

struct TBandCase {
    const char* name;
    int32_t page;
    bool footer;
    int slot;
};

class HeaderFooterBandTest : public HeaderFooterEditingTest,
                             public ::testing::WithParamInterface<TBandCase> { };

// A double click in a page's band edits the slot that page shows: the title page's own, the odd
// pages', the even pages'. A double click in the body ends the editing.
TEST_P(HeaderFooterBandTest, ADoubleClickInTheBandEditsThePagesSlot)
{
    const TBandCase& c = GetParam();
    PaginateToEnd(*doc);
    DoubleClick(BandPoint(c.page, c.footer));
    ASSERT_NE(doc->EditedHeaderFooter, nullptr);
    EXPECT_EQ(doc->EditedHeaderFooterPage, c.page);
    // The text as typed, without AutoCorrect's capital at the start of the band.
    GetConfigMan().autocorrect.flags &= ~1;
    Type("band text");
    const std::array<std::string, 6> texts = SlotTexts(*doc);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(texts[size_t(slot)], slot == c.slot ? "band text" : "") << "slot " << slot;

    DoubleClick(ViewPointOf(c.page, 3));
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
    EXPECT_EQ(doc->StoryOfPar(doc->Caret.Par), stMain);
}

INSTANTIATE_TEST_SUITE_P(Pages, HeaderFooterBandTest,
    ::testing::Values(TBandCase { "FirstPageHeader", 0, false, kFirstHeader },
        TBandCase { "FirstPageFooter", 0, true, kFirstFooter },
        TBandCase { "EvenPageHeader", 1, false, kEvenHeader },
        TBandCase { "OddPageFooter", 2, true, kOddFooter }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
