/*
 * Folds the player's state flags, a model byte, the stats and the opening mode into one word of
 * bits.
 */
#include "game/field/MenuAvailability.h"

#include "game/base/Actor.h"
#include "game/field/Actors.h"

namespace OV::Game {

uint32_t ComputeMenuAvailabilityFlags(int32_t mode) {
    const uint32_t s = GetActorStateFlags(0);
    uint32_t flags = 0;
    // Bit 19 gives the value 2 on both paths (shifted down by 18 here); bit 20 set with bit 30
    // clear adds 4.
    if ((s & 0x40100000u) != 0x100000u)
        flags |= (s >> 18) & 2;
    else
        flags |= (s & (1u << 19)) != 0 ? 6 : 4;
    const Actor* player = g_PlayerActor;
    const uint8_t* model = player != nullptr ? static_cast<const uint8_t*>(player->model) : nullptr;
    // A missing player or model also sets bit 3, while missing stats leave bits 5 to 8 clear.
    if (model == nullptr || (model[10] & 0x80) == 0) flags |= 1u << 3;
    if (player != nullptr && player->stats != nullptr) {
        const ActorStats& st = *player->stats;
        if (st.mp == 0) flags |= 1u << 5;
        if (st.hp == 0) flags |= 1u << 6;
        if ((st.statuses & (1u | 1u << 12)) != 0) flags |= 1u << 7;
        if ((st.statuses & (1u << 13)) != 0) flags |= 1u << 8;
    }
    if (mode == 2) flags |= kAvailabilityDirect;
    return flags;
}

}  // namespace OV::Game
