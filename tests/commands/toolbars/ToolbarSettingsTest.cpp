// The toolbar settings record: its exact bytes, its defaults, and how damaged records are read.
#include "commands/toolbars/ToolbarSettings.h"
#include "commands/toolbars/ToolbarMetrics.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Little-endian record entries written by hand, so the tests do not read the record with the code
// that writes it.
std::vector<uint8_t> Entry(int16_t tag, std::vector<int32_t> values)
{
    // The four-byte header is the tag, low byte first, then the length of the values in bytes. The
    // length's high byte is fixed at 0, so one entry can carry at most 63 values (252 bytes).
    // Entry(20, { 3 }) gives 20 0 4 0, then 3 0 0 0.
    std::vector<uint8_t> out { uint8_t(tag), uint8_t(uint16_t(tag) >> 8), uint8_t(values.size() * 4), 0 };
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(uint32_t(v) >> shift));
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(ToolbarSettings, LargeButtonsOnlyWritesNineEntriesOfEightyBytes)
{
    // Nine headers of 4 bytes make 36, and the eleven values of 4 bytes make 44: 80 in all. Codes
    // 8, 9 and 10 in tag 40 are toolbars 7, 8 and 9, which are switched off here without the test
    // asking for it.
    TToolbarSettings s(tkToolBands);
    s.ButtonSize = bsLarge;
    s.Modified = true;
    const std::vector<uint8_t> expected
        = Concat({ Entry(5, { 0 }), Entry(10, { 1 }), Entry(20, { 3 }), Entry(30, { 1 }), Entry(35, { 2 }),
            Entry(40, { 8, 9, 10 }), Entry(50, { 1 }), Entry(60, { 1 }), Entry(62, { 1 }) });
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(s.Save(), expected);

    TToolbarSettings back(tkToolBands);
    back.Load(expected);
    EXPECT_TRUE(back.Modified);
    EXPECT_EQ(back.ButtonSize, bsLarge);
    EXPECT_EQ(back.DisabledToolbars, (std::vector<int> { 7, 8, 9 }));
    EXPECT_EQ(back.Build(), expected);
}

TEST(ToolbarSettings, DefaultsDifferByKindAndAnEmptyValueWritesNothing)
{
    TToolbarSettings bands(tkToolBands);
    bands.Load({});
    EXPECT_FALSE(bands.Modified);
    EXPECT_TRUE(bands.Save().empty());
    EXPECT_EQ(bands.CommandRows, 3);
    EXPECT_EQ(bands.IconBrightness, 1);
    TToolbarSettings classic(tkClassic);
    EXPECT_EQ(classic.CommandRows, 2);
    EXPECT_EQ(classic.IconBrightness, 4);
    EXPECT_EQ(classic.ButtonSize, bsSmall);
    EXPECT_TRUE(classic.DisabledToolbars.empty());
    EXPECT_EQ(classic.CommandList(kClassicBar).size(), 46u);
    EXPECT_TRUE(bands.CommandList(kClassicBar).empty());
    // Reset reads WideScreen when it picks the button size, so the flag has to be set first and
    // the defaults taken again; the constructor has already filled them in once.
    TToolbarSettings narrow(tkToolBands);
    narrow.WideScreen = false;
    narrow.Reset();
    EXPECT_EQ(narrow.ButtonSize, bsSmall);
}

TEST(ToolbarSettings, EveryListAndTableSurvivesARoundTrip)
{
    TToolbarSettings s(tkToolBands);
    s.Modified = true;
    // Given out of order on purpose: the record holds them sorted, so they come back as 2, 30.
    s.DisabledToolbars = { 30, 2 };
    s.Widths[19] = 200;
    s.Rows[13] = 4; // toolbar 13 is stored under code 28
    s.Commands[0] = std::vector<int> { cmSaveDocument, cmToolbarSeparator, kHiddenRowBreak, cmBold };
    // A list that is present but empty differs from no list at all: the first is a toolbar the
    // user has emptied, the second falls back to the defaults.
    s.Commands[31] = std::vector<int> {};
    s.SideWidth = 150;
    s.SetComboWidth(2, cmFont, 120);
    const std::vector<uint8_t> bytes = s.Build();
    // Disabled codes sorted by index: toolbar 2 (code 3), toolbar 30 (code 26).
    const std::vector<uint8_t> disabled = Entry(40, { 3, 26 });
    // Searching for the entry's bytes checks its exact form without tying the test to its place
    // among the other entries.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), disabled.begin(), disabled.end()), bytes.end());
    const std::vector<uint8_t> rows = Entry(75, { 28, 4 });
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), rows.begin(), rows.end()), bytes.end());

    TToolbarSettings back(tkToolBands);
    back.Load(bytes);
    EXPECT_EQ(back.DisabledToolbars, (std::vector<int> { 2, 30 }));
    EXPECT_EQ(back.Widths[19], 200);
    EXPECT_EQ(back.Rows[13], 4);
    EXPECT_EQ(back.Commands[0], s.Commands[0]);
    // Stops here if the list is absent, because the next line dereferences the optional.
    ASSERT_TRUE(back.Commands[31].has_value());
    EXPECT_TRUE(back.Commands[31]->empty());
    EXPECT_EQ(back.SideWidth, 150);
    EXPECT_EQ(back.ComboWidths, s.ComboWidths);
    EXPECT_EQ(back.Build(), bytes);
}

