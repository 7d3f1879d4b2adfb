/*
 * Exercises the shared node pool through its global record g_EffectNodePool. Acquire and release
 * are paired by a holder count, while take and return move nodes between the pool's free list and
 * an instance's doubly linked list. Both lists and both counters are checked after the steps,
 * because a node must leave one list when it enters the other.
 */
#include "game/effects/EffectNodePool.h"

#include "EffectTestFixture.h"
#include "support/LogCapture.h"

namespace OV::Test {
namespace {

using namespace Game;

class EffectNodePoolTest : public EffectTest {};

TEST_F(EffectNodePoolTest, HoldersShareOnePoolFreedByTheLast) {
    EXPECT_EQ(AcquireEffectNodePool(255), 1);
    EffectParticleNode* pool = g_EffectNodePool.pool;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(AcquireEffectNodePool(255), 2);
    EXPECT_EQ(g_EffectNodePool.pool, pool) << "the second holder allocates nothing";
    ReleaseEffectNodePool();
    EXPECT_EQ(g_EffectNodePool.pool, pool);
    ReleaseEffectNodePool();
    EXPECT_EQ(g_EffectNodePool.pool, nullptr);
    EXPECT_EQ(g_EffectNodePool.holders, 0);
}

TEST_F(EffectNodePoolTest, TakeAndReturnKeepListsAndCounts) {
    AcquireEffectNodePool(4);
    EffectInstance instance{};
    EffectParticleNode* a = TakeEffectNode(&instance);
    EffectParticleNode* b = TakeEffectNode(&instance);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(instance.nodes, b) << "taken nodes go to the front";
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->previous, b);
    EXPECT_EQ(b->textureFrameIndex, 255);
    EXPECT_EQ(instance.nodeCount, 2);
    EXPECT_EQ(g_EffectNodePool.used, 2);

    // Releasing the front node makes the next one the head, so its previous link must become null.
    // The released node becomes the free head, which is why the next take hands back the same
    // node.
    ReleaseEffectNode(b, &instance);
    EXPECT_EQ(instance.nodes, a);
    EXPECT_EQ(a->previous, nullptr);
    EXPECT_EQ(g_EffectNodePool.freeHead, b);
    EXPECT_EQ(instance.nodeCount, 1);

    EffectParticleNode* c = TakeEffectNode(&instance);
    EXPECT_EQ(c, b);
    // The list c, a moves over as a chain: the free head becomes c and c still links to a.
    ReturnInstanceNodes(&instance);
    EXPECT_EQ(g_EffectNodePool.freeHead, c) << "the instance's nodes are the first free ones, in its order";
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(instance.nodeCount, 0);
    EXPECT_EQ(g_EffectNodePool.used, 0);
}

TEST_F(EffectNodePoolTest, TakeFromAnEmptyPoolIsRefused) {
    AcquireEffectNodePool(2);
    EffectInstance instance{};
    EXPECT_NE(TakeEffectNode(&instance), nullptr);
    EXPECT_NE(TakeEffectNode(&instance), nullptr);
    // The capture starts after the two takes that succeed, so the single error belongs to the
    // refused third take, which must leave both counters at 2.
    LogCapture log;
    EXPECT_EQ(TakeEffectNode(&instance), nullptr);
    EXPECT_EQ(instance.nodeCount, 2);
    EXPECT_EQ(g_EffectNodePool.used, 2);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
}

}  // namespace
}  // namespace OV::Test
