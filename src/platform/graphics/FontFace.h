// TFontFace: one loaded font face (a font file and its index) and TFontDesc, the description of a
// font at a size that a canvas selects to draw text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;

namespace vel {

// Metrics of a face in its design units, taken from its tables (head, hhea, OS/2, post).
struct TFaceDesignMetrics {
    int32_t unitsPerEm = 1000;
    // The platform font metrics: ascent and descent of the character cell (OS/2 win values).
    int32_t winAscent = 0;
    int32_t winDescent = 0; // positive, below the baseline
    // The "Mac" metrics (hhea): ascender, descender (negative below the baseline) and line gap.
    int32_t macAscent = 0;
    int32_t macDescent = 0;
    int32_t macLineGap = 0;
    int32_t typoLineGap = 0;
    int32_t avgCharWidth = 0; // OS/2 xAvgCharWidth
    int32_t maxAdvance = 0;
    int32_t weight = 400;
    bool italic = false;
    bool fixedPitch = false;
    bool isSymbol = false; // the face's cmap is the symbol encoding (3, 0)
    int32_t underlinePosition = 0; // negative below the baseline
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutSize = 0;
    uint16_t firstChar = 0;
    uint16_t lastChar = 0;
    uint16_t defaultChar = 0;
    uint16_t breakChar = 32;
};

// A kerning pair in design units.
struct TDesignKernPair {
    char16_t first;
    char16_t second;
    int32_t amount;
};

// One face. Faces are shared (std::shared_ptr) by the font manager, its shared fonts and the
// canvases that draw with them; they are immutable after loading except for their lazy caches.
class TFontFace {
public:
    virtual ~TFontFace() = default;

    // The family name the face reports, and where it came from (empty for built-in test faces).
    virtual const std::string& Family() const = 0;
    virtual const std::string& Style() const = 0;
    virtual const std::filesystem::path& File() const = 0;
    virtual int32_t FaceIndex() const = 0;

    virtual const TFaceDesignMetrics& DesignMetrics() const = 0;
    // The glyph of a character (0 when the face lacks it).
    virtual uint32_t GlyphOf(char32_t ch) const = 0;
    // The advance of a glyph in design units.
    virtual int32_t GlyphAdvance(uint32_t glyph) const = 0;
    // The face's kerning pairs for characters of the Basic Multilingual Plane that it maps, sorted by
    // first and then second character (both unsigned); computed once and kept.
    virtual const std::vector<TDesignKernPair>& KerningPairs() const = 0;
    // The pairs of KerningPairs() that start with `first`, sorted by second character. Text asks for
    // these one character at a time, so a face may work out only the characters it is asked for
    // (and keep them); the default takes them from the whole table.
    virtual std::span<const TDesignKernPair> KerningPairsAfter(char16_t first) const;
    // The Cairo face that draws the glyphs.
    virtual cairo_font_face_t* CairoFace() const = 0;
    // True when the face has this glyph outline available for drawing (false for missing glyphs).
    bool HasChar(char32_t ch) const { return GlyphOf(ch) != 0; }
    // The characters the face's character map covers, sorted; a symbol face also lists the low byte
    // of each U+F0xx it maps, the code text asks for it by. Read from the face each time.
    virtual std::vector<char32_t> CharacterMap() const;
    // The top (above the baseline) and bottom (negative below it) of a glyph's outline in design
    // units; false when the glyph has no outline (a space, a missing glyph).
    virtual bool GlyphExtent(uint32_t glyph, int32_t& top, int32_t& bottom) const;
};

using TFontFacePtr = std::shared_ptr<const TFontFace>;

// Loads a face from a font file (TrueType, OpenType, collections); nullptr when it cannot be read.
// Faces are cached by file and index, so asking twice gives the same object.
TFontFacePtr LoadFontFace(const std::filesystem::path& file, int32_t faceIndex);
// Forgets cached faces that nobody else holds (after the installed fonts changed).
void TrimFontFaceCache();

// A face at a size with the attributes of a logical font: what a canvas selects to draw text.
struct TFontDesc {
    TFontFacePtr face;
    // The em size in device pixels (the face is scaled so that one em covers this many pixels).
    double emPixels = 16;
    // Horizontal stretch (1 = as designed); a condensed or widened font.
    double scaleX = 1;
    // Emboldening and slanting for a weight or style the face does not have.
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // Angle of the baseline in tenths of a degree, counter-clockwise (rotated metafile text).
    int32_t escapement = 0;
    bool underline = false;
    bool strikeOut = false;
    // 0 default, 1 without anti-aliasing, 2 sub-pixel (the font-smoothing setting).
    uint8_t quality = 0;

    bool operator==(const TFontDesc& o) const
    {
        return face == o.face && emPixels == o.emPixels && scaleX == o.scaleX
            && syntheticBold == o.syntheticBold && syntheticItalic == o.syntheticItalic
            && escapement == o.escapement && underline == o.underline && strikeOut == o.strikeOut
            && quality == o.quality;
    }
};

// A length in design units at an em size in pixels, rounded to whole pixels (halves to even).
int32_t DesignToPixels(double units, double emPixels, int32_t unitsPerEm);

// Pixel metrics of a font description as a canvas draws it: the character cell of the face's
// platform (win) ascent and descent at the em size.
struct TFontPixelMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0; // cell height less the em size
    int32_t averageWidth = 0;
};
TFontPixelMetrics FontPixelMetrics(const TFontDesc& font);
// The advance of a character (0 when there is no face).
int32_t FontCharAdvance(const TFontDesc& font, char32_t ch);

} // namespace vel
