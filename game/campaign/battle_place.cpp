// The battle place of a map cell: landscape counts around it rank the arena kinds, settlements and
// buildings near it adjust the kind and set the features.
#include "game/campaign/battle_place.h"

#include "engine/path_finder.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Chooses the arena kind and the features of a battle from the map around a cell. FindBattlePlace
// counts the landscape groups within Reach, turns the counts into a score per arena kind and takes
// the best kind that may be chosen. Towns, villages and farms may then replace an open kind, and
// the features are set last because they depend on the final kind. The map tables are only read,
// so the result depends on the cell and the map alone.
constexpr int32_t Reach = 16;
constexpr int32_t KindCount = 16;

// The values index the arrays in Counts, and gNone is also their size, so a new group must stand
// before gNone.
enum Group : int32_t { gWater, gMarsh, gRoad, gField, gWild, gWood, gPines, gTrees, gNone };

// These are the 24 border cells of a 7 by 7 square around the centre. The road search uses them as
// they are, the village search doubles them to reach 6 cells out.
constexpr std::array<std::array<int32_t, 2>, 24> RingOffsets = {{
    {3, 0},   {0, 3},   {-3, 0}, {0, -3}, {1, 3}, {3, 1},  {3, -1},  {1, -3},
    {-1, -3}, {-3, -1}, {-3, 1}, {-1, 3}, {2, 3}, {3, 2},  {3, -2},  {2, -3},
    {-2, -3}, {-3, -2}, {-3, 2}, {-2, 3}, {3, 3}, {3, -3}, {-3, -3}, {-3, 3},
}};

Group GroupOf(uint8_t placeKind) {
    switch (placeKind) {
    case pkWater1:
    case pkWater2:
        return gWater;
    case pkMarsh1:
    case pkMarsh2:
        return gMarsh;
    case pkRoad1:
    case pkRoad2:
        return gRoad;
    case pkField:
        return gField;
    case pkWild:
        return gWild;
    case pkCliff:
        return gWood;
    case pkConifer1:
    case pkConifer2:
        return gPines;
    case pkMixed1:
    case pkMixed2:
        return gTrees;
    default:
        return gNone;
    }
}

struct Counts {
    int32_t N = 0;
    std::array<int32_t, gNone> Total{}, Near{}, Middle{};
};

int32_t Round(long double x) {
    // In the default rounding mode halves go to the even neighbour: 4.5 becomes 4 and 7.5 becomes
    // 8.
    return static_cast<int32_t>(std::nearbyint(x));
}

bool OnMap(int32_t x, int32_t z) {
    return x >= 0 && z >= 0 && x < MapCellStride() && z < MapCellStride();
}

int32_t ModelTypeOf(int32_t building) {
    return building >= 1 && building <= MapBuildings.Count ? MapBuildings[building].ModelType : -1;
}

int32_t BuildingKindOf(int32_t building) {
    return building >= 1 && building <= MapBuildings.Count ? MapBuildings[building].Kind : -1;
}

bool In(int32_t v, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

Counts CountLandscape(int32_t x, int32_t z, int32_t mapSize) {
    Counts c;
    const int32_t x0 = std::clamp(x - Reach, 0, mapSize), x1 = std::clamp(x + Reach, 0, mapSize);
    const int32_t z0 = std::clamp(z - Reach, 0, mapSize), z1 = std::clamp(z + Reach, 0, mapSize);
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cz = z0; cz <= z1; ++cz) {
            const int32_t d = PF_Distance(x, z, cx, cz);
            // The clamped ranges include mapSize itself, so OnMap has to drop cells past the edge
            // before MapCellAt is called.
            if (d > Reach || !OnMap(cx, cz))
                continue;
            const Group g = GroupOf(MapCellAt(cx, cz).PlaceKind);
            if (g == gNone)
                continue;
            // N leaves out cells without a group. Cells at distance 11 to 16 count in Total only.
            ++c.N;
            ++c.Total[g];
            if (d <= 5)
                ++c.Near[g];
            else if (d <= 10)
                ++c.Middle[g];
        }
    return c;
}

