#include "formats/import/doc/DocStorage.h"

#include "platform/SharedLibrary.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vel {

namespace {

// libgsf, opened when the first compound file is met: it brings an XML library and GObject's type
// system that reading RTF, DOCX or ODT never needs.
struct TGsfApi {
    decltype(&::gsf_input_stdio_new) inputStdioNew = nullptr;
    decltype(&::gsf_input_memory_new) inputMemoryNew = nullptr;
    decltype(&::gsf_infile_msole_new) infileMsoleNew = nullptr;
    decltype(&::gsf_infile_num_children) numChildren = nullptr;
    decltype(&::gsf_infile_name_by_index) nameByIndex = nullptr;
    decltype(&::gsf_infile_child_by_index) childByIndex = nullptr;
    decltype(&::gsf_input_size) inputSize = nullptr;
    decltype(&::gsf_input_read) inputRead = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
    decltype(&::g_error_free) errorFree = nullptr;
};

const TGsfApi* Gsf()
{
    static const TGsfApi* const api = []() -> const TGsfApi* {
        static TSharedLibrary library(VEL_SONAME_GSF);
        static TGsfApi f;
        const bool resolved = library.Resolve("gsf_input_stdio_new", f.inputStdioNew)
            && library.Resolve("gsf_input_memory_new", f.inputMemoryNew)
            && library.Resolve("gsf_infile_msole_new", f.infileMsoleNew)
            && library.Resolve("gsf_infile_num_children", f.numChildren)
            && library.Resolve("gsf_infile_name_by_index", f.nameByIndex)
            && library.Resolve("gsf_infile_child_by_index", f.childByIndex)
            && library.Resolve("gsf_input_size", f.inputSize)
            && library.Resolve("gsf_input_read", f.inputRead)
            && library.Resolve("g_object_unref", f.objectUnref)
            && library.Resolve("g_error_free", f.errorFree);
        return resolved ? &f : nullptr;
    }();
    return api;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Opens the storage on an input; `damaged` tells that the input was there but libgsf could not read
// it as a compound file.
bool OpenStorage(GsfInput* input, void*& storage, bool& damaged)
{
    const TGsfApi* gsf = Gsf();
    if (!input)
        return false;
    GError* error = nullptr;
    GsfInfile* infile = gsf->infileMsoleNew(input, &error);
    gsf->objectUnref(input);
    if (error)
        gsf->errorFree(error);
    storage = infile;
    damaged = infile == nullptr;
    return infile != nullptr;
}

// The root entry of a compound file names no siblings. libgsf takes any entry a root names as its
// sibling for one more root, which it neither shows nor ever frees (a few hundred bytes lost for
// each such file opened). Such a file is read from a copy whose root names no siblings: what libgsf
// reads from the storage stays the same, since nothing reached from the root leads to them.
constexpr size_t kHeaderSize = 512;
constexpr size_t kEntrySize = 128;
constexpr size_t kSiblingsInEntry = 0x44;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint8_t kSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the root entry lies by the header, or 0 when the header names no place that could hold one.
uint64_t RootEntryAt(const uint8_t* header)
{
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0)
        return 0;
    const unsigned shift = unsigned(header[0x1E]) | unsigned(header[0x1F]) << 8;
    const uint32_t firstSector = Read32(header + 0x30);
    if (shift < 7 || shift > 20 || firstSector >= 0xFFFFFFFA)
        return 0;
    return (uint64_t(firstSector) + 1) << shift;
}

bool RootNamesSiblings(const uint8_t* entry)
{
    return Read32(entry + kSiblingsInEntry) != kNoStream || Read32(entry + kSiblingsInEntry + 4) != kNoStream;
}

// Clears the siblings the root names in a copy of the whole file.
void ClearRootSiblings(std::vector<uint8_t>& copy)
{
    const uint64_t root = RootEntryAt(copy.data());
    if (root != 0 && root + kEntrySize <= copy.size())
        std::memset(copy.data() + root + kSiblingsInEntry, 0xFF, 8);
}

bool NeedsClearedRoot(const uint8_t* bytes, size_t size)
{
    if (size < kHeaderSize)
        return false;
    const uint64_t root = RootEntryAt(bytes);
    return root != 0 && root + kEntrySize <= size && RootNamesSiblings(bytes + root);
}

// The same for a file, of which only the header and the root entry are read.
bool FileNeedsClearedRoot(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t header[kHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    const uint64_t root = RootEntryAt(header);
    uint8_t entry[kEntrySize];
    if (root == 0 || !in.seekg(std::streamoff(root))
        || !in.read(reinterpret_cast<char*>(entry), sizeof entry))
        return false;
    return RootNamesSiblings(entry);
}

} // namespace

TDocStorage::~TDocStorage()
{
    if (storage_)
        Gsf()->objectUnref(storage_);
}

bool TDocStorage::OpenFile(const std::filesystem::path& file)
{
    const TGsfApi* gsf = Gsf();
    if (!gsf || storage_)
        return false;
    file_ = file;
    if (FileNeedsClearedRoot(file)) {
        std::ifstream in(file, std::ios::binary);
        copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ClearRootSiblings(copy_);
        return OpenStorage(
            gsf->inputMemoryNew(copy_.data(), gsf_off_t(copy_.size()), FALSE), storage_, damaged_);
    }
    GError* error = nullptr;
    GsfInput* input = gsf->inputStdioNew(file.c_str(), &error);
    if (error)
        gsf->errorFree(error);
    return OpenStorage(input, storage_, damaged_);
}

bool TDocStorage::OpenMemory(const uint8_t* bytes, size_t size)
{
    const TGsfApi* gsf = Gsf();
    if (!gsf || storage_ || !bytes || size == 0)
        return false;
    if (NeedsClearedRoot(bytes, size)) {
        copy_.assign(bytes, bytes + size);
        ClearRootSiblings(copy_);
        bytes = copy_.data();
    }
    memory_ = bytes;
    memorySize_ = size;
    return OpenStorage(gsf->inputMemoryNew(bytes, gsf_off_t(size), FALSE), storage_, damaged_);
}

// Stream names are compared without regard to letter case, as the files' own program does: some
// writers store "worddocument" or "1TABLE".
void* TDocStorage::OpenChild(std::string_view name) const
{
    if (!storage_)
        return nullptr;
    const TGsfApi* gsf = Gsf();
    auto* infile = static_cast<GsfInfile*>(storage_);
    const int count = gsf->numChildren(infile);
    for (int i = 0; i < count; ++i) {
        const char* childName = gsf->nameByIndex(infile, i);
        if (childName && SameNameIgnoringCase(childName, name)) {
            void* child = gsf->childByIndex(infile, i);
            damaged_ = damaged_ || !child;
            return child;
        }
    }
    damaged_ = damaged_ || DirectoryHolds(name);
    return nullptr;
}

// Follows the directory's own chain of sectors (through the allocation table the header names) and
// looks for a stream entry with the name (UTF-16, letter case ignored).
bool TDocStorage::DirectoryHolds(std::string_view name) const
{
    if (name.empty() || name.size() > 31)
        return false;
    std::ifstream file;
    if (!memory_)
        file.open(file_, std::ios::binary);
    const auto read = [&](uint64_t at, uint8_t* out, size_t count) -> bool {
        if (!memory_)
            return file.seekg(std::streamoff(at))
                && file.read(reinterpret_cast<char*>(out), std::streamsize(count));
        if (at > memorySize_ || count > memorySize_ - at)
            return false;
        std::memcpy(out, memory_ + at, count);
        return true;
    };
    uint8_t header[kHeaderSize];
    if (!read(0, header, sizeof header) || RootEntryAt(header) == 0)
        return false;
    const unsigned shift = unsigned(header[0x1E]) | unsigned(header[0x1F]) << 8;
    const uint64_t sectorSize = uint64_t(1) << shift;
    const auto holds = [name](const uint8_t* entry) {
        const size_t length = size_t(entry[64]) | size_t(entry[65]) << 8;
        constexpr uint8_t kStreamEntry = 2;
        if (length != 2 * (name.size() + 1) || entry[66] != kStreamEntry)
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = char(entry[2 * i]);
            if (entry[2 * i + 1] != 0 || !SameNameIgnoringCase({ &c, 1 }, name.substr(i, 1)))
                return false;
        }
        return entry[2 * name.size()] == 0 && entry[2 * name.size() + 1] == 0;
    };
    constexpr size_t kHeaderFatSectors = 109;
    constexpr int kMostDirectorySectors = 4096;
    uint32_t sector = Read32(header + 0x30);
    for (int visited = 0; sector < 0xFFFFFFFAu && visited < kMostDirectorySectors; ++visited) {
        for (uint64_t at = 0; at + kEntrySize <= sectorSize; at += kEntrySize) {
            uint8_t entry[kEntrySize];
            if (!read((uint64_t(sector) + 1) * sectorSize + at, entry, sizeof entry))
                return false;
            if (holds(entry))
                return true;
        }
        const uint64_t perFatSector = sectorSize / 4;
        if (sector / perFatSector >= kHeaderFatSectors)
            return false;
        const uint32_t fatSector = Read32(header + 0x4C + 4 * (sector / perFatSector));
        uint8_t next[4];
        if (fatSector >= 0xFFFFFFFAu
            || !read((uint64_t(fatSector) + 1) * sectorSize + 4 * (sector % perFatSector), next, 4))
            return false;
        sector = Read32(next);
    }
    return false;
}

