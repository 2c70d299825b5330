/*
 * Checks the table of paper and envelope sizes in both directions: from dimensions in twips to a
 * table index or printer id, and from an index to a display name. The name texts carry the
 * dimensions between '^' marks, which lets one test compare them with the stored sizes.
 */
#include "document/pages/PaperSizes.h"
#include "document/descriptions/ModelTexts.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace vel {
namespace {

// The paper and envelope fields are table indexes, while paperId is a separate numbering: Letter
// has index 0 but id 1.
struct FindCase {
    const char* name;
    int32_t width, height;
    int paper;
    int envelope;
    int paperId;
};

class FindPaperSizeTest : public ::testing::TestWithParam<FindCase> { };

TEST_P(FindPaperSizeTest, MatchesWithinToleranceInEitherOrientation)
{
    const auto& c = GetParam();
    EXPECT_EQ(FindPaperSize(c.width, c.height), c.paper);
    EXPECT_EQ(FindEnvelopeSize(c.width, c.height), c.envelope);
    EXPECT_EQ(GetPaperId(c.width, c.height), c.paperId);
}

// The tolerance is 20 twips on each side, inclusive: A4 still matches at 11905 + 20 and no longer
// at 11905 + 21. Failed searches give kCustomPaperSize for paper and -1 for envelopes. An id of 0
// can mean an unknown size or, as for E4, a known one without an id.
INSTANTIATE_TEST_SUITE_P(Table, FindPaperSizeTest,
    ::testing::Values(FindCase { "LetterLandscape", 15840, 12240, 0, -1, 1 },
        FindCase { "A4WithinTolerance", 11906, 16839, 9, -1, 9 },
        FindCase { "A4AtTheTolerance", 11905 + 20, 16838 - 20, 9, -1, 9 },
        FindCase { "A4JustOutside", 11905 + 21, 16838, kCustomPaperSize, -1, 0 },
        FindCase { "Unknown", 1000, 1000, kCustomPaperSize, -1, 0 },
        // ISO B4 (250 x 353 mm) is found as paper before the B4 envelope of the same size.
        FindCase { "IsoB4", 14173, 20013, kPaperIsoB4, 26, 42 },
        FindCase { "JisB4", 14573, 20635, kPaperJisB4, -1, 12 },
        FindCase { "DlEnvelope", 12472, 6236, 32, 32, 27 },
        FindCase { "E4EnvelopeWithoutPrinterId", 12472, 17575, 29, 29, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaperSizes, IsoAndJisB4AreDistinctSizesWithDistinctIds)
{
    const TPaperSize& iso = GetPaperSize(kPaperIsoB4);
    const TPaperSize& jis = GetPaperSize(kPaperJisB4);
    EXPECT_NE(iso.paperId, jis.paperId);
    EXPECT_EQ(GetPaperSizeName(kPaperIsoB4, false), "B4, 250 x 353 mm");
    EXPECT_EQ(GetPaperSizeName(kPaperJisB4, false), "B4 (JIS), 257 x 364 mm");
}

// Reads "8 1/2" or "297" as a length in twips in the given unit.
double DimensionToTwips(const std::string& text, bool millimetres)
{
    std::istringstream in(text);
    std::string token;
    double value = 0;
    // Whole numbers and fractions are added up: "8 1/2" gives 8 + 0.5 = 8.5, which is 12240 twips
    // in inches.
    while (in >> token) {
        const auto slash = token.find('/');
        value += slash == std::string::npos
            ? std::stod(token)
            : std::stod(token.substr(0, slash)) / std::stod(token.substr(slash + 1));
    }
    return millimetres ? value * 1440 / 25.4 : value * 1440;
}

// Every standard entry's name states its dimensions; the twips must agree with them, so a wrong
// dimension in either place shows here.
TEST(PaperSizes, EveryStandardSizeAgreesWithItsName)
{
    // Collects the text ids so that the size check after the loop catches two entries sharing one
    // name.
    std::set<int> textIds;
    for (int i = 0; i < kStandardPaperSizeCount; ++i) {
        const TPaperSize& p = GetPaperSize(i);
        const std::string& name = ModelText(p.textId);
        ASSERT_FALSE(name.empty()) << i;
        textIds.insert(p.textId);
        // The first pair of marks encloses the width and the second pair the height; the unit
        // follows the fourth mark.
        const auto a = name.find('^');
        const auto b = name.find('^', a + 1);
        const auto c = name.find('^', b + 1);
        const auto d = name.find('^', c + 1);
        ASSERT_NE(d, std::string::npos) << name;
        const bool mm = name.find(" mm", d) != std::string::npos;
        // Stored sizes are whole twips, so a metric size cannot match exactly: 210 mm is about
        // 11905.5.
        EXPECT_NEAR(DimensionToTwips(name.substr(a + 1, b - a - 1), mm), p.width, 20) << name;
        EXPECT_NEAR(DimensionToTwips(name.substr(c + 1, d - c - 1), mm), p.height, 20) << name;
        // Entries are stored in portrait form; landscape is left to the lookup and to the naming.
        EXPECT_LT(p.width, p.height) << name;
    }
    EXPECT_EQ(textIds.size(), size_t(kStandardPaperSizeCount));
    EXPECT_EQ(GetPaperSize(kCustomPaperSize).width, -1);
}

TEST(PaperSizes, NamesInLandscapeSwapTheDimensions)
{
    EXPECT_EQ(GetPaperSizeName(kPaperA4, false), "A4, 210 x 297 mm");
    EXPECT_EQ(GetPaperSizeName(kPaperA4, true), "A4, 297 x 210 mm");
    EXPECT_EQ(GetPaperSizeName(0, true), "US Letter, 11 x 8 1/2 in");
    EXPECT_EQ(GetPaperSizeName(kCustomPaperSize, true), "custom");
    // An index outside the table is named like the custom size.
    EXPECT_EQ(GetPaperSizeName(99, false), "custom");
}

} // namespace
} // namespace vel
