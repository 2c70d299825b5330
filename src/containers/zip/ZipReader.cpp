#include "containers/zip/ZipReader.h"

#include "containers/xml/Xml.h"
#include "containers/zip/Crc32.h"
#include "containers/zip/ZipFormat.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr size_t kInflateChunk = 65536;

// The end record: searched backwards so that archives with a comment are read. A record whose
// comment length reaches exactly to the end of the file wins; failing that, the last record found.
const uint8_t* FindEndRecord(std::span<const uint8_t> bytes)
{
    const size_t size = bytes.size();
    if (size < kZipEndRecordSize)
        return nullptr;
    const uint8_t* base = bytes.data();
    const size_t last = size - kZipEndRecordSize;
    const size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    const uint8_t* fallback = nullptr;
    for (size_t at = last + 1; at-- > first;) {
        if (ZipReadU32(base + at) != kZipEndRecordSignature)
            continue;
        const size_t commentLength = ZipReadU16(base + at + 20);
        if (at + kZipEndRecordSize + commentLength == size)
            return base + at;
        if (!fallback && at + kZipEndRecordSize + commentLength <= size)
            fallback = base + at;
    }
    return fallback;
}

using TSink = std::function<bool(const uint8_t*, size_t)>;
// Where the next inflated bytes go (at most the span's length); the sink is then told what went there.
// Without one they go through a chunk of the inflater's own.
using TOutput = std::function<std::span<uint8_t>()>;

// Whether an entry's bytes are held against the CRC of its directory record. Only a first look that
// is read again whole afterwards (and checked then) leaves it out.
enum class TCrcCheck { Check, Skip };

bool InflateEntry(const TZipEntry& entry, const TSink& sink, std::string& error, const TOutput& output = {},
    TCrcCheck check = TCrcCheck::Check)
{
    const bool checkCrc = check == TCrcCheck::Check;
    if (entry.size > kZipMaxEntrySize) {
        error = "entry \"" + entry.name + "\" is larger than allowed";
        return false;
    }
    uint32_t crc = 0;
    if (!entry.deflated) {
        if (entry.compressedSize != entry.size) {
            error = "stored entry \"" + entry.name + "\" has inconsistent sizes";
            return false;
        }
        if (checkCrc && UpdateCrc32(0, entry.data, entry.size) != entry.crc) {
            error = "entry \"" + entry.name + "\" fails its CRC check";
            return false;
        }
        if (!sink(entry.data, entry.size)) {
            error = "cannot write entry \"" + entry.name + "\"";
            return false;
        }
        return true;
    }
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    struct TEnd {
        z_stream* s;
        ~TEnd() { inflateEnd(s); }
    } endStream { &stream };
    stream.next_in = const_cast<Bytef*>(entry.data);
    stream.avail_in = entry.compressedSize;
    std::vector<uint8_t> chunk(output ? 0 : kInflateChunk);
    uint64_t total = 0;
    for (;;) {
        const std::span<uint8_t> out = output ? output() : std::span<uint8_t>(chunk);
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        const int ret = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = out.size() - stream.avail_out;
        if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && produced > 0)) {
            error = "entry \"" + entry.name + "\" is damaged or cut off";
            return false;
        }
        total += produced;
        if (total > entry.size) {
            error = "entry \"" + entry.name + "\" inflates past the size its directory record gives";
            return false;
        }
        if (checkCrc)
            crc = UpdateCrc32(crc, out.data(), produced);
        if (produced > 0 && !sink(out.data(), produced)) {
            error = "cannot write entry \"" + entry.name + "\"";
            return false;
        }
        if (ret == Z_STREAM_END)
            break;
    }
    if (total != entry.size) {
        error = "entry \"" + entry.name + "\" is shorter than its directory record says";
        return false;
    }
    if (checkCrc && crc != entry.crc) {
        error = "entry \"" + entry.name + "\" fails its CRC check";
        return false;
    }
    return true;
}

} // namespace

TUnpackedZip::TUnpackedZip(int fd, fs::path prefix)
    : prefix_(std::move(prefix))
{
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return;
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED)
        return;
    mapping_ = view;
    mappingSize_ = size_t(st.st_size);
    identity_ = FileIdentityOf(fd);
    List({ static_cast<const uint8_t*>(mapping_), mappingSize_ });
}

TUnpackedZip::TUnpackedZip(std::span<const uint8_t> bytes, fs::path prefix)
    : prefix_(std::move(prefix))
{
    List(bytes);
}

std::unique_ptr<TUnpackedZip> TUnpackedZip::OpenFile(const fs::path& file, fs::path prefix)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto zip = std::make_unique<TUnpackedZip>(fd, std::move(prefix));
    zip->ownedFd_ = fd;
    return zip;
}

