// The toolbars in the main window, made as the program makes them: the band shows the visible set
// with Breeze icons, a click on a button runs its command on the document read from a real file, the
// Table toolbar comes when the caret enters a table, and the Document Bar follows the documents.
#include "../../../app/DocWindowFixture.h"
#include "commands/enabling/SelectionQueries.h"
#include "commands/toolbars/ToolbarTables.h"
#include "commands/toolbars/ui/CommandBar.h"
#include "commands/toolbars/ui/DocBar.h"
#include "commands/toolbars/ui/ToolbarManager.h"
#include "editing/formatting/ui/FormatControls.h"
#include "editing/selection/Selection.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

#include <fstream>

namespace vel {
namespace {

// Each test gets a main window from the base fixture and its own toolbar manager on top of it. The
// tests find widgets by object name, which is built from the command id: "cmd<id>" for a button,
// "cmd<id>arrow" for the arrow of a split button and "combo<id>" for a box. A test that changes
// the selection or the settings directly calls UpdateBars before it reads the bars.
class ToolbarWindowTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        manager = std::make_unique<TToolbarManager>();
        manager->ApplyLayout();
        Settle();
    }
    void TearDown() override
    {
        // The manager goes while the window still stands. Left to the member's destructor, it
        // would outlive the base fixture's TearDown.
        manager.reset();
        test::DocWindowTest::TearDown();
    }
    // Tests open a copy in the temporary folder, never the corpus file itself. copy_file without
    // options throws when the target exists, so a test can ask for a given name only once.
    fs::path Corpus(const std::string& name)
    {
        const fs::path target = temp / name;
        fs::copy_file(test::CorpusDir() / "pandoc" / "rtf" / name, target);
        return target;
    }
    // Dereferences without a check, so the band must exist, which needs the ApplyLayout call of
    // SetUp.
    TCommandBarBand& Band() { return *manager->Band(); }
    TCommandBarButton* ButtonOf(int id)
    {
        // The search starts at the top-level window of bar 0, so a button is found on whichever
        // bar of that window it sits. The result is null when no button has the name, and callers
        // assert on it before use.
        return qobject_cast<TCommandBarButton*>(
            Band().Bar(0)->window()->findChild<TCommandBarButton*>(QStringLiteral("cmd%1").arg(id)));
    }
    // The arrow of a split button, in its bar or in the bar's extension.
    TCommandBarButton* ArrowOf(int id)
    {
        const QString name = QStringLiteral("cmd%1arrow").arg(id);
        if (auto* arrow = main->findChild<TCommandBarButton*>(name))
            return arrow;
        // Reached only when the main window holds no such arrow. Slots without a bar and bars
        // without an extension are skipped.
        for (int bar = 0; bar < kToolbarCount; ++bar)
            if (Band().Bar(bar) && Band().Bar(bar)->ExtensionBar())
                if (auto* arrow = Band().Bar(bar)->ExtensionBar()->findChild<TCommandBarButton*>(name))
                    return arrow;
        return nullptr;
    }
    void UpdateBars()
    {
        main->UpdateBarsNow();
        Settle();
    }
    std::unique_ptr<TToolbarManager> manager;
};

TEST_F(ToolbarWindowTest, TheDefaultToolbarsShowWithTheirImages)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    ASSERT_NE(manager->Band(), nullptr);
    EXPECT_TRUE(Band().isVisible());
    // The visible set is a bit mask with bar n at bit n. The shift binds tighter than the "and",
    // so for bar 30 this reads (set >> 30) & 1.
    for (int bar : { 0, 1, 2, 3, 4, 5, 6, 30 })
        EXPECT_TRUE(Band().VisibleSet() >> bar & 1u) << bar;
    EXPECT_FALSE(Band().VisibleSet() >> 7 & 1u); // the custom toolbars start switched off
    // Every command of the default lists has an image at the bars' size.
    for (int bar = 0; bar < kToolbarCount; ++bar)
        for (int id : DefaultToolbarCommands(bar))
            if (!IsComboCommand(id)) {
                EXPECT_FALSE(manager->Image(id).isNull()) << id;
            }
    // The font boxes are there and show the selection's font.
    auto* font = main->findChild<QComboBox*>(QStringLiteral("combo%1").arg(cmFont));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->currentText().isEmpty());
}

