/*
 * Turns RTF bytes into events by looking at the byte under the input position, and keeps a group
 * depth in step with the braces it passes. The caller pulls one event after another and must use
 * an event's details before asking for the next, which may overwrite them. A walker started inside
 * a group has depth 0 there, so the brace closing that group brings the depth to -1.
 */
#include "formats/import/rtf/RtfGroupWalker.h"

#include "formats/import/load/LoadInput.h"

#include <algorithm>

namespace vel {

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
            // The group is counted before it is skipped because SkipGroup lowers the depth again;
            // the caller sees neither an Open nor a Close for it.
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
            if (AtControlWord(in_)) {
                ReadControlWord(in_, token);
                keyword = LookupRtfKeyword(token);
                // Binary data may hold braces and backslashes, so it is passed by its count and
                // never scanned.
                if (token.Name() == "bin") {
                    SkipRtfBinary(in_, ParseBinaryCount(token));
                    continue;
                }
                return Word;
            }
            if (next == '\'') {
                bytes.clear();
                Hex = true;
                // Adjacent escapes are gathered into one run, so "\'82\'a0" arrives as two bytes
                // together and a double-byte character can be converted whole.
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
    SkipRtfGroup(in_, true);
    // The closing brace is consumed without a Close event, so the depth is lowered here.
    --depth_;
}

void TRtfGroupWalker::SkipUnicodeFallback(int32_t count)
{
    SkipRtfUnicodeFallback(in_, count);
}

} // namespace vel
