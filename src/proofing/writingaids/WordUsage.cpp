/*
 * Counts the words and phrases a user types and keeps them between sessions in one compressed
 * cache file. Both lists stay sorted by the case-ignoring comparison, on which binary search,
 * counting and prefix lookup all rest. Loading reads the file on the calling thread, then unpacks
 * and parses it on a background thread that replaces both lists when it succeeds. Until that
 * thread is joined the lists belong to it, so a reader or writer has to wait for the cache first,
 * as saving does. Saving packs the lists into a temporary file and renames it over the old cache.
 */
#include "proofing/writingaids/WordUsage.h"

#include "platform/Files.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unicode/uchar.h>
#include <unistd.h>
#include <zlib.h>

namespace vel {

namespace {

// A cache holds what one user typed; anything near this size is not one of ours.
constexpr uint64_t kMaxCacheBlocks = 256ull << 20;
// Five little-endian 32-bit values: the magic, then the unpacked sizes of the word texts, word
// counts, phrase texts and phrase counts.
constexpr size_t kHeaderSize = 20;

uint32_t ReadLe32(const char* p)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits; the
    // bytes 02 01 00 00 give 258.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void AppendLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// Returns false in every case, so a caller can report and leave in one statement; a null `error`
// drops the message.
bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// The lines of a text block (CR LF separated, ending in its zero byte).
bool SplitBlock(
    std::string_view block, uint32_t magic, const char* codePage, std::vector<std::u16string>& lines)
{
    // The zero byte must be there even for an empty list, whose block is that one byte and yields
    // no lines.
    if (block.empty() || block.back() != '\0')
        return false;
    block.remove_suffix(1);
    if (block.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // An empty line between two separators is kept, since each line pairs with a count by
    // position: "a", CR LF, CR LF, "b" gives three lines. A separator at the very end adds none.
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(start, end - start);
        if (magic == kWordCacheMagicUtf8) {
            lines.push_back(Utf8ToUtf16(line));
        } else {
            int cp = 1252;
            // "windows-1250" gives 1250; a null or differently named code page leaves 1252.
            if (codePage && std::strncmp(codePage, "windows-", 8) == 0)
                cp = std::atoi(codePage + 8);
            lines.push_back(CodePageToUtf16(line, cp));
        }
        start = end + 2;
    }
    return true;
}

std::string JoinBlock(const TWordCounts& list)
{
    std::string out;
    for (size_t i = 0; i < list.Size(); ++i) {
        if (i)
            out += "\r\n";
        out += Utf16ToUtf8(list[i].Text);
    }
    out += '\0';
    return out;
}

} // namespace

// Simple folding maps one unit to one unit, so lengths never change. Surrogate halves come back as
// they are, so letters outside the basic plane compare with their case.
char16_t FoldCaseSlow(char16_t c)
{
    return char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

// Compares folded units, and a text sorts before its own extensions ("run" before "Runs"). This
// keeps texts with a common prefix next to each other, which PrefixRange needs.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const UChar32 x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int TWordCounts::Find(std::u16string_view text) const
{
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), text,
        [](const TEntry& e, std::u16string_view t) { return CompareIgnoringCase(e.Text, t) < 0; });
    if (it == entries_.end() || CompareIgnoringCase(it->Text, text) != 0)
        return -1;
    return int(it - entries_.begin());
}

// The first spelling met is the one kept: "Run" and then "run" leave "Run" with 2. A new text is
// inserted at its sorted place, which shifts later entries, so indexes obtained earlier may no
// longer fit.
int TWordCounts::Count(std::u16string_view text)
{
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), text,
        [](const TEntry& e, std::u16string_view t) { return CompareIgnoringCase(e.Text, t) < 0; });
    if (it != entries_.end() && CompareIgnoringCase(it->Text, text) == 0) {
        if (it->Count < INT32_MAX)
            ++it->Count;
        return int(it - entries_.begin());
    }
    const auto placed = entries_.insert(it, TEntry { std::u16string(text), 1 });
    return int(placed - entries_.begin());
}

// An entry that falls to 0 stays in the list, so indexes remain valid.
void TWordCounts::Decrement(std::u16string_view text)
{
    const int i = Find(text);
    if (i >= 0 && entries_[size_t(i)].Count > 0)
        --entries_[size_t(i)].Count;
}

