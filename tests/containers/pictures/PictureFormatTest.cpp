// Picture formats told apart by content, whatever a document calls them.
#include "containers/pictures/PictureFormat.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

struct TFormatCase {
    const char* name;
    std::vector<uint8_t> bytes;
    TPictureFormat expected;
};

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> EmfHeader()
{
    std::vector<uint8_t> b(88, 0);
    b[0] = 1;
    b[40] = 0x20, b[41] = 0x45, b[42] = 0x4D, b[43] = 0x46;
    return b;
}

class PictureFormatDetect : public ::testing::TestWithParam<TFormatCase> { };

TEST_P(PictureFormatDetect, ByContent)
{
    EXPECT_EQ(DetectPictureFormat(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFormatDetect,
    ::testing::Values(
        TFormatCase { "Png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0 }, TPictureFormat::Png },
        TFormatCase { "Jpeg", { 0xFF, 0xD8, 0xFF, 0xE0, 0 }, TPictureFormat::Jpeg },
        TFormatCase { "Gif", Text("GIF89a....."), TPictureFormat::Gif },
        TFormatCase { "Emf", EmfHeader(), TPictureFormat::Emf },
        TFormatCase { "PlaceableWmf", { 0xD7, 0xCD, 0xC6, 0x9A, 0, 0 }, TPictureFormat::Wmf },
        TFormatCase {
            "PlainWmf", { 1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, TPictureFormat::Wmf },
        TFormatCase { "Bmp", { 'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0 }, TPictureFormat::Bmp },
        TFormatCase { "Svg",
            Text("\xEF\xBB\xBF  <?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'/>"),
            TPictureFormat::Svg },
        TFormatCase { "XmlThatIsNotSvg", Text("<?xml version='1.0'?><html/>"), TPictureFormat::Unknown },
        TFormatCase { "CompressedBlip", { 0x1E, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x9C }, TPictureFormat::Unknown },
        TFormatCase { "Empty", {}, TPictureFormat::Unknown }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
