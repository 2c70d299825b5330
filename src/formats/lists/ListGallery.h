// The List Gallery: the program-wide collection of ready-made list formats that the Bullets and
// Numbering dialog offers and the Bullets, Numbering and Outline list commands apply. It lives in a
// document without a window whose list table is the gallery, grouped by kind (bulleted, numbered,
// outline); it is read once per run from the user's saved copy in the settings ("ListGallery") or,
// when that is missing or damaged, from the built-in gallery.
#pragma once

#include "document/lists/AutoList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

inline constexpr int kListKindCount = 3;

class TListGallery {
public:
    TListGallery();
    ~TListGallery();

    TDoc& Doc() { return *doc_; }
    // The gallery lists of a kind (0 bulleted, 1 numbered, 2 outline), in table order.
    const std::vector<TAutoList*>& Kind(int kind) const { return kinds_[size_t(kind)]; }
    // The kind's default index (settings "DefBulList", "DefNumList", "DefOutlList").
    int32_t DefaultIndex(int kind) const;
    void SetDefaultIndex(int kind, int32_t index);
    TAutoList* DefaultList(int kind) const;
    bool IsDefault(const TAutoList& list) const;
    // The gallery differs from the built-in one (General "Flags" bit 0x200).
    bool Customised() const;
    void SetCustomised(bool on);

    // Adds a copy of the list after the last list of its own or a lower kind; the copy.
    TAutoList* Add(const TAutoList& list);
    // Removes a list that is not its kind's default; false otherwise.
    bool Delete(const TAutoList* list);
    // Exchanges the list with its neighbour of the same kind (-1 previous, +1 next); the default
    // index follows the same default list.
    bool Move(const TAutoList* list, int step);
    int IndexInKind(const TAutoList* list) const;

    // Builds the gallery document from RTF text; false when the text does not load or a kind is empty.
    bool LoadFrom(std::string_view rtf);
    // The gallery as RTF text that LoadFrom reads back (every list, in table order, with its pictures).
    std::string SaveRtf() const;

private:
    void Regroup();
    std::unique_ptr<TDoc> doc_;
    std::array<std::vector<TAutoList*>, kListKindCount> kinds_;
};

// Makes sure the gallery exists (reset: from the built-in gallery, ignoring the saved one) and
// answers it.
TListGallery& LoadListGallery(bool reset = false);
// Frees the gallery (Restore default List Gallery builds it again with reset).
void FreeListGallery();
// After a change to the gallery: a gallery that differs from the built-in one is kept as RTF in the
// settings ("ListGallery"), which the next run reads back.
void KeepListGalleryInSettings();
// A copy of a list of another document (the gallery's) for `doc`: its picture bullets are copied into
// `doc` as pictures of its own.
std::unique_ptr<TAutoList> CopyListWithPictures(const TAutoList& list, TDoc& doc);
// The shape of a picture bullet copied into the document; nil when the picture cannot be copied.
TShapeHandle CopyPictureBullet(TShapeHandle picture, TDoc& doc);
// A document holding the built-in gallery, for the dialog's default level stores.
std::unique_ptr<TDoc> LoadBuiltInGalleryDoc();
// The built-in gallery's list with the identifier (65551 numbered levels, 65552 bulleted levels).
inline constexpr int32_t kNumberedLevelStoreId = 65551;
inline constexpr int32_t kBulletedLevelStoreId = 65552;

} // namespace vel
