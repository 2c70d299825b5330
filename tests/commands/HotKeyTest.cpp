// The hot-key manager: single keys and chords, user overrides, the refusal message, fast-navigation
// digits, Alt+numpad collection, and the override block as stored.
#include "commands/CommandTestSupport.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/hotkeys/HotKeyText.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Feeds key strokes to the hot-key manager and checks what comes of them. The fixture hooks its
// own recording actions into the manager for the length of a test. A stroke's effect is then read
// either from runs, filled for the commands named to RecordRuns, or from the lists of the
// recording actions. The last suite needs no manager: it checks that keys and their texts convert
// both ways.
constexpr uint8_t vkB = 'B';
constexpr uint8_t vkC = 'C';
constexpr uint8_t vkD = 'D';
constexpr uint8_t vkY = 'Y';
constexpr uint8_t vk1 = '1';

// Stands in for what the manager asks of the program around it. Jumps, help topics and refusals
// are kept for the tests to read; the other calls do nothing or give a fixed answer.
class TRecordingActions final : public IHotKeyActions {
public:
    bool GoToFastNavSlot(int digit) override
    {
        // Returning false tells the manager that the slot is not set, which lets the digit's own
        // command run instead.
        if (digit != slotSet)
            return false;
        jumps.push_back(digit);
        return true;
    }
    void ShowHelpTopic(uint32_t topic) override { topics.push_back(topic); }
    void InsertSymbol(TDoc&, std::u16string_view, int) override { }
    void SetCurrentColor(int, int32_t) override { }
    int PaletteEntryOfKey(THotKey) override { return -1; }
    void UsePaletteEntry(int, bool) override { }
    void RefreshCommandBars() override { }
    void ShowRefusal(const std::string& text) override { refusals.push_back(text); }
    bool RegisterSystemHotKey(int, THotKey) override { return true; }
    void UnregisterSystemHotKey(int) override { }

    // The one digit whose slot counts as set; -1 matches no digit.
    int slotSet = -1;
    std::vector<int> jumps;
    std::vector<uint32_t> topics;
    std::vector<std::string> refusals;
};

class HotKeyTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        keys = GetHotKeyManager();
        ASSERT_NE(keys, nullptr);
        keys->SetActions(&actions);
        BuildMarked(*doc, u"One [|]two\n");
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, so keys may be null here. The
        // actions die with the fixture, so the manager must let go of them first.
        if (keys)
            keys->SetActions(nullptr);
        CommandTest::TearDown();
    }

    THotKeyManager* keys = nullptr;
    TRecordingActions actions;
};

TEST_F(HotKeyTest, AChordRunsItsCommandWhateverShiftTheSecondStrokeHas)
{
    RecordRuns(cmDeleteCurrentLine);
    // The first stroke runs nothing but is still taken: it waits as the pending key for the second
    // one.
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vkK, false));
    EXPECT_NE(keys->PendingKey(), 0u);
    EXPECT_TRUE(keys->KeyDown(ssShift, vkY, false));
    EXPECT_EQ(keys->PendingKey(), 0u);
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vkK, false));
    EXPECT_TRUE(keys->KeyDown(0, vkY, false));
    EXPECT_EQ(runs, std::vector<int>({ cmDeleteCurrentLine, cmDeleteCurrentLine }));
}

TEST_F(HotKeyTest, MenusShowTheFirstKeyOfACommandAsTheKeyboardNamesIt)
{
    TCommandManager& commands = *GetCommandManager();
    EXPECT_EQ(commands.GetHotKeyText(cmSaveDocument), "Ctrl+S");
    // Calculate has a key code no keyboard sends besides the "=" key: the menus name the key.
    EXPECT_EQ(commands.GetHotKeyText(cmCalculate), "Alt+=");
    // The stroke a keyboard does send leads to the same command, so the name in the menu is a key
    // that works.
    EXPECT_EQ(keys->FindCommand(MakeHotKey(ssAlt, vkOemPlus)), cmCalculate);
}

