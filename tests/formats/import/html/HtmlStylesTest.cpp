// CSS of the HTML import: selectors of style sheets, font, decoration and colour properties on runs,
// margins, indents and line heights on paragraphs.
#include "document/fonts/FontManager.h"
#include "formats/import/html/HtmlTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Colours hold red in the lowest byte, then green, then blue: the RgbPercentages case below
// expects 0x0080FF for full red, half green (127.5 rounded to 0x80) and no blue.
constexpr int32_t kRed = 0x0000FF;

TEST_F(ImportTest, SimpleSelectorsMatchAndDescendantSelectorsNever)
{
    // Each letter tests one rule. A matches p.note through the second of its two classes. B has
    // the class only on its parent, so just "div p" could colour it. C has the id "x" against #X,
    // so ids compare without regard to case. D has the class but is no "p", and its boldness shows
    // that "*" still applies.
    auto loaded
        = PasteHtml("<style>p.note, #X { color: red } div p { color: blue } * { font-weight: bold }</style>"
                    "<p class=\"big note\">A</p><div class=note><p>B</p></div><p id=x>C</p>"
                    "<div class=\"note\">D</div>");
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(FormatAt(doc, u"A")[csColor], kRed);
    EXPECT_EQ(FormatAt(doc, u"B")[csColor], kAutoColor);
    EXPECT_EQ(FormatAt(doc, u"C")[csColor], kRed);
    EXPECT_EQ(FormatAt(doc, u"D")[csColor], kAutoColor);
    EXPECT_EQ(FormatAt(doc, u"D")[csBold], 1);
}

// One declaration list and the one slot checked afterwards. A shorthand that sets several slots
// therefore takes several rows with the same style, as "font" does for italic, bold and size.
struct TRunCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // Goes between double quotes in the test's markup, so a value that needs quotes must use
    // single ones.
    const char* style;
    int slot;
    int32_t expected;
};

class HtmlRunCss : public ImportTest, public ::testing::WithParamInterface<TRunCase> { };

TEST_P(HtmlRunCss, SetsTheCharacterFormat)
{
    const TRunCase& c = GetParam();
    // X is the only text of the page, so the search in FormatAt can only stop at the styled run.
    auto loaded = PasteHtml(std::string("<p><span style=\"") + c.style + "\">X</span></p>");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(FormatAt(*loaded.doc, u"X")[c.slot], c.expected);
}

// Sizes are in half-points: 16px is 12 pt, thus 24, and 5000pt would be 10000 but stops at 2000.
// Declarations apply in order within one style, and a relative size steps from the one before it:
// 13.5pt gives 27, and "smaller" then goes down to 24.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlRunCss,
    ::testing::Values(TRunCase { "FontShorthandItalic", "font: italic bold 12pt Arial", csItalic, 1 },
        TRunCase { "FontShorthandBold", "font: italic bold 12pt Arial", csBold, 1 },
        TRunCase { "FontShorthandSize", "font: italic bold 12pt Arial", csSize, 24 },
        TRunCase { "WeightNumberBelow500IsNormal", "font-weight: bold; font-weight: 400", csBold, 0 },
        // 12 pt is the keyword "small" (24 half-points); one step up is "medium", 27 half-points.
        TRunCase { "LargerStepsToTheNextKeyword", "font-size: 12pt; font-size: larger", csSize, 27 },
        // Past the largest keyword (36 pt = 72 half-points) a step is 133 %: 95.76, rounded.
        TRunCase { "LargerPastTheLastKeyword", "font-size: 36pt; font-size: larger", csSize, 96 },
        TRunCase { "SmallerStepsDown", "font-size: 13.5pt; font-size: smaller", csSize, 24 },
        TRunCase { "Pixels", "font-size: 16px", csSize, 24 },
        TRunCase { "SizeLimited", "font-size: 5000pt", csSize, 2000 },
        TRunCase { "WavyRedUnderlineStyle", "text-decoration: underline wavy red", csUnderline, 11 },
        TRunCase { "WavyRedUnderlineColour", "text-decoration: underline wavy red", csUnderlineColor, kRed },
        TRunCase { "LineThrough", "text-decoration: line-through", csStrike, 1 },
        TRunCase {
            "NoneClearsUnderline", "text-decoration: underline; text-decoration: none", csUnderline, 0 },
        TRunCase { "RgbPercentages", "color: rgb(100%, 50%, 0%)", csColor, 0x0080FF },
        TRunCase { "ThreeDigitHexIsNotReadYet", "color: #f80", csColor, kAutoColor },
        TRunCase { "Background", "background: url(x.png) #00ff00 no-repeat", csHighlight, 0x00FF00 },
        TRunCase { "WhiteTextWithoutBackgroundIsAutomatic", "color: white", csColor, kAutoColor },
        TRunCase { "WhiteTextOnBlackStays", "color: white; background-color: black", csColor, 0xFFFFFF },
        TRunCase { "Uppercase", "text-transform: uppercase", csAllCaps, 1 },
        TRunCase { "SmallCaps", "font-variant: small-caps", csSmallCaps, 1 }),
    [](const ::testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, MonospaceFamiliesBecomeCourierNewOthersKeepTheBaseFont)
{
    // The three letters share one paragraph and differ from each other, so each lookup lands in
    // its own run. S lists a named family and "serif", and neither may replace the default font.
    auto loaded = PasteHtml("<p><span style=\"font-family: Consolas, monospace\">M</span>"
                            "<span style=\"font-family: 'Comic Sans MS', serif\">S</span><code>C</code></p>");
    ASSERT_TRUE(loaded.ok);
    const TRegFont* courier = FontManager()->FindFont(u"Courier New");
    // The handle is read through this pointer below, so a missing font has to end the test here.
    ASSERT_NE(courier, nullptr);
    EXPECT_EQ(FormatAt(*loaded.doc, u"M")[csFont], int32_t(courier->Handle));
    EXPECT_EQ(FormatAt(*loaded.doc, u"C")[csFont], int32_t(courier->Handle));
    EXPECT_EQ(FormatAt(*loaded.doc, u"S")[csFont], DefaultCharFormat()[csFont]);
}

