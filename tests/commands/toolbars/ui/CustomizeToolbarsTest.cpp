// The Customize Toolbars dialog over the program's main window and its toolbars: the customising
// state, toolbars switched off and on, the commands a toolbar is offered, commands dropped onto the
// bars, moved and dragged off, Restore Default, and Cancel putting everything back while OK keeps it.
#include "../../../app/DocWindowFixture.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarEditing.h"
#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ui/CommandBar.h"
#include "commands/toolbars/ui/CustomizeToolbarsForm.h"
#include "commands/toolbars/ui/ToolbarManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

namespace vel {
namespace {

// Toolbar indexes, not the codes of the settings record. The Edit index also serves as the number
// of the Edit command group and category.
constexpr int kFileToolbar = 0;
constexpr int kEditToolbar = 1;
constexpr int kFontToolbar = 2;
constexpr int kCustom1 = 7;

// Each test starts with a document open and the dialog showing. The fixture owns the manager but
// not the form: once the dialog is closed, the form pointer must not be used until it is set
// again.
class CustomizeToolbarsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        // The manager and its bars have to exist before the command below opens the dialog, which
        // works on them.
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
        // Asks for the open dialog instead of using the form member, which stays non-null after a
        // test has closed the dialog. Cancel comes while the manager still exists, because it puts
        // the manager's settings back; after that the order is the reverse of SetUp.
        if (CustomizeToolbarsForm())
            CustomizeToolbarsForm()->DlgButtons().Button(dbkCancel)->click();
        Settle();
        manager.reset();
        test::DocWindowTest::TearDown();
    }
    TCommandBar& Bar(int index) { return *manager->Band()->Bar(index); }
    std::vector<int> List(int index) { return manager->ActiveSettings().CommandList(index); }
    // The place is the index in the toolbar's command list, as a drag source expects it; -1 means
    // that the command is not there.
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
    // Finds buttons only. A command shown as a combo box gives null even when it is on the bar, so
    // a null result proves absence only for commands drawn as buttons.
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
    // While customising, ordinary commands are off, and so is the one that opens the dialog, while
    // the toolbar options stay on. Bold is checked again after Cancel, so a state that is never
    // lifted would be noticed.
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

TEST_F(CustomizeToolbarsTest, UncheckingFileHidesItAtOnceAndCancelBringsItBack)
{
    ASSERT_TRUE(Bar(kFileToolbar).isVisible());
    ASSERT_TRUE(form->CheckToolbar(kFileToolbar, false));
    Settle();
    EXPECT_FALSE(Bar(kFileToolbar).isVisible());
    // The change goes into the active settings at once, before OK; that is why Cancel has to undo
    // it there and not merely close the dialog.
    EXPECT_TRUE(manager->ActiveSettings().IsDisabled(kFileToolbar));
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_FALSE(manager->ActiveSettings().IsDisabled(kFileToolbar));
    EXPECT_TRUE(Bar(kFileToolbar).isVisible());
    // Nothing was stored on the way: the configuration still holds an empty record, which reads as
    // the defaults.
    EXPECT_TRUE(GetConfigMan().General().toolbars.empty());
}

TEST_F(CustomizeToolbarsTest, CustomOneWithTheEditCategoryOffersTheEditGroupMinusItsCommands)
{
    // Custom 1 carries Copy already.
    manager->ActiveSettings().Commands[kCustom1] = std::vector<int> { cmCopy };
    // Writing to the settings directly does not tell the bars, so they are brought up to date here
    // before the dialog works with Custom 1.
    manager->ApplyToolbarSettings();
    ASSERT_TRUE(form->CheckToolbar(kCustom1, true));
    ASSERT_TRUE(form->SelectToolbar(kCustom1));
    Settle();
    ASSERT_EQ(form->Customized(), kCustom1);
    EXPECT_TRUE(form->Categories().isVisible());
    // The category is looked up by the data stored with it, so the test does not depend on its row
    // in the box. Setting the index from code does not emit activated, hence the explicit Refresh.
    form->Categories().setCurrentIndex(form->Categories().findData(kEditToolbar));
    form->Refresh();
    // Built in the order of the group, because the comparison is exact: Copy is left out as
    // already on the bar, commands with no image are left out unless they are combo boxes, and the
    // separator and row break come last.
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
    // Checked but not enabled: the user can see that the classic bar is on but cannot switch it
    // off.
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

// Takes WithParamInterface and not TestWithParam, since the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class CustomizeDropTest : public CustomizeToolbarsTest, public ::testing::WithParamInterface<DropCase> { };

TEST_P(CustomizeDropTest, DropsOntoTheFontToolbar)
{
    const DropCase& c = GetParam();
    ASSERT_TRUE(form->SelectToolbar(kFontToolbar));
    Settle();
    const std::vector<int> before = List(kFontToolbar);
    const int bold = PlaceOf(kFontToolbar, cmBold);
    // Bold must not be first already, or moving it to the front would change nothing and that case
    // would prove nothing.
    ASSERT_GE(bold, 1);
    QWidget* boldButton = ControlOf(Bar(kFontToolbar), cmBold);
    ASSERT_NE(boldButton, nullptr);
    // A source is the toolbar, the place in its list and the command. The palette is no toolbar
    // and has no places, so a command from it carries -1 for both.
    TToolbarDragSource source { kFontToolbar, bold, cmBold };
    if (c.fromPalette) {
        ASSERT_NE(form->Palette(), nullptr);
        source = { -1, -1, form->Offered().front() };
    }
    // Left of a button's middle is the gap before it.
    QWidget* target = boldButton;
    if (c.placeDelta < 0)
        target = Bar(kFontToolbar).Controls().front();
    // A quarter of the width left of the middle lies in the left half. On a button 40 pixels wide
    // at x 100, the point is near 110, which means the gap before it; near 130 would mean the gap
    // after.
    const QPoint at = target->geometry().center() - QPoint(target->width() / 4, 0);
    if (c.placeDelta == 1) {
        // The gap after Bold is the gap before its right neighbour.
        const QPoint right = boldButton->geometry().center() + QPoint(boldButton->width() / 4, 0);
        Drop(Bar(kFontToolbar), source, right);
    } else {
        Drop(Bar(kFontToolbar), source, at);
    }
    const std::vector<int> after = List(kFontToolbar);
    // The gaps on both sides of Bold lead back to its own place. Such a drop must not count as a
    // change, or Restore Default would be enabled and a record written for nothing.
    if (!c.changes) {
        EXPECT_EQ(after, before);
        EXPECT_FALSE(manager->ActiveSettings().Modified);
        EXPECT_FALSE(form->DefaultButton().isEnabled());
        return;
    }
    EXPECT_TRUE(manager->ActiveSettings().Modified);
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    if (c.fromPalette) {
        // The new command takes Bold's place and pushes it one further: with Bold at 3, the new
        // one is at 3 and Bold at 4.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after[size_t(bold)], source.command);
        EXPECT_EQ(after[size_t(bold) + 1], cmBold);
        // No longer offered.
        EXPECT_EQ(std::count(form->Offered().begin(), form->Offered().end(), source.command), 0);
    } else {
        // A move keeps the length; a longer list would mean that Bold had been copied.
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
    // The palette as the target of a drop means removal from the toolbar named in the source.
    Drop(*form->Palette(), { kFontToolbar, bold, cmBold }, QPoint(5, 5));
    EXPECT_EQ(PlaceOf(kFontToolbar, cmBold), -1);
    EXPECT_EQ(ControlOf(Bar(kFontToolbar), cmBold), nullptr);
    EXPECT_NE(ControlOf(*form->Palette(), cmBold), nullptr) << "offered again";
    form->DlgButtons().Button(dbkCancel)->click();
    Settle();
    EXPECT_EQ(PlaceOf(kFontToolbar, cmBold), bold);
    EXPECT_NE(ControlOf(Bar(kFontToolbar), cmBold), nullptr);

    // Cancel closed the first dialog, so the pointer is taken anew from the one opened here. Bold
    // is back at its old place, which lets the same source be used again.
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
    // Picks a size that differs from the current one whatever the default is, since choosing the
    // same size again would be no change.
    const int other = standard == bsLarge ? bsSmall : bsLarge;
    form->ButtonSizes().setCurrentIndex(other);
    // Qt emits activated only when the user chooses an entry, so the signal is sent by hand after
    // the index is set.
    Q_EMIT form->ButtonSizes().activated(other);
    Settle();
    EXPECT_EQ(manager->ActiveSettings().ButtonSize, other);
    EXPECT_TRUE(form->DefaultButton().isEnabled());
    // The answer has to be in place before the click, because the click itself brings up the
    // question.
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
    // Built by hand so that the left button is among the held buttons and the bar sees a drag, not
    // a pointer passing over.
    QMouseEvent move(QEvent::MouseMove, QPointF(width + 40, edge.y()),
        bar.mapToGlobal(QPointF(width + 40, edge.y())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(width + 40, edge.y()));
    Settle();
    // The new width is the pointer's x, not the old width plus the distance moved. With a width of
    // 300, the press is at 299 and the release at 340, and 340 is stored, not 341.
    EXPECT_EQ(manager->ActiveSettings().Widths[kFontToolbar], width + 40);
    EXPECT_TRUE(manager->ActiveSettings().Modified);
}

TEST(ToolbarEditing, NoCommandWithoutAnImageIsOfferedExceptTheComboBoxes)
{
    TToolbarSettings settings(tkToolBands);
    // Needs no window: the offer is worked out from settings alone. Every toolbar is tried with
    // the Edit category, and the separator and row break are passed over because they are layout
    // marks, not commands with an image.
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
