#include "platform/graphics/FontFace.h"
#include "platform/graphics/FixedMetricsFace.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace vel {
namespace {

namespace fs = std::filesystem;

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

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

// Text asks for the pairs of one first character at a time, which a face works out on request; they
// are the same as the pairs of the whole table, whichever is asked first.
TEST(FontFaceTest, PairsAskedPerCharacterAreThoseOfTheWholeTable)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "kerning-per-character";
    fs::create_directories(folder);
    const fs::path file = folder / "sans.ttf";
    fs::copy_file(kSans, file, fs::copy_options::overwrite_existing);
    auto fresh = LoadFontFace(file, 0); // nothing asked of it yet
    ASSERT_TRUE(fresh);
    const std::u16string firsts = u"AVTo\u00C4 y";
    std::vector<std::vector<TDesignKernPair>> asked;
    for (char16_t first : firsts) {
        const auto pairs = fresh->KerningPairsAfter(first);
        asked.emplace_back(pairs.begin(), pairs.end());
    }
    EXPECT_FALSE(asked[0].empty());
    const auto& whole = fresh->KerningPairs();
    for (size_t i = 0; i < firsts.size(); ++i) {
        std::vector<TDesignKernPair> expected;
        std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
            [&](const TDesignKernPair& p) { return p.first == firsts[i]; });
        ASSERT_EQ(asked[i].size(), expected.size()) << char(firsts[i]);
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(asked[i][k].second, expected[k].second);
            EXPECT_EQ(asked[i][k].amount, expected[k].amount);
        }
    }
    EXPECT_EQ(Kern(*fresh, u'A', u'V'), Kern(*LoadFontFace(kSans, 0), u'A', u'V'));
    // Characters beyond the kerned ones have no pairs.
    EXPECT_TRUE(fresh->KerningPairsAfter(u'\u4E00').empty());
    fs::remove_all(folder);
}

// A font file rewritten or replaced while its face is still held is read again, not served from
// what the old file held.
TEST(FontFaceTest, AFontFileChangedSinceItWasLoadedIsReadAgain)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "face-change";
    fs::create_directories(folder);
    const fs::path file = folder / "face.ttf";
    fs::copy_file(kSans, file, fs::copy_options::overwrite_existing);
    auto before = LoadFontFace(file, 0);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->Family(), "Liberation Sans");
    EXPECT_EQ(LoadFontFace(file, 0), before);
    fs::copy_file(kSerif, file, fs::copy_options::overwrite_existing);
    auto after = LoadFontFace(file, 0);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Family(), "Liberation Serif");
    EXPECT_EQ(before->Family(), "Liberation Sans"); // the holder of the old face keeps it whole
    fs::remove(file);
    EXPECT_FALSE(LoadFontFace(file, 0));
    fs::remove_all(folder);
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
