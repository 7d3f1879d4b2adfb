/*
 * Moves the room's platforms, flips its switches, looks up its tile events and runs delayed
 * actions, largely by editing the loaded room sections in place. Platform setters change bits in
 * the control and motion words, which StepMovingPlatforms reads on its next call to move the
 * platform and place its room object. A switch being turned on goes through the delayed action
 * queue, which StepDelayedActions counts down, while one being turned off flips at once. Records
 * are reached through pointers into the room sections, so neither those pointers nor queued ones
 * may outlive the room data.
 */
#include "game/field/Mechanisms.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/MeshMotions.h"
#include "game/field/RoomExits.h"
#include "game/field/Terrain.h"
#include "game/field/TileOccupancy.h"
#include "game/sound/SfxVoiceGroups.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

DelayedActionQueue g_DelayedActions{};
// The bob frames start at 0 here, which is the start of a dip; ResetPlatforms or
// ResetMechanismsState sets them to the resting 7.
PlatformGlobals g_Platforms{};
std::array<uint8_t, 2> g_TileEventsDisabled{};

namespace {

constexpr int32_t kPlatformSection = 17, kTileEventSection = 8, kContainerSection = 18;
constexpr uint32_t kSwitchSoundGroup = 126;
// Indexed by the bob frame and added to a y that grows downward, so a platform sinks by 8, 14,
// then 16 units and is level again at frame 7.
constexpr uint8_t kBounceLift[8] = {8, 14, 16, 11, 7, 3, 1, 0};
constexpr int32_t kHighlightFrames = 180;
constexpr uint32_t kDisabledBit = 1u << 9, kParkedBit = 1u << 8, kDirectionBit = 1u << 26;
constexpr uint8_t kArrived = 0x40;

LootRecord* g_LootHead = nullptr;

int32_t StepOf(const MovingPlatform& p) { return static_cast<int32_t>((p.motion >> 1) & 0x7F); }
int32_t RestingIndex(const MovingPlatform& p) { return static_cast<int32_t>((p.control >> 14) & 3); }
int32_t TargetIndex(const MovingPlatform& p) { return static_cast<int32_t>((p.control >> 27) & 3); }
int32_t AskedIndex(const MovingPlatform& p) { return static_cast<int32_t>((p.motion >> 8) & 3); }
uint32_t Frames(const MovingPlatform& p) { return p.motion >> 16; }
// The low half holds the waiting bit, the step and the asked position, so it is carried over
// unchanged.
void SetFrames(MovingPlatform& p, uint32_t f) { p.motion = (p.motion & 0xFFFF) | (f & 0xFFFF) << 16; }

// Rewrites just the shape bits of the switch's tile and keeps the rest of the word. A tile that
// does not exist is skipped.
void SetSwitchTiles(const RoomContainerRecord& r, bool on) {
    RoomTileWord* w = GetTileWord(r.tileX, r.tileZ, r.layer);
    if (w == nullptr) return;
    const uint32_t v = ReadTileWord(w) & ~kTileShapeMask;
    WriteTileWord(w, on ? v | 0x1400 : v);
}

// Flips the switch. The old state is read first because it picks the sounds: 59 and 60 for a
// delayed switch that was off, 61 and 62 otherwise. Clearing busy lets ToggleRoomSwitch accept the
// record again.
void FinishSwitch(RoomContainerRecord* r, bool delayed) {
    const bool on = r->switchState != 0;
    Audio::PlaySfx(kSwitchSoundGroup, delayed && !on ? 59 : 61);
    Audio::PlaySfx(kSwitchSoundGroup, delayed && !on ? 60 : 62);
    StartRoomMeshMotion(r->meshMotion);
    r->busy = 0;
    r->switchState = on ? 0 : 1;
    SetSwitchTiles(*r, r->switchState != 0);
}

}  // namespace

// ---- Platforms ----------------------------------------------------------------------------

