/*
 * Turns the faces that pages draw with into the font objects of a PDF. While pages are written,
 * FontFor hands out one TPdfFont per face with its object number already reserved, and Use on that
 * font gathers glyphs with their characters. Finish has to come after the last of these calls,
 * since it subsets each face to the glyphs gathered so far and fills in the reserved objects.
 * CidWidthsArray and ToUnicodeCMap build the two texts that Finish needs for widths and for
 * searching.
 */
#include "formats/export/pdf/PdfFonts.h"

#include "formats/export/pdf/PdfFontSubset.h"
#include "platform/Random.h"

#include <cmath>
#include <cstdio>

namespace vel {

namespace {

// Lines of a CMap's bfchar block; readers are only obliged to take 100 entries per block.
constexpr size_t kBfCharBlock = 100;

// Rounds to the nearest unit: 1229 at 2048 units per em gives 600. The floor of 1 keeps an em size
// of 0 from dividing by zero.
int32_t PerMille(int64_t units, int32_t unitsPerEm)
{
    return int32_t(std::llround(double(units) * 1000.0 / std::max(1, unitsPerEm)));
}

// The mask holds the result to four digits, the width of a code in the CMap's code space.
std::string Hex4(uint32_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFF);
    return buf;
}

// The UTF-16 code units of a character as CMap hex digits.
std::string Utf16Hex(char32_t ch)
{
    if (ch < 0x10000)
        return Hex4(ch);
    // Characters past U+FFFF become a surrogate pair: U+1F600 leaves v = 0xF600, whose upper bits
    // give d83d and whose lower ten bits give de00.
    const char32_t v = ch - 0x10000;
    return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
}

} // namespace

int32_t TPdfFont::Width(uint32_t glyph) const
{
    return PerMille(Face->GlyphAdvance(glyph), Face->DesignMetrics().unitsPerEm);
}

std::string TPdfFonts::NewTag()
{
    std::string tag;
    // A tag already in the set makes insert report false and another is drawn, so no two fonts of
    // one export share a tag.
    do {
        tag.clear();
        for (int i = 0; i < 6; ++i)
            tag += char('A' + RandomU32() % 26);
    } while (!tags_.insert(tag).second);
    return tag;
}

TPdfFont& TPdfFonts::FontFor(const TFontFacePtr& face)
{
    // Searched from the most recent: runs of one font follow each other.
    for (auto it = fonts_.rbegin(); it != fonts_.rend(); ++it)
        if ((*it)->Face == face)
            return **it;
    auto font = std::make_unique<TPdfFont>();
    font->Face = face;
    // The number is taken now so that pages can refer to the font before Finish writes its body.
    font->Number = doc_.NewObject(true).Number;
    font->Tag = NewTag();
    // Each font has its own allocation, so references returned earlier stay valid when the vector
    // grows.
    fonts_.push_back(std::move(font));
    return *fonts_.back();
}

std::string CidWidthsArray(const std::vector<std::pair<uint32_t, int32_t>>& widths)
{
    std::string out = "[";
    size_t i = 0;
    while (i < widths.size()) {
        // The run of consecutive glyph ids from i.
        size_t runEnd = i + 1;
        while (runEnd < widths.size() && widths[runEnd].first == widths[runEnd - 1].first + 1)
            ++runEnd;
        while (i < runEnd) {
            size_t same = i + 1;
            while (same < runEnd && widths[same].second == widths[i].second)
                ++same;
            // For glyphs 3, 4, 5 and 7 with widths 500, 500, 600 and 250 the first run is 3 to 5:
            // it gives "3 4 500" and then "5 [600]", and 7 starts a new run as "7 [250]".
            if (same - i >= 2) {
                out += " " + std::to_string(widths[i].first) + " " + std::to_string(widths[same - 1].first)
                    + " " + std::to_string(widths[i].second);
                i = same;
                continue;
            }
            // The width at i has no equal right after it, so the bracket takes the whole rest of
            // the run: 500, 600, 600 from glyph 3 become "3 [500 600 600]".
            out += " " + std::to_string(widths[i].first) + " [";
            for (size_t k = i; k < runEnd; ++k)
                out += (k > i ? " " : "") + std::to_string(widths[k].second);
            out += "]";
            i = runEnd;
        }
    }
    return out + "]";
}