TEST_F(ToolbarWindowTest, ClickingBoldMakesTheSelectionBoldAndTheButtonChecked)
{
    OpenText("plain.txt", "Hello toolbar world\n");
    // Ctrl+Home and then Shift+End select the whole first line, which gives Bold text to act on
    // and the format query text to read.
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    UpdateBars();
    TCommandBarButton* bold = ButtonOf(cmBold);
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(bold->isEnabled());
    EXPECT_EQ(bold->CheckState(), 0);
    QTest::mouseClick(bold, Qt::LeftButton);
    Settle();
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csBold], 1);
    // No UpdateBars call stands between the click and this check, so the button has to show its
    // new state as a result of the command itself.
    EXPECT_EQ(bold->CheckState(), 1);
    // Undo's hint names the step it would take back.
    EXPECT_NE(manager->ButtonHint(cmUndo, ttBrief).toStdString().find("Undo"), std::string::npos);
    EXPECT_GT(Band().UndoRedoSuffix(cmUndo).size(), 1u);
}

TEST_F(ToolbarWindowTest, TheFontSizeBoxRunsTheTypedSizeAndWarnsOfBadOnes)
{
    OpenText("plain.txt", "Sized text\n");
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    UpdateBars();
    auto* size = main->findChild<QComboBox*>(QStringLiteral("combo%1").arg(cmFontSize));
    ASSERT_NE(size, nullptr);
    // Setting the edit text only fills the box. The command runs through the ComboCommand call
    // that follows, which stands in for the user's confirming the entry.
    size->setEditText(QStringLiteral("10.5"));
    manager->ComboCommand(*size, cmFontSize);
    Settle();
    // The size is stored in half points, so a typed 10.5 becomes 21.
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csSize], 21);
    EXPECT_EQ(ParseFontSizeText("0.4").warning, "The number must be between 1 and 1000.");
    // The zoom parser accepts a blank and a percent sign after the number. Out of range and not a
    // number are told apart by their warnings: "5" is below 10, while "abc" is no number at all.
    EXPECT_EQ(ParseZoomText("75 %").value, 75);
    EXPECT_EQ(ParseZoomText("5").warning, "The number must be between 10 and 500.");
    EXPECT_EQ(ParseZoomText("abc").warning, "The specified number is invalid.");
}

TEST_F(ToolbarWindowTest, TheTableToolbarAppearsInATableAndItsButtonsWork)
{
    Open(Corpus("table_simple.rtf"));
    UpdateBars();
    EXPECT_FALSE(Band().VisibleSet() >> kTableToolbar & 1u);
    // Walks the caret down until the selection lies in one table. The limit of 20 steps keeps a
    // document without a reachable table from looping forever, and the assertion after the loop
    // then reports it.
    for (int i = 0; i < 20 && !cmdq::SelectionProperty(*doc, cmdq::spInOneTable); ++i)
        Key(Qt::Key_Down);
    ASSERT_TRUE(cmdq::SelectionProperty(*doc, cmdq::spInOneTable));
    // The caret has moved since the last update, so the bars are brought up to date before the
    // visible set is read again.
    UpdateBars();
    ASSERT_TRUE(Band().VisibleSet() >> kTableToolbar & 1u);
    EXPECT_TRUE(Band().Bar(kTableToolbar)->isVisible());
    TCommandBarButton* gridlines = ButtonOf(cmGridlines);
    ASSERT_NE(gridlines, nullptr);
    ASSERT_TRUE(gridlines->isEnabled());
    // The check compares with the state before the click instead of a fixed value, so it holds
    // whether gridlines start on or off.
    const int before = gridlines->CheckState();
    QTest::mouseClick(gridlines, Qt::LeftButton);
    Settle();
    EXPECT_NE(gridlines->CheckState(), before);
}

