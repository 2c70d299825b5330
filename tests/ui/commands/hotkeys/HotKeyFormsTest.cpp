// The Hot Keys dialog of Tools > Customize in the program's main window: keys recorded by the key box
// as the keyboard sends them, assignments with their questions and refusals, Cancel putting every
// key back, OK storing the keys in the settings so that a new key types in the document at once.
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "app/DocWindowFixture.h"
#include "commands/hotkeys/HotKeyText.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <set>

namespace vel {
namespace {

// Copy holds this key by default together with Ctrl+Insert, so giving it to Cut makes the dialog
// ask first and leaves Copy with one key.
constexpr THotKey kCtrlC = MakeHotKey(ssCtrl, 'C');
constexpr THotKey kCtrlInsert = MakeHotKey(ssCtrl, vkInsert);
// Free in the default table. The tests that assign it count on no question being asked, so a
// default command on this key would break them.
constexpr THotKey kCtrlShiftJ = MakeHotKey(ssCtrl | ssShift, 'J');

// The tests either make a form on the stack and call it directly, without a modal loop, or run the
// menu command and act on the form from inside its loop. Either way Assign changes the shared
// hot-key manager at once, before OK.
class HotKeyFormsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        keys = GetHotKeyManager();
        ASSERT_NE(keys, nullptr);
    }
    // Call this before the command that opens the dialog: the zero timer fires once the dialog's
    // own event loop runs. The action is held by copy because it outlives this call, and it has to
    // end with a button that closes the form, or the command does not return.
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    static void Press(THotKeysForm& form, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&form.KeyBox(), key, mods);
    }
    // Any question Assign raises is answered from messages.defaultAnswer, so set that first when
    // the key is taken. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void AssignTo(THotKeysForm& form, int category, int id, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        ASSERT_TRUE(form.SelectCategory(category));
        ASSERT_TRUE(form.SelectCommand(id)) << id;
        Press(form, key, mods);
        form.Assign();
    }
    // Category indexes as SelectCategory takes them: Cut and Copy are found under kEdit, Insert
    // Ellipsis under kInsert.
    static constexpr int kEdit = 1;
    static constexpr int kInsert = 4;
    static constexpr int kTools = 6;
    THotKeyManager* keys = nullptr;
};

// --- The key box records keys as the program names them ---

struct KeyBoxCase {
    const char* label;
    // Sent in order to one box, so a later stroke can complete a chord or clear what came before.
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> strokes;
    const char* text; // "" when nothing is recorded
};

class HotKeyBoxTest : public HotKeyFormsTest, public ::testing::WithParamInterface<KeyBoxCase> { };

TEST_P(HotKeyBoxTest, RecordsTheKey)
{
    // The box stands alone here, without a form or a manager, so nothing is looked up or refused:
    // only the recording and the naming of the key are tested.
    THotKeyBox box;
    box.show();
    // The box keeps its state between strokes: Ctrl+K and then Y gives "Ctrl+K, Y", while F5 and
    // then Backspace leaves nothing.
    for (const auto& [key, mods] : GetParam().strokes)
        QTest::keyClick(&box, key, mods);
    EXPECT_EQ(HotKeyToText(box.HotKey()), GetParam().text);
}

// Qt reports the shifted symbol, Key_Plus, but the program names the key by its unshifted sign,
// hence "Ctrl+Shift+=". In a chord only the first stroke keeps its modifiers: Shift+Alt+K, then
// Shift+Z, is "Shift+Alt+K, Z". The labels become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, HotKeyBoxTest,
    ::testing::Values(KeyBoxCase { "KeypadDigit", { { Qt::Key_5, Qt::KeypadModifier } }, "Num 5" },
        KeyBoxCase { "KeypadSlashWithCtrl", { { Qt::Key_Slash, Qt::KeypadModifier | Qt::ControlModifier } },
            "Ctrl+Num /" },
        KeyBoxCase { "Clear", { { Qt::Key_Clear, Qt::KeypadModifier } }, "Clear" },
        KeyBoxCase { "ShiftedSymbolIsItsKey", { { Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier } },
            "Ctrl+Shift+=" },
        KeyBoxCase { "TwoStrokeChord", { { Qt::Key_K, Qt::ControlModifier }, { Qt::Key_Y, Qt::NoModifier } },
            "Ctrl+K, Y" },
        KeyBoxCase { "ChordSecondStrokeDropsItsShift",
            { { Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier }, { Qt::Key_Z, Qt::ShiftModifier } },
            "Shift+Alt+K, Z" },
        KeyBoxCase { "AltLetterIsNoAccessKeyHere", { { Qt::Key_A, Qt::AltModifier } }, "Alt+A" },
        KeyBoxCase { "SuperBelongsToTheDesktop", { { Qt::Key_E, Qt::MetaModifier } }, "" },
        KeyBoxCase { "BackspaceClears",
            { { Qt::Key_F5, Qt::NoModifier }, { Qt::Key_Backspace, Qt::NoModifier } }, "" }),
    [](const auto& info) { return std::string(info.param.label); });