TEST_F(HotKeyTest, AChordWithoutABindingDoesNothingAndForgetsThePrefix)
{
    RecordRuns(cmDeleteCurrentLine);
    keys->KeyDown(ssCtrl, vkK, false);
    // The prefix was taken, but the stroke that completes no chord is not. It must also clear the
    // pending key, or the Y below would complete Ctrl+K, Y and delete a line.
    EXPECT_FALSE(keys->KeyDown(0, vkB, false));
    EXPECT_EQ(keys->PendingKey(), 0u);
    // Y alone is no hot key: it is typed.
    EXPECT_FALSE(keys->KeyDown(0, vkY, false));
    EXPECT_TRUE(runs.empty());
}

TEST_F(HotKeyTest, AnEmptyOverrideUnbindsEveryKeyOfTheCommand)
{
    RecordRuns(cmCopy);
    SelectRange(*doc, BuildMarked(*doc, u"[{]One[}] two\n").Range, ssReplace);
    // An empty list is an override of its own, not the lack of one: both built-in keys stop
    // working until DeleteOverride.
    keys->SetCommandHotKeys(cmCopy, {});
    EXPECT_FALSE(keys->KeyDown(ssCtrl, vkC, false));
    EXPECT_FALSE(keys->KeyDown(ssCtrl, vkInsert, false));
    EXPECT_TRUE(runs.empty());
    // The built-in keys are still known, and come back with the override gone.
    EXPECT_EQ(keys->GetDefaultHotKeys(cmCopy).size(), 2u);
    keys->DeleteOverride(cmCopy);
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vkC, false));
    EXPECT_EQ(runs, std::vector<int>({ cmCopy }));
}

TEST_F(HotKeyTest, TheOverrideBlockSurvivesStoringAndAMalformedOneIsDropped)
{
    keys->SetCommandHotKeys(cmCopy, { MakeHotKey(ssCtrl | ssShift, vkC) });
    const std::vector<uint8_t> block = keys->OverrideBlock();
    // With the override removed first, the key found after loading can only have come from the
    // block.
    keys->DeleteOverride(cmCopy);
    ASSERT_TRUE(keys->LoadOverrideBlock(block));
    EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), std::vector<THotKey>({ MakeHotKey(ssCtrl | ssShift, vkC) }));
    // Without its last five bytes the block is refused as a whole. The override loaded just before
    // goes too, so Copy is back on its default keys.
    std::vector<uint8_t> cut(block.begin(), block.end() - 5);
    EXPECT_FALSE(keys->LoadOverrideBlock(cut));
    EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), keys->GetDefaultHotKeys(cmCopy));
}

TEST_F(HotKeyTest, ADisabledCommandsKeySaysWhyButUndoIsSilent)
{
    RecordRuns(cmUndo);
    RecordRuns(cmFontFormat);
    NoDocument();
    EXPECT_TRUE(keys->KeyDown(ssCtrl, 'Z', false)); // Undo with nothing to undo
    EXPECT_TRUE(actions.refusals.empty());
    // A refused stroke still counts as handled; only the message tells it from one that ran.
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vkD, false)); // Font format without a document
    ASSERT_EQ(actions.refusals.size(), 1u);
    EXPECT_EQ(actions.refusals[0],
        "The \"Font format\" command is currently unavailable because there is no active document.");
    EXPECT_TRUE(runs.empty());
}

TEST_F(HotKeyTest, CtrlDigitJumpsToASetFastNavigationSlotElseRunsItsCommand)
{
    RecordRuns(cmSingleLineSpacing);
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vk1, false));
    EXPECT_EQ(runs, std::vector<int>({ cmSingleLineSpacing }));
    // The same stroke now finds slot 1 set: the jump is recorded and runs keeps its single entry,
    // so the jump replaces the command.
    actions.slotSet = 1;
    EXPECT_TRUE(keys->KeyDown(ssCtrl, vk1, false));
    EXPECT_EQ(actions.jumps, std::vector<int>({ 1 }));
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(HotKeyTest, F1OverAHintWithATopicOpensThatTopic)
{
    keys->hintHelpTopic = 4711;
    EXPECT_TRUE(keys->KeyDown(0, vkF1, false));
    EXPECT_EQ(actions.topics, std::vector<uint32_t>({ 4711 }));
    // The topic is a field of the manager, not of the fixture, and TearDown takes back only the
    // actions.
    keys->hintHelpTopic = 0;
}

