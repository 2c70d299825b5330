#include "document/doc/DocExtensions.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace vel {

namespace {

// Documents belong to the main thread; the counts are atomic all the same, as they cost nothing here.
std::atomic<size_t> gNextKey { 0 };
std::atomic<size_t> gLiveExtensions { 0 };

} // namespace

TDocExtensions::TSlotBase::TSlotBase()
{
    ++gLiveExtensions;
}

TDocExtensions::TSlotBase::~TSlotBase()
{
    --gLiveExtensions;
}

size_t TDocExtensions::NewKey()
{
    return gNextKey++;
}

size_t TDocExtensions::LiveCount()
{
    return gLiveExtensions;
}

void TDocExtensions::Place(size_t key, std::unique_ptr<TSlotBase> slot)
{
    if (key >= slots_.size())
        slots_.resize(key + 1);
    slots_[key] = std::move(slot);
    order_.push_back(key);
}

void TDocExtensions::Free(size_t key)
{
    if (key >= slots_.size() || !slots_[key])
        return;
    // Out of the registry before it goes: its destructor may ask for the state again.
    std::unique_ptr<TSlotBase> slot = std::move(slots_[key]);
    order_.erase(std::find(order_.begin(), order_.end(), key));
    slot.reset();
}

void TDocExtensions::Clear()
{
    while (!order_.empty())
        Free(order_.back());
}

} // namespace vel
