// The Customize Toolbars dialog over the program's main window and its toolbars: the customising
// state, toolbars switched off and on, the commands a toolbar is offered, commands dropped onto the
// bars, moved and dragged off, Restore Default, and Cancel putting everything back while OK keeps it.
#include "../../../app/DocWindowFixture.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarEditing.h"
#include "commands/toolbars/ToolbarImages.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/ShellManagers.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CustomizeToolbarsForm.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolTip>

namespace vel {
namespace {

constexpr int kFileToolbar = 0;
constexpr int kEditToolbar = 1;
constexpr int kFontToolbar = 2;
constexpr int kCustom1 = 7;

class CustomizeToolbarsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        manager = std::make_unique<TToolbarManager>();
        manager->ApplyLayout();
        OpenText("bars.rtf", "{\\rtf1\\ansi Some text\\par}");
        Settle();
        RunCommand(cmCustomizeToolbars);
        Settle();
        form = CustomizeToolbarsForm();
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        if (CustomizeToolbarsForm())
            CustomizeToolbarsForm()->DlgButtons().Button(dbkCancel)->click();
        Settle();
        // The window's bars draw through the manager: the window goes first, as at the program's end.
        ownedDispatcher.reset();
        window.reset();
        manager.reset();
        test::DocWindowTest::TearDown();
    }
    TCommandBar& Bar(int index) { return *manager->Band()->Bar(index); }
    std::vector<int> List(int index) { return manager->ActiveSettings().CommandList(index); }
    int PlaceOf(int index, int id)
    {
        const std::vector<int> list = List(index);
        const auto it = std::find(list.begin(), list.end(), id);
        return it == list.end() ? -1 : int(it - list.begin());
    }
    // A command dragged from its place and let go at the point of a bar (the drag itself runs on a
    // display: CustomizeRoadTest).
    void Drop(TCommandBar& target, const TToolbarDragSource& source, QPoint at)
    {
        target.DropCommand(source, at);
        Settle();
    }
    QWidget* ControlOf(TCommandBar& bar, int id)
    {
        for (QWidget* control : bar.Controls())
            if (auto* button = qobject_cast<TCommandBarButton*>(control); button && button->Id() == id)
                return button;
        return nullptr;
    }
    std::unique_ptr<TToolbarManager> manager;
    TCustomizeToolbarsForm* form = nullptr;
};

TEST_F(CustomizeToolbarsTest, TheDialogIsNonModalAndOnlyTheToolbarOptionsRun)
{
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(manager->Customizing());
    TCommandManager* commands = GetCommandManager();
    EXPECT_FALSE(commands->IsCommandEnabled(cmBold));
    EXPECT_FALSE(commands->IsCommandEnabled(cmCustomizeToolbars));
    EXPECT_TRUE(commands->IsCommandEnabled(cmCustomizeFirst));
    // A click on a toolbar chooses it in the dialog.
    QTest::mouseClick(&Bar(kEditToolbar), Qt::LeftButton, {}, QPoint(3, 3));
    Settle();
    EXPECT_EQ(form->Customized(), kEditToolbar);
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_FALSE(manager->Customizing());
    EXPECT_TRUE(commands->IsCommandEnabled(cmBold));
}

// The icon brightness of the dialog's slider changes how the bars paint their pictures at once;
// the background stays, and while customising a button the program disables still looks enabled.
TEST_F(CustomizeToolbarsTest, IconBrightnessLightensThePicturesOnTheBars)
{
    auto* slider = form->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    struct Shot {
        int darkest = 765;
        QRgb corner = 0;
    };
    auto shoot = [&](int value) {
        slider->setValue(value);
        Settle();
        EXPECT_EQ(manager->ActiveSettings().IconBrightness, value);
        QWidget* bold = ControlOf(Bar(kFontToolbar), cmBold);
        Shot shot;
        if (!bold)
            return shot;
        const QImage image = bold->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.corner = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                shot.darkest = std::min(shot.darkest, qRed(c) + qGreen(c) + qBlue(c));
            }
        return shot;
    };
    ASSERT_NE(ControlOf(Bar(kFontToolbar), cmBold), nullptr);
    const Shot own = shoot(4), light = shoot(1), lightest = shoot(0);
    EXPECT_LT(own.darkest, 150); // the picture's own dark strokes
    EXPECT_GT(light.darkest, own.darkest + 100);
    EXPECT_GT(lightest.darkest, light.darkest);
    EXPECT_EQ(light.corner, own.corner);
    EXPECT_EQ(lightest.corner, own.corner);
    // Bold does not run while customising, yet it is not faded as a disabled button would be.
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmBold));
    EXPECT_LT(lightest.darkest, 500);
}

