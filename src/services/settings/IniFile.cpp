/*
 * Parses ini text into maps of sections and keys, or collects lines in memory to be written as one
 * file. For reading, the bytes are brought to UTF-8 and parsed once; OpenSection then selects the
 * group that ReadString searches, and the other readers build on ReadString. For writing,
 * OpenSection and WriteString append to one buffer, which FileBytes finishes and Commit puts on
 * disk. A section must be opened first: without one, reads give their defaults and written lines
 * stand under no header, where Parse ignores them.
 */
#include "services/settings/IniFile.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/settings/SettingsErrors.h"

#include <algorithm>
#include <climits>

namespace vel {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count
// as one character.
size_t CountCodePoints(std::string_view s)
{
    size_t n = 0;
    for (const char c : s) {
        if ((uint8_t(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// Settings files written by this program are pure ASCII or carry a byte order mark. A file without
// one that holds other bytes was edited by hand: on this system that means UTF-8, and only bytes
// that are not valid UTF-8 are taken as Windows-1252 (the code page of files brought from Windows).
std::string ToUtf8(std::string_view bytes)
{
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB
        && uint8_t(bytes[2]) == 0xBF)
        return std::string(bytes.substr(3));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
    if (ascii || IsValidUtf8({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() }))
        return std::string(bytes);
    return Utf16ToUtf8(CodePageToUtf16(bytes, 1252));
}

} // namespace

// On failure `value` is left untouched. Trailing blanks make the text invalid, as does a sign or
// "$" with nothing after it.
bool ParseIniInt(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    if (text[i] == '$') {
        ++i;
        // Eight digits fill 32 bits, so no digit can be shifted out below. Leading zeros count
        // too: "$000000001" is refused.
        if (i >= text.size() || text.size() - i > 8)
            return false;
        uint32_t v = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v << 4 | uint32_t(d);
        }
        // Hexadecimal gives the 32 bits as written ("$FFFFFFFF" is -1).
        value = int32_t(negative ? 0u - v : v);
        return true;
    }
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // One more than INT32_MAX is let through because the sign is applied later and
        // "-2147483648" is valid; without the minus, the range check below refuses it. Stopping
        // here also keeps the 64-bit sum from overflowing on long input.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

TIniFile::TIniFile(fs::path fileName, bool writing)
    : fileName_(std::move(fileName))
    , writing_(writing)
{
    if (!writing_)
        Parse(ReadFileBytes(fileName_));
}

std::unique_ptr<TIniFile> TIniFile::FromBytes(std::string_view bytes)
{
    std::unique_ptr<TIniFile> ini(new TIniFile());
    ini->Parse(bytes);
    return ini;
}

TIniFile::~TIniFile()
{
    // Commit sets committed_ even when it fails, so an error already returned to a caller is not
    // tried and reported a second time.
    if (!writing_ || committed_ || fileName_.empty())
        return;
    std::error_code ec;
    if (!Commit(ec))
        ReportSettingsWriteError(fileName_, ec);
}

void TIniFile::Parse(std::string_view bytes)
{
    const std::string text = ToUtf8(bytes);
    std::string_view rest(text);
    // Everything from the first zero byte on is ignored.
    if (const size_t nul = rest.find('\0'); nul != std::string_view::npos)
        rest = rest.substr(0, nul);

    TGroup* group = nullptr;
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view line = rest.substr(pos, end - pos);
        // A line end is CR, LF, CR LF or LF CR.
        size_t next = end;
        if (next < rest.size()) {
            // Only two different characters form one line end, so LF LF is two ends with an empty
            // line between them.
            const char c = rest[next++];
            if (next < rest.size() && (rest[next] == '\r' || rest[next] == '\n') && rest[next] != c)
                ++next;
        } else {
            next = rest.size() + 1;
        }
        pos = next;

        // Lines of up to two characters are skipped, so "a=" is not stored and reads as missing,
        // while "a=1" is kept.
        if (CountCodePoints(line) <= 2)
            continue;
        if (line[0] == '[') {
            // The last character is dropped whatever it is; nothing is trimmed.
            std::string name(line.substr(1, line.size() - 2));
            // A section name that appears again continues the same group. The pointer stays valid
            // while sections are added, because map elements do not move.
            group = &sections_[std::move(name)];
            continue;
        }
        if (!group)
            continue;
        // The first "=" separates, so "a=b=c" gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // When a key appears twice in one section, the first one counts.
        group->emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
}

void TIniFile::OpenSection(std::string_view name)
{
    const std::string full = SectionPrefix() + std::string(name);
    if (!writing_) {
        // An unknown section leaves current_ null, and every read from it gives the default.
        const auto it = sections_.find(full);
        current_ = it == sections_.end() ? nullptr : &it->second;
        return;
    }
    // Cutting at the header's offset keeps the blank line written before it, so the new header
    // needs no separator of its own.
    if (pendingHeader_ != std::string::npos) {
        // The previous section received no key: its header goes.
        out_.resize(pendingHeader_);
    } else if (out_.size() >= 3) {
        out_ += "\r\n";
    }
    pendingHeader_ = out_.size();
    out_ += '[';
    out_ += full;
    out_ += "]\r\n";
}

std::string TIniFile::ReadString(std::string_view key, std::string_view def)
{
    if (current_) {
        const auto it = current_->find(key);
        if (it != current_->end())
            return it->second;
    }
    return std::string(def);
}

int32_t TIniFile::ReadInt(std::string_view key, int32_t min, int32_t max, int32_t def)
{
    // An empty value counts as missing. A number outside the range is moved to the nearest limit,
    // so 5000 with limits 1 and 1000 gives 1000, but text that is no number gives the default.
    const std::string text = ReadString(key, {});
    int32_t value;
    if (text.empty() || !ParseIniInt(text, value))
        return def;
    // The default itself is never clamped, so callers may use an out-of-range default as "not set".
    if (value == def)
        return value;
    return std::clamp(value, min, max);
}

bool TIniFile::ReadBool(std::string_view key, bool def)
{
    // Clamping makes any number above 1 true and any below 0 false; a word such as "true" is no
    // number and gives the default.
    return ReadInt(key, 0, 1, def ? 1 : 0) != 0;
}

// The other writers end here. Nothing is escaped, so a value must not contain a line break, which
// would end it early when the file is read.
void TIniFile::WriteString(std::string_view key, std::string_view value)
{
    if (!writing_)
        return;
    // The section now has a key, so its header is no longer removed.
    pendingHeader_ = std::string::npos;
    out_ += key;
    out_ += '=';
    out_ += value;
    out_ += "\r\n";
}

void TIniFile::WriteInt(std::string_view key, int32_t value)
{
    WriteString(key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view key, bool value)
{
    WriteInt(key, value ? 1 : 0);
}

std::string TIniFile::FileBytes() const
{
    std::string_view body(out_);
    // A last section that received no key leaves no header behind either.
    if (pendingHeader_ != std::string::npos)
        body = body.substr(0, pendingHeader_);
    // Works on a view, so out_ keeps its line ends and more lines can follow.
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n'))
        body.remove_suffix(1);
    const bool high = std::any_of(body.begin(), body.end(), [](char c) { return uint8_t(c) >= 0x80; });
    std::string bytes;
    bytes.reserve(body.size() + 3);
    if (high)
        bytes += "\xEF\xBB\xBF";
    bytes += body;
    return bytes;
}

bool TIniFile::Commit(std::error_code& ec)
{
    // The buffer is not emptied, so another Commit writes the earlier lines again together with
    // the new ones. Lines added after a Commit need another one, as the destructor then writes
    // nothing.
    committed_ = true;
    if (!writing_)
        return true;
    return WriteFileAtomic(fileName_, FileBytes(), ec);
}

std::vector<std::string> TIniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, group] : sections_)
        names.push_back(name);
    return names;
}

// An unknown section gives an empty list.
std::vector<std::string> TIniFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const auto it = sections_.find(section); it != sections_.end()) {
        for (const auto& [key, value] : it->second)
            names.push_back(key);
    }
    return names;
}

} // namespace vel
