#pragma once
// The actor model renderer: per model slot, the root transform from the actor's place
// and facing, one world matrix per limb from the current pose (kept in the model for
// joints and attachments), the textured polygons into the frame's packet buffer and
// ordering table, the ground shadow, and the weapon and shield on their joints.

#include "game/base/Actor.h"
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

struct ModelPolygonStyle;
struct ModelDrawTarget;

// The polygons of one actor instance through its limb matrices: the packets written, or
// -1 when the instance is missing or its geometry is refused.
int32_t DrawActorInstancePolygons(const ActorModel* model, const Render::Matrix4096* limbs,
                                  const ModelPolygonStyle& style, const ModelDrawTarget& target);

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

// A crate (room object) through the view: its rotation from its own angles (4096 a
// turn), or, while an actor carries it, the carrier's facing at the midpoint of the
// carrier's joints 240 and 241; its place is its position with half a crate's height
// (64) added to y. The world matrix, scaled by the crate scale and its own scale (64 =
// 1.0), is kept in the record; the model draws when the crate is shown (display bit 1,
// not bit 0) and its root lies in front of the eye: 4-bit texture page at (0, 256), the
// CLUT at x 768 + 16 x its palette index, row 237 (the crates' palette) for variant 0,
// else row 255 (the crates' own row, which their highlights write). A model that fails
// its checks logs "Invalid gimmick model data" ("render", debug) and is skipped.
void DrawGimmickModel(Gimmick* gimmick, const Render::Matrix4096& view);
inline constexpr int32_t kGimmickDrawScale = 4096;  // every crate's scale (4096 = 1.0)

// The actor's light: its fixed light, else the room light on the ground under it
// (channel / 2 + 64; 128 leaves a polygon as its texture), plus its signed offsets x 4.
Render::RgbQuad SampleActorLightColour(const ActorModel& model);

// The projected screen position (x, y packed) and depth of a limb: 0, -1 for a bad
// actor or missing data, -4 for a bad limb. Mode 1 at the far end, 2 at the middle.
int32_t GetActorLimbPosition(int32_t actor, int32_t limb, int32_t out[2], int32_t mode);
int32_t GetModelLimbPosition(const ActorModel* model, int32_t limb, int32_t out[2], int32_t mode);
// The actor's saved palette back to both of its palette rows.
void UploadActorPalettes(int32_t actor);

// Palette effects. The shade pulse brightens the actor's palette row up and down:
// rate 0 stops it (the saved palette returns), any other starts a pulse whose level
// moves by rate x 2 a frame between 0 and 128. One pulse step: 16 colours, or 160 for
// the large palette, through SetPaletteColours.
void SetActorShadePulse(int32_t id, int32_t rate);
void PulseActorColours(int32_t id, ActorModel& model);
// The highlight of body parts: while highlight bits are set the actor's second palette
// row glows (StepPaletteEffectState) and the limbs of the highlighted parts draw with it.
// Highlight state 0 starts the glow, 1 is at rest, 2-14 are the steps of the glow cycle:
// 2-8 rise to the brightest step, 9-14 fall back, then 2 again.
void UpdateActorPaletteEffect(int32_t id, ActorModel& model);
// One step of the glow: the next state, and the state's brightening (8-bit channel
// units, 0 for states outside 2-14) in *level.
int32_t StepPaletteEffectState(int32_t state, int32_t* level);
// The colour moved toward white by `amount` (8-bit channel units) with StepColourTowards;
// colour 0 (transparent) stays and the mask bit is kept.
uint16_t BrightenColour(uint16_t colour, int32_t amount);
// Per limb, whether it belongs to a highlighted body part: the part's joint and the
// limbs below it down to another part's joint; every limb when all eight bits are set.
void MarkHighlightedLimbs(int32_t id, const ActorModel& model, uint8_t out[kMaxActorJoints]);
// One FadeColourArray step of `kind` on the actor's working palette (reference: its
// saved palette) and its weapon's, both uploaded; whether any colour is still lit.
bool FadeActorPalettes(int32_t id, int32_t kind, int32_t amount);

// The actor drawing state that in-game start resets.
void InitActorDrawState();

// The actor pass's per-frame steps of the model renderer: the view matrices of the
// pass and a model's fade levels.
void SetupActorViewMatrices();
void StepActorFadeLevels(ActorModel* model);

}  // namespace OV::Game
