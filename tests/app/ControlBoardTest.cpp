// The control board and its Headings, Find/Replace and Selection panels in the program's main window
// (offscreen), on corpus documents read through the load method: the board's commands and settings,
// the map driven with the mouse (click, fold box, a drag that moves a section, one Undo), quick find
// typed into its box (highlights, results as links, Select All, Replace All, too many matches) and
// the selection panel's hover preview that gives back caret, selection and scroll position.
#include "ui/shell/mainwin/ControlBoard.h"
#include "app/DocWindowFixture.h"
#include "document/colors/ColorModes.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "editing/navigation/DocMap.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/undo/UndoStack.h"
#include "find/QuickFind.h"
#include "find/QuickFindPanel.h"
#include "find/SameWordHighlight.h"
#include "find/SavedSearches.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/CorpusCopy.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/navigation/DocMapPanel.h"
#include "ui/editing/selection/SelPanel.h"
#include "ui/find/FindPanel.h"
#include "ui/find/FindReplaceForm.h"
#include "ui/shell/statusbar/StatusBar.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vel::test {
namespace {

class ControlBoardTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        TViewOptions& view = GetConfigMan().View();
        view = TViewOptions();
    }
    void OpenCorpus(const fs::path& relative) { Open(PrivateCopy(CorpusDir() / relative)); }
    // Shows the panel as the user does: the board switched on, then the panel's button clicked.
    // The find panel's menu, dropped from its options button and closed again as soon as it shows.
    static TQtMenu* DropOptionsMenu(TFindPanel& panel)
    {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&closer] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                closer.stop();
            }
        });
        closer.start(0);
        panel.optionsButton->click();
        return panel.findChild<TQtMenu*>(QString(), Qt::FindDirectChildrenOnly);
    }
    template <typename T> T* ShowPanel(int panel)
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        TControlBoard* board = GetControlBoard();
        QToolButton* button = nullptr;
        for (QToolButton* b : board->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmHeadings + panel)
                button = b;
        EXPECT_NE(button, nullptr) << "no button for panel " << panel;
        if (button)
            button->click();
        Settle();
        auto* shown = qobject_cast<T*>(BoardPanel(panel));
        EXPECT_NE(shown, nullptr);
        if (shown) {
            EXPECT_TRUE(shown->isVisible());
        }
        return shown;
    }
    // Runs the event loop until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        const uint64_t end = GetTickMs() + uint64_t(ms);
        while (!condition()) {
            if (GetTickMs() > end)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    std::string Outline() const
    {
        std::string out;
        for (const TDocMapItem& item : BuildDocMapItems(*doc, 8))
            out += Utf16ToUtf8(item.Text) + "/";
        return out;
    }
};

TEST_F(ControlBoardTest, BoardCommandsFollowTheSettingsRules)
{
    OpenCorpus("pandoc/rtf/heading.rtf");
    TViewOptions& view = GetConfigMan().View();
    ShowPanel<TDocMapPanel>(bpHeadings);
    QDockWidget* left = ControlBoardDock(0);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(main->dockWidgetArea(left), Qt::LeftDockWidgetArea);
    EXPECT_EQ(GetControlBoard()->CurrentPanel(), bpHeadings);
    EXPECT_EQ(GetControlBoard()->BottomBarCommands().size(), 7u);
    // Right: the one board moves over.
    RunCommand(cmPanelsRight);
    Settle();
    EXPECT_EQ(main->dockWidgetArea(left), Qt::RightDockWidgetArea);
    // Left & Right with nothing hidden: the highest panels other than the current one go right.
    RunCommand(cmPanelsLeftAndRight);
    Settle();
    ASSERT_NE(GetSecondControlBoard(), nullptr);
    EXPECT_TRUE(ControlBoardDock(1)->isVisible());
    EXPECT_EQ(main->dockWidgetArea(ControlBoardDock(1)), Qt::RightDockWidgetArea);
    EXPECT_NE(view.secondPanePanels & (1 << bpFind), 0);
    EXPECT_EQ(view.secondPanePanels & (1 << bpHeadings), 0);
    // Closing the left board leaves one board on the right with the right board's panels.
    const int right = view.cbSecondPanel;
    RunCommand(cmCloseLeftBoard);
    Settle();
    EXPECT_EQ(view.controlBoard[1], 1);
    EXPECT_EQ(view.cbShownPanel, right);
    EXPECT_NE(view.disabledPanels & (1 << bpHeadings), 0);
    // The Panels item of a hidden panel brings it back and shows it.
    RunCommand(cmPanelsHeadings);
    Settle();
    EXPECT_EQ(view.disabledPanels & (1 << bpHeadings), 0);
    EXPECT_EQ(GetControlBoard()->CurrentPanel(), bpHeadings);
    // F6's command switches the board off and on.
    RunCommand(cmControlBoard);
    Settle();
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(view.controlBoard[0], 0);
    RunCommand(cmControlBoard);
    Settle();
    EXPECT_TRUE(left->isVisible());
    // A panel's button command, on a toolbar button or a key, brings its panel forward.
    for (const int panel : { bpClipLibrary, bpSelection, bpHeadings }) {
        EXPECT_TRUE(GetCommandManager()->IsCommandEnabled(cmHeadings + panel)) << panel;
        RunCommand(cmHeadings + panel);
        Settle();
        EXPECT_EQ(GetControlBoard()->CurrentPanel(), panel);
        EXPECT_TRUE(BoardPanel(panel) && BoardPanel(panel)->isVisible()) << panel;
    }
}

