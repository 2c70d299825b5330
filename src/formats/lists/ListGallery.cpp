/*
 * Keeps one document whose list table is the store, and answers questions about it through
 * per-kind vectors of plain pointers into that table. LoadListGallery builds the single instance
 * from saved or built-in RTF, and later calls hand back the same object. Add, Delete and Move
 * change the table first, then regroup the vectors, then put the default indexes back on the lists
 * they named before. Those indexes and the customised flag live in the general settings, not in
 * the object.
 */
#include "formats/lists/ListGallery.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/pictures/Shape.h"
#include "formats/export/save/DocSave.h"
#include "formats/export/save/SaveAllLists.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <span>

namespace vel {

namespace {

std::unique_ptr<TListGallery>& GalleryHolder()
{
    static std::unique_ptr<TListGallery> gallery;
    return gallery;
}

// Hands out a pointer into the live settings, so writing through it changes the setting at once. A
// kind other than 0 or 1 gets the outline slot.
int32_t* DefaultSlot(int kind)
{
    TGeneralOptions& general = GetConfigMan().General();
    switch (kind) {
    case 0:
        return &general.defBulList;
    case 1:
        return &general.defNumList;
    default:
        return &general.defOutlList;
    }
}

// Reads RTF text into the document through the program's own bounded reader.
bool LoadRtfText(TDoc& doc, std::string_view rtf)
{
    if (rtf.empty())
        return false;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    return LoadDocument(doc, opening);
}

void FreeGalleryAtTeardown()
{
    GalleryHolder().reset();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentEngine, "list gallery", nullptr, FreeGalleryAtTeardown);

TListGallery::TListGallery() = default;
TListGallery::~TListGallery() = default;

bool TListGallery::LoadFrom(std::string_view rtf)
{
    doc_ = NewDocWithoutForm();
    if (!LoadRtfText(*doc_, rtf))
        return false;
    Regroup();
    for (const auto& kind : kinds_)
        if (kind.empty())
            return false;
    // A default index past the end of its kind falls back to the first list: with four numbered
    // lists, a stored index of 6 becomes 0.
    for (int kind = 0; kind < kListKindCount; ++kind)
        if (DefaultIndex(kind) >= int32_t(kinds_[size_t(kind)].size()))
            SetDefaultIndex(kind, 0);
    return true;
}

std::string TListGallery::SaveRtf() const
{
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Output = &out;
    options.Format = dfRtf;
    options.Flags = sfCopy | sfAllLists | sfNoDocInfo;
    options.Range = MainTextRange(*doc_);
    if (SaveDocument(*doc_, options) != srOk)
        return {};
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// Rebuilds the pointer vectors from the table, so it must follow every change to the table; a
// removed list would otherwise leave a dangling pointer. The stable sort keeps the order within a
// kind, which is what lets Move take effect.
void TListGallery::Regroup()
{
    for (auto& kind : kinds_)
        kind.clear();
    // The table is kept grouped by kind: bulleted, then numbered, then outline lists.
    std::stable_sort(doc_->Lists.begin(), doc_->Lists.end(),
        [](const auto& a, const auto& b) { return a->GetKind() < b->GetKind(); });
    // A kind outside 0 to 2 is filed under the nearest one (5 goes with the outline lists). The
    // sort puts it on the same side, so table and vectors agree in order.
    for (const auto& list : doc_->Lists)
        kinds_[size_t(std::clamp(list->GetKind(), 0, kListKindCount - 1))].push_back(list.get());
}

int32_t TListGallery::DefaultIndex(int kind) const
{
    return *DefaultSlot(kind);
}

void TListGallery::SetDefaultIndex(int kind, int32_t index)
{
    *DefaultSlot(kind) = index;
}

TAutoList* TListGallery::DefaultList(int kind) const
{
    const auto& lists = kinds_[size_t(kind)];
    const int32_t index = DefaultIndex(kind);
    return index >= 0 && size_t(index) < lists.size() ? lists[size_t(index)] : nullptr;
}

bool TListGallery::IsDefault(const TAutoList& list) const
{
    return DefaultList(std::clamp(list.GetKind(), 0, kListKindCount - 1)) == &list;
}

bool TListGallery::Customised() const
{
    return (GetConfigMan().General().flags & kGfListGalleryInSettings) != 0;
}

void TListGallery::SetCustomised(bool on)
{
    int32_t& flags = GetConfigMan().General().flags;
    flags = on ? flags | kGfListGalleryInSettings : flags & ~kGfListGalleryInSettings;
}

// Matches by address, not content, so a list of another document, even an identical copy, gives
// -1.
int TListGallery::IndexInKind(const TAutoList* list) const
{
    if (!list)
        return -1;
    const auto& lists = kinds_[size_t(std::clamp(list->GetKind(), 0, kListKindCount - 1))];
    const auto it = std::find(lists.begin(), lists.end(), list);
    return it == lists.end() ? -1 : int(it - lists.begin());
}

TAutoList* TListGallery::Add(const TAutoList& list)
{
    const int kind = std::clamp(list.GetKind(), 0, kListKindCount - 1);
    // Remembered as pointers because the indexes may name other lists once the table changes. The
    // insertion does not move the lists themselves, since the table holds pointers to them.
    const TAutoList* defaultLists[kListKindCount] = { DefaultList(0), DefaultList(1), DefaultList(2) };
    auto copy = CloneAutoList(list);
    TAutoList* added = copy.get();
    // Stops at the first list of a higher kind: in a table of kinds 0, 0, 1, 2 a new numbered list
    // goes in before the 2, as the last of its kind.
    auto at = std::find_if(doc_->Lists.begin(), doc_->Lists.end(),
        [&](const auto& existing) { return existing->GetKind() > kind; });
    doc_->Lists.insert(at, std::move(copy));
    Regroup();
    // The default lists stay the same lists.
    for (int k = 0; k < kListKindCount; ++k)
        SetDefaultIndex(k, std::max(0, IndexInKind(defaultLists[k])));
    SetCustomised(true);
    return added;
}

bool TListGallery::Delete(const TAutoList* list)
{
    const int index = IndexInKind(list);
    if (index < 0 || IsDefault(*list))
        return false;
    const int kind = std::clamp(list->GetKind(), 0, kListKindCount - 1);
    const TAutoList* defaultList = DefaultList(kind);
    // Erasing lets go of the list, so `list` must not be used after this; its kind and the default
    // list were taken beforehand.
    doc_->Lists.erase(std::find_if(doc_->Lists.begin(), doc_->Lists.end(),
        [&](const auto& existing) { return existing.get() == list; }));
    Regroup();
    SetDefaultIndex(kind, std::max(0, IndexInKind(defaultList)));
    SetCustomised(true);
    return true;
}

bool TListGallery::Move(const TAutoList* list, int step)
{
    const int index = IndexInKind(list);
    if (index < 0)
        return false;
    const int kind = std::clamp(list->GetKind(), 0, kListKindCount - 1);
    const auto& lists = kinds_[size_t(kind)];
    const int other = index + step;
    if (other < 0 || other >= int(lists.size()))
        return false;
    const TAutoList* defaultList = DefaultList(kind);
    auto find = [&](const TAutoList* wanted) {
        return std::find_if(doc_->Lists.begin(), doc_->Lists.end(),
            [&](const auto& existing) { return existing.get() == wanted; });
    };
    // Swapping within one kind leaves the table grouped, so Regroup keeps the new order. If the
    // default list at index 1 moves up, its index becomes 0.
    std::iter_swap(find(list), find(lists[size_t(other)]));
    Regroup();
    SetDefaultIndex(kind, std::max(0, IndexInKind(defaultList)));
    SetCustomised(true);
    return true;
}

TListGallery& LoadListGallery(bool reset)
{
    auto& holder = GalleryHolder();
    if (holder)
        return *holder;
    holder = std::make_unique<TListGallery>();
    const std::string saved = reset ? std::string() : GetConfigMan().General().listGallery;
    // A saved gallery that does not load, or lacks a kind, gives way to the built-in one.
    if (saved.empty() || !holder->LoadFrom(saved)) {
        // The stored indexes counted lists in the gallery being given up, so they restart at 0.
        // With no saved text and no reset they are kept.
        for (int kind = 0; kind < kListKindCount; ++kind)
            if (reset || !saved.empty())
                holder->SetDefaultIndex(kind, 0);
        holder->LoadFrom(res::kListGalleryTemplateRtf);
        holder->SetCustomised(false);
    }
    return *holder;
}

void FreeListGallery()
{
    GalleryHolder().reset();
}

void KeepListGalleryInSettings()
{
    const auto& holder = GalleryHolder();
    if (!holder || !holder->Customised())
        return;
    // An empty result means the save failed; the setting then keeps its earlier text.
    if (std::string rtf = holder->SaveRtf(); !rtf.empty())
        GetConfigMan().General().listGallery = std::move(rtf);
}

TShapeHandle CopyPictureBullet(TShapeHandle picture, TDoc& doc)
{
    const TShape* source = ShapeOfHandle(picture);
    if (!source || !source->Graphic)
        return kNilHandle;
    if (source->Doc == &doc)
        return picture;
    auto shape = std::make_unique<TShape>(&doc);
    shape->Props = source->Props;
    shape->Rect = source->Rect;
    shape->Graphic = std::make_unique<TDocGraphic>(shape.get());
    // The shape joins the document only after its picture data is set; on failure it is dropped
    // here and the document gains no shape.
    if (!shape->Graphic->SetDataFile(&source->Graphic->FileName, {}, false))
        return kNilHandle;
    shape->Graphic->SetPictureKind(TPictureKind(source->Graphic->PictureKind));
    return doc.AddShape(std::move(shape))->Handle();
}

std::unique_ptr<TAutoList> CopyListWithPictures(const TAutoList& list, TDoc& doc)
{
    auto copy = NewAutoList();
    copy->AssignWithPictures(list, doc, CopyPictureBullet);
    return copy;
}

std::unique_ptr<TDoc> LoadBuiltInGalleryDoc()
{
    auto doc = NewDocWithoutForm();
    LoadRtfText(*doc, res::kListGalleryTemplateRtf);
    return doc;
}

} // namespace vel
