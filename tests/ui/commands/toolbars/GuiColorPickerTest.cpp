// The interface colour picker and its combo box, offscreen: presets, inverted sliders and swatches
// change the colour; a slider's colour is applied only after it has rested, a swatch's at once, a
// closing drop-down applies what waits; and the picker's timer runs only while a change waits.
#include "ui/commands/toolbars/GuiColorPicker.h"
#include "support/EngineFixture.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <vector>

namespace vel {
namespace {

class GuiColorPickerTest : public test::EngineTest {
protected:
    std::vector<uint32_t> applied;
    void Watch(TGuiColorPicker& picker)
    {
        picker.onApply = [this](uint32_t color) { applied.push_back(color); };
    }
};

struct DarkCase {
    uint32_t color;
    bool dark;
};

class DarkColorTest : public ::testing::TestWithParam<DarkCase> { };

TEST_P(DarkColorTest, AllChannelsAtMost80AreDark)
{
    EXPECT_EQ(IsDarkColor(GetParam().color), GetParam().dark);
    // A light colour shows as itself; a dark one as a lighter bar background, never darker.
    const uint32_t shown = DisplayColor(GetParam().color);
    if (GetParam().dark)
        EXPECT_GE(shown & 0xFF, GetParam().color & 0xFF);
    else
        EXPECT_EQ(shown, GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(Colors, DarkColorTest,
    ::testing::Values(DarkCase { 0x505050, true }, DarkCase { 0x515050, false }, DarkCase { 0x000000, true },
        DarkCase { 0x50FF50, false }, DarkCase { 0xFFFFFF, false }));

TEST_F(GuiColorPickerTest, DarkWithoutAChosenDarkColourGivesBlackAndTheDarkSliderRange)
{
    TGuiColorPicker picker;
    Watch(picker);
    picker.SetColor(0xFFCDA0);
    EXPECT_TRUE(picker.LightButton().isChecked());
    EXPECT_EQ(picker.Slider(0).minimum(), -255);
    EXPECT_EQ(picker.Slider(0).maximum(), -160);
    EXPECT_EQ(picker.Slider(0).value(), -0xFF);
    EXPECT_EQ(picker.Slider(2).value(), -0xA0);
    EXPECT_FALSE(picker.TimerActive());

    picker.DarkButton().click();
    EXPECT_EQ(picker.Color(), 0x000000u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(picker.Slider(c).minimum(), -80);
        EXPECT_EQ(picker.Slider(c).maximum(), -32);
    }
    EXPECT_TRUE(picker.ChangePending());
    EXPECT_TRUE(picker.TimerActive());
    ASSERT_TRUE(test::WaitUntil([&] { return !applied.empty(); }));
    EXPECT_EQ(applied, std::vector<uint32_t> { 0x000000 });
    EXPECT_FALSE(picker.TimerActive()) << "nothing waits: the timer rests";
    // Light again brings back the light colour it had.
    picker.LightButton().click();
    EXPECT_EQ(picker.Color(), 0xFFCDA0u);
}

// The rest is measured on the program's clock, which the test moves on: the picker's timer looks
// at it every few milliseconds, and the test lets it look (waits for ticks) before each check.
TEST_F(GuiColorPickerTest, ASliderAppliesOnlyAfterResting200Ms)
{
    test::TFakeClock clock;
    TGuiColorPicker picker;
    Watch(picker);
    picker.SetColor(0xFFFFFF);
    auto* timer = picker.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    const auto tick = [&] {
        const qsizetype seen = ticks.count();
        return test::WaitUntil([&] { return ticks.count() >= seen + 2; });
    };

    picker.Slider(1).setValue(-200); // green 200
    EXPECT_EQ(picker.Color(), 0xFFC8FFu);
    clock.Advance(150);
    ASSERT_TRUE(tick());
    EXPECT_TRUE(applied.empty()) << "150 ms of rest";
    picker.Slider(1).setValue(-190); // moved again: the rest starts over
    clock.Advance(199);
    ASSERT_TRUE(tick());
    EXPECT_TRUE(applied.empty()) << "199 ms since the last move";
    clock.Advance(1);
    ASSERT_TRUE(test::WaitUntil([&] { return !applied.empty(); }));
    EXPECT_EQ(applied, std::vector<uint32_t> { 0xFFBEFF });
    EXPECT_FALSE(picker.TimerActive());
}

TEST_F(GuiColorPickerTest, ASwatchAppliesAtOnceAndIsFramedAsTheColour)
{
    TGuiColorPicker picker;
    Watch(picker);
    picker.SetColor(0xFFFFFF);
    picker.show();
    TColPaintBox& swatch = picker.Swatch(9); // dark (48, 72, 48)
    EXPECT_EQ(swatch.Color(), 0x304830u);
    QTest::mouseClick(&swatch, Qt::LeftButton);
    EXPECT_EQ(picker.Color(), 0x304830u);
    EXPECT_TRUE(picker.DarkButton().isChecked());
    ASSERT_TRUE(test::WaitUntil([&] { return !applied.empty(); }));
    EXPECT_EQ(applied.back(), 0x304830u);
    // The same swatch again changes nothing and starts nothing.
    QTest::mouseClick(&swatch, Qt::LeftButton);
    EXPECT_FALSE(picker.ChangePending());
    EXPECT_FALSE(picker.TimerActive());
}

TEST_F(GuiColorPickerTest, ClosingTheDropDownAppliesAWaitingChangeAtOnce)
{
    TGuiColorComboBox combo;
    std::vector<uint32_t> seen;
    combo.onApply = [&](uint32_t color) { seen.push_back(color); };
    combo.SetColor(0xFFFFFF);
    combo.show();
    combo.showPopup();
    EXPECT_TRUE(combo.DropDown().isVisible());
    combo.Picker().Slider(0).setValue(-170);
    EXPECT_TRUE(combo.Picker().ChangePending());
    QTest::keyClick(&combo.DropDown(), Qt::Key_Escape);
    EXPECT_FALSE(combo.DropDown().isVisible());
    EXPECT_EQ(seen, std::vector<uint32_t> { 0xAAFFFF });
    EXPECT_EQ(combo.Color(), 0xAAFFFFu);
    EXPECT_FALSE(combo.Picker().TimerActive());
    // Dropping and closing without a change applies nothing.
    combo.showPopup();
    combo.hidePopup();
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace vel
