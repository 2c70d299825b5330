// TZipFile writes a new zip archive entry by entry (stored or deflated, UTF-8 names, each entry's
// local header patched once its sizes are known); ZipFolder packs a whole folder tree. The archive is
// written beside its target and renamed over it only when everything succeeded, so a failure never
// damages a file that was already there.
#pragma once

#include "platform/Memory.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TAtomicFileWriter;

// Show status-bar progress while files are zipped.
inline bool ZipShowProgress = true;
// ZipFolder stores ".png", ".jpeg" and ".jpg" files instead of deflating them.
inline bool ZipStoreImagesUncompressed = false;
// Substitution table of ZipFolder: a file path of the folder mapped to the index of the file in
// ZipSourceFiles whose bytes are packed under that path's name instead.
inline std::map<std::filesystem::path, size_t> ZipSourceNames;
inline std::vector<std::filesystem::path> ZipSourceFiles;
// One XML part that the XML writer left in memory; its file exists as an empty placeholder. The
// next AddFile of exactly that path takes these bytes and clears both.
inline std::filesystem::path ZipPendingXmlName;
inline std::unique_ptr<TMemory> ZipPendingXmlData;
// When set, ZipFolder first adds a stored entry "mimetype" holding exactly these bytes.
inline std::string ZipMimetype;

class TZipFile {
public:
    TZipFile();
    ~TZipFile();
    TZipFile(const TZipFile&) = delete;
    TZipFile& operator=(const TZipFile&) = delete;

    // Starts a new archive; false when it cannot be created.
    bool CreateArchive(const std::filesystem::path& file);
    // Adds the contents of a file under an entry name (UTF-8, "/" between folders), made unique
    // with " (2)", " (3)" ... before the extension. Shows "Cannot open file" when the source cannot
    // be read. False when the entry failed; the archive is then discarded by Finish.
    bool AddFile(const std::filesystem::path& source, std::string_view entryName);
    // Adds bytes held in memory under an entry name, dated `modified`.
    bool AddData(std::string_view entryName, std::span<const uint8_t> data, std::time_t modified);
    // Writes the central directory and puts the archive in place. False (and no archive, the old file
    // at that path untouched) when writing failed or any entry failed.
    bool Finish();

    // When set, the next entry is stored without compression; it resets after that entry.
    bool store = false;

    bool Failed() const { return error_; }
    // The temporary file the archive is written to until Finish puts it in place.
    std::filesystem::path TempPath() const;

private:
    using TChunkReader = std::function<long long(uint8_t* buffer, size_t capacity)>;
    struct TEntryState;

    bool WriteEntry(std::string_view entryName, std::time_t modified, uint32_t attributes, uint64_t sizeHint,
        const std::string& progressCaption, const TChunkReader& read);
    bool BeginEntry(const std::string& name, std::time_t modified, uint32_t attributes, bool deflate);
    bool WriteEntryData(const uint8_t* data, size_t count);
    bool EndEntry();
    bool WriteBuffer(const void* data, size_t count);
    bool WriteLong(uint32_t value);
    bool WriteWord(uint16_t value);
    std::string UniqueName(std::string_view name) const;
    void Discard();

    std::filesystem::path archive_;
    std::unique_ptr<TAtomicFileWriter> out_;
    int patchFd_ = -1;
    uint64_t offset_ = 0;
    std::set<std::string> names_; // lower-cased, to make names unique
    bool error_ = false;
    int entryCount_ = 0;
    TMemory centralDirectory_;
    std::unique_ptr<TEntryState> entry_;
};

// Packs every file below the folder (hidden files included, in sorted order) into a new archive.
// False on failure, with no archive left behind.
bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);

} // namespace vel
