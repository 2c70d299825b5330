// The Format Palette as the program reads it: the built-in palette's items and their formats through
// the RTF reader, the user's saved copy (the "FormatPalette" setting) with its fallback when the
// saved text is damaged, the item rules (names, moves, the brush-format test), and the items drawn
// through the palette's own document (their looks, sizes and frames, checked in the pixels).
#include "formats/palette/FormatPalette.h"
#include "TestPaths.h"
#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/Par.h"
#include "document/styles/StyleList.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace vel::test {
namespace {

// Gives each test a fresh start: the palette is one shared object that FormatPalette() builds from
// the settings on demand and keeps until FreeFormatPalette(), so a leftover palette or saved text
// would leak into the next test.
class FormatPaletteTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetSettingsStorage(nullptr);
        FreeFormatPalette();
    }
    void TearDown() override
    {
        // The palette and the settings go while the engine is still up; the base class comes last,
        // the reverse of SetUp().
        FreeFormatPalette();
        SetSettingsStorage(nullptr);
        EngineTest::TearDown();
    }
    // The settings as the program reads them at start-up, holding the palette text.
    static void StartWithSaved(std::string_view rtf)
    {
        // The text is written to an ini file in memory and parsed back from its bytes, so it
        // passes through the same quoting as a real setting. A palette that is already loaded is
        // not touched: call this before the first FormatPalette(), or free the palette afterwards.
        TIniFile out({}, true);
        out.OpenSection("General");
        out.WriteString("FormatPalette", rtf);
        SetSettingsStorage(TIniFile::FromBytes(out.FileBytes()));
    }
};

struct TBuiltInItem {
    // Position in the palette, counted from 1.
    int32_t index;
    const char16_t* name;
    // Slot of CharFormat that the item must set, or -1 for an item that sets none of the checked
    // slots.
    int slot;
    // In the slot's own unit: csSize counts half points, so 8pt is 16, and colours keep red in the
    // low byte, so red is 0x0000FF.
    int32_t value;
};

class BuiltInPaletteTest : public FormatPaletteTest, public ::testing::WithParamInterface<TBuiltInItem> { };

// Each item sets its own slots and leaves the others unset, so it changes nothing else.
TEST_P(BuiltInPaletteTest, ItemCarriesItsFormatAlone)
{
    TFormatPalette& palette = FormatPalette();
    // Fatal, because the parameters' positions mean nothing in a palette of another length.
    ASSERT_EQ(palette.Count(), 22);
    EXPECT_TRUE(palette.IsDefault());
    EXPECT_FALSE(palette.Modified());
    const TStyle* item = palette.Item(GetParam().index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, GetParam().name);
    // A slot of -1 must not be used as an index.
    if (GetParam().slot >= 0) {
        EXPECT_EQ(item->CharFormat[GetParam().slot], GetParam().value);
    }
    // For Bold Red (item 5, slot csColor) the loop passes over csColor as its own slot and csBold
    // as also set, and the other six must be unset. With slot -1 all eight must be unset.
    for (const int slot : { csSize, csBold, csItalic, csUnderline, csColor, csSpacing, csShadow, csEmboss }) {
        // Bold Italic and Bold Red set bold too, Internet Address its colour too.
        const bool alsoSet = (slot == csBold && (GetParam().index == 4 || GetParam().index == 5))
            || (slot == csColor && GetParam().index == 17);
        if (slot != GetParam().slot && !alsoSet) {
            EXPECT_EQ(item->CharFormat[slot], kUnset32) << "slot " << slot;
        }
    }
}

