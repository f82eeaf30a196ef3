// BuildMapGrid: the single pass over the landscape points (heights, texture layers, ridge marks, terrain
// cost), then trees, place kinds, buildings and objects, then the triangles (normals, shore marks).
#include "game/mapview/map_grid.h"

#include "engine/records.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_view_seams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

int32_t Blocks16 = 0;
int32_t Blocks64 = 0;
int32_t Blocks16Squared = 0;
int32_t Blocks64Squared = 0;

namespace {

// The grids while a build runs (their storage and rows stay put meanwhile).
TMapCell* cellBase = nullptr;
size_t cellRow = 0;
TLandscapeVertex* landBase = nullptr;
size_t landRow = 0;

TMapCell& At(int32_t x, int32_t z) {
    return cellBase[static_cast<size_t>(x) * cellRow + static_cast<size_t>(z)];
}
TLandscapeVertex& Land(int32_t x, int32_t z) {
    return landBase[static_cast<size_t>(x) * landRow + static_cast<size_t>(z)];
}

// round(v) for a cost (0 <= v, far below 2^31), halves to even.
int64_t RoundCost(double v) {
    if (!(v > 0))
        return 0;
    const double whole = std::floor(v);
    const double rest = v - whole;
    const auto r = static_cast<int64_t>(whole);
    return rest > 0.5 || (rest == 0.5 && (r & 1) != 0) ? r + 1 : r;
}

// Cost factors of the textures 1..16 (texture 3 has its own rule).
constexpr double TextureCostFactor[TextureKindCount] = {1.4, 1.3, 0,   2.3,  1.3, 1.25, 1.25, 1.25,
                                                        1.5, 2.1, 2.1, 0.75, 0.5, 1.5,  1.5,  1.7};
constexpr int32_t MarshTexture = 3;

// sin of 0..255 degrees, plus 1: the slope factor of a point.
const std::array<double, 256>& SlopeFactors() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = std::sin(static_cast<double>(k) * std::numbers::pi / 180.0) + 1.0;
        return t;
    }();
    return table;
}

// round(w x 100 / sum), halves to even, in whole numbers.
int32_t PercentOf(int32_t w, int32_t sum) {
    const int32_t scaled = w * 100;
    int32_t q = scaled / sum;
    const int32_t twice = 2 * (scaled % sum);
    if (twice > sum || (twice == sum && (q & 1) != 0))
        ++q;
    return q;
}

// Step 1 of a point's layers: the weights as percentages summing to 100, the remainder on the first
// largest (texture 1 takes all 100 when every weight is 0).
void NormaliseWeights(uint8_t (&weights)[TextureKindCount]) {
    int32_t sum = 0;
    for (uint8_t w : weights)
        sum += w;
    int32_t total = 0, largest = 0;
    for (int32_t t = 0; t < TextureKindCount; ++t) {
        if (sum > 0 && weights[t] != 0)
            weights[t] = static_cast<uint8_t>(PercentOf(weights[t], sum));
        total += weights[t];
        if (weights[t] > weights[largest])
            largest = t;
    }
    weights[largest] = static_cast<uint8_t>(std::clamp(weights[largest] + 100 - total, 0, 255));
}

// Steps 2 and 3: the three heaviest textures (lower numbers first among equal weights), stored highest
// texture number first.
void ChooseLayers(const uint8_t (&weights)[TextureKindCount], TMapCell& c) {
    // One pass keeps the three heaviest, the earlier (lower) texture first among equal weights.
    std::array<int32_t, 3> chosen{};
    int32_t count = 0;
    for (int32_t t = 0; t < TextureKindCount; ++t) {
        if (weights[t] == 0)
            continue;
        int32_t at = count;
        while (at > 0 && weights[chosen[static_cast<size_t>(at - 1)]] < weights[t])
            --at;
        if (at >= 3)
            continue;
        for (int32_t k = std::min(count, 2); k > at; --k)
            chosen[static_cast<size_t>(k)] = chosen[static_cast<size_t>(k - 1)];
        chosen[static_cast<size_t>(at)] = t;
        count = std::min(count + 1, 3);
    }
    for (int32_t i = 1; i < count; ++i)
        for (int32_t k = i; k > 0 && chosen[static_cast<size_t>(k - 1)] < chosen[static_cast<size_t>(k)]; --k)
            std::swap(chosen[static_cast<size_t>(k - 1)], chosen[static_cast<size_t>(k)]);
    c.LayerCount = static_cast<uint8_t>(count);
    for (int32_t k = 0; k < 3; ++k)
        c.Layers[k] = k < count ? TMapCellLayer{static_cast<uint8_t>(chosen[static_cast<size_t>(k)] + 1),
                                                weights[chosen[static_cast<size_t>(k)]]}
                                : TMapCellLayer{};
}