int64_t TDocStorage::StreamSize(std::string_view name) const
{
    auto* stream = static_cast<GsfInput*>(OpenChild(name));
    if (!stream)
        return -1;
    const int64_t size = Gsf()->inputSize(stream);
    Gsf()->objectUnref(stream);
    return size;
}

bool TDocStorage::ReadStream(
    std::string_view name, std::vector<uint8_t>& out, size_t maxBytes, bool* complete) const
{
    out.clear();
    if (complete)
        *complete = false;
    auto* stream = static_cast<GsfInput*>(OpenChild(name));
    if (!stream)
        return false;
    const TGsfApi* gsf = Gsf();
    const size_t size = size_t(std::clamp<gsf_off_t>(gsf->inputSize(stream), 0, gsf_off_t(maxBytes)));
    bool ok = true;
    // Read in pieces: libgsf allocates nothing then, and a stream whose chain of sectors breaks
    // early keeps what came before the break.
    // The whole stated size is reserved at once: grown piece by piece, the copies of the growing
    // buffer would briefly hold up to twice the stream. A stated size the sectors do not fill is
    // given back below, unused pages never having been touched.
    constexpr size_t kChunk = 1u << 20;
    out.reserve(size);
    while (out.size() < size) {
        const size_t n = std::min(kChunk, size - out.size());
        const size_t at = out.size();
        out.resize(at + n);
        if (!gsf->inputRead(stream, n, out.data() + at)) {
            out.resize(at);
            out.shrink_to_fit();
            ok = false;
            damaged_ = true;
            break;
        }
    }
    gsf->objectUnref(stream);
    if (complete)
        *complete = ok;
    return true;
}

} // namespace vel
