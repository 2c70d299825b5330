// Data-plugin packages: the program's own container file (sound schemes are one). A 32-bit magic
// number, then named elements back to back; an element's data may itself be such a sequence. The
// program only reads packages; every size in them is checked against the range it lies in, so a
// damaged or hostile file is refused instead of read past its end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

class TDataPlugin;

struct TDPElement {
    std::string name;
    uint8_t kind = 0;
    uint64_t dataStart = 0; // absolute offsets in the file; end exclusive
    uint64_t dataEnd = 0;
    TDataPlugin* plugin = nullptr;

    uint64_t DataSize() const { return dataEnd - dataStart; }
    // The element's whole data; false when it cannot be read.
    bool ReadData(std::string& out) const;
};

class TDPElementList {
public:
    // Reads the element headers of [start, end); false (the list left empty) when an element does
    // not fit in the range or its header cannot be read.
    bool Read(TDataPlugin& plugin, uint64_t start, uint64_t end);

    // The first element in file order with exactly this name; null when none.
    const TDPElement* Find(std::string_view name) const;
    // The named element's data; empty when there is no such element.
    std::string ReadText(std::string_view name) const;

    const std::vector<TDPElement>& Elements() const { return elements_; }

private:
    std::vector<TDPElement> elements_;
};

class TDataPlugin {
public:
    // Opens the package and reads its top-level elements. On failure the user is told ("Cannot open
    // file ..." or "... is not a valid data plugin.") and false is returned.
    bool Open(const fs::path& file, uint32_t expectedMagic);

    const fs::path& FileName() const { return fileName_; }
    const TDPElementList& Elements() const { return elements_; }
    uint64_t FileSize() const { return fileSize_; }

    // Reads `size` bytes at `offset`; false when the file holds fewer.
    bool ReadAt(uint64_t offset, void* buffer, size_t size);

private:
    fs::path fileName_;
    std::ifstream stream_;
    uint64_t fileSize_ = 0;
    TDPElementList elements_;
};

// A name without a folder, or one whose file does not exist, is looked for in the user data folder.
fs::path ResolvePluginFileName(const fs::path& name);

} // namespace vel
