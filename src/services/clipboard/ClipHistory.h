// The clipboard history: the last different contents of the clipboard, each kept in a file of its own
// in a folder only the user can read (mode 0700, emptied when the history is made at start-up), shown
// with a caption in the Paste button's drop-down and pasted back on demand.
//
// An item is kept only when its file was written completely; an item whose file is missing or cut
// short is never pasted.
#pragma once

#include "services/clipboard/Clipboard.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel {

// One remembered clipboard content.
class TClipHistoryItem {
public:
    TClipHistoryItem(std::filesystem::path file, std::string format, size_t size);
    // Shreds the file.
    ~TClipHistoryItem();
    TClipHistoryItem(const TClipHistoryItem&) = delete;
    TClipHistoryItem& operator=(const TClipHistoryItem&) = delete;

    const std::filesystem::path& FileName() const { return file_; }
    const std::string& Format() const { return format_; }
    // The data as it was saved; nothing when the file is gone or no longer holds all of it.
    std::optional<TClipBytes> LoadData() const;

    std::string Caption; // UTF-8
    std::string HtmlText; // the HTML the clipboard held beside the format saved
    std::string SourceURL; // the page that HTML came from

private:
    std::filesystem::path file_;
    std::string format_;
    size_t size_ = 0;
};

// The caption of a copied text: its first line, at most 75 characters, without the blanks around it,
// with "..." when the text went on beyond that, in double quotation marks; empty when nothing is left.
std::string ClipTextCaption(std::u16string_view text);

class TClipHistory {
public:
    // The history keeps its files in `folder`, which is made private and emptied.
    explicit TClipHistory(std::filesystem::path folder);
    ~TClipHistory();

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<std::unique_ptr<TClipHistoryItem>>& Items() const { return items_; }

    // Whether the offer holds something else than the last time it was looked at (a file list always
    // counts as new); remembers what it holds now.
    bool SnapshotChanged(IClipOffer& offer);
    // Remembers the offer's content at the front, keeping at most `limit` items (the oldest go, with
    // their files). False when nothing could be saved (the item is dropped), and always when the
    // folder could not be made the user's alone.
    bool Add(IClipOffer& offer, int32_t limit);
    // An offer of one item for the paste; null when the index names none or its data is gone.
    std::unique_ptr<IClipOffer> Offer(size_t index) const;
    // The item pasted moves to the front.
    void MoveToFront(size_t index);
    void Clear();
    // Drops the oldest items beyond `limit` (the limit setting was lowered).
    void Trim(int32_t limit);

private:
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<TClipHistoryItem>> items_;
    std::string lastFormat_;
    TClipBytes lastData_;
    int32_t counter_ = 0; // numbers the items without a text caption
    bool usable_ = false; // the folder is the user's alone
};

// Makes `folder` a private folder of the user's (mode 0700) and empties it. False when it cannot be
// made private.
bool MakePrivateEmptyFolder(const std::filesystem::path& folder);

} // namespace vel
