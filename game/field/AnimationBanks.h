#pragma once
// Animation banks: a model's own, base, extra and type-4/5 banks, the player's companion
// bank and the three shared banks that serve every model whose id they list (with an
// image page in VRAM for texture animation). Requests of kinds 7 (read), 8 (parse) and
// 9 (a shared bank's image) come through the model load queue.

#include "game/base/Actor.h"

#include <cstdint>
#include <span>

namespace OV::Game {

struct SharedAnimationBank {
    uint8_t* buffer;  // the whole bank file (heap bottom), null when none is loaded
    uint32_t bytes;
    uint32_t count;
    uint16_t keys[15];  // model ids or model classes
    uint8_t values[15];
    uint32_t entryOffsets[15];  // from the buffer start
    uint8_t page;  // VRAM page of the bank's image, 0 none
};
extern SharedAnimationBank g_SharedAnimationBanks[3];  // banks 1..3
extern uint8_t g_ActiveSharedBank;                      // 1..3: the bank texture animation reads
extern uint8_t g_CompanionBank[18432];
extern uint32_t g_CompanionBankBytes;
extern uint8_t g_PlayerExtraBank[30720];
extern uint8_t g_CompanionExtraBank[30720];  // actor 1's fixed extra-bank buffer

int32_t LoadAnimationBank(ModelLoadRequest& request);  // kind 7
int32_t ParseAnimationBank(ModelLoadRequest& request, std::span<const uint8_t> bank);  // kind 8
int32_t LoadBankImage(ModelLoadRequest& request);  // kind 9

// The bank embedded in a model file (a kind-8 parse with bank number 255): copied into
// a new heap-bottom block as the model's own bank.
void StoreOwnAnimationBank(int32_t actor, ActorModel& model, std::span<const uint8_t> bank);
void ReleaseOwnAnimationBank(int32_t actor, ActorModel& model);
// The base, extra and type-4/5 banks of a model being released, unless shared.
void ReleaseModelAnimationBanks(int32_t actor, ActorModel& model);
// Points the model at the entries of the loaded shared banks that list its id or class.
void BindSharedAnimationBank(ActorModel& model, int32_t bank);
void BindSharedAnimationBanks(int32_t actor);

// 0 done, -1 no such model or bank, -3 the page release failed.
int32_t RetireModelBank(int32_t retirement, int32_t kind);
int32_t RetireBankImage(int32_t bank);
// Another actor with the request's model id and bank number: its id into the data
// field and 1, else 0.
int32_t FindSharedAnimationBank(ModelLoadRequest& request);
void CopyPoseBuffer(uint8_t* destination, const uint8_t* source);
int32_t QueueCompanionBankLoad(int32_t row);

void ResetAnimationBankState();

}  // namespace OV::Game
