#pragma once
// Effect nodes: the 16 moving frames of reference of an instance, set up from the
// package's node table and moved once per frame.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// Node definitions in the current context that lie inside the node table (the
// header's count, at most 16).
uint32_t EffectNodeDefinitionCount();
void InitEffectNodes(EffectInstance* instance);
void UpdateEffectNodes(EffectInstance* instance);

// The steps UpdateEffectNodes takes for one node.
// The node's translation and rotation from its key pairs, and its scale.
void AnimateEffectNode(const EffectNodeDefinition& d, EffectNodeRecord& node, int16_t translation[3],
                       int16_t rotation[3]);
// The world point of an anchor value (whole units); false when it gives none.
bool EffectAnchorPoint(uint8_t anchor, uint8_t limb, int32_t out[3]);
// The camera's eye (anchor 16) or target (17).
bool EffectCameraAnchorPoint(uint8_t anchor, int32_t out[3]);
// One frame of the motion toward the aim, straight: base becomes the point reached.
void StepEffectNodeLinearMotion(const EffectNodeDefinition& d, EffectNodeRecord& node, int32_t base[3]);
// The arc's sideways offset and height, drawn once per motion.
void SetUpEffectNodeArc(const EffectNodeDefinition& d, EffectNodeRecord& node);
// One frame of the motion along an arc.
void StepEffectNodeArcMotion(const EffectNodeDefinition& d, EffectNodeRecord& node, int32_t base[3]);

}  // namespace OV::Game