// The first pass visits the points z by z, x by x. A point's layer reduction sees the grid as it stands at
// its turn: the points before it (an earlier z, or the same z and an earlier x, the point itself included)
// are built, the later ones still have height 0 and no layers.
bool BuiltBefore(int32_t qx, int32_t qz, int32_t x, int32_t z) {
    return qz < z || (qz == z && qx <= x);
}

float HeightAtTurnOf(int32_t qx, int32_t qz, int32_t x, int32_t z) {
    return BuiltBefore(qx, qz, x, z) ? At(qx, qz).Height : 0.0f;
}

// ChooseQuadDiagonal of quad (qx, qz) as the grid stands at the turn of point (x, z).
int32_t SplitAtTurnOf(int32_t qx, int32_t qz, int32_t x, int32_t z, int32_t n) {
    if (qx < 0 || qz < 0 || qx >= n || qz >= n)
        return 0;
    return QuadSplit(HeightAtTurnOf(qx, qz, x, z), HeightAtTurnOf(qx + 1, qz, x, z),
                     HeightAtTurnOf(qx, qz + 1, x, z), HeightAtTurnOf(qx + 1, qz + 1, x, z));
}

// The diagonal neighbours of the 3 x 3 square that the reduction leaves out, by the splits of the quads
// around the point.
bool KeepsNeighbour(int32_t x, int32_t z, int32_t dx, int32_t dz, int32_t n) {
    if (dx == 0 || dz == 0)
        return true;
    int32_t split = 0;
    if (dx < 0 && dz > 0) {
        split = SplitAtTurnOf(x - 1, z + 1, x, z, n);
        return !(split == 0 || split == 2 || split == 3);
    }
    if (dx > 0 && dz > 0) {
        split = SplitAtTurnOf(x, z + 1, x, z, n);
        return !(split == 0 || split == 1 || split == 4);
    }
    if (dx < 0) {
        split = SplitAtTurnOf(x - 1, z, x, z, n);
        return !(split == 0 || split == 1 || split == 4);
    }
    split = SplitAtTurnOf(x, z, x, z, n);
    return !(split == 0 || split == 2 || split == 3);
}

// Step 4: a point of three layers whose neighbourhood uses more than three textures drops the layer of
// the smallest total weight x use count. True when it did.
bool ReduceLayers(int32_t x, int32_t z, int32_t n, TMapCell& c) {
    std::array<int32_t, TextureKindCount + 1> total{}, uses{};
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dz = -1; dz <= 1; ++dz) {
            const int32_t px = x + dx, pz = z + dz;
            if (px < 0 || pz < 0 || px > n || pz > n || !BuiltBefore(px, pz, x, z) ||
                !KeepsNeighbour(x, z, dx, dz, n))
                continue;
            const TMapCell& p = At(px, pz);
            for (int32_t k = 0; k < p.LayerCount && k < 3; ++k) {
                const size_t t = p.Layers[k].Texture;
                if (t > TextureKindCount)
                    continue;
                total[t] += p.Layers[k].Weight;
                ++uses[t];
            }
        }
    int32_t distinct = 0;
    for (size_t t = 1; t <= TextureKindCount; ++t)
        distinct += uses[t] > 0 ? 1 : 0;
    if (distinct <= 3)
        return false;
    int32_t drop = 0;
    int64_t smallest = -1;
    for (int32_t k = 0; k < 3; ++k) {
        const size_t t = c.Layers[k].Texture;
        const int64_t score = static_cast<int64_t>(total[t]) * uses[t];
        if (smallest < 0 || score < smallest) {
            smallest = score;
            drop = k;
        }
    }
    for (int32_t k = drop; k < 2; ++k)
        c.Layers[k] = c.Layers[k + 1];
    c.Layers[2] = TMapCellLayer{};
    c.LayerCount = 2;
    return true;
}

