// The JPEG frame header the PDF writer reads to store a JPEG as it is: size and colour components,
// and nothing read beyond the bytes for broken or hostile data.
#include "formats/export/pdf/PdfImages.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TFrameCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t width;
    int32_t height;
    int components;
};

class JpegFrames : public ::testing::TestWithParam<TFrameCase> { };

TEST_P(JpegFrames, AreReadWithinTheBytes)
{
    const TJpegFrame frame = ReadJpegFrame(GetParam().bytes);
    EXPECT_EQ(frame.Width, GetParam().width);
    EXPECT_EQ(frame.Height, GetParam().height);
    EXPECT_EQ(frame.Components, GetParam().components);
}

// SOI, an APP0 segment of 4 bytes, then a frame header of the given marker, precision and components.
std::vector<uint8_t> Jpeg(uint8_t marker, uint8_t precision, uint8_t components)
{
    return { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, marker, 0x00, 0x0B, precision, 0x01, 0x2C,
        0x02, 0x58, components, 1, 0x11, 0 };
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegFrames,
    ::testing::Values(TFrameCase { "Baseline", Jpeg(0xC0, 8, 3), 600, 300, 3 },
        TFrameCase { "ProgressiveGrey", Jpeg(0xC2, 8, 1), 600, 300, 1 },
        TFrameCase { "Cmyk", Jpeg(0xC0, 8, 4), 600, 300, 4 },
        TFrameCase { "TwelveBitSamples", Jpeg(0xC1, 12, 3), 0, 0, 0 }, TFrameCase { "Empty", {}, 0, 0, 0 },
        TFrameCase { "NotAJpeg", { 0x89, 'P', 'N', 'G' }, 0, 0, 0 },
        // A segment that claims more bytes than there are ends the search.
        TFrameCase { "SegmentPastTheEnd", { 0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0 }, 0, 0, 0 },
        TFrameCase { "FrameCutShort", { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0x01 }, 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
