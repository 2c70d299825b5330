// Data compiled into the program from the text sources in resources/ (generated at build time).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::res {

// The built-in English interface texts, sorted by id; only ids that have a text are listed.
struct TTextEntry {
    uint16_t id;
    const char* text; // UTF-8, zero-terminated
};
extern const TTextEntry kEnglishTexts[];
extern const size_t kEnglishTextCount;

// Id-keyed text tables: count, ids, descriptors ((offset << 10) | length), Windows-1252 texts.
extern const uint8_t kCommandsTable[];
extern const size_t kCommandsTableSize;
extern const uint8_t kCommandHintsTable[];
extern const size_t kCommandHintsTableSize;
extern const uint8_t kEventsTable[];
extern const size_t kEventsTableSize;
// Help topic id -> page name ("*" for ".htm", "#" before an anchor).
extern const uint8_t kHelpIndexTable[];
extern const size_t kHelpIndexTableSize;

} // namespace vel::res