int32_t LayerKeyOf(const TMapCell& c) {
    constexpr int32_t Factors[3] = {1, 17, 289};
    int32_t key = 0;
    for (int32_t k = 0; k < c.LayerCount; ++k)
        key += c.Layers[k].Texture * Factors[k];
    return key;
}

// A vertex height as the first pass leaves it at the turn of point (x, z): the points before it are raised
// to -300 already, the later ones not yet.
int32_t VertexHeightAtTurnOf(int32_t qx, int32_t qz, int32_t x, int32_t z) {
    const int32_t h = Land(qx, qz).Height;
    return BuiltBefore(qx, qz, x, z) ? std::max(h, -300) : h;
}

// Step 6: an inner point whose highest and lowest neighbours lie 3 or 4 steps apart around the ring, with
// both arcs between them on average more than 5 hundredths below it, is a sharp ridge.
bool IsSharpRidge(int32_t x, int32_t z, int32_t height) {
    constexpr int32_t Ring[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    std::array<int32_t, 8> h{};
    int32_t high = 0, low = 0;
    for (int32_t r = 0; r < 8; ++r) {
        h[static_cast<size_t>(r)] = VertexHeightAtTurnOf(x + Ring[r][0], z + Ring[r][1], x, z);
        if (h[static_cast<size_t>(r)] > h[static_cast<size_t>(high)])
            high = r;
        if (h[static_cast<size_t>(r)] < h[static_cast<size_t>(low)])
            low = r;
    }
    const int32_t apart = std::abs(high - low);
    if (std::min(apart, 8 - apart) < 3)
        return false;
    const int32_t from = std::min(high, low), to = std::max(high, low);
    int32_t inner = 0, innerCount = 0, outer = 0, outerCount = 0;
    for (int32_t r = 0; r < 8; ++r) {
        if (r == high || r == low)
            continue;
        if (r > from && r < to) {
            inner += h[static_cast<size_t>(r)] - height;
            ++innerCount;
        } else {
            outer += h[static_cast<size_t>(r)] - height;
            ++outerCount;
        }
    }
    return static_cast<double>(inner) / innerCount < -5 && static_cast<double>(outer) / outerCount < -5;
}

// The travel cost of a point's terrain from its kind, refined for the kinds of base cost 4 and 5 by its
// layers and its slope.
uint8_t TerrainCostOf(uint8_t kindParam, TTerrainKind kind, const TMapCell& c) {
    double cost = 0;
    switch (kind) {
    case TTerrainKind::Water:
        return 1;
    case TTerrainKind::Shallows:
        return kindParam < MapInitData.KindThreshold ? 12 : 1;
    case TTerrainKind::Open1:
    case TTerrainKind::Open2:
    case TTerrainKind::Open3:
    case TTerrainKind::Open4:
        cost = 4;
        break;
    case TTerrainKind::Rough:
        cost = 5;
        break;
    default:
        return 0;
    }
    for (int32_t k = 0; k < c.LayerCount; ++k) {
        const int32_t t = c.Layers[k].Texture;
        const double w = c.Layers[k].Weight;
        const double f = t >= 1 && t <= TextureKindCount ? TextureCostFactor[t - 1] : 1.0;
        if (f > 0)
            cost *= (f - 1) * w / 100 + 1;
        else
            cost = w >= 75 ? 0 : cost * (w / 100 + 1);
    }
    cost *= SlopeFactors()[kindParam];
    return static_cast<uint8_t>(std::clamp<int64_t>(RoundCost(cost), 0, 255));
}

// The terrain kind and slope angle of every point, in grid order, for the later passes.
// ThreeLayers marks the points of three layers row by row (z, then x), for the reductions.
struct PointKinds {
    std::vector<TTerrainKind> Kind;
    std::vector<uint8_t> Param, ThreeLayers;
    int32_t Row = 0;
    void Size(int32_t n) {
        Row = n + 1;
        Kind.assign(static_cast<size_t>(Row) * static_cast<size_t>(Row), TTerrainKind::Water);
        Param.assign(Kind.size(), 0);
        ThreeLayers.assign(Kind.size(), 0);
    }
    size_t At(int32_t x, int32_t z) const {
        return static_cast<size_t>(x) * static_cast<size_t>(Row) + static_cast<size_t>(z);
    }
};
PointKinds kinds;

// One point of the first pass, all but the layer reduction (which needs the visiting order z, then x): the
// position, heights, layers, ridge marks and terrain cost. The vertex height is raised to -300 later
// (RaiseRow), once no ridge test reads the old value any more.
void BuildPoint(int32_t x, int32_t z, bool inner) {
    TLandscapeVertex& v = Land(x, z);
    const int32_t height = std::max<int32_t>(v.Height, -300);
    TMapCell& c = At(x, z);
    c.X = static_cast<float>(x);
    c.Z = static_cast<float>(z);
    c.Height = static_cast<float>(height) / 100.0f;
    c.WaterLevel = static_cast<float>(v.WaterLevel) / 100.0f;
    NormaliseWeights(v.TextureWeights);
    ChooseLayers(v.TextureWeights, c);
    c.LayerKey = LayerKeyOf(c);
    const uint8_t marsh = v.TextureWeights[MarshTexture - 1];
    if (inner) {
        c.Ridge = 0;
        if (marsh < 30 && IsSharpRidge(x, z, height))
            c.Ridge = 1;
    }
    const TTerrainKind kind = GridTerrainKind(v);
    kinds.Kind[kinds.At(x, z)] = kind;
    kinds.Param[kinds.At(x, z)] = v.KindParam;
    kinds.ThreeLayers[kinds.At(z, x)] = c.LayerCount == 3 ? 1 : 0;
    c.TerrainCost = TerrainCostOf(v.KindParam, kind, c);
    if (c.Height > MapInitData.RidgeLevel && (height + x + z) % 10 == 0 && marsh < 30)
        c.Ridge = 1;
    c.Shore = 0;
}

void RaiseRow(int32_t x, int32_t n) {
    for (int32_t z = 0; z <= n; ++z) {
        TLandscapeVertex& v = Land(x, z);
        if (v.Height < -300)
            v.Height = -300;
    }
}

// A variant outside 0..count-1 of a kind's models becomes 0 (kept while the model tables are not loaded).
void RepairVariant(TMapModelGroup group, int32_t kind, int32_t& variant) {
    const int32_t count = LoadedModelCount(group, kind);
    if (count >= 0 && (variant < 0 || variant >= count))
        variant = 0;
}

// Leaf trees and conifers on the 48 points around each point, scattered from the marked trees.
struct TreeCounts {
    std::vector<uint8_t> Leaf, Conifer;
    void Count(int32_t n) {
        const size_t size = static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1);
        Leaf.assign(size, 0);
        Conifer.assign(size, 0);
        for (int32_t t = 1; t <= MapTrees.Count; ++t) {
            int32_t x = 0, z = 0;
            if (!RoundedPoint(MapTrees[t].X, MapTrees[t].Z, x, z) || At(x, z).Tree != t)
                continue;
            using K = TTreeKind;
            const K kind = static_cast<K>(MapTrees[t].TreeType);
            const bool leaf = kind == K::Aspen || kind == K::Maple || kind == K::Birch || kind == K::Oak ||
                              kind == K::Apple;
            std::vector<uint8_t>* counts = leaf                                   ? &Leaf
                                           : kind == K::Spruce || kind == K::Pine ? &Conifer
                                                                                  : nullptr;
            if (counts == nullptr)
                continue;
            for (int32_t e = 1; e < 49; ++e)
                if (IsOffsetInMap(x, z, e, 1)) {
                    const size_t at =
                        static_cast<size_t>(x + GridOffsets[e].Dx) * static_cast<size_t>(n + 1) +
                        static_cast<size_t>(z + GridOffsets[e].Dz);
                    ++(*counts)[at];
                }
        }
    }
};