// Half-open index range; for "ru" in car, run, Runs, sun it is 1 to 3. An empty prefix covers the
// whole list, and no match gives two equal indexes.
std::pair<size_t, size_t> TWordCounts::PrefixRange(std::u16string_view prefix) const
{
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), prefix,
        [](const TEntry& e, std::u16string_view t) { return CompareIgnoringCase(e.Text, t) < 0; });
    auto last = first;
    while (last != entries_.end() && last->Text.size() >= prefix.size()
        && CompareIgnoringCase(std::u16string_view(last->Text).substr(0, prefix.size()), prefix) == 0)
        ++last;
    return { size_t(first - entries_.begin()), size_t(last - entries_.begin()) };
}

void TWordCounts::Assign(std::vector<TEntry> entries)
{
    // Stable, so that among texts differing only in case the one given first supplies the spelling
    // when they are merged below.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry& a, const TEntry& b) { return CompareIgnoringCase(a.Text, b.Text) < 0; });
    entries_.clear();
    for (TEntry& e : entries) {
        if (e.Text.empty())
            continue;
        if (!entries_.empty() && CompareIgnoringCase(entries_.back().Text, e.Text) == 0)
            entries_.back().Count
                = int32_t(std::min<int64_t>(int64_t(entries_.back().Count) + e.Count, INT32_MAX));
        else
            entries_.push_back(std::move(e));
    }
}

void TWordCounts::SetTexts(const std::vector<std::u16string>& texts)
{
    std::vector<TEntry> next;
    for (const std::u16string& t : texts) {
        // Looks in the old entries, which Assign replaces only afterwards; known texts keep their
        // counts and new ones start at 1.
        const int i = Find(t);
        next.push_back({ t, i >= 0 ? entries_[size_t(i)].Count : 1 });
    }
    Assign(std::move(next));
}

bool ParseWordCache(std::string_view bytes, const char* codePage, TWordCounts& words, TWordCounts& phrases,
    std::string* error)
{
    if (bytes.size() <= kHeaderSize)
        return Fail(error, "the file is too short");
    const uint32_t magic = ReadLe32(bytes.data());
    if (magic != kWordCacheMagicUtf8 && magic != kWordCacheMagicAnsi)
        return Fail(error, "the file is no word cache");
    const uint32_t a = ReadLe32(bytes.data() + 4), b = ReadLe32(bytes.data() + 8);
    const uint32_t c = ReadLe32(bytes.data() + 12), d = ReadLe32(bytes.data() + 16);
    // Summed in 64 bits, as four 32-bit sizes could wrap around and pass the checks below.
    const uint64_t total = uint64_t(a) + b + c + d;
    // zlib cannot expand a stream more than about 1032 times; sizes beyond that are not this file's.
    const uint64_t packed = bytes.size() - kHeaderSize;
    // Checked before anything is allocated from these sizes: 100 packed bytes allow at most 103264
    // unpacked ones. Counts take 4 bytes each, hence the remainders.
    if (total == 0 || total > kMaxCacheBlocks || total > packed * 1032 + 64 || b % 4 != 0 || d % 4 != 0)
        return Fail(error, "the block sizes do not fit the file");
    std::string plain(size_t(total), '\0');
    uLongf plainSize = uLongf(total);
    // `plainSize` goes in as the room available and comes back as the length unpacked, so a stream
    // that is too short is refused as well.
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
            reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize), uLong(packed))
            != Z_OK
        || plainSize != total)
        return Fail(error, "the compressed blocks are damaged");
    std::string_view rest(plain);
    std::vector<TWordCounts::TEntry> lists[2];
    const uint32_t textSizes[2] = { a, c }, countSizes[2] = { b, d };
    for (int k = 0; k < 2; ++k) {
        std::vector<std::u16string> lines;
        if (!SplitBlock(rest.substr(0, textSizes[k]), magic, codePage, lines))
            return Fail(error, "a text block is not terminated");
        rest.remove_prefix(textSizes[k]);
        // This match keeps the count reads below inside their block.
        if (uint64_t(lines.size()) * 4 != countSizes[k])
            return Fail(error, "a count block does not match its lines");
        for (size_t i = 0; i < lines.size(); ++i) {
            const int32_t count = int32_t(ReadLe32(rest.data() + 4 * i));
            lists[k].push_back({ std::move(lines[i]), std::max(count, 0) });
        }
        rest.remove_prefix(countSizes[k]);
    }
    // Both lists are replaced only after everything parsed, so a failure leaves the caller's lists
    // untouched.
    words.Assign(std::move(lists[0]));
    phrases.Assign(std::move(lists[1]));
    return true;
}