// Holds a whole fragment, not just a style, because some cases need an attribute such as align or
// a parent element to inherit from.
struct TParCase {
    const char* name;
    const char* html;
    int prop;
    int32_t expected;
};

class HtmlParCss : public ImportTest, public ::testing::WithParamInterface<TParCase> { };

TEST_P(HtmlParCss, SetsTheParagraphFormat)
{
    const TParCase& c = GetParam();
    auto loaded = PasteHtml(c.html);
    ASSERT_TRUE(loaded.ok);
    const TPar* par = ParWith(*loaded.doc, u"X");
    // ParWith returns null without reporting a failure when no paragraph holds the text, unlike
    // FormatAt.
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->Format.Get(c.prop), c.expected);
}

// Lengths are in twips, 20 to the point: padding of 1pt and a margin of 2pt add up to 60. A line
// height of 150% (of 240) and one of 18pt both give 360, so only ppLineRule tells them apart: 1
// for the multiple, 0 for the length.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlParCss,
    ::testing::Values(
        // 10 px = 150 twips above and below, 20 px = 300 twips left.
        TParCase { "MarginTop", "<p style=\"margin: 10px 20px\">X</p>", ppSpaceBefore, 150 },
        TParCase { "MarginBottom", "<p style=\"margin: 10px 20px\">X</p>", ppSpaceAfter, 150 },
        TParCase { "MarginLeft", "<p style=\"margin: 10px 20px\">X</p>", ppLeftIndent, 300 },
        TParCase { "MarginPlusPadding", "<p style=\"margin:0;padding-top:1pt;margin-top:2pt\">X</p>",
            ppSpaceBefore, 60 },
        // A paragraph's default margins are 1em: 12 pt = 240 twips.
        TParCase { "ParagraphDefault", "<p>X</p>", ppSpaceBefore, 240 },
        TParCase { "LineHeightNumber", "<p style=\"line-height: 1.5\">X</p>", ppLineSpacing, 360 },
        TParCase { "LineHeightPercent", "<p style=\"line-height: 150%\">X</p>", ppLineSpacing, 360 },
        TParCase { "LineHeightRuleMultiple", "<p style=\"line-height: 150%\">X</p>", ppLineRule, 1 },
        TParCase { "LineHeightLength", "<p style=\"line-height: 18pt\">X</p>", ppLineSpacing, 360 },
        TParCase { "LineHeightLengthRuleAtLeast", "<p style=\"line-height: 18pt\">X</p>", ppLineRule, 0 },
        TParCase { "Align", "<p align=center>X</p>", ppAlignment, 1 },
        TParCase { "AlignInherited", "<div style=\"text-align: right\"><p>X</p></div>", ppAlignment, 2 },
        TParCase { "TextIndent", "<p style=\"text-indent: 0.5in\">X</p>", ppFirstIndent, 720 },
        // A percentage is of the width for text: 12240 twips when nothing says otherwise.
        TParCase { "TextIndentPercent", "<p style=\"text-indent: 10%\">X</p>", ppFirstIndent, 1224 }),
    [](const ::testing::TestParamInfo<TParCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
