/*
 * Stores clipboard contents as files in a private folder and hands them back as offers for the
 * paste. Add reads the preferred format, writes it to a new file, captions it and puts the item at
 * the front; Offer loads that file again and wraps the bytes in a THistoryOffer. An item owns its
 * file and shreds it on destruction, so taking an item out of `items_` is all it takes to delete
 * its data. SnapshotChanged remembers the last content seen separately from the items, and neither
 * Add nor Clear touches that memory.
 */
#include "services/clipboard/ClipHistory.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/clipboard/ClipContent.h"
#include "services/folders/FolderTree.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Counted in UTF-16 units, before blanks are removed.
constexpr size_t kCaptionLength = 75;

// One stored item, read back for the paste.
class THistoryOffer final : public IClipOffer {
public:
    THistoryOffer(std::string format, TClipBytes data, std::string source)
        : format_(std::move(format))
        , data_(std::move(data))
        , source_(std::move(source))
    {
    }
    TClipOrigin Origin() const override { return TClipOrigin::History; }
    std::vector<std::string> Formats() const override { return { format_ }; }
    std::optional<TClipBytes> Read(std::string_view mime, std::chrono::milliseconds, size_t maxBytes) override
    {
        // Only the saved format is answered, by its exact name, and data over the limit are
        // refused whole.
        if (mime != format_ || data_.size() > maxBytes)
            return std::nullopt;
        // Hands out a copy, so the same offer can be read more than once.
        return data_;
    }
    std::string SourceAddress() const override { return source_; }

private:
    std::string format_;
    TClipBytes data_;
    std::string source_;
};

bool IsBlank(char16_t c)
{
    // Control characters count as blanks too, among them tab, CR and LF.
    return c <= 32;
}

