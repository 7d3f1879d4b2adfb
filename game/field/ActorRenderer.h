#pragma once
// The actor model renderer: per model slot, the root transform from the actor's place
// and facing, one world matrix per limb from the current pose (kept in the model for
// joints and attachments), the textured polygons into the frame's packet buffer and
// ordering table, the ground shadow, and the weapon and shield on their joints.

#include "game/field/Actor.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

// The world matrix of the model's root: facing (and pitch, roll), scale, position.
void SetActorRootTransform(const ActorModel* model);
void SetActorRootTransformUnscaled(const ActorModel* model);
extern Render::Matrix4096 g_ActorRootMatrix;

// The world matrix of the parent's limb an attached model hangs on, or null (logged on
// "actors.attachment": a null child, a parent id of 17 or more, a bone the parent does
// not have; a parent not loaded yet defers the draw).
const JointMatrix* ResolveAttachmentParent(const ActorModel* child);

// Limb matrices of the model from the current pose (0) or the target pose (1) into its
// joint matrices. 1 when done, 0 when the model data is missing or broken.
int32_t TransformActorLimbs(ActorModel* model, int32_t poseSource);

// Draws the model through the view: nothing when it is not drawable, its limbs do not
// transform, its texture or geometry fail their checks ("Invalid actor model %u data
// or texture slot", channel "render", debug), or it is culled by distance (wholly
// behind the eye or past the room's far depth). Polygons wholly off the room's view
// rectangle or past its far depth are left out. Slot 0 draws the ground shadow.
void DrawActorModel(ActorModel* model, int32_t poseSource, int32_t slot);
// A weapon or shield instance on a joint's world matrix.
void RenderAttachedModel(const EquipmentModel* instance, const Render::Matrix4096& joint);
// The model and its shown weapon and shield, at once.
void DrawActorModelNow(int32_t id, const Render::Matrix4096& view);

// The actor's light: its fixed light, else the neutral room light, plus its offsets x 4.
Render::RgbQuad SampleActorLightColour(const ActorModel& model);

// The projected screen position (x, y packed) and depth of a limb: 0, -1 for a bad
// actor or missing data, -4 for a bad limb. Mode 1 at the far end, 2 at the middle.
int32_t GetActorLimbPosition(int32_t actor, int32_t limb, int32_t out[2], int32_t mode);
int32_t GetModelLimbPosition(const ActorModel* model, int32_t limb, int32_t out[2], int32_t mode);
// The actor's saved palette back to both of its palette rows.
void UploadActorPalettes(int32_t actor);

}  // namespace OV::Game