TEST_F(ControlBoardTest, NarrowBoardShowsEveryBottomCommandWholeAndNamesEveryPanel)
{
    OpenCorpus("libreoffice/doc/headers.doc");
    TCommandManager& commands = *GetCommandManager();
    for (const int panel : { bpHeadings, bpClipLibrary, bpSelection }) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        ShowPanel<QWidget>(panel);
        TControlBoard* board = GetControlBoard();
        ASSERT_LE(board->width(), ControlBoardMinWidth() + 8);
        int bottomButtons = 0;
        for (QToolButton* button : board->findChildren<QToolButton*>()) {
            const int id = button->property("command").toInt();
            if (id == 0 || !button->isVisible())
                continue;
            const QRect inBoard(button->mapTo(board, QPoint(0, 0)), button->size());
            EXPECT_TRUE(board->rect().contains(inBoard)) << id;
            EXPECT_EQ(button->toolTip().toStdString(), commands.GetCommandName(id)) << id;
            if (id >= cmHeadings && int(id) < int(cmHeadings) + int(kBoardPanelCount))
                continue;
            // A bottom-bar command's words are never cut: the bar takes a second row instead.
            ++bottomButtons;
            EXPECT_GE(button->width(), button->sizeHint().width()) << id;
        }
        EXPECT_EQ(size_t(bottomButtons), board->BottomBarCommands().size());
    }
}

TEST_F(ControlBoardTest, StylesAndListsPanelsShowTheirButtonsWholeOnTheDefaultBoard)
{
    OpenCorpus("libreoffice/doc/headers.doc");
    for (const int panel : { bpStyles, bpLists }) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        QWidget* shown = ShowPanel<QWidget>(panel);
        ASSERT_NE(shown, nullptr);
        TControlBoard* board = GetControlBoard();
        ASSERT_LE(board->width(), ControlBoardMinWidth() + 8);
        int buttons = 0;
        for (QToolButton* button : shown->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            ++buttons;
            // Whole and inside the board: the bar wraps to another row instead of squeezing.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            const QRect inBoard(button->mapTo(board, QPoint(0, 0)), button->size());
            EXPECT_TRUE(board->rect().contains(inBoard)) << button->text().toStdString();
        }
        EXPECT_GE(buttons, 6);
    }
}

TEST_F(ControlBoardTest, PanelOptionsShowTheirWordsWholeOnTheDefaultBoard)
{
    OpenCorpus("libreoffice/doc/headers.doc");
    for (const int panel : { bpStyles, bpFormatPalette }) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        QWidget* shown = ShowPanel<QWidget>(panel);
        ASSERT_NE(shown, nullptr);
        TControlBoard* board = GetControlBoard();
        ASSERT_LE(board->width(), ControlBoardMinWidth() + 8);
        for (QAbstractButton* option : shown->findChildren<QAbstractButton*>()) {
            if (!option->isVisible()
                || !(qobject_cast<QCheckBox*>(option) || qobject_cast<QRadioButton*>(option)))
                continue;
            EXPECT_GE(option->width(), option->sizeHint().width()) << option->text().toStdString();
            const QRect inBoard(option->mapTo(board, QPoint(0, 0)), option->size());
            EXPECT_TRUE(board->rect().contains(inBoard)) << option->text().toStdString();
        }
    }
}

