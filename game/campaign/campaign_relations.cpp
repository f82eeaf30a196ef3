/*
 * Works out how armies and buildings stand toward one another, how far armies are from one of them
 * and which cells belong to an army's area. GetRelation reads the raw value in both directions and
 * folds the two into one level. The distance and area tests work on packed cells, with x in the
 * low 16 bits and z in the high 16. UpdateArmyDistances leaves its results in shared tables, so a
 * call for another army overwrites them.
 */
#include "game/campaign/campaign_relations.h"

#include "engine/records.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"

#include <algorithm>
#include <cmath>

int32_t NearestArmyDistance = 1111;

namespace {

constexpr int32_t BorderBand = 128;

// R as one side sees it: its own value, lowered by a hostile other side when its own is not hostile.
int32_t CombinedRelation(int32_t own, int32_t other) {
    // With own 40 and other -60 the result is -20; with own 40 and other 10 it stays 40. An own
    // value below 0 is returned as it is.
    if (own < 0 || other >= 0)
        return own;
    return own + other;
}

int32_t CellColumn(int32_t cell) {
    return static_cast<int32_t>(static_cast<uint32_t>(cell) & 0xFFFFu);
}
int32_t CellRow(int32_t cell) {
    return static_cast<int32_t>(static_cast<uint32_t>(cell) >> 16);
}
int32_t Pack(int64_t x, int64_t z) {
    return static_cast<int32_t>((static_cast<uint32_t>(z & 0xFFFF) << 16) |
                                static_cast<uint32_t>(x & 0xFFFF));
}

bool IsWater(int32_t cell) {
    const uint8_t kind = MapCellOf(cell).PlaceKind;
    return kind == pkWater1 || kind == pkWater2;
}

// The corridor from the previous point to this one: the cell's foot point on the segment, and a radius
// that goes linearly from the previous point's radius to this one's. A corridor of length 0 has no
// direction and is skipped.
bool InCorridor(int32_t cell, const TAreaPointDef& from, const TAreaPointDef& to) {
    const int32_t length = CellDistance(to.Cell, from.Cell);
    if (length == 0)
        return false;
    const float x0 = static_cast<float>(CellColumn(from.Cell)), z0 = static_cast<float>(CellRow(from.Cell));
    const float L = static_cast<float>(length);
    const float ux = (static_cast<float>(CellColumn(to.Cell)) - x0) / L;
    const float uz = (static_cast<float>(CellRow(to.Cell)) - z0) / L;
    const float w =
        ux * (static_cast<float>(CellColumn(cell)) - x0) + uz * (static_cast<float>(CellRow(cell)) - z0);
    // Here w is how far along the segment the cell lies. Both ends are excluded, so cells behind a
    // point are left to that point's circle.
    if (!(w > 0 && w < L))
        return false;
    const int32_t foot =
        Pack(CellColumn(from.Cell) + RoundToInt64(ux * w), CellRow(from.Cell) + RoundToInt64(uz * w));
    // From radius 10 to radius 30 over length 100, a cell at w = 25 gets 25 * 20 / 100 + 10 = 15.
    const float radius =
        std::fabs(w) * (static_cast<float>(to.Radius) - static_cast<float>(from.Radius)) / L +
        static_cast<float>(from.Radius);
    return static_cast<float>(CellDistance(cell, foot)) < radius;
}

} // namespace

int32_t GetRelation(int32_t a, int32_t o, bool theirView) {
    // These values stand when a building has neither an owner nor an owner group: -20 / 20 gives
    // level -1, hostile.
    int32_t mine = -20, theirs = -20;
    if (o >= 0) {
        mine = ArmyRelation(a, o).Relation;
        theirs = ArmyRelation(o, a).Relation;
    } else {
        const TBuildingState& b = BuildingState(-o);
        if (b.Owner >= 0) {
            mine = ArmyRelation(a, b.Owner).Relation;
            theirs = ArmyRelation(b.Owner, a).Relation;
        } else if (b.OwnerGroup >= 0) {
            const int32_t group = MapArmy(a).Group;
            mine = GroupRelation(group, b.OwnerGroup);
            theirs = GroupRelation(b.OwnerGroup, group);
        }
    }
    const int32_t r = theirView ? CombinedRelation(theirs, mine) : CombinedRelation(mine, theirs);
    // Division truncates toward zero, so raw values from -19 to 19 all give level 0.
    return r / 20;
}

void UpdateArmyDistances(int32_t a) {
    NearestArmyDistance = 1111;
    const int32_t from = ArmyCell(MapArmy(a));
    // Garrison entries follow the field armies in MapArmies; this bound leaves them out.
    const size_t count = std::min(ArmyDistances.size(), static_cast<size_t>(MapArmyCount) + 1);
    for (size_t i = 0; i < count; ++i) {
        const auto b = static_cast<int32_t>(i);
        const TMapArmy& other = MapArmies[i];
        if (b == a || other.Active == 0 || other.Hidden != 0) {
            // The continue keeps this 0 out of the minimum, which would otherwise drop to 0
            // through army a itself.
            ArmyDistances[i] = 0;
            continue;
        }
        const int32_t d = CellDistance(from, ArmyCell(other));
        ArmyDistances[i] = d;
        NearestArmyDistance = std::min(NearestArmyDistance, d);
    }
}

bool IsCellInArmyArea(int32_t a, int32_t c) {
    const TMapArmy& army = MapArmy(a);
    const int32_t x = CellColumn(c), z = CellRow(c);
    const int32_t n = std::min<int32_t>(army.AreaPointCount, 4);
    if (x <= BorderBand || z <= BorderBand || x >= PathLimit || z >= PathLimit || n == 0)
        return false;
    bool inside = false;
    for (int32_t i = 1; i <= n && !inside; ++i) {
        const TAreaPointDef& p = army.AreaPoints[i - 1];
        // The water test belongs to the circle alone: a wet cell goes on to the corridor test,
        // which does not look at water.
        if (CellDistance(c, p.Cell) <= p.Radius && !IsWater(c))
            inside = true;
        else if (i >= 2 && p.Kind == apCorridor)
            inside = InCorridor(c, army.AreaPoints[i - 2], p);
    }
    return inside;
}

bool IsArmyVisibleToHero(int32_t a) {
    const TMapArmy& army = MapArmy(a);
    if (army.Active == 0 || army.Hidden != 0)
        return false;
    return CellDistance(ArmyCell(army), ArmyCell(MapArmy(PlayerArmyIndex))) <= ArmyVisibility &&
           army.Building == 0;
}
