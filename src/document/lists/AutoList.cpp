/*
 * Keeps list definitions reachable by handle and answers questions about their levels.
 * Constructing a list enters it in one shared registry and destroying it takes it out, so other
 * code can hold a handle and turn it back into a pointer through ListOfHandle. Copying and
 * comparing work on the list kind and the level records, not the handle. The single-level bit
 * decides whether one level or nine count.
 */
#include "document/lists/AutoList.h"

#include "services/Engine.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

THandleRegistry<TAutoList>& Registry()
{
    static THandleRegistry<TAutoList> registry;
    return registry;
}

void ClearListState()
{
    Registry().Clear();
}

using TSamePicture = std::function<bool(TShapeHandle, TShapeHandle)>;

bool SamePictureBullet(TShapeHandle a, TShapeHandle b, const TSamePicture& samePicture)
{
    // Nil matches nothing but nil and is not passed to the callback. Without a callback, two
    // different handles count as different pictures.
    if (a == kNilHandle || b == kNilHandle)
        return a == b;
    return a == b || (samePicture && samePicture(a, b));
}

bool LevelsEqual(const TListLevel& a, const TListLevel& b, uint32_t flags, const TSamePicture& samePicture)
{
    if (a.NumberFormat != b.NumberFormat)
        return false;
    if (flags & leNumberFormatsOnly)
        return true;
    if (!(flags & leIgnoreStartNumbers) && a.StartAt != b.StartAt)
        return false;
    // The prefix, suffix, linked style and ShowPreviousLevels take no part, so levels that differ
    // just there are equal.
    return CharFormatsEqual(a.CharFormat, b.CharFormat)
        && std::memcmp(&a.ParFormat, &b.ParFormat, sizeof(TParFormat)) == 0 && a.Alignment == b.Alignment
        && a.NumberText == b.NumberText && a.Follow == b.Follow && a.NoRestart == b.NoRestart
        && a.Legal == b.Legal && SamePictureBullet(a.PictureBullet, b.PictureBullet, samePicture);
}

} // namespace

bool IsBulletFormat(int32_t numberFormat)
{
    return numberFormat >= nfBullet && numberFormat != nfNone;
}

int32_t TListLevel::UsableStartAt() const
{
    // StartAt is public and can be set without SetStartAt, so it is capped again here: -5 gives 0,
    // 40000 gives 32767.
    return std::clamp(StartAt, 0, kMaxListStartAt);
}

void TListLevel::SetStartAt(int32_t start)
{
    StartAt = std::clamp(start, 0, kMaxListStartAt);
}

TAutoList::TAutoList()
    : handle_(Registry().Register(this))
{
}

TAutoList::~TAutoList()
{
    Registry().Unregister(handle_);
}

void TAutoList::Assign(const TAutoList& other)
{
    ListKind = other.ListKind;
    Levels = other.Levels;
}

void TAutoList::AssignWithPictures(
    const TAutoList& other, TDoc& doc, const std::function<TShapeHandle(TShapeHandle, TDoc&)>& copyPicture)
{
    // Brings over the source list's shape handles, so it must run before the loop that replaces
    // them with copies made for doc.
    Assign(other);
    const int used = IsSingleLevel() ? 1 : kListLevelCount;
    for (int i = 0; i < used; ++i) {
        if (Levels[i].PictureBullet != kNilHandle)
            Levels[i].PictureBullet = copyPicture(Levels[i].PictureBullet, doc);
    }
}

bool TAutoList::Equals(const TAutoList& other, uint32_t flags, const TSamePicture& samePicture) const
{
    if (ListKind != other.ListKind)
        return false;
    const int used = IsSingleLevel() ? 1 : kListLevelCount;
    for (int i = used - 1; i >= 0; --i) {
        if (!LevelsEqual(Levels[i], other.Levels[i], flags, samePicture))
            return false;
    }
    return true;
}

const TListLevel& TAutoList::LevelFor(int level) const
{
    if (IsSingleLevel())
        return Levels[0];
    // Level 12 is served by level 8 and level -1 by level 0, keeping the index inside the array.
    return Levels[size_t(std::clamp(level, 0, kListLevelCount - 1))];
}

int TAutoList::GetKind() const
{
    if (!IsSingleLevel())
        return lkMultiLevel;
    return IsBulletFormat(Levels[0].NumberFormat) ? lkBulleted : lkNumbered;
}

bool TAutoList::IsBulletLevel(int level) const
{
    return IsBulletFormat(LevelFor(level).NumberFormat);
}

bool TAutoList::IsNumberedLevel(int level) const
{
    // nfNone (255) is not a bullet, so a level without a number counts as numbered and makes
    // IsBulletList answer false.
    return !IsBulletLevel(level);
}

bool TAutoList::IsBulletList() const
{
    const int used = IsSingleLevel() ? 1 : kListLevelCount;
    for (int i = 0; i < used; ++i) {
        if (IsNumberedLevel(i))
            return false;
    }
    return true;
}

TAutoList* ListOfHandle(TListHandle handle)
{
    return Registry().Get(handle);
}

std::unique_ptr<TAutoList> NewAutoList()
{
    return std::make_unique<TAutoList>();
}

std::unique_ptr<TAutoList> CloneAutoList(const TAutoList& list)
{
    auto copy = std::make_unique<TAutoList>();
    copy->Assign(list);
    return copy;
}

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentRegistries, "list registry", nullptr, ClearListState);

} // namespace vel