TEST_F(ControlBoardTest, DocumentMapClicksFoldsAndDragsASectionAsOneUndoStep)
{
    OpenCorpus("libreoffice/rtf/enumerated_headings.rtf");
    TDocMapPanel* map = ShowPanel<TDocMapPanel>(bpHeadings);
    ASSERT_NE(map, nullptr);
    map->Refresh();
    ASSERT_GE(map->Rows().size(), 3u);
    // A click on a row's text puts the caret at its heading.
    const QRect second = map->RowRect(1);
    QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, second.center());
    Settle();
    EXPECT_EQ(doc->Caret.Par, map->Items()[size_t(map->Rows()[1])].Par);
    EXPECT_EQ(doc->Caret.Offset, 0);
    // The fold box of a heading with deeper headings folds its branch; a second click opens it.
    int parent = -1;
    for (size_t r = 0; r < map->Rows().size() && parent < 0; ++r)
        if (DocMapItemHasChildren(map->Items(), size_t(map->Rows()[r])))
            parent = int(r);
    ASSERT_GE(parent, 0);
    const size_t rows = map->Rows().size();
    QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, map->FoldBoxRect(parent).center());
    Settle();
    EXPECT_LT(map->Rows().size(), rows);
    QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, map->FoldBoxRect(parent).center());
    Settle();
    EXPECT_EQ(map->Rows().size(), rows);
    // Dragging the last row to the top moves its section there in one undo step.
    RunCommand(cmDocMapExpandAll);
    map->Refresh();
    const std::string before = Outline();
    const int32_t history = UndoHistoryCount(*doc);
    const int last = int(map->Rows().size()) - 1;
    const QPoint from = map->RowRect(last).center();
    const QPoint to(from.x(), map->RowRect(0).top() + 1);
    QTest::mousePress(map->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 5; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 5,
            map->viewport()->mapToGlobal(from + (to - from) * step / 5), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(map->viewport(), &move);
    }
    QTest::mouseRelease(map->viewport(), Qt::LeftButton, {}, to);
    Settle();
    EXPECT_NE(Outline(), before);
    EXPECT_EQ(UndoHistoryCount(*doc), history + 1);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Outline(), before);
    // A drop onto the row itself changes nothing and records nothing.
    const int32_t after = UndoHistoryCount(*doc);
    map->Refresh();
    map->ClickRow(1, {});
    EXPECT_FALSE(map->DropBeforeRow(1));
    EXPECT_EQ(UndoHistoryCount(*doc), after);
    // Send Map to Clipboard: the rows as indented lines.
    EXPECT_EQ(
        map->AsText().substr(0, Utf16ToUtf8(map->Items()[0].Text).size()), Utf16ToUtf8(map->Items()[0].Text));
}

TEST_F(ControlBoardTest, DocumentMapShowsTheCaretHeadingFilledWithItsText)
{
    // Every row in turn becomes the caret's heading, among rows with fold boxes above and below.
    OpenCorpus("libreoffice/doc/headers.doc");
    TDocMapPanel* map = ShowPanel<TDocMapPanel>(bpHeadings);
    ASSERT_NE(map, nullptr);
    map->Refresh();
    ASSERT_GE(map->Rows().size(), 4u);
    const QPalette& pal = map->palette();
    const QRgb fill = pal.color(QPalette::Active, QPalette::Highlight).rgb();
    for (int row = int(map->Rows().size()) - 1; row >= 0; --row) {
        SCOPED_TRACE("row " + std::to_string(row));
        QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, map->RowRect(row).center());
        Settle();
        map->Refresh();
        ASSERT_EQ(map->Current(), map->Rows()[size_t(row)]);
        const QImage shot = map->viewport()->grab().toImage();
        // Inside the dotted frame: the highlight, and the heading's text on it.
        const QRect inside = map->RowRect(row).adjusted(1, 1, -1, -1);
        int filled = 0;
        int text = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= std::min(inside.right(), shot.width() - 1); ++x)
                shot.pixel(x, y) == fill ? ++filled : ++text;
        EXPECT_GT(filled, (filled + text) / 2);
        EXPECT_GT(text, 0) << "no text drawn";
    }
}