TEST_F(CustomizeToolbarsTest, UncheckingFileHidesItAtOnceAndCancelBringsItBack)
{
    ASSERT_TRUE(Bar(kFileToolbar).isVisible());
    ASSERT_TRUE(form->CheckToolbar(kFileToolbar, false));
    Settle();
    EXPECT_FALSE(Bar(kFileToolbar).isVisible());
    EXPECT_TRUE(manager->ActiveSettings().IsDisabled(kFileToolbar));
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_FALSE(manager->ActiveSettings().IsDisabled(kFileToolbar));
    EXPECT_TRUE(Bar(kFileToolbar).isVisible());
    EXPECT_TRUE(GetConfigMan().General().toolbars.empty());
}

TEST_F(CustomizeToolbarsTest, CustomOneWithTheEditCategoryOffersTheEditGroupMinusItsCommands)
{
    // Custom 1 carries Copy already.
    manager->ActiveSettings().Commands[kCustom1] = std::vector<int> { cmCopy };
    manager->ApplyToolbarSettings();
    ASSERT_TRUE(form->CheckToolbar(kCustom1, true));
    ASSERT_TRUE(form->SelectToolbar(kCustom1));
    Settle();
    ASSERT_EQ(form->Customized(), kCustom1);
    EXPECT_TRUE(form->Categories().isVisible());
    form->Categories().setCurrentIndex(form->Categories().findData(kEditToolbar));
    form->Refresh();
    std::vector<int> expected;
    for (const int id : CommandGroup(kEditToolbar))
        if (id != cmCopy && (!ToolbarImageName(id).empty() || IsComboCommand(id)))
            expected.push_back(id);
    expected.push_back(cmToolbarSeparator);
    expected.push_back(cmToolbarRowBreak);
    EXPECT_EQ(form->Offered(), expected);
    ASSERT_NE(form->Palette(), nullptr);
    EXPECT_NE(ControlOf(*form->Palette(), cmCut), nullptr);
    EXPECT_EQ(ControlOf(*form->Palette(), cmCopy), nullptr);
}

TEST_F(CustomizeToolbarsTest, TheClassicStyleListsOnlyTheClassicBarAndTheDocumentBar)
{
    form->ClassicButton().click();
    Settle();
    ASSERT_EQ(form->EnabledList().count(), 2);
    EXPECT_EQ(form->EnabledList().item(0)->text(), QStringLiteral("Classic toolbars"));
    EXPECT_EQ(form->EnabledList().item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(form->EnabledList().item(0)->flags() & Qt::ItemIsEnabled);
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_EQ(GetConfigMan().View().toolbars[1], 0);
}

// Drops as the bars receive them: the case names where the command comes from and where it goes.
struct DropCase {
    const char* label;
    bool fromPalette;
    int placeDelta; // where the drop goes, relative to Bold's place (fromPalette: before Bold)
    bool changes;
};

class CustomizeDropTest : public CustomizeToolbarsTest, public ::testing::WithParamInterface<DropCase> { };

TEST_P(CustomizeDropTest, DropsOntoTheFontToolbar)
{
    const DropCase& c = GetParam();
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    const std::vector<int> before = List(kFontToolbar);
    const int bold = PlaceOf(kFontToolbar, cmBold);
    ASSERT_GE(bold, 1);
    QWidget* boldButton = ControlOf(Bar(kFontToolbar), cmBold);
    ASSERT_NE(boldButton, nullptr);
    TToolbarDragSource source { kFontToolbar, bold, cmBold };
    if (c.fromPalette) {
        ASSERT_NE(form->Palette(), nullptr);
        source = { -1, -1, form->Offered().front() };
    }
    // Left of a button's middle is the gap before it.
    QWidget* target = boldButton;
    if (c.placeDelta < 0)
        target = Bar(kFontToolbar).Controls().front();
    const QPoint at = target->geometry().center() - QPoint(target->width() / 4, 0);
    if (c.placeDelta == 1) {
        // The gap after Bold is the gap before its right neighbour.
        const QPoint right = boldButton->geometry().center() + QPoint(boldButton->width() / 4, 0);
        Drop(Bar(kFontToolbar), source, right);
    } else {
        Drop(Bar(kFontToolbar), source, at);
    }
    const std::vector<int> after = List(kFontToolbar);
    if (!c.changes) {
        EXPECT_EQ(after, before);
        EXPECT_FALSE(manager->ActiveSettings().Modified);
        EXPECT_FALSE(form->DefaultButton().isEnabled());
        return;
    }
    EXPECT_TRUE(manager->ActiveSettings().Modified);
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    if (c.fromPalette) {
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after[size_t(bold)], source.command);
        EXPECT_EQ(after[size_t(bold) + 1], cmBold);
        // No longer offered.
        EXPECT_EQ(std::count(form->Offered().begin(), form->Offered().end(), source.command), 0);
    } else {
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.front(), cmBold);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomizeDropTest,
    ::testing::Values(DropCase { "OnItsOwnGapBefore", false, 0, false },
        DropCase { "OnItsOwnGapAfter", false, 1, false }, DropCase { "MovedToTheFront", false, -1, true },
        DropCase { "FromThePaletteBeforeBold", true, 0, true }),
    [](const auto& info) { return std::string(info.param.label); });

