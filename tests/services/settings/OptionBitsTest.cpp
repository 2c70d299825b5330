// The Options dialog's boxes against the flag words they stand for: each box moves exactly its own
// bit, the bits the dialog owns are exactly those of its boxes and combo boxes, and every other bit
// of a word passes through the dialog untouched.
#include "services/settings/OptionBits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vel {
namespace {

TGlobalDynamicOptions FreshOptions()
{
    TGlobalDynamicOptions live;
    live.general = std::make_shared<TGeneralOptions>();
    live.view = std::make_shared<TViewOptions>();
    live.edit = std::make_shared<TEditOptions>();
    live.loadSave = std::make_shared<TLoadSaveOptions>();
    return live;
}

class OptionBoxTest : public testing::TestWithParam<TOptionBox> { };

TEST_P(OptionBoxTest, TogglingTheBoxMovesOnlyItsBit)
{
    const TOptionBox& box = GetParam();
    TGlobalDynamicOptions o = FreshOptions();
    for (const bool checked : { true, false, true }) {
        std::array<int32_t, size_t(TFlagWord::Count)> before {};
        for (int w = 0; w < int(TFlagWord::Count); ++w)
            before[size_t(w)] = FlagWordOf(o, TFlagWord(w));
        SetBoxBit(o, box, checked);
        EXPECT_EQ(IsBoxChecked(o, box), checked);
        for (int w = 0; w < int(TFlagWord::Count); ++w) {
            const int32_t changed = before[size_t(w)] ^ FlagWordOf(o, TFlagWord(w));
            if (TFlagWord(w) != box.word)
                EXPECT_EQ(changed, 0) << "word " << w;
            else
                EXPECT_EQ(changed & ~int32_t(1u << box.bit), 0);
        }
        const bool set = (FlagWordOf(o, box.word) >> box.bit) & 1;
        EXPECT_EQ(set, checked != box.checkedWhenClear);
    }
    EXPECT_NE(OwnedBits(box.word) & int32_t(1u << box.bit), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryBox, OptionBoxTest,
    testing::ValuesIn(OptionBoxes().begin(), OptionBoxes().end()),
    [](const testing::TestParamInfo<TOptionBox>& info) { return std::string(info.param.name); });

constexpr int32_t Bits(std::initializer_list<int> bits)
{
    int32_t out = 0;
    for (const int b : bits)
        out |= int32_t(1u << b);
    return out;
}

// The bits each word's boxes and combo boxes own. FlagsDOn bit 19 (classic file dialogs) and FS_GUI
// bit 7 (hide the taskbar) have no box on this desktop and stay as stored; FlagsDOff bit 15 (the
// Trash box) is owned so that unticking it takes effect.
struct TOwnedCase {
    const char* name;
    TFlagWord word;
    int32_t bits;
};
const TOwnedCase kOwned[] = {
    { "GeneralFlags", TFlagWord::GeneralFlags, Bits({ 4, 24, 25, 26, 27, 28, 29 }) },
    { "FlagsDOn", TFlagWord::FlagsDOn, Bits({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 20 }) },
    { "FlagsDOff", TFlagWord::FlagsDOff,
        Bits({ 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19 }) },
    { "View", TFlagWord::View, Bits({ 0, 1, 3, 8 }) },
    { "Edit", TFlagWord::Edit, Bits({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 15, 16, 20, 21 }) },
    { "LoadSave", TFlagWord::LoadSave, Bits({ 0, 1, 2, 3, 6, 8, 9 }) },
    { "FullScreen", TFlagWord::FullScreen, Bits({ 0, 1, 2, 3, 4, 5, 6 }) },
};

class OwnedBitsTest : public testing::TestWithParam<TOwnedCase> { };

TEST_P(OwnedBitsTest, TheDialogOwnsExactlyTheseBits)
{
    EXPECT_EQ(OwnedBits(GetParam().word), GetParam().bits) << std::hex << OwnedBits(GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(EveryWord, OwnedBitsTest, testing::ValuesIn(kOwned),
    [](const testing::TestParamInfo<TOwnedCase>& info) { return std::string(info.param.name); });

TEST(OptionBoxes, NamesAreUniqueAndEveryWordIsReached)
{
    std::set<std::string> names;
    std::set<int> words;
    for (const TOptionBox& box : OptionBoxes()) {
        EXPECT_TRUE(names.insert(box.name).second) << box.name;
        words.insert(int(box.word));
        EXPECT_TRUE(box.bit >= 0 && box.bit < 31) << box.name;
    }
    EXPECT_EQ(words.size(), size_t(TFlagWord::Count));
}

TEST(OptionBoxes, AllClipboardFormatsLeftOutMeansNoneIs)
{
    EXPECT_EQ(NormalizeClipFormats(0xF), 0);
    EXPECT_EQ(NormalizeClipFormats(0x7), 0x7);
    EXPECT_EQ(NormalizeClipFormats(0), 0);
}

TEST(OptionBoxes, DefaultViewModeItems)
{
    EXPECT_EQ(DefViewModeIndex(1, false), 0); // Draft
    EXPECT_EQ(DefViewModeIndex(2, false), 1); // Draft (wrap to window)
    EXPECT_EQ(DefViewModeIndex(0, false), 2); // Print Layout
    EXPECT_EQ(DefViewModeIndex(1, true), 3); // the last active document's
}

} // namespace
} // namespace vel
