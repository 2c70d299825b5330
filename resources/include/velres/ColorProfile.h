// The sRGB colour profile compiled into the program (the output intent of PDF/A files).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::res {

extern const uint8_t kSrgbProfile[];
extern const size_t kSrgbProfileSize;

} // namespace vel::res