// The contrast of two colours as (lighter + 0.05) / (darker + 0.05) of their relative luminance.
double ContrastOf(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto lin = [](int v) {
            const double f = v / 255.0;
            return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// In the dark mode a field's shading and the highlights of a word's other places (drawn as the find
// panel's hits are) stand apart from the near-black page and the light text on them stays readable:
// the shading was the light grey of the light mode under light text, the highlights a grey pattern
// barely apart from the page.
TEST_F(ControlBoardTest, InTheDarkModeFieldShadingAndWordHighlightsStandOutUnderReadableText)
{
    OpenText("Dark.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\fs40 "
        "{\\field{\\*\\fldinst IF 1 = 1 \"Shaded words\" \"no\"}{\\fldrslt Shaded words}}\\par "
        "Pear pear pear pear\\par}");
    GetConfigMan().View().fldShading = 2;
    ChooseColorMode(GetConfigMan().colorScheme, cmiDark, false, false);
    ApplyColorMode();
    Settle();
    const auto grab = [this] {
        form->View().update();
        Settle();
        return form->View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The page is the commonest colour; the shading of the field the next; the text the lightest.
    const auto counts = [](const QImage& image) {
        std::map<QRgb, int> n;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++n[image.pixel(x, y) & 0xFFFFFF];
        std::vector<std::pair<int, QRgb>> byCount;
        for (const auto& [colour, count] : n)
            byCount.emplace_back(count, colour);
        std::sort(byCount.rbegin(), byCount.rend());
        return byCount;
    };
    const QImage shaded = grab();
    const auto colours = counts(shaded);
    ASSERT_GE(colours.size(), 2u);
    const QRgb page = colours[0].second, shading = colours[1].second;
    QRgb text = page;
    for (const auto& [count, colour] : colours)
        if (qGray(colour) > qGray(text))
            text = colour;
    ASSERT_LT(qGray(page), 60) << "the dark page";
    EXPECT_GT(ContrastOf(shading, page), 1.5) << "the shading does not stand out: " << std::hex << shading;
    EXPECT_GT(ContrastOf(text, shading), 4.5)
        << "the text on the shading is hard to read: " << std::hex << text << " on " << shading;

    // The word selected, its other places highlighted (as the find panel's hits are): blue under
    // the words; the text over them keeps its light colour.
    GetConfigMan().View().fldShading = 0;
    SelectRange(*doc, { { 1, 0, 0, 0 }, { 1, 4, 0, 0 } }, ssReplace);
    ASSERT_TRUE(WaitFor([&] { return SameWordHighlightCurrent(*doc) && SameWordState(*doc).Pos < 0; }));
    ASSERT_EQ(SameWordState(*doc).Hits.size(), 4u);
    const QImage found = grab();
    int blue = 0, lightest = 0;
    for (int y = 0; y < found.height(); ++y)
        for (int x = 0; x < found.width(); ++x) {
            const QRgb p = found.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 80 && ContrastOf(p, page) > 1.8;
            lightest = std::max(lightest, qGray(p));
        }
    EXPECT_GT(blue, 200) << "the highlights hardly show";
    EXPECT_GT(lightest, 200) << "the text lost its light colour";
    ChooseColorMode(GetConfigMan().colorScheme, cmiLight, false, false);
    ApplyColorMode();
}

TEST_F(ControlBoardTest, QuickFindHighlightsListsAndSelectsAsTheUserTypes)
{
    OpenCorpus("pandoc/rtf/heading.rtf");
    TFindPanel* panel = ShowPanel<TFindPanel>(bpFind);
    ASSERT_NE(panel, nullptr);
    panel->findBox->setFocus();
    QTest::keyClicks(panel->findBox->lineEdit(), "e");
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete() && QuickFindComplete(*doc); }));
    const size_t hits = QuickFindState(*doc).Hits.size();
    ASSERT_GT(hits, 2u);
    // The hits are the document's highlights while the panel shows them.
    EXPECT_TRUE(ShowsFindHighlights(*doc));
    panel->UpdateState();
    ASSERT_TRUE(WaitFor([&] {
        panel->UpdateState();
        return panel->results->toHtml().contains(QStringLiteral("hit:"));
    }));
    EXPECT_TRUE(panel->caption->text().startsWith(QStringLiteral("Results (%1").arg(hits)));
    // Each line shows its hit in context, the found text in bold: the lines of the panel's model.
    const std::vector<TQuickFindResultRow> rows = TQuickFindPanelModel().ResultRows({ doc }, { doc }, true);
    ASSERT_EQ(rows.size(), hits);
    for (const size_t i : { size_t(0), hits - 1 }) {
        const TQuickFindResultRow& row = rows[i];
        const QString text = Q16(row.Before) + Q16(row.Found) + Q16(row.After);
        // "N." and a no-break space (which the rich text may keep as a blank) before the snippet.
        const QRegularExpression line(QStringLiteral("^%1\\.[ \\x{00A0}]").arg(row.Number)
            + QRegularExpression::escape(text) + QStringLiteral("$"));
        QTextCursor at = panel->results->document()->find(line);
        ASSERT_FALSE(at.isNull()) << text.toStdString() << " in "
                                  << panel->results->toPlainText().toStdString();
        const int found = at.selectionEnd() - int(row.Found.size() + row.After.size());
        QTextCursor probe(panel->results->document());
        probe.setPosition(found + 1);
        EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold) << text.toStdString();
        EXPECT_EQ(probe.charFormat().anchorHref(), QStringLiteral("hit:0:%1").arg(i));
        probe.setPosition(at.selectionStart() + 1);
        EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold) << "the number";
    }
    // A hit link selects its hit.
    const TTextRange third = QuickFindState(*doc).Hits[2];
    panel->OpenLink(QUrl(QStringLiteral("hit:0:2")));
    ASSERT_TRUE(doc->Selection);
    EXPECT_TRUE(RangesEqual((*doc->Selection)[0], third));
    EXPECT_EQ(ComparePositions(doc->Caret, third.Start), 0);
    // Select All.
    ASSERT_TRUE(panel->selectAllButton->isEnabled());
    panel->selectAllButton->click();
    EXPECT_EQ(doc->Selection->Count(), int32_t(hits));
    // Replace All with the replacement box shown: one undo step, then the search finds nothing.
    panel->SetMore(true);
    panel->SetFindText(QStringLiteral("Heading"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    panel->UpdateState();
    const size_t headings = QuickFindState(*doc).Hits.size();
    ASSERT_GT(headings, 0u);
    panel->SetReplaceText(QStringLiteral("Title"));
    const int32_t history = UndoHistoryCount(*doc);
    ASSERT_TRUE(panel->replaceAllButton->isEnabled());
    panel->replaceAllButton->click();
    EXPECT_EQ(UndoHistoryCount(*doc), history + 1);
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), 0u);
    panel->SetFindText(QStringLiteral("Title"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), headings);
}

