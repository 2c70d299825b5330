/*
 * Finds the shapes that go with a selection by walking paragraph content and anchor lists, and
 * ends point editing once its shape no longer qualifies. CollectSelectedShapes scans the
 * document's own selection and then, for inline shapes, adds the handles that the document and its
 * edit state list separately. CollectAnchoredShapes works on ranges passed by the caller and adds
 * to the caller's list without clearing it. Both clamp ranges to the existing paragraphs and call
 * Analyze before reading a paragraph's shape flags or anchors.
 */
#include "editing/selection/SelectionShapes.h"

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "editing/EditState.h"
#include "editing/selection/SelectionQueries.h"

#include <algorithm>

namespace vel {

namespace {

void AddUnique(std::vector<THandle>& list, THandle handle)
{
    if (std::find(list.begin(), list.end(), handle) == list.end())
        list.push_back(handle);
}

} // namespace

int32_t CollectSelectedShapes(
    TDoc& doc, std::vector<THandle>* shapes, TCompoundFragment* ranges, uint32_t flags)
{
    int32_t count = 0;
    if (shapes)
        shapes->clear();
    bool anyRange = false;
    if (HasSelection(doc)) {
        const TCompoundFragment& sel = *doc.Selection;
        for (int32_t i = 0; i < sel.Count(); ++i) {
            const TTextRange& r = sel[i];
            const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
            for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
                TPar& par = *doc.ParAt(p);
                par.Analyze();
                // The paragraph flags let text without a wanted kind be skipped before its content
                // is read item by item.
                const bool wanted = ((flags & csInlineShapes) && (par.Flags & pfHasInlineShapes))
                    || ((flags & csHorizontalRules) && (par.Flags & pfHasHorizontalRule));
                if (!wanted)
                    continue;
                const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
                const int32_t to = p == r.End.Par ? r.End.Offset : par.CharCount;
                TContentReader reader(par.Content);
                TContentItem item;
                // Counts characters, to compare with the range offsets; codes that are not
                // characters leave it alone. With offsets 2 to 5, a shape at 2, 3 or 4 is taken
                // and one at 5 is not.
                int32_t pos = 0;
                while (reader.Next(item)) {
                    const bool character = !item.IsCode || IsCharacterCode(item.Entry.Code);
                    if (character && item.IsCode && item.Entry.Code == pcShape && pos >= from && pos < to) {
                        const bool rule = doc.IsHorizontalRule(item.Entry.Value);
                        if (rule ? (flags & csHorizontalRules) : (flags & csInlineShapes)) {
                            ++count;
                            if (shapes)
                                shapes->push_back(item.Entry.Value);
                            if (ranges) {
                                TTextRange one;
                                MakeCharRange(p, pos, one);
                                // The first hit replaces whatever the caller's fragment held;
                                // without a hit in the text the fragment stays as it was.
                                if (anyRange)
                                    ranges->AppendRange(one);
                                else
                                    ranges->SetRange(one);
                                anyRange = true;
                            }
                        }
                    }
                    if (character)
                        ++pos;
                }
            }
        }
    }
    if (flags & csInlineShapes) {
        // These shapes have no text range here, so nothing is added to ranges for them.
        for (const std::vector<THandle>* list : { &doc.SelectedShapes, &EditState(doc).AnchoredShapes }) {
            count += int32_t(list->size());
            if (shapes)
                for (const THandle h : *list)
                    AddUnique(*shapes, h);
        }
    }
    return count;
}

void CollectAnchoredShapes(TDoc& doc, const TCompoundFragment& ranges, std::vector<THandle>& shapes)
{
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
            TPar& par = *doc.ParAt(p);
            // For a range from paragraph 3, offset 0, to paragraph 5, offset 4, paragraphs 3 and 4
            // are whole; 5 is whole only if it has at most 4 characters.
            const bool whole = (p > r.Start.Par || r.Start.Offset == 0)
                && (p < r.End.Par || r.End.Offset >= par.CharCount);
            if (!whole)
                continue;
            par.Analyze();
            for (const THandle shape : par.Extras().ShapeAnchors)
                AddUnique(shapes, shape);
        }
    }
}

void CheckPointEditShape(TDoc& doc)
{
    TEditState& state = EditState(doc);
    if (state.PointEditedShape == kNilHandle)
        return;
    const TShape* shape = ShapeOfHandle(state.PointEditedShape);
    const auto& selected = doc.SelectedShapes;
    const bool stillSelected
        = std::find(selected.begin(), selected.end(), state.PointEditedShape) != selected.end();
    // The null test must come first because the wrap kind is read through the pointer; a handle
    // without a shape ends point editing too.
    if (!shape || !stillSelected || (shape->Props.WrapKind != wkTight && shape->Props.WrapKind != wkThrough))
        state.PointEditedShape = kNilHandle;
}

} // namespace vel
