#include "platform/graphics/FontFace.h"

#include "platform/FileIdentity.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <harfbuzz/hb-ot.h>
#include <harfbuzz/hb.h>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace vel {

namespace {

FT_Library FreeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// FreeType makes and drops the faces of one library one at a time only (each face is entered in the
// library's lists): both happen under this lock, also when Cairo lets go of a face last, on whatever
// thread that is (a picture drawn beside the window may drop Cairo's last font of a face).
std::mutex& FreeTypeLibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

void DoneFace(void* face)
{
    const std::lock_guard lock(FreeTypeLibraryMutex());
    FT_Done_Face(FT_Face(face));
}

const cairo_user_data_key_t kFtFaceKey {};

// The characters whose pairs are asked of a face: what the kerning pairs of the platform cover for
// Western text (ASCII, Latin-1 and Latin Extended-A). Pairs with other characters are not kerned.
constexpr char32_t kKerningEnd = 0x180;
bool IsKerningCandidate(char32_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < kKerningEnd);
}

// A face read from a font file through FreeType; drawn by Cairo, shaped by HarfBuzz for kerning.
class TFreeTypeFace final : public TFontFace {
public:
    TFreeTypeFace(FT_Face face, std::filesystem::path file, int32_t index)
        : ft_(face)
        , file_(std::move(file))
        , index_(index)
    {
        family_ = face->family_name ? face->family_name : "";
        style_ = face->style_name ? face->style_name : "";
        ReadMetrics();
        // Cairo owns the FreeType face from here on: it may keep the face in its own caches after
        // we let go of it, so the face is released when Cairo's last reference goes.
        cairo_ = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_font_face_set_user_data(cairo_, &kFtFaceKey, face, DoneFace);
        advances_.assign(size_t(std::max<FT_Long>(face->num_glyphs, 0)), kUnknown);
    }
    ~TFreeTypeFace() override { cairo_font_face_destroy(cairo_); }

    const std::string& Family() const override { return family_; }
    const std::string& Style() const override { return style_; }
    const std::filesystem::path& File() const override { return file_; }
    int32_t FaceIndex() const override { return index_; }
    const TFaceDesignMetrics& DesignMetrics() const override { return metrics_; }
    cairo_font_face_t* CairoFace() const override { return cairo_; }

    uint32_t GlyphOf(char32_t ch) const override
    {
        // Every edit of a paragraph asks again which font has each of its characters: the common
        // characters' glyphs are kept rather than looked up in the character map each time.
        if (ch >= kCachedChars)
            return LookUpGlyph(ch);
        if (glyphs_.empty())
            glyphs_.assign(kCachedChars, kUnknownGlyph);
        uint32_t& slot = glyphs_[ch];
        if (slot == kUnknownGlyph)
            slot = LookUpGlyph(ch);
        return slot;
    }

    uint32_t LookUpGlyph(char32_t ch) const
    {
        if (metrics_.isSymbol) {
            // Symbol fonts place their glyphs at U+F020-U+F0FF; text asks for them by the low byte.
            const char32_t code = ch < 0x100 ? 0xF000 + ch : ch;
            return FT_Get_Char_Index(ft_, code);
        }
        return FT_Get_Char_Index(ft_, ch);
    }

    int32_t GlyphAdvance(uint32_t glyph) const override
    {
        if (glyph >= advances_.size())
            return 0;
        int32_t& slot = advances_[glyph];
        if (slot == kUnknown) {
            FT_Fixed adv = 0;
            slot = FT_Get_Advance(ft_, glyph, FT_LOAD_NO_SCALE, &adv) == 0 ? int32_t(adv) : 0;
        }
        return slot;
    }

    const std::vector<TDesignKernPair>& KerningPairs() const override
    {
        std::call_once(kerningOnce_, [this] {
            for (char32_t c = 0x20; c < kKerningEnd; ++c)
                if (IsKerningCandidate(c)) {
                    const std::span<const TDesignKernPair> pairs = KerningPairsAfter(char16_t(c));
                    kerning_.insert(kerning_.end(), pairs.begin(), pairs.end());
                }
        });
        return kerning_;
    }