std::array<int32_t, KindCount + 1> ScoreKinds(const Counts& c, uint8_t centreClass, int32_t centreModel) {
    std::array<int32_t, KindCount + 1> s{};
    auto score = [&s](TArenaKind kind) -> int32_t& { return s[static_cast<size_t>(kind)]; };
    using enum TArenaKind;
    // Four points per counted cell put a settled centre above a forest, which gets at most three
    // per cell.
    const int32_t settled = 4 * c.N;
    // The centre building's model kinds that make a village, a castle, a tower, ruins and a bridge.
    score(Plain) = Round(1.3L * c.Total[gField] + 4 * c.Near[gField] + 2 * c.Middle[gField]);
    score(PlainVillage) = In(centreModel, {10, 11, 21, 22, 23}) ? settled : 0;
    score(PlainWild) = c.Total[gWild];
    score(Castle) = In(centreModel, {1, 2, 3, 4, 6}) ? settled : 0;
    score(Tower) = In(centreModel, {5, 30}) ? settled : 0;
    score(Ruins) = In(centreModel, {17, 18, 19, 20, 25, 26, 27}) ? settled : 0;
    score(PineForest) = centreClass == pkConifer1 || centreClass == pkConifer2
                            ? 3 * c.Total[gPines]
                            : Round(1.5L * c.Total[gPines]);
    score(Forest) = centreClass == pkMixed1 || centreClass == pkMixed2 ? 3 * c.Total[gTrees]
                                                                       : Round(1.5L * c.Total[gTrees]);
    score(Swamp) = Round(1.5L * c.Total[gMarsh]);
    score(Wood) = Round(1.5L * c.Total[gWood]);
    // Near water weighs most: 100 water cells, 20 of them near and 30 in the middle band, give 150
    // + 200 + 150 = 500.
    score(Lake) = Round(1.5L * c.Total[gWater] + 10 * c.Near[gWater] + 5 * c.Middle[gWater]);
    score(Bridge) = centreModel == BridgeModelType ? settled : 0;
    return s;
}

// The kinds the ranking may choose.
bool Selectable(TArenaKind kind) {
    // The range test relies on the order of the TArenaKind values; a kind outside it may score
    // highest and is still passed over.
    return (kind >= TArenaKind::Plain && kind <= TArenaKind::Swamp) || kind == TArenaKind::Lake;
}

// The plain kinds: the open field with or without a settlement, and the wild.
bool PlainLike(TArenaKind kind) {
    return kind >= TArenaKind::Plain && kind <= TArenaKind::PlainWild;
}

// The first selectable kind of the ranking (a selection sort, highest score first).
TArenaKind RankKinds(const std::array<int32_t, KindCount + 1>& score) {
    std::array<int32_t, KindCount + 1> kind{};
    std::array<int32_t, KindCount + 1> value = score;
    for (int32_t k = 1; k <= KindCount; ++k)
        kind[static_cast<size_t>(k)] = k;
    // The swaps can reorder equal scores, so a stable sort could choose another kind. With 2, 2
    // and 5 for kinds 1 to 3, the first swap brings 3 to the front and 1 to the third place,
    // giving 3, 2, 1 instead of 3, 1, 2.
    for (int32_t j = 1; j < KindCount; ++j) {
        int32_t p = j;
        for (int32_t k = j + 1; k <= KindCount; ++k)
            if (value[static_cast<size_t>(p)] < value[static_cast<size_t>(k)])
                p = k;
        std::swap(kind[static_cast<size_t>(j)], kind[static_cast<size_t>(p)]);
        std::swap(value[static_cast<size_t>(j)], value[static_cast<size_t>(p)]);
    }
    for (int32_t j = 1; j <= KindCount; ++j) {
        const auto k = static_cast<TArenaKind>(kind[static_cast<size_t>(j)]);
        if (Selectable(k))
            return k;
    }
    return TArenaKind::Plain;
}

