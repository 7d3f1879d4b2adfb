#pragma once
// The model load queue: actor models, equipment models and animation banks reach
// memory through 16 requests serviced one step per frame. A request either shares the
// data of a resident model or reads its file through the file-load slots, parses it in
// up to two steps, uploads its texture and palette and fills the target record.
// Results: -1 call again next frame, 0 done, -2 no memory or no data, -3 busy.

#include "game/base/Actor.h"

#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int8_t kModelKindFree = 0, kModelKindActorDisc = 1, kModelKindActorMemory = 2,
                        kModelKindEquipmentDisc = 3, kModelKindEquipmentMemory = 4, kModelKindRoomObject = 6,
                        kModelKindBankDisc = 7, kModelKindBankMemory = 8, kModelKindBankImage = 9;

extern ModelLoadRequest g_ModelLoadQueue[kModelLoadQueueLength];
// Bytes of the file image of each queue entry that names one in memory (kinds 2, 4, 8);
// moved with its entry.
extern uint32_t g_ModelLoadQueueBytes[kModelLoadQueueLength];

struct ModelLoaderState {
    uint8_t phase;  // 0 idle / start, 1 reading, 2 parsing
    uint8_t stage;  // parse step 0 or 1
    struct FileLoadSlot* slot;
    uint8_t* buffer;      // the head's read buffer
    uint32_t bufferBytes;
    bool bufferFromDisc;  // freed from the heap top once the parse ends
    uint8_t bufferKind;   // the heap end the buffer came from: 0 top, 1 bottom (kept)
};
extern ModelLoaderState g_ModelLoader;

// The geometry of equipment slots 0 and 1 (the player's weapon and shield).
extern uint8_t g_EquipmentGeometryBuffers[2][2048];

int32_t FindFreeModelLoadSlot();
// Copies the request into the first free entry and returns its index (-1 when all 16
// are taken). A request naming a file image in memory gives its length.
int32_t QueueModelLoad(const ModelLoadRequest& request, uint32_t dataBytes = 0);
// One step of the head request: 0 the queue is empty, 1 still loading or done well,
// -1 it failed.
int32_t ServiceModelLoadQueue();
// Drains the queue for code that needs its models at once: services the head and waits
// a frame (the disc reads finish in the frame wait) until the queue is empty.
void WaitForModelQueue();

int32_t FindSharedActorModel(ModelLoadRequest& request);
int32_t FindSharedEquipmentModel(ModelLoadRequest& request);
void* CopyIntoBuffer(void* destination, const void* source, uint32_t length);
void SelectEquipmentMaterial(int32_t slot, int32_t material);

int32_t ReleaseActorModel(int32_t actor);
int32_t ReleaseEquipmentModel(int32_t slot);

// Loader state, VRAM pages, texture bands and strips for in-game play.
// The model-load option an event sets (opcode 0x58).
void SetModelLoadOption(int32_t option);
// The model load an ability action queues (141..223) and the end-of-frame step of the
// actor model request flags.
void QueueAbilityModelLoad(int32_t actionId);
void EndFrameModelRequestFlags();
void InitActorModelSystem();
void ResetModelLoaderState();

// Uploads the model's working palette to its actor's palette rows (the palette step).
void UploadActorModelPalette(int32_t actor, ActorModel& model);

}  // namespace OV::Game
