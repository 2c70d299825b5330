// Subsets of font files for embedding: HarfBuzz's subsetter keeps the glyph ids of the glyphs asked
// for (so the ids drawn on the pages stay valid) and drops the rest; of a TrueType font only the
// tables a PDF reader draws with are kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vel {

// What the file of a face holds.
enum class TFontProgramKind : uint8_t { TrueType, OpenTypeCff, Unusable };

struct TFontSubset {
    TFontProgramKind Kind = TFontProgramKind::Unusable;
    std::vector<uint8_t> Data; // a TrueType file, or an OpenType file with CFF outlines
    bool Subsetted = false; // false: the whole face was kept (the subsetter refused it)
    std::string PostScriptName;
    // Design metrics for the font descriptor, in 1/1000 em.
    int32_t BBox[4] = { 0, 0, 1000, 1000 };
    double ItalicAngle = 0;
};

// The subset of a face with the glyphs (glyph 0 is always kept). A file that cannot be read gives a
// subset of kind Unusable.
TFontSubset CreateSubsetFont(
    const std::filesystem::path& file, int32_t faceIndex, const std::set<uint32_t>& glyphs);
// The same, told the character each glyph was drawn for: when the face's character map gives each
// glyph for its character, the subset is made by characters, which is much quicker for faces that
// map many characters; the glyphs kept are the same.
TFontSubset CreateSubsetFont(const std::filesystem::path& file, int32_t faceIndex,
    const std::set<uint32_t>& glyphs, const std::map<uint32_t, char32_t>& drawnFor);

// An sfnt file of the tables given (those the font has), in the order given, each at an offset that
// is a multiple of 4 with its checksum, and the header's search fields computed from the count.
// `version` is 0x00010000 for TrueType outlines and 'OTTO' for CFF outlines.
std::vector<uint8_t> AssembleSfnt(
    uint32_t version, const std::vector<std::string>& tags, const std::vector<std::vector<uint8_t>>& tables);

} // namespace vel
