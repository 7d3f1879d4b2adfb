/*
 * Tests a heap that hands out 24-byte units from either end of an arena and keeps its free blocks
 * in a ring closed by a sentinel. The helpers turn that ring into a list of unit intervals, so a
 * test can compare the whole free state after an allocation or a free with literal values or with
 * a simple interval model. The tests share the global heap, and each calls InitGameHeap on an
 * arena before it allocates. A returned pointer lies one unit above its header, so the unit index
 * of the data is the block's start plus one.
 */
#include "game/base/GameHeap.h"

#include "game/session/FieldReset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace OV::Game {
namespace {

// A free interval in units, header included. The defaulted comparison lets whole lists be compared
// with one EXPECT_EQ.
struct FreeBlock {
    uint32_t start;  // unit index in the arena
    uint32_t size;
    bool operator==(const FreeBlock&) const = default;
};

// Pointer subtraction counts in GameHeapBlock units, not bytes. Given a data pointer, it yields
// the header's index plus one.
uint32_t UnitIndex(const void* p) {
    return static_cast<uint32_t>(static_cast<const GameHeapBlock*>(p) - g_GameHeap.arena);
}

// The free list walked upwards from the sentinel, checked against the walk downwards.
std::vector<FreeBlock> FreeList() {
    // The walk ends when it comes back to the sentinel, so an empty heap, whose sentinel links to
    // itself, gives an empty list.
    std::vector<FreeBlock> up;
    for (GameHeapBlock* b = g_GameHeap.sentinel.upper; b != &g_GameHeap.sentinel; b = b->upper) {
        up.push_back({UnitIndex(b), b->size});
    }
    std::vector<FreeBlock> down;
    for (GameHeapBlock* b = g_GameHeap.sentinel.lower; b != &g_GameHeap.sentinel; b = b->lower) {
        down.push_back({UnitIndex(b), b->size});
    }
    // The two directions must mirror each other. A link that was updated on one side only shows up
    // here, even if the upward list looks right.
    EXPECT_EQ(up, std::vector<FreeBlock>(down.rbegin(), down.rend()));
    return up;
}

// Reads the header that sits directly before the data. The size counts the header's own unit, so a
// zero-byte allocation reports 1.
uint32_t BlockUnits(const void* data) { return (static_cast<const GameHeapBlock*>(data) - 1)->size; }

class GameHeapTest : public ::testing::Test {
protected:
    void TearDown() override { ResetFieldState(); }
};

TEST_F(GameHeapTest, FreshArenaIsOneBlockAndAZeroByteRequestTakesTheTopUnit) {
    uint8_t* arena = GetGameHeapArena();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(arena) % 16, 0u);
    EXPECT_EQ(kGameHeapArenaBytes, 16u * 1024 * 1024);
    InitGameHeap(arena, kGameHeapArenaBytes);
    // 16 MiB holds 699050 whole units, and one of them is not available for blocks, which leaves
    // 699049. The smaller arenas below follow the same rule: 64 units give 63.
    EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 699049}}));

    void* p = GameHeapAllocTop(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BlockUnits(p), 1u);
    EXPECT_EQ(UnitIndex(p), 699049u);  // data right after the header in the block's last unit
    EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 699048}}));
}

TEST_F(GameHeapTest, RequestsRoundUpToUnitsPlusTheHeader) {
    alignas(8) static uint8_t arena[24 * 64];
    InitGameHeap(arena, sizeof arena);
    struct Case {
        uint32_t bytes;
        uint32_t units;
    };
    // The byte count is rounded up to whole units and one is added for the header: 24 bytes need 1
    // + 1 = 2 units, 25 bytes need 2 + 1 = 3.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{24, 2}, Case{25, 3}, Case{48, 3}, Case{49, 4}}) {
        void* top = GameHeapAllocTop(c.bytes);
        void* bottom = GameHeapAllocBottom(c.bytes);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(BlockUnits(top), c.units) << c.bytes;
        EXPECT_EQ(BlockUnits(bottom), c.units) << c.bytes;
        GameHeapFreeTop(top);
        GameHeapFreeBottom(bottom);
        // Both blocks must have merged back into one, otherwise the next case would start from a
        // fragmented heap.
        EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 63}}));
    }
}

TEST_F(GameHeapTest, TwoBlocksFreedInAnyOrderThroughEitherEntryMergeBack) {
    alignas(8) static uint8_t arena[24 * 100];
    using Free = void (*)(void*);
    // Either free function must accept a block from either end, so the loops below pair both
    // allocators with every mix of the two frees and both orders.
    const Free frees[] = {&GameHeapFreeTop, &GameHeapFreeBottom};
    for (bool topEnd : {true, false}) {
        for (bool firstFirst : {true, false}) {
            for (Free freeA : frees) {
                for (Free freeB : frees) {
                    InitGameHeap(arena, sizeof arena);
                    auto alloc = topEnd ? &GameHeapAllocTop : &GameHeapAllocBottom;
                    // This takes 6 units and the next request 3, so the two neighbours differ in
                    // size and a merge that adds the wrong one misses the total of 99.
                    void* a = alloc(100);
                    void* b = alloc(30);
                    ASSERT_NE(a, nullptr);
                    ASSERT_NE(b, nullptr);
                    if (firstFirst) {
                        freeA(a);
                        freeB(b);
                    } else {
                        freeB(b);
                        freeA(a);
                    }
                    EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 99}}));
                }
            }
        }
    }
}