// The panel's own menu: Save Current Search keeps the panel's search under a name, the Saved Searches
// submenu lists it and brings it back after another search, and Open "Find/Replace" Dialog shows the
// window.
TEST_F(ControlBoardTest, QuickFindMenuSavesTheSearchAndAppliesItAgain)
{
    const std::vector<TSavedSearch> kept = SavedSearches();
    SavedSearches().clear();
    // The find window as the program makes it at start: it serves the find commands.
    std::unique_ptr<IFindReplaceWindow> findWindow = shell->CreateFindReplaceWindow(*window);
    OpenCorpus("pandoc/rtf/heading.rtf");
    TFindPanel* panel = ShowPanel<TFindPanel>(bpFind);
    ASSERT_NE(panel, nullptr);
    panel->SetFindText(QStringLiteral("Heading"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    const size_t headings = QuickFindState(*doc).Hits.size();
    ASSERT_GT(headings, 0u);
    TQtMenu* menu = DropOptionsMenu(*panel);
    ASSERT_NE(menu, nullptr);
    TMenuItem* savedItem = nullptr;
    for (const std::unique_ptr<TMenuItem>& item : menu->Model().root.items)
        if (!item->items.empty() && item->items.front()->tag == cmSavedSearchesStart)
            savedItem = item.get();
    ASSERT_NE(savedItem, nullptr);
    // The submenu's actions as it drops down, by their captions without access keys.
    const auto action = [&](const QString& caption) -> QAction* {
        menu->Prepare(*savedItem);
        for (QAction* a : menu->MenuOf(*savedItem)->actions())
            if (a->isVisible() && a->text().remove(QLatin1Char('&')) == caption)
                return a;
        return nullptr;
    };
    QAction* save = action(QStringLiteral("Save Current Search..."));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    QTimer::singleShot(0, [] {
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->textValue(), QStringLiteral("Heading"));
        prompt->setTextValue(QStringLiteral("Headings"));
        prompt->accept();
    });
    save->trigger();
    ASSERT_NE(FindSavedSearch(u"Headings"), nullptr);
    EXPECT_EQ(FindSavedSearch(u"Headings")->FindText, u"Heading");

    panel->SetFindText(QStringLiteral("zzzz"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), 0u);
    QAction* edit = action(QStringLiteral("Edit Saved Searches..."));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    // Each drop-down fills the list anew: the item is taken from the last one.
    QAction* headingsItem = action(QStringLiteral("Headings"));
    ASSERT_NE(headingsItem, nullptr);
    headingsItem->trigger();
    ASSERT_TRUE(WaitFor([&] {
        panel->UpdateState();
        return panel->findBox->currentText() == QStringLiteral("Heading") && panel->SearchComplete();
    }));
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), headings);

    // Open "Find/Replace" Dialog: the window takes over the search.
    TMenuItem* openItem = nullptr;
    for (const std::unique_ptr<TMenuItem>& item : menu->Model().root.items)
        if (item->tag == cmFindPanelOpenFindReplaceDialog)
            openItem = item.get();
    ASSERT_NE(openItem, nullptr);
    menu->Prepare(menu->Model().root);
    ASSERT_NE(menu->ActionOf(*openItem), nullptr);
    ASSERT_TRUE(menu->ActionOf(*openItem)->isEnabled());
    menu->ActionOf(*openItem)->trigger();
    EXPECT_TRUE(WaitFor([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFindReplaceForm*>(w) && w->isVisible())
                return true;
        return false;
    }));
    findWindow.reset();
    SavedSearches() = kept;
}

