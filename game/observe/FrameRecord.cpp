/*
 * Turns one tick of game state into a JSON frame object and hands it to the gameplay trace.
 * ObserveTick drives the sequence: it fills a snapshot, derives the session block from it, lets
 * RecordPlayerObservation compose and record the frame, then clears the snapshot's lists. The base
 * frame is built purely from the pad sample and the snapshot, so game state reaches it only
 * through the capture. World details are added later and only on request, which is why a second
 * object without them can be recorded beside the full one.
 */
#include "game/observe/FrameRecord.h"

#include "game/observe/ActorObservation.h"
#include "game/observe/SessionObservation.h"
#include "game/observe/WorldDetails.h"
#include "game/trace/GameplayTrace.h"

namespace OV::Game::Observe {
namespace {

using nlohmann::json;

// Positions are written as three-element arrays in x, y, z order, so a reader addresses them by
// index and not by key.
json Position(int32_t x, int32_t y, int32_t z) {
    json p = json::array();
    p.push_back(x);
    p.push_back(y);
    p.push_back(z);
    return p;
}

// The stick values are collected first because the finished array is moved into the object that
// holds the button masks.
json InputBlock(const Core::HostPadState& pad) {
    json sticks = json::array();
    for (uint8_t v : pad.analog) sticks.push_back(static_cast<uint32_t>(v));
    return json{{"held", pad.buttons},       {"pressed", pad.pressed},         {"released", pad.released},
                {"repeat", pad.repeated},    {"analog", pad.analogConnected}, {"sticks", std::move(sticks)}};
}

// Each list starts as json::array() and not as a default json, so a list without entries is
// written as [] and not as null. The lists are built first and then moved into the frame, which
// avoids copying them.
json FrameObject(const Core::HostPadState& pad, const ObservationSnapshot& s) {
    json actors = json::array();
    for (const ActorSnapshot& a : s.actors) actors.push_back(ObserveActorSnapshot(a));
    json loot = json::array();
    for (const PendingLoot& p : s.pendingLoot) {
        json items = json::array();
        // A braced list in which every element is a pair starting with a string becomes a JSON
        // object; adding an element of another form would turn the whole entry into an array.
        for (const LootItem& i : p.items) items.push_back({{"slot", i.slot}, {"id", i.id}, {"count", i.count}});
        loot.push_back({{"source_actor", p.sourceActor}, {"items", std::move(items)}});
    }
    json stacks = json::array();
    for (const ItemStackEntry& i : s.itemStacks) {
        json o = json::object();
        o["slot"] = i.slot;
        o["id"] = i.id;
        o["count"] = i.count;
        stacks.push_back(std::move(o));
    }
    json triggers = json::array();
    for (const FloorTrigger& t : s.floorTriggers)
        triggers.push_back({{"kind", t.kind},
                            {"tile_x", t.tileX},
                            {"tile_z", t.tileZ},
                            {"activation", t.activation},
                            {"marker_fade", t.markerFade}});
    json previews = json::array();
    for (const TargetPreview& p : s.targetPreviews) {
        json o = json::object();
        o["actor"] = p.actor;
        o["limb"] = p.limb;
        o["position"] = Position(p.positionX, p.positionY, p.positionZ);
        previews.push_back(std::move(o));
    }
    json volumes = json::array();
    for (const AreaVolume& v : s.areaVolumes)
        volumes.push_back({{"kind", v.kind},
                           {"half_x", v.halfX},
                           {"half_z", v.halfZ},
                           {"angle", v.angle},
                           {"position", Position(v.positionX, v.positionY, v.positionZ)}});
    json learned = json::array();
    for (uint32_t id : s.learnedActions) learned.push_back(id);
    const TargetPageState& page = s.targetPage;

    // The keys are the record's external format, so renaming one changes what readers of the trace
    // find. nlohmann::json keeps object keys sorted, so the order of these assignments has no
    // effect on the output.
    json frame = json::object();
    frame["input"] = InputBlock(pad);
    frame["ready"] = s.active;
    frame["zone"] = s.zone;
    frame["room"] = s.room;
    frame["control_mode"] = s.controlMode;
    frame["game_over"] = s.gameOver;
    frame["field_rendering_enabled"] = s.fieldRenderingEnabled;
    frame["menu_state"] = s.menuState;
    frame["menu_highlighted_row"] = s.menuHighlightedRow;
    frame["frame_buffer"] = s.frameBuffer;
    frame["transition"] = s.transition;
    frame["native_buttons"] = s.nativeButtons;
    frame["native_pressed"] = s.nativePressed;
    frame["action_phase"] = s.actionPhase;
    frame["action"] = s.action;
    frame["source_actor"] = s.sourceActor;
    frame["target_count"] = s.targetCount;
    frame["area_center"] = Position(s.areaCenterX, s.areaCenterY, s.areaCenterZ);
    frame["area_positioning"] = s.areaPositioning;
    frame["area_volumes"] = std::move(volumes);
    frame["target_previews"] = std::move(previews);
    frame["target_page"] = {{"total", page.total}, {"page", page.page},       {"pages", page.pages},
                            {"first", page.first}, {"visible", page.visible}, {"selected", page.selected}};
    frame["rewards_available"] = s.rewardsAvailable;
    frame["pending_loot"] = std::move(loot);
    frame["items"] = std::move(stacks);
    frame["learned_actions"] = std::move(learned);
    frame["floor_triggers"] = std::move(triggers);
    frame["actors"] = std::move(actors);
    // The roulette key is present only while the capture marked the roulette active; readers must
    // test for the key and not expect zeros.
    if (s.rouletteActive)
        frame["roulette"] = {{"entry_phase", s.rouletteEntryPhase},
                             {"screen_state", s.rouletteScreenState},
                             {"timer", s.rouletteTimer},
                             {"animation", static_cast<uint32_t>(s.rouletteAnimation)},
                             {"reel", s.rouletteReel},
                             {"selection", static_cast<uint32_t>(s.rouletteSelection)},
                             {"bios_state", s.randomState}};
    return frame;
}

}  // namespace

// A null session leaves the scene key out of both objects.
void RecordPlayerObservation(GameplayTrace& trace, uint64_t tick, const Core::HostPadState& pad,
                             const ObservationSnapshot& snapshot, const json& session) {
    json frame = FrameObject(pad, snapshot);
    const bool detailed = trace.PlayerObservations();
    json shared;
    const bool withShared = detailed && trace.Verification() && trace.ScriptTraceOpen();
    // The copy has to be taken before the world details are added to the frame, since those must
    // not appear in the shared object.
    if (withShared) shared = frame;
    if (detailed) ObserveWorldDetails(frame, snapshot);
    if (!session.is_null()) {
        frame["scene"] = session;
        // The scene is added after the copy was made, so it has to be set in both objects
        // separately.
        if (withShared) shared["scene"] = session;
    }
    // The shared object is a local, so its pointer is valid only until this function returns; null
    // means that there is no shared form for this tick.
    trace.Record("frame", frame, tick, withShared ? &shared : nullptr);
}

bool ObserveTick(GameplayTrace& trace, uint64_t tick, const Core::HostPadState& pad) {
    ObservationSnapshot snapshot;
    CaptureEncounterSnapshot(snapshot);
    {
        // The session block is derived from the filled snapshot, so the capture has to come first.
        const json session = ObserveSession(snapshot);
        RecordPlayerObservation(trace, tick, pad, snapshot, session);
    }
    // Read after the frame was recorded, so that a failure during this tick's recording can show
    // in the result.
    const bool failed = trace.Failed();
    DestroyObservationSnapshot(snapshot);
    return !failed;
}

}  // namespace OV::Game::Observe
