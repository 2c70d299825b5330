#include "formats/export/epub/EbookCovers.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/Selection.h"

namespace vel {

namespace {

constexpr size_t kMostCovers = 16;
constexpr int64_t kCoverSide = 431999; // twips x percent

bool IsCoverCandidate(const TShape& shape)
{
    if (shape.Props.FitToPage)
        return true;
    int32_t scaleX = 100, scaleY = 100;
    shape.GetScale(scaleX, scaleY);
    return int64_t(shape.Props.NaturalWidth) * scaleX > kCoverSide
        && int64_t(shape.Props.NaturalHeight) * scaleY > kCoverSide;
}

const std::u16string kCoverBookmark = u"_ebook_cover";

} // namespace

std::vector<TAvailableCover> FindCoverCandidates(TDoc& doc)
{
    std::vector<TAvailableCover> covers(1);
    const int32_t first = doc.FirstParOfStory(stMain), last = doc.LastParOfStory(stMain);
    for (int32_t index = std::max(first, 0); index <= last && covers.size() <= kMostCovers; ++index) {
        const TPar& par = *doc.Pars[size_t(index)];
        if (par.Format.Get(ppInTable) == 1)
            continue;
        int32_t offset = 0;
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item) && covers.size() <= kMostCovers) {
            if (!item.IsCode) {
                ++offset;
                continue;
            }
            if (item.Entry.Code == pcShape) {
                TShape* shape = ShapeOfHandle(item.Entry.Value);
                if (shape && shape->Graphic && !shape->IsHorizontalRule() && IsCoverCandidate(*shape))
                    covers.push_back({ shape, index, offset, false });
            }
            if (IsCharacterCode(item.Entry.Code))
                ++offset;
        }
    }
    TField* bookmark = FindBookmark(doc, kCoverBookmark);
    if (!bookmark) {
        covers[covers.size() > 1 ? 1 : 0].Current = true;
        return covers;
    }
    // The picture at the bookmark's start, when it covers one.
    for (int32_t index = 0; index < doc.ParCount(); ++index) {
        const TPar& par = *doc.Pars[size_t(index)];
        TContentReader reader(par.Content);
        TContentItem item;
        bool inside = false;
        while (reader.Next(item)) {
            if (item.IsCode && item.Entry.Code == pcMarkStart && MarkOfHandle(item.Entry.Value) == bookmark) {
                inside = true;
                continue;
            }
            if (!inside)
                continue;
            if (item.IsCode && item.Entry.Code == pcShape) {
                TShape* shape = ShapeOfHandle(item.Entry.Value);
                for (TAvailableCover& cover : covers)
                    if (cover.Shape == shape) {
                        cover.Current = true;
                        return covers;
                    }
            }
            break;
        }
        if (inside)
            break;
    }
    covers[0].Current = true;
    return covers;
}

bool ApplyCoverChoice(TDoc& doc, const std::vector<TAvailableCover>& covers, size_t chosen)
{
    if (chosen >= covers.size() || covers[chosen].Current)
        return false;
    const TAvailableCover& cover = covers[chosen];
    const int32_t first = std::max(doc.FirstParOfStory(stMain), 0);
    if (cover.Shape)
        SetSelection(doc, cover.Par, cover.Offset, cover.Par, cover.Offset + 1, ssReplace);
    else
        SetSelection(doc, first, 0, first, 0, ssReplace);
    std::u16string name = kCoverBookmark;
    doc.ExecuteCommand(dcInsertBookmark, PtrArg(&name));
    return true;
}

} // namespace vel