// Items 8 to 10 have their own test below, since a font slot holds a number that FontManager has
// to turn into a name.
INSTANTIATE_TEST_SUITE_P(Items, BuiltInPaletteTest,
    ::testing::Values(TBuiltInItem { 1, u"No formatting", -1, 0 }, TBuiltInItem { 2, u"Bold", csBold, 1 },
        TBuiltInItem { 4, u"Bold Italic", csItalic, 1 }, TBuiltInItem { 5, u"Bold Red", csColor, 0x0000FF },
        TBuiltInItem { 6, u"Underline", csUnderline, 1 }, TBuiltInItem { 7, u"Strikethrough", csStrike, 1 },
        TBuiltInItem { 11, u"Font Size 8pt", csSize, 16 }, TBuiltInItem { 14, u"Font Size 14pt", csSize, 28 },
        TBuiltInItem { 15, u"Condensed", csSpacing, -25 }, TBuiltInItem { 16, u"Expanded", csSpacing, 25 },
        TBuiltInItem { 17, u"Internet Address", csUnderline, 1 }, TBuiltInItem { 18, u"Shadow", csShadow, 1 },
        TBuiltInItem { 19, u"Outline", csOutline, 1 }, TBuiltInItem { 21, u"Embossed", csEmboss, 1 },
        TBuiltInItem { 22, u"Engraved", csEngrave, 1 }));

TEST_F(FormatPaletteTest, FontItemsNameTheirFonts)
{
    TFormatPalette& palette = FormatPalette();
    for (const auto& [index, font] :
        { std::pair { 8, u"Arial" }, std::pair { 9, u"Verdana" }, std::pair { 10, u"Times New Roman" } }) {
        const TStyle* item = palette.Item(index);
        // Checked first because an unset slot is no font number to look up.
        ASSERT_NE(item->CharFormat[csFont], kUnset32) << index;
        EXPECT_EQ(FontManager()->Font(item->CharFormat.Font())->Name, font);
    }
    EXPECT_EQ(palette.Item(1)->CharFormat[csFont], kUnset32);
}

struct TDamagedCase {
    const char* name;
    // Converted to a string_view from a C string, so a case ends at its first zero byte and cannot
    // contain one.
    const char* rtf;
};

class DamagedPaletteTest : public FormatPaletteTest, public ::testing::WithParamInterface<TDamagedCase> { };

// A saved palette that does not load gives the built-in one, unchanged, so nothing is written back.
TEST_P(DamagedPaletteTest, GivesTheBuiltInPalette)
{
    // Works without freeing anything because SetUp() left no palette loaded; the next line does
    // the reading.
    StartWithSaved(GetParam().rtf);
    TFormatPalette& palette = FormatPalette();
    EXPECT_EQ(palette.Count(), 22);
    EXPECT_TRUE(palette.IsDefault());
    EXPECT_FALSE(palette.Modified());
}

