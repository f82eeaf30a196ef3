// RebuildTerrainBlocks: the path costs of the map grid from the terrain, the vegetation and the rendered
// footprints of buildings and objects.
#include "game/campaign/campaign_seams.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_view_seams.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <climits>

namespace {

struct Range {
    int32_t X0, X1, Z0, Z1;
};

// Starts the range's points again from the terrain's own cost, wiping what earlier steps left
// there. It must run before vegetation and footprints, which build on the cost they find.
void ResetCosts(const Range& r) {
    for (int32_t x = r.X0; x <= r.X1; ++x)
        for (int32_t z = r.Z0; z <= r.Z1; ++z) {
            TMapCell& c = GridCell(x, z);
            c.CoverBuilding = 0;
            // Cost 0 means blocked. Terrain costs 0 and 1 both give it; from 2 up the terrain cost
            // is taken as it is.
            c.BasePathCost = c.TerrainCost > 1 ? c.TerrainCost : 0;
            c.PathCost = c.BasePathCost;
        }
}

// The limit is tested before the addition and does not cap the result: AddTwoBelow6 turns 5 into 7
// and leaves 6 alone, AddTwoBelow8 turns 7 into 9.
enum class Change { Block, AddTwoBelow6, AddOneBelow7, AddTwoBelow8, AddOneBelow8 };

// Changes the points that the GridOffsets entries from "from" through "to" reach from (x, z),
// skipping those off the map.
void ChangeCost(int32_t x, int32_t z, int32_t from, int32_t to, Change change) {
    for (int32_t e = from; e <= to; ++e) {
        if (!IsOffsetInMap(x, z, e, 1))
            continue;
        TMapCell& c = GridCell(x + GridOffsets[e].Dx, z + GridOffsets[e].Dz);
        uint8_t& cost = c.BasePathCost;
        // A blocked point stays blocked: no addition may turn 0 into a passable cost, so a
        // blocking tree wins over its neighbours in whatever order they come.
        if (cost != 0) {
            switch (change) {
            case Change::Block:
                cost = 0;
                break;
            case Change::AddTwoBelow6:
                cost = static_cast<uint8_t>(cost < 6 ? cost + 2 : cost);
                break;
            case Change::AddOneBelow7:
                cost = static_cast<uint8_t>(cost < 7 ? cost + 1 : cost);
                break;
            case Change::AddTwoBelow8:
                cost = static_cast<uint8_t>(cost < 8 ? cost + 2 : cost);
                break;
            case Change::AddOneBelow8:
                cost = static_cast<uint8_t>(cost < 8 ? cost + 1 : cost);
                break;
            }
        }
        c.PathCost = cost;
    }
}

// What a tree of a kind does to the path costs around its point.
void ApplyVegetation(int32_t x, int32_t z, int32_t kind) {
    switch (static_cast<TTreeKind>(kind)) {
    case TTreeKind::Bush:
        ChangeCost(x, z, 0, 4, Change::Block);
        break;
    case TTreeKind::Hummock:
    case TTreeKind::Flowers:
    case TTreeKind::Grass:
        ChangeCost(x, z, 0, 0, Change::AddTwoBelow6);
        ChangeCost(x, z, 1, 8, Change::AddOneBelow7);
        break;
    case TTreeKind::Stump:
        ChangeCost(x, z, 0, 0, Change::Block);
        break;
    default:
        ChangeCost(x, z, 0, 8, Change::Block);
        ChangeCost(x, z, 9, 20, Change::AddTwoBelow8);
        ChangeCost(x, z, 21, 24, Change::AddOneBelow8);
        break;
    }
}

bool NamedBuilding(int32_t b) {
    return b <= MapBuildingTexts.Count && !MapBuildingTexts[b].Title.empty();
}

// The footprint rule of point (x, z): its four texels of the picture decide whether a building covers it
// (and which), whether the cover is walkable, and whether an object touches it.
void ApplyFootprint(const TFootprintPicture& picture, int32_t n, int32_t x, int32_t z) {
    bool covered = true, walkable = true, touchesObject = false;
    int32_t b = 0;
    for (int32_t i = 0; i <= 1; ++i)
        for (int32_t j = 0; j <= 1; ++j) {
            // The picture has two texels per grid step, and its second coordinate runs against z:
            // with n = 128, point (3, 5) reads texels 6 and 7 by 246 and 247.
            const int32_t h = picture.Texel(2 * x + i, 2 * (n - z) + j);
            covered = covered && ((h >= 1 && h < ObjectPickBase) || h > EnterPickBase);
            walkable = walkable && h > EnterPickBase;
            touchesObject = touchesObject || (h > ObjectPickBase && h < 6000);
            // The last texel read, i = 1 and j = 1, decides the number when the four differ.
            b = h > EnterPickBase ? h - EnterPickBase : h;
        }
    // A number that names no building is no cover.
    covered = covered && BuildingOf(b) != nullptr;
    const bool bridge = covered && IsBridge(b);
    // A bridge no higher than the ground is no cover here; the point then keeps its cost unless an
    // object touches it.
    if (bridge) {
        const TVector3 ground = GetTerrainPoint({static_cast<float>(x), 0, static_cast<float>(z)}, false);
        if (!(GetBridgeHeight(ground, b).y > ground.y))
            covered = walkable = false;
    }
    TMapCell& c = GridCell(x, z);
    if (covered) {
        c.CoverBuilding = static_cast<uint16_t>(b);
        if (NamedBuilding(b) || bridge) {
            // The sum is held at 255 because a byte would wrap 254 + 2 to 0, which means blocked.
            // A cost already 0 becomes 2, so such cover reopens a point blocked before.
            if (BuildingCollisionOnly(b) || walkable)
                c.BasePathCost = static_cast<uint8_t>(std::min(c.BasePathCost + 2, 255));
            else
                c.BasePathCost = 0;
        } else {
            c.BasePathCost = 0;
        }
        // A walkable bridge costs 4 whatever lies beneath it, replacing the sum above.
        if (bridge && walkable)
            c.BasePathCost = 4;
    } else if (touchesObject) {
        c.BasePathCost = 0;
    }
    c.PathCost = c.BasePathCost;
}

void ApplyFootprints(const TFootprintPicture& picture, int32_t n, const Range& r, bool countProgress) {
    for (int32_t z = r.Z0; z <= r.Z1; ++z) {
        for (int32_t x = r.X0; x <= r.X1; ++x)
            ApplyFootprint(picture, n, x, z);
        // One step for every 64th row: with n = 256, rows 1 to 255 report three.
        if (countProgress && z % 64 == 0)
            CampaignView.AdvanceLoadProgress();
    }
}

// Every queued device resource created, so that every building mesh is in the picture.
void CreateQueuedResources() {
    if (MainRender == nullptr)
        return;
    while (!MainRender->IsDeferredQueueEmpty())
        MainRender->ProcessDeferred(INT32_MAX);
}

} // namespace

