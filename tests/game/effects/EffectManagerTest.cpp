/*
 * Drives the effect manager through whole requests, from loading to clean-up, without a real disc.
 * ReadDisc replaces the sector reader, serves packages from g_Disc and logs each sector in
 * g_Reads. A primary request loads its resources over several frames, waits in the ready state for
 * LaunchEffectPhase and goes idle after its last phase. Secondary effects are spawned from a
 * package that is already loaded and live in a list that Frame steps. Tests follow the manager's
 * state, the instance ids and the ownership of the screen effect, node pool and VRAM slots.
 */
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectScript.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/ModelTextures.h"

#include "EffectTestFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <map>
#include <utility>

namespace OV::Test {
namespace {

using namespace Game;

std::map<int32_t, Bytes> g_Disc;  // files by first sector
// First sector of each read, in call order; one file can appear several times in a row.
std::vector<int32_t> g_Reads;

int32_t ReadDisc(int32_t sector, uint32_t bytes, void* destination) {
    g_Reads.push_back(sector);
    // The buffer is cleared first, so a sector with no file, or the space after a short file,
    // reads as zeros. The read still reports success.
    std::memset(destination, 0, bytes);
    const auto it = g_Disc.find(sector);
    if (it != g_Disc.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

class EffectManagerTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        // Both containers are globals that outlive a test, so files and reads of the one before
        // are dropped here.
        g_Disc.clear();
        g_Reads.clear();
        // The old reader is kept so that TearDown can put it back; otherwise later tests would
        // read through ReadDisc.
        previous_ = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadDisc);
        ResetEffectManager();
    }
    void TearDown() override {
        Content::g_ContentSeams.discSectorReader = previous_;
        EffectTest::TearDown();
    }
    // One game frame of what the manager needs: the file-load service, then its step.
    int32_t Frame() {
        ServiceFileLoadSlots();
        return StepEffectManager();
    }
    // Effect `id`'s package on the disc at sector offset `offset`.
    void PutPackage(uint32_t id, uint16_t offset, const Bytes& package) {
        // The table entry holds the sector offset in the low 16 bits and the size in bytes in the
        // high 16, so a package must be smaller than 65536 bytes.
        g_EffectResources.packageFiles[id] = offset | (static_cast<uint32_t>(package.size()) << 16);
        g_Disc[static_cast<int32_t>(kEffectFileBaseSector + offset)] = package;
    }
    // Lists the state at the start and each change seen after a frame. A state entered and left
    // within one frame does not show up. If the limit is reached, the last entry is not idle,
    // which is what callers check.
    std::vector<uint32_t> StatesUntilIdle(int limit = 40) {
        std::vector<uint32_t> states{GetEffectManagerState()};
        for (int i = 0; i < limit && GetEffectManagerState() != kEffectIdle; ++i) {
            Frame();
            if (states.back() != GetEffectManagerState()) states.push_back(GetEffectManagerState());
        }
        return states;
    }
    Content::DiscSectorReader previous_ = nullptr;
};

EffectRequest RequestFor(uint16_t id, uint16_t targets = 1) {
    EffectRequest r{};
    r.effectId = id;
    r.targetCount = targets;
    r.source = EffectActorAt(0);
    // The source is actor 0, so the targets are numbered from 1. Filling stops after 18 entries,
    // whatever targetCount says.
    for (uint16_t i = 0; i < targets && i < 18; ++i) r.targets[i] = EffectActorAt(static_cast<uint8_t>(1 + i));
    return r;
}

TEST_F(EffectManagerTest, IdPoolSkipsBitZeroOfEachWordAndRunsOutAt124) {
    std::vector<int32_t> ids;
    // Each of the four 32-bit words gives 31 ids, 124 in all. The first word ends with 31, so the
    // 32nd id is 33.
    for (int i = 0; i < 125; ++i) ids.push_back(AllocateEffectInstanceId());
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[31], 33);
    for (int32_t never : {0, 32, 64, 96}) EXPECT_EQ(std::count(ids.begin(), ids.begin() + 124, never), 0) << never;
    EXPECT_EQ(ids[124], 0) << "the 125th finds none free";
    // Id 69 is bit 5 of the third word. As the only free one, it must be the next handed out.
    FreeEffectInstanceId(64 + 5);
    EXPECT_EQ(AllocateEffectInstanceId(), 69);
}

