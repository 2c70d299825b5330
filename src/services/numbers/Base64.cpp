/*
 * Turns Base64 text into bytes, one group of four characters at a time. Each letter adds six bits
 * to a 24-bit value, from whose top the whole bytes are then cut. Bad input discards whatever was
 * decoded before it.
 */
#include "services/numbers/Base64.h"

namespace vel {

namespace {

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::vector<uint8_t> DecodeBase64(std::string_view text)
{
    std::vector<uint8_t> out;
    if (text.size() % 4 != 0)
        return out;
    out.reserve(text.size() / 4 * 3);
    for (size_t group = 0; group < text.size(); group += 4) {
        uint32_t bits = 0;
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[group + size_t(i)];
            if (c == '=') {
                // The fill closes the group: only more fill may follow within it.
                for (int j = i; j < 4; ++j) {
                    if (text[group + size_t(j)] != '=')
                        return {};
                }
                break;
            }
            const int v = Base64Value(c);
            if (v < 0)
                return {};
            bits = (bits << 6) | uint32_t(v);
            ++count;
        }
        // Aligns a short group to 24 bits, so its first byte sits at bits 16 to 23 whatever the
        // count. "TQ==" has count 2: 19 and 16 make 1232, shifted by 12, and 12 / 8 leaves one
        // byte, 77.
        bits <<= 6 * (4 - count);
        const int bytes = count * 6 / 8;
        for (int b = 0; b < bytes; ++b)
            out.push_back(uint8_t(bits >> (16 - 8 * b)));
    }
    return out;
}

} // namespace vel