// BraceOnly and RtfWithoutText open a group that never closes. The names become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Saved, DamagedPaletteTest,
    ::testing::Values(TDamagedCase { "NotRtf", "Bold;Italic;Underline" },
        TDamagedCase { "Binary", "\x01\x02\xff\xfe{\\" }, TDamagedCase { "BraceOnly", "{" },
        TDamagedCase { "RtfWithoutText", "{\\rtf1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatPaletteTest, SavedPaletteRoundTripsAndStaysMarkedChanged)
{
    TFormatPalette& palette = FormatPalette();
    TCharFormat big;
    // Unsets the slots first, so that the item carries only the size and bold set below; 144 half
    // points are 72 points.
    ClearCharFormat(big);
    big[csSize] = 144;
    big[csBold] = 1;
    // New items go to the end, so this is 23, after the 22 built-in ones.
    const int32_t added = palette.Add(&big);
    palette.Item(added)->HotKey = 0x0441;
    // The new item goes to 22 and Engraved to 23. From here on the number in added stands for
    // Engraved, which is why the checks below use fixed positions.
    palette.Move(added, -1);
    const std::string rtf = palette.SaveToRtf();
    ASSERT_FALSE(rtf.empty());
    // An ini value takes a single line, so a line break would cut the saved palette short.
    EXPECT_EQ(rtf.find('\n'), std::string::npos);

    StartWithSaved(rtf);
    // Ends the life of the object behind the palette reference, which must not be used after this.
    // The RTF text is a separate string and survives.
    FreeFormatPalette();
    TFormatPalette& again = FormatPalette();
    ASSERT_EQ(again.Count(), 23);
    // Nothing was edited since loading: a palette that came from the settings counts as modified
    // from the start, while the built-in one does not.
    EXPECT_TRUE(again.Modified());
    EXPECT_FALSE(again.IsDefault());
    const TStyle* moved = again.Item(22);
    EXPECT_EQ(moved->Name, u"Format 1");
    EXPECT_EQ(moved->CharFormat[csSize], 144);
    EXPECT_EQ(moved->CharFormat[csBold], 1);
    EXPECT_EQ(moved->HotKey, 0x0441u);
    EXPECT_EQ(again.FindByHotKey(0x0441), 22);
    EXPECT_EQ(again.Item(23)->Name, u"Engraved");
}

TEST_F(FormatPaletteTest, NamesFollowTheRules)
{
    TFormatPalette& palette = FormatPalette();
    EXPECT_EQ(palette.Item(palette.Add(nullptr))->Name, u"Format 1");
    EXPECT_EQ(palette.Item(palette.Add(nullptr))->Name, u"Format 2");
    // Removes Format 1, and Format 2 moves down to 23. The next name takes the lowest free number,
    // so it is Format 1 again and not Format 3.
    palette.Delete(23);
    EXPECT_EQ(palette.Item(palette.Add(nullptr))->Name, u"Format 1");

    // CheckName() returns the message to show, or an empty string when the name will do. Case is
    // ignored in the comparison, and the message quotes the name as typed.
    EXPECT_NE(palette.CheckName(3, u"bold").find("already includes a format with the \"bold\" name"),
        std::string::npos);
    // Item 2 is Bold itself; an item does not clash with its own name.
    EXPECT_EQ(palette.CheckName(2, u"BOLD"), "");
    EXPECT_NE(palette.CheckName(2, u""), "");
    EXPECT_NE(
        palette.CheckName(2, std::u16string(256, u'x')).find("cannot be longer than 255"), std::string::npos);
    EXPECT_EQ(palette.CheckName(2, std::u16string(255, u'x')), "");
}

TEST_F(FormatPaletteTest, MovesStopAtTheEndsAndKeepEachItemWhole)
{
    TFormatPalette& palette = FormatPalette();
    // At either end Move() returns false.
    EXPECT_FALSE(palette.Move(1, -1));
    EXPECT_FALSE(palette.Move(22, 1));
    ASSERT_TRUE(palette.Move(2, 1));
    EXPECT_EQ(palette.Item(3)->Name, u"Bold");
    EXPECT_EQ(palette.Item(3)->CharFormat[csBold], 1);
    EXPECT_EQ(palette.Item(2)->Name, u"Italic");
    EXPECT_EQ(palette.Item(2)->CharFormat[csBold], kUnset32);
    // An item's ppStyle equals its position, so a move has to renumber the items as well as
    // reorder them.
    EXPECT_EQ(palette.Item(3)->ParFormat.Get(ppStyle), 3);
    EXPECT_TRUE(palette.Modified());
}

TEST_F(FormatPaletteTest, BrushFormatIgnoresStyleAndList)
{
    TFormatPalette& palette = FormatPalette();
    const TStyle* bold = palette.Item(2);
    TParFormat par = bold->ParFormat;
    // A paragraph in a document has a style number of its own, which must not stop the match.
    par.Set(ppStyle, 7);
    EXPECT_TRUE(palette.IsBrushFormat(2, bold->CharFormat, par));
    EXPECT_FALSE(palette.IsBrushFormat(3, bold->CharFormat, par));
    // Bold sets no such indent, so a real paragraph property does break the match.
    par.Set(ppLeftIndent, 720);
    EXPECT_FALSE(palette.IsBrushFormat(2, bold->CharFormat, par));
}

// ---- drawing

constexpr int32_t kItemWidth = 200;
// With this height the middle row is 14, and the area inside the 3-pixel frames is rows 3 to 24.
constexpr int32_t kItemHeight = 28;

// Drops the top byte and leaves 0xRRGGBB. Pixels thus have red in the high byte, the opposite of
// the colours in formats.
uint32_t Rgb(uint32_t pixel)
{
    return pixel & 0xFFFFFFu;
}

bool IsRed(uint32_t pixel)
{
    // The limits leave room for slight blending but reject the pale edges of smoothed letters:
    // 0xFF0000 passes, 0xFF8080 does not.
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r >= 200 && g <= 60 && b <= 60;
}

// Inside the frames, where the sample is painted.
int CountInside(const TBitmap& bitmap, const std::function<bool(uint32_t)>& test)
{
    int count = 0;
    for (int32_t y = 3; y < bitmap.Height() - 3; ++y)
        for (int32_t x = 3; x < bitmap.Width() - 3; ++x)
            count += test(bitmap.Pixel(x, y)) ? 1 : 0;
    return count;
}

// The rows inside the frames that hold anything but the page colour.
int InkHeight(const TBitmap& bitmap)
{
    int top = -1, bottom = -1;
    for (int32_t y = 3; y < bitmap.Height() - 3; ++y)
        for (int32_t x = 3; x < bitmap.Width() - 3; ++x)
            if (Rgb(bitmap.Pixel(x, y)) != 0xFFFFFF) {
                // The top is set once, the bottom by each later row with ink. The break leaves
                // only the inner loop, as one pixel settles a row.
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    // Both ends count: rows 8 to 17 give 10. A blank item gives 0.
    return top < 0 ? 0 : bottom - top + 1;
}

// The runs of red pixels across the middle row, as (first x, width).
std::vector<std::pair<int, int>> RedRunsAcrossTheMiddle(const TBitmap& bitmap)
{
    std::vector<std::pair<int, int>> runs;
    const int32_t y = bitmap.Height() / 2;
    // Goes over the full width, frames included, unlike the two helpers above.
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
        if (!IsRed(bitmap.Pixel(x, y)))
            continue;
        // A run grows only if it ends right at x: (0, 2) becomes (0, 3) at x = 2. After a gap a
        // new run starts.
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({ x, 1 });
    }
    return runs;
}

// A palette read from a palette file: items with a colour, shading, a border, sizes beyond the
// sample's range and a symbol font.
class PaletteDrawingTest : public FormatPaletteTest {
protected:
    void SetUp() override
    {
        FormatPaletteTest::SetUp();
        std::ifstream in(
            std::filesystem::path(VEL_SOURCE_DIR) / "tests/formats/palette/data/palette-looks.rtf",
            std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened gives an empty string. A fatal failure in SetUp() makes the
        // test body be skipped.
        ASSERT_FALSE(rtf.empty());
        ASSERT_TRUE(FormatPalette().LoadFromRtf(rtf));
        ASSERT_EQ(FormatPalette().Count(), 8);
    }
    static int32_t Named(std::u16string_view name)
    {
        for (int32_t i = 1; i <= FormatPalette().Count(); ++i)
            if (FormatPalette().Item(i)->Name == name)
                return i;
        // The ASSERT macros need a function returning void, so the failure is recorded here and -1
        // returned.
        ADD_FAILURE() << "no item " << Utf16ToUtf8(name);
        return -1;
    }
    static std::unique_ptr<TBitmap> Draw(int32_t item, const TPaletteEntryLook& look = {})
    {
        auto bitmap = std::make_unique<TBitmap>(kItemWidth, kItemHeight);
        TCairoCanvas canvas(*bitmap);
        FormatPalette().DrawEntry(item, canvas, TRect::FromBox(0, 0, kItemWidth, kItemHeight), look);
        // Cairo may hold back drawing, so it is flushed before the pixels are read directly.
        canvas.Flush();
        return bitmap;
    }
};

TEST_F(PaletteDrawingTest, ItemsShowTheirOwnColourShadingAndBorder)
{
    const auto plain = Draw(Named(u"Plain"));
    EXPECT_GT(CountInside(*plain, [](uint32_t p) { return Rgb(p) == 0; }), 20) << "no text drawn";
    EXPECT_EQ(CountInside(*plain, IsRed), 0);
    // Ten pixels from the right edge at mid height lies beyond the text, so it shows the bare
    // background; the shading check below uses the same point.
    EXPECT_EQ(Rgb(plain->Pixel(kItemWidth - 10, kItemHeight / 2)), 0xFFFFFFu);

    const auto red = Draw(Named(u"Bold Red"));
    EXPECT_GT(CountInside(*red, IsRed), 40);

    // The shading fills the paragraph across the item, beyond the text.
    const auto shaded = Draw(Named(u"Shaded"));
    EXPECT_EQ(Rgb(shaded->Pixel(kItemWidth - 10, kItemHeight / 2)), 0xFFFF00u);

    // The bottom border runs across the item under the text.
    const auto bordered = Draw(Named(u"Bordered"));
    ASSERT_GT(FormatPalette().Item(Named(u"Bordered"))->ParFormat.Get(ppBorders), 0);
    int longest = 0;
    for (int32_t y = 3; y < kItemHeight - 3; ++y) {
        int green = 0;
        for (int32_t x = 3; x < kItemWidth - 3; ++x)
            green += Rgb(bordered->Pixel(x, y)) == 0x008000u ? 1 : 0;
        // Keeps the most green pixels found in one row. Only a line across the item can pass 100;
        // green letters would not.
        longest = std::max(longest, green);
    }
    EXPECT_GT(longest, kItemWidth / 2);
}

TEST_F(PaletteDrawingTest, SizesStayInTheSampleRangeAndSymbolFontsGiveWayToTheDefaultFont)
{
    // 72 points is drawn at 14 points; 10 points stays smaller.
    const int huge = InkHeight(*Draw(Named(u"Size A")));
    const int fourteen = InkHeight(*Draw(Named(u"Size B")));
    const int ten = InkHeight(*Draw(Named(u"Size C")));
    EXPECT_EQ(huge, fourteen);
    EXPECT_GT(fourteen, ten);
    EXPECT_GT(FormatPalette().MeasureEntry(Named(u"Size B"), u""),
        FormatPalette().MeasureEntry(Named(u"Size C"), u""));

    // The same name without a font looks the same.
    const int32_t symbol = Named(u"Symbol font");
    ASSERT_TRUE(FontManager()->IsSymbolFont(FormatPalette().Item(symbol)->CharFormat.Font()));
    const int32_t blank = FormatPalette().Add(nullptr);
    // The sample shows the item's name, so both must have the same one for the pixels to agree.
    FormatPalette().Rename(blank, u"Symbol font");
    const auto drawn = Draw(symbol);
    const auto plain = Draw(blank);
    int differing = 0;
    for (int32_t y = 0; y < kItemHeight; ++y)
        for (int32_t x = 0; x < kItemWidth; ++x)
            differing += drawn->Pixel(x, y) != plain->Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(PaletteDrawingTest, MeasuredWidthCoversTheSampleAndItsHotKey)
{
    const int32_t plain = Named(u"Plain");
    const int32_t width = FormatPalette().MeasureEntry(plain, u"");
    EXPECT_GT(width, 20);
    EXPECT_LT(width, kItemWidth);
    EXPECT_GT(FormatPalette().MeasureEntry(plain, u"Ctrl+Shift+P"), width + 40);
    // The sample's ink ends inside the measured width.
    const auto drawn = Draw(plain);
    int last = 0;
    for (int32_t y = 3; y < kItemHeight - 3; ++y)
        for (int32_t x = 3; x < kItemWidth - 3; ++x)
            if (Rgb(drawn->Pixel(x, y)) == 0)
                last = std::max(last, int(x));
    // For a width of 60 the last black pixel must lie from 31 to 63, so a measurement far too wide
    // fails as well as one too narrow.
    EXPECT_GT(last, width / 2);
    EXPECT_LE(last, width + 3);
}

// In a dark colour mode the sample lies on the dark page with light automatic text; a set colour
// stays itself.
TEST_F(PaletteDrawingTest, DarkColourModeDrawsOnTheDarkPage)
{
    TColorScheme dark;
    // Both colours are greys, the same in either byte order, so they can be compared with pixels
    // directly.
    dark.Colors[seAutoText] = 0xFFFFFF;
    dark.Colors[sePageBackground] = 0x202020;
    ColorManager()->ApplyColorMode(dark);
    const auto plain = Draw(Named(u"Plain"));
    EXPECT_EQ(Rgb(plain->Pixel(kItemWidth - 10, kItemHeight / 2)), 0x202020u);
    EXPECT_GT(CountInside(*plain, [](uint32_t p) { return Rgb(p) == 0xFFFFFF; }), 20) << "no light text";
    EXPECT_EQ(CountInside(*plain, [](uint32_t p) { return Rgb(p) == 0; }), 0);
    EXPECT_GT(CountInside(*Draw(Named(u"Bold Red")), IsRed), 40);
    // The colour manager is shared, so the default scheme is put back. The EXPECT checks above do
    // not end the test when they fail, so this line is still reached.
    ColorManager()->ApplyColorMode(TColorScheme());
}

struct TFrameCase {
    const char* name;
    bool brush;
    bool edited;
    // Asks for the highlight frame, which gives way to the red one when the item is also the brush
    // format or being edited.
    bool selected;
    bool red; // the thick red frame, once
    bool blue; // the highlight frame
};

class PaletteFrameTest : public PaletteDrawingTest, public ::testing::WithParamInterface<TFrameCase> { };

TEST_P(PaletteFrameTest, FramesShowOnce)
{
    const int32_t item = Named(u"Plain");
    TPaletteEntryLook look;
    look.BrushFormat = GetParam().brush;
    look.Selected = GetParam().selected;
    std::unique_ptr<TBitmap> drawn;
    if (GetParam().edited) {
        // The item counts as edited only while this object lives, so the drawing has to happen
        // inside the block.
        const TPaletteEditScope editing(item);
        EXPECT_EQ(FormatPalette().EditedItem(), item);
        drawn = Draw(item, look);
        // Only the edited item is framed.
        EXPECT_TRUE(RedRunsAcrossTheMiddle(*Draw(Named(u"Shaded"))).empty());
    } else {
        drawn = Draw(item, look);
    }
    // Positions start at 1, so 0 means that no item is being edited.
    EXPECT_EQ(FormatPalette().EditedItem(), 0);
    const auto runs = RedRunsAcrossTheMiddle(*drawn);
    if (GetParam().red) {
        ASSERT_EQ(runs.size(), 2u);
        // The row crosses the frame's sides at columns 0 to 2 and 197 to 199. A second frame drawn
        // inside the first would widen these runs or add more.
        EXPECT_EQ(runs[0], std::make_pair(0, 3));
        EXPECT_EQ(runs[1], std::make_pair(kItemWidth - 3, 3));
    } else {
        EXPECT_TRUE(runs.empty());
    }
    // Column 1 lies within the left side of either frame, so it shows which one was drawn.
    EXPECT_EQ(Rgb(drawn->Pixel(1, kItemHeight / 2)) == 0x0000FFu, GetParam().blue);
}

INSTANTIATE_TEST_SUITE_P(Looks, PaletteFrameTest,
    ::testing::Values(TFrameCase { "Plain", false, false, false, false, false },
        TFrameCase { "Selected", false, false, true, false, true },
        TFrameCase { "Brush", true, false, false, true, false },
        TFrameCase { "BrushSelected", true, false, true, true, false },
        TFrameCase { "Edited", false, true, false, true, false },
        TFrameCase { "EditedSelected", false, true, true, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaletteDrawingTest, SavedPaletteKeepsTheItemsAndNoSample)
{
    // Drawn first because the sample passes through the palette's own document, the one that is
    // then saved.
    Draw(Named(u"Bold Red"));
    const std::string rtf = FormatPalette().SaveToRtf();
    // A separate object, so the shared palette plays no part in what is read back.
    TFormatPalette again;
    ASSERT_TRUE(again.LoadFromRtf(rtf));
    EXPECT_EQ(again.Count(), 8);
    EXPECT_EQ(again.Item(2)->CharFormat[csColor], 0x0000FF);
    ASSERT_NE(again.Doc().ParAt(0), nullptr);
    // One character is too few for a sample name, so no drawn text was saved.
    EXPECT_EQ(again.Doc().ParAt(0)->CharCount, 1);
}

} // namespace
} // namespace vel::test
