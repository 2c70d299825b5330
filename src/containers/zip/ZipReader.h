// TUnpackedZip lists an existing zip archive through a read-only memory mapping and extracts entries
// to files or into memory; LoadZipXmlEntry parses one entry as an XML document.
#pragma once

#include "containers/zip/ZipReadAhead.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TXML;

// One listed entry. The data point into the mapped archive.
struct TZipEntry {
    std::string name; // UTF-8, "/" between folders
    const uint8_t* data = nullptr;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
    bool deflated = false;
    bool extracted = false; // written to its key path already
};

class TUnpackedZip {
public:
    // Maps the open archive file; the caller keeps the descriptor open while this object lives.
    TUnpackedZip(int fd, std::filesystem::path prefix);
    // Lists an archive held in memory; the caller keeps the bytes alive while this object lives.
    TUnpackedZip(std::span<const uint8_t> bytes, std::filesystem::path prefix);
    // Opens and maps a file itself (the descriptor is closed with the object); null when the file
    // cannot be opened.
    static std::unique_ptr<TUnpackedZip> OpenFile(
        const std::filesystem::path& file, std::filesystem::path prefix);
    ~TUnpackedZip();
    TUnpackedZip(const TUnpackedZip&) = delete;
    TUnpackedZip& operator=(const TUnpackedZip&) = delete;

    // Entries sorted by key. A key is the prefix followed by the entry's name, so it is also the
    // path the entry is extracted to by default.
    int Count() const { return int(entries_.size()); }
    const std::string& Key(int i) const { return entries_[size_t(i)].first; }
    const TZipEntry& Entry(int i) const { return entries_[size_t(i)].second; }
    const TZipEntry* Find(std::string_view key) const;
    std::string KeyOf(std::string_view entryName) const;
    // Entries left out of the listing because their names would leave the extraction folder.
    int RefusedCount() const { return refused_; }

    // Writes one entry to the target, or to its key path when the target is empty (once: a second
    // call finds it extracted). False when no entry has that key or when inflating or writing
    // failed; LastError() then says why and no partial file is left.
    bool ExtractToFile(std::string_view key, const std::filesystem::path& target = {});
    // Inflates or copies one entry into memory, checked against its directory record (size and
    // CRC) and never past kZipMaxEntrySize.
    bool ReadEntry(const TZipEntry& entry, std::vector<uint8_t>& out);
    // Inflates one entry, keeping only its first `headBytes` in `head` and its last `tailBytes` in
    // `tail` (a long entry's ends without the whole of it in memory). For a first look at an entry
    // that is read whole afterwards: its size is checked, its CRC is not (the whole read checks it).
    bool ReadEntryEnds(const TZipEntry& entry, size_t headBytes, size_t tailBytes, std::vector<uint8_t>& head,
        std::vector<uint8_t>& tail);
    const std::string& LastError() const { return lastError_; }
    // ReadEntryEnds of an archive opened from a file takes the ends read ahead for that file
    // (ZipReadAhead.h) when there are any; off, it always inflates.
    void UseReadAhead(bool use) { useReadAhead_ = use; }
    // Of the file the archive was opened from; nothing for an archive in memory.
    const std::optional<TFileIdentity>& Identity() const { return identity_; }

private:
    void List(std::span<const uint8_t> bytes);

    std::filesystem::path prefix_;
    int ownedFd_ = -1;
    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    std::vector<std::pair<std::string, TZipEntry>> entries_;
    int refused_ = 0;
    std::string lastError_;
    std::optional<TFileIdentity> identity_; // of the file the archive was opened from
    bool useReadAhead_ = true;
};

// Inflates the entry and parses it as XML. The root's file name becomes the key and the root is
// appended to `documents`, which owns it. Gives the XML placeholder when the key is missing, the
// entry is empty or unreadable, or it holds no element.
TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, TXML* documents);
TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, std::vector<TXML*>& documents);
// As above, within bounds that keep a hostile entry from filling the memory: an entry larger than
// `maxBytes`, or holding more start tags than `elementBudget` has left, is not parsed (`refused` is
// set); what a parsed entry holds is taken from the budget.
TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, std::vector<TXML*>& documents,
    uint32_t maxBytes, size_t& elementBudget, bool& refused);

} // namespace vel
