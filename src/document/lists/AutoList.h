// TAutoList and its nine TListLevel records: a list definition (bulleted, numbered or multi-level)
// that paragraphs refer to by handle from their paragraph format.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"
#include "document/model/ParFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TStyle;
class TPar;

inline constexpr int kListLevelCount = 9;
// Number formats of list levels (those of the Word binary format).
enum : int32_t {
    nfDecimal = 0,
    nfUpperRoman = 1,
    nfLowerRoman = 2,
    nfUpperLetter = 3,
    nfLowerLetter = 4,
    nfOrdinal = 5,
    nfCardinalText = 6,
    nfOrdinalText = 7,
    nfDecimalZero = 22,
    nfBullet = 23,
    nfNone = 255,
};
// The largest first number a list level may ask for. A start read from a file is capped here, so a
// label (letters, a Roman numeral, a number in words) can never grow to millions of characters.
inline constexpr int32_t kMaxListStartAt = 32767;

// Codes 23 and above, other than 255, are bullets.
bool IsBulletFormat(int32_t numberFormat);

struct TListLevel {
    int32_t StartAt = 1;
    int32_t NumberFormat = nfDecimal;
    TShapeHandle PictureBullet = kNilHandle;
    TCharFormat CharFormat = UnsetCharFormat();
    TParFormat ParFormat = UnsetParFormat();
    uint8_t Alignment = 0; // 0 left, 1 centred, 2 right
    uint8_t Follow = 0; // 0 tab, 1 space, 2 nothing
    uint8_t NoRestart = 0;
    uint8_t Legal = 0;
    // The label; a character 0-8 stands for the current number of level 0-8.
    std::u16string NumberText;
    std::string NumberPrefix;
    std::string NumberSuffix;
    int32_t ReaderWork = 0;
    TStyle* LinkedStyle = nullptr;
    int32_t ShowPreviousLevels = 0;

    // The first number as numbering uses it: 0..kMaxListStartAt.
    int32_t UsableStartAt() const;
    // Stores a start read from a file or a dialog, capped.
    void SetStartAt(int32_t start);
};

// Flags of TAutoList::Equals.
enum : uint32_t { leIgnoreStartNumbers = 1, leNumberFormatsOnly = 2 };
// List kinds answered by GetKind.
enum : int { lkBulleted = 0, lkNumbered = 1, lkMultiLevel = 2 };

class TAutoList {
public:
    TAutoList();
    ~TAutoList();
    TAutoList(const TAutoList&) = delete;
    TAutoList& operator=(const TAutoList&) = delete;

    TListHandle Handle() const { return handle_; }

    // Copies ListKind and the nine levels; not ListId, the names or the working lists.
    void Assign(const TAutoList& other);
    // Assign for a list of another document: each picture bullet becomes `copyPicture`'s copy of it in
    // `doc`.
    void AssignWithPictures(const TAutoList& other, TDoc& doc,
        const std::function<TShapeHandle(TShapeHandle, TDoc&)>& copyPicture);
    // Picture bullets are the same when they are the same shape, or when `samePicture` says their
    // pictures are.
    bool Equals(const TAutoList& other, uint32_t flags = 0,
        const std::function<bool(TShapeHandle, TShapeHandle)>& samePicture = nullptr) const;
    int GetKind() const;
    bool IsSingleLevel() const { return (ListKind & 1) != 0; }
    bool IsBulletLevel(int level) const;
    bool IsNumberedLevel(int level) const;
    bool IsBulletList() const;
    // The level that serves level N (level 0 for a single-level list).
    const TListLevel& LevelFor(int level) const;

    int32_t ListId = 0;
    uint8_t WorkBytes[3] {};
    uint8_t ListKind = 0; // bit 0: single-level list
    std::string ListName;
    std::string StyleName;
    std::vector<void*> ReaderWork;
    // Filled by list numbering with the list's paragraphs in document order.
    std::vector<TPar*> Numbering;
    int32_t NumberingCount = 0;
    uint8_t MoreWork[12] {};
    std::array<TListLevel, kListLevelCount> Levels;

private:
    TListHandle handle_ = kNilHandle;
};

// The list of a handle; nullptr for nil, stale or unknown handles.
TAutoList* ListOfHandle(TListHandle handle);

std::unique_ptr<TAutoList> NewAutoList();
std::unique_ptr<TAutoList> CloneAutoList(const TAutoList& list);

} // namespace vel