// "Use Instead Of Find/Replace Dialog" from the panel's menu: the item shows the switch; Ctrl+F and
// Ctrl+H in the document then bring up the panel with the selection to find in its search box, which
// takes the keys, and the window stays closed; Open "Find/Replace" Dialog still opens it. The switch
// is written to the settings file and read back from it as the next run does.
TEST_F(ControlBoardTest, FindKeysGoToThePanelWhileItStandsInForTheWindow)
{
    GetConfigMan().Edit().flags &= ~kEfSearchWithPanel;
    std::unique_ptr<IFindReplaceWindow> findWindow = shell->CreateFindReplaceWindow(*window);
    const auto windowShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFindReplaceForm*>(w) && w->isVisible())
                return true;
        return false;
    };
    OpenCorpus("pandoc/rtf/heading.rtf");
    TFindPanel* panel = ShowPanel<TFindPanel>(bpFind);
    ASSERT_NE(panel, nullptr);
    TQtMenu* menu = DropOptionsMenu(*panel);
    ASSERT_NE(menu, nullptr);
    TMenuItem* useItem = nullptr;
    for (const std::unique_ptr<TMenuItem>& item : menu->Model().root.items)
        if (item->tag == cmFindPanelUseInsteadOfFindReplaceDialog)
            useItem = item.get();
    ASSERT_NE(useItem, nullptr);
    const auto useAction = [&] {
        menu->Prepare(menu->Model().root);
        return menu->ActionOf(*useItem);
    };
    ASSERT_NE(useAction(), nullptr);
    EXPECT_FALSE(useAction()->isChecked());
    useAction()->trigger();
    EXPECT_NE(GetConfigMan().Edit().flags & kEfSearchWithPanel, 0);
    EXPECT_TRUE(useAction()->isChecked());

    // Another panel on the board, the first word selected in the document.
    ShowPanel<TDocMapPanel>(bpHeadings);
    ASSERT_FALSE(IsControlBoardPanelShown(bpFind));
    const std::string first = Text(0).substr(0, Text(0).find(' '));
    ASSERT_FALSE(first.empty());
    SetSelection(*doc, 0, 0, 0, int32_t(Utf8ToUtf16(first).size()), ssReplace);
    form->View().setFocus();
    QTest::keyClick(&form->View(), Qt::Key_F, Qt::ControlModifier);
    // The main window's focus child is what takes the keys while the window is active (the search
    // box, which hands them to its edit).
    ASSERT_TRUE(WaitFor([&] {
        return IsControlBoardPanelShown(bpFind) && main->focusWidget() == panel->findBox;
    })) << "Ctrl+F did not give the panel's search box the keys";
    EXPECT_EQ(panel->findBox->currentText().toStdString(), first);
    EXPECT_EQ(panel->findBox->lineEdit()->selectedText().toStdString(), first);
    EXPECT_FALSE(windowShown());
    EXPECT_FALSE(panel->replaceBox->isVisible());
    form->View().setFocus();
    QTest::keyClick(&form->View(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return panel->replaceBox->isVisible(); }))
        << "Ctrl+H shows the replacement box";
    EXPECT_FALSE(windowShown());

    // The panel's menu opens the window anyway; Find from the document goes back to the panel.
    RunCommand(cmFindPanelOpenFindReplaceDialog);
    EXPECT_TRUE(WaitFor(windowShown));
    form->View().setFocus();
    QTest::keyClick(&form->View(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !windowShown(); })) << "the panel stands in for the window again";

    // The next run reads the switch from the settings file.
    ASSERT_TRUE(GetConfigMan().SaveToFile(false));
    GetConfigMan().Edit().flags &= ~kEfSearchWithPanel;
    GetConfigMan().LoadAll();
    EXPECT_NE(GetConfigMan().Edit().flags & kEfSearchWithPanel, 0);
    EXPECT_TRUE(useAction()->isChecked());
    findWindow.reset();
}

