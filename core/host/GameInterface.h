#pragma once
// The one typed seam through which the host reaches the game: the fiber's first
// entry, the session entries at which a session change starts the fiber again, and
// the calls the host makes at the start and end of a run and around every session.
// game/boot fills every entry; none has a default, and the start-up refuses an
// interface with an empty entry, naming it.

#include "core/Result.h"
#include "core/host/GameFiber.h"
#include "core/host/HostPadState.h"

#include <cstdint>
#include <filesystem>

namespace OV::Core {

using SessionEntry = uint32_t (*)();

struct GameInterface {
    // The disc's catalogue name: the image "disks/<name>.cue" or the folder
    // "disks/<name>" is looked for from the program's folder upwards.
    const char* discName = nullptr;
    // The fiber's entry at the start of a run.
    GameEntry entry = nullptr;
    // Where the fiber starts again after a change to the title or the battle session.
    SessionEntry titleSession = nullptr;
    SessionEntry battleSession = nullptr;
    // Before the fiber exists: fills the module data; the error names how many
    // entries failed and the first failed module file or row and why.
    Status (*initModuleData)() = nullptr;
    // The run's save folder (only when one is given), and the end of the run.
    void (*setSaveDirectory)(const std::filesystem::path& folder) = nullptr;
    void (*shutdownSaves)() = nullptr;
    // Around every session change: a staged resume is dropped, the session
    // leftovers of message windows and event threads are cleared, the field-frame
    // mark is cleared (also at the end of the run).
    void (*cancelStagedResume)() = nullptr;
    void (*clearSessionTransitionState)() = nullptr;
    void (*clearFieldFrameActive)() = nullptr;
    // After every tick of a run that holds a gameplay trace, on the host side while
    // the fiber is suspended: records the tick's observation (tick is the host's
    // count after the tick, pad what the game was fed). False once the trace has
    // failed; a consistency error of the game state throws std::runtime_error.
    bool (*observeTick)(void* trace, uint64_t tick, const HostPadState& pad) = nullptr;
};

// "game interface: <entry> is not set" for the first empty entry.
Status CheckGameInterface(const GameInterface& game);

}  // namespace OV::Core
