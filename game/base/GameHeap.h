#pragma once
// The game heap: one fixed arena standing for the console's main memory, counted
// in 24-byte units, with a two-ended first-fit allocator. Long-lived data comes
// from the high end, short-lived data from the low end. Runs on the game fiber.

#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kGameHeapUnit = 24;

// The header unit of a block. The links are meaningful only while the block is
// free; an allocated block keeps only its size (in units, the header included).
struct GameHeapBlock {
    GameHeapBlock* lower;  // next free block at a lower address
    GameHeapBlock* upper;  // next free block at a higher address
    uint32_t size;
};
static_assert(sizeof(GameHeapBlock) == kGameHeapUnit);

// The free list is circular, doubly linked and in address order through a
// sentinel of size 0 that ranks above every arena address: the sentinel's upper
// link is the lowest free block and its lower link the highest.
struct GameHeap {
    GameHeapBlock sentinel;
    GameHeapBlock* arena;  // first unit
    uint32_t unitCount;    // usable units (the arena's last unit is never used)
};

extern GameHeap g_GameHeap;

inline constexpr size_t kGameHeapArenaBytes = 0x1000000;
// The 16 MB arena the game heap is made in, zero at start, aligned for any record.
uint8_t* GetGameHeapArena();

// Makes the whole arena one free block of floor(bytes / 24) - 1 units; everything
// allocated before is forgotten.
void InitGameHeap(void* arena, size_t bytes);

// A block of ceil(bytes / 24) units plus the header, or null when no free block is
// large enough. There is no retry and no compaction.
void* GameHeapAllocTop(uint32_t bytes);
void* GameHeapAllocBottom(uint32_t bytes);

// Return a block to the free list, merging it with free neighbours. Both give the
// same result; the search for the block's place starts at the highest free block
// (Top) or the lowest (Bottom). A null pointer is ignored; a pointer that is no
// allocated block of the heap is a broken invariant (logged, then abort).
void GameHeapFreeTop(void* block);
void GameHeapFreeBottom(void* block);

// Detaches the heap from its arena: every allocation fails until InitGameHeap.
void ResetGameHeap();

}  // namespace OV::Game