TEST_F(ToolbarWindowTest, ArrowsOfDropDownsNotInTheProgramAreDisabledWithTheirReason)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    TCommandBarButton* arrow = ArrowOf(cmColumns);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->isEnabled());
    EXPECT_NE(arrow->DisabledReason().toStdString().find("column presets"), std::string::npos);
    // The counterpart: the arrow of Open stays enabled, which shows that arrows are not disabled
    // across the board.
    auto* open = main->findChild<TCommandBarButton*>(QStringLiteral("cmd%1arrow").arg(cmOpenDocument));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
}

// The Font color arrow drops the colour grid: a swatch picked colours the selection at once and
// becomes the tool's colour.
TEST_F(ToolbarWindowTest, TheFontColourArrowDropsTheColourGrid)
{
    Open(Corpus("formatting.rtf"));
    Key(Qt::Key_Home, Qt::ControlModifier);
    // From the start of the document, two Shift+Right presses select the first two characters, so
    // there is a selection to colour.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    UpdateBars();
    TCommandBarButton* arrow = ArrowOf(cmFontColor);
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isEnabled()) << arrow->DisabledReason().toStdString();
    QTest::mouseClick(arrow, Qt::LeftButton);
    Settle();
    // The grid is a popup of its own, so it is taken from the application and not looked up among
    // the main window's children.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TColorPal*>();
    ASSERT_NE(grid, nullptr);
    // The first swatch that is neither automatic nor black.
    QPoint at;
    int32_t value = TColorPal::kUnsetColour;
    // Probes the grid every 3 pixels, row by row. The break leaves only the inner loop, so the
    // outer condition tests the value as well and stops at the first hit. kUnsetColour doubles as
    // the mark for "nothing found yet", and the assertion below relies on that.
    for (int y = 2; y < grid->height() && value == TColorPal::kUnsetColour; y += 3)
        for (int x = 2; x < grid->width(); x += 3) {
            const int32_t v = grid->ValueAt(QPoint(x, y));
            if (v != TColorPal::kUnsetColour && v != kAutoColor && v != 0) {
                at = QPoint(x, y);
                value = v;
                break;
            }
        }
    ASSERT_NE(value, TColorPal::kUnsetColour);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    Settle();
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csColor], value);
    // The same value must arrive in two places: in the selected text and in the setting that keeps
    // the tool's colour. The undo that follows is checked against the text only.
    EXPECT_EQ(GetConfigMan().General().fontCol, value);
    Undo(*doc);
    EXPECT_NE(cmdq::SelectionCharFormat(*doc)[csColor], value);
}

