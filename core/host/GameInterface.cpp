#include "core/host/GameInterface.h"

#include <fmt/format.h>

namespace OV::Core {

Status CheckGameInterface(const GameInterface& game) {
    const struct {
        const char* name;
        bool set;
    } entries[] = {
        {"discName", game.discName != nullptr && game.discName[0] != '\0'},
        {"entry", game.entry != nullptr},
        {"titleSession", game.titleSession != nullptr},
        {"battleSession", game.battleSession != nullptr},
        {"initModuleData", game.initModuleData != nullptr},
        {"setSaveDirectory", game.setSaveDirectory != nullptr},
        {"shutdownSaves", game.shutdownSaves != nullptr},
        {"cancelStagedResume", game.cancelStagedResume != nullptr},
        {"clearSessionTransitionState", game.clearSessionTransitionState != nullptr},
        {"clearFieldFrameActive", game.clearFieldFrameActive != nullptr},
        {"observeTick", game.observeTick != nullptr},
    };
    for (const auto& entry : entries)
        if (!entry.set) return MakeError(fmt::format("game interface: {} is not set", entry.name));
    return {};
}

}  // namespace OV::Core
