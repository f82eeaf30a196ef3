#include "game/campaign/story_seams.h"

#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_rules.h"

namespace {

bool IsArmy(int32_t a) {
    return a >= 0 && a <= MapArmyCount;
}

// Group against group; a building by its owner, else its owner group; an ownerless building -1.
int32_t LeastRelation(int32_t army, int32_t other, bool theirView) {
    if (!IsArmy(army))
        return -1;
    const int32_t group = MapArmy(army).Group;
    int32_t otherGroup;
    if (other >= 0) {
        if (!IsArmy(other))
            return -1;
        otherGroup = MapArmy(other).Group;
    } else {
        if (-other > BuildingCount)
            return -1;
        const TBuildingState& b = BuildingState(-other);
        if (b.Owner == army)
            return 100;
        if (b.Owner >= 0 && IsArmy(b.Owner))
            otherGroup = MapArmy(b.Owner).Group;
        else if (b.OwnerGroup >= 0)
            otherGroup = b.OwnerGroup;
        else
            return -1;
    }
    return theirView ? GroupRelation(otherGroup, group) : GroupRelation(group, otherGroup);
}

void LeastWait(int32_t army, uint8_t kind, int32_t) {
    if (kind == 0 && IsArmy(army)) {
        MapArmy(army).WaitKind = 0;
        MapArmy(army).WaitUntil = 0;
    }
}

// Every cell of the map passable.
int32_t LeastPathCost(int32_t cell) {
    const int32_t size = MapInitData.MapSize > 0 ? MapInitData.MapSize : MaxMapSize;
    const auto packed = static_cast<uint32_t>(cell);
    return static_cast<int32_t>(packed & 0xFFFFu) <= size && static_cast<int32_t>(packed >> 16) <= size ? 1
                                                                                                        : 0;
}

void PointState(int32_t point) {
    ApplyPointState(point);
}

void SameGround(float*) {}

int32_t BuildingAtCell(int32_t column, int32_t row) {
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].CellX == column && MapBuildings[b].CellZ == row)
            return b;
    return 0;
}

void NoRedraw(int32_t) {}

constexpr TStoryNeighbours Defaults{LeastRelation, LeastWait,      LeastPathCost, PointState,     PointState,
                                    SameGround,    BuildingAtCell, NoRedraw,      RemoveUnitLeast};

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
