#pragma once
// Actor references of event scripts and room triggers, and where a referenced actor
// stands. A reference is 0x1000 | slot, a 12-bit script id, or a literal of 0x2000
// and above; the result 1 means no such actor.

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kNoEventActor = 1;
inline constexpr uint16_t kEventActorLiteralNone = 0x2000;

// 0x1000 | slot: the slot (above 16: no actor); a script id: its actor's slot (1 when
// none carries it); 0x2000 and above: the reference itself.
int32_t ResolveEventActorRef(uint16_t reference);
// True for a resolved reference that names an actor slot (0, 2..16): only those reach
// the actor services.
bool IsEventActorSlot(int32_t resolved);

struct EventActorPlace {
    int32_t x, y, z;  // world units
    int32_t facing;
    int32_t tileX, tileZ;
    uint32_t tileWord;  // packed: x in the low byte, z in the third
};
// Where the actor of a slot stands; false when the slot holds no actor.
bool GetEventActorPlace(int32_t slot, EventActorPlace* out);

}  // namespace OV::Game