    std::span<const TDesignKernPair> KerningPairsAfter(char16_t first) const override
    {
        if (!IsKerningCandidate(first))
            return {};
        std::lock_guard lock(kerningMutex_);
        if (!kerningReady_)
            PrepareKerning();
        if (!shaper_.font)
            return {};
        std::optional<std::vector<TDesignKernPair>>& slot = kerningByFirst_[first];
        if (!slot)
            slot = ShapePairsAfter(first);
        return *slot;
    }

    std::vector<char32_t> CharacterMap() const override
    {
        std::vector<char32_t> codes;
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(ft_, &glyph); glyph != 0;
             code = FT_Get_Next_Char(ft_, code, &glyph)) {
            codes.push_back(char32_t(code));
            if (metrics_.isSymbol && code >= 0xF000 && code <= 0xF0FF)
                codes.push_back(char32_t(code - 0xF000));
        }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        return codes;
    }

    bool GlyphExtent(uint32_t glyph, int32_t& top, int32_t& bottom) const override
    {
        if (glyph == 0 || FT_Load_Glyph(ft_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return false;
        const FT_Glyph_Metrics& m = ft_->glyph->metrics;
        if (m.height == 0)
            return false;
        top = int32_t(m.horiBearingY);
        bottom = int32_t(m.horiBearingY - m.height);
        return true;
    }

private:
    static constexpr int32_t kUnknown = INT32_MIN;
    // Latin, Greek, Cyrillic, Hebrew and Arabic: the characters whose glyphs are kept once asked.
    static constexpr char32_t kCachedChars = 0x800;
    static constexpr uint32_t kUnknownGlyph = UINT32_MAX;

    void ReadMetrics()
    {
        TFaceDesignMetrics& m = metrics_;
        m.unitsPerEm = ft_->units_per_EM ? ft_->units_per_EM : 1000;
        m.macAscent = ft_->ascender;
        m.macDescent = ft_->descender;
        m.macLineGap = std::max(0, ft_->height - (ft_->ascender - ft_->descender));
        m.maxAdvance = ft_->max_advance_width;
        m.underlinePosition = ft_->underline_position;
        m.underlineThickness = ft_->underline_thickness;
        m.fixedPitch = FT_IS_FIXED_WIDTH(ft_);
        m.italic = (ft_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        m.weight = (ft_->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft_, FT_SFNT_HHEA))) {
            m.macAscent = hhea->Ascender;
            m.macDescent = hhea->Descender;
            m.macLineGap = hhea->Line_Gap;
            m.maxAdvance = hhea->advance_Width_Max;
        }
        m.winAscent = m.macAscent;
        m.winDescent = -m.macDescent;
        m.strikeoutSize = m.underlineThickness;
        m.strikeoutPosition = m.macAscent / 3;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft_, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF) {
            m.winAscent = os2->usWinAscent;
            m.winDescent = os2->usWinDescent;
            m.typoLineGap = os2->sTypoLineGap;
            m.avgCharWidth = os2->xAvgCharWidth;
            m.weight = os2->usWeightClass;
            m.italic = (os2->fsSelection & 1) != 0;
            m.strikeoutSize = os2->yStrikeoutSize;
            m.strikeoutPosition = os2->yStrikeoutPosition;
            m.firstChar = os2->usFirstCharIndex;
            m.lastChar = os2->usLastCharIndex;
            if (os2->version >= 2) {
                m.defaultChar = os2->usDefaultChar;
                m.breakChar = os2->usBreakChar;
            }
        }
        if (m.winAscent + m.winDescent <= 0) {
            m.winAscent = m.unitsPerEm * 4 / 5;
            m.winDescent = m.unitsPerEm / 5;
        }
        // The symbol encoding: a (3, 0) cmap and no Unicode one.
        bool symbol = false, unicode = false;
        for (FT_Int i = 0; i < ft_->num_charmaps; ++i) {
            const FT_CharMap cm = ft_->charmaps[i];
            if (cm->encoding == FT_ENCODING_MS_SYMBOL)
                symbol = true;
            if (cm->encoding == FT_ENCODING_UNICODE)
                unicode = true;
        }
        if (symbol && !unicode) {
            m.isSymbol = true;
            FT_Select_Charmap(ft_, FT_ENCODING_MS_SYMBOL);
        }
        if (m.avgCharWidth <= 0) {
            // Old fonts without an OS/2 average: the platform falls back to the width of "x".
            const uint32_t x = GlyphOf(U'x');
            m.avgCharWidth = x ? GlyphAdvance(x) : m.unitsPerEm / 2;
        }
    }

    // Opens the face for shaping once: the pairs of each first character are shaped when text first
    // asks for them, and a face without kerning (no positioning table, no 'kern' table) has none.
    void PrepareKerning() const
    {
        kerningReady_ = true;
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_.c_str());
        if (!blob)
            return;
        hb_face_t* face = hb_face_create(blob, unsigned(index_));
        hb_blob_destroy(blob);
        hb_blob_t* kern = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
        const bool hasKerning = hb_ot_layout_has_positioning(face) || hb_blob_get_length(kern) > 0;
        hb_blob_destroy(kern);
        if (hasKerning) {
            shaper_.font = hb_font_create(face);
            shaper_.buffer = hb_buffer_create();
            for (char32_t c = 0x20; c < kKerningEnd; ++c)
                if (IsKerningCandidate(c))
                    if (uint32_t g = GlyphOf(c))
                        kerningChars_.emplace_back(c, g);
            kerningByFirst_.resize(kKerningEnd);
        }
        hb_face_destroy(face);
    }

    // The run "f s1 f s2 f s3 ..." over every candidate second character is shaped with kerning as
    // the only feature; the difference between f's shaped and nominal advance before each s is the
    // pair's amount. One shaping call per first character instead of one per pair.
    std::vector<TDesignKernPair> ShapePairsAfter(char16_t first) const
    {
        std::vector<TDesignKernPair> pairs;
        const uint32_t firstGlyph = GlyphOf(first);
        if (!firstGlyph)
            return pairs;
        static const hb_feature_t features[] = {
            { HB_TAG('k', 'e', 'r', 'n'), 1, 0, ~0u },
            { HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u },
            { HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u },
            { HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u },
            { HB_TAG('r', 'l', 'i', 'g'), 0, 0, ~0u },
            { HB_TAG('c', 'c', 'm', 'p'), 0, 0, ~0u },
            { HB_TAG('l', 'o', 'c', 'l'), 0, 0, ~0u },
            { HB_TAG('m', 'a', 'r', 'k'), 0, 0, ~0u },
            { HB_TAG('m', 'k', 'm', 'k'), 0, 0, ~0u },
        };
        std::vector<uint32_t> text;
        text.reserve(kerningChars_.size() * 2);
        for (const auto& [second, g2] : kerningChars_) {
            text.push_back(uint32_t(first));
            text.push_back(uint32_t(second));
        }
        hb_buffer_t* buf = shaper_.buffer;
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf32(buf, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
        hb_buffer_set_language(buf, hb_language_from_string("en", -1));
        hb_shape(shaper_.font, buf, features, sizeof features / sizeof features[0]);
        unsigned n = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        if (n != text.size())
            return pairs; // something merged glyphs; this face's pairs for `first` are left out
        const int32_t nominal = GlyphAdvance(firstGlyph);
        for (size_t i = 0; i < kerningChars_.size(); ++i) {
            const int32_t amount = pos[2 * i].x_advance - nominal + pos[2 * i + 1].x_offset;
            if (amount != 0)
                pairs.push_back({ first, char16_t(kerningChars_[i].first), amount });
        }
        return pairs;
    }

    // The shaping font and buffer of the kerning pairs, kept while the face lives.
    struct TShaper {
        hb_font_t* font = nullptr;
        hb_buffer_t* buffer = nullptr;
        ~TShaper()
        {
            hb_buffer_destroy(buffer);
            hb_font_destroy(font);
        }
    };

    FT_Face ft_;
    cairo_font_face_t* cairo_ = nullptr;
    std::filesystem::path file_;
    int32_t index_;
    std::string family_, style_;
    TFaceDesignMetrics metrics_;
    mutable std::vector<int32_t> advances_;
    mutable std::vector<uint32_t> glyphs_; // by character below kCachedChars; kUnknownGlyph until asked
    mutable std::once_flag kerningOnce_;
    mutable std::vector<TDesignKernPair> kerning_;
    // Worked out per first character on request, under the mutex (faces are shared between threads).
    mutable std::mutex kerningMutex_;
    mutable bool kerningReady_ = false;
    mutable TShaper shaper_;
    mutable std::vector<std::pair<char32_t, uint32_t>> kerningChars_;
    mutable std::vector<std::optional<std::vector<TDesignKernPair>>> kerningByFirst_; // by first char
};

