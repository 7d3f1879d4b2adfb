// One input read as every model file the loaders parse: an actor model file (with its
// geometry, embedded bank and texture section), an equipment model file, an animation
// bank, a shared bank, a bank image and a sequence bank.
#include "fuzz/FuzzTarget.h"
#include "game/field/ModelFiles.h"

#include <vector>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    const std::span<const uint8_t> file(data, size);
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
        Game::AnimationBankFile bank;
        (void)Game::ReadAnimationBankFile(file.subspan(actor.bankOffset, 8 + actor.bankLength), &bank, "MODEL");
    }
    Game::EquipmentModelFile equipment;
    if (Game::ReadEquipmentModelFile(file, &equipment, "WEAPON") == 0) {
        std::vector<uint8_t> copy(file.begin() + equipment.geometryOffset,
                                  file.begin() + equipment.geometryOffset + equipment.geometryLength);
        const uint32_t count = uint32_t{equipment.header.polygonCounts[0]} + equipment.header.polygonCounts[1] +
                               equipment.header.polygonCounts[2];
        (void)Game::ShiftModelUvs(copy, count, false, 64, -32);
    }
    Game::AnimationBankFile bank;
    (void)Game::ReadAnimationBankFile(file, &bank, "BANK");
    Game::SharedBankFile shared;
    (void)Game::ReadSharedBankFile(file, &shared, "SHARED");
    Game::BankImageFile image;
    (void)Game::ReadBankImageFile(file, &image, "IMAGE");
    for (uint32_t joints : {1u, 16u, 42u}) {
        for (uint32_t index : {0u, 3u}) {
            if (Game::FindSequenceHeader(file, joints, index, "SEQ") >= 0) (void)Game::ReadSequenceIdTable(file, index);
        }
    }
}
