/*
 * Looks up numbered texts in binary tables built into the program, letting text files of the
 * language pack take precedence. Unless roNone is passed, GetResourceText and
 * FillListFromResourceTable ask GetOverrideTable first, then fall back to the TResourceTable and
 * convert its text to UTF-8. Override tables are read from the pack on first request and cached,
 * so ResetOverrideTables has to run whenever the pack changes.
 */
#include "services/texts/ResourceTables.h"

#include "platform/TextConv.h"
#include "services/settings/IniFile.h"
#include "services/texts/LanguagePack.h"
#include "velres/ResourceData.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vel {

namespace {

std::string_view ResourceTablesTrim(std::string_view s)
{
    // The cast keeps the bytes of UTF-8 letters, negative where char is signed, from being trimmed
    // as blanks.
    while (!s.empty() && uint8_t(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && uint8_t(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// The position in this list is the index GetOverrideTable takes.
constexpr const char* kOverrideFiles[3] = { "Commands.txt", "CommandHints.txt", "Events.txt" };

std::array<std::unique_ptr<TOverrideTable>, 3>& Overrides()
{
    // A null slot means not read yet; an empty table means read, with nothing to override.
    static std::array<std::unique_ptr<TOverrideTable>, 3> tables;
    return tables;
}

} // namespace

// Expects a count, then that many ids, then as many descriptors, 4 bytes each. The product is 64
// bits wide because 0x20000000 * 8 would wrap to 0 in 32 bits and let a false count through. The
// span does not own the bytes, so they must outlive the table.
TResourceTable::TResourceTable(std::span<const uint8_t> bytes)
    : bytes_(bytes)
{
    if (bytes_.size() < 4)
        return;
    const uint32_t n = Word(0);
    if (uint64_t(n) * 8 + 4 <= bytes_.size())
        count_ = n;
}

// Reads little-endian at any alignment; the caller must make sure that four bytes lie at the
// offset.
uint32_t TResourceTable::Word(size_t offset) const
{
    return uint32_t(bytes_[offset]) | uint32_t(bytes_[offset + 1]) << 8 | uint32_t(bytes_[offset + 2]) << 16
        | uint32_t(bytes_[offset + 3]) << 24;
}

uint32_t TResourceTable::IdAt(size_t index) const
{
    return index < count_ ? Word(4 + 4 * index) : 0;
}

std::string_view TResourceTable::RawTextAt(size_t index) const
{
    if (index >= count_)
        return {};
    const uint32_t desc = Word(4 + 4 * count_ + 4 * index);
    // The upper 22 bits are the offset from the start of the table, the lower 10 the length:
    // 0x19005 means offset 100, length 5. A text therefore holds at most 1023 bytes.
    const size_t offset = desc >> 10;
    const size_t length = desc & 1023;
    if (offset > bytes_.size() || length > bytes_.size() - offset)
        return {};
    return { reinterpret_cast<const char*>(bytes_.data()) + offset, length };
}

// This is a binary search, so the ids must ascend. The bounds are signed because hi becomes -1 for
// an empty table or an id below the first.
long TResourceTable::Find(uint32_t id) const
{
    // Searches only the id area: low and high stay within 0..count-1.
    long lo = 0;
    long hi = long(count_) - 1;
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        const uint32_t at = IdAt(size_t(mid));
        if (at == id)
            return mid;
        if (at < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

const TResourceTable& CommandsTable()
{
    static const TResourceTable table({ res::kCommandsTable, res::kCommandsTableSize });
    return table;
}

const TResourceTable& CommandHintsTable()
{
    static const TResourceTable table({ res::kCommandHintsTable, res::kCommandHintsTableSize });
    return table;
}

const TResourceTable& EventsTable()
{
    static const TResourceTable table({ res::kEventsTable, res::kEventsTableSize });
    return table;
}

const TResourceTable& HelpIndexTable()
{
    static const TResourceTable table({ res::kHelpIndexTable, res::kHelpIndexTableSize });
    return table;
}

const std::string* TOverrideTable::Find(uint32_t id) const
{
    // ids and texts run in parallel, so both must grow together.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id)
            return &texts[i];
    }
    return nullptr;
}

TOverrideTable ParseOverrideFile(std::string_view bytes)
{
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB
        && uint8_t(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    TOverrideTable table;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // A CR LF pair yields an extra empty line, which has no tilde and is skipped.
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // A semicolon starts a comment anywhere, even within the text: "120 ~ Copy ; old" gives
        // "Copy" for 120.
        if (const size_t semi = line.find(';'); semi != std::string_view::npos)
            line = line.substr(0, semi);
        const size_t tilde = line.find('~');
        if (tilde == std::string_view::npos)
            continue;
        const std::string_view idText = ResourceTablesTrim(line.substr(0, tilde));
        const std::string_view text = ResourceTablesTrim(line.substr(tilde + 1));
        int32_t id;
        if (idText.empty() || !ParseIniInt(idText, id) || text.empty())
            return {}; // one bad line discards the file: the built-in texts stay for every id
        // The first line for an id wins; later ones are ignored.
        if (!table.Find(uint32_t(id))) {
            table.ids.push_back(uint32_t(id));
            table.texts.emplace_back(text);
        }
    }
    return table;
}

const TOverrideTable& GetOverrideTable(int index)
{
    static const TOverrideTable empty;
    if (index < 0 || index > 2)
        return empty;
    auto& slot = Overrides()[size_t(index)];
    if (!slot) {
        // The slot is filled before reading, so a missing file leaves an empty table and is not
        // looked for again until the reset.
        slot = std::make_unique<TOverrideTable>();
        std::string bytes;
        if (ReadLanguagePackFile(kOverrideFiles[index], bytes))
            *slot = ParseOverrideFile(bytes);
    }
    return *slot;
}

// Destroys the cached tables, so references from GetOverrideTable and pointers to their texts must
// not be kept beyond this call.
void ResetOverrideTables()
{
    for (auto& slot : Overrides())
        slot.reset();
}

namespace {

// The built-in texts are Windows-1252; nearly all are plain ASCII, which is the same in UTF-8 and
// needs no converter (the menus and toolbars read hundreds of them at start).
std::string TextOf(std::string_view raw)
{
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return std::string(raw);
    return Utf16ToUtf8(CodePageToUtf16(raw, 1252));
}

} // namespace

std::string GetResourceText(const TResourceTable& table, uint32_t id, int overrideIndex)
{
    if (overrideIndex != roNone) {
        if (const std::string* text = GetOverrideTable(overrideIndex).Find(id))
            return *text;
    }
    const long index = table.Find(id);
    if (index < 0)
        return {};
    return TextOf(table.RawTextAt(size_t(index)));
}

std::vector<std::pair<uint32_t, std::string>> FillListFromResourceTable(
    const TResourceTable& table, int overrideIndex)
{
    std::vector<std::pair<uint32_t, std::string>> list;
    list.reserve(table.Count());
    const TOverrideTable* overrides = overrideIndex != roNone ? &GetOverrideTable(overrideIndex) : nullptr;
    // Walks the built-in ids, so an override for an id the table lacks is left out here, though
    // GetResourceText would return it.
    for (size_t i = 0; i < table.Count(); ++i) {
        const uint32_t id = table.IdAt(i);
        const std::string* text = overrides ? overrides->Find(id) : nullptr;
        list.emplace_back(id, text ? *text : TextOf(table.RawTextAt(i)));
    }
    return list;
}

} // namespace vel