std::mutex& FaceCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A loaded face and the version of its file it was read from: a font file replaced or rewritten
// since is read again rather than served from what the old file held.
struct TCachedFace {
    std::weak_ptr<const TFontFace> face;
    TFileIdentity identity;
};

std::map<std::pair<std::string, int32_t>, TCachedFace>& FaceCache()
{
    static std::map<std::pair<std::string, int32_t>, TCachedFace> cache;
    return cache;
}

} // namespace

TFontFacePtr LoadFontFace(const std::filesystem::path& file, int32_t faceIndex)
{
    const auto key = std::make_pair(file.string(), faceIndex);
    const std::optional<TFileIdentity> identity = FileIdentityOf(file);
    if (!identity)
        return nullptr;
    // Faces may be asked for by a picture decoder running beside the document thread.
    std::lock_guard lock(FaceCacheMutex());
    auto& cache = FaceCache();
    if (auto it = cache.find(key); it != cache.end() && it->second.identity == *identity)
        if (auto face = it->second.face.lock())
            return face;
    FT_Library lib = FreeTypeLibrary();
    if (!lib || faceIndex < 0)
        return nullptr;
    FT_Face ft = nullptr;
    {
        const std::lock_guard libraryLock(FreeTypeLibraryMutex());
        if (FT_New_Face(lib, file.c_str(), faceIndex, &ft) != 0)
            return nullptr;
        if (!FT_IS_SCALABLE(ft)) {
            FT_Done_Face(ft);
            return nullptr;
        }
    }
    auto face = std::make_shared<const TFreeTypeFace>(ft, file, faceIndex);
    cache[key] = { face, *identity };
    return face;
}