MovingPlatform* GetMovingPlatforms(int32_t* count) {
    uint8_t* s = g_RoomSections.sections[kPlatformSection];
    const uint32_t length = g_RoomSections.lengths[kPlatformSection];
    // A section is taken only if it is a whole number of 184-byte records and at most 736 bytes
    // long, so 368 bytes give 2 platforms and 400 give none. This keeps the count within the four
    // bob slots that the other methods index without a further check.
    const bool usable = s != nullptr && length <= kPlatformSectionBytes && length % sizeof(MovingPlatform) == 0;
    if (count != nullptr) *count = usable ? static_cast<int32_t>(length / sizeof(MovingPlatform)) : 0;
    return usable && length > 0 ? reinterpret_cast<MovingPlatform*>(s) : nullptr;
}

bool MovingPlatformExists(int32_t index) {
    int32_t count = 0;
    GetMovingPlatforms(&count);
    return index >= 0 && index < count;
}

// An index outside the bob array reads as 7, the resting frame, so it adds no dip.
int32_t PlatformBounceFrame(int32_t index) {
    return index >= 0 && index < kMaxPlatforms ? g_Platforms.bob[static_cast<size_t>(index)] : 7;
}

namespace {

// The platform's room object (the mesh group its control word names) is drawn where
// the platform is, dipped by its bob; a disabled platform's object is hidden.
void PlacePlatformObject(const MovingPlatform& p, int32_t index) {
    const int32_t group = static_cast<int32_t>(p.control & 0xFF);
    RoomMeshGroup* object = reinterpret_cast<RoomMeshGroup*>(GetRoomMeshGroup(group));
    if (object == nullptr) return;
    if ((p.control & kDisabledBit) != 0) {
        DisableRoomMeshGroup(group);
        return;
    }
    object->position[0] = p.x / 4096;
    // Platform y grows upward and object y downward, hence the minus sign. With p.y = 409600 (100
    // units) and bob frame 2, the object gets 16 - 100 = -84.
    object->position[1] = kBounceLift[PlatformBounceFrame(index) & 7] - p.y / 4096;
    object->position[2] = p.z / 4096;
    EnableRoomMeshGroup(group);
}

}  // namespace