TEST_F(EffectManagerTest, RequestWithoutAPackageIsIdleAgainSoonAfterTheCommonPlugin) {
    // Nothing is put on the disc and effect 26 has no package entry, so only the common plug-in is
    // there to read.
    BeginEffectRequest(RequestFor(26), 0, 0);
    EXPECT_EQ(GetEffectManagerState(), kEffectCommonPlugin);
    int frames = 0;
    while (GetEffectManagerState() == kEffectCommonPlugin && frames < 20) Frame(), ++frames;
    ASSERT_LT(frames, 20);
    EXPECT_EQ(g_Reads.front(), static_cast<int32_t>(kCommonPluginSector));
    EXPECT_EQ(GetEffectManagerState(), kEffectRunning);
    int more = 0;
    while (GetEffectManagerState() != kEffectIdle && more < 10) Frame(), ++more;
    EXPECT_LE(more, 3);
    EXPECT_EQ(g_ScreenEffectOwner, 0) << "the screen-effect owner is given back";
    EXPECT_EQ(g_EffectManager.idPool[0], 0u) << "the primary id is freed";
    EXPECT_EQ(g_EffectNodePool.pool, nullptr);
}

// The rows known of the resource tables: each effect reads its CLUT, its textures into
// their VRAM slots, its plug-in and its package from their sectors, in that order.
TEST_F(EffectManagerTest, TheKnownResourceRowsAreReadWhenTheirEffectPlays) {
    struct Case {
        uint16_t effect;
        std::vector<int32_t> files;  // sector offsets from the effect files' first sector
        std::vector<int32_t> slots;  // VRAM slots reserved while the effect is ready
    };
    // Effect 44 shows the layout: CLUT at 1790, three textures 16 sectors apart from 1791, plug-in
    // at 1839 and package at 1779. Its three textures take slots 25 to 27. Effect 25 has a package
    // only.
    const Case cases[] = {
        {25, {963}, {}},
        {44, {1790, 1791, 1807, 1823, 1839, 1779}, {25, 26, 27}},
        {128, {6740, 6741, 6757, 6773, 6789, 6805, 6821, 6837, 6723}, {25, 26, 27, 28, 29, 30}},
    };
    // A jump table entry takes three bytes, so with one entry the end opcode sits at offset 3,
    // where the entry points.
    Bytes script = JumpTable({3});
    script.push_back(kOpEnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        g_Reads.clear();
        // The package is the last file of each row and the only one with real content; the others
        // read as zeros.
        g_Disc[int32_t(kEffectFileBaseSector) + c.files.back()] =
            EffectPackageBuilder().Header({.phases = 1}).Script(script).Build();
        BeginEffectRequest(RequestFor(c.effect), 0, 0);
        for (int i = 0; i < 60 && GetEffectManagerState() != kEffectReady; ++i) Frame();
        ASSERT_EQ(GetEffectManagerState(), kEffectReady);
        std::vector<int32_t> expected{int32_t(kCommonPluginSector)};
        for (int32_t offset : c.files) expected.push_back(int32_t(kEffectFileBaseSector) + offset);
        // A file read in several calls logs its sector repeatedly. Dropping neighbouring repeats
        // leaves one entry per file, still in reading order.
        g_Reads.erase(std::unique(g_Reads.begin(), g_Reads.end()), g_Reads.end());
        EXPECT_EQ(g_Reads, expected);
        std::vector<int32_t> reserved;
        for (int32_t slot = 24; slot < 32; ++slot)
            if (g_VramSlotOwners[size_t(slot)] == kEffectScreenOwner) reserved.push_back(slot);
        EXPECT_EQ(reserved, c.slots);
        ASSERT_EQ(LaunchEffectPhase(0), 1);
        EXPECT_EQ(StatesUntilIdle().back(), kEffectIdle);
        // Released slots are aged before the next case, which reserves some of the same numbers.
        for (int frame = 0; frame < 2; ++frame) AgeVramSlotReleases();  // the frames before the next
    }
}