uint8_t PlaceKindOf(TTerrainKind kind, const TMapCell& c, int32_t leaf, int32_t conifers) {
    if (kind == TTerrainKind::Water)
        return pkWater1;
    if (kind == TTerrainKind::Shallows)
        return pkWater2;
    if (IsCliffKind(kind))
        return pkCliff;
    uint8_t place = pkWild;
    for (int32_t k = 0; k < c.LayerCount; ++k) {
        if (c.Layers[k].Weight <= 60)
            continue;
        switch (c.Layers[k].Texture) {
        case 3:
            place = pkMarsh1;
            break;
        case 4:
            place = pkMarsh2;
            break;
        case 10:
        case 11:
            place = pkField;
            break;
        case 12:
            place = pkRoad2;
            break;
        case 13:
            place = pkRoad1;
            break;
        default:
            break;
        }
    }
    if (leaf + conifers >= 6)
        place = pkMixed2;
    else if (leaf + conifers >= 3)
        place = pkMixed1;
    if (conifers >= 6)
        place = pkConifer2;
    else if (conifers >= 3)
        place = pkConifer1;
    return place;
}

TVector3 UnitVector(const TVector3& v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    if (length == 0)
        return v;
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}

// One corner of a triangle: its cell and whether its terrain is of a cliff kind.
struct Corner {
    TMapCell* Cell;
    bool Cliff;
};

