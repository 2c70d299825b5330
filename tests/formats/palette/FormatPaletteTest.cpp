// The Format Palette as the program reads it: the built-in palette's items and their formats through
// the RTF reader, the user's saved copy (the "FormatPalette" setting) with its fallback when the
// saved text is damaged, and the item rules (names, moves, the brush-format test).
#include "formats/palette/FormatPalette.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/styles/StyleList.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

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
        FreeFormatPalette();
        SetSettingsStorage(nullptr);
        EngineTest::TearDown();
    }
    // The settings as the program reads them at start-up, holding the palette text.
    static void StartWithSaved(std::string_view rtf)
    {
        TIniFile out({}, true);
        out.OpenSection("General");
        out.WriteString("FormatPalette", rtf);
        SetSettingsStorage(TIniFile::FromBytes(out.FileBytes()));
    }
};

struct TBuiltInItem {
    int32_t index;
    const char16_t* name;
    int slot;
    int32_t value;
};

class BuiltInPaletteTest : public FormatPaletteTest, public ::testing::WithParamInterface<TBuiltInItem> { };

// Each item sets its own slots and leaves the others unset, so it changes nothing else.
TEST_P(BuiltInPaletteTest, ItemCarriesItsFormatAlone)
{
    TFormatPalette& palette = FormatPalette();
    ASSERT_EQ(palette.Count(), 22);
    EXPECT_TRUE(palette.IsDefault());
    EXPECT_FALSE(palette.Modified());
    const TStyle* item = palette.Item(GetParam().index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, GetParam().name);
    if (GetParam().slot >= 0) {
        EXPECT_EQ(item->CharFormat[GetParam().slot], GetParam().value);
    }
    for (const int slot : { csSize, csBold, csItalic, csUnderline, csColor, csSpacing, csShadow, csEmboss }) {
        // Bold Italic and Bold Red set bold too, Internet Address its colour too.
        const bool alsoSet = (slot == csBold && (GetParam().index == 4 || GetParam().index == 5))
            || (slot == csColor && GetParam().index == 17);
        if (slot != GetParam().slot && !alsoSet) {
            EXPECT_EQ(item->CharFormat[slot], kUnset32) << "slot " << slot;
        }
    }
}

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
        ASSERT_NE(item->CharFormat[csFont], kUnset32) << index;
        EXPECT_EQ(FontManager()->Font(item->CharFormat.Font())->Name, font);
    }
    EXPECT_EQ(palette.Item(1)->CharFormat[csFont], kUnset32);
}

struct TDamagedCase {
    const char* name;
    const char* rtf;
};

class DamagedPaletteTest : public FormatPaletteTest, public ::testing::WithParamInterface<TDamagedCase> { };

// A saved palette that does not load gives the built-in one, unchanged, so nothing is written back.
TEST_P(DamagedPaletteTest, GivesTheBuiltInPalette)
{
    StartWithSaved(GetParam().rtf);
    TFormatPalette& palette = FormatPalette();
    EXPECT_EQ(palette.Count(), 22);
    EXPECT_TRUE(palette.IsDefault());
    EXPECT_FALSE(palette.Modified());
}

INSTANTIATE_TEST_SUITE_P(Saved, DamagedPaletteTest,
    ::testing::Values(TDamagedCase { "NotRtf", "Bold;Italic;Underline" },
        TDamagedCase { "Binary", "\x01\x02\xff\xfe{\\" }, TDamagedCase { "BraceOnly", "{" },
        TDamagedCase { "RtfWithoutText", "{\\rtf1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatPaletteTest, SavedPaletteRoundTripsAndStaysMarkedChanged)
{
    TFormatPalette& palette = FormatPalette();
    TCharFormat big;
    ClearCharFormat(big);
    big[csSize] = 144;
    big[csBold] = 1;
    const int32_t added = palette.Add(&big);
    palette.Item(added)->HotKey = 0x0441;
    palette.Move(added, -1);
    const std::string rtf = palette.SaveToRtf();
    ASSERT_FALSE(rtf.empty());
    EXPECT_EQ(rtf.find('\n'), std::string::npos);

    StartWithSaved(rtf);
    FreeFormatPalette();
    TFormatPalette& again = FormatPalette();
    ASSERT_EQ(again.Count(), 23);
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
    palette.Delete(23);
    EXPECT_EQ(palette.Item(palette.Add(nullptr))->Name, u"Format 1");

    EXPECT_NE(palette.CheckName(3, u"bold").find("already includes a format with the \"bold\" name"),
        std::string::npos);
    EXPECT_EQ(palette.CheckName(2, u"BOLD"), "");
    EXPECT_NE(palette.CheckName(2, u""), "");
    EXPECT_NE(
        palette.CheckName(2, std::u16string(256, u'x')).find("cannot be longer than 255"), std::string::npos);
    EXPECT_EQ(palette.CheckName(2, std::u16string(255, u'x')), "");
}

TEST_F(FormatPaletteTest, MovesStopAtTheEndsAndKeepEachItemWhole)
{
    TFormatPalette& palette = FormatPalette();
    EXPECT_FALSE(palette.Move(1, -1));
    EXPECT_FALSE(palette.Move(22, 1));
    ASSERT_TRUE(palette.Move(2, 1));
    EXPECT_EQ(palette.Item(3)->Name, u"Bold");
    EXPECT_EQ(palette.Item(3)->CharFormat[csBold], 1);
    EXPECT_EQ(palette.Item(2)->Name, u"Italic");
    EXPECT_EQ(palette.Item(2)->CharFormat[csBold], kUnset32);
    EXPECT_EQ(palette.Item(3)->ParFormat.Get(ppStyle), 3);
    EXPECT_TRUE(palette.Modified());
}

TEST_F(FormatPaletteTest, BrushFormatIgnoresStyleAndList)
{
    TFormatPalette& palette = FormatPalette();
    const TStyle* bold = palette.Item(2);
    TParFormat par = bold->ParFormat;
    par.Set(ppStyle, 7);
    EXPECT_TRUE(palette.IsBrushFormat(2, bold->CharFormat, par));
    EXPECT_FALSE(palette.IsBrushFormat(3, bold->CharFormat, par));
    par.Set(ppLeftIndent, 720);
    EXPECT_FALSE(palette.IsBrushFormat(2, bold->CharFormat, par));
}

} // namespace
} // namespace vel::test