TEST_F(EffectManagerTest, PrimaryRequestLoadsLaunchesAndCleansUp) {
    // Phase 0 and phase 1 each play one frame: entry k of the script's table jumps to a wait and end.
    Bytes script = JumpTable({6, 6});
    // Two entries fill bytes 0 to 5. The jump at 6 waits a frame and goes on to 9, the end opcode,
    // with the target stored low byte first.
    script.insert(script.end(), {kOpJumpAndWait, 9, 0, kOpEnd});
    PutPackage(40, 7, EffectPackageBuilder().Header({.phases = 2}).Script(script).Build());
    BeginEffectRequest(RequestFor(40), 0, 0);
    std::vector<uint32_t> states{GetEffectManagerState()};
    for (int i = 0; i < 40 && GetEffectManagerState() != kEffectReady; ++i) {
        Frame();
        if (states.back() != GetEffectManagerState()) states.push_back(GetEffectManagerState());
    }
    // The list starts with the common plug-in state, 6, and stops at the ready state, 5, where the
    // manager waits for a launch.
    EXPECT_EQ(states, (std::vector<uint32_t>{6, 2, 8, 3, 5}));
    EXPECT_EQ(GetEffectPhaseCount(), 2);
    EXPECT_EQ(IsEffectRequestActive(), 1);
    EXPECT_EQ(CanLaunchEffectPhase(), 1);
    EXPECT_EQ(LaunchEffectPhase(0), 1);
    EXPECT_EQ(LaunchEffectPhase(0), 1) << "a launched phase answers 1 and creates nothing";
    EXPECT_EQ(g_EffectManager.phasesStarted, 1);
    // Bit 0 of the step's result stands for the primary effect; a running secondary effect gives
    // 2.
    EXPECT_EQ(Frame() & 1, 1);
    Frame();
    EXPECT_EQ(GetEffectManagerState(), kEffectReady) << "phase 0 ended, phase 1 remains";
    EXPECT_EQ(LaunchEffectPhase(1), 1);
    // Both phases of the package have been launched, so none is left to start even though phase 1
    // is still playing.
    EXPECT_EQ(CanLaunchEffectPhase(), 0);
    EXPECT_EQ(StatesUntilIdle(), (std::vector<uint32_t>{4, 9, 0}));
    EXPECT_EQ(g_EffectManager.primaryId, 0);
    EXPECT_EQ(IsEffectRequestActive(), 0);
}

TEST_F(EffectManagerTest, SecondaryInstancesRunInSpawnOrderAndShareOneId) {
    // Effect 3's entry: wait one frame, then end.
    Bytes script = JumpTable({12, 12, 12, 12});
    script.insert(script.end(), {kOpJumpAndWait, 15, 0, kOpEnd});
    // The package is loaded directly, so secondary effects need neither the disc nor a primary
    // request.
    Load(EffectPackageBuilder().Script(script).Build(), 0);
    const int32_t id = SpawnSecondaryEffect(RequestFor(3, 3), 0);
    const int32_t later = SpawnSecondaryEffect(RequestFor(3, 1), 0);
    ASSERT_NE(id, 0);
    // One request makes an instance per target. The three share an id, and the holder count tells
    // when it can be freed.
    EXPECT_EQ(g_EffectManager.idHolders[id], 3);
    std::vector<int32_t> order;
    for (EffectInstance* i = g_EffectManager.secondary; i != nullptr; i = i->next) order.push_back(i->id);
    EXPECT_EQ(order, (std::vector<int32_t>{id, id, id, later})) << "equal order keys keep the spawn order";
    EXPECT_EQ(Frame(), 2) << "created: the pool is taken, the script runs next frame";
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(Frame(), 2) << "instances finishing in this step still count";
    EXPECT_EQ(g_EffectManager.secondary, nullptr);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(g_EffectManager.idPool[0] & (1u << id), 0u) << "freed after the last instance";
    EXPECT_EQ(g_EffectNodePool.holders, 0);
}