// Bold dragged off the Font toolbar onto the palette leaves it; Cancel puts it back, OK keeps it
// and stores the record.
TEST_F(CustomizeToolbarsTest, DragOffRemovesCancelRestoresOkKeeps)
{
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    const int bold = PlaceOf(kFontToolbar, cmBold);
    ASSERT_GE(bold, 0);
    ASSERT_NE(form->Palette(), nullptr);
    Drop(*form->Palette(), { kFontToolbar, bold, cmBold }, QPoint(5, 5));
    EXPECT_EQ(PlaceOf(kFontToolbar, cmBold), -1);
    EXPECT_EQ(ControlOf(Bar(kFontToolbar), cmBold), nullptr);
    EXPECT_NE(ControlOf(*form->Palette(), cmBold), nullptr) << "offered again";
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_EQ(PlaceOf(kFontToolbar, cmBold), bold);
    EXPECT_NE(ControlOf(Bar(kFontToolbar), cmBold), nullptr);

    form = ShowCustomizeToolbars(main);
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    Drop(*form->Palette(), { kFontToolbar, bold, cmBold }, QPoint(5, 5));
    form->DlgButtons().Button(dbkOK)->click();
    Settle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_FALSE(manager->Customizing());
    EXPECT_EQ(PlaceOf(kFontToolbar, cmBold), -1);
    // The record the settings file gets holds the list without Bold.
    TToolbarSettings stored(tkToolBands);
    stored.Load(GetConfigMan().General().toolbars);
    const std::vector<int> list = stored.CommandList(kFontToolbar);
    EXPECT_EQ(std::count(list.begin(), list.end(), cmBold), 0);
    EXPECT_FALSE(list.empty());
}

TEST_F(CustomizeToolbarsTest, RestoreDefaultIsEnabledOnlyAfterAChange)
{
    EXPECT_FALSE(form->DefaultButton().isEnabled());
    const uint8_t standard = manager->ActiveSettings().ButtonSize;
    const int other = standard == bsLarge ? bsSmall : bsLarge;
    form->ButtonSizes().setCurrentIndex(other);
    Q_EMIT form->ButtonSizes().activated(other);
    Settle();
    EXPECT_EQ(manager->ActiveSettings().ButtonSize, other);
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    messages.defaultAnswer = { mrYes, false };
    form->DefaultButton().click();
    Settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Do you want to restore the original toolbar settings of Velmoria?");
    EXPECT_FALSE(form->DefaultButton().isEnabled());
    EXPECT_EQ(manager->ActiveSettings().ButtonSize, standard);
}

