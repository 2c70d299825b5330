// The inflated ends of a long archive entry made ready before a reader asks for them: the start of
// the program inflates the opening of a long document named on its command line on a worker while
// the toolkit starts, and the reader (TUnpackedZip::ReadEntryEnds) takes them from here instead of
// inflating the entry again. Only bytes pass between the threads, and only for the same file: the
// same device, inode, size and modification time as when the read-ahead was asked for.
#pragma once

#include "platform/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The ends of one entry as ReadEntryEnds gives them.
struct TEntryEnds {
    std::string entryName;
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
};

// Asks for the ends of the largest XML entry of the archive (the main part of a long document
// package) from `minEntryBytes` to `maxEntryBytes` long, with `headBytes` and `tailBytes` kept.
// Answers at once: the caller runs FulfilEntryEnds (on a worker) next. False when the file cannot be
// read ahead (not a regular file, too short).
bool RequestEntryEnds(const std::filesystem::path& file, size_t headBytes, size_t tailBytes,
    size_t minEntryBytes, size_t maxEntryBytes);
// Inflates what RequestEntryEnds asked for, for every request not yet fulfilled; a request that
// cannot be met (no such entry, the file changed, the entry is damaged) is answered with nothing.
void FulfilEntryEnds();
// The read-ahead ends of an entry of the file, waited for while they are being inflated; each is
// given once. False when none were asked for with these lengths or they could not be made.
bool TakeEntryEnds(const TFileIdentity& file, std::string_view entryName, size_t headBytes, size_t tailBytes,
    std::vector<uint8_t>& head, std::vector<uint8_t>& tail);
// Forgets what was read ahead and not taken (the start-up has opened its files).
void DropEntryEnds();

} // namespace vel