TEST_F(GameHeapTest, ExactFitTakesTheWholeBlockAndEmptiesTheList) {
    alignas(8) static uint8_t arena[24 * 11 + 5];  // 11 units and a remainder: 10 usable
    for (auto alloc : {&GameHeapAllocTop, &GameHeapAllocBottom}) {
        InitGameHeap(arena, sizeof arena);
        EXPECT_EQ(alloc(10 * 24), nullptr);  // needs 11 units
        void* p = alloc(9 * 24);
        ASSERT_NE(p, nullptr);
        // The block starts at unit 0 whichever end served it, because nothing is left over to
        // split off.
        EXPECT_EQ(UnitIndex(p), 1u);
        EXPECT_TRUE(FreeList().empty());
        EXPECT_EQ(GameHeapAllocTop(0), nullptr);
        EXPECT_EQ(GameHeapAllocBottom(0), nullptr);
        GameHeapFreeTop(p);
        EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 10}}));
    }
}

TEST_F(GameHeapTest, EachEndTakesTheFirstFitFromItsSide) {
    alignas(8) static uint8_t arena[24 * 101];
    InitGameHeap(arena, sizeof arena);
    // Free blocks of 10 (low), 5 (middle) and 20 (high) units with allocations between.
    void* blocks[6];
    const uint32_t units[6] = {10, 1, 5, 1, 20, 63};
    // Asking for (units - 1) * 24 bytes yields exactly that many units with the header. The six
    // sizes add up to 100, the arena's whole usable space, so the blocks lie end to end from unit
    // 0.
    for (int i = 0; i < 6; ++i) blocks[i] = GameHeapAllocBottom((units[i] - 1) * 24);
    EXPECT_TRUE(FreeList().empty());
    GameHeapFreeBottom(blocks[0]);
    GameHeapFreeTop(blocks[2]);
    GameHeapFreeBottom(blocks[4]);
    ASSERT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 10}, {11, 5}, {17, 20}}));

    // From the bottom, 4 units: the lowest block big enough, carved at its lower end.
    void* low = GameHeapAllocBottom(3 * 24);
    // Units 0 to 3 are taken, so the header is at 0 and the data at 1. Units 4 to 9 stay free.
    EXPECT_EQ(UnitIndex(low), 1u);
    // From the top, 4 units: the highest block, carved at its upper end.
    void* high = GameHeapAllocTop(3 * 24);
    // The high block ends before unit 37, so its top 4 units are 33 to 36 and the data begins at
    // 34.
    EXPECT_EQ(UnitIndex(high), 34u);
    // 5 units: the 6-unit remainder of the low block is the first fit from the bottom.
    void* next = GameHeapAllocBottom(4 * 24);
    // The middle block would fit 5 units exactly, but the search takes the first fit and not the
    // best one. It carves units 4 to 8 and leaves the single unit 9.
    EXPECT_EQ(UnitIndex(next), 5u);
    EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{9, 1}, {11, 5}, {17, 16}}));
}

// A reference model of the free list: intervals by start unit.
class ReferenceHeap {
public:
    explicit ReferenceHeap(uint32_t units) { free_[0] = units; }

    // Start unit of the new block, or -1.
    int64_t Allocate(uint32_t need, bool top) {
        if (top) {
            for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
                if (it->second < need) continue;
                const uint32_t start = it->first;
                const uint32_t size = it->second;
                if (size == need) {
                    free_.erase(start);
                    return start;
                }
                // Cutting from the upper end leaves the start, and so the map key, unchanged; only
                // the size shrinks.
                it->second = size - need;
                return start + size - need;
            }
        } else {
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (it->second < need) continue;
                const uint32_t start = it->first;
                const uint32_t size = it->second;
                // Cutting from the lower end moves the start, which is the map key, so the entry
                // is erased and the rest inserted anew. Start and size are copied first because
                // the iterator is invalid after the erase.
                free_.erase(it);
                if (size > need) free_[start + need] = size - need;
                return start;
            }
        }
        return -1;
    }

    // Inserts the interval, then joins it with the free neighbour above and after that with the
    // one below. In this order a block between two free ones ends up as a single entry: the lower
    // one absorbs the size already enlarged by the upper.
    void Free(uint32_t start, uint32_t size) {
        auto [it, inserted] = free_.emplace(start, size);
        auto next = std::next(it);
        if (next != free_.end() && start + size == next->first) {
            it->second += next->second;
            free_.erase(next);
        }
        if (it != free_.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second == start) {
                prev->second += it->second;
                free_.erase(it);
            }
        }
    }

    std::vector<FreeBlock> List() const {
        std::vector<FreeBlock> list;
        for (auto [start, size] : free_) list.push_back({start, size});
        return list;
    }