TEST_F(EffectManagerTest, MultiTargetIdStaysTakenUntilTheLastInstanceEnds) {
    // Effect 3's entry waits a frame at a time until it is sent to the end.
    Bytes script = JumpTable({0, 0, 0, 12});
    // The jump at 12 targets itself, so each instance waits forever. The end opcode at 15 is
    // reached only when a test moves the cursor there.
    script.insert(script.end(), {kOpJumpAndWait, 12, 0, kOpEnd});
    const uint16_t end = static_cast<uint16_t>(script.size() - 1);
    Load(EffectPackageBuilder().Script(script).Build(), 0);
    const int32_t id = SpawnSecondaryEffect(RequestFor(3, 2), 0);
    // The first frame only creates the instances and the second starts their scripts, so the
    // cursor is changed after both.
    Frame();
    Frame();
    EffectInstance* first = g_EffectManager.secondary;
    ASSERT_TRUE(first != nullptr && first->next != nullptr);
    // Only the first instance is sent to the end; the other keeps looping and so keeps the shared
    // id taken.
    first->cursor = end;
    Frame();
    ASSERT_NE(g_EffectManager.secondary, nullptr);
    EXPECT_NE(g_EffectManager.idPool[0] & (1u << id), 0u) << "the second instance still holds the id";
    EXPECT_NE(AllocateEffectInstanceId(), id);
    g_EffectManager.secondary->cursor = end;
    Frame();
    EXPECT_EQ(g_EffectManager.secondary, nullptr);
    EXPECT_EQ(g_EffectManager.idPool[0] & (1u << id), 0u) << "freed with the last";
    // A request without targets holds nothing.
    const int32_t none = SpawnSecondaryEffect(RequestFor(3, 0), 0);
    // With no instance to free the id later, the spawn itself must leave its bit clear, or the id
    // would be lost.
    EXPECT_EQ(g_EffectManager.idPool[none / 32] & (1u << (none % 32)), 0u);
}

TEST_F(EffectManagerTest, BadRequestsEndThroughTheirCleanUp) {
    struct Case {
        const char* name;
        uint16_t id;
        void (*setup)();
    };
    // Each case breaks one limit: the effect id, the texture slot offset, the CLUT row or the
    // texture count.
    const Case cases[] = {
        {"effect id 399", 399, [] {}},
        {"texture slot offset 8", 30, [] {
             g_EffectResources.textureCounts[30] = 1;
             g_EffectResources.textureSlots[0] = 8;
         }},
        {"CLUT row 5", 30, [] {
             g_EffectResources.clutFlags[30] = 1;
             g_EffectResources.clutRows[30] = 5;
         }},
        {"texture count 8", 30, [] { g_EffectResources.textureCounts[30] = 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are cleared for each case, since three of them change effect 30 and a bad
        // value left behind would hide which one was caught.
        std::memset(&g_EffectResources, 0, sizeof(g_EffectResources));
        c.setup();
        LogCapture log;
        BeginEffectRequest(RequestFor(c.id), 0, 0);
        const std::vector<uint32_t> states = StatesUntilIdle();
        EXPECT_EQ(states.back(), kEffectIdle);
        // A refused request still has to pass through the finishing state, which gives back its id
        // and the screen effect, but must not reach the texture state.
        EXPECT_NE(std::find(states.begin(), states.end(), kEffectFinishing), states.end());
        EXPECT_EQ(std::find(states.begin(), states.end(), kEffectTextures), states.end());
        EXPECT_EQ(g_EffectManager.primaryId, 0);
        EXPECT_EQ(g_ScreenEffectOwner, 0);
        // The capture is new for each case, so this means exactly one error per bad request.
        EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u) << log.All();
    }
}

TEST_F(EffectManagerTest, PhaseNumbersAbove31AreRefused) {
    PutPackage(40, 7, EffectPackageBuilder().Header({.phases = 40}).Script({kOpEnd}).Build());
    BeginEffectRequest(RequestFor(40), 0, 0);
    for (int i = 0; i < 40 && GetEffectManagerState() != kEffectReady; ++i) Frame();
    // The header asks for 40 phases but the mask has 32 bits, so it is full with phases 0 to 31.
    EXPECT_EQ(g_EffectManager.phaseMask, 0xFFFFFFFFu);
    LogCapture log;
    // Phase 32 has no bit in the mask. The launch answers 0 and creates no instance.
    EXPECT_EQ(LaunchEffectPhase(32), 0);
    EXPECT_EQ(g_EffectManager.primary, nullptr);
}

}  // namespace
}  // namespace OV::Test