// --- Assign: the question, the refusals ---

struct AssignCase {
    const char* label;
    int command;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // The rows that expect a refusal answer Yes, which shows that agreeing does not get a reserved
    // key through.
    int answer; // to the reassignment question
    const char* message; // part of the one message shown
    // Whether the command holds the key once Assign has returned.
    bool assigned;
};

class HotKeyAssignTest : public HotKeyFormsTest, public ::testing::WithParamInterface<AssignCase> { };

TEST_P(HotKeyAssignTest, AssignsAsksOrRefuses)
{
    const AssignCase& c = GetParam();
    // Taken before the form can change anything; a declined or refused assignment has to leave
    // Copy with exactly these keys.
    const std::vector<THotKey> copyBefore = keys->GetCommandHotKeys(cmCopy);
    messages.defaultAnswer = { c.answer, false };
    THotKeysForm form(*keys);
    ASSERT_TRUE(form.SelectCategory(kAllCommandsCategory));
    ASSERT_TRUE(form.SelectCommand(c.command));
    QTest::keyClick(&form.KeyBox(), c.key, c.mods);
    // A row carries one stroke only. This command's case needs a chord, so Y is added to make
    // "Ctrl+K, Y", which is what the refusal is about.
    if (c.command == cmShowNextMisspelling)
        QTest::keyClick(&form.KeyBox(), Qt::Key_Y);
    // Read before Assign, so that the later search uses the key as recorded, whatever Assign does
    // to the box.
    const THotKey key = form.KeyBox().HotKey();
    // Zero means no key. Even a reserved key such as Alt+F4 is recorded and enables the button;
    // the refusal comes only from Assign.
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(form.AssignButton().isEnabled());
    form.Assign();
    // One message exactly: either the question or the refusal, with no second box after the
    // answer.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(c.message), std::string::npos) << messages.shown[0].text;
    const std::vector<THotKey> now = keys->GetCommandHotKeys(c.command);
    EXPECT_EQ(std::find(now.begin(), now.end(), key) != now.end(), c.assigned);
    // Only the row that answers Yes for Ctrl+C gets here; every other row must leave Copy
    // untouched.
    if (c.assigned && key == kCtrlC) {
        // Copy keeps only its other key.
        EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), std::vector<THotKey> { kCtrlInsert });
        EXPECT_EQ(keys->FindCommand(kCtrlC), cmCut);
        // The form's list of assigned keys has to follow the manager, not just the manager change.
        EXPECT_EQ(form.AssignedKeys().count(), int(now.size()));
    } else {
        EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), copyBefore);
    }
}

// The first two rows differ only in the answer: with Yes, Ctrl+C moves from Copy to Cut; with No,
// both commands keep what they had.
INSTANTIATE_TEST_SUITE_P(Cases, HotKeyAssignTest,
    ::testing::Values(AssignCase { "CtrlCToCutTakenFromCopy", cmCut, Qt::Key_C, Qt::ControlModifier, mrYes,
                          "already assigned to the \"Copy\" command", true },
        AssignCase { "CtrlCToCutDeclined", cmCut, Qt::Key_C, Qt::ControlModifier, mrNo, "reassign", false },
        AssignCase { "AltF4Reserved", cmCut, Qt::Key_F4, Qt::AltModifier, mrYes, "is reserved", false },
        AssignCase {
            "AltTabKeptByTheDesktop", cmCut, Qt::Key_Tab, Qt::AltModifier, mrYes, "is reserved", false },
        AssignCase { "CtrlAltDeleteKeptByTheDesktop", cmCut, Qt::Key_Delete,
            Qt::ControlModifier | Qt::AltModifier, mrYes, "is reserved", false },
        AssignCase { "ChordForTheSystemWideCommand", cmShowNextMisspelling, Qt::Key_K, Qt::ControlModifier,
            mrYes, "cannot be associated with a hot key containing", false }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HotKeyFormsTest, RestoreOriginalGivesCtrlCBackToCopyAndTakesItFromCut)
{
    // Stands for every message in this test, including the question about taking Ctrl+C from Copy.
    messages.defaultAnswer = { mrYes, false };
    THotKeysForm form(*keys);
    AssignTo(form, kEdit, cmCut, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(keys->FindCommand(kCtrlC), cmCut);
    // Restore works on the selected command. Copy has lost Ctrl+C and so differs from its
    // defaults, which is what enables the button.
    ASSERT_TRUE(form.SelectCommand(cmCopy));
    EXPECT_TRUE(form.RestoreButton().isEnabled());
    form.RestoreOriginal();
    EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), keys->GetDefaultHotKeys(cmCopy));
    EXPECT_EQ(keys->FindCommand(kCtrlC), cmCopy);
    const std::vector<THotKey> cut = keys->GetCommandHotKeys(cmCut);
    // A key has one owner: giving it back to Copy must also remove it from Cut's own list, not
    // only change what the lookup answers.
    EXPECT_EQ(std::find(cut.begin(), cut.end(), kCtrlC), cut.end());
    EXPECT_FALSE(form.RestoreButton().isEnabled());
}

