// The Sections panel of the control board in the program's main window (offscreen), on documents read
// through the load method: the list and the text of the highlighted section, the header and footer
// slots created, copied, shown and deleted as one Undo step each, the check boxes, and the section
// dialogs that open for the highlighted section alone.
#include "ui/editing/sections/SectionPanel.h"
#include "app/DocWindowFixture.h"
#include "commands/panels/SectionReport.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionState.h"
#include "editing/selection/SelectionPreview.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/CorpusCopy.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/notes/NoteForms.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/HyperBox.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <set>

namespace vel::test {
namespace {

// Two sections; the first has an odd-page header that the second inherits.
const char* const kTwoSections
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\sectd{\\header\\pard\\f0 head "
      "one\\par}"
      "\\pard\\f0 first section\\par\\sect\\sectd\\sbkpage\\pard\\f0 second section\\par}";

// Three sections, each with its own paper width, so that the section a record ended up in shows.
const char* const kThreeSections
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd\\pgwsxn11000\\pard\\f0 alpha one\\par alpha two\\par"
      "\\sect\\sectd\\sbkpage\\pgwsxn12000\\pard\\f0 beta text\\par"
      "\\sect\\sectd\\sbkpage\\pgwsxn13000\\pard\\f0 gamma text\\par}";

class SectionPanelTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().View() = TViewOptions();
        GetConfigMan().General().cbCats = { 0xFF, 0xFF };
    }
    TSectionPanel* ShowSections()
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        // The board's "Sections" button, as a user picks the panel.
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmSections) {
                b->click();
                break;
            }
        Settle();
        TSectionPanel* panel = SectionPanel();
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(IsControlBoardPanelShown(bpSections));
        if (panel)
            panel->Refresh();
        return panel;
    }
    static std::string Plain(const std::u16string& markup)
    {
        std::u16string text;
        for (const char16_t c : markup)
            text += c == 13 ? u'\n' : c < 32 ? u'\0' : c;
        std::erase(text, u'\0');
        return Utf16ToUtf8(text);
    }
    std::string Rtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    TSection& Section(int i) { return *doc->SectionsByIndex[size_t(i)]; }
    std::u16string TextOf(const TField* mark)
    {
        if (!mark)
            return {};
        const TPar* par = doc->ParAt(mark->Range.Start.Par);
        std::u16string text;
        for (int32_t i = 0; par && i + 1 < par->CharCount; ++i)
            text += par->GetChar(i);
        return text;
    }
    // Clicks the link showing the text; fails when there is none.
    void Click(TSectionPanel& panel, const std::u16string& text)
    {
        const int id = panel.FindLink(text);
        ASSERT_GE(id, 0) << Utf16ToUtf8(text) << "\n" << Plain(panel.Text());
        panel.ActivateLink(id);
        Settle();
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
};

TEST_F(SectionPanelTest, ListsTheSectionsOfACorpusDocumentAndDescribesTheHighlightedOne)
{
    Open(PrivateCopy(CorpusDir() / "libreoffice" / "rtf" / "0_level_headers.rtf"));
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    UpdateSectionRanges(*doc);
    const int count = int(doc->SectionsByIndex.size());
    ASSERT_GE(count, 2);
    EXPECT_EQ(panel->list->count(), count);
    panel->list->setCurrentRow(1);
    Settle();
    EXPECT_EQ(panel->Highlighted(), &Section(1));
    const std::string text = Plain(panel->Text());
    for (const char* part : { "Breaks:", "before.", "Page Settings:", "Paper format:", "Margins: left",
             "Column Settings:", "Page Numbering:", "Line Numbers:", "Headers/Footers:",
             "Footnotes/Endnotes:", "Footnote location:", "Different headers/footers on odd and even pages" })
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // A category header collapses its category, and the panel's "Section n" links highlight.
    const int before = int(panel->Text().size());
    panel->ActivateLink(1);
    EXPECT_LT(int(panel->Text().size()), before);
    EXPECT_EQ(Plain(panel->Text()).find("Paper format:"), std::string::npos);
    panel->ActivateLink(46);
    EXPECT_EQ(panel->Highlighted(), &Section(0));
    EXPECT_EQ(panel->list->currentRow(), 0);
    // The panel's bottom-bar command moves the caret to the highlighted section's start.
    panel->list->setCurrentRow(count - 1);
    Settle();
    RunCommand(cmGoToHighlightedSectionStart);
    EXPECT_EQ(doc->Caret.Par, Section(count - 1).FirstPar);
}

