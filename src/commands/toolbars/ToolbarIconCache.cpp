/*
 * Keeps rendered toolbar images in one file so that later runs can reuse them. The file holds a
 * magic, a version, the icons root, a count, the entries and a checksum over all before it;
 * SerializeIconCache writes this order and ParseEntries reads it back. TToolbarIconCache reads the
 * file at the first Find or Put, works in memory after that, and writes only in Save when dirty_
 * is set. A file that fails a check is dropped as a whole, never used in part.
 */
#include "commands/toolbars/ToolbarIconCache.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Longest image name and stamp path the file holds; longer ones mean the bytes are not ours.
constexpr uint32_t kMaxNameLength = 1024;
constexpr uint32_t kMaxPathLength = 4096;
constexpr size_t kChecksumSize = 8;

// The low half goes first; TCacheReader::U64 relies on this order.
void AppendLe64(std::string& out, uint64_t value)
{
    AppendLe32(out, uint32_t(value));
    AppendLe32(out, uint32_t(value >> 32));
}

void AppendText(std::string& out, std::string_view text)
{
    AppendLe32(out, uint32_t(text.size()));
    out += text;
}

// Must match AppendEntry field by field, as the size limit is checked with it before anything is
// written. A name of 4 bytes, a stamp path of 10 and a 16 by 16 bitmap make 8 + 8 + 14 + 24 + 8 +
// 1024 = 1086 bytes.
size_t EntrySize(const TIconKey& key, const TIconCacheEntry& entry)
{
    return 4 + key.name.size() + 4 + 4 + 4 + entry.stamp.file.size() + 8 + 8 + 8 + 4 + 4
        + entry.bitmap.pixels.size() * 4;
}

void AppendEntry(std::string& out, const TIconKey& key, const TIconCacheEntry& entry)
{
    AppendText(out, key.name);
    AppendLe32(out, uint32_t(key.size));
    AppendLe32(out, key.dark ? 1 : 0);
    AppendText(out, entry.stamp.file);
    AppendLe64(out, entry.stamp.fileSize);
    AppendLe64(out, uint64_t(entry.stamp.changedNs));
    AppendLe64(out, entry.stamp.textHash);
    const bool empty = entry.bitmap.Empty();
    AppendLe32(out, empty ? 0 : uint32_t(entry.bitmap.width));
    AppendLe32(out, empty ? 0 : uint32_t(entry.bitmap.height));
    for (uint32_t pixel : entry.bitmap.pixels)
        AppendLe32(out, pixel);
}

