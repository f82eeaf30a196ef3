/*
 * Turns the queue of pending contacts into one fight per call, judges what the hero meets on
 * reaching a building, and halts his army. CheckHeroContacts picks the enemy, prepares both sides
 * in BattleSetupArmies, stops the hero and then opens either the assault window or the battle
 * loading. Without an enemy it returns false and leaves the screen as it is. StopHeroArmy also
 * serves callers that only need the walk ended.
 */
#include "game/mapview/hero_contacts.h"

#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/core/army_rules.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/map_camera.h"
#include "game/party/building_window.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"

int32_t EnemyArmyIndex = 0;
std::array<TBattleArmy, 2> BattleSetupArmies;

namespace {

// FitCount is read from the army's summary, so the summary is refreshed first; otherwise the
// answer could rest on old losses.
bool CanFight(int32_t army) {
    UpdateArmySummary(army);
    return MapArmy(army).FitCount > 0;
}

// The enemy of the first live entry; empty buildings met before it are zeroed and the last one is
// remembered.
int32_t FindEnemy(int32_t& emptyBuilding) {
    // Entries hold two kinds of target: a positive value is an army or garrison index, a negative
    // one a building, so -5 means building 5. Zero marks a spent entry. The entry of the enemy
    // returned is left in the queue.
    for (int32_t& entry : PendingArmies) {
        if (entry > 0 && entry <= MapArmyCount + GarrisonCount) {
            // An army beaten since it was queued is no enemy any more.
            const TMapArmy& army = MapArmy(entry);
            if (army.Active != 0 && army.Defeated == 0)
                return entry;
            entry = 0;
            continue;
        }
        if (entry >= 0 || -entry > BuildingCount) {
            entry = 0;
            continue;
        }
        const int32_t building = -entry;
        const int32_t garrison = BuildingObjectIndex(building);
        if (CanFight(garrison))
            return garrison;
        emptyBuilding = building;
        entry = 0;
    }
    return 0;
}

} // namespace

bool CheckHeroContacts() {
    BattleQueued = false;
    EnemyArmyIndex = 0;
    int32_t emptyBuilding = 0;
    const int32_t enemy = FindEnemy(emptyBuilding);
    if (enemy == 0) {
        if (emptyBuilding > 0)
            CaptureBuilding(PlayerArmyIndex, emptyBuilding, 0);
        CompactPendingArmies();
        return false;
    }
    EnemyArmyIndex = enemy;
    CompactPendingArmies();
    ValidateFormation(PlayerArmyIndex);
    ValidateFormation(enemy);
    BattleSetupArmies[0] = TBattleArmy{};
    BattleSetupArmies[1] = TBattleArmy{};
    PrepareBattleSide(PlayerArmyIndex, false, BattleSetupArmies[0]);
    PrepareBattleSide(enemy, true, BattleSetupArmies[1]);
    ResetMapInput();
    StopHeroArmy(true);
    // The wall counts only when the stored assault belongs to the hero's army; parameters of
    // another attacker lead to a plain battle.
    if (AssaultParameters.Attacker == PlayerArmyIndex && AssaultParameters.WallValue > 0) {
        OpenAssaultWindow();
    } else {
        RequestWindowByName(WindowNames::Map, GUI_STATE_CLOSE);
        RequestWindowByName(WindowNames::BattleLoading, GUI_STATE_OPEN);
    }
    return true;
}

bool CheckHeroAtBuilding(int32_t building, TBuildingArrival& arrival) {
    arrival = TBuildingArrival::None;
    if (building <= 0 || building > BuildingCount)
        return false;
    const TBuildingState& state = BuildingState(building);
    // Defence is tested before the open window, so a hostile building with a fit garrison gives
    // Defended even when it is the hero's target. An unowned building (Owner 0) skips this test.
    if (state.Owner > 0 && GetRelation(PlayerArmyIndex, -building, true) < 0 &&
        CanFight(BuildingObjectIndex(building))) {
        arrival = TBuildingArrival::Defended;
        return true;
    }
    if (IsBuildingOpen(building) && building == HeroTargetBuilding) {
        arrival = TBuildingArrival::OpenWindow;
        return true;
    }
    return false;
}

void StopHeroArmy(bool requestPick) {
    MapClickPending = TMapClick::None;
    if (!MapArmies.empty()) {
        const int32_t cell = ArmyCell(MapArmy(PlayerArmyIndex));
        TPF_Tracker& tracker = ArmyTracker(PlayerArmyIndex);
        if (tracker.KeyPointCount > 0)
            tracker.SetSinglePoint(static_cast<uint32_t>(cell));
        // The cell packs two 16-bit coordinates, the first in the low half: 0x00050003 becomes {3,
        // 5}. Targeting the army's own cell leaves it nowhere to go.
        HeroTargetCell = {static_cast<uint16_t>(cell & 0xFFFF), static_cast<uint16_t>((cell >> 16) & 0xFFFF)};
    }
    HideArmyPath(HeroRoutePath);
    EndHeroWalkTask();
    if (requestPick) {
        MapPickState = TMapPickState::Requested;
        MapClockStart = 0;
        MapHeld = true;
    } else {
        MapPickState = TMapPickState::Settling;
    }
}

void ResetHeroContacts() {
    EnemyArmyIndex = 0;
    BattleSetupArmies = {};
}
