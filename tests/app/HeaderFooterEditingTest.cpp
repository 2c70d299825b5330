// Headers and footers edited in the program's window (offscreen) as a user edits them: entered from
// View > Header & Footer or by a double click in a page's header or footer band, typed into (with a
// page number), left with Esc or a double click in the body; the page's own slot (first page, odd or
// even) takes the text, and the saved RTF and DOCX files read back with it.
#include "app/DocWindowFixture.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/pages/Section.h"
#include "document/paint/pages/BoxPainter.h"
#include "editing/sections/SectionState.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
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

// Two sections: the first with a title page and left and right headers over four pages, the second
// (from page 5) with a right header of its own.
constexpr const char* kTwoSections = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}\facingp
\sectd\titlepg
{\headerf\pard\plain\f0\fs24 First head\par}
{\headerl\pard\plain\f0\fs24 Left head\par}
{\headerr\pard\plain\f0\fs24 Right head\par}
{\footerr\pard\plain\f0\fs24 Right foot\par}
\pard\plain\f0\fs24 Page one.\par
\pard\pagebb\plain\f0\fs24 Page two.\par
\pard\pagebb\plain\f0\fs24 Page three.\par
\pard\pagebb\plain\f0\fs24 Page four.\sect\sectd\sbkpage
{\headerr\pard\plain\f0\fs24 Second head\par}
\pard\plain\f0\fs24 Page five.\par
})";

class HeaderFooterToolbarTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("sections.rtf", kTwoSections);
        PaginateToEnd(*doc);
        ASSERT_EQ(PageCount(*doc), 5);
        Click(0, 2);
        RunCommand(cmHeaderFooter);
        ASSERT_NE(doc->EditedHeaderFooter, nullptr);
    }
    std::string Edited() const { return MarkText(*doc, doc->EditedHeaderFooter); }
    // Inked pixels of the document view as the user sees it (the dimmed body text too).
    int DarkPixels()
    {
        Settle();
        const QImage image = form->View().grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        return dark;
    }
};

// Show Next and Show Previous walk the pages that bring a different header: the title page, the
// even and odd pages after it, then the next section's first page, and stop at the ends.
TEST_F(HeaderFooterToolbarTest, NextAndPreviousWalkThePagesThatShowAnotherHeader)
{
    EXPECT_EQ(Edited(), "First head");
    RunCommand(cmShowPrevious);
    EXPECT_EQ(doc->EditedHeaderFooterPage, 0) << "the walk stops at the first page";
    const std::pair<int32_t, const char*> forward[]
        = { { 1, "Left head" }, { 2, "Right head" }, { 4, "Second head" }, { 4, "Second head" } };
    for (const auto& [page, text] : forward) {
        RunCommand(cmShowNext);
        EXPECT_EQ(doc->EditedHeaderFooterPage, page);
        EXPECT_EQ(Edited(), text);
    }
    RunCommand(cmShowPrevious);
    EXPECT_EQ(doc->EditedHeaderFooterPage, 2) << "the fourth page only repeats the second page's header";
    EXPECT_EQ(Edited(), "Right head");
    // The typed text goes into the header now edited.
    GetConfigMan().autocorrect.flags &= ~1;
    Key(Qt::Key_End);
    Type(" x");
    EXPECT_EQ(MarkText(*doc, doc->Sections.front()->Header), "Right head x");
}

// The label over each page's header and footer names the slot that page shows: the title page its
// first-page slot (though its number is odd), the others their parity, each with its section.
TEST_F(HeaderFooterToolbarTest, TheLabelsNameTheSlotEachPageShows)
{
    const std::pair<int32_t, const char16_t*> pages[] = {
        { 0, u"Section 1 First Page " },
        { 1, u"Section 1 Even Page " },
        { 2, u"Section 1 Odd Page " },
        { 4, u"Section 2 Odd Page " },
    };
    for (const auto& [index, name] : pages) {
        const TPage* page = PageAt(*doc, index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(HeaderFooterLabel(*doc, *page, true), std::u16string(name) + u"Header") << index;
        EXPECT_EQ(HeaderFooterLabel(*doc, *page, false), std::u16string(name) + u"Footer") << index;
    }
    EXPECT_EQ(Edited(), "First head") << "the title page's area shows the first-page header";
}

// Switch goes from the page's header to its footer and back; Show/Hide document text hides the
// body on the screen while the header stays, and leaving the header shows the body again.
TEST_F(HeaderFooterToolbarTest, SwitchAndHideDocumentText)
{
    RunCommand(cmShowNext);
    RunCommand(cmShowNext);
    ASSERT_EQ(Edited(), "Right head");
    RunCommand(cmSwitchBetweenHeaderAndFooter);
    EXPECT_EQ(doc->EditedHeaderFooterPage, 2);
    EXPECT_EQ(Edited(), "Right foot");
    RunCommand(cmSwitchBetweenHeaderAndFooter);
    EXPECT_EQ(Edited(), "Right head");

    const int shown = DarkPixels();
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmShowHideDocumentText), 0);
    RunCommand(cmShowHideDocumentText);
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmShowHideDocumentText), 1);
    const int hidden = DarkPixels();
    EXPECT_LT(hidden, shown);
    EXPECT_GT(hidden, 0) << "the header stays";
    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
    EXPECT_FALSE(doc->Flag(TModeFlag::HideDocumentText));
}

// Same as Previous: refused in the first section; in the second, the own header gives way to the
// first section's after the user agrees (No keeps it), and unchecking gives it a copy of its own.
TEST_F(HeaderFooterToolbarTest, SameAsPreviousAsksThenLinksAndUnlinks)
{
    TCommandManager& commands = *GetCommandManager();
    EXPECT_FALSE(commands.IsCommandEnabled(cmSameAsPrevious));
    for (int i = 0; i < 3; ++i)
        RunCommand(cmShowNext);
    ASSERT_EQ(Edited(), "Second head");
    TSection& second = *doc->SectionsByIndex.at(1);
    ASSERT_TRUE(commands.IsCommandEnabled(cmSameAsPrevious));
    EXPECT_EQ(commands.GetCommandState(cmSameAsPrevious), 0);

    messages.defaultAnswer = { mrNo, false };
    RunCommand(cmSameAsPrevious);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("use that of the previous section"), std::string::npos);
    EXPECT_NE(second.Header, nullptr) << "No keeps the section's own header";

    messages.defaultAnswer = { mrYes, false };
    RunCommand(cmSameAsPrevious);
    EXPECT_EQ(second.Header, nullptr);
    EXPECT_EQ(commands.GetCommandState(cmSameAsPrevious), 1);
    EXPECT_EQ(MarkText(*doc, PageAt(*doc, 4)->HeaderMark), "Right head");

    messages.shown.clear();
    RunCommand(cmSameAsPrevious);
    EXPECT_TRUE(messages.shown.empty()) << "unlinking asks nothing";
    ASSERT_NE(second.Header, nullptr);
    EXPECT_NE(second.Header, doc->Sections.front()->Header);
    EXPECT_EQ(MarkText(*doc, second.Header), "Right head");
    RunCommand(cmUndo);
    RunCommand(cmUndo);
    EXPECT_EQ(MarkText(*doc, second.Header), "Second head");
}

} // namespace
} // namespace vel
