// Embedded fonts: subsets that keep their glyph ids, the width arrays and ToUnicode maps, and the
// sfnt files assembled from the kept tables.
#include "formats/export/pdf/PdfFonts.h"
#include "formats/export/pdf/PdfFontSubset.h"
#include "platform/graphics/FontFace.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

struct TWidthsCase {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> widths;
    const char* array;
};

class CidWidths : public ::testing::TestWithParam<TWidthsCase> { };

TEST_P(CidWidths, CompressRunsOfEqualWidths)
{
    EXPECT_EQ(CidWidthsArray(GetParam().widths), GetParam().array);
}

INSTANTIATE_TEST_SUITE_P(Cases, CidWidths,
    ::testing::Values(TWidthsCase { "Empty", {}, "[]" },
        TWidthsCase { "OneGlyph", { { 36, 667 } }, "[ 36 [667]]" },
        // Three equal widths in a row take one range; the rest of the run follows as a list.
        TWidthsCase { "EqualThenDifferent", { { 3, 500 }, { 4, 500 }, { 5, 500 }, { 6, 250 }, { 7, 300 } },
            "[ 3 5 500 6 [250 300]]" },
        // A gap in the glyph ids starts a new run.
        TWidthsCase { "Gap", { { 10, 600 }, { 11, 600 }, { 20, 278 } }, "[ 10 11 600 20 [278]]" },
        TWidthsCase { "DifferentThenEqual", { { 1, 100 }, { 2, 200 }, { 3, 200 } }, "[ 1 [100 200 200]]" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToUnicode, MapsGlyphsToTheirTextInBlocksOfAHundred)
{
    const std::string small = ToUnicodeCMap({ { 0, U'?' }, { 36, U'A' }, { 1200, U'\U0001F600' } });
    EXPECT_NE(small.find("2 beginbfchar\n<0024> <0041>\n<04b0> <d83dde00>\nendbfchar\n"), std::string::npos)
        << small;
    EXPECT_EQ(small.rfind("/CIDInit /ProcSet findresource begin\n", 0), 0u);
    EXPECT_EQ(small.substr(small.size() - 8), "\nend\nend"); // no line end after the last

    std::map<uint32_t, char32_t> many;
    for (uint32_t g = 1; g <= 150; ++g)
        many[g] = U'a';
    const std::string big = ToUnicodeCMap(many);
    EXPECT_NE(big.find("100 beginbfchar\n"), std::string::npos);
    EXPECT_NE(big.find("50 beginbfchar\n"), std::string::npos);
}

TEST(FontSubset, KeepsTheGlyphIdsOfTheGlyphsAskedForAndDropsTheRest)
{
    auto face = LoadFontFace(kSans, 0);
    ASSERT_TRUE(face);
    const uint32_t a = face->GlyphOf(U'A'), aacute = face->GlyphOf(U'\u00C1'), z = face->GlyphOf(U'z');
    // Asked by glyph id alone, with the characters the glyphs were drawn for (the quick road), and
    // with a character whose glyph is another one (back to asking by id): the same glyphs are kept.
    const std::map<uint32_t, char32_t> none, drawn { { a, U'A' }, { aacute, U'\u00C1' } },
        misleading { { a, U'B' }, { aacute, U'\u00C1' } };
    for (const auto* drawnFor : { &none, &drawn, &misleading }) {
        SCOPED_TRACE(drawnFor == &none ? "by id" : drawnFor == &drawn ? "by character" : "misleading");
        const TFontSubset subset = CreateSubsetFont(kSans, 0, { a, aacute }, *drawnFor);
        ASSERT_EQ(subset.Kind, TFontProgramKind::TrueType);
        EXPECT_TRUE(subset.Subsetted);
        EXPECT_EQ(subset.PostScriptName, "LiberationSans");
        EXPECT_LT(subset.Data.size(), 60000u); // the whole face is about 400 KB

        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(subset.Data.data()),
            unsigned(subset.Data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(hbFace);
        hb_glyph_extents_t extents {};
        EXPECT_GT(hb_face_get_glyph_count(hbFace), std::max(a, aacute));
        for (uint32_t kept : { a, aacute }) {
            extents = {};
            EXPECT_TRUE(hb_font_get_glyph_extents(font, kept, &extents));
            EXPECT_GT(extents.width, 0) << kept;
        }
        extents = {};
        hb_font_get_glyph_extents(font, z, &extents);
        EXPECT_EQ(extents.width, 0) << "a glyph not asked for keeps no outline";
        // Only the tables a reader draws with.
        hb_tag_t tags[32];
        unsigned count = 32;
        hb_face_get_table_tags(hbFace, 0, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            char tag[5] = {};
            hb_tag_to_string(tags[i], tag);
            EXPECT_NE(
                std::string("cmap cvt  fpgm glyf head hhea hmtx loca maxp prep").find(tag), std::string::npos)
                << tag;
        }
        hb_font_destroy(font);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }
}

// Faces are kept open between documents; a font file rewritten or replaced since is read again.
TEST(FontSubset, AFontFileChangedBetweenDocumentsIsReadAgain)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "subset-font-change";
    fs::create_directories(folder);
    const fs::path file = folder / "face.ttf";
    fs::copy_file(kSerif, file, fs::copy_options::overwrite_existing);
    EXPECT_EQ(CreateSubsetFont(file, 0, { 36 }).PostScriptName, "LiberationSerif");
    fs::copy_file(kSans, file, fs::copy_options::overwrite_existing); // rewritten in place
    EXPECT_EQ(CreateSubsetFont(file, 0, { 36 }).PostScriptName, "LiberationSans");
    const fs::path other = folder / "other.ttf";
    fs::copy_file(kSerif, other, fs::copy_options::overwrite_existing);
    fs::rename(other, file); // replaced by another file
    EXPECT_EQ(CreateSubsetFont(file, 0, { 36 }).PostScriptName, "LiberationSerif");
    fs::remove(file);
    EXPECT_EQ(CreateSubsetFont(file, 0, { 36 }).Kind, TFontProgramKind::Unusable);
    fs::remove_all(folder);
}

TEST(FontSubset, AFileThatIsNoFontGivesNothingToEmbed)
{
    EXPECT_EQ(CreateSubsetFont("/nonexistent/font.ttf", 0, { 1 }).Kind, TFontProgramKind::Unusable);
}

TEST(FontSubset, AssembledFilesAlignTablesAndComputeTheSearchFields)
{
    const std::vector<uint8_t> sfnt = AssembleSfnt(0x00010000, { "cmap", "glyf", "head" },
        { std::vector<uint8_t>(5, 1), std::vector<uint8_t>(8, 2), std::vector<uint8_t>(3, 3) });
    auto u16 = [&](size_t at) { return sfnt[at] << 8 | sfnt[at + 1]; };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)); };
    EXPECT_EQ(u32(0), 0x00010000u);
    EXPECT_EQ(u16(4), 3); // numTables
    EXPECT_EQ(u16(6), 32); // searchRange: 16 x 2
    EXPECT_EQ(u16(8), 1); // entrySelector
    EXPECT_EQ(u16(10), 16); // rangeShift: 16 x 3 - 32
    const size_t headerEnd = 12 + 3 * 16;
    EXPECT_EQ(u32(12 + 8), headerEnd);
    EXPECT_EQ(u32(28 + 8), headerEnd + 8); // 5 bytes padded to 8
    EXPECT_EQ(u32(44 + 8), headerEnd + 16);
    EXPECT_EQ(u32(12 + 4), 0x01010101u + 0x01000000u); // checksum of 01 01 01 01 | 01 00 00 00
    EXPECT_EQ(sfnt.size(), headerEnd + 8 + 8 + 4);
}

} // namespace
} // namespace vel