TEST_F(SectionPanelTest, OneSectionShowsNoBreaks)
{
    OpenText("one.rtf", "{\\rtf1\\ansi only text\\par}");
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->list->count(), 1);
    EXPECT_EQ(Plain(panel->Text()).find("Breaks"), std::string::npos);
    EXPECT_NE(Plain(panel->Text()).find("No own Odd Page header"), std::string::npos);
}

// Create own (a copy of the inherited header), view and delete, each one Undo step that gives back
// the document's RTF.
TEST_F(SectionPanelTest, HeaderSlotsCreatedAsCopiesAndDeletedAsOneStepEach)
{
    OpenText("two.rtf", kTwoSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(doc->SectionsByIndex.size(), 2u);
    panel->list->setCurrentRow(1);
    Settle();
    const std::string original = Rtf();
    EXPECT_NE(Plain(panel->Text()).find("are currently using the Odd Page header of"), std::string::npos)
        << Plain(panel->Text());

    Click(*panel, u"Create own Odd Page header for Section 2");
    TField* own = Section(1).Header;
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Section(0).Header);
    EXPECT_EQ(TextOf(own), u"head one");
    EXPECT_EQ(doc->EditedHeaderFooter, own) << "the new header is open for editing";
    LeaveHeaderFooter(*doc);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Section(1).Header, nullptr);
    EXPECT_EQ(Rtf(), original);

    panel->list->setCurrentRow(0);
    Settle();
    panel->Refresh();
    Click(*panel, u"View / Edit");
    EXPECT_EQ(doc->EditedHeaderFooter, Section(0).Header);
    LeaveHeaderFooter(*doc);
    panel->Refresh();
    Click(*panel, u"Delete");
    EXPECT_EQ(Section(0).Header, nullptr);
    EXPECT_EQ(Rtf().find("head one"), std::string::npos);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(TextOf(Section(0).Header), u"head one");
    EXPECT_EQ(Rtf(), original);
}