// One triangle of the mesh: its unit normal added to the three corners; the open corners of a triangle
// that touches a cliff kind are shore.
void AddTriangle(const Corner& a, const Corner& b, const Corner& c) {
    const TVector3 p0{a.Cell->X, a.Cell->Height, a.Cell->Z}, p1{b.Cell->X, b.Cell->Height, b.Cell->Z},
        p2{c.Cell->X, c.Cell->Height, c.Cell->Z};
    // The unit normal of (corner1 - corner2) x (corner2 - corner3); scaling the two differences to unit
    // length first would not turn it.
    const TVector3 normal = UnitVector(Vec3Cross(Vec3Sub(p0, p1), Vec3Sub(p1, p2)));
    for (TMapCell* cell : {a.Cell, b.Cell, c.Cell}) {
        cell->Normal[0] += normal.x;
        cell->Normal[1] += normal.y;
        cell->Normal[2] += normal.z;
    }
    if (!(a.Cliff || b.Cliff || c.Cliff))
        return;
    for (const Corner* corner : {&a, &b, &c})
        if (!corner->Cliff)
            corner->Cell->Shore = 1;
}

// One progress step for every row 0..last divisible by the step.
void AdvanceProgressForRows(int32_t last, int32_t step) {
    for (int32_t z = 0; z <= last; z += step)
        CampaignView.AdvanceLoadProgress();
}

// The triangles in memory order (the sums of the normals do not depend on it); the loading progress as
// for rows z 0..N-1.
void BuildTriangles(int32_t n) {
    auto corner = [](int32_t x, int32_t z) {
        return Corner{&At(x, z), IsCliffKind(kinds.Kind[kinds.At(x, z)])};
    };
    for (int32_t x = 0; x < n; ++x)
        for (int32_t z = 0; z < n; ++z) {
            const Corner c1 = corner(x, z), c2 = corner(x + 1, z), c3 = corner(x, z + 1),
                         c4 = corner(x + 1, z + 1);
            const int32_t split =
                QuadSplit(c1.Cell->Height, c2.Cell->Height, c3.Cell->Height, c4.Cell->Height);
            if (split == 1 || split == 4) {
                AddTriangle(c3, c2, c1);
                AddTriangle(c4, c2, c3);
            } else {
                AddTriangle(c1, c3, c4);
                AddTriangle(c2, c1, c4);
            }
        }
    AdvanceProgressForRows(n - 1, 64);
}

} // namespace

