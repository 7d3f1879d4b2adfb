/*
 * Ties addresses in the battle module to the native functions that stand for them, for the steps
 * after an action and after a battle, and hands them out as one data section.
 */
#include "game/menu/MenuFlowModuleData.h"

#include "game/base/BootImage.h"
#include "game/menu/PostBattleScreens.h"

#include <vector>

namespace OV::Game {

namespace {

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        Content::FunctionRows add{kBattleModulePath, {}};
        // The screens after an action and after a battle.
        add(0x800797BC, FinishActionMenuStep);
        add(0x8007980C, StepArtAnnouncement);
        add(0x8007983C, FinishArtAnnouncementStep);
        add(0x8007B4C4, EndBattleModeTransition);
        add(0x8007B508, ChooseAnnouncementOrEnd);
        add(0x8007B63C, AnnounceLearnedActionOrArts);
        add(0x8007B764, BeginLootOrEnd);
        add(0x8007B7DC, BeginResultOrLoot);
        add(0x8007B834, StepResultScreenWait);
        add(0x8007B884, StepLootScreenWait);
        add(0x8007B908, StepAnnouncementWhenIdle);
        add(0x8007B938, StepAnnouncementWait);
        add(0x8007B9A0, ResetBattleModeTransition);
        add(0x8007B9CC, StartBattleModeTransition);
        add(0x8007B9FC, StepBattleModeTransition);
        // The rows are a member of a local, which a plain return would copy; the move avoids that.
        return std::move(add.rows);
    }();
    return rows;
}

}  // namespace

Content::ModuleDataSection MenuFlowModuleData() { return {"game/menu", {}, AddressRows(), {}}; }

}  // namespace OV::Game
