/*
 * Builds a zip archive in one forward pass through a temporary file, within the 32-bit limits of
 * the plain format. CreateArchive opens that file twice: one writer appends while offset_ counts,
 * and a second descriptor goes back to fill in local headers. WriteEntry takes each entry through
 * BeginEntry, WriteEntryData and EndEntry, pulling bytes from a callback that AddFile and AddData
 * supply. Completed entries leave a record in centralDirectory_, which Finish writes behind the
 * data before committing. A failed entry sets error_, and Finish then throws the archive away.
 * ZipFolder runs this sequence over a sorted folder tree.
 */
#include "containers/zip/ZipWriter.h"

#include "containers/zip/Crc32.h"
#include "containers/zip/ZipFormat.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunkSize = 16384;
constexpr uint32_t kDosArchiveAttribute = 0x20;
constexpr uint32_t kDosReadOnlyAttribute = 0x01;
// zlib's own default level: the XML of a book or a DOCX packs about 2 % larger than at level 9, in
// two thirds of the time (level 5 is faster again but some 16 % larger).
constexpr int kDeflateLevel = 6;

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Zip fields are little-endian whatever the host: 0x0102 is appended as the bytes 02 01.
void PutU16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Overwrites four bytes already in the record, low byte first; `at + 4` must not pass the record's
// end, since nothing is checked here.
void SetU32(std::string& record, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        record[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

bool IsStoredPicture(const fs::path& file)
{
    const std::string ext = LowerAscii(file.extension().string());
    return ext == ".png" || ext == ".jpeg" || ext == ".jpg";
}

} // namespace

// The entry being written: its central record (CRC and sizes filled in at the end), the deflate
// stream and the sizes counted so far.
struct TZipFile::TEntryState {
    std::string central;
    std::string name;
    uint64_t headerOffset = 0;
    bool deflated = true;
    // True only between a successful deflateInit2 and deflateEnd, so the destructor frees the
    // stream of an entry abandoned halfway and does not end a stream twice.
    bool streamOpen = false;
    z_stream stream {};
    uint32_t crc = 0;
    // Counted in 64 bits so that EndEntry sees a size too large for the 32-bit fields instead of a
    // wrapped one.
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    std::vector<uint8_t> output = std::vector<uint8_t>(kChunkSize);

    ~TEntryState()
    {
        if (streamOpen)
            deflateEnd(&stream);
    }
};

TZipFile::TZipFile() = default;

TZipFile::~TZipFile()
{
    Discard();
}

fs::path TZipFile::TempPath() const
{
    return out_ ? out_->TempPath() : fs::path();
}

// Drops the entry, the descriptor and the temporary file and leaves each member empty, so a
// repeated call finds nothing to do. CreateArchive, Finish and the destructor rely on that.
void TZipFile::Discard()
{
    entry_.reset();
    if (patchFd_ >= 0) {
        ::close(patchFd_);
        patchFd_ = -1;
    }
    if (out_) {
        out_->Abandon();
        out_.reset();
    }
}

bool TZipFile::CreateArchive(const fs::path& file)
{
    Discard();
    archive_ = file;
    entryCount_ = 0;
    error_ = false;
    offset_ = 0;
    names_.clear();
    centralDirectory_.Clear();
    out_ = std::make_unique<TAtomicFileWriter>(file);
    if (out_->Error() || out_->TempPath().empty()) {
        Discard();
        return false;
    }
    // The local headers are patched once each entry's CRC and sizes are known; the writer only
    // appends, so the patches go through a second descriptor on the same temporary file.
    patchFd_ = ::open(out_->TempPath().c_str(), O_WRONLY | O_CLOEXEC);
    if (patchFd_ < 0) {
        Discard();
        return false;
    }
    return true;
}

bool TZipFile::WriteBuffer(const void* data, size_t count)
{
    if (!out_ || !out_->Write(data, count))
        return false;
    // Counts only bytes the writer accepted. BeginEntry and Finish record offset_ as a file
    // position, so appended bytes must all pass through here.
    offset_ += count;
    return true;
}

bool TZipFile::WriteLong(uint32_t value)
{
    const uint8_t bytes[4]
        = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
    return WriteBuffer(bytes, 4);
}

bool TZipFile::WriteWord(uint16_t value)
{
    const uint8_t bytes[2] = { uint8_t(value), uint8_t(value >> 8) };
    return WriteBuffer(bytes, 2);
}

std::string TZipFile::UniqueName(std::string_view name) const
{
    if (!names_.count(LowerAscii(name)))
        return std::string(name);
    // The extension (with its dot) is that of the last folder step; a leading dot is not one.
    const size_t slash = name.rfind('/');
    const size_t stepStart = slash == std::string_view::npos ? 0 : slash + 1;
    // This searches the whole path, so a dot in a folder name must be ruled out: "v1.0/readme" has
    // its dot at 2 and its last step at 5, and becomes "v1.0/readme (2)". "a/b.txt" becomes "a/b
    // (2).txt" and ".profile" becomes ".profile (2)".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= stepStart)
        dot = name.size();
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = name.substr(dot);
    for (int counter = 2;; ++counter) {
        std::string candidate = std::string(base) + " (" + std::to_string(counter) + ")" + std::string(ext);
        if (!names_.count(LowerAscii(candidate)))
            return candidate;
    }
}

bool TZipFile::BeginEntry(const std::string& name, std::time_t modified, uint32_t attributes, bool deflate)
{
    bool utf8 = false;
    const std::string encoded = EncodeZipEntryName(name, utf8);
    // The end record counts entries in 16 bits and every offset is 32 bits: larger archives would
    // need the ZIP64 extension, which the readers of our files do not expect.
    if (encoded.empty() || encoded.size() > 0xFFFF || entryCount_ >= 0xFFFF || offset_ > 0xFFFFFFFFull)
        return false;
    auto entry = std::make_unique<TEntryState>();
    entry->name = name;
    entry->deflated = deflate;
    entry->headerOffset = offset_;
    const uint16_t flags = uint16_t((entry->deflated ? 2 : 0) | (utf8 ? kZipFlagUtf8Name : 0));
    const uint16_t method = entry->deflated ? kZipMethodDeflated : kZipMethodStored;
    const TDosDateTime stamp = ToDosDateTime(modified);

    std::string local;
    PutU32(local, kZipLocalHeaderSignature);
    PutU16(local, 20);
    PutU16(local, flags);
    PutU16(local, method);
    PutU16(local, stamp.time);
    PutU16(local, stamp.date);
    PutU32(local, 0); // CRC, patched by EndEntry
    PutU32(local, 0); // compressed size
    PutU32(local, 0); // uncompressed size
    PutU16(local, uint16_t(encoded.size()));
    PutU16(local, 0);
    local += encoded;

    std::string& central = entry->central;
    PutU32(central, kZipCentralHeaderSignature);
    PutU16(central, 20); // made by: MS-DOS host, version 2.0
    PutU16(central, 20);
    PutU16(central, flags);
    PutU16(central, method);
    PutU16(central, stamp.time);
    PutU16(central, stamp.date);
    // From here the CRC, compressed size and uncompressed size lie at offsets 16, 20 and 24, where
    // EndEntry overwrites them. Adding or removing a field above would shift them.
    PutU32(central, 0);
    PutU32(central, 0);
    PutU32(central, 0);
    PutU16(central, uint16_t(encoded.size()));
    PutU16(central, 0); // extra field
    PutU16(central, 0); // comment
    PutU16(central, 0); // disk number
    PutU16(central, 0); // internal attributes
    PutU32(central, attributes);
    PutU32(central, uint32_t(offset_));
    central += encoded;

    if (entry->deflated) {
        // Negative window bits make zlib emit a raw deflate stream; its usual header and checksum
        // trailer have no place in a zip entry.
        if (deflateInit2(&entry->stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY)
            != Z_OK)
            return false;
        entry->streamOpen = true;
        entry->stream.next_out = entry->output.data();
        entry->stream.avail_out = uInt(entry->output.size());
    }
    // Moving the pointer leaves the z_stream at its address, which matters because zlib's internal
    // state points back to the stream it was initialised with.
    entry_ = std::move(entry);
    return WriteBuffer(local.data(), local.size());
}

bool TZipFile::WriteEntryData(const uint8_t* data, size_t count)
{
    TEntryState& e = *entry_;
    // The CRC and the uncompressed size cover the bytes before compression, for deflated entries
    // too.
    e.crc = UpdateCrc32(e.crc, data, count);
    e.uncompressed += count;
    if (!e.deflated) {
        e.compressed += count;
        return WriteBuffer(data, count);
    }
    e.stream.next_in = const_cast<Bytef*>(data);
    e.stream.avail_in = uInt(count);
    // zlib may hold output back, so a chunk can be consumed without a write. The buffer is written
    // only when full and emptied at once, so each deflate call, including the first one in
    // EndEntry, starts with free output space.
    while (e.stream.avail_in > 0) {
        if (deflate(&e.stream, Z_NO_FLUSH) == Z_STREAM_ERROR)
            return false;
        if (e.stream.avail_out == 0) {
            if (!WriteBuffer(e.output.data(), e.output.size()))
                return false;
            e.compressed += e.output.size();
            e.stream.next_out = e.output.data();
            e.stream.avail_out = uInt(e.output.size());
        }
    }
    return true;
}

bool TZipFile::EndEntry()
{
    TEntryState& e = *entry_;
    if (e.deflated) {
        for (;;) {
            const int ret = deflate(&e.stream, Z_FINISH);
            // Z_OK here means the output space ran out before the stream ended: the buffer is
            // written, emptied and offered again until Z_STREAM_END. An entry without data passes
            // here too and gets its final block.
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
                return false;
            const size_t pending = e.output.size() - e.stream.avail_out;
            if (pending > 0 && !WriteBuffer(e.output.data(), pending))
                return false;
            e.compressed += pending;
            e.stream.next_out = e.output.data();
            e.stream.avail_out = uInt(e.output.size());
            if (ret == Z_STREAM_END)
                break;
        }
        deflateEnd(&e.stream);
        e.streamOpen = false;
    }
    if (e.compressed > 0xFFFFFFFFull || e.uncompressed > 0xFFFFFFFFull || offset_ > 0xFFFFFFFFull)
        return false;
    SetU32(e.central, 16, e.crc);
    SetU32(e.central, 20, uint32_t(e.compressed));
    SetU32(e.central, 24, uint32_t(e.uncompressed));
    // The CRC and both sizes are 12 adjacent bytes in either header. They start at 16 in the
    // central record but at 14 in the local header, which lacks the two-byte "made by" field.
    uint8_t patch[12];
    for (int i = 0; i < 12; ++i)
        patch[i] = uint8_t(e.central[16 + size_t(i)]);
    if (::pwrite(patchFd_, patch, sizeof patch, off_t(e.headerOffset + 14)) != ssize_t(sizeof patch))
        return false;
    centralDirectory_.Append(e.central.data(), e.central.size());
    ++entryCount_;
    return true;
}

bool TZipFile::WriteEntry(std::string_view entryName, std::time_t modified, uint32_t attributes,
    uint64_t sizeHint, const std::string& progressCaption, const TChunkReader& read)
{
    const bool deflate = !store;
    // Cleared before anything can fail, so the setting does not carry over to the following entry.
    store = false;
    if (!out_) {
        error_ = true;
        return false;
    }
    const std::string name = UniqueName(entryName);
    bool ok = BeginEntry(name, modified, attributes, deflate);
    const bool showProgress = ZipShowProgress && !progressCaption.empty();
    if (showProgress)
        Progress().Begin(progressCaption, int64_t(sizeHint));
    std::vector<uint8_t> chunk(kChunkSize);
    int64_t done = 0;
    while (ok) {
        // The reader gives a byte count, 0 at the end and a negative number on failure. An entry
        // may turn out longer or shorter than sizeHint, because the hint feeds only the progress
        // display.
        const long long got = read(chunk.data(), chunk.size());
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        ok = WriteEntryData(chunk.data(), size_t(got));
        done += got;
        if (showProgress)
            Progress().Step(done);
    }
    if (ok)
        ok = EndEntry();
    if (showProgress)
        Progress().End();
    entry_.reset();
    if (!ok) {
        error_ = true;
        return false;
    }
    names_.insert(LowerAscii(name));
    return true;
}

bool TZipFile::AddData(std::string_view entryName, std::span<const uint8_t> data, std::time_t modified)
{
    size_t at = 0;
    return WriteEntry(entryName, modified, kDosArchiveAttribute, data.size(), {},
        [&](uint8_t* buffer, size_t capacity) -> long long {
            // Hands the data out in pieces: 40000 bytes go as 16384, 16384 and 7232, and then 0
            // ends the entry.
            const size_t n = std::min(capacity, data.size() - at);
            std::copy_n(data.data() + at, n, buffer);
            at += n;
            return (long long)n;
        });
}

bool TZipFile::AddFile(const fs::path& source, std::string_view entryName)
{
    if (!ZipPendingXmlName.empty() && ZipPendingXmlName == source && ZipPendingXmlData) {
        // The XML writer left this part in memory and only an empty placeholder on disk.
        std::unique_ptr<TMemory> data = std::move(ZipPendingXmlData);
        ZipPendingXmlName.clear();
        struct stat st { };
        // The placeholder on disk still supplies the entry's date; the current time stands in when
        // it cannot be queried.
        const std::time_t modified = ::stat(source.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
        return AddData(entryName, data->Bytes(), modified);
    }
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // Filled from the open descriptor, so type, size and date belong to the very file that is
    // read. Folders and devices are refused.
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        // WriteEntry, which otherwise clears the flag, is not reached on this path.
        store = false;
        error_ = true;
        ShowMessageBoxFmtW(
            UiText(kTextCannotOpenFile), Utf8ToUtf16(source.string()), TMessageKind::Error, mbOK);
        return false;
    }
    uint32_t attributes = kDosArchiveAttribute;
    if (!(st.st_mode & S_IWUSR))
        attributes |= kDosReadOnlyAttribute;
    const std::string caption = FormatText("Zipping file \"%s\" ...", source.string());
    const bool ok = WriteEntry(entryName, st.st_mtime, attributes, uint64_t(st.st_size), caption,
        [fd](uint8_t* buffer, size_t capacity) -> long long {
            for (;;) {
                const ssize_t n = ::read(fd, buffer, capacity);
                if (n < 0 && errno == EINTR)
                    continue;
                return (long long)n;
            }
        });
    ::close(fd);
    return ok;
}

bool TZipFile::Finish()
{
    if (!out_)
        return false;
    bool ok = !error_;
    const uint64_t directoryOffset = offset_;
    if (ok)
        ok = WriteBuffer(centralDirectory_.Data(), centralDirectory_.Size());
    const uint64_t directorySize = offset_ - directoryOffset;
    ok = ok && directoryOffset <= 0xFFFFFFFFull && directorySize <= 0xFFFFFFFFull;
    ok = ok && WriteLong(kZipEndRecordSignature) && WriteWord(0) && WriteWord(0)
        && WriteWord(uint16_t(entryCount_)) && WriteWord(uint16_t(entryCount_))
        && WriteLong(uint32_t(directorySize)) && WriteLong(uint32_t(directoryOffset)) && WriteWord(0);
    if (patchFd_ >= 0) {
        ::close(patchFd_);
        patchFd_ = -1;
    }
    // Commit runs only when every write above succeeded. Discard follows in both cases, and after
    // a failure it abandons the temporary file.
    ok = ok && out_->Commit();
    Discard();
    centralDirectory_.Clear();
    return ok;
}

bool ZipFolder(const fs::path& folder, const fs::path& archive)
{
    // The early returns below leave the clean-up to this object's destructor, which discards the
    // temporary file.
    TZipFile zip;
    if (!zip.CreateArchive(archive))
        return false;
    if (!ZipMimetype.empty()) {
        // Added before the folder is walked, so it is the first entry, and stored, so its bytes
        // stand unchanged right behind the local header.
        zip.store = true;
        if (!zip.AddData("mimetype",
                { reinterpret_cast<const uint8_t*>(ZipMimetype.data()), ZipMimetype.size() },
                std::time(nullptr)))
            return false;
    }
    // Every regular file below the folder, hidden ones included. Links are not followed, and the
    // archive's own temporary file is left out when the archive is written inside the folder.
    struct TFile {
        std::string sortKey;
        std::string entryName;
        fs::path path;
    };
    std::vector<TFile> files;
    std::error_code ec;
    const fs::path tempPath = zip.TempPath();
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        const fs::file_status status = it->symlink_status(entryError);
        // Folders are not entries of their own: an empty one leaves no trace in the archive.
        if (entryError || !fs::is_regular_file(status))
            continue;
        const fs::path& path = it->path();
        // An archive already at the target path is skipped as well. The second test compares the
        // files themselves, so another spelling of the path is caught, and it gives false while no
        // archive exists there.
        if (path == tempPath || fs::equivalent(path, archive, entryError))
            continue;
        std::string entryName = path.lexically_relative(folder).generic_string();
        std::string sortKey = LowerAscii(entryName);
        files.push_back({ std::move(sortKey), std::move(entryName), path });
    }
    if (ec)
        return false;
    // Directory order is unspecified, so sorting makes the entry order repeatable. Names differing
    // only in case are ordered by their exact bytes: "A.txt" comes before "a.txt", which
    // UniqueName then turns into "a (2).txt".
    std::sort(files.begin(), files.end(), [](const TFile& a, const TFile& b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.entryName < b.entryName;
    });
    for (const TFile& file : files) {
        fs::path source = file.path;
        if (const auto found = ZipSourceNames.find(file.path);
            found != ZipSourceNames.end() && found->second < ZipSourceFiles.size())
            source = ZipSourceFiles[found->second];
        // Decided by the path in the folder, not by the substitute's, and set anew for each file
        // because adding an entry clears it.
        zip.store = ZipStoreImagesUncompressed && IsStoredPicture(file.path);
        if (!zip.AddFile(source, file.entryName))
            return false;
    }
    return zip.Finish();
}

} // namespace vel