std::string WordCacheBytes(const TWordCounts& words, const TWordCounts& phrases)
{
    const std::string text1 = JoinBlock(words), text2 = JoinBlock(phrases);
    std::string plain = text1;
    for (size_t i = 0; i < words.Size(); ++i)
        AppendLe32(plain, uint32_t(words[i].Count));
    plain += text2;
    for (size_t i = 0; i < phrases.Size(); ++i)
        AppendLe32(plain, uint32_t(phrases[i].Count));
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
        reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()), Z_BEST_COMPRESSION);
    // compressBound gave the worst case; `packedSize` now holds the real length.
    packed.resize(packedSize);
    std::string out;
    AppendLe32(out, kWordCacheMagicUtf8);
    AppendLe32(out, uint32_t(text1.size()));
    AppendLe32(out, uint32_t(words.Size() * 4));
    AppendLe32(out, uint32_t(text2.size()));
    AppendLe32(out, uint32_t(phrases.Size() * 4));
    return out + packed;
}

TWordUsage::~TWordUsage()
{
    // Destroying a joinable std::thread ends the program, and the loader writes to this object's
    // members.
    if (loader_.joinable())
        loader_.join();
}

void TWordUsage::StartLoading(const std::filesystem::path& file, const char* codePage)
{
    WaitForWordCache();
    // Set before the read, so that Save has a path even when no cache exists yet.
    file_ = file;
    std::string bytes;
    std::error_code ec;
    if (!ReadFileBytes(file, bytes, ec) || bytes.size() <= kHeaderSize)
        return;
    const uint32_t magic = ReadLe32(bytes.data());
    if (magic != kWordCacheMagicUtf8 && magic != kWordCacheMagicAnsi)
        return;
    // Set before the thread starts; afterwards it could overwrite the loader's own false.
    loading_ = true;
    // Copied, because the thread may outlive the caller's string.
    const std::string page = codePage ? codePage : "windows-1252";
    loader_ = std::thread([this, bytes = std::move(bytes), page] {
        // The idle class: the cache fills while the program has nothing else to do.
        sched_param param {};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        TWordCounts words, phrases;
        if (ParseWordCache(bytes, page.c_str(), words, phrases)) {
            Words = std::move(words);
            Phrases = std::move(phrases);
        }
        loading_ = false;
    });
}

void TWordUsage::WaitForWordCache()
{
    if (!loader_.joinable())
        return;
    // A reader waits: the loader leaves the idle class so that it is not starved meanwhile.
    sched_param param {};
    pthread_setschedparam(loader_.native_handle(), SCHED_OTHER, &param);
    // Once joined the thread is no longer joinable, so further calls return at once.
    loader_.join();
}

bool TWordUsage::Save(std::string& error)
{
    // Otherwise the loader could replace the lists while they are being packed.
    WaitForWordCache();
    if (file_.empty())
        return true;
    std::error_code ec;
    if (Words.Empty() || Phrases.Empty()) {
        std::filesystem::remove(file_, ec);
        Modified = false;
        return true;
    }
    const std::string bytes = WordCacheBytes(Words, Phrases);
    // What the user typed stays the user's: the file is made 0600 before it takes the name.
    std::filesystem::path temp;
    try {
        // Made in the cache's own directory, so the rename stays within one file system and
        // replaces the old file in one step.
        temp = CreateUniqueFile(file_.filename().string() + ".", ".tmp", file_.parent_path());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // Flushed before the rename, so that the cache's name does not come to stand for data not yet
    // on disk.
    ok = ok && ::fsync(fd) == 0;
    // The close comes first in the condition so that it runs even after a failed write.
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    if (ok)
        std::filesystem::rename(temp, file_, ec);
    if (!ok || ec) {
        error = "The word cache \"" + file_.string() + "\" could not be written.";
        std::filesystem::remove(temp, ec);
        return false;
    }
    Modified = false;
    return true;
}

} // namespace vel
