#pragma once
// The room's movable scenery: access to the groups of the room mesh (section 0)
// and the room's mesh motions that move, turn, show and hide them.
//
// Simple motions (section 19, the room objects): records one after another, each
// beginning with an 8-byte head {byte group, byte spare, s16 spare, byte active
// (written), byte start paused, byte kind, byte spare}; the kind gives the record's
// length (1: 20 bytes, 2: 32, 6: 36). Kind 0 is a still object with no fixed
// length, so the list ends after it; kinds 3-5 and above 6 end the list.
//   kind 1, a turn: s16 angle steps x, y, z at 8; s16 frames at 14 (0: for ever); s16 count at 16.
//   kind 2, a swing: s16 steps x, y, z at 8; s16 half period in frames at 14; s16 count at 16;
//     s16 direction (1 or -1) at 18.
//   kind 6, a travel: s32 steps x, y, z at 8 (world units x 4096); s16 frames at 20; s16 count at 22;
//     s32 remainders x, y, z at 24.
//
// Command motions (section 11), numbered from 64: records 4-byte aligned, each
// {byte length, byte chain count, byte active at entry, byte first group} followed by its
// chains end to end. A chain is commands of 16-bit words {offset to the next
// command in bytes, opcode, operands}; opcode 11 ends the chain. Sounds named by the
// commands and the room's ambient loop come from section 12: s16 sound ids, entry 0
// the ambient loop (negative: none).
//
// All of it comes from the disc: group indexes, records, chains and sound entries
// are bounded on every read.

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kMaxSimpleMotions = 64;
inline constexpr int32_t kFirstCommandMotion = 64;
inline constexpr int32_t kMaxCommandMotions = 32;
inline constexpr int32_t kMotionKindCount = 7;
inline constexpr int32_t kMotionOpcodeCount = 13;
inline constexpr uint16_t kMotionEndChain = 11;
// Commands a chain may run in one step before it waits for the next frame, so that
// a chain that never ends (skipping runs them without waiting) cannot hang the frame.
inline constexpr int32_t kMaxCommandsPerStep = 256;

struct SimpleMotion {
    uint8_t active;
    uint8_t running;
    uint8_t kind;
    uint8_t* record;
    uint32_t bytes;  // the record's length
};

// The state of one chain of a running command motion: a 64-byte work entry.
struct MotionChain {
    const uint8_t* command;  // null once the chain has ended
    const uint8_t* start;
    const uint8_t* end;  // the end of its motion's record
    int32_t wait;
    int32_t group;
    int32_t framesLeft;
    std::array<int32_t, 3> step;
    std::array<int32_t, 3> remainder;
    int32_t kind;  // 0 none, 1 move, 2 turn
};
static_assert(sizeof(MotionChain) <= 64);

struct CommandMotion {
    uint8_t active;
    uint8_t chainCount;
    uint8_t* record;
    uint32_t bytes;
    MotionChain* chains;  // a work buffer of 64 bytes a chain, bottom of the heap
};

struct RoomMotions {
    std::array<SimpleMotion, kMaxSimpleMotions> simple;
    int32_t simpleCount;
    std::array<CommandMotion, kMaxCommandMotions> command;
    int32_t commandCount;
    int16_t ambientSound;  // playing ambient loop, -1 none
};
extern RoomMotions g_RoomMotions;
// Set by the event code while a scene is skipped: commands run without waiting.
extern uint8_t g_RoomMotionSkipping;

using MotionKindUpdate = int32_t (*)(SimpleMotion& motion);
using MotionCommandHandler = int32_t (*)(MotionChain& chain, const uint8_t* command, uint32_t bytes);
// The per-kind updates and the command handlers, filled here (the console tables'
// entries have no native addresses to translate).
extern const std::array<MotionKindUpdate, kMotionKindCount> g_RoomMotionKindUpdates;
extern const std::array<MotionCommandHandler, kMotionOpcodeCount> g_RoomMotionCommandHandlers;

// Mesh groups: each refuses (null, 0) an index outside the mesh's groups.
uint8_t* GetRoomMeshGroup(int32_t n);
int32_t EnableRoomMeshGroup(int32_t n);
int32_t DisableRoomMeshGroup(int32_t n);
int32_t MarkRoomMeshGroup(int32_t n);
int32_t SwapRoomMeshGroups(int32_t a, int32_t b);
int32_t OffsetRoomMeshGroup(int32_t n, int32_t delta);

void InitRoomMotions();
// At in-game start, after the heap was made afresh: forgets the tables (their
// buffers went with the old heap).
void ClearRoomMotions();
void StepRoomMotions();
int32_t StartRoomMeshMotion(int32_t n);
int32_t ToggleRoomMeshMotion(int32_t n);
int32_t IsRoomMeshMotionActive(int32_t n);
int32_t ReverseRoomMeshMotion(int32_t n);
// The ambient loop at volume 32 (flag set) or 127.
void StartRoomAmbientSound(int32_t flag = 0);
void StopRoomAmbientSound();
// At room exit: the ambient loop stops, the command motions' buffers go back and
// the tables forget the room's records.
void ReleaseRoomObjectSounds();

void ResetMeshMotionsState();

}  // namespace OV::Game
