// One input read as every model file the loaders parse: through the file readers, then
// through the model load queue as an actor model, an equipment model and an animation
// bank in memory (geometry, textures and palettes into the heap and VRAM), and as the
// sequence bank of a loaded model, played and stepped with its events, and its sound
// table played entry by entry.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSounds.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/session/FieldReset.h"
#include "game/session/GameServices.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace Game = OV::Game;

void ReadEveryFormat(std::span<const uint8_t> file) {
    Game::ActorModelFile actor;
    if (Game::ReadActorModelFile(file, &actor, "MODEL") == 0) {
        const auto geometry = file.subspan(actor.geometryOffset, actor.geometryLength);
        const bool second = (actor.texture.flags & 0x10) != 0;
        if (Game::ValidateModelGeometry(geometry, actor.header.limbCount, actor.header.polygonCounts, second)) {
            std::vector<uint8_t> copy(geometry.begin(), geometry.end());
            const uint32_t count = uint32_t{actor.header.polygonCounts[0]} + actor.header.polygonCounts[1] +
                                   actor.header.polygonCounts[2];
            (void)Game::ShiftModelUvs(copy, count, second, 0, 64);
        }
    }
    Game::SharedBankFile shared;
    (void)Game::ReadSharedBankFile(file, &shared, "SHARED");
    Game::BankImageFile image;
    (void)Game::ReadBankImageFile(file, &image, "IMAGE");
}

int32_t Drain() {
    int32_t last = 0;
    for (int i = 0; i < 8 && Game::FindFreeModelLoadSlot() != 0; ++i) last = Game::ServiceModelLoadQueue();
    return last;
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    const std::span<const uint8_t> file(data, size);
    ReadEveryFormat(file);

    // Every subsystem, not only the field: animation events reach the effects, whose lists
    // would otherwise still point into the last input's heap.
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    for (int i = 0; i < Game::kBandPositionCount; ++i) Game::g_BandPositions[i] = {uint16_t(i % 16), uint16_t(i % 2)};
    std::memset(Game::g_AnimationEventLengths, 2, sizeof Game::g_AnimationEventLengths);
    Game::InitActorModelSystem();
    // The input is copied so that the parse may keep no pointer into libFuzzer's buffer.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    auto model = std::make_unique<Game::ActorModel>();
    auto weapon = std::make_unique<Game::EquipmentModel>();
    Game::ModelLoadRequest r{};
    r.kind = Game::kModelKindActorMemory;
    r.actor = 3;
    r.model = 9;
    r.record = model.get();
    r.data = reinterpret_cast<uintptr_t>(bytes.data());
    r.type = 255;
    r.variant = bytes.empty() ? 0 : bytes[0];
    Game::QueueModelLoad(r, static_cast<uint32_t>(bytes.size()));
    r.kind = Game::kModelKindEquipmentMemory;
    r.actor = 6;
    r.record = weapon.get();
    r.type = 3;
    r.link = static_cast<int8_t>(240);
    Game::QueueModelLoad(r, static_cast<uint32_t>(bytes.size()));
    r.kind = Game::kModelKindBankMemory;
    r.actor = 3;
    r.model = 4;
    r.type = 0;
    Game::QueueModelLoad(r, static_cast<uint32_t>(bytes.size()));
    Drain();
    if (Game::ActorModel* m = Game::g_ActorModelTable[3]) {
        // The input as the model's own sequence bank.
        m->ownBank = bytes.data();
        m->ownBankBytes = static_cast<uint32_t>(bytes.size());
        m->ownBankCount = 99;
        for (int animation : {1, 2, 5}) {
            Game::PlayActorAnimation(3, animation, 0, 4);
            for (int frame = 0; frame < 6; ++frame) Game::UpdateActorSkeleton(*m);
        }
        // Its own sound table, every entry and the surface entries.
        for (int index = 0; index < 40; ++index) Game::PlayActorSound(m, index);
        for (int event : {0, 65, 66}) Game::PlayActorSurfaceSound(0, m, event);
        m->ownBank = nullptr;  // not a heap block
        m->ownBankBytes = 0;
        Game::ReleaseActorModel(3);
    }
    Game::ReleaseEquipmentModel(6);
    Game::ResetFieldState();
}
