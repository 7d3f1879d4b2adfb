#pragma once
// The event interpreter's record: the event's run state and source, its buffers and
// threads, the skip, camera and room-exit states. The script's interpreter runs it; the
// field reads whether an event runs.

#include "game/base/FileLoad.h"

#include <cstdint>

namespace OV::Game {

using EventOpResult = uint64_t;
// (address of the opcode byte, thread 0..3, opcode) -> result.
using EventOpcodeFunction = EventOpResult(const uint8_t* pc, int32_t thread, uint32_t opcode);
using EventOpcodeHandler = EventOpcodeFunction*;

inline constexpr int32_t kEventThreadCount = 4;
inline constexpr int32_t kEventActorSlots = 17;

enum EventRunStateValue : uint8_t {
    kEventIdle = 0,
    kEventRequested = 1,
    kEventChooseSource = 2,
    kEventLoading = 3,
    kEventRunning = 4,
};

struct EventCurve {
    uint8_t shape;
    int8_t exponent;
};

struct EventInterpreter {
    uint8_t runState;
    uint8_t startPermission;
    int16_t eventNumber;
    uint16_t source;
    uint16_t eventOver;
    uint8_t* scriptBuffer;                // 6,144 bytes, bottom of the heap
    uint8_t* workBuffer;                  // 128 bytes, bottom of the heap
    EventOpcodeHandler* skipTableCopy;    // 256 handlers in 2,048 bytes, bottom of the heap
    uint8_t* nextEventBuffer;             // 6,144 bytes, top of the heap
    uint16_t nextEventPending;
    FileLoadRequest readRequest;
    FileLoadSlot* readSlot;               // the outstanding event read, or none
    const uint8_t* threads[kEventThreadCount];
    uint8_t skipState;
    uint8_t forcedSkip;
    uint8_t stopMusicOnSkip;
    uint8_t farDepthHold;
    uint8_t stripeOverlay;
    uint16_t cameraReturned;
    uint16_t roomExitState;
    const uint8_t* dataBlock;
    const uint8_t* windowShapes[7];       // message-window shapes 9..15
    const uint8_t* tableB[8];
    uint8_t actorMoved[kEventActorSlots];
    EventCurve curves[4];                 // curve types 4..7
    int32_t musicSlot;                    // the music slot when the script was loaded
    // The region the running script was loaded from (script buffer or room-local table).
    const uint8_t* regionBase;
    uint32_t regionSize;
    // Threads whose instruction cap was logged since the script was loaded (bit per thread).
    uint8_t capLogged;
    // A dropped next-event read still being read: its buffer is freed once it is done.
    FileLoadSlot* orphanSlot;
    uint8_t* orphanBuffer;
};
extern EventInterpreter g_EventInterpreter;

}  // namespace OV::Game