// One damaged record and what must be left of it after loading. The name becomes the last part of
// the test's name, so it may hold only letters, digits and underscores.
struct TDamagedCase {
    const char* name;
    std::vector<uint8_t> record;
    std::function<void(const TToolbarSettings&)> check;
};

class ToolbarSettingsDamaged : public testing::TestWithParam<TDamagedCase> { };

TEST_P(ToolbarSettingsDamaged, LoadsWhatIsSound)
{
    // The DPI is shared by the whole process, so it is set before loading; the pixel limits
    // expected below then do not depend on which test ran earlier.
    SetToolbarDpi(96);
    TToolbarSettings s(tkToolBands);
    s.Load(GetParam().record);
    GetParam().check(s);
}

std::vector<uint8_t> Truncated()
{
    // Two sound entries of 8 bytes, cut to 15: the second header still promises 4 bytes of value,
    // but 3 remain.
    std::vector<uint8_t> r = Concat({ Entry(35, { 2 }), Entry(20, { 5 }) });
    r.pop_back(); // the last entry claims a byte that is not there
    return r;
}

INSTANTIATE_TEST_SUITE_P(Records, ToolbarSettingsDamaged,
    testing::Values(TDamagedCase { "EmptyDisabledListEnablesEveryToolbar", Entry(40, {}),
                        [](const TToolbarSettings& s) { EXPECT_TRUE(s.DisabledToolbars.empty()); } },
        TDamagedCase { "DocBarAndUnknownCodesAreNotDisabled", Entry(40, { 27, 99, 0, 5 }),
            [](const TToolbarSettings& s) { EXPECT_EQ(s.DisabledToolbars, (std::vector<int> { 4 })); } },
        TDamagedCase { "FirstCommandListWins",
            Concat({ Entry(80, { 1, cmBold }), Entry(80, { 1, cmItalic, cmUnderline }) }),
            [](const TToolbarSettings& s) { EXPECT_EQ(s.Commands[0], (std::vector<int> { cmBold })); } },
        TDamagedCase { "WidthBelowTheSmallestIsIgnored", Entry(70, { 1, 35, 2, 36, 26, 300 }),
            [](const TToolbarSettings& s) {
                // Tag 70 holds pairs of code and width. Code 1 with 35 is toolbar 0 and is
                // refused, which leaves 0 for "no width stored"; code 2 with 36 is toolbar 1 and
                // just passes.
                EXPECT_EQ(s.Widths[0], 0);
                EXPECT_EQ(s.Widths[1], 36);
                EXPECT_EQ(s.Widths[30], 0); // the Help toolbar keeps its own width
            } },
        TDamagedCase { "TruncatedLastEntryIsDropped", Truncated(),
            [](const TToolbarSettings& s) {
                // The entry before the cut still counts: 2 reads as large buttons. The rows stay
                // at the default 3 and do not become the 5 of the cut entry.
                EXPECT_EQ(s.ButtonSize, bsLarge);
                EXPECT_EQ(s.CommandRows, 3);
            } },
        TDamagedCase { "OutOfRangeBytesFallBackOrAreLimited",
            Concat({ Entry(10, { 9 }), Entry(20, { 0 }), Entry(35, { 7 }), Entry(60, { 3 }) }),
            [](const TToolbarSettings& s) {
                // Brightness 9 and row count 0 fall back to the tool bands' defaults, 1 and 3.
                // Button size 7 is limited to the largest size instead of returning to the
                // default, Normal.
                EXPECT_EQ(s.IconBrightness, 1);
                EXPECT_EQ(s.CommandRows, 3);
                EXPECT_EQ(s.ButtonSize, bsLarge);
                EXPECT_EQ(s.TooltipMode, ttAdvanced);
            } },
        TDamagedCase { "ShortScalarTagsAreSkipped",
            std::vector<uint8_t> { 35, 0, 2, 0, 2, 0, 80, 0, 2, 0, 1, 0, 20, 0, 4, 0, 2, 0, 0, 0 },
            [](const TToolbarSettings& s) {
                // The bytes are written out because Entry cannot make a two-byte value. Tags 35
                // and 80 each claim 2 bytes, too few for a number, and are passed over by that
                // length; tag 20 after them is still found and gives 2 rows.
                EXPECT_EQ(s.ButtonSize, bsNormal);
                EXPECT_FALSE(s.Commands[0].has_value());
                EXPECT_EQ(s.CommandRows, 2);
            } },
        TDamagedCase { "ComboWidthsOfTheWrongLengthAreIgnored",
            std::vector<uint8_t> { 110, 0, 8, 0, 3, 0, 0, 0, 0x1C, 0x3C, 3, 0 },
            [](const TToolbarSettings& s) { EXPECT_TRUE(s.ComboWidths.empty()); } },
        TDamagedCase { "UnknownTagsAreSkippedByTheirLength",
            Concat({ Entry(999, { 1, 2, 3 }), Entry(35, { 0 }) }),
            [](const TToolbarSettings& s) { EXPECT_EQ(s.ButtonSize, bsSmall); } },
        TDamagedCase { "SideWidthIsRaisedToTheSmallest", Entry(100, { 5 }),
            [](const TToolbarSettings& s) { EXPECT_EQ(s.SideWidth, 36); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolbarSettings, RestoreDefaultsClearsModifiedSoNothingIsWritten)
{
    TToolbarSettings s(tkToolBands);
    // Loading a record that is not empty sets Modified, which is what Reset must clear for Save to
    // return nothing.
    s.Load(Entry(35, { 2 }));
    ASSERT_TRUE(s.Modified);
    s.Reset();
    EXPECT_TRUE(s.Save().empty());
    EXPECT_EQ(s.ButtonSize, bsNormal);
}

TEST(ToolbarSettings, ComboWidthsAreReplacedAndBounded)
{
    SetToolbarDpi(96);
    TToolbarSettings s(tkToolBands);
    EXPECT_EQ(s.GetComboWidth(2, cmFont, 16, 1920), 93); // Normal, compact
    // Both calls name the same toolbar and command, so the second replaces the first and one entry
    // remains. The width read back is bounded: 5000 gives 480, and 10 gives 32.
    s.SetComboWidth(2, cmFont, 10);
    s.SetComboWidth(2, cmFont, 5000);
    ASSERT_EQ(s.ComboWidths.size(), 1u);
    EXPECT_EQ(s.GetComboWidth(2, cmFont, 16, 1920), 480);
    s.SetComboWidth(2, cmFont, 10);
    EXPECT_EQ(s.GetComboWidth(2, cmFont, 16, 1920), 32);
    // Zero is not a width: it removes the entry, so the combo box returns to its standard width.
    s.SetComboWidth(2, cmFont, 0);
    EXPECT_TRUE(s.ComboWidths.empty());
}

TEST(ToolbarMetrics, ScaleOnceByTheLogicalDpi)
{
    // 144 DPI is 1.5 times 96, so a 24-pixel image becomes 36. Were the factor applied twice, it
    // would be 54.
    SetToolbarDpi(144);
    const TToolbarMetrics m = ComputeToolbarMetrics(bsNormal, true);
    EXPECT_EQ(m.image, 36);
    EXPECT_EQ(m.button, 45);
    EXPECT_EQ(m.gap, 3);
    EXPECT_EQ(m.arrow, 16);
    EXPECT_EQ(m.frame, 1);
    EXPECT_EQ(m.margin, 3);
    EXPECT_EQ(m.smallGlyph, 36);
    // Puts the shared DPI back for the tests that follow, as well as for the small sizes below.
    SetToolbarDpi(96);
    const TToolbarMetrics small = ComputeToolbarMetrics(bsSmall, false);
    EXPECT_EQ(small.image, 20);
    EXPECT_EQ(small.button, 28);
    EXPECT_EQ(small.gap, 4);
    EXPECT_EQ(small.arrow, 10);
}

TEST(ToolbarTables, CodesAndNames)
{
    EXPECT_EQ(ToolbarCodeToIndex(28), 13);
    EXPECT_EQ(ToolbarCodeToIndex(0), kNoToolbar);
    EXPECT_EQ(ToolbarCodeToIndex(33), kNoToolbar);
    EXPECT_EQ(ToolbarOneLineName(15), "Header & Footer");
    // Codes do not follow the index order (index 13 has code 28), so each toolbar is taken to its
    // code and back; two toolbars sharing a code would fail here.
    for (int i = 0; i < kToolbarCount; ++i)
        EXPECT_EQ(ToolbarCodeToIndex(ToolbarIndexToCode(i)), i);
    EXPECT_EQ(DefaultToolbarCommands(0).size(), 22u);
    EXPECT_EQ(ImageAlias(cmClosePrintPreview), cmCloseHeaderFooter);
}

} // namespace
} // namespace vel
