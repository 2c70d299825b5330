/*
 * Builds a font face from a table of advances and a few metrics, with no font file behind it. The
 * constructor derives the design metrics and registers a Cairo user font whose callback finds its
 * way back to the object through user data. Glyph ids are computed from code points, and the
 * callback takes its advances from GlyphAdvance, so measured and drawn widths share one source.
 */
#include "platform/graphics/FixedMetricsFace.h"

#include <algorithm>
#include <cairo.h>

namespace vel {

namespace {

// Cairo identifies user data by the address of the key, so its contents do not matter.
const cairo_user_data_key_t kSelfKey {};

class TFixedMetricsFace final : public TFontFace {
public:
    explicit TFixedMetricsFace(const TFixedMetricsFaceDescription& desc)
        : desc_(desc)
    {
        TFaceDesignMetrics& m = metrics_;
        m.unitsPerEm = desc.unitsPerEm;
        m.winAscent = m.macAscent = desc.ascent;
        m.winDescent = desc.descent;
        // This descent is stored negative, while winDescent keeps the sign of the description.
        m.macDescent = -desc.descent;
        m.macLineGap = desc.lineGap;
        m.avgCharWidth = desc.defaultAdvance;
        m.maxAdvance = desc.defaultAdvance;
        for (const auto& [ch, adv] : desc.advances)
            m.maxAdvance = std::max(m.maxAdvance, adv);
        m.isSymbol = desc.isSymbol;
        // Positions count upwards from the baseline, so a positive descent puts the underline
        // below it. With 1000 units per em the bar is 50 units thick, and the lower limit of 1
        // keeps it from vanishing in very small em sizes.
        m.underlinePosition = -desc.descent / 2;
        m.underlineThickness = std::max(1, desc.unitsPerEm / 20);
        m.strikeoutPosition = desc.ascent / 3;
        m.strikeoutSize = m.underlineThickness;
        m.firstChar = 0x20;
        m.lastChar = 0xFFFF;
        // Sorts the face's own copy by first, then second character; KerningPairs hands it out in
        // this order.
        std::sort(desc_.kerning.begin(), desc_.kerning.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
        cairo_ = cairo_user_font_face_create();
        cairo_font_face_set_user_data(cairo_, &kSelfKey, this, nullptr);
        cairo_user_font_face_set_render_glyph_func(cairo_, &RenderGlyph);
    }
    ~TFixedMetricsFace() override
    {
        // Cairo may outlive us in its caches; the face must no longer point back here.
        cairo_font_face_set_user_data(cairo_, &kSelfKey, nullptr, nullptr);
        // Gives up only this object's reference; RenderGlyph answers an error if Cairo still asks
        // for a glyph afterwards.
        cairo_font_face_destroy(cairo_);
    }

    const std::string& Family() const override { return desc_.family; }
    const std::string& Style() const override { return style_; }
    const std::filesystem::path& File() const override { return file_; }
    int32_t FaceIndex() const override { return 0; }
    const TFaceDesignMetrics& DesignMetrics() const override { return metrics_; }
    cairo_font_face_t* CairoFace() const override { return cairo_; }
    const std::vector<TDesignKernPair>& KerningPairs() const override { return desc_.kerning; }

    // Glyph ids are the code point plus one, so 0 stays the missing glyph.
    uint32_t GlyphOf(char32_t ch) const override
    {
        if (desc_.missing.find(ch) != std::u32string::npos)
            return 0;
        return uint32_t(ch) + 1;
    }
    int32_t GlyphAdvance(uint32_t glyph) const override
    {
        // Glyph 0 has no code point, and subtracting one from it would wrap around.
        if (glyph == 0)
            return desc_.defaultAdvance;
        auto it = desc_.advances.find(char32_t(glyph - 1));
        return it != desc_.advances.end() ? it->second : desc_.defaultAdvance;
    }

private:
    static cairo_status_t RenderGlyph(
        cairo_scaled_font_t* scaled, unsigned long glyph, cairo_t* cr, cairo_text_extents_t* extents)
    {
        auto* self = static_cast<const TFixedMetricsFace*>(
            cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaled), &kSelfKey));
        if (!self)
            return CAIRO_STATUS_USER_FONT_ERROR;
        // User fonts draw in em units: 1.0 is one em.
        const double em = self->metrics_.unitsPerEm;
        const double adv = self->GlyphAdvance(uint32_t(glyph)) / em;
        const double asc = self->metrics_.winAscent / em;
        if (glyph - 1 != U' ' && glyph != 0) {
            // A filled box stands for every visible character. With an advance of 500, an ascent
            // of 800 and 1000 units per em it runs from x 0.05 to 0.45 and from 0.56 above the
            // baseline down to it.
            cairo_rectangle(cr, adv * 0.1, -asc * 0.7, adv * 0.8, asc * 0.7);
            cairo_fill(cr);
        }
        // Set for the space and the missing glyph too, which draw nothing but still take up room.
        extents->x_advance = adv;
        return CAIRO_STATUS_SUCCESS;
    }

    TFixedMetricsFaceDescription desc_;
    TFaceDesignMetrics metrics_;
    cairo_font_face_t* cairo_ = nullptr;
    std::string style_ = "Regular";
    std::filesystem::path file_;
};

} // namespace

// The description is copied into the face, so the caller need not keep it.
TFontFacePtr MakeFixedMetricsFace(const TFixedMetricsFaceDescription& desc)
{
    return std::make_shared<const TFixedMetricsFace>(desc);
}

} // namespace vel
