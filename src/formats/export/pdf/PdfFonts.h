// The fonts of one PDF export. Each face the pages draw with becomes one composite font (Type0 with
// Identity-H encoding over a CIDFontType2 or CIDFontType0 descendant whose CIDs are the face's glyph
// ids), embedded as a subset of the glyphs used, with its widths and a ToUnicode map so that the text
// can be searched and copied. Bold and italic that a family lacks are drawn synthetically by the
// content stream (see TPdfCanvas), so they share the regular face's font.
#pragma once

#include "formats/export/pdf/PdfDoc.h"
#include "platform/graphics/FontFace.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vel {

class TPdfFont {
public:
    uint32_t Number = 0; // the Type0 font object
    TFontFacePtr Face;
    std::string Tag; // six capital letters naming the subset
    // The text each glyph drawn stands for (the first one met), for the ToUnicode map.
    std::map<uint32_t, char32_t> Used;

    // Notes a glyph drawn for a character.
    void Use(uint32_t glyph, char32_t ch) { Used.try_emplace(glyph, ch); }
    // A glyph's advance in 1/1000 em.
    int32_t Width(uint32_t glyph) const;
};

class TPdfFonts {
public:
    explicit TPdfFonts(TPDFDoc& doc)
        : doc_(doc)
    {
    }

    // The font of a face, made on first use.
    TPdfFont& FontFor(const TFontFacePtr& face);
    // Embeds the subsets and writes every font's objects. Faces whose file cannot be embedded get
    // no font program (their text is still placed and searchable).
    void Finish();
    const std::vector<std::unique_ptr<TPdfFont>>& Fonts() const { return fonts_; }

private:
    std::string NewTag();

    TPDFDoc& doc_;
    std::vector<std::unique_ptr<TPdfFont>> fonts_;
    std::set<std::string> tags_;
};

// The widths array of a CIDFont for glyphs and their widths in glyph order: a stretch of at least two
// consecutive glyphs of one width as "first last width", other runs of consecutive glyphs as
// "first [w1 w2 ...]".
std::string CidWidthsArray(const std::vector<std::pair<uint32_t, int32_t>>& widths);
// The ToUnicode CMap program for glyphs and the text each stands for.
std::string ToUnicodeCMap(const std::map<uint32_t, char32_t>& glyphs);

} // namespace vel
