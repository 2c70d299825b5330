#include "formats/import/rtf/RtfGroupWalker.h"

#include "formats/import/load/LoadInput.h"

#include <algorithm>

namespace vel {

namespace {

bool IsLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

TRtfGroupWalker::TEvent TRtfGroupWalker::Next()
{
    for (;;) {
        in_.RefillIfNeeded();
        if (in_.pos >= in_.end)
            return End;
        const uint8_t c = *in_.pos;
        const auto* pos = reinterpret_cast<const char*>(in_.pos);
        const auto* end = reinterpret_cast<const char*>(in_.end);
        if (c == '{') {
            Starred = IsStarredGroup(pos, end);
            in_.pos += Starred ? 3 : 1;
            if (depth_ >= kMaxDepth) {
                ++depth_;
                SkipGroup();
                continue;
            }
            ++depth_;
            return Open;
        }
        if (c == '}') {
            ++in_.pos;
            --depth_;
            return Close;
        }
        if (c == '\\') {
            if (in_.end - in_.pos < 2) {
                ++in_.pos;
                continue;
            }
            const uint8_t next = in_.pos[1];
            if (IsLetter(next)) {
                ScanControlWord(pos + 1, end, token);
                in_.pos += 1 + token.length;
                keyword = LookupRtfKeyword(token);
                if (token.Name() == "bin") {
                    in_.Skip(RtfBinaryLength(in_, ParseControlWordParam(token)));
                    continue;
                }
                return Word;
            }
            if (next == '\'') {
                bytes.clear();
                Hex = true;
                while (in_.end - in_.pos >= 4 && in_.pos[0] == '\\' && in_.pos[1] == '\'') {
                    uint8_t byte = 0;
                    size_t consumed = 0;
                    if (DecodeHexEscapes(reinterpret_cast<const char*>(in_.pos), 4, &byte, consumed) != 1)
                        break;
                    bytes += char(byte);
                    in_.pos += consumed;
                    in_.RefillIfNeeded();
                }
                if (bytes.empty()) {
                    in_.pos += 2;
                    continue;
                }
                return Text;
            }
            in_.pos += 2;
            symbol = char(next);
            return Symbol;
        }
        if (c < 0x20) {
            ++in_.pos;
            continue;
        }
        bytes.clear();
        Hex = false;
        while (
            in_.pos < in_.end && *in_.pos >= 0x20 && *in_.pos != '\\' && *in_.pos != '{' && *in_.pos != '}') {
            bytes += char(*in_.pos);
            ++in_.pos;
            if (in_.pos >= in_.end)
                in_.RefillIfNeeded();
        }
        return Text;
    }
}

void TRtfGroupWalker::SkipGroup()
{
    int count = 1;
    for (;;) {
        in_.RefillIfNeeded();
        if (in_.pos >= in_.end)
            return;
        const uint8_t c = *in_.pos;
        if (c == '\\') {
            in_.pos += std::min<ptrdiff_t>(2, in_.end - in_.pos);
            continue;
        }
        ++in_.pos;
        if (c == '{') {
            ++count;
        } else if (c == '}') {
            if (--count == 0) {
                --depth_;
                return;
            }
        }
    }
}

void TRtfGroupWalker::SkipUnicodeFallback(int32_t count)
{
    while (count > 0) {
        in_.RefillIfNeeded();
        if (in_.pos >= in_.end || *in_.pos == '}')
            return;
        const uint8_t c = *in_.pos;
        if (c == '{') {
            ++in_.pos;
            ++depth_;
            SkipGroup();
            continue;
        }
        if (c < 0x20) {
            ++in_.pos;
            continue;
        }
        if (c == '\\' && in_.end - in_.pos >= 2) {
            if (IsLetter(in_.pos[1])) {
                ScanControlWord(reinterpret_cast<const char*>(in_.pos) + 1,
                    reinterpret_cast<const char*>(in_.end), token);
                in_.pos += 1 + token.length;
                continue;
            }
            in_.pos += in_.pos[1] == '\'' ? std::min<ptrdiff_t>(4, in_.end - in_.pos) : 2;
            --count;
            continue;
        }
        ++in_.pos;
        --count;
    }
}

} // namespace vel
