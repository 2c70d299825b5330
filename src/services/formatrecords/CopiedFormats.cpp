/*
 * Keeps the last copied character and paragraph format in one program-wide store. Storing and
 * reading take the same mutex, and readers get their own copy, so a later store or clear does not
 * change what they hold.
 */
#include "services/formatrecords/CopiedFormats.h"

#include <algorithm>
#include <mutex>

namespace vel {

namespace {

struct TCopiedFormats {
    std::mutex mutex;
    std::optional<std::array<uint32_t, kCharFormatSlots>> charFormat;
    std::optional<TCopiedParFormat> parFormat;
};

TCopiedFormats& Store()
{
    // Built once, on first use, even when several threads arrive together.
    static TCopiedFormats store;
    return store;
}

// Writes the unset marker of a property's width (0x80, 0x8000, 0x80000000) in little-endian order.
void UnsetProperty(std::array<uint8_t, kParFormatSize>& record, const TParPropSlot& slot)
{
    // For the list property, offset 27 and width 4, bytes 27 to 29 become 0 and byte 30 becomes
    // 0x80, which reads as 0x80000000.
    std::fill_n(record.begin() + slot.offset, slot.width, uint8_t(0));
    record[size_t(slot.offset) + slot.width - 1] = 0x80;
}

} // namespace

void StoreCopiedCharFormat(TCharFormatSlots slots)
{
    auto& store = Store();
    std::lock_guard lock(store.mutex);
    store.charFormat.emplace();
    std::copy(slots.begin(), slots.end(), store.charFormat->begin());
}

void StoreCopiedParFormat(TParFormatBytes record, std::u16string_view styleName)
{
    // Filled before the lock is taken, so the mutex is held only for the move; a fresh object also
    // leaves the tab list empty.
    TCopiedParFormat copy;
    std::copy(record.begin(), record.end(), copy.record.begin());
    for (const auto& slot : kCopyUnsetParProps)
        UnsetProperty(copy.record, slot);
    copy.styleName = styleName;
    auto& store = Store();
    std::lock_guard lock(store.mutex);
    store.parFormat = std::move(copy);
}

std::optional<std::array<uint32_t, kCharFormatSlots>> CopiedCharFormat()
{
    auto& store = Store();
    std::lock_guard lock(store.mutex);
    return store.charFormat;
}

std::optional<TCopiedParFormat> CopiedParFormat()
{
    auto& store = Store();
    std::lock_guard lock(store.mutex);
    return store.parFormat;
}

void ClearCopiedFormats()
{
    auto& store = Store();
    std::lock_guard lock(store.mutex);
    store.charFormat.reset();
    store.parFormat.reset();
}

} // namespace vel
