#include "document/model/HandleRegistry.h"

#include <gtest/gtest.h>
#include <vector>

namespace vel {
namespace {

TEST(HandleRegistry, ResolvesRegisteredObjectsAndNothingElse)
{
    THandleRegistry<int> registry;
    int a = 1, b = 2;
    const THandle ha = registry.Register(&a);
    const THandle hb = registry.Register(&b);
    EXPECT_NE(ha, kNilHandle);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(registry.Get(ha), &a);
    EXPECT_EQ(registry.Get(hb), &b);
    EXPECT_EQ(registry.Get(kNilHandle), nullptr);
    EXPECT_EQ(registry.Get(0x00FFFFFF), nullptr);
    EXPECT_EQ(registry.Register(nullptr), kNilHandle);
    EXPECT_EQ(registry.LiveCount(), 2u);
}

TEST(HandleRegistry, StaleHandleDoesNotReachTheSlotsNextTenant)
{
    THandleRegistry<int> registry;
    int a = 1, b = 2;
    const THandle ha = registry.Register(&a);
    EXPECT_TRUE(registry.Unregister(ha));
    EXPECT_FALSE(registry.Unregister(ha));
    const THandle hb = registry.Register(&b); // reuses the slot
    EXPECT_NE(hb, ha);
    EXPECT_EQ(registry.Get(ha), nullptr);
    EXPECT_EQ(registry.Get(hb), &b);
    int c = 3;
    EXPECT_TRUE(registry.Replace(hb, &c));
    EXPECT_EQ(registry.Get(hb), &c);
    registry.Clear();
    EXPECT_EQ(registry.Get(hb), nullptr);
    EXPECT_EQ(registry.LiveCount(), 0u);
}

TEST(HandleRegistry, ChurnKeepsLiveHandlesValid)
{
    THandleRegistry<int> registry;
    std::vector<int> objects(1000);
    std::vector<THandle> handles;
    for (int& o : objects)
        handles.push_back(registry.Register(&o));
    // Free every other object and register new ones many times over.
    for (size_t i = 0; i < handles.size(); i += 2)
        registry.Unregister(handles[i]);
    int extra = 0;
    for (int round = 0; round < 2000; ++round) {
        const THandle h = registry.Register(&extra);
        registry.Unregister(h);
    }
    for (size_t i = 1; i < handles.size(); i += 2)
        EXPECT_EQ(registry.Get(handles[i]), &objects[i]);
    EXPECT_EQ(registry.LiveCount(), 500u);
}

// Freed slots are reused oldest first, also when the list of free slots has wrapped around and
// grown in between: the slot a new handle takes is the one freed longest ago.
TEST(HandleRegistry, FreedSlotsAreReusedOldestFirst)
{
    THandleRegistry<int> registry;
    std::vector<int> objects(100);
    std::vector<THandle> handles;
    for (int& o : objects)
        handles.push_back(registry.Register(&o));
    constexpr THandle kIndex = 0x00FFFFFF;
    std::vector<THandle> freedOrder;
    auto freeSlot = [&](size_t i) {
        freedOrder.push_back(handles[i] & kIndex);
        registry.Unregister(handles[i]);
    };
    // Ten freed and five taken again, so the list's start moves on, then sixty more freed, which
    // makes it grow past its first size with its entries wrapped around its end.
    for (size_t i = 90; i < 100; ++i)
        freeSlot(i);
    int extra = 0;
    std::vector<THandle> taken;
    for (int k = 0; k < 5; ++k)
        taken.push_back(registry.Register(&extra) & kIndex);
    for (size_t i = 0; i < 60; ++i)
        freeSlot(i);
    for (int k = 0; k < 65; ++k)
        taken.push_back(registry.Register(&extra) & kIndex);
    EXPECT_EQ(taken, freedOrder);
    EXPECT_EQ(registry.LiveCount(), 100u);
}

} // namespace
} // namespace vel