std::string ToUnicodeCMap(const std::map<uint32_t, char32_t>& glyphs)
{
    std::string out = "/CIDInit /ProcSet findresource begin\n10 dict begin\nbegincmap\n/CIDSystemInfo\n"
                      "<< /Registry (Adobe)\n/Ordering (UCS)\n/Supplement 0\n>> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n"
                      "<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint32_t, char32_t>> entries;
    // Glyph 0 is the missing-glyph shape and ids over FFFF do not fit the code space, so neither
    // is mapped. Filtering first keeps the block counts below exact.
    for (const auto& [glyph, ch] : glyphs)
        if (glyph != 0 && glyph <= 0xFFFF && ch != 0 && ch <= 0x10FFFF)
            entries.emplace_back(glyph, ch);
    for (size_t at = 0; at < entries.size(); at += kBfCharBlock) {
        // 250 entries make blocks of 100, 100 and 50.
        const size_t n = std::min(kBfCharBlock, entries.size() - at);
        out += std::to_string(n) + " beginbfchar\n";
        for (size_t k = at; k < at + n; ++k)
            out += "<" + Hex4(entries[k].first) + "> <" + Utf16Hex(entries[k].second) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    return out;
}

void TPdfFonts::Finish()
{
    for (const auto& font : fonts_) {
        std::set<uint32_t> glyphs;
        for (const auto& entry : font->Used)
            glyphs.insert(entry.first);
        TFontSubset subset
            = CreateSubsetFont(font->Face->File(), font->Face->FaceIndex(), glyphs, font->Used);
        const std::string baseName
            = font->Tag + "+" + (subset.PostScriptName.empty() ? "Font" : subset.PostScriptName);
        const bool cff = subset.Kind == TFontProgramKind::OpenTypeCff;
        const TFaceDesignMetrics& m = font->Face->DesignMetrics();
        const int32_t upem = m.unitsPerEm;

        // Stays 0 for an unusable file; the descriptor then names no font program, and the
        // descendant is written as CIDFontType2.
        uint32_t fontFile = 0;
        if (subset.Kind != TFontProgramKind::Unusable) {
            TPDFObject& file = doc_.NewObject(false, cff ? 0 : pofFontFile);
            if (cff)
                file.Body = "/Subtype/OpenType";
            file.Stream = std::move(subset.Data);
            fontFile = file.Number;
        }
        TPDFObject& descriptor = doc_.NewObject(true);
        descriptor.Body = "/FontName/" + baseName;
        if (fontFile)
            descriptor.WriteRef(cff ? "FontFile3" : "FontFile2", fontFile);
        descriptor.Body += "/Type/FontDescriptor";
        descriptor.WriteInt("Flags", m.isSymbol ? 4 : 32);
        descriptor.WriteInt("Ascent", PerMille(m.winAscent, upem));
        // PDF measures Descent upwards from the baseline, so a depth below it is written as a
        // negative number.
        descriptor.WriteInt("Descent", -PerMille(m.winDescent, upem));
        descriptor.WriteInt("CapHeight", PerMille(m.macAscent, upem));
        descriptor.WriteArray("FontBBox",
            std::to_string(subset.BBox[0]) + " " + std::to_string(subset.BBox[1]) + " "
                + std::to_string(subset.BBox[2]) + " " + std::to_string(subset.BBox[3]));
        // The stem width is estimated as a tenth of the average character width, at least 1: an
        // average of 488 gives 48.
        descriptor.WriteInt("StemV", std::max(1, PerMille(m.avgCharWidth, upem) / 10));
        descriptor.WriteNumber("ItalicAngle", subset.ItalicAngle);

        std::vector<std::pair<uint32_t, int32_t>> widths;
        for (uint32_t g : glyphs)
            if (g != 0)
                widths.emplace_back(g, font->Width(g));
        // Raw because the body is an array, which must not be wrapped in dictionary brackets.
        TPDFObject& widthArray = doc_.NewObject(true, pofRaw);
        widthArray.Body = CidWidthsArray(widths);

        TPDFObject& descendant = doc_.NewObject(true);
        descendant.Body = "/BaseFont/" + baseName
            + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/DW 1000";
        descendant.WriteNameValue("Subtype", cff ? "CIDFontType0" : "CIDFontType2");
        descendant.WriteRef("FontDescriptor", descriptor.Number);
        descendant.WriteRef("W", widthArray.Number);
        if (!cff)
            descendant.Body += "/CIDToGIDMap/Identity";
        descendant.Body += "/Type/Font";

        TPDFObject& toUnicode = doc_.NewObject(false);
        toUnicode.AppendStream(ToUnicodeCMap(font->Used));

        // Fills the object reserved by FontFor. Identity-H makes each two-byte code in the page
        // text a CID, and the CIDs are glyph ids.
        TPDFObject& type0 = doc_.Object(font->Number);
        type0.Body = "/BaseFont/" + baseName + "/DescendantFonts[" + std::to_string(descendant.Number)
            + " 0 R]/Encoding/Identity-H/Subtype/Type0";
        type0.WriteRef("ToUnicode", toUnicode.Number);
        type0.Body += "/Type/Font";
    }
}

} // namespace vel