void RebuildTerrainBlocks(const std::vector<int32_t>& blocks) {
    RebuildTerrainBlocks(blocks, MapFootprintPicture());
}

// An empty list rebuilds the whole map, otherwise only the listed blocks. Order matters: terrain
// costs, vegetation, then footprints, which can override both, and objects last, since they look
// at CoverBuilding.
void RebuildTerrainBlocks(const std::vector<int32_t>& blocks, TFootprintPicture& picture) {
    const int32_t n = GridSize();
    RunOnMainThread([&picture] {
        CreateQueuedResources();
        picture.Render();
    });
    if (blocks.empty()) {
        CampaignView.AdvanceLoadProgress();
        ResetCosts({0, n, 0, n});
        CampaignView.AdvanceLoadProgress();
        for (int32_t t = 1; t <= MapTrees.Count; ++t) {
            const TMapTree& tree = MapTrees[t];
            int32_t x = 0, z = 0;
            if (tree.TreeType >= 1 && tree.TreeType <= TreeKindCount && RoundedPoint(tree.X, tree.Z, x, z))
                ApplyVegetation(x, z, tree.TreeType);
        }
        ApplyFootprints(picture, n, {1, n - 1, 1, n - 1}, true);
    } else {
        for (int32_t k : blocks) {
            if (k < 1 || k > Blocks64Squared)
                continue;
            // Blocks are numbered from 1 with z running fastest. With Blocks64 = 4 and n = 256,
            // block 6 gives x = z = 63 and the range 63 to 127; the clipping below keeps the map's
            // edge points out.
            const int32_t x = (k - 1) / Blocks64 * 64 - 1, z = (k - 1) % Blocks64 * 64 - 1;
            const Range r{std::max(x, 1), std::min(x + 64, n - 1), std::max(z, 1), std::min(z + 64, n - 1)};
            ResetCosts(r);
            for (int32_t px = r.X0; px <= r.X1; ++px)
                for (int32_t pz = r.Z0; pz <= r.Z1; ++pz)
                    if (const uint16_t t = GridCell(px, pz).Tree; t != 0 && t <= MapTrees.Count)
                        ApplyVegetation(px, pz, MapTrees[t].TreeType);
            ApplyFootprints(picture, n, r, false);
        }
    }
    // The texels have all been read by now; the object pass needs only the grid.
    RunOnMainThread([&picture] { picture.Release(); });
    for (int32_t o = 1; o <= MapObjects.Count; ++o) {
        const TMapObject& object = MapObjects[o];
        int32_t x = 0, z = 0;
        if (object.ObjectType < 1 || object.ObjectType > ObjectKindCount ||
            !RoundedPoint(object.X, object.Z, x, z))
            continue;
        TMapCell& c = GridCell(x, z);
        // An object on a covered point leaves the building's cost standing, so a walkable floor
        // stays passable.
        if (c.CoverBuilding == 0)
            c.BasePathCost = c.PathCost = 0;
    }
    if (blocks.empty())
        CampaignView.AdvanceLoadProgress();
}