TEST_F(HotKeyFormsTest, AllCommandsListsEachCommandOnceSortedWithoutArgumentCommands)
{
    THotKeysForm form(*keys);
    ASSERT_TRUE(form.SelectCategory(kAllCommandsCategory));
    const std::vector<THotKeyItem>& items = form.Items();
    ASSERT_GT(items.size(), 300u);
    std::set<int> ids;
    for (size_t i = 0; i < items.size(); ++i) {
        // insert reports false for an id already in the set, so a command listed under two groups
        // would fail here.
        EXPECT_TRUE(ids.insert(items[i].command).second) << items[i].command;
        EXPECT_GT(items[i].command, 0);
        EXPECT_LT(items[i].command, 200000) << items[i].name;
        if (i > 0) {
            // Equal names are allowed, as two commands may share one.
            EXPECT_LE(items[i - 1].name, items[i].name);
        }
    }
    EXPECT_TRUE(ids.count(cmInsertEllipsis));
    EXPECT_EQ(form.Commands().count(), int(items.size()));
    // The groups and the four complex categories are listed besides it.
    EXPECT_TRUE(form.SelectCategory(kInsert));
    EXPECT_FALSE(form.SelectCategory(7));
    ASSERT_TRUE(form.SelectCategory(kFontSizesCategory));
    // The row shows the unit, while SelectValue is given the bare number, such as "12".
    EXPECT_EQ(form.Commands().item(0)->text(), QStringLiteral("8 pt"));
    ASSERT_TRUE(form.SelectCategory(kHighlightColorsCategory));
    EXPECT_EQ(form.Commands().item(0)->text(), QStringLiteral("(None)"));
}

