// The marks of a document by paragraph: painting a line asks for the marks touching its paragraph,
// and a document with many marks would otherwise be scanned whole for every line painted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TField;

class TMarksByParagraph {
public:
    // Takes the marks as they stand; the index is stale once marks are added, removed or moved.
    explicit TMarksByParagraph(const TDoc& doc);

    // The marks whose range touches paragraph `par` (start paragraph <= par <= end paragraph), in
    // the order of the document's mark list.
    void MarksOf(int32_t par, std::vector<TField*>& out) const;
    // The first bookmark in the mark list with the name, or null.
    TField* Bookmark(std::u16string_view name) const;

private:
    // (paragraph, place in the mark list) for each paragraph a mark touches, sorted.
    std::vector<std::pair<int32_t, uint32_t>> entries_;
    // Marks over so many paragraphs that listing each would cost more than it saves: checked on
    // every query (by place in the mark list).
    std::vector<uint32_t> wide_;
    std::vector<TField*> marks_;
    std::unordered_map<std::u16string, TField*> bookmarks_;
};

} // namespace vel