void StepMovingPlatforms() {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    // A frozen ambience (an event holding the room still) stops the platforms too.
    if (platforms == nullptr || g_Platforms.paused != 0 || g_RoomScene.ambientFreeze != 0) return;
    // One call covers several steps when frames are paced slower: a pacing of 4 gives 2 steps, and
    // 1 still gives one.
    const int32_t steps = std::max(1, g_FramePacing / 2);
    // While the highlight timer runs, no platform moves, bobs or is placed. The call that brings
    // the timer to 0 also returns, so movement resumes on the next one.
    if (g_Platforms.highlightTimer > 0) {
        g_Platforms.highlightTimer = std::max(0, g_Platforms.highlightTimer - steps);
        if (g_Platforms.highlightTimer == 0) g_Platforms.highlight = 0;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        MovingPlatform& p = platforms[i];
        if ((p.control & kDisabledBit) != 0) {
            PlacePlatformObject(p, i);
            continue;
        }
        // Step 127 is what ClearPlatformStep stores. Together with the parked bit it holds the
        // platform where it is, but its object is still placed.
        if ((p.control & kParkedBit) != 0 && StepOf(p) == 127) {
            PlacePlatformObject(p, i);
            continue;
        }
        for (int32_t s = 0; s < steps; ++s) {
            uint8_t& bob = g_Platforms.bob[static_cast<size_t>(i)];
            if (bob < 7) ++bob;
            if ((p.motion & 1) != 0) {
                // Waiting at a position: then the next move, reversing at the ends.
                const int32_t at = RestingIndex(p);
                const uint32_t frames = Frames(p) + 1;
                // The count is compared before it is stored, so a wait of 30 keeps the platform
                // for 29 steps and the 30th one sets up the move. A wait of 0 or 1 ends on the
                // first step.
                if (frames < p.positions[static_cast<size_t>(at)].wait) {
                    SetFrames(p, frames);
                    continue;
                }
                SetFrames(p, 0);
                p.motion &= ~1u;
                // The arrived flag belongs to the stay that is ending, so it is dropped on
                // departure.
                p.flags &= static_cast<uint8_t>(~kArrived);
                bool up = (p.control & kDirectionBit) == 0;
                // The direction bit is turned at the ends so that the target stays within 0..3: at
                // position 3 going up, the target becomes 2.
                if ((up && at >= 3) || (!up && at <= 0)) {
                    up = !up;
                    p.control ^= kDirectionBit;
                }
                const int32_t target = at + (up ? 1 : -1);
                // Move i joins positions i and i + 1 and serves both directions. From 1 up to 2 it
                // is move 1 added; from 2 back to 1 it is move 1 again, subtracted.
                const int32_t move = up ? at : target;
                p.control = (p.control & ~(3u << 27) & ~(7u << 29)) | static_cast<uint32_t>(target) << 27 |
                            static_cast<uint32_t>(move) << 29;
                // The step that chooses the move does not travel; the first displacement comes
                // with the next step.
                continue;
            }
            // Masking to two bits keeps the index inside the four moves, whatever the top bit of
            // the field holds.
            const int32_t moveIndex = static_cast<int32_t>((p.control >> 29) & 3);
            const MovingPlatform::Move& m = p.moves[static_cast<size_t>(moveIndex)];
            const bool up = (p.control & kDirectionBit) == 0;
            const int32_t sign = up ? 1 : -1;
            // Positions are 32-bit words that wrap, as on the console, whatever the room's velocities.
            const auto add = [](int32_t& at, int64_t delta) {
                // The sum is formed in 64 bits and narrowed through an unsigned type, because
                // overflow in signed 32-bit addition would be undefined.
                at = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(at) + delta));
            };
            add(p.x, int64_t{sign} * m.vx);
            add(p.y, int64_t{sign} * m.vy);
            add(p.z, int64_t{sign} * m.vz);
            // A move that would push an actor into a wall is taken back.
            if (CheckPlatformAgainstActors(i + 2, p.x / 4096, -(p.y / 4096), p.z / 4096) != 0) {
                // The blocked step is undone before the frame counter is touched, so it does not
                // count towards the move. The platform tries again on the next step and still
                // makes its full number of steps.
                add(p.x, -int64_t{sign} * m.vx);
                add(p.y, -int64_t{sign} * m.vy);
                add(p.z, -int64_t{sign} * m.vz);
                continue;
            }
            const uint32_t frames = Frames(p) + 1;
            SetFrames(p, frames);
            if (frames >= m.frames) {
                const int32_t target = TargetIndex(p);
                const MovingPlatform::Position& to = p.positions[static_cast<size_t>(target)];
                // The platform is set exactly onto the target, so velocity rounding or wrapping
                // cannot build up from one trip to the next.
                p.x = to.x, p.y = to.y, p.z = to.z;
                SetFrames(p, 0);
                p.motion |= 1u;
                p.control = (p.control & ~(3u << 14)) | static_cast<uint32_t>(target) << 14;
                // Stops on the way to the asked position do not raise the flag. With position 3
                // asked for, arriving at 2 leaves it clear.
                if (target == AskedIndex(p)) p.flags |= kArrived;
            }
        }
        PlacePlatformObject(p, i);
    }
}

// Clears the pause and highlight and ends any bob, then places the objects. The bobs must be reset
// first, since placing an object reads them. The platforms' own positions are kept.
void ResetPlatforms() {
    g_Platforms.paused = 0;
    g_Platforms.highlight = 0;
    g_Platforms.highlightTimer = 0;
    g_Platforms.bob.fill(7);
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    for (int32_t i = 0; platforms != nullptr && i < count; ++i) PlacePlatformObject(platforms[i], i);
}

void PlacePlatform(int32_t index, int32_t position) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms == nullptr || index < 0 || index >= count) return;
    MovingPlatform& p = platforms[index];
    // A position outside 0..3 selects the asked position stored in the motion word.
    const int32_t at = position >= 0 && position <= 3 ? position : AskedIndex(p);
    const MovingPlatform::Position& to = p.positions[static_cast<size_t>(at)];
    p.x = to.x, p.y = to.y, p.z = to.z;
    // Resting and target position are made equal and the counter is cleared, so the platform
    // begins a full wait there. Its object follows at the next placement.
    p.control = (p.control & ~(3u << 14) & ~(3u << 27)) | static_cast<uint32_t>(at) << 14 | static_cast<uint32_t>(at) << 27;
    p.motion |= 1u;
    SetFrames(p, 0);
}