TUnpackedZip::~TUnpackedZip()
{
    if (mapping_)
        ::munmap(mapping_, mappingSize_);
    if (ownedFd_ >= 0)
        ::close(ownedFd_);
}

std::string TUnpackedZip::KeyOf(std::string_view entryName) const
{
    if (prefix_.empty())
        return std::string(entryName);
    return (prefix_ / fs::path(entryName)).string();
}

void TUnpackedZip::List(std::span<const uint8_t> bytes)
{
    const uint8_t* base = bytes.data();
    const size_t size = bytes.size();
    if (size < 4 || ZipReadU32(base) != kZipLocalHeaderSignature)
        return;
    const uint8_t* end = FindEndRecord(bytes);
    if (!end)
        return;
    const unsigned total = ZipReadU16(end + 10);
    size_t pos = ZipReadU32(end + 16);
    // Every offset read from the archive is checked against its size before it is used; a record
    // that does not fit ends the listing and keeps what came before.
    for (unsigned i = 0; i < total; ++i) {
        if (pos > size || size - pos < kZipCentralHeaderSize)
            break;
        const uint8_t* record = base + pos;
        if (ZipReadU32(record) != kZipCentralHeaderSignature)
            break;
        const uint16_t flags = ZipReadU16(record + 8);
        const uint16_t method = ZipReadU16(record + 10);
        if ((flags & 1) || (method != kZipMethodStored && method != kZipMethodDeflated))
            break;
        const size_t next = pos + kZipCentralHeaderSize + ZipReadU16(record + 28) + ZipReadU16(record + 30)
            + ZipReadU16(record + 32);
        if (next > size)
            break;
        const size_t localOffset = ZipReadU32(record + 42);
        if (localOffset > size || size - localOffset < kZipLocalHeaderSize)
            break;
        const uint8_t* local = base + localOffset;
        if (ZipReadU32(local) != kZipLocalHeaderSignature)
            break;
        const size_t nameLength = ZipReadU16(local + 26);
        const size_t dataOffset = localOffset + kZipLocalHeaderSize + nameLength + ZipReadU16(local + 28);
        TZipEntry entry;
        entry.crc = ZipReadU32(record + 16);
        entry.compressedSize = ZipReadU32(record + 20);
        entry.size = ZipReadU32(record + 24);
        if (entry.compressedSize == UINT32_MAX || entry.size == UINT32_MAX) {
            // Sizes kept in the 64-bit extension: the entry is larger than anything read from an
            // archive. It stays listed, as too large, so that a reader can say why it is left out.
            entry.compressedSize = 0;
            entry.size = UINT32_MAX;
        }
        if (dataOffset > size || size - dataOffset < entry.compressedSize)
            break;
        entry.data = base + dataOffset;
        entry.deflated = method == kZipMethodDeflated;
        pos = next;
        const std::string decoded = DecodeZipEntryName(
            { local + kZipLocalHeaderSize, nameLength }, (flags & kZipFlagUtf8Name) != 0);
        std::optional<std::string> name = SafeZipEntryName(decoded);
        if (!name) {
            ++refused_;
            continue;
        }
        if (name->empty() || name->back() == '/')
            continue; // a folder
        entry.name = std::move(*name);
        std::string key = KeyOf(entry.name);
        entries_.emplace_back(std::move(key), std::move(entry));
    }
    std::stable_sort(
        entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

const TZipEntry* TUnpackedZip::Find(std::string_view key) const
{
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
        [](const auto& item, std::string_view k) { return item.first < k; });
    if (it == entries_.end() || it->first != key)
        return nullptr;
    return &it->second;
}

bool TUnpackedZip::ReadEntry(const TZipEntry& entry, std::vector<uint8_t>& out)
{
    out.clear();
    // The announced size is taken up front only as far as the packed data can really give it
    // (deflate packs at most about 1,032 to 1): an honest entry is inflated into one block of its
    // size, without the copies and the doubled block of growing, while a false size claims no more
    // than its data could fill.
    constexpr uint64_t kMaxDeflateRatio = 1032;
    const uint64_t attainable = uint64_t(entry.compressedSize) * kMaxDeflateRatio + 4096;
    out.reserve(size_t(std::min<uint64_t>({ uint64_t(entry.size), attainable, uint64_t(kZipMaxEntrySize) })));
    return InflateEntry(
        entry,
        [&out](const uint8_t* data, size_t count) {
            out.insert(out.end(), data, data + count);
            return true;
        },
        lastError_);
}

bool TUnpackedZip::ReadEntryEnds(const TZipEntry& entry, size_t headBytes, size_t tailBytes,
    std::vector<uint8_t>& head, std::vector<uint8_t>& tail)
{
    head.clear();
    tail.clear();
    // The start may have inflated these ends already, on a worker, while the toolkit started.
    if (useReadAhead_ && identity_ && TakeEntryEnds(*identity_, entry.name, headBytes, tailBytes, head, tail))
        return true;
    head.reserve(std::min<size_t>(headBytes, entry.size));
    // A deflated entry is inflated into the two halves of one block in turn, each as long as the
    // tail, so that the tail is there at the end without each byte on the way being copied: only the
    // head is. The first look at a long entry costs little more than inflating it.
    const size_t half = std::max<size_t>(tailBytes, 1);
    std::vector<uint8_t> halves(entry.deflated ? 2 * half : 0);
    size_t current = 0;
    size_t filled[2] = { 0, 0 };
    const auto output = [&]() {
        if (filled[current] == half) {
            current ^= 1;
            filled[current] = 0;
        }
        return std::span<uint8_t>(halves).subspan(current * half + filled[current], half - filled[current]);
    };
    const auto sink = [&](const uint8_t* data, size_t count) {
        const size_t toHead = std::min(count, headBytes - head.size());
        head.insert(head.end(), data, data + toHead);
        if (entry.deflated)
            filled[current] += count;
        else
            tail.assign(data + count - std::min(count, tailBytes), data + count);
        return true;
    };
    const bool ok = InflateEntry(
        entry, sink, lastError_, entry.deflated ? TOutput(output) : TOutput(), TCrcCheck::Skip);
    if (!ok) {
        head.clear();
        tail.clear();
        return false;
    }
    if (entry.deflated) {
        const auto begin = [&](size_t which) { return halves.begin() + std::ptrdiff_t(which * half); };
        const size_t other = current ^ 1;
        tail.reserve(filled[other] + filled[current]);
        tail.insert(tail.end(), begin(other), begin(other) + std::ptrdiff_t(filled[other]));
        tail.insert(tail.end(), begin(current), begin(current) + std::ptrdiff_t(filled[current]));
        if (tail.size() > tailBytes)
            tail.erase(tail.begin(), tail.end() - std::ptrdiff_t(tailBytes));
    }
    return true;
}

bool TUnpackedZip::ExtractToFile(std::string_view key, const fs::path& target)
{
    auto* entry = const_cast<TZipEntry*>(Find(key));
    if (!entry) {
        lastError_ = "no entry \"" + std::string(key) + "\"";
        return false;
    }
    if (target.empty() && entry->extracted)
        return true;
    const fs::path path = target.empty() ? fs::path(key) : target;
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    TAtomicFileWriter writer(path);
    if (writer.Error()) {
        lastError_ = "cannot create \"" + path.string() + "\": " + writer.Error().message();
        return false;
    }
    const bool ok = InflateEntry(
        *entry, [&writer](const uint8_t* data, size_t count) { return writer.Write(data, count); },
        lastError_);
    if (!ok)
        return false;
    if (!writer.Commit()) {
        lastError_ = "cannot write \"" + path.string() + "\": " + writer.Error().message();
        return false;
    }
    if (target.empty())
        entry->extracted = true;
    return true;
}

TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, TXML* documents)
{
    const TZipEntry* entry = zip.Find(key);
    if (!entry || entry->size == 0)
        return XmlPlaceholder();
    std::vector<uint8_t> bytes;
    if (!zip.ReadEntry(*entry, bytes))
        return XmlPlaceholder();
    TXML* root = ParseXML(bytes);
    if (!root)
        return XmlPlaceholder();
    root->fileName = fs::path(key);
    if (documents && documents->Exists())
        documents->AppendChild(root);
    return root;
}

TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, std::vector<TXML*>& documents,
    uint32_t maxBytes, size_t& elementBudget, bool& refused)
{
    const TZipEntry* entry = zip.Find(key);
    if (!entry || entry->size == 0)
        return XmlPlaceholder();
    std::vector<uint8_t> bytes;
    if (entry->size > maxBytes || !zip.ReadEntry(*entry, bytes)) {
        refused = true;
        return XmlPlaceholder();
    }
    const size_t elements = CountXmlStartTags(bytes);
    if (elements > elementBudget) {
        refused = true;
        return XmlPlaceholder();
    }
    elementBudget -= elements;
    TXML* root = ParseXML(bytes);
    if (!root)
        return XmlPlaceholder();
    root->fileName = fs::path(key);
    documents.push_back(root);
    return root;
}

TXML* LoadZipXmlEntry(TUnpackedZip& zip, std::string_view key, std::vector<TXML*>& documents)
{
    TXML* root = LoadZipXmlEntry(zip, key, nullptr);
    if (root->Exists())
        documents.push_back(root);
    return root;
}

} // namespace vel
