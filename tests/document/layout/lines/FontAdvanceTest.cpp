// Layout positions of text in the real default face against the font's own advances, read straight
// from the font file with HarfBuzz at the logical 96 DPI. Text laid out wider than the font's advances
// looks letter-spaced on the screen and in print.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "support/EngineFixture.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <cmath>
#include <memory>
#include <string>

namespace vel::test {
namespace {

// The file fontconfig gives for a family name, empty when none.
std::string FontFileOf(const char* family)
{
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Advances of the characters of a text in a font file, in 1/16 pixel at the size (pixels per em).
std::vector<double> HarfBuzzAdvances(const std::string& file, const std::u16string& text, double emPixels)
{
    std::vector<double> out;
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    hb_font_set_scale(font, int(upem), int(upem));
    for (char16_t c : text) {
        hb_codepoint_t glyph = 0;
        hb_font_get_nominal_glyph(font, c, &glyph);
        out.push_back(hb_font_get_glyph_h_advance(font, glyph) * emPixels * 16.0 / upem);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

class FontAdvanceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetFontManager(std::make_unique<TFontManager>(TFontManagerOptions {}));
        doc = NewDocWithoutForm();
    }
    void TearDown() override
    {
        doc.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<TDoc> doc;
};

struct TAdvanceCase {
    const char* name;
    int32_t halfPoints;
};

class DefaultFaceAdvanceTest : public FontAdvanceTest, public ::testing::WithParamInterface<TAdvanceCase> { };

TEST_P(DefaultFaceAdvanceTest, LinePositionsFollowTheFontAdvances)
{
    const std::string file = FontFileOf("Arial");
    ASSERT_FALSE(file.empty()) << "fontconfig found no face for Arial";
    const std::u16string text = u"The quick brown fox jumps over the lazy dog; Wavy AVATAR text.";
    TPar& par = *doc->Pars.front();
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csSize), GetParam().halfPoints);
    par.AppendText(text);
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    FormatPar(par, 0, 0x3FFFFFF);
    ASSERT_EQ(par.Lines.size(), 1u);
    const TLine& line = *par.Lines.front();
    ASSERT_GE(line.CharCount, int32_t(text.size()));

    // The em in pixels at the logical resolution: points * 96 / 72.
    const double em = GetParam().halfPoints / 2.0 * 96.0 / 72.0;
    const std::vector<double> advances = HarfBuzzAdvances(file, text, em);
    double expected = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        expected += advances[k];
        const int32_t laidOut = line.Pos(int32_t(k + 1)) - line.Pos(0);
        // Each width is rounded to whole layout units (1/16 pixel) once, so the sum may drift by half
        // a unit per character at most; one pixel per character (16 units) is the fault this catches.
        ASSERT_LE(std::abs(laidOut - expected), 0.5 * double(k + 1) + 1.0)
            << "after " << k + 1 << " characters: " << laidOut << " layout units, the font gives "
            << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DefaultFaceAdvanceTest,
    ::testing::Values(TAdvanceCase { "TenPoint", 20 }, TAdvanceCase { "TwelvePoint", 24 },
        TAdvanceCase { "ElevenAndAHalfPoint", 23 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
