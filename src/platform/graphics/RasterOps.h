// The platform's raster operations on 32-bit pixels: binary operations of pens (ROP2) and ternary
// operations of block transfers (ROP3), evaluated from their truth tables.
#pragma once

#include <cstdint>

namespace vel {

// ROP2 code 1-16 of pen P on destination D; the top byte of D is kept.
constexpr uint32_t ApplyRop2(uint8_t code, uint32_t p, uint32_t d)
{
    const uint32_t t = uint32_t(code - 1) & 15; // bit (p << 1 | d) of t is the result
    uint32_t r = 0;
    if (t & 1)
        r |= ~p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 8)
        r |= p & d;
    return (r & 0x00FFFFFFu) | (d & 0xFF000000u);
}

// ROP3 index 0-255 (the third byte of the operation code) of pattern P, source S and destination D.
constexpr uint32_t ApplyRop3(uint8_t index, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(index & (1 << i)))
            continue;
        const uint32_t pp = (i & 4) ? p : ~p;
        const uint32_t ss = (i & 2) ? s : ~s;
        const uint32_t dd = (i & 1) ? d : ~d;
        r |= pp & ss & dd;
    }
    return (r & 0x00FFFFFFu) | (d & 0xFF000000u);
}

} // namespace vel
