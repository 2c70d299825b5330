// Helpers of the picture tests: small pictures made in the test, their bytes as RTF hexadecimal
// text, and the pictures a loaded document holds in its text.
#pragma once

#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {

// A PNG of the given size with a colour pattern, so that no two neighbouring pixels are equal.
std::vector<uint8_t> PatternPng(int32_t width, int32_t height);
// The raster of the pattern itself (24-bit).
TRaster PatternRaster(int32_t width, int32_t height);
// The bytes as lower-case hexadecimal text, broken into lines of `lineLength` digits (0: one line).
std::string HexText(const std::vector<uint8_t>& bytes, size_t lineLength = 0, const char* lineBreak = "\r\n");
// The bytes of a picture's data file.
std::vector<uint8_t> DataFileBytes(const TDocGraphic& graphic);

// A picture of the text: inline (code 27) or floating (a shape-anchor mark).
struct TFoundPicture {
    TShape* shape = nullptr;
    bool floating = false;
    int32_t par = -1;
};
std::vector<TFoundPicture> PicturesInText(const TDoc& doc);

} // namespace vel::test