private:
    std::map<uint32_t, uint32_t> free_;
};

TEST_F(GameHeapTest, RandomAllocationsAndFreesMatchTheReferenceModel) {
    constexpr uint32_t kUnits = 4000;
    alignas(8) static uint8_t arena[24 * (kUnits + 1)];
    InitGameHeap(arena, sizeof arena);
    ReferenceHeap model(kUnits);
    // The fixed seed makes a failing step number repeatable from run to run.
    std::mt19937 random(20240611);
    struct Live {
        void* data;
        uint32_t start;
        uint32_t units;
        uint8_t fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 6000; ++step) {
        const bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            // About one request in eight may reach 2999 bytes, or 126 units, and the others stay
            // below 200. The mix leaves holes of uneven size and makes some requests fail.
            const uint32_t bytes = random() % 8 == 0 ? random() % 3000 : random() % 200;
            const bool top = random() % 2 == 0;
            const uint32_t need = (bytes + 23) / 24 + 1;
            const int64_t expected = model.Allocate(need, top);
            void* data = top ? GameHeapAllocTop(bytes) : GameHeapAllocBottom(bytes);
            if (expected < 0) {
                ASSERT_EQ(data, nullptr) << step;
                // A refused request must leave the heap as it was; the comparison after the next
                // completed step would show a change.
                continue;
            }
            ASSERT_NE(data, nullptr) << step;
            ASSERT_EQ(UnitIndex(data), static_cast<uint32_t>(expected) + 1) << step;
            ASSERT_EQ(BlockUnits(data), need) << step;
            const auto fill = static_cast<uint8_t>(step);
            // Fills the whole rounded payload, not only the requested bytes, so that an overlap
            // anywhere up to the block's last unit is noticed when it is freed.
            std::memset(data, fill, (need - 1) * 24);
            live.push_back({data, static_cast<uint32_t>(expected), need, fill});
        } else {
            const size_t index = random() % live.size();
            const Live block = live[index];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
            // The block's data was not touched by any other allocation.
            const auto* bytes = static_cast<const uint8_t*>(block.data);
            for (uint32_t i = 0; i < (block.units - 1) * 24; ++i) ASSERT_EQ(bytes[i], block.fill) << step;
            (random() % 2 == 0 ? GameHeapFreeTop : GameHeapFreeBottom)(block.data);
            model.Free(block.start, block.units);
        }
        const std::vector<FreeBlock> list = FreeList();
        ASSERT_EQ(list, model.List()) << step;
        uint64_t total = 0;
        for (const FreeBlock& b : list) total += b.size;
        for (const Live& b : live) total += b.units;
        // No unit may be lost or counted twice: free and live units, headers included, add up to
        // the arena's usable size after each completed step.
        ASSERT_EQ(total, kUnits) << step;
    }
}

TEST_F(GameHeapTest, NullFreeIsIgnored) {
    alignas(8) static uint8_t arena[24 * 8];
    InitGameHeap(arena, sizeof arena);
    GameHeapFreeTop(nullptr);
    GameHeapFreeBottom(nullptr);
    EXPECT_EQ(FreeList(), (std::vector<FreeBlock>{{0, 7}}));
}

TEST_F(GameHeapTest, FreeingABlockTwiceOrAForeignPointerAborts) {
    // In this style the death statement runs in a freshly started process, so each one sets up the
    // heap itself and leaves nothing behind for the next.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(8) static uint8_t arena[24 * 32];
    static uint8_t foreign[64];
    EXPECT_DEATH(
        {
            InitGameHeap(arena, sizeof arena);
            void* a = GameHeapAllocTop(10);
            GameHeapAllocTop(10);
            GameHeapFreeTop(a);
            GameHeapFreeBottom(a);
        },
        "already free");
    // The 100-byte block covers units 25 to 30, and freeing it makes them one free block. A header
    // with size 1 is then forged at unit 27, so the pointer at a + 48 looks like an ordinary block
    // that lies within free memory. The second allocation keeps the freed block from merging with
    // the space below.
    EXPECT_DEATH(
        {
            InitGameHeap(arena, sizeof arena);
            uint8_t* a = static_cast<uint8_t*>(GameHeapAllocTop(100));
            GameHeapAllocTop(10);
            GameHeapFreeTop(a);
            reinterpret_cast<GameHeapBlock*>(a + 24)->size = 1;
            GameHeapFreeTop(a + 48);  // inside the block just freed
        },
        "overlaps free memory");
    // The offset of 24 leaves room for a header inside the foreign array, so reading the bytes
    // before the pointer stays within bounds.
    EXPECT_DEATH(
        {
            InitGameHeap(arena, sizeof arena);
            GameHeapFreeTop(foreign + 24);
        },
        "outside the heap");
}

}  // namespace
}  // namespace OV::Game