// Returns 1 once the step is stored, and 0 without platforms or for a bad index, of which just the
// bad index is logged.
int32_t SetPlatformStep(int32_t index, int32_t step) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms == nullptr) return 0;
    if (index < 0 || index >= count) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "platform step names platform {} of {}", index, count);
        return 0;
    }
    MovingPlatform& p = platforms[index];
    p.motion = (p.motion & ~0xFEu) | (static_cast<uint32_t>(step) & 0x7F) << 1;
    // Restarting the bob at 0 makes the platform dip. A step of -1 is stored as 127, the same as a
    // cleared step, and causes no dip; neither does a step set during a highlight.
    if (step >= 0 && g_Platforms.highlightTimer == 0) g_Platforms.bob[static_cast<size_t>(index)] = 0;
    return 1;
}

void ClearPlatformStep(int32_t index) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms != nullptr && index >= 0 && index < count) platforms[index].motion |= 0xFEu;
}

void SetPlatformEnabled(int32_t index, int32_t on) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms == nullptr || index < 0 || index >= count) return;
    if (on != 0)
        platforms[index].control &= ~kDisabledBit;
    else
        platforms[index].control |= kDisabledBit;
    // The object is switched here as well, because StepMovingPlatforms returns early while paused
    // and would leave the old state on screen.
    const int32_t group = static_cast<int32_t>(platforms[index].control & 0xFF);
    if (on != 0)
        EnableRoomMeshGroup(group);
    else
        DisableRoomMeshGroup(group);
}

// Gives the position being headed for, not the current one; the two agree once the platform has
// arrived. The pointer leads into the room section.
const MovingPlatform::Position* GetPlatformPosition(int32_t index) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms == nullptr || index < 0 || index >= count) return nullptr;
    return &platforms[index].positions[static_cast<size_t>(TargetIndex(platforms[index]))];
}

// The result is the upper half of the motion word, the steps waited so far, and -1 when the
// platform is moving or does not exist.
int32_t GetPlatformLink(int32_t index) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    if (platforms == nullptr || index < 0 || index >= count) return -1;
    const uint32_t m = platforms[index].motion;
    return (m & 1) != 0 ? static_cast<int32_t>(m >> 16) : -1;
}

// Disabled platforms leave no gap in the output, so entry n need not be platform n: with 0 and 2
// enabled, out[1].index is 2. The array needs room for kMaxPlatformTops entries, or may be null to
// get just the count.
int32_t ListActivePlatforms(PlatformTop* out) {
    int32_t count = 0;
    MovingPlatform* platforms = GetMovingPlatforms(&count);
    int32_t n = 0;
    for (int32_t i = 0; platforms != nullptr && i < count && n < kMaxPlatformTops; ++i) {
        const MovingPlatform& p = platforms[i];
        if ((p.control & kDisabledBit) != 0) continue;
        if (out != nullptr)
            out[n] = {static_cast<int16_t>(p.x / 4096),
                      static_cast<int16_t>(kBounceLift[PlatformBounceFrame(i) & 7] - p.y / 4096),
                      static_cast<int16_t>(p.z / 4096), static_cast<int16_t>(i)};
        ++n;
    }
    return n;
}