// The boxes "in all the document sections" change every section; the first-page box the highlighted
// section alone. Each is one Undo step.
TEST_F(SectionPanelTest, CheckBoxesChangeTheDocumentOrTheSection)
{
    OpenText("two.rtf", kTwoSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    panel->list->setCurrentRow(1);
    Settle();
    const std::string original = Rtf();
    struct TCase {
        const char16_t* box;
        std::function<int(TSection&)> value;
        bool everySection;
    };
    const TCase cases[] = {
        { u"Mirror margins in all the document sections",
            [](TSection& s) { return int(s.PageSetup.MirrorMargins); }, true },
        { u"Different headers/footers on odd and even pages",
            [](TSection& s) { return int(s.PageSetup.FacingPages); }, true },
        { u"Different header and footer on the first page of Section 2",
            [](TSection& s) { return int(s.PageSetup.PageFlag2); }, false },
    };
    for (const TCase& c : cases) {
        // The check box is the link just before its label.
        const std::u16string& text = panel->Text();
        const size_t label = text.find(c.box);
        ASSERT_NE(label, std::u16string::npos) << Utf16ToUtf8(c.box);
        const THyperBoxHLink* link = panel->box->LinkAt(int32_t(label) - 3);
        ASSERT_NE(link, nullptr) << Utf16ToUtf8(c.box);
        panel->ActivateLink(link->id);
        Settle();
        EXPECT_EQ(c.value(Section(1)), 1) << Utf16ToUtf8(c.box);
        EXPECT_EQ(c.value(Section(0)), c.everySection ? 1 : 0) << Utf16ToUtf8(c.box);
        RunCommand(cmUndo);
        Settle();
        EXPECT_EQ(Rtf(), original) << Utf16ToUtf8(c.box);
        panel->Refresh();
    }
}

// "Change..." opens the section dialogs for the highlighted section alone.
TEST_F(SectionPanelTest, ColumnsAndNotesChangeOnlyTheHighlightedSection)
{
    OpenText("two.rtf", kTwoSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    panel->list->setCurrentRow(1);
    Settle();
    int offered = -1;
    OnModal<TColumnEditForm>([&offered](TColumnEditForm& form) {
        offered = form.applyToBox->count();
        form.countEdt->setText(QStringLiteral("2"));
        Q_EMIT form.countEdt->textEdited(form.countEdt->text());
        form.DlgButtons().Button(dbkOK)->click();
    });
    const int columns = panel->FindLink(u"Change...");
    panel->ActivateLink(9);
    Settle();
    EXPECT_GE(columns, 0);
    EXPECT_EQ(offered, 1) << "only \"This section\"";
    EXPECT_EQ(Section(1).SectionFormat.ColumnCount, 2);
    EXPECT_LE(UsableColumnCount(Section(0).SectionFormat), 1);

    // The note dialog in its reduced mode: no Insert, Convert or "Apply to"; OK applies.
    bool reduced = false;
    OnModal<TFootnoteForm>([&reduced](TFootnoteForm& form) {
        reduced = form.applyToBox->isHidden() && form.convertBtn->isHidden()
            && form.DlgButtons().Button(dbkOK)->isHidden()
            && form.DlgButtons().Button(dbkApply)->text() == QStringLiteral("OK");
        form.footLocatBox->setCurrentIndex(1);
        Q_EMIT form.footLocatBox->activated(1);
        form.DlgButtons().Button(dbkApply)->click();
    });
    panel->ActivateLink(44);
    Settle();
    EXPECT_TRUE(reduced);
    EXPECT_EQ(Section(1).FootnoteOptions.Position, 2);
    EXPECT_NE(Section(0).FootnoteOptions.Position, 2);
}

// Delete section and the two merges act on the highlighted section as one Undo step each: the text
// that goes, the sections left and the page width each of them keeps.
struct TSectionEditCase {
    int command;
    int row; // highlighted before
    std::vector<int> widths; // the sections' paper widths afterwards
    const char* gone; // text no longer in the document ("" for none)
};

class SectionEditTest : public SectionPanelTest, public ::testing::WithParamInterface<TSectionEditCase> { };

TEST_P(SectionEditTest, ActsOnTheHighlightedSectionAsOneUndoStep)
{
    const TSectionEditCase& c = GetParam();
    OpenText("three.rtf", kThreeSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(doc->SectionsByIndex.size(), 3u);
    panel->list->setCurrentRow(c.row);
    Settle();
    const std::string original = Rtf();
    const int32_t history = doc->UndoPos;
    RunCommand(c.command);
    Settle();
    UpdateSectionRanges(*doc);
    std::vector<int> widths;
    for (TSection* s : doc->SectionsByIndex)
        widths.push_back(s->PageSetup.PageWidth);
    EXPECT_EQ(widths, c.widths);
    const std::string after = Rtf();
    if (*c.gone) {
        EXPECT_EQ(after.find(c.gone), std::string::npos) << after;
    }
    for (const char* kept : { "alpha two", "beta text", "gamma text" }) {
        if (std::string(kept) != c.gone) {
            EXPECT_NE(after.find(kept), std::string::npos) << kept;
        }
    }
    EXPECT_EQ(panel->list->count(), int(c.widths.size()));
    EXPECT_EQ(doc->UndoPos, history + 1) << "one Undo step";
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), original);
}

INSTANTIATE_TEST_SUITE_P(Commands, SectionEditTest,
    ::testing::Values(TSectionEditCase { cmDeleteSection, 1, { 11000, 13000 }, "beta text" },
        TSectionEditCase { cmDeleteSection, 0, { 12000, 13000 }, "alpha two" },
        // The last section goes with the break before it; what remains keeps the look of section 2.
        TSectionEditCase { cmDeleteSection, 2, { 11000, 12000 }, "gamma text" },
        TSectionEditCase { cmMergeHighlightedAndPreviousSection, 1, { 11000, 13000 }, "" },
        TSectionEditCase { cmMergeHighlightedAndNextSection, 1, { 11000, 13000 }, "" }));

// "Insert section break" on the panel's bar drops the break kinds; the kind chosen goes in at the
// caret.
TEST_F(SectionPanelTest, InsertBreakButtonDropsTheBreakKinds)
{
    OpenText("one.rtf", "{\\rtf1\\ansi first half second half\\par}");
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    doc->Caret = { 0, 11, 0, 0 };
    QToolButton* button = nullptr;
    for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
        if (b->property("command").toInt() == cmInsertSectionBreak)
            button = b;
    ASSERT_NE(button, nullptr) << "the panel's bar has the button";
    bool chosen = false;
    QTimer::singleShot(0, [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Next Page")) {
                action->trigger();
                chosen = true;
            }
        menu->close();
    });
    button->click();
    Settle();
    Settle();
    EXPECT_TRUE(chosen);
    UpdateSectionRanges(*doc);
    EXPECT_EQ(doc->SectionsByIndex.size(), 2u);
}

