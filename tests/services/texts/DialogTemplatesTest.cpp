// Dialog layouts given as text by a language pack: the parser's fallbacks (any malformed line throws
// the whole text out), quoted commas, and the byte layout built from it with the interface font.
#include "services/texts/DialogTemplates.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr const char* kPrint = "; The Print dialog\n"
                               "\"Print, please\", 300, 200\n"
                               "\"&Copies:\", 10, 20, 40, 10, 0x50000000, 0, 1154, 130\n"
                               "\"OK\", 200, 170, 50, 14, 0x50010001, 0, 1, 128\n";

TEST(DialogTemplates, ParsesCaptionControlsAndQuotedCommas)
{
    const auto dialog = ParseDialogTemplateText(kPrint);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->caption, u"Print, please");
    EXPECT_EQ(dialog->width, 300);
    EXPECT_EQ(dialog->height, 200);
    ASSERT_EQ(dialog->controls.size(), 2u);
    const TDialogTemplateControl* copies = dialog->Control(1154);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->text, u"&Copies:");
    EXPECT_EQ(copies->style, 0x50000000u);
    EXPECT_EQ(copies->classAtom, 130);
    EXPECT_EQ(SplitTemplateLine("\"a \"\"b\"\", c\" , 1"),
        (std::vector<std::string> { "\"a \"\"b\"\", c\"", "1" }));
}

struct TBadCase {
    const char* name;
    const char* text;
};
const TBadCase kBad[] = {
    { "EightFieldControl", "\"P\", 10, 10\n\"a\", 1, 2, 3, 4, 0, 0, 5\n\"b\", 1, 2, 3, 4, 0, 0, 6, 128\n" },
    { "TooFewLines", "\"P\", 10, 10\n\"a\", 1, 2, 3, 4, 0, 0, 5, 128\n" },
    { "ZeroWidth", "\"P\", 0, 10\n\"a\", 1, 2, 3, 4, 0, 0, 5, 128\n\"b\", 1, 2, 3, 4, 0, 0, 6, 128\n" },
    { "NotANumber", "\"P\", 10, 10\n\"a\", 1, x, 3, 4, 0, 0, 5, 128\n\"b\", 1, 2, 3, 4, 0, 0, 6, 128\n" },
    { "UnquotedFirstField", "\"P\", 10, 10\na, 1, 2, 3, 4, 0, 0, 5, 128\n\"b\", 1, 2, 3, 4, 0, 0, 6, 128\n" },
};

class DialogTemplateFallbackTest : public testing::TestWithParam<TBadCase> { };

TEST_P(DialogTemplateFallbackTest, TheWholeTextIsRefused)
{
    EXPECT_FALSE(ParseDialogTemplateText(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Malformed, DialogTemplateFallbackTest, testing::ValuesIn(kBad),
    [](const testing::TestParamInfo<TBadCase>& info) { return std::string(info.param.name); });

TEST(DialogTemplates, OddFaceNameKeepsControlsOnDwordBoundaries)
{
    const auto dialog = ParseDialogTemplateText(kPrint);
    ASSERT_TRUE(dialog);
    // "Sans" and its terminator are five words: the first control would start off a 4-byte boundary.
    const std::string bytes = BuildDialogTemplate(*dialog, u"Sans", 9);
    // Header 18 bytes, menu and class 4, caption of 13 characters and its terminator, point size.
    const size_t faceAt = 22 + 14 * 2 + 2;
    EXPECT_EQ(bytes[faceAt - 2], 9);
    EXPECT_EQ(bytes.substr(faceAt, 10), std::string("S\0a\0n\0s\0\0\0", 10));
    const size_t firstControl = faceAt + 12; // 10 bytes of face, 2 of alignment
    EXPECT_EQ(firstControl % 4, 0u);
    // The control's style starts there.
    EXPECT_EQ(uint8_t(bytes[firstControl + 3]), 0x50);
    EXPECT_EQ(uint8_t(bytes[0]), 0xC4);
    EXPECT_EQ(uint8_t(bytes[8]), 2); // two controls
}

} // namespace
} // namespace vel
