#include "game/campaign/story_seams.h"

#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_rules.h"

namespace {

void SameGround(float*) {}

int32_t BuildingAtCell(int32_t column, int32_t row) {
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].CellX == column && MapBuildings[b].CellZ == row)
            return b;
    return 0;
}

void NoRedraw(int32_t) {}

int32_t GridPathCost(int32_t cell) {
    return GetPathCost(cell);
}

constexpr TStoryNeighbours Defaults{GetRelation,         SetArmyWait, GridPathCost,   ApplyPointToPathGrid,
                                    ApplyPointToObjects, SameGround,  BuildingAtCell, NoRedraw,
                                    RemoveUnitLeast};

} // namespace

TStoryNeighbours StoryNeighbours = Defaults;

void ResetStoryNeighbours() {
    StoryNeighbours = Defaults;
}

void RemoveUnitLeast(int32_t army, int32_t slot, bool keepItems) {
    TMapArmy& a = MapArmy(army);
    if (slot < 1 || slot > ArmySlots || ArmyUnit(army, slot).Index == 0)
        return;
    const TPersonage& unit = ArmyUnit(army, slot);
    if (army != PlayerArmyIndex || keepItems) {
        TIntArray& bag = ArmyBag(army);
        for (int32_t q = 1; q <= 14; ++q) {
            const int32_t item = ItemIndex(unit.Item[q - 1]);
            if (item == 0 || (q <= 4 && unit.Item[q - 1] == unit.DefaultItem[q - 1]))
                continue;
            bag.push_back(item);
        }
        a.BagCount = static_cast<int32_t>(bag.size()) - 1;
    }
    for (int32_t s = slot; s < ArmySlots; ++s)
        ArmyUnit(army, s) = ArmyUnit(army, s + 1);
    ArmyUnit(army, ArmySlots) = TPersonage{};
    if (a.UnitCount > 0)
        a.UnitCount = static_cast<uint8_t>(a.UnitCount - 1);
    UpdateArmySummary(army);
    if (army <= MapArmyCount)
        RecalcArmySupport(army, -1);
}