// Creating a header for a document without any gives its first section every other slot too, blank,
// in the same Undo step.
TEST_F(SectionPanelTest, FirstHeaderFillsTheFirstSectionsOtherSlots)
{
    OpenText("one.rtf", "{\\rtf1\\ansi only text\\par}");
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    const std::string original = Rtf();
    const int id = panel->FindLink(u"Create");
    ASSERT_EQ(id, 18 + 4 * 1) << "the odd-page header's Create comes first";
    panel->ActivateLink(id);
    Settle();
    if (doc->EditedHeaderFooter)
        LeaveHeaderFooter(*doc);
    const auto slots = HeaderFooterSlots(Section(0));
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_NE(*slots[i], nullptr) << "slot " << i;
    RunCommand(cmUndo);
    Settle();
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(*slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(Rtf(), original);
}

// Resting the mouse on a row previews that section; leaving the list ends it.
TEST_F(SectionPanelTest, HoveringARowPreviewsItsSection)
{
    OpenText("three.rtf", kThreeSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    GetConfigMan().View().flags |= 0x200;
    QWidget* viewport = panel->list->viewport();
    viewport->window()->activateWindow();
    Settle();
    if (!QApplication::activeWindow())
        GTEST_SKIP() << "no active window on this platform";
    const QPoint row = panel->list->visualItemRect(panel->list->item(1)).center();
    QMouseEvent move(
        QEvent::MouseMove, row, viewport->mapToGlobal(row), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(SelectionPreviewRuns(*doc));
    const TSelectionPreview& preview = SelectionPreviewOf(*doc);
    ASSERT_GT(preview.Fragment.Count(), 0);
    EXPECT_EQ(preview.Fragment[0].Start.Par, Section(1).FirstPar);
    EXPECT_EQ(preview.Fragment[0].End.Par, Section(1).LastPar);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(SelectionPreviewRuns(*doc));
}

// A header no page shows (a first-page header while the section has no different first page, an
// even-page header of a one-page document): View offers to preview it, and the preview shows it as it
// prints, laid out and painted with its own font, size and colour above the section's text.
TEST_F(SectionPanelTest, HeaderNoPageUsesIsPreviewedFormatted)
{
    const struct {
        const char* what;
        const char* setup; // section properties and the header
        int slot;
    } cases[] = {
        { "first page", "{\\headerf\\pard\\f0\\fs80\\b\\cf1 Hidden head\\par}", 4 },
        { "even page", "\\facingp{\\headerl\\pard\\f0\\fs80\\b\\cf1 Hidden head\\par}", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenText(std::string(c.what) + ".rtf",
            std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\sectd")
                + c.setup + "\\pard\\f0\\fs20 Only text of the section\\par}");
        TSectionPanel* panel = ShowSections();
        ASSERT_NE(panel, nullptr);
        const std::string report = Plain(panel->Text());
        ASSERT_NE(report.find(c.slot == 4 ? "First Page header. " : "Even Page header. "), std::string::npos)
            << report;
        const std::string before = Rtf();
        messages.defaultAnswer = { mrYes, false };
        QString shownBy;
        int redRows = 0, firstRed = -1, redColumns = 0;
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            ASSERT_NE(preview, nullptr);
            shownBy = preview->objectName();
            const QImage picture = preview->grab().toImage();
            std::set<int> columns;
            for (int y = 0; y < picture.height(); ++y) {
                bool red = false;
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    if (qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90) {
                        red = true;
                        columns.insert(x);
                    }
                }
                if (red && firstRed < 0)
                    firstRed = y;
                redRows += red ? 1 : 0;
            }
            redColumns = int(columns.size());
            qobject_cast<QDialog*>(preview)->reject();
        });
        panel->ActivateLink(srlSlot + 4 * c.slot + 1);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_NE(messages.shown.back().text.find("preview the contents of this header"), std::string::npos);
        EXPECT_EQ(shownBy, QStringLiteral("DocPreviewForm"));
        // Bold 40-point letters in red: taller than any line of plain text, as wide as the two words.
        EXPECT_GE(redRows, 28);
        EXPECT_GE(redColumns, 150);
        EXPECT_GE(firstRed, 0);
        EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
        EXPECT_EQ(Rtf(), before) << "the preview leaves the document as it was";
    }
}

// The margins' "Change..." opens Page settings at its margins, the paper's at its paper size.
TEST_F(SectionPanelTest, PageSettingsOpensAtThePartOfTheLink)
{
    OpenText("two.rtf", kTwoSections);
    TSectionPanel* panel = ShowSections();
    ASSERT_NE(panel, nullptr);
    panel->list->setCurrentRow(1);
    Settle();
    for (const int link : { 11, 10 }) {
        QWidget* focused = nullptr;
        QWidget* expected = nullptr;
        OnModal<TPageSetupForm>([&](TPageSetupForm& form) {
            focused = form.focusWidget();
            expected = link == 11 ? static_cast<QWidget*>(form.marginEdts[0]) : form.paperBox;
            form.DlgButtons().Button(dbkCancel)->click();
        });
        panel->ActivateLink(link);
        Settle();
        EXPECT_NE(expected, nullptr);
        EXPECT_EQ(focused, expected) << "link " << link;
    }
}

} // namespace
} // namespace vel::test