// The customised toolbar's right edge resizes it; its hint tells the width.
TEST_F(CustomizeToolbarsTest, DraggingTheRedBorderStoresTheWidth)
{
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    TCommandBar& bar = Bar(kFontToolbar);
    const int width = bar.width();
    const QPoint edge(width - 1, bar.height() / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, QPointF(width + 40, edge.y()),
        bar.mapToGlobal(QPointF(width + 40, edge.y())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(width + 40, edge.y()));
    Settle();
    // The edge moves as far as the mouse did (from the last pixel to 40 beyond the old width).
    EXPECT_EQ(manager->ActiveSettings().Widths[kFontToolbar], width + 41);
    EXPECT_TRUE(manager->ActiveSettings().Modified);
}

// Drags a bar's frame from the point by dx (the mouse as the bar sees it while customising).
void DragFrame(TCommandBar& bar, QPoint from, int dx)
{
    QTest::mousePress(&bar, Qt::LeftButton, {}, from);
    const QPointF to(from.x() + dx, from.y());
    QMouseEvent move(
        QEvent::MouseMove, to, bar.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, to.toPoint());
}

QWidget* ComboOf(TCommandBar& bar, int id)
{
    for (QWidget* control : bar.Controls())
        if (auto* box = qobject_cast<TCommandBarComboBox*>(control); box && box->Id() == id)
            return box;
    return nullptr;
}

// While customising, the bars (built anew for it) show the document's font, size and style in their
// boxes, as they do outside customising, not the first items of the lists.
TEST_F(CustomizeToolbarsTest, BoxesWhileCustomisingShowTheDocumentsFormat)
{
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    OpenText("face.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs22 Sans text\\par}");
    Settle();
    const auto shown = [this](int id) {
        for (int index = 0; index < 32; ++index)
            if (TCommandBar* bar = manager->Band()->Bar(index))
                if (auto* box = qobject_cast<TCommandBarComboBox*>(ComboOf(*bar, id)))
                    return box->currentText().toStdString();
        return std::string("(no box)");
    };
    main->UpdateBarsNow();
    const std::string style = shown(cmStyle);
    ASSERT_EQ(shown(cmFont), "Liberation Sans");
    ASSERT_EQ(shown(cmFontSize), "11");
    RunCommand(cmCustomizeToolbars);
    Settle();
    form = CustomizeToolbarsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(cmFont), "Liberation Sans");
    EXPECT_EQ(shown(cmFontSize), "11");
    EXPECT_EQ(shown(cmStyle), style);
}

TEST_F(CustomizeToolbarsTest, TheOptionsMenuRunsTheOptionCommandsAndTicksTheirStates)
{
    TCommandManager* commands = GetCommandManager();
    const auto item = [this](int id) -> QAction* {
        for (QAction* action : form->OptionsMenu().actions())
            if (action->data().toInt() == id)
                return action;
        return nullptr;
    };
    const TToolbarSettings& settings = manager->ActiveSettings();
    struct TToggle {
        int id;
        std::function<bool()> value;
    };
    const TToggle toggles[] = { { cmCustomizeFirst, [&] { return settings.CompactSpacing; } },
        { cmToolbarsToolbarNames, [&] { return settings.ShowNames; } },
        { cmCustomizeLast, [&] { return settings.ShowPreviews; } } };
    for (const TToggle& toggle : toggles) {
        SCOPED_TRACE(toggle.id);
        ASSERT_NE(item(toggle.id), nullptr);
        const bool before = toggle.value();
        EXPECT_EQ(commands->GetCommandState(toggle.id), before ? 1 : 0);
        EXPECT_EQ(item(toggle.id)->isChecked(), before);
        item(toggle.id)->trigger();
        Settle();
        EXPECT_EQ(toggle.value(), !before);
        EXPECT_EQ(commands->GetCommandState(toggle.id), before ? 0 : 1);
        EXPECT_EQ(item(toggle.id)->isChecked(), !before);
    }
    // The three tooltip modes are one choice.
    for (const int id : { cmToolbarsBriefTooltips, cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay }) {
        item(id)->trigger();
        Settle();
        EXPECT_EQ(settings.TooltipMode, id - cmToolbarsBriefTooltips);
        for (const int other : { cmToolbarsBriefTooltips, cmToolbarsAdvancedTooltips,
                 cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay }) {
            EXPECT_EQ(commands->GetCommandState(other), other == id ? 1 : 0) << id << " " << other;
            EXPECT_EQ(item(other)->isChecked(), other == id);
        }
    }
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_EQ(manager->ActiveSettings().TooltipMode, ttAdvanced) << "Cancel puts the options back";
    EXPECT_EQ(commands->GetCommandState(cmToolbarsAdvancedTooltips), 1);
}

