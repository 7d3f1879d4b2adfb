/*
 * Shares one heap block of particle nodes among its holders and keeps each node on one doubly
 * linked list at a time: the pool's free list or the list of the instance that took it. The first
 * acquire builds the free list, a take moves its head to the front of an instance's list, and the
 * two return functions move nodes back. The pool's used count and the instance's nodeCount change
 * together. The last holder's release frees the block without visiting instances, so they must
 * have returned their nodes before it.
 */
#include "game/effects/EffectNodePool.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPrograms.h"

#include <cstring>

namespace OV::Game {

EffectNodePoolState g_EffectNodePool;

// Clears only the holder count: nothing is freed, and the next acquire allocates a new block and
// overwrites the old pointers.
void ResetEffectNodePool() { g_EffectNodePool.holders = 0; }

int32_t AcquireEffectNodePool(int32_t capacity) {
    EffectNodePoolState& pool = g_EffectNodePool;
    // Later holders share the existing block, so the capacity they pass is ignored.
    if (pool.holders > 0) return ++pool.holders;
    if (capacity <= 0) return 0;
    auto* nodes = static_cast<EffectParticleNode*>(
        GameHeapAllocTop(static_cast<uint32_t>(capacity) * sizeof(EffectParticleNode)));
    if (nodes == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "particle node pool of {} nodes: the heap is full",
                        capacity);
        return 0;
    }
    std::memset(nodes, 0, static_cast<size_t>(capacity) * sizeof(EffectParticleNode));
    for (int32_t i = 0; i < capacity; ++i) {
        nodes[i].previous = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i + 1 < capacity ? &nodes[i + 1] : nullptr;
    }
    pool.pool = nodes;
    pool.freeHead = nodes;
    pool.used = 0;
    pool.capacity = capacity;
    pool.holders = 1;
    return 1;
}

void ReleaseEffectNodePool() {
    EffectNodePoolState& pool = g_EffectNodePool;
    if (pool.holders <= 0) return;
    if (pool.holders == 1) {
        if (pool.pool != nullptr) GameHeapFreeTop(pool.pool);
        pool.pool = nullptr;
        pool.freeHead = nullptr;
        pool.used = 0;
        pool.holders = 0;
        return;
    }
    --pool.holders;
}

int32_t FreeEffectNodeCount() {
    return g_EffectNodePool.pool != nullptr ? g_EffectNodePool.capacity - g_EffectNodePool.used : 0;
}

EffectParticleNode* TakeEffectNode(EffectInstance* instance) {
    EffectNodePoolState& pool = g_EffectNodePool;
    EffectParticleNode* node = pool.freeHead;
    if (node == nullptr || pool.pool == nullptr) {
        EffectErrorHook(20);
        Core::LogFormat(Core::LogLevel::Error, "effects", "particle node pool is empty: take refused");
        return nullptr;
    }
    pool.freeHead = node->next;
    if (pool.freeHead != nullptr) pool.freeHead->previous = nullptr;
    // Only the cursor, the frame index and the links are reset; other fields hold what the node's
    // last user left, so the taker must fill them.
    std::memset(&node->frameCursor, 0, sizeof(node->frameCursor));
    node->textureFrameIndex = 255;
    node->previous = nullptr;
    ++pool.used;
    node->next = instance->nodes;
    if (instance->nodes != nullptr) instance->nodes->previous = node;
    instance->nodes = node;
    ++instance->nodeCount;
    return node;
}

void ReleaseEffectNode(EffectParticleNode* node, EffectInstance* instance) {
    if (node == nullptr) return;
    // A node without a previous one is taken for the head of this instance's list, so node and
    // instance must belong together.
    if (node->previous != nullptr) node->previous->next = node->next;
    else instance->nodes = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    EffectNodePoolState& pool = g_EffectNodePool;
    node->previous = nullptr;
    node->next = pool.freeHead;
    if (pool.freeHead != nullptr) pool.freeHead->previous = node;
    pool.freeHead = node;
    --pool.used;
    --instance->nodeCount;
}

void ReturnInstanceNodes(EffectInstance* instance) {
    if (instance->nodes == nullptr) return;
    EffectNodePoolState& pool = g_EffectNodePool;
    // The tail is found first so that the whole list can be spliced in front of the free list at
    // once.
    EffectParticleNode* last = instance->nodes;
    while (last->next != nullptr) last = last->next;
    last->next = pool.freeHead;
    if (pool.freeHead != nullptr) pool.freeHead->previous = last;
    pool.freeHead = instance->nodes;
    pool.used -= instance->nodeCount;
    instance->nodeCount = 0;
    instance->nodes = nullptr;
}

void ClearTextureFrameCursor(EffectTextureFrameCursor* cursor) { std::memset(cursor, 0, sizeof(*cursor)); }

}  // namespace OV::Game
