/*
 * Makes one pass over the document's marks and afterwards answers queries without going back to
 * the document. A mark with an ordered range lands either in the sorted pair list or in the list
 * checked per query, and a query joins the two by place. The index holds plain pointers, so the
 * marks must outlive it.
 */
#include "document/fields/MarksByParagraph.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"

#include <algorithm>

namespace vel {

TMarksByParagraph::TMarksByParagraph(const TDoc& doc)
{
    marks_.reserve(doc.Marks.size());
    for (const auto& mark : doc.Marks)
        marks_.push_back(mark.get());
    // Listing a mark under every paragraph it spans is linear in the spans; past a budget of a few
    // entries per mark and paragraph the longest spans are checked per query instead.
    const size_t budget = 4 * (marks_.size() + size_t(std::max(0, doc.ParCount()))) + 1024;
    entries_.reserve(marks_.size());
    for (uint32_t i = 0; i < marks_.size(); ++i) {
        const TField* mark = marks_[i];
        // A null mark still keeps its slot in marks_, so places match the document's list.
        if (!mark)
            continue;
        // A repeated emplace changes nothing, so the first bookmark of a name wins.
        if (mark->Kind == uint8_t(mkBookmark))
            bookmarks_.emplace(mark->Text, marks_[i]);
        const int32_t first = mark->Range.Start.Par, last = mark->Range.End.Par;
        if (last < first)
            continue;
        if (entries_.size() + size_t(last - first) + 1 > budget) {
            wide_.push_back(i);
            continue;
        }
        for (int32_t par = first; par <= last; ++par)
            entries_.emplace_back(par, i);
    }
    std::sort(entries_.begin(), entries_.end());
}

void TMarksByParagraph::MarksOf(int32_t par, std::vector<TField*>& out) const
{
    out.clear();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(par, uint32_t(0)));
    std::vector<uint32_t> places;
    for (; it != entries_.end() && it->first == par; ++it)
        places.push_back(it->second);
    if (!wide_.empty()) {
        const size_t listed = places.size();
        for (uint32_t i : wide_)
            if (marks_[i]->Range.Start.Par <= par && marks_[i]->Range.End.Par >= par)
                places.push_back(i);
        // Both halves ascend and share no mark, so merging restores list order: listed 1, 5 and
        // wide 3 give 1, 3, 5.
        std::inplace_merge(places.begin(), places.begin() + ptrdiff_t(listed), places.end());
    }
    out.reserve(places.size());
    for (uint32_t i : places)
        out.push_back(marks_[i]);
}

TField* TMarksByParagraph::Bookmark(std::u16string_view name) const
{
    const auto it = bookmarks_.find(std::u16string(name));
    return it == bookmarks_.end() ? nullptr : it->second;
}

} // namespace vel