void SetPlatformsPaused(int32_t flag) { g_Platforms.paused = flag; }
// The timer falls by the step count of each StepMovingPlatforms call, so at 2 steps per call the
// 180 frames last 90 calls.
void ShowPlatformHighlight() {
    g_Platforms.highlight = 1;
    g_Platforms.highlightTimer = kHighlightFrames;
}
void SetPlatformHighlight(int32_t frames) {
    g_Platforms.highlight = frames != 0 ? 1 : 0;
    g_Platforms.highlightTimer = std::max(0, frames);
}
// Draws a dark square on the floor under each enabled platform, smaller and fainter the higher the
// platform floats. It needs a bound packet space and a current ordering table, and does nothing
// without them.
void DrawPlatformShadows() {
    int32_t count = 0;
    const MovingPlatform* platforms = GetMovingPlatforms(&count);
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (platforms == nullptr || space == nullptr || g_CurrentOrderingTable == nullptr) return;
    // The corner transforms below use the view matrix loaded here, so both calls must come before
    // the loop.
    Render::SetRotationMatrix(g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
    for (int32_t i = 0; i < count; ++i) {
        const MovingPlatform& p = platforms[i];
        if ((p.control & kDisabledBit) != 0) continue;
        const int32_t x = p.x / 4096, z = p.z / 4096, top = -(p.y / 4096);
        if ((GetTileWordValue(x / 128, z / 128, 0) & 0x20000) != 0) continue;
        const uint16_t floorValue = GetFloorHeight(x, z);
        // Without a usable floor height there is nothing to cast the shadow on, so the platform is
        // skipped.
        if ((floorValue & 0x8000) != 0 || floorValue == kFloorNoData) continue;
        const int32_t floor = FloorHeightToY(floorValue);
        const int32_t h = floor - top;  // how far it floats above the floor
        if (h <= 0) continue;
        // At a height of 64 the half width is 192 / 8 + 32 = 56; from 223 upward it stays at 33 /
        // 8 + 32 = 36.
        const int32_t half = (256 - std::min(h, 223)) / 8 + 32;
        // The grey is subtracted from the picture, so a lower value means a fainter shadow: 111 at
        // height 64, 16 at 255, and 0 once the platform is high enough.
        const uint32_t grey = static_cast<uint32_t>(std::clamp((255 - h) / 2 + 16, 0, 255));
        uint32_t xy[4] = {};
        int32_t depth = 0;
        for (int c = 0; c < 4; ++c) {
            // Bit 0 of c picks the x side and bit 1 the z side, giving the corners in the zigzag
            // order a four-point GPU polygon expects.
            const Render::ShortVector v{static_cast<int16_t>(x + ((c & 1) != 0 ? half : -half)), static_cast<int16_t>(floor),
                                        static_cast<int16_t>(z + ((c & 2) != 0 ? half : -half)), 0};
            uint32_t flags = 0;
            int32_t cue = 0;
            depth += Render::TransformPerspectiveFull(v, xy[c], cue, flags);
        }
        depth /= 4;
        // The depth test comes before the allocation, so a skipped shadow uses no packet space.
        if (depth < 8 || depth > 7943) continue;
        Render::PacketTag* packet = Render::AllocatePacket(*space, 28);
        // With the packet space used up, the remaining platforms go without a shadow this time.
        if (packet == nullptr) return;
        // Six words follow the tag: the draw mode, the colour and four corners. With the tag that
        // makes 7 x 4 = 28 bytes.
        packet[0] = Render::WithLength(packet[0], 6);
        packet[1] = 0xE1000640u;  // subtractive blending, drawn to the display area
        packet[2] = grey | grey << 8 | grey << 16 | 0x2A000000u;
        for (int c = 0; c < 4; ++c) packet[3 + c] = xy[c];
        // The clamp keeps the shadow behind the overlay entry and out of the last two entries of
        // the table.
        Render::LinkPacket(g_CurrentOrderingTable->data() + std::clamp(depth, kOverlayEntry + 1, kOrderingTableEntries - 3),
                           packet);
    }
}

// ---- Switches and delayed actions ------------------------------------------------------------

int32_t QueueDelayedAction(int32_t kind, void* record) {
    // The first free slot is taken. The queue keeps just the pointer, so the record must stay
    // valid until its action has run or the queue is cleared. Kind 0 must not be queued, as it
    // marks a slot as free.
    for (DelayedAction& e : g_DelayedActions.entries) {
        if (e.kind != 0) continue;
        e = {kind, record};
        ++g_DelayedActions.used;
        return 1;
    }
    return 0;
}

// Flips in either direction without looking at busy or the delay.
void ToggleSwitchNow(RoomContainerRecord* record) {
    if (record != nullptr) FinishSwitch(record, false);
}

// Turning off happens at once and turning on is delayed. Requests made while the delay runs are
// ignored, so the switch cannot be queued twice.
void ToggleRoomSwitch(RoomContainerRecord* record) {
    if (record == nullptr || record->busy != 0) return;
    if (record->switchState != 0) {
        ToggleSwitchNow(record);
        return;
    }
    record->busy = 1;
    // The delay falls by one per StepDelayedActions call, and the switch flips on the call that
    // brings it to 0, the twentieth.
    record->delay = 20;
    // A full queue would leave the switch busy for ever.
    if (QueueDelayedAction(kDelayedSwitch, record) == 0) record->busy = 0;
}

// Visits every slot once per call. An entry whose action is not done stays in its slot for the
// next call.
void StepDelayedActions() {
    for (DelayedAction& e : g_DelayedActions.entries) {
        if (e.kind == 0) continue;
        bool done = false;
        switch (e.kind) {
            case kDelayedStartDoor: {
                auto* door = static_cast<DoorRecord*>(e.record);
                // A count of 3 starts the door on the third call; a count already at 0 starts it
                // on this one.
                if (door->openingQueued > 0) --door->openingQueued;
                if (door->openingQueued == 0) {
                    // The entry is freed first, so the door can queue its finish in it.
                    e = {};
                    --g_DelayedActions.used;
                    StartDoorMotion(door);
                    continue;
                }
                break;
            }
            case kDelayedSwitch: {
                auto* r = static_cast<RoomContainerRecord*>(e.record);
                if (r->delay > 0) --r->delay;
                if (r->delay == 0) {
                    FinishSwitch(r, true);
                    done = true;
                }
                break;
            }
            // Called again on each pass until it reports a nonzero result, which frees the slot.
            // An unknown kind is dropped at once so that it cannot hold a slot.
            case kDelayedFinishDoor: done = FinishDoorMotion(static_cast<DoorRecord*>(e.record)) != 0; break;
            default: done = true; break;
        }
        if (done) {
            e = {};
            --g_DelayedActions.used;
        }
    }
}

// Pending actions are dropped without being run, and their records are left as they are.
void ClearDelayedActions() { g_DelayedActions = {}; }

// Trailing bytes that do not fill a record are ignored. Callers get the room data itself, so what
// they write changes the room.
RoomContainerRecord* GetRoomContainerRecords(int32_t* count) {
    uint8_t* s = g_RoomSections.sections[kContainerSection];
    const int32_t n =
        s != nullptr ? static_cast<int32_t>(g_RoomSections.lengths[kContainerSection] / sizeof(RoomContainerRecord)) : 0;
    if (count != nullptr) *count = n;
    return n > 0 ? reinterpret_cast<RoomContainerRecord*>(s) : nullptr;
}

int32_t ContainerOpenedFlag(const RoomContainerRecord& record) {
    // Container number 5 uses flag 965. Callers must check for -1 before using the result as a
    // flag index.
    const int32_t flag = kContainerOpenedFlagBase + record.contents;
    if (flag >= 0 && flag < kScriptFlagCount) return flag;
    Core::LogFormat(Core::LogLevel::Warn, "field", "container number {} names opened flag {}, outside 0..{}",
                    record.contents, flag, kScriptFlagCount - 1);
    return -1;
}

// Asked every frame of free movement: a flag outside the flags reads closed, unlogged.
bool IsContainerOpened(const RoomContainerRecord& record) {
    const int32_t flag = kContainerOpenedFlagBase + record.contents;
    return flag >= 0 && flag < kScriptFlagCount && GetScriptFlag(flag) != 0;
}

// Rebuilds each record's switch state and tile from the script flags, overwriting what the records
// held before.
void RefreshSwitchTiles() {
    int32_t count = 0;
    RoomContainerRecord* records = GetRoomContainerRecords(&count);
    for (int32_t i = 0; records != nullptr && i < count; ++i) {
        // A number whose flag lies outside the flags reads closed.
        const bool opened = IsContainerOpened(records[i]);
        records[i].switchState = opened ? 1 : 0;
        SetSwitchTiles(records[i], opened);
    }
}

// Takes tile coordinates, not world units, and returns the first matching record.
RoomContainerRecord* FindContainerAt(int32_t x, int32_t z, int32_t layer) {
    int32_t count = 0;
    RoomContainerRecord* records = GetRoomContainerRecords(&count);
    for (int32_t i = 0; records != nullptr && i < count; ++i)
        if (records[i].tileX == x && records[i].tileZ == z && records[i].layer == layer) return &records[i];
    return nullptr;
}

void RestoreContainerRecords(const uint8_t* source, size_t bytes) {
    int32_t count = 0;
    RoomContainerRecord* records = GetRoomContainerRecords(&count);
    if (records == nullptr || source == nullptr) return;
    // The source is packed at kContainerRestoredBytes per record, and just that many leading bytes
    // are replaced. Copying stops at the first record the source does not hold in full, so data
    // for two and a half records restores two.
    for (int32_t i = 0; i < count && (static_cast<size_t>(i) + 1) * kContainerRestoredBytes <= bytes; ++i)
        std::memcpy(&records[i], source + static_cast<size_t>(i) * kContainerRestoredBytes, kContainerRestoredBytes);
}

// ---- Tile events ----------------------------------------------------------------------------

TileEventRecord* GetTileEventRecords(int32_t* count) {
    uint8_t* s = g_RoomSections.sections[kTileEventSection];
    const int32_t n = s != nullptr ? static_cast<int32_t>(g_RoomSections.lengths[kTileEventSection] / 12) : 0;
    if (count != nullptr) *count = n;
    return n > 0 ? reinterpret_cast<TileEventRecord*>(s) : nullptr;
}

// The first record on the tile decides. If it is a disabled event the search ends with null, and a
// later record on the same tile is not tried. Save points are still found while events are
// disabled.
TileEventRecord* FindTileEvent(int32_t x, int32_t z, int32_t layer) {
    int32_t count = 0;
    TileEventRecord* records = GetTileEventRecords(&count);
    const bool disabled = g_TileEventsDisabled[0] != 0 || g_TileEventsDisabled[1] != 0;
    for (int32_t i = 0; records != nullptr && i < count; ++i) {
        TileEventRecord& r = records[i];
        if (r.tileX != x || r.tileZ != z || r.layer != layer) continue;
        if (r.kind < kSavePointKind && disabled) return nullptr;
        return &r;
    }
    return nullptr;
}

void ActivateTileEventAt(const int16_t* point) {
    // Negative coordinates are refused because division rounds towards zero, which would turn -5 /
    // 128 into tile 0. A point at x 300, z 140 gives tile (2, 1).
    if (point == nullptr || point[0] < 0 || point[2] < 0) return;
    TileEventRecord* r = FindTileEvent(point[0] / 128, point[2] / 128, 0);
    // The search returns null for events that are disabled, so those are neither triggered nor
    // blocked.
    if (r == nullptr) return;
    r->state = 1;
    MarkNavTileBlocked(r->tileX, r->tileZ);
}

void SetTileEventState(TileEventRecord* record, int32_t state) {
    if (record != nullptr) record->state = static_cast<uint8_t>(state);
}

// Takes an untyped pointer, which must be null or lead to a TileEventRecord.
void MarkTileEventDone(void* record) { SetTileEventState(static_cast<TileEventRecord*>(record), 1); }

int32_t GetSavePointStateAtPlayer() {
    ObjectPosition p{};
    // A nonzero result means the position could not be had, and the answer is then 0.
    if (GetObjectPosition(0, &p) != 0) return 0;
    const int32_t x = p.x / 128, z = p.z / 128;
    // The tile bit is tested first, so the records are searched just on tiles that carry it.
    if ((GetTileWordValue(x, z, 0) & 0x10000) == 0 || (GetActorStateFlags(0) & 0x4000) != 0) return 0;
    const TileEventRecord* r = FindTileEvent(x, z, 0);
    // A result of 0 can mean no save point here or a save point whose state is 0; callers cannot
    // tell them apart.
    return r != nullptr && r->kind == kSavePointKind ? r->state : 0;
}

// ---- Loot -----------------------------------------------------------------------------------

void PushLootRecord(LootRecord* record) {
    // Records are chained through their own next field, newest first, with no allocation. A record
    // already in the chain must not be pushed again: pushing the head twice would make it point to
    // itself.
    if (record == nullptr) return;
    record->next = g_LootHead;
    g_LootHead = record;
}

const void* GetLootQueueHead() { return g_LootHead; }
// Forgets the chain without touching the records, which is needed before their memory is reused.
void ClearLootQueue() { g_LootHead = nullptr; }

void ResetMechanismsState() {
    g_DelayedActions = {};
    g_Platforms = {};
    // The line above leaves the bobs at 0, which would show as a dip of 8 units, so they are put
    // to rest here.
    g_Platforms.bob.fill(7);
    g_TileEventsDisabled = {};
    g_LootHead = nullptr;
}

}  // namespace OV::Game
