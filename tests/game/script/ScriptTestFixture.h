#pragma once
// The fixture of the event-script tests: a fresh game state and heap, the interpreter
// set up, the opcode tables of the shared builder, and a probe opcode whose result a
// test chooses by its operand and whose calls it records.

#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/script/EventScript.h"
#include "game/session/GameServices.h"
#include "support/EventScriptBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace OV::Game {

// Actor records for the tests, placed straight into the actor and model tables.
struct TestActorRecords {
    Actor actors[kActorSlotCount];
    ActorModel models[kActorModelCount];
    ActorStats stats[kActorSlotCount];
};
inline TestActorRecords g_TestActorRecords;

struct TestActor {
    uint16_t scriptId = 0;
    uint16_t kind = 4;
    int16_t x = 0, y = 0, z = 0;
    int16_t facing = 0;
    int16_t hp = 100, maximumHp = 100;
    uint8_t retain = 0;
};

inline void PlaceTestActor(int32_t slot, const TestActor& t) {
    Actor& a = g_TestActorRecords.actors[slot];
    ActorModel& m = g_TestActorRecords.models[slot];
    ActorStats& s = g_TestActorRecords.stats[slot];
    a = Actor{};
    m = ActorModel{};
    s = ActorStats{};
    a.id = slot;
    a.scriptId = t.scriptId;
    a.kind = t.kind;
    a.retain = t.retain;
    a.stats = &s;
    a.model = &m;
    s.hp = t.hp;
    s.maximumHp = t.maximumHp;
    m.x = t.x, m.y = t.y, m.z = t.z;
    m.facing = t.facing;
    m.tilePosition = static_cast<uint32_t>((t.x >> 7) & 0xFF) | static_cast<uint32_t>((t.z >> 7) & 0xFF) << 16;
    g_ActorTable[slot] = &a;
    g_ActorModelTable[slot] = &m;
}

inline constexpr uint8_t kProbe = 0xA0;  // +1 result: 0..4 the codes, 5 branch to the first instruction, 6 null branch

struct ProbeCall {
    int32_t offset;  // from the script's start
    int32_t thread;
    uint8_t skipState;
};
inline std::vector<ProbeCall> g_ProbeCalls;
inline const uint8_t* g_ProbeBase = nullptr;

// True when a captured record's message contains the text.
template <typename Capture>
bool LogContains(const Capture& log, std::string_view text) {
    for (const auto& r : log.Lines())
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}

inline EventOpResult ProbeOp(const uint8_t* pc, int32_t thread, uint32_t) {
    g_ProbeCalls.push_back({static_cast<int32_t>(pc - g_ProbeBase), thread, g_EventInterpreter.skipState});
    switch (pc[1]) {
        case 5: return EventBranchTo(g_ProbeBase + kEventFirstInstruction);
        case 6: return EventBranchTo(nullptr);
        default: return pc[1];
    }
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        InitEventInterpreter();
        g_FramePacing = 2;
        OV::Test::InstallEventTestTables();
        g_EventDispatchTable[kProbe] = &ProbeOp;
        g_EventOpLengthTable[kProbe] = 2;
        g_ProbeCalls.clear();
        g_ProbeBase = g_EventInterpreter.scriptBuffer;
    }
    void TearDown() override {
        g_ProbeCalls.clear();
        ResetAllGameState();
    }

    // Copies the script into the script buffer and steps until it runs (its first
    // instruction has not run yet).
    void StartBufferEvent(const std::vector<uint8_t>& script, int16_t eventNumber = 7) {
        ASSERT_LE(script.size(), kEventScriptBytes);
        std::memset(g_EventInterpreter.scriptBuffer, 0, kEventScriptBytes);
        std::memcpy(g_EventInterpreter.scriptBuffer, script.data(), script.size());
        RequestEvent(eventNumber, kEventSourceBuffer);
        ReleasePendingEvent();
        for (int i = 0; i < 3 && GetEventRunState() != kEventRunning; ++i) StepEventScripts();
        ASSERT_EQ(GetEventRunState(), kEventRunning);
    }
    int32_t ThreadOffset(int32_t thread) const {
        const uint8_t* pc = g_EventInterpreter.threads[thread];
        return pc == nullptr ? -1 : static_cast<int32_t>(pc - g_EventInterpreter.scriptBuffer);
    }
    std::vector<int32_t> ProbeOffsets() const {
        std::vector<int32_t> out;
        for (const ProbeCall& c : g_ProbeCalls) out.push_back(c.offset);
        return out;
    }
};

}  // namespace OV::Game
