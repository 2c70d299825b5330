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

} // namespace
} // namespace vel
