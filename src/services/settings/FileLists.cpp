/*
 * Keeps the recent file and folder lists and two per-document histories, and moves them between
 * memory and the settings. The lists have sections of their own, which LoadFileLists and
 * SaveFileLists walk through one table. The histories travel inside the General record as hex
 * text: loading decodes them, and a before-save hook prunes and encodes them again, so it has to
 * run before General is written. In that text each name is shortened against the name before it,
 * which means entries can only be decoded in sequence from the start.
 */
#include "services/settings/FileLists.h"

#include "services/DateTime.h"
#include "services/Engine.h"
#include "services/folders/Mounts.h"
#include "services/folders/StoredPaths.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <memory>

namespace vel {

namespace {

// While this is null, LoadFileLists and SaveFileLists do nothing; FileLists() makes the object on
// demand.
std::unique_ptr<TFileLists> gFileLists;
std::unique_ptr<TDocHistories> gDocHistories;
// Hook numbers start at 1, so 0 matches no hook.
int gBeforeSaveHook = 0;

// General FlagsDOff bit 8: obsolete files and folders leave the histories by themselves.
constexpr int32_t kDOffRemoveObsoleteFromHistories = 1 << 8;

// One row ties a list to its section and to the flag that lets it be written. Loading ignores the
// flag and reads every row.
struct TStoredList {
    TFileList TFileLists::*list;
    const char* section;
    int writeFlag;
};
constexpr TStoredList kStoredLists[] = {
    { &TFileLists::docPaths, "DocPaths", kWriteFolderHistories },
    { &TFileLists::picPaths, "PicPaths", kWriteFolderHistories },
    { &TFileLists::recentDocs, "RecentDocs", kWriteFileHistories },
    { &TFileLists::insertDocs, "InsertDocs", kWriteFileHistories },
    { &TFileLists::insertPics, "InsertPics", kWriteFileHistories },
};

} // namespace

void LoadFileLists(TSettingsStorage& store)
{
    if (!gFileLists)
        return;
    TFileLists& lists = FileLists();
    for (const TStoredList& l : kStoredLists)
        (lists.*l.list).Load(store, l.section);
    TGeneralOptions& g = GetConfigMan().General();
    // The General record must already be loaded, as the hex text comes from it. The decoded
    // histories replace what was in memory.
    DocHistories().ebookMeta = DecodeDocHistory(g.ebookMeta, dhEbookMeta);
    DocHistories().writingData = DecodeDocHistory(g.writingData, dhWritingData);
}

void SaveFileLists(TSettingsStorage& store, int flags)
{
    if (!gFileLists)
        return;
    TFileLists& lists = FileLists();
    for (const TStoredList& l : kStoredLists) {
        if (flags & l.writeFlag)
            (lists.*l.list).Save(store, l.section);
    }
}

namespace {

// The per-document histories go into the General records before the file is written, pruned.
void StoreDocHistories()
{
    // Pruning shortens the histories in memory as well as the text that is written, so dropped
    // entries are gone for the rest of the run too.
    TGeneralOptions& g = GetConfigMan().General();
    const int32_t today = DateToDayCount(Now());
    // The clip bank's entry stays although it has no file of that name.
    const std::string clipBank = UiText(kTextClipBankName);
    PruneDocHistory(DocHistories().ebookMeta, dhEbookMeta, today, clipBank);
    PruneDocHistory(DocHistories().writingData, dhWritingData, today, clipBank);
    g.ebookMeta = EncodeDocHistory(DocHistories().ebookMeta, dhEbookMeta);
    g.writingData = EncodeDocHistory(DocHistories().writingData, dhWritingData);
}

void SetUpFileLists()
{
    gFileLists = std::make_unique<TFileLists>();
    gDocHistories = std::make_unique<TDocHistories>();
    gBeforeSaveHook = GetConfigMan().AddBeforeSaveHook(StoreDocHistories);
}

void FreeFileLists()
{
    // The hook goes first: run after the resets, it would make new, empty histories through
    // DocHistories() and encode those over the General record.
    GetConfigMan().RemoveBeforeSaveHook(gBeforeSaveHook);
    gFileLists.reset();
    gDocHistories.reset();
}

// Lowest byte first: 2C 01 00 00 reads as 300. The caller must have checked that four bytes are
// there. The casts to uint8_t keep bytes above 0x7F from being sign-extended.
uint32_t ReadU32(std::string_view bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
        | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The inverse of ReadU32: 300 is appended as 2C 01 00 00.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(v >> (8 * i)));
}

// The number of whole UTF-8 characters at the start of a text, up to `max`, that fit in `bytes`.
size_t CharBoundary(std::string_view text, size_t chars)
{
    size_t at = 0;
    for (size_t n = 0; n < chars && at < text.size(); ++n) {
        ++at;
        // Bytes of the form 10xxxxxx continue a character. In a text of a two-byte letter followed
        // by "a", one character ends at offset 2. A text with fewer characters than asked gives
        // its full length.
        while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

// Counts the bytes that begin a character, so a two-byte letter counts once.
size_t CharCount(std::string_view text)
{
    return size_t(
        std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// The codes that stand for a shared start (shared + 13, 2 to 18 characters). Code 14, one shared
// character, is never written for that: it marks a part stored whole although it starts with a code.
constexpr uint8_t kFrontCodeFirst = 15;
constexpr uint8_t kFrontCodeLast = 31;
constexpr uint8_t kWholePartCode = 14;
// A name's length byte 0 says a 32-bit length follows (names of more than 255 bytes).
constexpr uint8_t kLongNameByte = 0;

// One part of a name compressed against the same part of the previous name: a shared start of 2 to
// 18 characters becomes one character with code shared + 13.
std::string CompressPart(std::string_view part, std::string_view previous)
{
    // "/docs/b.txt" after "/docs/a.txt" shares six characters and becomes code 19 followed by
    // "b.txt". Whole characters are compared, so the cut never falls inside one, and stopping at
    // 18 keeps the code at 31 or below.
    size_t shared = 0;
    size_t a = 0;
    size_t b = 0;
    while (a < part.size() && b < previous.size() && shared < 18) {
        const size_t na = CharBoundary(part.substr(a), 1);
        const size_t nb = CharBoundary(previous.substr(b), 1);
        if (part.substr(a, na) != previous.substr(b, nb))
            break;
        a += na;
        b += nb;
        ++shared;
    }
    // A part beginning with byte 20, for instance, is stored as 14, 20 and the rest; without the
    // mark ExpandPart would read the 20 as seven shared characters.
    if (shared < 2) {
        // A part that itself starts with one of the codes is marked as standing whole.
        if (!part.empty() && uint8_t(part[0]) >= kWholePartCode && uint8_t(part[0]) <= kFrontCodeLast)
            return char(kWholePartCode) + std::string(part);
        return std::string(part);
    }
    return char(shared + 13) + std::string(part.substr(a));
}

// Undoes CompressPart and needs the same previous part, in full, that was used there.
std::string ExpandPart(std::string_view part, std::string_view previous)
{
    if (!part.empty() && uint8_t(part[0]) == kWholePartCode)
        return std::string(part.substr(1));
    if (!part.empty() && uint8_t(part[0]) >= kFrontCodeFirst && uint8_t(part[0]) <= kFrontCodeLast) {
        const size_t shared = uint8_t(part[0]) - 13u;
        // Code 19 asks for six characters; if the previous part has fewer, the text is damaged and
        // the part comes out empty.
        if (shared > CharCount(previous))
            return {};
        return std::string(previous.substr(0, CharBoundary(previous, shared))) + std::string(part.substr(1));
    }
    return std::string(part);
}

// A name may have two parts separated by a tab, each compressed on its own.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name)
{
    // The views point into the caller's text, which must outlive them. A name without a tab and
    // one ending in a tab both give an empty second part, so callers look for the tab themselves.
    const size_t tab = name.find('\t');
    if (tab == std::string_view::npos)
        return { name, {} };
    return { name.substr(0, tab), name.substr(tab + 1) };
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::FileLists, "file histories", SetUpFileLists, FreeFileLists);

TFileLists& FileLists()
{
    if (!gFileLists)
        gFileLists = std::make_unique<TFileLists>();
    return *gFileLists;
}

TDocHistories& DocHistories()
{
    if (!gDocHistories)
        gDocHistories = std::make_unique<TDocHistories>();
    return *gDocHistories;
}

void TFileList::Load(TSettingsStorage& store, std::string_view section)
{
    store.OpenSection(section);
    entries.clear();
    // Keys are numbered from 1 and reading stops at the first one without a path: with keys 1, 2
    // and 4 only two entries are read.
    for (int i = 1;; ++i) {
        const fs::path path = store.ReadPath(std::to_string(i));
        if (path.empty())
            break;
        entries.push_back(path);
    }
    // Only folder lists can be locked; a file list comes out unlocked whatever the store holds.
    locked = kind_ == flkFolders && store.ReadBool("Locked", false);
}

void TFileList::Save(TSettingsStorage& store, std::string_view section) const
{
    store.OpenSection(section);
    for (size_t i = 0; i < entries.size(); ++i)
        store.WritePath(std::to_string(i + 1), entries[i]);
    store.WriteIntIfNonZero("Locked", locked ? 1 : 0);
}

void TFileList::AddRecent(const fs::path& path)
{
    if (locked)
        return;
    // Removing the path first moves a known entry to the front instead of doubling it: A, B, C
    // with C added becomes C, A, B. The argument must not refer to an element of entries, since
    // erasing would change it before the insertion.
    std::erase(entries, path);
    entries.insert(entries.begin(), path);
    Trim(-1);
}

bool TFileList::Remove(const fs::path& path)
{
    if (locked)
        return false;
    return std::erase(entries, path) > 0;
}

// Returns whether anything was dropped. A negative maximum means the histories setting, and 0
// empties the list. A locked list is left alone.
bool TFileList::Trim(int maximum)
{
    if (locked)
        return false;
    const size_t before = entries.size();
    const TGeneralOptions& g = GetConfigMan().General();
    // Missing entries go before the limit is applied, so they take no places: with a limit of 10,
    // twelve entries of which three are missing leave nine.
    if (g.flagsDOff & kDOffRemoveObsoleteFromHistories)
        RemoveMissing();
    const size_t limit = size_t(std::max(0, maximum < 0 ? g.histories : maximum));
    if (entries.size() > limit)
        entries.resize(limit);
    return entries.size() != before;
}

void TFileList::RemoveMissing()
{
    // Goes from the end, so that erasing an entry does not shift those still to be checked.
    for (size_t i = entries.size(); i-- > 0;) {
        std::error_code ec;
        // A folder on a removable drive stays although it cannot be found now; files have no such
        // exception. A failed query counts as not found.
        const bool gone = kind_ == flkFiles
            ? !fs::is_regular_file(entries[i], ec)
            : !fs::is_directory(entries[i], ec) && !IsRemovableDrive(entries[i]);
        if (gone)
            entries.erase(entries.begin() + std::ptrdiff_t(i));
    }
}

// Each entry is a length, a name and a record. Writing data has one record size in two bytes at
// the start, while ebook data has a 32-bit size before each record. A length running past the end
// discards the whole list, because later names depend on earlier ones.
TDocHistory DecodeDocHistory(std::string_view hex, TDocHistoryKind kind)
{
    std::string bytes(hex.size() / 2, '\0');
    bytes.resize(
        HexDecodeInto(hex, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())));
    TDocHistory list;
    size_t at = 0;
    size_t recordSize = 0;
    if (kind == dhWritingData) {
        if (bytes.size() < 2)
            return {};
        recordSize = uint8_t(bytes[0]) | size_t(uint8_t(bytes[1])) << 8;
        at = 2;
    }
    std::string previous;
    while (at < bytes.size()) {
        size_t n = uint8_t(bytes[at++]);
        if (n == kLongNameByte) {
            if (at + 4 > bytes.size())
                return {};
            n = ReadU32(bytes, at);
            at += 4;
        }
        // Compared with the bytes that remain, because adding a large stored length to the
        // position could overflow.
        if (n > bytes.size() - at)
            return {};
        const auto [first, second] = SplitName(std::string_view(bytes).substr(at, n));
        const auto [prevFirst, prevSecond] = SplitName(previous);
        std::string name = ExpandPart(first, prevFirst);
        // The raw bytes are searched for the tab, so that a name with an empty second part gets
        // its tab back.
        if (!second.empty() || bytes.substr(at, n).find('\t') != std::string::npos)
            name += "\t" + ExpandPart(second, prevSecond);
        at += n;
        size_t size = recordSize;
        if (kind == dhEbookMeta) {
            if (at + 4 > bytes.size())
                return {};
            size = ReadU32(bytes, at);
            at += 4;
        }
        if (size > bytes.size() - at)
            return {};
        std::string record = bytes.substr(at, size);
        at += size;
        // Records stored with another size are cut or padded with zero bytes to the current one.
        if (kind == dhWritingData)
            record.resize(kWritingDataRecordSize, '\0');
        // The next name is expanded against this full stored form, before its conversion to a
        // path, just as the encoder compared it.
        previous = name;
        list[DecodeStoredPath(name)] = std::move(record);
    }
    return list;
}

std::string EncodeDocHistory(const TDocHistory& list, TDocHistoryKind kind)
{
    // An empty list gives empty text without the size header, and the decoder turns that back into
    // an empty list.
    if (list.empty())
        return {};
    std::string bytes;
    if (kind == dhWritingData) {
        bytes += char(kWritingDataRecordSize & 0xFF);
        bytes += char(kWritingDataRecordSize >> 8);
    }
    std::string previous;
    for (const auto& [path, record] : list) {
        const std::string name = EncodeStoredPath(path);
        const auto [first, second] = SplitName(name);
        const auto [prevFirst, prevSecond] = SplitName(previous);
        std::string stored = CompressPart(first, prevFirst);
        if (name.find('\t') != std::string::npos)
            stored += "\t" + CompressPart(second, prevSecond);
        // A longer (or empty) name gets the long form of its length, so it is kept whole.
        if (stored.empty() || stored.size() > 255) {
            // A stored name of 300 bytes begins with 00 2C 01 00 00. An empty one also needs this
            // form, since a plain length byte of 0 would be taken for the mark.
            bytes += char(kLongNameByte);
            PutU32(bytes, uint32_t(stored.size()));
        } else {
            bytes += char(uint8_t(stored.size()));
        }
        bytes += stored;
        if (kind == dhEbookMeta) {
            PutU32(bytes, uint32_t(record.size()));
            bytes += record;
        } else {
            std::string fixed = record;
            // The decoder steps over writing data by the size in the header, so every record must
            // have exactly that length.
            fixed.resize(kWritingDataRecordSize, '\0');
            bytes += fixed;
        }
        previous = name;
    }
    return HexEncode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void PruneDocHistory(TDocHistory& list, TDocHistoryKind kind, int32_t today, std::string_view keepName)
{
    std::erase_if(list, [&](const auto& entry) {
        const auto& [path, record] = entry;
        std::error_code ec;
        // The kept name is compared with the file name without its extension, and it excuses only
        // the missing file: the age limit below still applies to it.
        if (path.stem().string() != keepName && !fs::exists(path, ec))
            return true;
        if (kind == dhWritingData && record.size() >= kWritingDataRecordSize) {
            // The day count is read from byte 8 of the record, after the size test. An entry
            // exactly kWritingDataMaxAgeDays old is already dropped.
            const int32_t day = int32_t(ReadU32(record, 8));
            return today - day >= kWritingDataMaxAgeDays;
        }
        return false;
    });
}

} // namespace vel