TEST_F(ControlBoardTest, QuickFindSearchesTheProjectsDocumentsWhileItHasTwo)
{
    OpenCorpus("pandoc/rtf/heading.rtf");
    TDoc* first = doc;
    OpenText("second.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Heading one, heading two.\\par}");
    TDoc* second = doc;
    TFindPanel* panel = ShowPanel<TFindPanel>(bpFind);
    ASSERT_NE(panel, nullptr);
    panel->UpdateState();
    EXPECT_LT(panel->scopeBox->findData(1), 0) << "offered without a project";
    dispatcher->SetProjectPath(temp / "Both.vdpr");
    panel->UpdateState();
    const int project = panel->scopeBox->findData(1);
    ASSERT_GE(project, 0);
    EXPECT_EQ(panel->scopeBox->itemText(project), QStringLiteral("Search selected documents"));
    panel->scopeBox->setCurrentIndex(project);
    panel->SetFindText(QStringLiteral("heading"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }));
    EXPECT_GT(QuickFindState(*first).Hits.size(), 0u);
    EXPECT_EQ(QuickFindState(*second).Hits.size(), 2u);
    EXPECT_EQ(panel->HitCount(), int(QuickFindState(*first).Hits.size() + 2));
    // The results group the hits under each document's name and count.
    ASSERT_TRUE(WaitFor([&] {
        panel->UpdateState();
        return panel->results->toPlainText().contains(QStringLiteral("[-] second.rtf (2)"));
    })) << panel->results->toPlainText().toStdString();
    // Resting on a hit of the other document makes it the active one and previews the hit; resting
    // elsewhere ends the preview.
    GetConfigMan().View().flags |= 0x200;
    ASSERT_EQ(dispatcher->GetActiveDoc(), second);
    Q_EMIT panel->results->highlighted(QUrl(QStringLiteral("hit:0:1")));
    EXPECT_EQ(dispatcher->GetActiveDoc(), first);
    ASSERT_TRUE(SelectionPreviewRuns(*first));
    ASSERT_GT(SelectionPreviewOf(*first).Fragment.Count(), 0);
    EXPECT_TRUE(RangesEqual(SelectionPreviewOf(*first).Fragment[0], QuickFindState(*first).Hits[1]));
    Q_EMIT panel->results->highlighted(QUrl());
    EXPECT_FALSE(SelectionPreviewRuns(*first));
    dispatcher->ActivateDoc(*second);
    // A click on the second document's fold glyph folds its group: its hits are no longer listed.
    Q_EMIT panel->results->anchorClicked(QUrl(QStringLiteral("fold:1")));
    EXPECT_TRUE(panel->results->toPlainText().contains(QStringLiteral("[+] second.rtf (2)")))
        << panel->results->toPlainText().toStdString();
    EXPECT_FALSE(panel->results->toHtml().contains(QStringLiteral("hit:1:")));
    Q_EMIT panel->results->anchorClicked(QUrl(QStringLiteral("fold:1")));
    EXPECT_TRUE(panel->results->toHtml().contains(QStringLiteral("hit:1:1")));
    // Without the project the choice goes back to the current document.
    dispatcher->DropProject(false);
    panel->UpdateState();
    EXPECT_LT(panel->scopeBox->findData(1), 0);
    EXPECT_EQ(panel->scopeBox->currentData().toInt(), 0);
    ASSERT_TRUE(WaitFor([&] {
        panel->UpdateState();
        return panel->SearchComplete();
    }));
    EXPECT_EQ(panel->HitCount(), 2);
}

TEST_F(ControlBoardTest, QuickFindSaysTooManyMatches)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int p = 0; p < 200; ++p) {
        rtf += "\\pard ";
        for (int w = 0; w < 200; ++w)
            rtf += "a ";
        rtf += "\\par\n";
    }
    OpenText("many.rtf", rtf + "}");
    TFindPanel* panel = ShowPanel<TFindPanel>(bpFind);
    ASSERT_NE(panel, nullptr);
    FindSession().Options = foWholeWords;
    panel->SetFindText(QStringLiteral("a"));
    ASSERT_TRUE(WaitFor([&] { return panel->SearchComplete(); }, 60000));
    EXPECT_EQ(panel->HitCount(), 40000);
    panel->RebuildResults();
    ASSERT_TRUE(WaitFor([&] {
        panel->UpdateState();
        return panel->results->toPlainText().contains(QStringLiteral("Too many matches."));
    }));
    EXPECT_FALSE(panel->selectAllButton->isEnabled());
    FindSession().Options = 0;
}

TEST_F(ControlBoardTest, SelectedWordIsHighlightedEverywhereWhileTheProgramIdles)
{
    OpenText("cats.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard A cat and a catalogue.\\par\\pard The cat, the "
        "Cat.\\par}");
    // "cat" in the first paragraph, selected as a double click selects it.
    SelectRange(*doc, { { 0, 2, 0, 0 }, { 0, 5, 0, 0 } }, ssReplace);
    ASSERT_TRUE(WaitFor([&] { return SameWordHighlightCurrent(*doc) && SameWordState(*doc).Pos < 0; }));
    EXPECT_EQ(SameWordState(*doc).Hits.size(), 3u);
    EXPECT_EQ(DocPaintState(*doc).SecondaryRanges.Count(), 3);
    EXPECT_EQ(main->StatusBar().MessageText(),
        QStringLiteral("The document contains 3 instances of the selected text."));
    // A selection of part of a word starts nothing.
    SelectRange(*doc, { { 0, 2, 0, 0 }, { 0, 4, 0, 0 } }, ssReplace);
    ASSERT_TRUE(WaitFor([&] { return SameWordHighlightCurrent(*doc); }));
    EXPECT_TRUE(SameWordState(*doc).Hits.empty());
}

