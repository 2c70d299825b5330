// THandleRegistry: 32-bit handles for objects that fixed-layout records refer to.
//
// Several records keep an object reference in a 32-bit slot: the font entry in character-format slot 0,
// the section, table row, shape and mark in a paragraph code entry's value, the list in the paragraph
// format. Those records are compared, diffed and copied as bytes, so the slot must stay 32 bits wide on
// a 64-bit machine, where a pointer would not fit. Such a slot therefore holds a handle issued by a
// registry of the object's kind, never a pointer; the owner of the objects resolves it through Get.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

// A handle as stored in a 32-bit slot. 0 is the nil reference of every registry.
using THandle = uint32_t;
inline constexpr THandle kNilHandle = 0;

// Maps handles to objects the registry does not own. A handle is the slot index plus one in its low
// 24 bits and a generation in its high 8 bits; the generation moves on each time a slot is freed, so a
// handle kept after its object was unregistered resolves to nullptr instead of to the slot's next
// tenant (for the next 255 reuses of that slot). Freed slots are reused oldest first, which spreads
// reuse over all free slots and keeps that window as wide as possible.
template <typename T> class THandleRegistry {
public:
    static constexpr uint32_t kIndexBits = 24;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    // At most this many objects can be registered at once; Register answers kNilHandle beyond it.
    static constexpr uint32_t kMaxLive = kIndexMask;

    // A new handle for the object (non-null), or kNilHandle when the registry is full.
    THandle Register(T* object)
    {
        if (!object)
            return kNilHandle;
        uint32_t index;
        if (freeCount_ > 0) {
            index = TakeFree();
        } else {
            if (slots_.size() >= kMaxLive)
                return kNilHandle;
            index = uint32_t(slots_.size());
            slots_.push_back(TSlot {});
        }
        slots_[index].object = object;
        ++live_;
        return MakeHandle(index, slots_[index].generation);
    }

    // The object of a handle; nullptr for kNilHandle, an unregistered or a stale handle.
    T* Get(THandle handle) const
    {
        const TSlot* slot = Find(handle);
        return slot ? slot->object : nullptr;
    }

    bool IsValid(THandle handle) const { return Get(handle) != nullptr; }

    // Forgets the object of the handle; false when the handle was not valid.
    bool Unregister(THandle handle)
    {
        TSlot* slot = const_cast<TSlot*>(Find(handle));
        if (!slot || !slot->object)
            return false;
        slot->object = nullptr;
        slot->generation = uint8_t(slot->generation + 1);
        PushFree(IndexOf(handle));
        --live_;
        return true;
    }

    // Points a valid handle at another object (for an object that moved).
    bool Replace(THandle handle, T* object)
    {
        TSlot* slot = const_cast<TSlot*>(Find(handle));
        if (!slot || !slot->object || !object)
            return false;
        slot->object = object;
        return true;
    }

    size_t LiveCount() const { return live_; }

    // Forgets every object; handles issued before resolve to nullptr afterwards.
    void Clear()
    {
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].object) {
                slots_[i].object = nullptr;
                slots_[i].generation = uint8_t(slots_[i].generation + 1);
                PushFree(i);
            }
        }
        live_ = 0;
    }

private:
    struct TSlot {
        T* object = nullptr;
        uint8_t generation = 0;
    };

    static THandle MakeHandle(uint32_t index, uint8_t generation)
    {
        return (uint32_t(generation) << kIndexBits) | (index + 1);
    }
    static uint32_t IndexOf(THandle handle) { return (handle & kIndexMask) - 1; }

    const TSlot* Find(THandle handle) const
    {
        if ((handle & kIndexMask) == 0)
            return nullptr;
        const uint32_t index = IndexOf(handle);
        if (index >= slots_.size())
            return nullptr;
        const TSlot& slot = slots_[index];
        if (slot.generation != uint8_t(handle >> kIndexBits) || !slot.object)
            return nullptr;
        return &slot;
    }

    // The freed slots, oldest first: a ring over a vector that grows to the most slots ever free at
    // once and never gives memory back. (A deque takes a block of memory and gives one back whenever
    // its ends cross a block, so freeing and reusing as many slots as before could leave one block
    // more or fewer each time, which a per-input leak check takes for memory kept.)
    void PushFree(uint32_t index)
    {
        if (freeCount_ == free_.size()) {
            std::vector<uint32_t> grown(std::max<size_t>(16, free_.size() * 2));
            for (size_t i = 0; i < freeCount_; ++i)
                grown[i] = free_[(freeHead_ + i) % free_.size()];
            free_.swap(grown);
            freeHead_ = 0;
        }
        free_[(freeHead_ + freeCount_) % free_.size()] = index;
        ++freeCount_;
    }
    uint32_t TakeFree()
    {
        const uint32_t index = free_[freeHead_];
        freeHead_ = (freeHead_ + 1) % free_.size();
        --freeCount_;
        return index;
    }

    std::vector<TSlot> slots_;
    std::vector<uint32_t> free_;
    size_t freeHead_ = 0;
    size_t freeCount_ = 0;
    size_t live_ = 0;
};

// The handle kinds of the model's 32-bit reference slots. They are all THandle; the names say which
// registry a slot's value belongs to.
using TFontHandle = THandle; // character-format slot 0, code 0: a TRegFont of the font registry
using TSectionHandle = THandle; // code 24: the TSection whose break ends a paragraph
using TTableRowHandle = THandle; // code 26: the TTableRow of a row end
using TShapeHandle = THandle; // code 27: an inline TShape
using TMarkHandle = THandle; // codes 28 and 29: the TField of a mark
using TListHandle = THandle; // paragraph property 18: a TAutoList

} // namespace vel