void BuildMapGrid() {
    const int32_t n = GridSize();
    Blocks64 = n / 64;
    Blocks16 = n / 16;
    Blocks64Squared = Blocks64 * Blocks64;
    Blocks16Squared = Blocks16 * Blocks16;
    // The cells of the map's (N + 1) x (N + 1) points, all zero; the landscape holds at least as many.
    SizeMapCells(n);
    if (LandscapeStride() <= n)
        SizeLandscape(n);
    cellBase = MapCells();
    cellRow = static_cast<size_t>(MapCellStride());
    landBase = LandscapeVertices();
    landRow = static_cast<size_t>(LandscapeStride());
    kinds.Size(n);

    // The points in memory order, then the layer reductions in visiting order (z, then x), each seeing
    // the grid as it stood at the point's turn.
    for (int32_t x = 0; x <= n; ++x) {
        for (int32_t z = 0; z <= n; ++z)
            BuildPoint(x, z, x > 0 && x < n && z > 0 && z < n);
        if (x >= 1)
            RaiseRow(x - 1, n);
    }
    RaiseRow(n, n);
    for (int32_t z = 0; z <= n; ++z) {
        for (int32_t x = 0; x <= n; ++x) {
            if (kinds.ThreeLayers[kinds.At(z, x)] == 0)
                continue;
            TMapCell& c = At(x, z);
            if (ReduceLayers(x, z, n, c)) {
                c.LayerKey = LayerKeyOf(c);
                c.TerrainCost = TerrainCostOf(kinds.Param[kinds.At(x, z)], kinds.Kind[kinds.At(x, z)], c);
            }
        }
        if (z % 16 == 0)
            CampaignView.AdvanceLoadProgress();
    }

    for (int32_t t = 1; t <= MapTrees.Count; ++t) {
        TMapTree& tree = MapTrees[t];
        if (tree.TreeType < 1 || tree.TreeType > TreeKindCount)
            continue;
        RepairVariant(TMapModelGroup::Trees, tree.TreeType, tree.Variant);
        int32_t x = 0, z = 0;
        if (RoundedPoint(tree.X, tree.Z, x, z))
            At(x, z).Tree = static_cast<uint16_t>(t);
        tree.Block = GetBlock16Index(tree.X, tree.Z);
    }

    static TreeCounts counts;
    counts.Count(n);
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            const size_t at = static_cast<size_t>(x) * static_cast<size_t>(n + 1) + static_cast<size_t>(z);
            TMapCell& c = At(x, z);
            c.PlaceKind = PlaceKindOf(kinds.Kind[kinds.At(x, z)], c, counts.Leaf[at], counts.Conifer[at]);
        }
    AdvanceProgressForRows(n, 32);

    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        TMapBuilding& building = MapBuildings[b];
        if (building.ModelType < 1 || building.ModelType > BuildingKindCount)
            continue;
        RepairVariant(TMapModelGroup::Buildings, building.ModelType, building.ModelVariant);
        int32_t x = 0, z = 0;
        if (RoundedPoint(building.X, building.Z, x, z))
            At(x, z).Building = static_cast<uint16_t>(b);
    }
    for (int32_t o = 1; o <= MapObjects.Count; ++o) {
        TMapObject& object = MapObjects[o];
        if (object.ObjectType < 1 || object.ObjectType > ObjectKindCount)
            continue;
        RepairVariant(TMapModelGroup::Objects, object.ObjectType, object.Variant);
        int32_t x = 0, z = 0;
        if (RoundedPoint(object.X, object.Z, x, z))
            At(x, z).MapObject = static_cast<uint16_t>(o);
    }

    BuildTriangles(n);
}

void ResetMapGrid() {
    Blocks16 = Blocks64 = Blocks16Squared = Blocks64Squared = 0;
    landBase = nullptr;
    landRow = 0;
    cellBase = nullptr;
    cellRow = 0;
    kinds = PointKinds{};
}
