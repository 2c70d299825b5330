#include "formats/import/rtf/RtfScanner.h"

#include "formats/import/rtf/RtfKeywords.h"
#include "platform/Hex.h"

namespace vel {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsRtfPlainChar(uint8_t c)
{
    return !(c < 32 || c == '\\' || c == '{' || c == '}' || c == 160);
}

uint8_t RtfLowerLetter(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return c;
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c - 'A' + 'a');
    return 0;
}

void ScanControlWord(const char* text, const char* end, TRtfToken& token)
{
    token.start = text;
    const char* p = text;
    size_t n = 0;
    while (p < end && IsAsciiLetter(*p)) {
        if (n < TRtfToken::kMaxName)
            token.name[n] = char(*p | 0x20);
        ++n;
        ++p;
    }
    token.nameLength = n;
    if (p < end && *p == ' ') {
        ++p;
    } else {
        if (p < end && *p == '-')
            ++p;
        while (p < end && IsDigit(*p))
            ++p;
        if (p < end && *p == ' ')
            ++p;
    }
    token.length = size_t(p - text);
}

int32_t ParseControlWordParam(const TRtfToken& token)
{
    const char* begin = token.start + token.nameLength;
    const char* p = token.start + token.length;
    if (p > begin && p[-1] == ' ')
        --p;
    uint32_t sum = 0;
    uint32_t scale = 1;
    while (p > begin && IsDigit(p[-1])) {
        --p;
        sum += uint32_t(*p - '0') * scale;
        scale *= 10;
    }
    if (p > begin && p[-1] == '-')
        sum = 0u - sum;
    return int32_t(sum);
}

int32_t GetControlWordParam(const TRtfToken& token)
{
    size_t paramLength = token.length - token.nameLength;
    if (paramLength > 0 && token.start[token.length - 1] == ' ')
        --paramLength;
    return paramLength == 0 ? 1 : ParseControlWordParam(token);
}

int LookupRtfKeyword(const TRtfToken& token)
{
    if (token.nameLength == 0 || token.nameLength >= TRtfToken::kMaxName)
        return -1;
    return LookupRtfKeyword(token.Name());
}

bool IsStarredGroup(const char* pos, const char* end)
{
    return end - pos >= 3 && pos[0] == '{' && pos[1] == '\\' && pos[2] == '*';
}

bool IsControlWordAt(const char* pos, const char* end)
{
    return end - pos >= 2 && pos[0] == '\\' && IsAsciiLetter(pos[1]);
}

size_t DecodeHexEscapes(const char* in, size_t length, uint8_t* out, size_t& consumed)
{
    size_t written = 0;
    consumed = 0;
    while (length - consumed >= 4 && in[consumed] == '\\' && in[consumed + 1] == '\'') {
        const uint8_t hi = HexDigitValue(uint8_t(in[consumed + 2]));
        const uint8_t lo = HexDigitValue(uint8_t(in[consumed + 3]));
        if (hi == 0xFF || lo == 0xFF)
            break;
        out[written++] = uint8_t(hi << 4 | lo);
        consumed += 4;
    }
    return written;
}

} // namespace vel