// Reads the file's fields in order; every read is checked against what is left, and the first one
// that does not fit stops the whole reading.
class TCacheReader {
public:
    explicit TCacheReader(std::string_view bytes)
        : bytes_(bytes)
    {
    }
    // Compares with what is left instead of adding to at_, so a huge count cannot overflow. at_
    // never passes the end, so the subtraction does not wrap.
    bool Left(size_t count) const { return ok_ && count <= bytes_.size() - at_; }
    size_t Remaining() const { return bytes_.size() - at_; }
    uint32_t U32()
    {
        if (!Left(4))
            return Fail();
        const uint32_t value = ReadLe32(bytes_, at_);
        at_ += 4;
        return value;
    }
    uint64_t U64()
    {
        // Read in a statement of its own, because the order in which the two operands of | are
        // evaluated is not fixed.
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }
    std::string_view Text(uint32_t maxLength)
    {
        const uint32_t length = U32();
        if (length > maxLength || !Left(length)) {
            Fail();
            return {};
        }
        // The view points into the bytes being parsed, so callers must copy it to keep it.
        const std::string_view text = bytes_.substr(at_, length);
        at_ += length;
        return text;
    }
    uint32_t Fail()
    {
        // From here on Left is false and reads yield 0 or empty text, so a caller can read several
        // fields and check Ok once.
        ok_ = false;
        return 0;
    }
    bool Ok() const { return ok_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

bool ReadSide(uint32_t side)
{
    return side >= 1 && side <= uint32_t(kIconCacheMaxSide);
}

// The whole file when it is no larger than the cache may be; false (ec set) otherwise.
bool ReadBoundedFile(const fs::path& file, std::string& bytes, std::error_code& ec)
{
    // The size is checked before reading, so an oversized file is never loaded into memory.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return false;
    if (size > kIconCacheMaxBytes) {
        ec = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    return ReadFileBytes(file, bytes, ec);
}

} // namespace

uint64_t IconHash(std::string_view bytes, uint64_t hash)
{
    // An FNV-1a step per byte. The running value comes in as a parameter, so hashing can continue
    // over several pieces.
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string SerializeIconCache(const TIconCacheEntries& entries, std::string_view iconsRoot)
{
    // The images of this run go first, so that the limits drop the ones it did not use.
    std::vector<TIconCacheEntries::const_iterator> order;
    order.reserve(entries.size());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        order.push_back(it);
    std::stable_partition(order.begin(), order.end(), [](const auto& it) { return it->second.used; });

    // The fixed parts: magic, version, length and text of the root, count and checksum. They count
    // towards the size limit too.
    size_t total = kIconCacheMagic.size() + 4 + 4 + iconsRoot.size() + 4 + kChecksumSize;
    size_t count = 0;
    for (const auto& it : order) {
        const size_t size = EntrySize(it->first, it->second);
        // Stops at the first entry that does not fit, so the file holds an unbroken run from the
        // front of the order.
        if (count == kIconCacheMaxEntries || total + size > kIconCacheMaxBytes)
            break;
        total += size;
        ++count;
    }
    std::string out;
    out.reserve(total);
    out += kIconCacheMagic;
    AppendLe32(out, kIconCacheVersion);
    AppendText(out, iconsRoot);
    AppendLe32(out, uint32_t(count));
    for (size_t i = 0; i < count; ++i)
        AppendEntry(out, order[i]->first, order[i]->second);
    // Hashes everything appended so far, magic included; the checksum itself is not part of it.
    AppendLe64(out, IconHash(out));
    return out;
}

namespace {

bool ParseEntries(std::string_view bytes, std::string_view iconsRoot, TIconCacheEntries& entries)
{
    // The lower bound keeps the subtraction below from wrapping.
    if (bytes.size() > kIconCacheMaxBytes || bytes.size() < kIconCacheMagic.size() + kChecksumSize
        || !bytes.starts_with(kIconCacheMagic))
        return false;
    const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
    // The checksum is compared before any field is parsed, so a damaged or cut-off file is
    // normally turned away here.
    if (ReadLe32(bytes, body.size()) != uint32_t(IconHash(body))
        || ReadLe32(bytes, body.size() + 4) != uint32_t(IconHash(body) >> 32))
        return false;
    TCacheReader in(body.substr(kIconCacheMagic.size()));
    // A cache made for another icons root is refused as well, not just one of another version.
    if (in.U32() != kIconCacheVersion || in.Text(kMaxPathLength) != iconsRoot)
        return false;
    const uint32_t count = in.U32();
    if (!in.Ok() || count > kIconCacheMaxEntries)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        TIconKey key;
        TIconCacheEntry entry;
        key.name = in.Text(kMaxNameLength);
        const uint32_t size = in.U32();
        const uint32_t dark = in.U32();
        entry.stamp.file = in.Text(kMaxPathLength);
        entry.stamp.fileSize = in.U64();
        entry.stamp.changedNs = int64_t(in.U64());
        entry.stamp.textHash = in.U64();
        const uint32_t width = in.U32();
        const uint32_t height = in.U32();
        // One check covers all the reads above, since a failed read gives 0 and leaves Ok false.
        if (!in.Ok() || key.name.empty() || !ReadSide(size) || dark > 1)
            return false;
        // Both sides 0 is a valid empty bitmap; a single 0 side is refused by the next test.
        const bool empty = width == 0 && height == 0;
        if (!empty && !(ReadSide(width) && ReadSide(height)))
            return false;
        const size_t pixels = size_t(width) * size_t(height);
        // Room for the pixels is checked before the resize, so wrong dimensions cannot cause a
        // large allocation.
        if (!in.Left(pixels * 4))
            return false;
        key.size = int32_t(size);
        key.dark = dark == 1;
        if (!empty) {
            entry.bitmap.width = int32_t(width);
            entry.bitmap.height = int32_t(height);
            entry.bitmap.pixels.resize(pixels);
            for (uint32_t& pixel : entry.bitmap.pixels)
                pixel = in.U32();
        }
        if (!entries.emplace(std::move(key), std::move(entry)).second)
            return false; // one key twice: not a file we wrote
    }
    // Bytes left over after the last entry also make the file invalid.
    return in.Ok() && in.Remaining() == 0;
}

} // namespace

bool ParseIconCache(std::string_view bytes, std::string_view iconsRoot, TIconCacheEntries& entries)
{
    entries.clear();
    if (ParseEntries(bytes, iconsRoot, entries))
        return true;
    // ParseEntries adds entries as it goes, so those read before the failure must be removed
    // again.
    entries.clear();
    return false;
}

TToolbarIconCache::TToolbarIconCache(fs::path file, std::string iconsRoot)
    : file_(std::move(file))
    , root_(std::move(iconsRoot))
{
}

void TToolbarIconCache::ReadOnce()
{
    if (state_ != TFileState::NotRead)
        return;
    std::string bytes;
    std::error_code ec;
    if (!ReadBoundedFile(file_, bytes, ec)) {
        // A missing file is told apart from one that cannot be read or is too large. Neither case
        // sets dirty_ here, unlike a file with bad content.
        state_ = ec == std::errc::no_such_file_or_directory ? TFileState::Missing : TFileState::Ignored;
        return;
    }
    state_ = ParseIconCache(bytes, root_, entries_) ? TFileState::Read : TFileState::Ignored;
    if (state_ == TFileState::Ignored) {
        entries_.clear();
        dirty_ = true; // written afresh, so the next start does not read the bad file again
    }
}

const TToolbarBitmap* TToolbarIconCache::Find(const TIconKey& key, const TIconStamp& stamp)
{
    ReadOnce();
    const auto found = entries_.find(key);
    // An entry with an outdated stamp counts as not found but stays in place until a Put for the
    // key replaces it.
    if (found == entries_.end() || found->second.stamp != stamp)
        return nullptr;
    // Marks the entry to be written first. dirty_ is left alone, so a run that only finds images
    // does not rewrite the file.
    found->second.used = true;
    return &found->second.bitmap;
}

void TToolbarIconCache::Put(const TIconKey& key, const TIconStamp& stamp, TToolbarBitmap bitmap)
{
    // The file must be read before the entry goes in, because parsing clears entries_ and would
    // lose it.
    ReadOnce();
    entries_[key] = TIconCacheEntry { stamp, std::move(bitmap), true };
    dirty_ = true;
}

bool TToolbarIconCache::Save(std::error_code& ec)
{
    ec.clear();
    if (!dirty_)
        return true;
    // On failure dirty_ stays set, so the next Save tries again.
    if (!WriteFileAtomic(file_, SerializeIconCache(entries_, root_), ec))
        return false;
    dirty_ = false;
    return true;
}

} // namespace vel
