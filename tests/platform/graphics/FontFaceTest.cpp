#include "platform/graphics/FontFace.h"
#include "platform/graphics/FixedMetricsFace.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vel {
namespace {

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

int32_t Kern(const TFontFace& f, char16_t a, char16_t b)
{
    const auto& pairs = f.KerningPairs();
    auto it = std::lower_bound(
        pairs.begin(), pairs.end(), std::make_pair(a, b), [](const TDesignKernPair& p, auto k) {
            return p.first != k.first ? p.first < k.first : p.second < k.second;
        });
    return it != pairs.end() && it->first == a && it->second == b ? it->amount : 0;
}

TEST(FontFaceTest, LoadsMetricsOfAMetricCompatibleFace)
{
    auto face = LoadFontFace(kSans, 0);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Family(), "Liberation Sans");
    const TFaceDesignMetrics& m = face->DesignMetrics();
    // The figures every layout of the common sans face relies on.
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_EQ(m.winAscent, 1854);
    EXPECT_EQ(m.winDescent, 434);
    EXPECT_EQ(m.macAscent, 1854);
    EXPECT_EQ(m.macDescent, -434);
    EXPECT_EQ(m.macLineGap, 67);
    EXPECT_EQ(face->GlyphAdvance(face->GlyphOf(U' ')), 569);
    EXPECT_EQ(face->GlyphAdvance(face->GlyphOf(U'W')), 1933);
    EXPECT_EQ(face, LoadFontFace(kSans, 0)); // cached
    EXPECT_FALSE(face->DesignMetrics().isSymbol);
}

TEST(FontFaceTest, KerningPairsComeFromThePositioningTable)
{
    auto face = LoadFontFace(kSans, 0);
    ASSERT_TRUE(face);
    const auto& pairs = face->KerningPairs();
    ASSERT_FALSE(pairs.empty());
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }));
    EXPECT_LT(Kern(*face, u'A', u'V'), 0);
    EXPECT_LT(Kern(*face, u'T', u'o'), 0);
    EXPECT_EQ(Kern(*face, u'o', u'o'), 0);
}

TEST(FontFaceTest, UnreadableFilesGiveNoFace)
{
    EXPECT_FALSE(LoadFontFace("/nonexistent/font.ttf", 0));
    EXPECT_FALSE(LoadFontFace("/etc/hostname", 0));
    EXPECT_FALSE(LoadFontFace(kSans, -1));
    EXPECT_FALSE(LoadFontFace(kSans, 7));
}

TEST(FontFaceTest, PixelMetricsRoundDesignUnits)
{
    TFixedMetricsFaceDescription desc;
    desc.advances[U'i'] = 250;
    TFontDesc f;
    f.face = MakeFixedMetricsFace(desc);
    f.emPixels = 20;
    const TFontPixelMetrics px = FontPixelMetrics(f);
    EXPECT_EQ(px.ascent, 16);
    EXPECT_EQ(px.descent, 4);
    EXPECT_EQ(px.internalLeading, 0);
    EXPECT_EQ(FontCharAdvance(f, U'i'), 5);
    EXPECT_EQ(FontCharAdvance(f, U'x'), 10);
    f.scaleX = 0.5;
    EXPECT_EQ(FontCharAdvance(f, U'x'), 5);
    // 250 units at 10 px per 1000 is 2.5 px: halves go to the even neighbour.
    f.scaleX = 1;
    f.emPixels = 10;
    EXPECT_EQ(FontCharAdvance(f, U'i'), 2);
}

} // namespace
} // namespace vel