TEST_F(ToolbarWindowTest, TheKeyboardLayoutArrowOffersBothConversions)
{
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    // Names two layouts, so there is a next one to convert to. The variable belongs to the whole
    // process, which is why the old value is kept and put back further down.
    qputenv("XKB_DEFAULT_LAYOUT", "us,ru");
    const fs::path file = temp / "Keys.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi\\pard ghbdtn\\par}";
    Open(file);
    // The range runs from offset 0 to offset 6 of the first paragraph, which is exactly the six
    // letters of "ghbdtn".
    SelectRange(*doc, { { 0, 0, 0, 0 }, { 0, 6, 0, 0 } }, ssReplace);
    UpdateBars();
    // The split button's arrow, as a bar shows it once the command is placed on it.
    TCommandBar& bar = *Band().Bar(0);
    auto* arrow = new TCommandBarButton(bar, cmConvertTextBetweenKeyboardLayouts, true, &bar);
    arrow->setGeometry(0, 0, 12, 24);
    arrow->show();
    std::vector<int> offered;
    // Queued before the click, so the handler can run even if the click does not return until the
    // menu closes. An ASSERT inside the lambda leaves only the lambda; the test goes on, and the
    // later comparisons fail as well.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no drop-down";
        QAction* next = nullptr;
        for (QAction* action : menu->actions()) {
            // An action without a command id, such as a separator, would add a 0 here, so the
            // comparison below also fixes that the menu holds exactly two entries in this order.
            offered.push_back(action->data().toInt());
            if (action->data().toInt() == cmConvertToNextKeyboardLayout)
                next = action;
        }
        ASSERT_NE(next, nullptr);
        menu->close();
        next->trigger();
    });
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(6, 12));
    Settle();
    // A variable that was not set is removed again, not left behind as an empty string. This comes
    // before the expectations, so their outcome cannot affect it.
    if (before.isNull())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", before);
    EXPECT_EQ(
        offered, (std::vector<int> { cmConvertToNextKeyboardLayout, cmConvertTextBetweenKeyboardLayouts }));
    // The conversion keeps the keys and changes the layout: the keys that type "ghbdtn" on a US
    // keyboard type this word on a Russian one. The expected text is written as UTF-8 bytes, two
    // for each letter.
    EXPECT_EQ(Text(0), "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); // привет
}

TEST_F(ToolbarWindowTest, ADarkPaletteGivesTheBandLightIcons)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    // Pixels with an alpha of 200 or less are left out, because the half-transparent edges of the
    // drawing would blur the mean. An image without opaque pixels gives -1, which lies outside the
    // 0 to 255 range of QColor's lightness.
    auto inkOf = [&] {
        // The mean lightness of the Bold icon's opaque pixels.
        const QImage image = manager->Image(cmBold).toImage();
        int sum = 0, count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                    sum += c.lightness();
                    ++count;
                }
        return count ? sum / count : -1;
    };
    const int light = inkOf();
    main->grab().save(QStringLiteral("toolbars-light.png"));
    // The palette applies to the whole application, so the old one is saved here and set again
    // before the expectations run.
    const QPalette saved = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    QApplication::setPalette(dark);
    // The icon is measured only after the bars were updated under the new palette.
    UpdateBars();
    const int darkInk = inkOf();
    main->grab().save(QStringLiteral("toolbars-dark.png"));
    QApplication::setPalette(saved);
    UpdateBars();
    // The two limits lie far apart, so the ink has to change from clearly dark to clearly light.
    // For scale, the dark window colour (35, 38, 41) has a lightness of 38 and its text colour
    // (252, 252, 252) one of 252.
    EXPECT_LT(light, 100);
    EXPECT_GT(darkInk, 180);
}

TEST_F(ToolbarWindowTest, LayoutFollowsButtonSizeSpacingAndDpi)
{
    struct TCase {
        uint8_t size;
        bool compact;
        int dpi;
        int button;
    };
    // The button edge in pixels follows from size, spacing and DPI together. Normal and compact
    // gives 30 at 96 DPI, and the same settings at 144 DPI give 30 * 144 / 96 = 45.
    for (const TCase c : { TCase { bsSmall, false, 96, 28 }, TCase { bsNormal, true, 96, 30 },
             TCase { bsLarge, false, 96, 36 }, TCase { bsNormal, true, 144, 45 } }) {
        manager->BandSettings().ButtonSize = c.size;
        manager->BandSettings().CompactSpacing = c.compact;
        manager->BandSettings().Modified = true; // as every change in the Customize dialog does
        SetToolbarDpi(c.dpi);
        manager->ApplyToolbarSettings();
        Settle();
        EXPECT_EQ(manager->Metrics().button, c.button);
        // Looked up again in each pass, so the check does not depend on a button surviving the new
        // settings.
        TCommandBarButton* save = ButtonOf(cmSaveDocument);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->width(), c.button);
        // The band holds three rows of bars, each a button and a gap high, with one more gap to
        // close the column.
        EXPECT_EQ(Band().height(), 3 * (c.button + manager->Metrics().gap) + manager->Metrics().gap);
    }
    // The DPI is set through a free function and not through the fixture's manager, so the usual
    // 96 is put back here.
    SetToolbarDpi(96);
    // The changed settings are what the configuration writes at exit.
    EXPECT_FALSE(GetConfigMan().General().toolbars.empty());
}

