#pragma once
// The places where tests and benchmarks put their own code into the game's path:
// observers that see what the game does, hooks that replace an ending or a platform
// service, and injected sources. One table, one global. A null member means the game's
// own behaviour (named at each member), so the table at its reset value is the
// production game; ResetAllGameState puts it back there before every test.

#include "core/Result.h"
#include "game/base/Random.h"
#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace OV::Game {

struct ActionSlot;
struct EffectRequest;
struct ModelLoadRequest;

namespace Save {

// The steps of an atomic save-file write.
enum class StorageStep { TemporaryCreated, HalfWritten, Flushed, Committed };
// Called at each step of an atomic write with the file being written.
using StorageStepHook = void (*)(StorageStep step, const std::filesystem::path& target);

struct StorageSeams {
    StorageStepHook onStep = nullptr;
    bool flushToDisk = true;  // files and folder flushed to disk
    // True makes opening that file for reading fail (we run as root, so permissions cannot).
    bool (*failReadOpen)(const std::filesystem::path& file) = nullptr;
    // True makes removing that temporary file fail.
    bool (*failTemporaryRemoval)(const std::filesystem::path& temporary) = nullptr;
};

}  // namespace Save

// Sees every stagger (0), hit reaction (1) and interaction pose (2, with its kind) the
// combat and field code start, model or not.
using ReactionObserver = void (*)(int32_t reaction, int32_t actor, int32_t kind);
// Sees the slot of every model the actor pass draws.
using ActorDrawObserver = void (*)(int32_t slot);
// Sees every request the model-load queue takes.
using ModelLoadObserver = void (*)(const ModelLoadRequest& request);
// Replaces the view ResetFieldCamera places.
using FieldViewHook = void (*)(Render::LongVector* eye, Render::LongVector* target);
// Ends the game on a fatal failure; a hook that returns leaves the game going on without
// the data (zone or room file, in-game start allocation, disc read).
using RoomDataFailureHook = void (*)(const std::string& message);
using InGameStartFailureHook = void (*)(const std::string& message);
using DiscReadFailureHook = void (*)(const std::string& message);
// Names the data file that holds a disc sector, for the failure message (empty: none).
using DiscSectorDescriber = std::string (*)(uint32_t sector);
// Sees each actor service an event handler calls, by name and arguments.
using EventActorCallObserver = void (*)(const char* service, std::span<const int32_t> arguments);
// What special sub-operation 1 runs when its transition is over.
using EndingHook = void (*)();
// Takes every effect request in place of the effect manager (primary: BeginEffectRequest,
// else a secondary launch).
using EffectLaunchSink = void (*)(const EffectRequest& request, int32_t primary);
// Projects a world point to the screen (false: it does not project).
using PopupProjector = bool (*)(const Render::ShortVector& point, int32_t& x, int32_t& y);
// The draws of equipment training (0..range-1).
using TrainingDraw = int32_t (*)(int32_t range);
// The combat preview the AI planner resolves its candidates with.
using AiPreviewFunction = uint32_t (*)(int32_t action, int32_t attacker, int32_t target, int32_t limb,
                                       ActionSlot& preview);
// The platform's per-user data folder.
using UserDataSource = Core::Result<std::filesystem::path> (*)();
// Sees every packet the save screens execute, before it is drawn.
using SavePacketObserver = void (*)(const uint32_t* words, size_t count);
// The system clock in 100-ns ticks since 1970.
using SaveClock = int64_t (*)();
// Replaces a step of the session flow: the title menu (its start kind), the in-game loop,
// the ending program and the centred loading picture.
using TitleMenuHook = uint32_t (*)();
using SessionStepHook = void (*)();

struct TestSeams {
    // Field.
    ReactionObserver reactionObserver = nullptr;    // null: none
    ActorDrawObserver actorDrawObserver = nullptr;  // null: none
    ModelLoadObserver modelLoadObserver = nullptr;  // null: none
    FieldViewHook fieldViewHook = nullptr;          // null: the player's orbit view
    RoomDataFailureHook roomDataFailure = nullptr;  // null: error message box, exit code 1
    InGameStartFailureHook inGameStartFailure = nullptr;  // null: error message box, exit code 1
    DiscReadFailureHook discReadFailure = nullptr;        // null: error message box, exit code 1
    DiscSectorDescriber discSectorDescriber = nullptr;    // null: the content store's lookup
    // Event scripts.
    EventActorCallObserver eventActorCallObserver = nullptr;  // null: none
    EndingHook endingHook = nullptr;  // null: the ending, then the title (does not return)
    // Combat and AI.
    EffectLaunchSink effectLaunchSink = nullptr;  // null: the effect manager
    PopupProjector popupProjector = nullptr;      // null: the view's perspective
    TrainingDraw trainingDraw = ShuffledRandom;
    AiPreviewFunction aiPreview = nullptr;  // null: the combat preview on the target
    // Saves.
    Save::StorageSeams storage;
    int32_t audioConsumerReady = -1;         // 0 or 1 decides it; -1 asks the audio output
    UserDataSource userDataSource = nullptr;  // null: the platform's
    SavePacketObserver savePacketObserver = nullptr;  // null: none
    SaveClock saveClock = nullptr;                    // null: the real clock
    // Session flow.
    TitleMenuHook titleMenu = nullptr;           // null: the title menu
    SessionStepHook inGameLoop = nullptr;        // null: the in-game loop
    SessionStepHook endingProgram = nullptr;     // null: the ending program
    SessionStepHook centeredImage = nullptr;     // null: the centred loading picture
};

extern TestSeams g_TestSeams;

// Back to the production game (part of ResetAllGameState).
void ResetTestSeams();

}  // namespace OV::Game