// The text of an offer's text format, when it has one.
std::optional<std::u16string> OfferedText(IClipOffer& offer, const std::vector<std::string>& formats)
{
    for (const std::string& mime : formats) {
        if (!IsTextMime(mime))
            continue;
        // A text format that cannot be read does not end the search; the next one in the list is
        // tried.
        if (auto bytes = offer.Read(mime, kClipboardReadWait))
            return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    return std::nullopt;
}

// The `SourceURL:` line of the clipboard's HTML header, when the HTML has one.
std::string SourceUrlOf(std::string_view html)
{
    constexpr std::string_view key = "SourceURL:";
    const size_t at = html.find(key);
    if (at == std::string_view::npos)
        return {};
    // The search starts at the key, which holds no line break itself, so `end` cannot fall before
    // the start of the value.
    size_t end = html.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
        end = html.size();
    std::string_view value = html.substr(at + key.size(), end - at - key.size());
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace

TClipHistoryItem::TClipHistoryItem(fs::path file, std::string format, size_t size)
    : file_(std::move(file))
    , format_(std::move(format))
    , size_(size)
{
}

TClipHistoryItem::~TClipHistoryItem()
{
    // The item is the sole owner of its file; a copy of the item would shred the same file twice,
    // which is why copying is deleted.
    ShredFile(file_);
}

std::optional<TClipBytes> TClipHistoryItem::LoadData() const
{
    std::string bytes;
    std::error_code ec;
    // The size noted when the item was saved shows up a file that was cut short or has grown
    // since.
    if (!ReadFileBytes(file_, bytes, ec) || bytes.size() != size_)
        return std::nullopt;
    return TClipBytes(bytes.begin(), bytes.end());
}

std::string ClipTextCaption(std::u16string_view text)
{
    // The cut comes first, so leading blanks use up part of the 75: a text that starts with 80
    // spaces has no caption.
    std::u16string_view head = text.substr(0, std::min(text.size(), kCaptionLength));
    if (const size_t zero = head.find(u'\0'); zero != std::u16string_view::npos)
        head = head.substr(0, zero);
    // Leading line breaks go here, before the line end is looked for. "\r\n Hello \r\nworld"
    // becomes "Hello \r\nworld", is cut at the CR, and ends as "Hello" in quotation marks.
    while (!head.empty() && IsBlank(head.front()))
        head.remove_prefix(1);
    size_t lineEnd = head.find(u'\r');
    if (lineEnd == std::u16string_view::npos)
        lineEnd = head.find(u'\n');
    if (lineEnd != std::u16string_view::npos)
        head = head.substr(0, lineEnd);
    while (!head.empty() && IsBlank(head.back()))
        head.remove_suffix(1);
    if (head.empty())
        return {};
    std::string caption = "\"" + Utf16ToUtf8(head);
    // Judged by the length of the whole text, not by its lines: "Hello\rworld" gets no dots.
    if (text.size() > kCaptionLength)
        caption += "...";
    return caption + "\"";
}

bool MakePrivateEmptyFolder(const fs::path& folder)
{
    std::error_code ec;
    // A link is removed rather than followed, so that the mode change and the emptying below do
    // not reach the folder it points to.
    if (fs::is_symlink(folder, ec))
        fs::remove(folder, ec);
    fs::create_directories(folder, ec);
    // The mode is set explicitly because the folder may exist already, and a new one gets its mode
    // from the umask.
    if (::chmod(folder.c_str(), 0700) != 0)
        return false;
    struct stat info { };
    // `lstat` looks at the entry itself: it must be a real directory, owned by this user, with no
    // rights for group or others.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return false;
    // Emptied only after the checks above have passed. Errors here do not change the result, which
    // speaks of the folder's privacy alone.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
    return true;
}

TClipHistory::TClipHistory(fs::path folder)
    : folder_(std::move(folder))
{
    // A folder others could read gets no copies of what the user copied.
    usable_ = MakePrivateEmptyFolder(folder_);
}

// Destroying the items shreds their files, so no history outlives the object.
TClipHistory::~TClipHistory() = default;

bool TClipHistory::SnapshotChanged(IClipOffer& offer)
{
    std::string mime = PreferredClipFormat(offer.Formats());
    TClipBytes data;
    if (!mime.empty())
        if (auto bytes = ReadClipWithFallback(offer, mime))
            data = std::move(*bytes);
    // Compared before the two moves below overwrite the old content. A failed read leaves `data`
    // empty and is compared as such.
    const bool changed = mime != lastFormat_ || mime == clipmime::UriList || data != lastData_;
    lastFormat_ = std::move(mime);
    lastData_ = std::move(data);
    return changed;
}

bool TClipHistory::Add(IClipOffer& offer, int32_t limit)
{
    if (limit <= 0 || !usable_)
        return false;
    const std::vector<std::string> formats = offer.Formats();
    std::string mime = PreferredClipFormat(formats);
    if (mime.empty())
        return false;
    const std::optional<TClipBytes> data = ReadClipWithFallback(offer, mime);
    if (!data || data->empty())
        return false;

    // The data go to a file of their own; an item is only kept when the whole file was written.
    fs::path file;
    try {
        file = CreateUniqueFile("~Clip", ".tmp", folder_);
    } catch (const std::exception&) {
        return false;
    }
    TAtomicFileWriter writer(file);
    if (!writer.Write(data->data(), data->size()) || !writer.Commit()) {
        std::error_code ec;
        // No item owns the file yet, so it has to be deleted here.
        fs::remove(file, ec);
        return false;
    }
    // From here on the item owns the file, and its destructor removes it. The size given is the
    // one LoadData checks against.
    auto item = std::make_unique<TClipHistoryItem>(file, mime, data->size());

    if (const std::optional<std::u16string> text = OfferedText(offer, formats))
        item->Caption = ClipTextCaption(*text);
    if (item->Caption.empty()) {
        // The number only grows, also across Clear, so two items of one history do not share a
        // "Clip 3".
        ++counter_;
        // All the formats offered are looked at, since a picture may be offered beside the format
        // that was saved.
        const bool picture = IsPictureMime(mime)
            || std::any_of(
                formats.begin(), formats.end(), [](const std::string& f) { return IsPictureMime(f); });
        item->Caption = "Clip " + std::to_string(counter_) + (picture ? " (picture)" : "");
    }
    if (std::find(formats.begin(), formats.end(), clipmime::Html) != formats.end())
        if (auto html = offer.Read(clipmime::Html, kClipboardReadWait)) {
            item->HtmlText.assign(html->begin(), html->end());
            item->SourceURL = offer.SourceAddress();
            // When the offer does not know its page, the header inside the HTML may still name it.
            if (item->SourceURL.empty())
                item->SourceURL = SourceUrlOf(item->HtmlText);
        }
    items_.insert(items_.begin(), std::move(item));
    // The limit is at least 1 here, so the item just added stays.
    Trim(limit);
    return true;
}

std::unique_ptr<IClipOffer> TClipHistory::Offer(size_t index) const
{
    if (index >= items_.size())
        return nullptr;
    const TClipHistoryItem& item = *items_[index];
    std::optional<TClipBytes> data = item.LoadData();
    if (!data)
        return nullptr;
    // The offer holds its own copies of format, data and address, so it stays usable after the
    // item is trimmed or cleared.
    return std::make_unique<THistoryOffer>(item.Format(), std::move(*data), item.SourceURL);
}

void TClipHistory::MoveToFront(size_t index)
{
    if (index == 0 || index >= items_.size())
        return;
    // Moves one item and keeps the order of the others: index 2 in A B C D gives C A B D.
    std::rotate(
        items_.begin(), items_.begin() + std::ptrdiff_t(index), items_.begin() + std::ptrdiff_t(index) + 1);
}

void TClipHistory::Clear()
{
    items_.clear();
}

void TClipHistory::Trim(int32_t limit)
{
    // A negative limit counts as 0 and drops everything.
    const size_t keep = size_t(std::max(limit, 0));
    // The test matters: `resize` to a larger size would append null pointers, which Offer
    // dereferences.
    if (items_.size() > keep)
        items_.resize(keep);
}

} // namespace vel