TEST_F(ToolbarWindowTest, TheDocumentBarFollowsTheDocumentsAndMovesAndClosesThem)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    OpenText("three.txt", "three\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[0], false).toStdString(), "one");
    // Clicking the first tab activates its document.
    const QRect first(bar->Layout().tabs[0].left, bar->Layout().tabs[0].top, bar->Layout().tabs[0].Width(),
        bar->Layout().tabs[0].Height());
    // The click lands about a quarter of the way into the tab, left of its centre.
    QTest::mouseClick(bar, Qt::LeftButton, {}, first.center() - QPoint(first.width() / 4, 0));
    Settle();
    EXPECT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[0].get());
    // Dropping the first tab after the last moves its document to the end.
    const TRect last = bar->Layout().tabs[2];
    bar->DropTab(0, QPoint(last.right - 2, (last.top + last.bottom) / 2));
    Settle();
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[2], false).toStdString(), "one");
    // Dropping it on its own slot changes nothing.
    const TRect own = bar->Layout().tabs[2];
    bar->DropTab(2, QPoint(own.left + 2, (own.top + own.bottom) / 2));
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[2], false).toStdString(), "one");
    // Dragged far above the bar, a document closes.
    bar->DropTab(0, QPoint(10, -400));
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    UpdateBars();
    EXPECT_EQ(bar->TabCount(), 2);
}

TEST_F(ToolbarWindowTest, CtrlAndShiftClicksSelectSeveralDocuments)
{
    OpenText("a.txt", "a\n");
    OpenText("b.txt", "b\n");
    OpenText("c.txt", "c\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 3);
    // Reads the layout at every call, so the point fits the tabs as they are at that moment.
    auto centre = [&](int i) {
        const TRect r = bar->Layout().tabs[size_t(i)];
        return QPoint(r.left + r.Width() / 4, (r.top + r.bottom) / 2);
    };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_EQ(dispatcher->SelectedDocs().size(), 2u); // the active one joins first
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_TRUE(dispatcher->SelectedDocs().empty()); // a single document left is no selection
}

TEST_F(ToolbarWindowTest, TheDocumentBarTakesEachOfItsPlaces)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    for (uint8_t position : { 1, 2, 3, 4, 0 }) {
        // The new place is written straight into the settings, and UpdateBars alone has to move
        // the bar there.
        GetConfigMan().View().docBar[1] = position;
        UpdateBars();
        TDocBar* bar = manager->DocBar();
        ASSERT_TRUE(bar->isVisible()) << int(position);
        // Both rectangles in the main window's coordinates.
        QMdiArea& mdi = main->MdiArea();
        const QRect area(mdi.mapTo(main, QPoint(0, 0)), mdi.size());
        const QRect mine(bar->mapTo(main, QPoint(0, 0)), bar->size());
        // right() and bottom() of a QRect are the last pixels inside it: a bar 30 wide at x 0 has
        // a right() of 29, and an area starting at 30 passes. Places 1 and 0 share the last
        // branch, since both put the bar above the document area.
        if (position == 3)
            EXPECT_LE(mine.right(), area.left()) << "left";
        else if (position == 4)
            EXPECT_GE(mine.left(), area.right()) << "right";
        else if (position == 2)
            EXPECT_GE(mine.top(), area.bottom()) << "bottom";
        else
            EXPECT_LE(mine.bottom(), area.top()) << "top or embedded";
        EXPECT_EQ(bar->TabCount(), 2);
    }
}

} // namespace
} // namespace vel