TEST_F(HotKeyTest, AltNumpadDigitsAreCollectedUntilAltIsReleased)
{
    EXPECT_TRUE(keys->SysKeyDown(ssAlt, vkNumpad0, true, false));
    EXPECT_TRUE(keys->SysKeyDown(ssAlt, vkNumpad0 + 2, true, false));
    EXPECT_TRUE(keys->Collecting());
    EXPECT_TRUE(keys->KeypadEntry());
    EXPECT_TRUE(keys->SysKeyUp(vkNumpad0 + 2));
    // vkMenu is the Alt key; letting it go ends the collection.
    EXPECT_TRUE(keys->SysKeyUp(vkMenu));
    EXPECT_FALSE(keys->Collecting());
}

// A font-size key keeps its size as a text of points, as the Hot Keys dialog writes it; the selection
// takes it in half-points, and a text that is no size (or none a font can have) changes nothing.
struct FontSizeKeyCase {
    const char* points;
    int32_t halfPoints; // 0: the size stays
};

// HotKeyTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class HotKeyFontSizeTest : public HotKeyTest, public ::testing::WithParamInterface<FontSizeKeyCase> { };

TEST_P(HotKeyFontSizeTest, TheKeysSizeReachesTheSelection)
{
    TCommandManager& commands = *GetCommandManager();
    SelectAll(*doc);
    // Read before the key is pressed, as the cases with 0 half-points must end with this very
    // size.
    const int32_t before = CurrentCharFormat(commands, *doc, cmFontSize)[csSize];
    const THotKey key = MakeHotKey(ssCtrl | ssShift | ssAlt, 0x7A); // F11
    ASSERT_LT(keys->FindCommand(key), 0); // a key of no command
    keys->AddComplexHotKey(clFontSize, GetParam().points, key);
    // The key is taken even when its text is no size; only the selection's format tells the cases
    // apart.
    EXPECT_TRUE(keys->KeyDown(ssCtrl | ssShift | ssAlt, 0x7A, false));
    EXPECT_EQ(CurrentCharFormat(commands, *doc, cmFontSize)[csSize],
        GetParam().halfPoints ? GetParam().halfPoints : before);
}

// "10.5" gives 21, so the half point is not lost. "0.5" would be a single half-point and is
// refused. "1e300" and "nan" can be read as floating-point numbers, but neither fits an int32_t.
INSTANTIATE_TEST_SUITE_P(Sizes, HotKeyFontSizeTest,
    ::testing::Values(FontSizeKeyCase { "14", 28 }, FontSizeKeyCase { "10.5", 21 },
        FontSizeKeyCase { "abc", 0 }, FontSizeKeyCase { "0.5", 0 }, FontSizeKeyCase { "1e300", 0 },
        FontSizeKeyCase { "nan", 0 }));

struct KeyTextCase {
    const char* label;
    THotKey key;
    const char* text;
};

class HotKeyTextTest : public ::testing::TestWithParam<KeyTextCase> { };

TEST_P(HotKeyTextTest, TextOfTheKey)
{
    EXPECT_EQ(HotKeyToText(GetParam().key), GetParam().text);
    EXPECT_EQ(TextToHotKey(GetParam().text), GetParam().key);
}

// The third argument of MakeHotKey is the second stroke of a chord, and vkF1 + 5 is F6. 0x3D is 61
// in decimal: a code without a key name is written as that number, and reads back to the same key.
INSTANTIATE_TEST_SUITE_P(Texts, HotKeyTextTest,
    ::testing::Values(KeyTextCase { "CtrlZ", MakeHotKey(ssCtrl, 'Z'), "Ctrl+Z" },
        KeyTextCase { "Chord", MakeHotKey(ssCtrl, vkK, 'Y'), "Ctrl+K, Y" },
        KeyTextCase { "ShiftAltF", MakeHotKey(ssShift | ssAlt, vkF1 + 5), "Shift+Alt+F6" },
        KeyTextCase { "Equals", MakeHotKey(ssCtrl | ssShift, vkOemPlus), "Ctrl+Shift+=" },
        KeyTextCase { "CodeNoKeySendsIsNotHex", MakeHotKey(ssAlt, 0x3D), "Alt+Key 61" }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vel::test
