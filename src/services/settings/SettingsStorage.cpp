/*
 * Turns typed settings such as packed bytes, wide strings, paths, hex blocks and lists into plain
 * integers and strings, and back again. The typed accessors end in the virtual ReadInt,
 * ReadString, WriteInt or WriteString, so a derived store that overrides these gets the
 * conversions with them. Here the primitives have no backing data. The object's own state is the
 * section prefix and the stack of lengths that undoes each push. Hex and list conversion live in
 * free functions.
 */
#include "services/settings/SettingsStorage.h"

#include "platform/TextConv.h"
#include "services/folders/StoredPaths.h"

#include <algorithm>
#include <climits>

namespace vel {

namespace {

// Returned by ReadString when the key is absent; no stored value can hold these bytes (the parser
// stops at a NUL).
constexpr std::string_view kAbsentMarker { "\0\1absent\2", 9 };

// Takes both letter cases and gives -1 for any other character, so callers must test the sign
// before they shift or combine the result.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void TSettingsStorage::OpenSection(std::string_view) { }

bool TSettingsStorage::ReadBool(std::string_view, bool def)
{
    return def;
}

// The default comes back without a check against the range, so a caller must pass one it can use.
int32_t TSettingsStorage::ReadInt(std::string_view, int32_t, int32_t, int32_t def)
{
    return def;
}

// ReadWideStrDef depends on the default coming back unchanged: its marker returns intact and is
// then replaced by the caller's own default.
std::string TSettingsStorage::ReadString(std::string_view, std::string_view def)
{
    return std::string(def);
}

void TSettingsStorage::WriteBool(std::string_view, bool) { }
void TSettingsStorage::WriteInt(std::string_view, int32_t) { }
void TSettingsStorage::WriteString(std::string_view, std::string_view) { }

// The old length goes on the stack before the text is appended, since it marks where to cut later.
// Pushing "A." and then "Main." stores the lengths 0 and 2 and leaves "A.Main."; one pop cuts it
// back to "A.".
void TSettingsStorage::PushSectionPrefix(std::string_view text)
{
    prefixStack_.push_back(prefix_.size());
    prefix_ += text;
}

void TSettingsStorage::PopSectionPrefix()
{
    // A pop without a matching push changes nothing; back() on an empty vector would be undefined.
    if (prefixStack_.empty())
        return;
    prefix_.resize(prefixStack_.back());
    prefixStack_.pop_back();
}

// With the whole int32_t range allowed, no stored integer falls outside the limits.
// ReadPackedBytes needs this, because a fourth byte of 128 or more makes the packed number
// negative.
int32_t TSettingsStorage::ReadIntDef(std::string_view key, int32_t def)
{
    return ReadInt(key, INT32_MIN, INT32_MAX, def);
}

void TSettingsStorage::ReadPackedBytes(std::string_view key, uint8_t* d0, uint8_t* d1, uint8_t* d2,
    uint8_t* d3, uint32_t min, uint32_t max, uint32_t def)
{
    const uint32_t value = uint32_t(ReadIntDef(key, int32_t(def)));
    uint8_t* dests[4] = { d0, d1, d2, d3 };
    // Each byte is judged alone, not the number as a whole. With a value of 0x0A05, min 0x0101,
    // max 0x0909 and def 0x0303, byte 0 stays 5, while byte 1 (10) is above 9 and becomes 3.
    for (int i = 0; i < 4 && dests[i]; ++i) {
        const int shift = 8 * i;
        const uint8_t b = uint8_t(value >> shift);
        const uint8_t lo = uint8_t(min >> shift);
        const uint8_t hi = uint8_t(max >> shift);
        *dests[i] = (b < lo || b > hi) ? uint8_t(def >> shift) : b;
    }
}

std::u16string TSettingsStorage::ReadWideStrDef(std::string_view key, std::u16string_view def)
{
    // The marker stands in as the default because an empty result could not tell an empty value
    // from an absent key.
    const std::string value = ReadString(key, kAbsentMarker);
    if (value == kAbsentMarker)
        return std::u16string(def);
    return Utf8ToUtf16(value);
}

fs::path TSettingsStorage::ReadPath(std::string_view key)
{
    const std::string stored = ReadStr(key);
    // An absent key and an empty value both give an empty path, which matches WritePath writing
    // nothing for one.
    if (stored.empty())
        return {};
    return DecodeStoredPath(stored);
}

std::vector<uint8_t> TSettingsStorage::ReadHexBinary(std::string_view key)
{
    const std::string text = ReadStr(key);
    // The length comes from the text, not from the number of bytes decoded. "0a1" gives one byte,
    // 10; after a pair that is not hexadecimal the remaining bytes stay zero.
    std::vector<uint8_t> block(text.size() / 2);
    HexDecodeInto(text, block);
    return block;
}

void TSettingsStorage::ReadHexBinaryInto(
    std::string_view key, std::span<uint8_t> dest, std::span<const uint8_t> def)
{
    const std::string text = ReadStr(key);
    // Only the length chooses between the stored text and the default. The fill gives bytes after
    // a stray character a defined value, zero.
    if (text.size() == 2 * dest.size()) {
        std::fill(dest.begin(), dest.end(), uint8_t(0));
        HexDecodeInto(text, dest);
        return;
    }
    // A default shorter than the destination is padded with zeros, and a longer one is cut.
    for (size_t i = 0; i < dest.size(); ++i)
        dest[i] = i < def.size() ? def[i] : 0;
}

std::vector<std::string> TSettingsStorage::ReadList(std::string_view key)
{
    return SplitList(ReadStr(key));
}

std::vector<std::u16string> TSettingsStorage::ReadWideList(std::string_view key)
{
    std::vector<std::u16string> out;
    for (const std::string& line : ReadList(key))
        out.push_back(Utf8ToUtf16(line));
    return out;
}

void TSettingsStorage::WritePackedBytes(std::string_view key, const uint8_t* s0, const uint8_t* s1,
    const uint8_t* s2, const uint8_t* s3, uint32_t def)
{
    const uint8_t* srcs[4] = { s0, s1, s2, s3 };
    uint32_t value = 0;
    // Sources after the first null are not looked at, and their bytes count as 0 in the comparison
    // with the default. Sources 5 and 10 followed by null give 0x0A05, or 2565.
    for (int i = 0; i < 4 && srcs[i]; ++i)
        value |= uint32_t(*srcs[i]) << (8 * i);
    if (value != def)
        WriteInt(key, int32_t(value));
}

void TSettingsStorage::WriteWideStr(std::string_view key, std::u16string_view value)
{
    WriteString(key, Utf16ToUtf8(value));
}

void TSettingsStorage::WritePath(std::string_view key, const fs::path& path)
{
    if (path.empty())
        return;
    WriteStrIfNotEmpty(key, EncodeStoredPath(path));
}

void TSettingsStorage::WriteHexBinary(std::string_view key, std::span<const uint8_t> bytes)
{
    WriteString(key, HexEncode(bytes));
}

void TSettingsStorage::WriteList(std::string_view key, const std::vector<std::string>& lines)
{
    WriteString(key, JoinList(lines));
}

void TSettingsStorage::WriteWideList(std::string_view key, const std::vector<std::u16string>& lines)
{
    std::vector<std::string> utf8;
    utf8.reserve(lines.size());
    for (const std::u16string& line : lines)
        utf8.push_back(Utf16ToUtf8(line));
    WriteList(key, utf8);
}

std::string HexEncode(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Bytes of dest past the returned count are left untouched, so callers that use the whole block
// must clear it first.
size_t HexDecodeInto(std::string_view text, std::span<uint8_t> dest)
{
    size_t n = 0;
    // Testing i + 1 rather than subtracting from size() keeps an empty text from wrapping around,
    // and it also skips an odd last digit.
    for (size_t i = 0; i + 1 < text.size() && n < dest.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        // A pair with a stray character ends the block rather than inventing a byte.
        if (hi < 0 || lo < 0)
            break;
        dest[n++] = uint8_t(hi << 4 | lo);
    }
    return n;
}

// Lines are joined as they are, without escaping, so a line must not contain "||" if SplitList is
// to return the same list.
std::string JoinList(const std::vector<std::string>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += "||";
        out += lines[i];
    }
    return out;
}

std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> out;
    // Without this test an empty text would give a list of one empty line instead of no lines.
    if (text.empty())
        return out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find("||", start);
        // The rest after the last separator is always added, even when empty: "a||||b" gives "a",
        // "" and "b", and "a||" gives "a" and "".
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            break;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
    return out;
}

} // namespace vel