std::span<const TDesignKernPair> TFontFace::KerningPairsAfter(char16_t first) const
{
    const std::vector<TDesignKernPair>& pairs = KerningPairs();
    const auto begin = std::partition_point(
        pairs.begin(), pairs.end(), [first](const TDesignKernPair& p) { return p.first < first; });
    const auto end = std::partition_point(
        begin, pairs.end(), [first](const TDesignKernPair& p) { return p.first == first; });
    return { begin, end };
}

std::vector<char32_t> TFontFace::CharacterMap() const
{
    std::vector<char32_t> codes;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (GlyphOf(c) != 0)
            codes.push_back(c);
    return codes;
}

bool TFontFace::GlyphExtent(uint32_t glyph, int32_t& top, int32_t& bottom) const
{
    if (glyph == 0)
        return false;
    top = DesignMetrics().winAscent;
    bottom = -DesignMetrics().winDescent;
    return true;
}

int32_t DesignToPixels(double units, double emPixels, int32_t unitsPerEm)
{
    return RoundHalfEven(units * emPixels / (unitsPerEm > 0 ? unitsPerEm : 1000));
}

TFontPixelMetrics FontPixelMetrics(const TFontDesc& font)
{
    TFontPixelMetrics px;
    if (!font.face)
        return px;
    const TFaceDesignMetrics& m = font.face->DesignMetrics();
    px.ascent = DesignToPixels(m.winAscent, font.emPixels, m.unitsPerEm);
    px.descent = DesignToPixels(m.winDescent, font.emPixels, m.unitsPerEm);
    px.internalLeading = std::max(0, px.ascent + px.descent - RoundHalfEven(font.emPixels));
    px.averageWidth = DesignToPixels(m.avgCharWidth, font.emPixels * font.scaleX, m.unitsPerEm);
    return px;
}

int32_t FontCharAdvance(const TFontDesc& font, char32_t ch)
{
    if (!font.face)
        return 0;
    const TFontFace& f = *font.face;
    return DesignToPixels(
        f.GlyphAdvance(f.GlyphOf(ch)), font.emPixels * font.scaleX, f.DesignMetrics().unitsPerEm);
}

void TrimFontFaceCache()
{
    std::lock_guard lock(FaceCacheMutex());
    auto& cache = FaceCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.face.expired() ? cache.erase(it) : std::next(it);
}

} // namespace vel
