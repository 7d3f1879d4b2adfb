/*
 * Runs a channel's commands on one state byte in the actor's model: the high four bits are 0x10
 * playing, 0x20 paused or 0 stopped, the low four the sequence. Valid calls return 0 even when
 * nothing changes.
 */
#include "game/base/TextureAnimation.h"

namespace OV::Game {

ActorTextureAnimation g_ActorTextureAnimations[kActorModelCount];

int32_t SetActorTextureAnimation(int32_t id, int32_t channel, int32_t sequence, int32_t command) {
    ActorModel* m = id >= 0 && id < kActorModelCount ? g_ActorModelTable[static_cast<size_t>(id)] : nullptr;
    if (m == nullptr || channel < 0 || channel > 1) return -1;
    uint8_t& state = m->textureChannelState[static_cast<size_t>(channel)];
    const uint8_t playing = 0x10, paused = 0x20;
    switch (command) {
        case 1:
            if (sequence == 0) return 0;
            // A repeated start leaves the running sequence at its position, while a paused one
            // begins again: 0x23 with sequence 3 becomes 0x13, position 0.
            if ((state & 0xF0) == playing && (state & 0x0F) == (sequence & 0x0F)) return 0;
            state = static_cast<uint8_t>(playing | (sequence & 0x0F));
            m->textureChannelSequence[static_cast<size_t>(channel)] = 0;
            // Channel 1 starts its count at actor x 10 so that actors do not blink in step.
            g_ActorTextureAnimations[id].ticks[channel] = static_cast<uint8_t>(channel == 1 ? id * 10 : 0);
            break;
        case 2:
            // Toggling keeps the sequence, 0x13 to 0x23 and back; a stopped channel matches
            // neither branch.
            if ((state & 0xF0) == playing) state = static_cast<uint8_t>(paused | (state & 0x0F));
            else if ((state & 0xF0) == paused) state = static_cast<uint8_t>(playing | (state & 0x0F));
            break;
        // Stopping 0x13 leaves 0x03, which command 2 cannot resume.
        case 0: state &= 0x0F; break;
        default: break;
    }
    return 0;
}

}  // namespace OV::Game