// A combo box of the customised toolbar is resized by its right edge, between two scroll-bar widths
// and a quarter of the screen; the toolbar grows to fit it; a double click gives the default back.
TEST_F(CustomizeToolbarsTest, AComboBoxFrameStoresItsWidthWithinItsLimits)
{
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    const int32_t monitor = QGuiApplication::primaryScreen()->size().width();
    const auto stored = [&] {
        return manager->ActiveSettings().GetComboWidth(kFontToolbar, cmFont, ScrollBarExtent(), monitor);
    };
    const int32_t standard = stored();
    struct TCase {
        int dx;
        int32_t expected;
    };
    const TCase cases[] = { { 30, standard + 30 }, { -5000, 2 * ScrollBarExtent() }, { 5000, monitor / 4 } };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dx);
        QWidget* box = ComboOf(Bar(kFontToolbar), cmFont);
        ASSERT_NE(box, nullptr);
        const QPoint edge(box->geometry().right(), box->geometry().center().y());
        ASSERT_EQ(Bar(kFontToolbar).ResizeFrameAt(edge).kind, TCommandBar::TFrameKind::Combo);
        const int32_t start = box->width();
        DragFrame(Bar(kFontToolbar), edge, c.dx);
        Settle();
        EXPECT_EQ(stored(), c.dx == 30 ? start + 30 : c.expected);
        EXPECT_EQ(ComboOf(Bar(kFontToolbar), cmFont)->width(), stored());
        // The toolbar is at least as wide as its items now need.
        EXPECT_GE(Bar(kFontToolbar).LayoutWidth(), Bar(kFontToolbar).MinimumWidth());
    }
    EXPECT_TRUE(manager->ActiveSettings().Modified);
    QWidget* box = ComboOf(Bar(kFontToolbar), cmFont);
    QTest::mouseDClick(&Bar(kFontToolbar), Qt::LeftButton, {},
        QPoint(box->geometry().right(), box->geometry().center().y()));
    Settle();
    EXPECT_EQ(stored(), standard);
    EXPECT_TRUE(std::none_of(manager->ActiveSettings().ComboWidths.begin(),
        manager->ActiveSettings().ComboWidths.end(),
        [](const TComboWidthEntry& e) { return e.commandId == uint32_t(cmFont); }));
}

// With the tool bands at a side the customised toolbar's inner edge resizes the whole column, between
// the widest toolbar's minimum and a third of the main window; a double click gives the default back.
TEST_F(CustomizeToolbarsTest, AtASideTheWholeColumnResizesWithinItsLimits)
{
    for (const int side : { 1, 2 }) {
        SCOPED_TRACE(side);
        GetConfigMan().View().toolbars[2] = uint8_t(side);
        manager->ApplyToolbarSettings();
        form->Refresh();
        ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
        Settle();
        const int32_t start = manager->ActiveSettings().GetSideBandWidth();
        // The column's inner edge: right of a band on the left, left of one on the right.
        const auto edge = [&] {
            TCommandBar& bar = Bar(kFontToolbar);
            return side == 1 ? QPoint(bar.width() - 1, bar.height() / 2) : QPoint(0, bar.height() / 2);
        };
        const int outward = side == 1 ? 1 : -1;
        ASSERT_EQ(Bar(kFontToolbar).ResizeFrameAt(edge()).kind, TCommandBar::TFrameKind::SideColumn);
        DragFrame(Bar(kFontToolbar), edge(), 40 * outward);
        Settle();
        EXPECT_EQ(manager->ActiveSettings().SideWidth, start + 40);
        EXPECT_EQ(manager->Band()->width(), start + 40);
        DragFrame(Bar(kFontToolbar), edge(), 5000 * outward);
        Settle();
        EXPECT_EQ(manager->ActiveSettings().SideWidth,
            std::max(main->width() / 3, manager->SideBandMinimumWidth()));
        DragFrame(Bar(kFontToolbar), edge(), -5000 * outward);
        Settle();
        EXPECT_EQ(manager->ActiveSettings().SideWidth, manager->SideBandMinimumWidth());
        QTest::mouseDClick(&Bar(kFontToolbar), Qt::LeftButton, {}, edge());
        Settle();
        EXPECT_EQ(manager->ActiveSettings().SideWidth, 0);
        EXPECT_EQ(manager->Band()->width(), start);
    }
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_EQ(manager->ActiveSettings().SideWidth, 0);
}