// Open ground near a town or a village becomes the town's or the village's arena.
bool TakesSettlements(TArenaKind kind) {
    return kind == TArenaKind::Plain || kind == TArenaKind::PlainWild;
}

TArenaKind AdjustForSettlements(TArenaKind kind, int32_t x, int32_t z) {
    if (!TakesSettlements(kind))
        return kind;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].Kind == bkTown &&
            PF_Distance(x, z, MapBuildings[b].CellX, MapBuildings[b].CellZ) < 64)
            kind = TArenaKind::PlainTown;
    // Runs after the town search so that a village or farm on the doubled ring wins over a town
    // less than 64 away.
    for (const auto& o : RingOffsets) {
        const int32_t k = BuildingKindOf(MapCellBuilding(x + 2 * o[0], z + 2 * o[1]));
        if (k == bkVillage || k == bkFarm)
            kind = TArenaKind::PlainVillage;
    }
    return kind;
}

uint16_t NearBuildingFeatures(TArenaKind kind, int32_t x, int32_t z) {
    using enum TArenaKind;
    uint16_t f = 0;
    const bool plainLike = PlainLike(kind);
    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        const TMapBuilding& m = MapBuildings[b];
        // Every building closer than 32 may add its flags, so features of several buildings
        // combine.
        if (PF_Distance(x, z, m.CellX, m.CellZ) >= 32)
            continue;
        switch (m.Kind) {
        case bkCastle:
        case bkFort:
        case bkMonastery:
            f |= plainLike ? pfCastle : 0;
            break;
        case bkChurch:
        case bkChapel:
            f |= plainLike ? pfChurch : 0;
            break;
        case bkVillage:
            f |= kind == Plain || kind == PlainTown || kind == PlainWild || kind == Lake ? pfVillage : 0;
            break;
        case bkFarm:
            f |= plainLike || kind == Lake ? pfMill : 0;
            break;
        case bkTavern:
            f |= kind == Plain || kind == PlainVillage || kind == PlainWild ? pfTavern : 0;
            break;
        case bkHouse:
            f |= kind == Swamp ? pfHouse : 0;
            break;
        case bkPort:
            // The parity of the port's row fixes the ship: CellZ 41 gives pfKogg, 40 gives
            // pfGalere. Two ports can set both.
            if (kind == Swamp)
                f |= (m.CellZ & 1) != 0 ? pfKogg : pfGalere;
            break;
        case bkRuin:
            f |= plainLike ? pfRuins : 0;
            break;
        case bkBridge:
            f |= kind == Lake ? (pfBridge | pfIsland) : 0;
            break;
        default:
            break;
        }
    }
    return f;
}

} // namespace

BattlePlace FindBattlePlace(int32_t x, int32_t z) {
    BattlePlace place;
    const int32_t mapSize = MapInitData.MapSize;
    // Cells near the border keep the default place: with mapSize 200, x and z must lie in 11..189.
    // The margin also keeps the doubled ring offsets of up to 6 cells inside the map size.
    if (x <= 10 || z <= 10 || x >= mapSize - 10 || z >= mapSize - 10 || !OnMap(x, z))
        return place;
    const Counts counts = CountLandscape(x, z, mapSize);
    const uint8_t centreClass = MapCellAt(x, z).PlaceKind;
    const int32_t centreBuilding = MapCellAt(x, z).Building;
    const int32_t centreModel = centreBuilding != 0 ? ModelTypeOf(centreBuilding) : -1;
    place.Kind = RankKinds(ScoreKinds(counts, centreClass, centreModel));
    place.Kind = AdjustForSettlements(place.Kind, x, z);
    // Tests the adjusted kind, so a place that has become a town or village arena gets no road
    // flag.
    if (TakesSettlements(place.Kind))
        for (const auto& o : RingOffsets) {
            const int32_t cx = x + o[0], cz = z + o[1];
            if (OnMap(cx, cz) && GroupOf(MapCellAt(cx, cz).PlaceKind) == gRoad)
                place.Features |= pfRoad;
        }
    place.Features |= NearBuildingFeatures(place.Kind, x, z);
    return place;
}
