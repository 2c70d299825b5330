// Id-keyed text tables compiled into the program: command names, command hints and event names.
// A table is searched where it lies, without unpacking:
//   count n (u32) | n ids (u32, ascending) | n descriptors ((offset << 10) | length) | Windows-1252 texts
// Each table can be overridden text by text by a file of the language pack ("Commands.txt",
// "CommandHints.txt", "Events.txt": lines "id ~ text", ";" starts a comment).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TResourceTable {
public:
    // A table whose header does not fit its bytes is treated as empty.
    explicit TResourceTable(std::span<const uint8_t> bytes);
    size_t Count() const { return count_; }
    uint32_t IdAt(size_t index) const;
    // The raw Windows-1252 text of an entry; empty when its descriptor points outside the table.
    std::string_view RawTextAt(size_t index) const;
    // The index of an id (binary search), or -1.
    long Find(uint32_t id) const;

private:
    uint32_t Word(size_t offset) const;
    std::span<const uint8_t> bytes_;
    size_t count_ = 0;
};

enum TResourceOverride : uint8_t {
    roCommands = 0,
    roCommandHints = 1,
    roEvents = 2,
    roNone = 255,
};

const TResourceTable& CommandsTable();
const TResourceTable& CommandHintsTable();
const TResourceTable& EventsTable();
// The help topics of dialogs and commands and their pages (no language-pack override).
const TResourceTable& HelpIndexTable();

// The override texts of one table, from the language pack: the first line for an id wins.
struct TOverrideTable {
    std::vector<uint32_t> ids;
    std::vector<std::string> texts; // UTF-8
    const std::string* Find(uint32_t id) const;
};

// Parses an override file; a line whose id does not convert or whose text is empty discards the whole
// file (the result is empty).
TOverrideTable ParseOverrideFile(std::string_view bytes);
// The override table of a resource (index 0-2), read from the pack on first use, at most once per run.
const TOverrideTable& GetOverrideTable(int index);
// Forgets the loaded override tables (the pack was closed or changed).
void ResetOverrideTables();

// The text of an id, UTF-8: the override when an index is given and it has the id, else the
// table's text, else "".
std::string GetResourceText(const TResourceTable& table, uint32_t id, int overrideIndex);
// Every entry of the table in id order as (id, text), overridden where the override table has the id.
std::vector<std::pair<uint32_t, std::string>> FillListFromResourceTable(
    const TResourceTable& table, int overrideIndex);

} // namespace vel