TEST_F(CustomizeToolbarsTest, AComboBoxIsPickedUpAndDraggedOffLikeAButton)
{
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    TCommandBar& bar = Bar(kFontToolbar);
    QWidget* box = ComboOf(bar, cmFont);
    ASSERT_NE(box, nullptr);
    const QPoint middle = box->geometry().center();
    // The mouse over the font box (its edit line too) reaches the bar, which starts drags.
    EXPECT_EQ(bar.childAt(middle), nullptr);
    const std::optional<TToolbarDragSource> source = bar.SourceAt(middle);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->command, cmFont);
    ASSERT_NE(form->Palette(), nullptr);
    Drop(*form->Palette(), *source, QPoint(5, 5));
    EXPECT_EQ(PlaceOf(kFontToolbar, cmFont), -1);
    EXPECT_EQ(ComboOf(Bar(kFontToolbar), cmFont), nullptr);
    // Dropped back in front of Bold.
    const std::optional<TToolbarDragSource> fromPalette
        = form->Palette()->SourceAt(ComboOf(*form->Palette(), cmFont)->geometry().center());
    ASSERT_TRUE(fromPalette.has_value());
    Drop(Bar(kFontToolbar), *fromPalette,
        ControlOf(Bar(kFontToolbar), cmBold)->geometry().topLeft() + QPoint(1, 1));
    EXPECT_EQ(PlaceOf(kFontToolbar, cmFont), PlaceOf(kFontToolbar, cmBold) - 1);
}

class TRecordingHelp final : public IHelpManager {
public:
    std::string_view ClassName() const override { return "TRecordingHelp"; }
    void ShowTopic(uint32_t topic) override { topics.push_back(topic); }
    void ShowContents() override { topics.push_back(0); }
    std::vector<uint32_t> topics;
};

// F1 while a button's advanced tooltip shows opens that command's help: in the dialog's palette and
// on the main window's toolbars; once the tooltip is gone F1 is the dialog's own help again.
TEST_F(CustomizeToolbarsTest, F1OverAnAdvancedTooltipOpensTheCommandsHelp)
{
    // The program's help manager is put back however the test ends.
    struct THelpSwap {
        std::unique_ptr<IHelpManager> previous = std::move(ShellManagers().help);
        ~THelpSwap() { ShellManagers().help = std::move(previous); }
    } swap;
    auto owned = std::make_unique<TRecordingHelp>();
    TRecordingHelp& help = *owned;
    ShellManagers().help = std::move(owned);
    TCommandManager* commands = GetCommandManager();
    const auto topicOf = [commands](int id) {
        uint32_t topic = 0;
        commands->GetCommandHint(id, topic);
        return topic;
    };
    const auto showTip = [](TCommandBarButton& button) {
        const QPoint at(2, 2);
        QHelpEvent tip(QEvent::ToolTip, at, button.mapToGlobal(at));
        QApplication::sendEvent(&button, &tip);
    };
    // A palette button whose command has a help topic.
    TCommandBarButton* offered = nullptr;
    for (int toolbar = 0; toolbar < 7 && !offered; ++toolbar) {
        if (!form->SelectToolbar(toolbar))
            continue;
        Settle();
        for (QWidget* control : form->Palette()->Controls())
            if (auto* button = qobject_cast<TCommandBarButton*>(control);
                button && !button->IsArrow() && topicOf(button->Id()) != 0)
                offered = button;
    }
    ASSERT_NE(offered, nullptr);
    const uint32_t topic = topicOf(offered->Id());
    showTip(*offered);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("F1"))) << QToolTip::text().toStdString();
    QTest::keyClick(form, Qt::Key_F1);
    EXPECT_EQ(help.topics, (std::vector<uint32_t> { topic }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(offered, &leave);
    QToolTip::hideText();
    QTest::keyClick(form, Qt::Key_F1);
    EXPECT_EQ(help.topics.back(), 38000u) << "the dialog's own topic";
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();

    // The File toolbar's Page settings button in the main window, through the program's hot keys.
    help.topics.clear();
    auto* pageSettings = qobject_cast<TCommandBarButton*>(Bar(kFileToolbar).FindControl(cmPageSettings));
    ASSERT_NE(pageSettings, nullptr);
    ASSERT_NE(topicOf(cmPageSettings), 0u);
    showTip(*pageSettings);
    QTest::keyClick(main, Qt::Key_F1);
    EXPECT_EQ(help.topics, (std::vector<uint32_t> { topicOf(cmPageSettings) }));
    QToolTip::hideText();
}

TEST(ToolbarEditing, NoCommandWithoutAnImageIsOfferedExceptTheComboBoxes)
{
    TToolbarSettings settings(tkToolBands);
    for (int toolbar = 0; toolbar < kToolbarCount; ++toolbar) {
        for (const int id : AvailableToolbarCommands(settings, toolbar, kEditToolbar)) {
            if (id == cmToolbarSeparator || id == cmToolbarRowBreak)
                continue;
            EXPECT_TRUE(!ToolbarImageName(id).empty() || IsComboCommand(id)) << toolbar << " offers " << id;
        }
    }
}

} // namespace
} // namespace vel