// Cancel after several assignments of every kind puts back the command keys, the complex keys and
// the symbol key a reassignment took.
TEST_F(HotKeyFormsTest, CancelAfterSeveralAssignmentsRestoresEverything)
{
    const THotKey ctrlAltQ = MakeHotKey(ssCtrl | ssAlt, 'Q');
    // A symbol's entry is three fields parted by tabs: the font, the symbol's number and the key
    // as a decimal number. Planting Ctrl+Alt+Q here gives the third assignment below a symbol to
    // take the key from.
    keys->SymbolHotKeys().push_back("Arial\t937\t" + std::to_string(ctrlAltQ));
    // Taken after the symbol is planted, so that the symbol's key is part of what Cancel must
    // bring back.
    const THotKeySnapshot before = TakeHotKeySnapshot(*keys);
    messages.defaultAnswer = { mrYes, false };
    // The four assignments use a free key, a key of another command, a symbol's key and a key for
    // a font size, so that command keys, symbol keys and complex keys have all changed when Cancel
    // is pressed.
    OnModal<THotKeysForm>([](THotKeysForm& form) {
        AssignTo(form, kInsert, cmInsertEllipsis, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        AssignTo(form, kEdit, cmCut, Qt::Key_C, Qt::ControlModifier);
        AssignTo(form, kInsert, cmInsertEllipsis, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(form.SelectCategory(kFontSizesCategory));
        ASSERT_TRUE(form.SelectValue("12"));
        QTest::keyClick(
            &form.KeyBox(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        form.Assign();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmHotKeys);
    Settle();
    // The symbol's key was asked for and taken while the dialog ran.
    EXPECT_GE(messages.shown.size(), 2u);
    const THotKeySnapshot after = TakeHotKeySnapshot(*keys);
    EXPECT_EQ(after.overrides, before.overrides);
    EXPECT_EQ(after.complex, before.complex);
    EXPECT_EQ(after.symbols, before.symbols);
    // Asks the lookup as well as the saved tables: Ctrl+C must run Copy again, not merely be
    // listed for it.
    EXPECT_EQ(keys->FindCommand(kCtrlC), cmCopy);
}

// OK keeps the keys and stores them in the settings; the new key types in the document at once.
TEST_F(HotKeyFormsTest, OkStoresTheKeysAndTheNewKeyWorksInTheDocument)
{
    OpenText("keys.rtf", "{\\rtf1\\ansi Text\\par}");
    // Both keys given here are free, so no question comes up; the test checks after the dialog
    // that no message was shown.
    OnModal<THotKeysForm>([](THotKeysForm& form) {
        AssignTo(form, kInsert, cmInsertEllipsis, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(form.SelectCategory(kFontSizesCategory));
        ASSERT_TRUE(form.SelectValue("14"));
        QTest::keyClick(
            &form.KeyBox(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        form.Assign();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmHotKeys);
    Settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(keys->FindCommand(kCtrlShiftJ), cmInsertEllipsis);
    const TGeneralOptions& general = GetConfigMan().General();
    // The settings must hold the very block the manager produces, which shows that OK wrote the
    // current keys.
    EXPECT_EQ(general.hotKeyOverridesEx, keys->OverrideBlock());
    ASSERT_EQ(general.complexCmdHotKeys[clFontSize].size(), 1u);
    // An entry starts with the value and a tab, so the first three characters are '1', '4' and the
    // tab; the rest is not compared.
    EXPECT_EQ(general.complexCmdHotKeys[clFontSize][0].substr(0, 3), "14\t");

    form->View().setFocus();
    // Puts the caret behind "Text", so that the character typed by the new key lands at the end.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    // The three bytes are the UTF-8 form of the single ellipsis character U+2026, not three full
    // stops.
    EXPECT_EQ(Text(0), "Text\xE2\x80\xA6");
}

TEST_F(HotKeyFormsTest, OkWithATypedButUnassignedKeyAsksFirst)
{
    THotKeysForm form(*keys);
    // Uses the category the form opens with, so no category is chosen first.
    ASSERT_TRUE(form.SelectCommand(form.Items().front().command));
    QTest::keyClick(&form.KeyBox(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    // No means do not close: the modal result stays 0 and the form is still open for the second
    // try.
    messages.defaultAnswer = { mrNo, false };
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(
        messages.shown[0].text.find("without assigning the \"Ctrl+Shift+J\" hot key"), std::string::npos);
    // With Yes the form closes with result 1 although the recorded key was never assigned.
    messages.defaultAnswer = { mrYes, false };
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 1);
}

TEST_F(HotKeyFormsTest, AssignedHotKeysMarksTheUsersKeysAndCopiesTheList)
{
    // Added straight to the manager, as the only key that differs from the defaults; the form
    // reads the manager when it is made, so this comes first.
    keys->AddHotKey(cmInsertEllipsis, kCtrlShiftJ);
    TAssignedHotKeysForm form(*keys);
    int bold = 0;
    for (int i = 0; i < form.List().topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.List().topLevelItem(i);
        if (item->font(0).bold()) {
            ++bold;
            EXPECT_EQ(item->text(0), QStringLiteral("Ctrl+Shift+J"));
        }
    }
    // The count matters as much as the text: with no bold row at all, the check inside the loop
    // would never run.
    EXPECT_EQ(bold, 1);
    ASSERT_TRUE(std::is_sorted(form.Rows().begin(), form.Rows().end()));
    // The program's clipboard manager puts the list on the clipboard.
    ShellManagers().clipboard = shell->CreateClipboardManager();
    // The copy goes through the clipboard manager installed just above; each line is the key, a
    // tab and the command's name.
    ASSERT_TRUE(form.CopyToClipboard());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("Ctrl+Shift+J\tInsert ellipsis"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Alt+=\t"))) << "every key has a readable name";
    // A raw hexadecimal code in the list would mean a key that got no readable name.
    EXPECT_FALSE(copied.contains(QStringLiteral("0x")));
    // The holder outlives this test, so the manager is released here, while the shell that made it
    // still exists.
    ShellManagers().clipboard.reset();
}

TEST_F(HotKeyFormsTest, ChooseHotKeyOffersOnlyFreeKeys)
{
    // The second argument decides whether two-stroke keys are offered: "Ctrl+K, Q" is missing from
    // the first form and present in the second.
    TChooseHotKeyForm plain(*keys, false);
    TChooseHotKeyForm chords(*keys, true);
    const auto has = [](const std::vector<THotKey>& list, THotKey key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    EXPECT_FALSE(has(plain.Keys(), kCtrlC));
    EXPECT_TRUE(has(plain.Keys(), kCtrlShiftJ));
    EXPECT_FALSE(has(plain.Keys(), MakeHotKey(ssCtrl, vkF4)));
    EXPECT_FALSE(has(plain.Keys(), MakeHotKey(ssCtrl, vkK, 'Q')));
    EXPECT_TRUE(has(chords.Keys(), MakeHotKey(ssCtrl, vkK, 'Q')));
    // Asks for an owner of any kind, not only a command, since a key can also belong to a symbol
    // or a complex command.
    for (const THotKey key : chords.Keys())
        EXPECT_EQ(FindHotKeyOwner(*keys, key).kind, THotKeyOwner::None) << HotKeyToText(key);
    EXPECT_EQ(plain.List().count(), int(plain.Keys().size()));
    EXPECT_EQ(plain.Chosen(), plain.Keys().front());
}

// The single editor a symbol's key is set with: a reserved key keeps it open, a command's key is
// taken only after Yes.
TEST_F(HotKeyFormsTest, EditHotKeyRefusesReservedKeysAndAsksBeforeTakingAKey)
{
    // The text given here stands in the question where a command's name would, as the later
    // message check shows.
    THotKeyForm form(*keys, 0, "'Arial' symbol #937", true);
    QTest::keyClick(&form.KeyBox(), Qt::Key_F4, Qt::AltModifier);
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("\"Alt+F4\" hot key is reserved"), std::string::npos);

    // Replaces the refused Alt+F4 in the box; the form stayed open and can be used further.
    QTest::keyClick(&form.KeyBox(), Qt::Key_C, Qt::ControlModifier);
    messages.defaultAnswer = { mrNo, false };
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 0);
    EXPECT_EQ(keys->FindCommand(kCtrlC), cmCopy);
    // Messages pile up over the test and the refusal of Alt+F4 is still first, so the newest one
    // is read.
    EXPECT_NE(messages.shown.back().text.find("to the \"'Arial' symbol #937\" command"), std::string::npos);
    messages.defaultAnswer = { mrYes, false };
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 1);
    EXPECT_EQ(form.Result(), kCtrlC);
    // The key is taken from Copy but given to no command: the form only hands it back in Result,
    // and storing it for the symbol is left to the caller.
    EXPECT_EQ(keys->FindCommand(kCtrlC), -1);
}

// A key pressed in a widget deep inside the main window that nobody takes travels up through every
// parent; the hot-key manager is offered it once.
TEST_F(HotKeyFormsTest, AKeyReachesTheHotKeyManagerOnce)
{
    auto* filter = main->findChild<THotKeyFilter*>();
    ASSERT_NE(filter, nullptr);
    QWidget* deep = nullptr;
    // A plain label does not take keys, so the event goes on to its parents. The depth counts the
    // steps up to the main window: a label in a panel in a bar of the window has depth 3.
    for (QLabel* label : main->findChildren<QLabel*>()) {
        int depth = 0;
        for (QWidget* w = label; w && w != main; w = w->parentWidget())
            ++depth;
        // Takes the first label at depth 3 or more and lets any later one deeper than 3 replace
        // it. It need not be the deepest; several parents on the way are enough.
        if (depth >= 3 && (!deep || depth > 3))
            deep = label;
    }
    ASSERT_NE(deep, nullptr);
    // F1 plus 8 is F9, the same key as the event below. It must be unbound: a key that ran a
    // command would be taken at the first offer and never travel up.
    const THotKey unbound = MakeHotKey(ssCtrl | ssShift | ssAlt, vkF1 + 8);
    ASSERT_EQ(keys->FindCommand(unbound), -1);
    const int before = filter->OfferedStrokes();
    // The key as the window system delivers it: to the widget, then up through its parents.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // sendEvent passes through the application's own delivery, which hands an ignored key press to
    // each parent in turn; calling the widget's handler directly would skip that.
    QApplication::sendEvent(deep, &press);
    // Compared as a difference because the counter may already have run before this key.
    EXPECT_EQ(filter->OfferedStrokes() - before, 1);
}

} // namespace
} // namespace vel
