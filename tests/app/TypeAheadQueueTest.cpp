// Keys waiting in the toolkit's queue when a window among them closes or is blocked: the ones taken
// back to be handed on again keep the order they were typed in. The sequences are the ones a starved
// program reads from the display while a path is typed into the Open dialog and its completion list
// grabs the keyboard and lets go of it between keys. And the keys typed before a popup showed, told
// from the ones typed after it.
#include "ui/shell/TypeAheadQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

struct TWindow { };

struct TPassed {
    char key;
    const TWindow* target;
    bool take = false;
    bool delivering = false;
};

std::string Text(const std::deque<char>& keys)
{
    return std::string(keys.begin(), keys.end());
}

std::string Text(const std::deque<TPassed>& passed)
{
    std::string text;
    for (const TPassed& key : passed)
        text += key.key;
    return text;
}

struct TTakeBackCase {
    const char* name;
    // Each key typed, with the window it was handed to: 'p' the completion list, 'd' the dialog.
    const char* keys;
    const char* windows;
    // The window that goes ('p' or 'd'), and whether it is blocked (the toolkit drops its keys) or hidden.
    char going;
    bool blocked;
    // The keys handed on again, and the ones left in the toolkit's queue.
    const char* takenBack;
    const char* stillPassed;
};

class TypeAheadQueueTest : public testing::TestWithParam<TTakeBackCase> { };

TEST_P(TypeAheadQueueTest, KeysTakenBackKeepTheirOrder)
{
    const TTakeBackCase& c = GetParam();
    const TWindow popup;
    const TWindow dialog;
    std::deque<TPassed> passed;
    for (size_t i = 0; c.keys[i]; ++i)
        passed.push_back({ c.keys[i], c.windows[i] == 'p' ? &popup : &dialog });
    passed.front().delivering = true; // the key whose delivery closed the window

    const std::deque<char> taken = TakeBackKeys(passed, c.going == 'p' ? &popup : &dialog, c.blocked);

    EXPECT_EQ(Text(taken), c.takenBack);
    EXPECT_EQ(Text(passed), c.stillPassed);
    for (const TPassed& key : passed)
        EXPECT_EQ(key.take, !key.delivering && Text(taken).find(key.key) != std::string::npos) << key.key;
}

INSTANTIATE_TEST_SUITE_P(Sequences, TypeAheadQueueTest,
    testing::Values(
        // The list hides as "/" reaches it ("!" is its release); "A" went to the dialog while the list was
        // away, "hea" to the list shown again, "d.rtf" to the dialog: all of them after "/" come back, in
        // order.
        TTakeBackCase { "ListHidesWithDialogKeysBetween", "/!Ahead.rtf", "ppdpppddddd", 'p', false,
            "!Ahead.rtf", "/!Ahead.rtf" },
        // Nothing for the hidden window: nothing is taken back.
        TTakeBackCase { "NoKeysForTheHiddenWindow", "xabc", "pddd", 'p', false, "", "xabc" },
        // The dialog blocked by a message box: its own keys are dropped by the toolkit, the list's keys
        // after them are swallowed at delivery.
        TTakeBackCase { "DialogBlocked", "xabcd", "ddpdp", 'd', true, "abcd", "xbd" },
        // Keys before the first one for the hidden window stay where they are.
        TTakeBackCase { "KeysBeforeStay", "xabcd", "pddpd", 'p', false, "cd", "xabcd" }),
    [](const testing::TestParamInfo<TTakeBackCase>& info) { return std::string(info.param.name); });

// Whether a key was typed before a popup showed, by the display's times: before the map is reported
// every key read is; after, the ones no later than the last input read before it, across the wrap of
// the display's clock.
TEST(TypeAheadPopupTest, KeysTypedBeforeThePopupShowedAreTold)
{
    struct TCase {
        uint32_t keyTime;
        TPopupShowing popup;
        bool before;
    };
    const TCase cases[] = {
        { 5000, { 1, 0 }, true }, // the map not reported yet
        { 4999, { 0, 5000 }, true }, { 5000, { 0, 5000 }, true }, // the same millisecond
        { 5001, { 0, 5000 }, false },
        { 0x00000010, { 0, 0xFFFFFFF0 }, false }, // typed after the clock wrapped
        { 0xFFFFFFE0, { 0, 0x00000010 }, true }, // typed before it wrapped, sent back later
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TypedBeforeShown(c.keyTime, c.popup), c.before)
            << c.keyTime << " / " << c.popup.pendingMaps << " " << c.popup.mappedAfter;
}

} // namespace
} // namespace vel
