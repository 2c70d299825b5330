/*
 * Locates the code entries that tie a mark to paragraph content, edits content at byte offsets and
 * keeps the paragraph list consistent when paragraphs come or go. A mark is linked to its text by
 * its handle, stored as the value of a start and an end code, so the deleting functions search for
 * both codes, cut the content and detach the mark last. Every content edit is followed by
 * RecountChars and ContentChanged. Inserting or removing a paragraph also adjusts the count of its
 * story and ends in ReindexParagraphs.
 */
#include "formats/import/afterload/AfterLoadText.h"

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"

#include <algorithm>

namespace vel {

namespace {

// Notes the first start and end codes of the mark in one paragraph where they are not found yet.
void FindMarkCodesIn(const TDoc& doc, int32_t index, uint32_t handle, TCodeSpot& start, TCodeSpot& end)
{
    TContentReader reader(doc.Pars[size_t(index)]->Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Value != handle)
            continue;
        if (item.Entry.Code == pcMarkStart && !start.Found())
            start = { index, item.Offset };
        else if (item.Entry.Code == pcMarkEnd && !end.Found())
            end = { index, item.Offset };
    }
}

} // namespace

// Both spots are reset first, so a missing code leaves Par at -1, and callers must ask Found()
// before they index Pars with it.
void FindMarkCodes(const TDoc& doc, const TField& mark, TCodeSpot& start, TCodeSpot& end)
{
    start = {};
    end = {};
    const uint32_t handle = mark.Handle();
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        FindMarkCodesIn(doc, i, handle, start, end);
        if (start.Found() && end.Found())
            return;
    }
}

void FindMarkCodesNear(const TDoc& doc, const TField& mark, int32_t par, TCodeSpot& start, TCodeSpot& end)
{
    start = {};
    end = {};
    if (par >= 0 && par < doc.ParCount()) {
        FindMarkCodesIn(doc, par, mark.Handle(), start, end);
        if (start.Found() && end.Found())
            return;
    }
    // When only one code stood in the near paragraph, the search starts over from the first
    // paragraph; both spots are reset there, so no half result survives.
    FindMarkCodes(doc, mark, start, end);
}

// Characters and character codes count one each, other codes nothing, and the item at the offset
// itself is not counted: the end of "a", mark code, "b" is position 2.
int32_t PositionOfOffset(const TPar& par, size_t offset)
{
    int32_t position = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item) && item.Offset < offset) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code))
            ++position;
    }
    return position;
}

// An offset at which no code entry begins leaves the paragraph untouched.
void EraseCodeAt(TPar& par, size_t offset)
{
    if (!IsCodeEntryAt(par.Content.Data(), par.Content.Size(), offset))
        return;
    par.Content.Erase(offset, kCodeEntrySize);
    par.RecountChars();
    par.ContentChanged();
}

void InsertCodeAt(TPar& par, size_t offset, uint8_t code, uint32_t value)
{
    InsertContentCode(par.Content, std::min(offset, par.Content.Size()), code, value);
    par.RecountChars();
    par.ContentChanged();
}

void DeleteMark(TDoc& doc, TField* mark)
{
    if (!mark)
        return;
    TCodeSpot start, end;
    FindMarkCodes(doc, *mark, start, end);
    // The end first: when both stand in one paragraph the start's offset stays valid.
    if (end.Found())
        EraseCodeAt(*doc.Pars[size_t(end.Par)], end.Offset);
    if (start.Found())
        EraseCodeAt(*doc.Pars[size_t(start.Par)], start.Offset);
    // Detached last, because the search above needs the mark's handle. A mark that lacks one or
    // both codes is detached all the same.
    doc.DetachMark(mark);
}

namespace {

// The items of a content range that are no characters (attribute and marker codes).
void AppendNonCharacters(TMemory& out, const TMemory& content, size_t from, size_t to)
{
    TContentReader reader(content.Data(), std::min(to, content.Size()), from);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && !IsCharacterCode(item.Entry.Code))
            out.Append(content.Data() + item.Offset, kCodeEntrySize);
    }
}

} // namespace

// Builds the new content in a separate buffer: the first paragraph through the start code, the
// non-character codes in between, then the last paragraph from the end code on. Both mark codes
// are kept so that the closing DeleteMark finds and erases them.
void DeleteMarkWithText(TDoc& doc, TField* mark)
{
    if (!mark)
        return;
    TCodeSpot start, end;
    FindMarkCodes(doc, *mark, start, end);
    // With a code missing or the end before the start there is no range to cut.
    if (!start.Found() || !end.Found() || end.Par < start.Par
        || (end.Par == start.Par && end.Offset < start.Offset)) {
        DeleteMark(doc, mark);
        return;
    }
    TPar& first = *doc.Pars[size_t(start.Par)];
    const TPar& last = *doc.Pars[size_t(end.Par)];
    TMemory joined;
    joined.Append(first.Content.Data(), start.Offset + kCodeEntrySize);
    if (start.Par == end.Par) {
        AppendNonCharacters(joined, first.Content, start.Offset + kCodeEntrySize, end.Offset);
    } else {
        AppendNonCharacters(joined, first.Content, start.Offset + kCodeEntrySize, first.Content.Size());
        for (int32_t i = start.Par + 1; i < end.Par; ++i)
            AppendNonCharacters(joined, doc.Pars[size_t(i)]->Content, 0, doc.Pars[size_t(i)]->Content.Size());
        AppendNonCharacters(joined, last.Content, 0, end.Offset);
    }
    // Must be read before first.Content is replaced: within one paragraph, first and last are the
    // same object.
    joined.Append(last.Content.Data() + end.Offset, last.Content.Size() - end.Offset);
    first.Content = std::move(joined);
    first.RecountChars();
    first.ContentChanged();
    // Runs from the back so that the indexes still to be removed stay valid. The reference last
    // dies with the first removal.
    for (int32_t i = end.Par; i > start.Par; --i)
        RemoveParagraph(doc, i);
    DeleteMark(doc, mark);
}

std::vector<TField*> DocBookmarks(const TDoc& doc)
{
    std::vector<TField*> out;
    for (const auto& mark : doc.Marks)
        if (mark->Kind == mkBookmark)
            out.push_back(mark.get());
    return out;
}

void ReindexParagraphs(TDoc& doc, int32_t from)
{
    for (size_t i = size_t(std::max(from, 0)); i < doc.Pars.size(); ++i)
        doc.Pars[i]->Index = int32_t(i);
    doc.ResetTableCaches();
    doc.SetFlag(TModeFlag::SectionRangesStale, true);
}

void InsertParagraphAfter(TDoc& doc, int32_t after, std::unique_ptr<TPar> par)
{
    // Asked before the insertion, while the story counts still match the list; a result beyond the
    // last story is clamped to it.
    const int story = std::min(doc.StoryOfPar(after), kStoryCount - 1);
    doc.Pars.insert(doc.Pars.begin() + (after + 1), std::move(par));
    ++doc.StoryCounts[size_t(story)];
    ReindexParagraphs(doc, after + 1);
}

void RemoveParagraph(TDoc& doc, int32_t index)
{
    if (index < 0 || index >= doc.ParCount())
        return;
    // Asked before the erase, while the index still names this paragraph. A paragraph outside the
    // stories changes no count.
    const int story = doc.StoryOfPar(index);
    doc.Pars.erase(doc.Pars.begin() + index);
    if (story < kStoryCount)
        --doc.StoryCounts[size_t(story)];
    ReindexParagraphs(doc, index);
}

} // namespace vel
