#include "formats/import/rtf/RtfScanner.h"

#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "platform/Hex.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RTF text is printable bytes and line ends; picture and object data hold control bytes (zeros in
// sizes, the PNG signature) within their first few hundred bytes.
constexpr size_t kBinaryProbe = 512;

bool ReadsAsRtfText(const uint8_t* pos, size_t size)
{
    return std::all_of(
        pos, pos + size, [](uint8_t c) { return c >= 0x20 || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

bool IsRtfPlainChar(uint8_t c)
{
    return !(c < 32 || c == '\\' || c == '{' || c == '}' || c == 160);
}

const uint8_t* RtfTextRunEnd(const uint8_t* p, const uint8_t* end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte ends the run when it is at most 31 (its unsigned minimum with
    // 31 is itself) or one of the three syntax characters.
    const __m128i controlMax = _mm_set1_epi8(0x1F);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, controlMax), x), _mm_cmpeq_epi8(x, backslash)),
            _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)));
        const unsigned mask = unsigned(_mm_movemask_epi8(stop));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && *p >= 0x20 && *p != '\\' && *p != '{' && *p != '}')
        ++p;
    return p;
}

bool IsRtfLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void ScanControlWord(const char* text, const char* end, TRtfToken& token)
{
    // The name's hash and the parameter's value are taken as the letters and digits are read, so
    // that neither the look-up nor the parameter reads them again.
    token.start = text;
    const char* p = text;
    size_t n = 0;
    uint32_t hash = kRtfKeywordHashSeed;
    while (p < end && IsRtfLetter(uint8_t(*p))) {
        const char folded = char(*p | 0x20);
        if (n < TRtfToken::kMaxName)
            token.name[n] = folded;
        hash = RtfKeywordHashStep(hash, folded);
        ++n;
        ++p;
    }
    token.nameLength = n;
    token.nameHash = hash;
    // 32-bit wrap-around on overflow.
    uint32_t sum = 0;
    bool negative = false;
    if (p < end && *p == ' ') {
        ++p;
    } else {
        if (p < end && *p == '-') {
            negative = true;
            ++p;
        }
        while (p < end && IsDigit(*p)) {
            sum = sum * 10 + uint32_t(*p - '0');
            ++p;
        }
        if (p < end && *p == ' ')
            ++p;
    }
    token.param = int32_t(negative ? 0u - sum : sum);
    token.length = size_t(p - text);
}

int32_t ParseControlWordParam(const TRtfToken& token)
{
    return token.param;
}

int64_t ParseBinaryCount(const TRtfToken& token)
{
    const char* p = token.start + token.nameLength;
    const char* end = token.start + token.length;
    if (p < end && *p == '-')
        return 0;
    // Counts past what any file can hold stay that large instead of wrapping round to a small
    // number, so they read as the damage they are.
    constexpr int64_t kLimit = int64_t(1) << 62;
    int64_t count = 0;
    for (; p < end && IsDigit(*p); ++p)
        count = count >= kLimit / 10 ? kLimit : count * 10 + (*p - '0');
    return count;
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
    return LookupRtfKeyword(token.Name(), token.nameHash);
}

bool IsStarredGroup(const char* pos, const char* end)
{
    return end - pos >= 3 && pos[0] == '{' && pos[1] == '\\' && pos[2] == '*';
}

bool IsControlWordAt(const char* pos, const char* end)
{
    return end - pos >= 2 && pos[0] == '\\' && IsRtfLetter(uint8_t(pos[1]));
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

bool AtControlWord(const TLoadInput& in)
{
    return IsControlWordAt(reinterpret_cast<const char*>(in.pos), reinterpret_cast<const char*>(in.end));
}

void ReadControlWord(TLoadInput& in, TRtfToken& token)
{
    ScanControlWord(reinterpret_cast<const char*>(in.pos) + 1, reinterpret_cast<const char*>(in.end), token);
    in.pos += 1 + token.length;
}

void SkipRtfBinary(TLoadInput& in, int64_t length)
{
    in.Skip(RtfBinaryLength(in, length));
}

void SkipRtfGroup(TLoadInput& in, bool inside)
{
    TRtfToken token;
    int depth = inside ? 1 : 0;
    for (;;) {
        in.RefillIfNeeded();
        if (in.pos >= in.end)
            return;
        if (AtControlWord(in)) {
            ReadControlWord(in, token);
            if (token.Name() == "bin")
                SkipRtfBinary(in, ParseBinaryCount(token));
            continue;
        }
        const uint8_t c = *in.pos;
        if (c == '\\') {
            in.pos += std::min<ptrdiff_t>(2, in.end - in.pos);
            continue;
        }
        ++in.pos;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth <= 0)
                return;
        }
    }
}

void SkipRtfUnicodeFallback(TLoadInput& in, int32_t count)
{
    TRtfToken token;
    while (count > 0) {
        in.RefillIfNeeded();
        if (in.pos >= in.end)
            return;
        const uint8_t c = *in.pos;
        // The fallback never crosses a group boundary: a group that opens here is read as usual.
        if (c == '}' || c == '{')
            return;
        if (c < 0x20) {
            ++in.pos;
            continue;
        }
        // A control word stands for one fallback character, and so does a "\bin" with its data.
        if (AtControlWord(in)) {
            ReadControlWord(in, token);
            if (token.Name() == "bin")
                SkipRtfBinary(in, ParseBinaryCount(token));
            --count;
            continue;
        }
        if (c == '\\' && in.end - in.pos >= 2) {
            in.pos += in.pos[1] == '\'' ? std::min<ptrdiff_t>(4, in.end - in.pos) : 2;
            --count;
            continue;
        }
        ++in.pos;
        --count;
    }
}

uint64_t RtfBinaryLength(TLoadInput& in, int64_t count)
{
    if (count <= 0)
        return 0;
    in.RefillIfNeeded();
    const int64_t left = std::max<int64_t>(int64_t(in.Available()), in.SourceSize() - in.Offset());
    if (count <= left)
        return uint64_t(count);
    in.NoteClaimBeyondEnd();
    if (ReadsAsRtfText(in.pos, std::min(in.Available(), kBinaryProbe)))
        return 0;
    return uint64_t(std::max<int64_t>(left, 0));
}

} // namespace vel
