/*
 * A first-fit heap over one caller-supplied arena, which hands out blocks from either end. Each
 * block begins with a one-unit header whose size counts the header itself, and the caller gets the
 * address just after it. Free blocks form a circular list in address order, closed by a sentinel
 * outside the arena. Allocation cuts from that list; freeing checks the header, finds the block's
 * place and merges it with free neighbours. A bad free stops the program, while an allocation that
 * does not fit returns null.
 */
#include "game/base/GameHeap.h"

#include "core/CrashHandler.h"
#include "core/Log.h"

#include <cstdlib>

namespace OV::Game {

// A sentinel linked to itself is an empty list, so allocations return null until InitGameHeap has
// run.
GameHeap g_GameHeap{{&g_GameHeap.sentinel, &g_GameHeap.sentinel, 0}, nullptr, 0};

namespace {
alignas(64) uint8_t g_GameHeapArena[kGameHeapArenaBytes];
}  // namespace

uint8_t* GetGameHeapArena() { return g_GameHeapArena; }

namespace {

GameHeapBlock* Sentinel() { return &g_GameHeap.sentinel; }

// Address order with the sentinel above every block of the arena.
bool Below(const GameHeapBlock* a, const GameHeapBlock* b) {
    // The sentinel's real address says nothing about its place in the order, so it is tested
    // before any comparison. Testing a first also makes the sentinel not below itself, which
    // BelongsAfter needs for an empty list.
    if (a == Sentinel()) return false;
    if (b == Sentinel()) return true;
    return a < b;
}

// The sum is widened to 64 bits so that sizes near 4 GB do not wrap to a tiny block. Zero bytes
// give zero units, which still yields a block made of a header alone.
uint32_t UnitsFor(uint32_t bytes) { return static_cast<uint32_t>((uint64_t{bytes} + kGameHeapUnit - 1) / kGameHeapUnit); }

// Needs no case for the ends of the list, since the sentinel is always a valid neighbour.
void Unlink(GameHeapBlock* block) {
    block->lower->upper = block->upper;
    block->upper->lower = block->lower;
}

[[noreturn]] void BadFree(const void* pointer, const char* cause) {
    Core::FatalStopFormat("heap", "game heap: free of {} {}", pointer, cause);
}

// The header of an allocated block, checked against the arena.
GameHeapBlock* HeaderOf(void* pointer) {
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto first = reinterpret_cast<uintptr_t>(g_GameHeap.arena);
    const uint64_t units = g_GameHeap.unitCount;
    // The data of a block starts one unit after its header, at most at the arena's end.
    if (first == 0 || address < first + kGameHeapUnit || address > first + units * kGameHeapUnit ||
        (address - first) % kGameHeapUnit != 0) {
        BadFree(pointer, "outside the heap");
    }
    // The first possible data address, one unit into the arena, gives index 0. The arithmetic
    // relies on GameHeapBlock being exactly one unit long.
    const uint64_t index = (address - first) / kGameHeapUnit - 1;
    GameHeapBlock* header = g_GameHeap.arena + index;
    // An allocated size is at least 1 for the header and cannot reach past the arena's end.
    if (header->size == 0 || header->size > units - index) BadFree(pointer, "with a bad size");
    return header;
}

// Whether the block belongs between free block f and f's upper neighbour.
bool BelongsAfter(const GameHeapBlock* f, const GameHeapBlock* block) {
    const GameHeapBlock* next = f->upper;
    if (Below(f, next)) return Below(f, block) && Below(block, next);
    // From the sentinel, the block fits if it lies below the lowest free block. With an empty list
    // the next block is the sentinel again, so any block fits.
    return Below(f, block) || Below(block, next);  // the wrap point: only the sentinel
}

// The free block after which the block belongs, searched from start along one link.
GameHeapBlock* FindPlace(GameHeapBlock* block, GameHeapBlock* start, GameHeapBlock* GameHeapBlock::*link) {
    GameHeapBlock* f = start;
    do {
        if (f == block) break;
        if (BelongsAfter(f, block)) return f;
        f = f->*link;
    } while (f != start);
    BadFree(block + 1, "that is already free");
}

void InsertFree(GameHeapBlock* f, GameHeapBlock* block) {
    GameHeapBlock* next = f->upper;
    // A block that overlaps a free neighbour is freed twice or was never allocated.
    if ((f != Sentinel() && f + f->size > block) || (next != Sentinel() && block + block->size > next)) {
        BadFree(block + 1, "that overlaps free memory");
    }
    // The upper neighbour is absorbed first, so the lower merge below takes in the combined size
    // and final upper link. With free blocks at unit 0 (size 4) and unit 7 (size 5), freeing unit
    // 4 (size 3) grows it to 8, then the lower one to 12.
    if (next != Sentinel() && block + block->size == next) {
        block->size += next->size;
        block->upper = next->upper;
        next->upper->lower = block;
    } else {
        block->upper = next;
        next->lower = block;
    }
    block->lower = f;
    f->upper = block;
    if (f != Sentinel() && f + f->size == block) {
        f->size += block->size;
        f->upper = block->upper;
        block->upper->lower = f;
    }
}

}  // namespace

void InitGameHeap(void* arena, size_t bytes) {
    GameHeapBlock* first = static_cast<GameHeapBlock*>(arena);
    const size_t units = bytes / kGameHeapUnit;
    g_GameHeap.arena = first;
    // One whole unit is held back, so even the data address of a header-only block at the heap's
    // end lies inside the arena. An arena of 10 units gives a heap of 9.
    g_GameHeap.unitCount = units > 1 ? static_cast<uint32_t>(units - 1) : 0;
    if (g_GameHeap.unitCount == 0) {
        ResetGameHeap();
        return;
    }
    first->size = g_GameHeap.unitCount;
    first->lower = Sentinel();
    first->upper = Sentinel();
    g_GameHeap.sentinel.lower = first;
    g_GameHeap.sentinel.upper = first;
}

void* GameHeapAllocTop(uint32_t bytes) {
    const uint32_t units = UnitsFor(bytes);
    for (GameHeapBlock* block = Sentinel()->lower; block != Sentinel(); block = block->lower) {
        // Equality is not enough, because the header takes a unit beyond the data.
        if (block->size <= units) continue;
        if (block->size == units + 1) {
            Unlink(block);
            return block + 1;
        }
        // The allocation comes off the upper end, so the free block keeps its address and links.
        // From 10 free units, a 3-unit request leaves 6 and takes 4, starting at offset 6.
        block->size -= units + 1;
        GameHeapBlock* taken = block + block->size;
        taken->size = units + 1;
        return taken + 1;
    }
    return nullptr;
}

void* GameHeapAllocBottom(uint32_t bytes) {
    const uint32_t units = UnitsFor(bytes);
    for (GameHeapBlock* block = Sentinel()->upper; block != Sentinel(); block = block->upper) {
        if (block->size <= units) continue;
        if (block->size == units + 1) {
            Unlink(block);
            return block + 1;
        }
        // Here the lower end is taken, so the free remainder needs a new header and both
        // neighbours must be pointed at it. From 10 free units, a 3-unit request takes 4 and
        // leaves 6 at offset 4. The old size is read before it is overwritten.
        GameHeapBlock* rest = block + units + 1;
        rest->lower = block->lower;
        rest->upper = block->upper;
        rest->size = block->size - (units + 1);
        rest->lower->upper = rest;
        rest->upper->lower = rest;
        block->size = units + 1;
        return block + 1;
    }
    return nullptr;
}

// Accepts a block from either allocator; starting at the top only shortens the search for high
// addresses.
void GameHeapFreeTop(void* pointer) {
    if (pointer == nullptr) return;
    GameHeapBlock* block = HeaderOf(pointer);
    InsertFree(FindPlace(block, Sentinel()->lower, &GameHeapBlock::lower), block);
}

void GameHeapFreeBottom(void* pointer) {
    if (pointer == nullptr) return;
    GameHeapBlock* block = HeaderOf(pointer);
    InsertFree(FindPlace(block, Sentinel()->upper, &GameHeapBlock::upper), block);
}

// Blocks still held become invalid: with no arena, HeaderOf rejects any later free of them.
void ResetGameHeap() {
    g_GameHeap.sentinel = {Sentinel(), Sentinel(), 0};
    g_GameHeap.arena = nullptr;
    g_GameHeap.unitCount = 0;
}

}  // namespace OV::Game