TEST_F(ControlBoardTest, SelectionPanelPreviewGivesBackCaretSelectionAndScroll)
{
    OpenCorpus("pandoc/rtf/heading.rtf");
    TSelPanel* panel = ShowPanel<TSelPanel>(bpSelection);
    // Two ranges selected, as a Ctrl-selection makes them.
    SelectRange(*doc, { { 0, 0, 0, 0 }, { 0, 2, 0, 0 } }, ssReplace);
    SaveSelectionAsBase(*doc);
    const int32_t last = doc->LastParOfStory(stMain);
    SelectRange(*doc, { { last, 0, 0, 0 }, { last, 1, 0, 0 } }, ssAddRange);
    SaveSelectionAsBase(*doc);
    ASSERT_NE(panel, nullptr);
    panel->Refresh();
    EXPECT_EQ(panel->caption->text(), QStringLiteral("Selected fragments (2):"));
    ASSERT_EQ(panel->list->count(), 2);
    const TCompoundFragment selection = *doc->Selection;
    const TTextPos caret = doc->Caret;
    const int32_t scrollX = doc->ScrollPos[0];
    const int32_t scrollY = doc->ScrollPos[1];
    // Resting on the second item shows it after the delay, not before.
    panel->PreviewItem(1);
    EXPECT_FALSE(SelectionPreviewStep(*doc, GetTickMs()));
    EXPECT_TRUE(doc->Selection->Equals(selection));
    ASSERT_TRUE(SelectionPreviewStep(*doc, GetTickMs() + kPreviewStepMs));
    EXPECT_EQ(doc->Selection->Count(), 1);
    EXPECT_EQ((*doc->Selection)[0].Start.Par, last);
    // Leaving the list puts everything back exactly.
    panel->PreviewItem(-1);
    EXPECT_TRUE(doc->Selection->Equals(selection));
    EXPECT_EQ(ComparePositions(doc->Caret, caret), 0);
    EXPECT_EQ(doc->ScrollPos[0], scrollX);
    EXPECT_EQ(doc->ScrollPos[1], scrollY);
    // With nothing selected the panel says so.
    Deselect(*doc, 0);
    panel->Refresh();
    EXPECT_EQ(panel->caption->text(), QStringLiteral("<No selected fragments>"));
}

// The Selection panel's commands act on the highlighted locked fragments: select them again, copy
// them, exclude them from the locked selection, delete them; with none highlighted they say so.
TEST_F(ControlBoardTest, HighlightedLockedFragmentsAreReselectedCopiedExcludedAndDeleted)
{
    // The program's clipboard manager, as its start-up makes it.
    const std::unique_ptr<IClipboardManager> clipboard = shell->CreateClipboardManager();
    OpenText("Locked.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 alpha beta gamma delta\\par}");
    TSelPanel* panel = ShowPanel<TSelPanel>(bpSelection);
    ASSERT_NE(panel, nullptr);
    SelectRange(*doc, { { 0, 0, 0, 0 }, { 0, 5, 0, 0 } }, ssReplace);
    SaveSelectionAsBase(*doc);
    SelectRange(*doc, { { 0, 11, 0, 0 }, { 0, 16, 0, 0 } }, ssAddRange);
    SaveSelectionAsBase(*doc);
    RunCommand(cmLockSelection);
    Deselect(*doc, 0);
    panel->Refresh();
    ASSERT_EQ(panel->list->count(), 2);
    TCommandManager& commands = *GetCommandManager();
    EXPECT_FALSE(commands.IsCommandEnabled(cmCopyLockedFragment));
    EXPECT_EQ(commands.GetReasonText(), "no fragment selected in the Control Board above");

    panel->list->item(1)->setSelected(true);
    ASSERT_TRUE(commands.IsCommandEnabled(cmReselectLockedFragment)) << commands.GetReasonText();
    RunCommand(cmReselectLockedFragment);
    ASSERT_EQ(doc->Selection->Count(), 1);
    EXPECT_EQ((*doc->Selection)[0].Start.Offset, 11);
    EXPECT_EQ((*doc->Selection)[0].End.Offset, 16);
    // Both rows highlighted: both fragments are selected again, each a range of its own.
    panel->list->item(0)->setSelected(true);
    RunCommand(cmReselectLockedFragment);
    ASSERT_EQ(doc->Selection->Count(), 2);
    std::vector<int32_t> starts { (*doc->Selection)[0].Start.Offset, (*doc->Selection)[1].Start.Offset };
    std::ranges::sort(starts);
    EXPECT_EQ(starts, (std::vector<int32_t> { 0, 11 }));
    panel->list->item(0)->setSelected(false);
    Deselect(*doc, 0);
    RunCommand(cmCopyLockedFragment);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "gamma");
    EXPECT_TRUE(!doc->Selection || doc->Selection->Count() == 0 || IsFragmentEmpty(doc->Selection.get()))
        << "the user's own selection (none) comes back";

    RunCommand(cmExcludeFromLockedSelection);
    panel->Refresh();
    ASSERT_EQ(panel->list->count(), 1);
    EXPECT_NE(panel->list->item(0)->text().indexOf(QStringLiteral("alpha")), -1);
    panel->list->item(0)->setSelected(true);
    RunCommand(cmDeleteLockedFragment);
    EXPECT_EQ(Text(0), " beta gamma delta");
}

} // namespace
} // namespace vel::test
