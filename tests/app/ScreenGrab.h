// Grabs of the virtual display's screen, read back pixel by pixel: what the program really shows
// (a wave under a word, text in a view rather than a blank page).
#pragma once

#include "platform/Files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vel::test {

// A screen grab in the X window dump format (xwd) of a 24-bit screen.
struct TGrab {
    int width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    bool lsbFirst = true;
    std::string pixels;
    // Red, green and blue of a pixel.
    std::array<int, 3> At(int x, int y) const
    {
        const size_t at = size_t(y) * size_t(bytesPerLine) + size_t(x) * size_t(bytesPerPixel);
        const auto b = [&](size_t i) { return int(static_cast<unsigned char>(pixels[at + i])); };
        if (bytesPerPixel == 3)
            return lsbFirst ? std::array<int, 3> { b(2), b(1), b(0) }
                            : std::array<int, 3> { b(0), b(1), b(2) };
        return lsbFirst ? std::array<int, 3> { b(2), b(1), b(0) } : std::array<int, 3> { b(1), b(2), b(3) };
    }
};

inline std::optional<TGrab> ReadXwd(const std::filesystem::path& file, std::string& why)
{
    std::string bytes;
    std::error_code ec;
    if (!ReadFileBytes(file, bytes, ec) || bytes.size() < 100) {
        why = "unreadable: " + ec.message() + " " + std::to_string(bytes.size());
        return std::nullopt;
    }
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    TGrab grab;
    const uint32_t headerSize = field(0);
    grab.width = int(field(4));
    grab.height = int(field(5));
    grab.lsbFirst = field(7) == 0;
    const uint32_t bitsPerPixel = field(11);
    grab.bytesPerLine = int(field(12));
    const uint32_t colours = field(19);
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    // Xvfb's 24-bit screen is dumped with 3-byte pixels in lines padded to 32 bits a pixel.
    grab.bytesPerPixel = int(bitsPerPixel / 8);
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || grab.width <= 0
        || grab.bytesPerLine < grab.width * grab.bytesPerPixel
        || bytes.size() < start + size_t(grab.bytesPerLine) * size_t(grab.height)) {
        why = "format: " + std::to_string(bitsPerPixel) + " bits a pixel, "
            + std::to_string(grab.bytesPerLine) + " bytes a line";
        return std::nullopt;
    }
    grab.pixels = bytes.substr(start);
    return grab;
}

} // namespace vel::test
