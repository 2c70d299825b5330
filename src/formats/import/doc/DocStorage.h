// The compound file of a Word binary document: its streams found by name, letter case ignored, and
// read whole through libgsf, which is opened the first time a compound file is met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vel {

class TDocStorage {
public:
    TDocStorage() = default;
    ~TDocStorage();
    TDocStorage(const TDocStorage&) = delete;
    TDocStorage& operator=(const TDocStorage&) = delete;

    // False when the bytes are no compound file or libgsf cannot be opened. A memory source must
    // outlive the storage.
    bool OpenFile(const std::filesystem::path& file);
    bool OpenMemory(const uint8_t* bytes, size_t size);
    bool IsOpen() const { return storage_ != nullptr; }
    // Whether the compound file proved damaged: its header, allocation tables or directory could not
    // be read when it was opened, or a stream its directory names could not be opened or read to its
    // stated size (a sector chain that runs in a circle or off the file). Callers that met the
    // compound file's signature tell the user the file is damaged rather than that it holds no
    // document.
    bool Damaged() const { return damaged_; }

    // The size of a top-level stream, or -1 when there is none of that name.
    int64_t StreamSize(std::string_view name) const;
    // Reads at most `maxBytes` from the start of a stream; false when there is no such stream.
    // `complete` tells whether every byte could be read (a broken sector chain keeps what came first).
    bool ReadStream(
        std::string_view name, std::vector<uint8_t>& out, size_t maxBytes, bool* complete = nullptr) const;

private:
    void* OpenChild(std::string_view name) const;
    // Whether the file's own directory holds a stream of that name (libgsf leaves out entries it
    // finds unreadable, such as one claiming more bytes than the file could hold).
    bool DirectoryHolds(std::string_view name) const;

    void* storage_ = nullptr;
    // The file's bytes when they had to be mended before libgsf could be given them.
    std::vector<uint8_t> copy_;
    // Where the bytes came from, to look at the directory itself.
    std::filesystem::path file_;
    const uint8_t* memory_ = nullptr;
    size_t memorySize_ = 0;
    mutable bool damaged_ = false;
};

} // namespace vel
