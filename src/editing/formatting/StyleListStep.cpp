/*
 * Swaps a document's style sheet for an edited snapshot and brings the paragraphs into line with
 * it. ApplyStyleList wraps the snapshot in an undo step. The step's Redo moves new list
 * definitions into the document, exchanges the two sheets and, on its first run, lets FollowStyles
 * build the paragraph changes inside a nested operation. Later runs replay that operation, and
 * Undo takes the same stages backwards. After Redo's exchange Info holds the replaced sheet, so
 * the old styles are read from Info and the new ones from Doc.
 */
#include "editing/formatting/StyleListStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/Paginate.h"
#include "editing/EditServices.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

namespace {

// State markers that tell the shell the style lists changed.
constexpr int kMarkerStyleLists[] = { 2, 5, 9 };

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TFormatStyleListInfo::TFormatStyleListInfo(TDoc* doc)
    : Styles(std::make_unique<TStyleList>())
{
    if (!doc || !doc->Styles)
        return;
    Styles->Doc = doc;
    // CopiedFromIndex ties each copy to its place in the document's sheet; FollowStyles later
    // finds moved and deleted styles by it, so edits to the snapshot must leave it alone.
    for (int32_t i = 0; i < doc->Styles->Count(); ++i)
        Styles->AddStyle(&(*doc->Styles)[i]).CopiedFromIndex = i;
}

TFormatStyleListInfo::~TFormatStyleListInfo() = default;

// Derived styles are recorded too, because they inherit what changed. Names are kept rather than
// indexes, since deletions shift indexes; FollowStyles compares them with the names in the final
// sheet, so a style renamed after this call has to be marked again.
void TFormatStyleListInfo::MarkStyleChanged(int32_t index)
{
    if (!Styles->IsValidIndex(index))
        return;
    auto add = [&](int32_t i) {
        const std::u16string& name = (*Styles)[i].Name;
        if (!Contains(ChangedNames, name))
            ChangedNames.push_back(name);
    };
    add(index);
    for (const int32_t derived : Styles->GetDerivedStyles(index, true))
        add(derived);
}

TFormatStyleListOperation::TFormatStyleListOperation(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info)
    : TSubOperation(doc)
    , Info(std::move(info))
{
}

TFormatStyleListOperation::~TFormatStyleListOperation() = default;

size_t TFormatStyleListOperation::MemoryUse() const
{
    const size_t styles = Info && Info->Styles ? size_t(Info->Styles->Count()) : 0;
    return kBaseMemoryUse + styles * sizeof(TStyle) + (Nested ? Nested->MemoryUse() : 0);
}

// The swap is its own inverse, so Redo and Undo share it. Any paragraph may use a changed style,
// hence the layout is discarded from paragraph 0 on.
void TFormatStyleListOperation::ExchangeStyleLists()
{
    std::swap(Doc.Styles, Info->Styles);
    Doc.Styles->Doc = &Doc;
    Info->Styles->Doc = &Doc;
    MarkRelayoutFrom(Doc, 0);
    DropAllLines(Doc);
    Doc.SetFlag(TModeFlag::CollapsedRangesStale, true);
    Doc.SetFlag(TModeFlag::ListsStale, true);
    if (Doc.IsActive())
        for (const int marker : kMarkerStyleLists)
            SetStateMarker(marker);
}

// The lists the edited styles brought move into the document and, on undo, back into the snapshot, so
// that an undone style change leaves no list definition behind.
void TFormatStyleListOperation::ExchangeNewLists(bool add)
{
    if (add) {
        for (auto& list : Info->NewLists)
            if (list)
                Doc.AddList(std::move(list));
        Info->NewLists.clear();
        return;
    }
    // Handles find the lists again because the pointers were moved into the document. A list that
    // is no longer there is skipped.
    for (const TListHandle handle : AddedLists) {
        auto it = std::find_if(Doc.Lists.begin(), Doc.Lists.end(),
            [&](const std::unique_ptr<TAutoList>& list) { return list && list->Handle() == handle; });
        if (it == Doc.Lists.end())
            continue;
        Info->NewLists.push_back(std::move(*it));
        Doc.Lists.erase(it);
    }
    Doc.SetFlag(TModeFlag::ListsStale, true);
}

// The paragraphs of styles that moved to another index (or went) take the index of their style in the
// new sheet; with sloChangedIndexesOnly set, that is all, otherwise changed styles count as moved too.
void TFormatStyleListOperation::FollowStyles()
{
    const TStyleList& now = *Doc.Styles;
    const TStyleList& before = *Info->Styles;
    // The map gives the new index of each old style, and touched marks the old styles whose
    // paragraphs need a look. With old styles 0 to 3 and style 1, based on 0, deleted, the
    // CopiedFromIndex values of the new sheet are 0, 2, 3: the map becomes {0, 0, 1, 2} and styles
    // 1, 2 and 3 are touched.
    std::vector<int32_t> map(size_t(before.Count()), -1);
    std::vector<bool> touched(size_t(before.Count()), false);
    for (int32_t j = 0; j < now.Count(); ++j) {
        const int32_t old = now[j].CopiedFromIndex;
        if (old < 0 || old >= before.Count())
            continue;
        map[size_t(old)] = j;
        touched[size_t(old)] = old != j || Contains(Info->ChangedNames, now[j].Name);
    }
    // A style that went follows the first of its ancestors that stayed.
    for (int32_t i = 0; i < before.Count(); ++i) {
        if (map[size_t(i)] >= 0)
            continue;
        std::vector<int32_t> chain;
        before.GetBasedOnChain(i, chain);
        // Index 0 is the fallback when no ancestor has an entry in the map. A deleted ancestor
        // with a lower index has one already, and its replacement is then taken over.
        map[size_t(i)] = 0;
        for (const int32_t a : chain)
            if (a >= 0 && a < before.Count() && map[size_t(a)] >= 0) {
                map[size_t(i)] = map[size_t(a)];
                break;
            }
        touched[size_t(i)] = true;
    }
    auto step = std::make_unique<TFormatParsOperation>(Doc);
    for (int32_t p = 0; p < Doc.ParCount(); ++p) {
        const TPar& par = *Doc.ParAt(p);
        const int32_t style = par.StyleIndex();
        if (style < 0 || style >= before.Count() || !touched[size_t(style)])
            continue;
        const int32_t next = map[size_t(style)];
        if ((Info->Options & sloChangedIndexesOnly) && next == style)
            continue;
        TParValues values { p, {} };
        if (next != style)
            values.Values.push_back({ uint8_t(ppStyle), next });
        // A style that gained, lost or changed its list takes its paragraphs along, unless a
        // paragraph has a list of its own.
        const TListHandle oldList = before[style].ParFormat.List();
        const TListHandle newList = now.IsValidIndex(next) ? now[next].ParFormat.List() : kNilHandle;
        const TListHandle ownList = par.Format.List();
        if (oldList != newList && (ownList == oldList || ownList == kNilHandle)) {
            values.Values.push_back({ uint8_t(ppList), int32_t(newList) });
            // The level goes with the list: a new list at level 2 gives 2, a new list whose style
            // leaves the level unset gives 0, and losing the list unsets the level.
            const int32_t level = newList != kNilHandle ? now[next].ParFormat.Get(ppListLevel) : kUnset32;
            values.Values.push_back(
                { uint8_t(ppListLevel), level == kUnset32 && newList != kNilHandle ? 0 : level });
        }
        if (!values.Values.empty())
            step->Values.push_back(std::move(values));
    }
    if (!step->Values.empty())
        ExecuteStep(std::move(step));
}

// The handles are noted before ExchangeNewLists empties NewLists, as Undo needs them to find the
// lists. The lists go in before the sheet whose styles refer to them. FollowStyles runs on the
// first pass only; its steps are kept in Nested and redone afterwards.
void TFormatStyleListOperation::Redo()
{
    if (AddedLists.empty())
        for (const auto& list : Info->NewLists)
            if (list)
                AddedLists.push_back(list->Handle());
    ExchangeNewLists(true);
    ExchangeStyleLists();
    if (RedoCount > 0) {
        for (auto& step : Nested->Steps)
            step->Redo();
    } else {
        Nested = BeginOperation(Doc, okOperation);
        if (!Info->ChangedNames.empty() || Info->Styles->Count() != Doc.Styles->Count())
            FollowStyles();
        PopOperation(Doc);
    }
    ++RedoCount;
}

// Exact reverse of Redo: the paragraph steps are undone last to first while the new sheet is still
// in place, then the old sheet returns, and the lists leave once no style of the current sheet
// needs them.
void TFormatStyleListOperation::Undo()
{
    if (Nested)
        for (auto it = Nested->Steps.rbegin(); it != Nested->Steps.rend(); ++it)
            (*it)->Undo();
    ExchangeStyleLists();
    ExchangeNewLists(false);
}

void ApplyStyleList(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info)
{
    if (!info || !info->Styles)
        return;
    // Read now, because info is moved into the step below. The index counts in the snapshot, so it
    // is applied after the exchange, when the snapshot is the document's sheet.
    const int32_t apply = info->StyleToApply;
    // An empty snapshot stands for "nothing changed in the sheet": exchanging it would empty the
    // document's sheet.
    if (info->Styles->Count() > 0)
        ExecuteStep(std::make_unique<TFormatStyleListOperation>(doc, std::move(info)));
    if (apply >= 0 && doc.Styles && doc.Styles->IsValidIndex(apply))
        ApplyStyle(doc, nullptr, nullptr, apply, true, nullptr, nullptr);
    KeepSelectionAfterEdit(doc);
}

void RegisterStyleCommands()
{
    // The executor owns the snapshot once the command runs.
    RegisterCommandWorker<dcApplyStyleList>([](TDoc& doc, TCommandCallOf<dcApplyStyleList>& call) {
        ApplyStyleList(doc, std::move(call.Args.Info));
        return true;
    });
    // Uses the same test as ApplyStyleList: a snapshot with styles changes the sheet, an empty one
    // just applies a style. It reads Info, which the worker moves out, so it gives the right kind
    // only before the worker has run.
    SetCommandKind<dcApplyStyleList>([](const TApplyStyleListArgs& args) {
        const TFormatStyleListInfo* info = args.Info.get();
        return uint8_t(
            info && info->Styles && info->Styles->Count() > 0 ? okFormatDocumentStyles : okApplyStyle);
    });
}

} // namespace vel
