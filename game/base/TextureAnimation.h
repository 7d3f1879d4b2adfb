#pragma once
// The texture animation record of each actor model and the command that starts, pauses and
// stops its channels. A record write only: the field steps the channels once a frame, and
// the message windows move a speaker's mouth through the same command.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

// Where a channel's frames lie: the destination rectangle index, the source x and y bases
// in the bank image and the frames per row (0: take the model's defaults).
struct TextureFrameDescriptor {
    uint8_t rect;
    uint8_t sourceX;
    uint8_t sourceY;
    uint8_t perRow;
};
static_assert(sizeof(TextureFrameDescriptor) == 4);
// A rectangle of the model's texture: x, y, width, height in texels.
struct TextureRectBytes {
    uint8_t x, y, width, height;
};
inline constexpr int32_t kTextureRectCount = 8;
// The texture animation record of actor model n: the channels' descriptors, the model's
// default descriptors and rectangles (from its parameter block), and each channel's tick
// counter (its state and position in the sequence are the model's bytes).
struct ActorTextureAnimation {
    TextureFrameDescriptor channels[2];
    TextureFrameDescriptor defaults[2];
    TextureRectBytes rects[kTextureRectCount];
    uint8_t ticks[2];
};
extern ActorTextureAnimation g_ActorTextureAnimations[kActorModelCount];

// Texture animation channels 0 and 1: command 1 starts `sequence` (unless it plays),
// 2 toggles playing and paused, 0 stops. -1 for another channel or no model.
int32_t SetActorTextureAnimation(int32_t id, int32_t channel, int32_t sequence, int32_t command);

}  // namespace OV::Game
