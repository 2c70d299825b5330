// A copy as Qt hands it to other programs: formats are rendered when read, once, and a format that
// cannot be rendered reads as no data rather than as an empty success.
#include "ui/services/clipboard/QtClipboard.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace vel {
namespace {

class TCountingRenderer final : public IClipRenderer {
public:
    std::vector<std::string> Formats() const override { return { "text/rtf", "text/plain", "image/png" }; }
    TClipBytes Render(std::string_view mime) override
    {
        ++renders;
        if (mime == "image/png")
            return {}; // the picture cannot be made
        const std::string text = mime == "text/rtf" ? "{\\rtf1 x}" : "x";
        return TClipBytes(text.begin(), text.end());
    }
    int renders = 0;
};

TEST(RenderedMimeDataTest, RendersOnDemandOnceAndReportsFailure)
{
    auto renderer = std::make_shared<TCountingRenderer>();
    TRenderedMimeData data(renderer);
    EXPECT_EQ(renderer->renders, 0) << "nothing is rendered before it is read";
    EXPECT_TRUE(data.hasFormat("text/rtf"));
    EXPECT_FALSE(data.hasFormat("text/html"));
    EXPECT_EQ(data.data("text/rtf"), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(data.data("text/rtf"), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(renderer->renders, 1);
    EXPECT_EQ(data.text(), "x");

    EXPECT_TRUE(data.data("image/png").isEmpty());
    EXPECT_FALSE(data.imageData().isValid()) << "a failed rendering is no data";
    EXPECT_GE(data.Failures(), 1);
}

} // namespace
} // namespace vel
