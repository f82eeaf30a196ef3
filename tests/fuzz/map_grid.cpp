// Fuzz target of the map grid: a small landscape (N 16..64), trees, buildings and objects made from the
// bytes (positions off the map, odd kinds and variants, any heights and weights), the loaded model tables
// with their decks and a footprint picture from the bytes too; the grid is built, its path costs rebuilt
// whole and by blocks, and every query asked at positions from the bytes. The grid must stay within its
// tables.
#include "game/mapview/map_grid.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_view_seams.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Aborts in every build, where assert would vanish under NDEBUG, so a broken rule always ends the
// run on the input that broke it.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads the bytes in a cycle (zeros when there are none).
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The empty case is tested first because a modulo by zero is undefined. With three bytes the
    // fourth call returns the first one again, so even a tiny input fills the whole world.
    uint8_t Byte() { return size_ == 0 ? 0 : data_[at_++ % size_]; }
    uint16_t Word() {
        const uint16_t low = Byte();
        // Low byte first: 0x34 then 0x12 give 0x1234.
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    int32_t Int() {
        const uint32_t low = Word();
        // The high word is widened to unsigned before the shift, as shifting a promoted int could
        // overflow from 0x8000 on.
        return static_cast<int32_t>(low | static_cast<uint32_t>(Word()) << 16);
    }
    // Mostly a position around the map, sometimes any float at all.
    float Coordinate(int32_t n) {
        const uint8_t mode = Byte();
        // Quarter steps from -8 up to n - 0.25: with n = 16 the modulo is 96, so the largest value
        // is 95 / 4 - 8 = 15.75.
        if (mode < 200)
            return static_cast<float>(Word() % (4 * (n + 8))) / 4.0f - 8.0f;
        // Raw bits also give NaN, infinities and huge values; memcpy copies them without breaking
        // the aliasing rules.
        float f = 0;
        const int32_t bits = Int();
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::vector<uint16_t> texels; // the picture's values, picked by position
// MakeWorld fills 120 values from -4 to 4. Entry 0 decides whether models load at all, and the
// groups read from offsets 40, 80 and 120, the last wrapping to entries 1 to 6.
std::vector<int32_t> modelCounts;
std::vector<uint8_t> collisionOnly;
std::vector<TVector3> deck;

class BytePicture final : public TFootprintPicture {
public:
    void Render() override {}
    uint16_t Texel(int32_t u, int32_t v) const override {
        if (texels.empty() || u < 0 || v < 0 || u >= Size || v >= Size)
            return 0;
        // The same position gives the same value until the next input, as a picture would: with 4
        // texels, (1, 2) gives 31 + 34 = 65, so entry 1.
        return texels[static_cast<size_t>(u * 31 + v * 17) % texels.size()];
    }
    void Release() override {}
};
BytePicture picture;

// The landscape's model tables as loaded, from the counts of the bytes (a negative count of the first:
// not loaded at all): every model gets its Collision-only flag from the bytes and the deck.
void LoadModelTables() {
    // Comes before the early return, so that an input without models doesn't inherit those of the
    // input before.
    ResetLandscapeResources();
    if (modelCounts[0] < 0)
        return;
    const std::pair<TModelGroup*, int32_t> groups[] = {
        {&BuildingModels, 32}, {&TreeModels, 13}, {&ObjectModels, 6}};
    for (size_t g = 0; g < std::size(groups); ++g) {
        TModelGroup& models = *groups[g].first;
        models.Clear(groups[g].second);
        for (int32_t k = 1; k <= groups[g].second; ++k) {
            const int32_t count =
                std::max(0, modelCounts[((g + 1) * 40 + static_cast<size_t>(k)) % modelCounts.size()]);
            // The start is the current end of Models, so it must be taken before the loop below
            // appends. With 5 models present and a count of 3 the kind holds {5, 3} and the next
            // one starts at 8.
            models.Kinds[static_cast<size_t>(k)] = {static_cast<int32_t>(models.Models.size()), count};
            for (int32_t m = 0; m < count; ++m) {
                TMapModel model;
                model.CollisionOnly = collisionOnly[models.Models.size() % collisionOnly.size()] != 0;
                model.EnterVertices = deck;
                models.Models.push_back(model);
            }
        }
        // One less than the size, which is the index of the last model.
        models.Total = static_cast<int32_t>(models.Models.size()) - 1;
    }
}

void MakeWorld(Bytes& in) {
    ClearScenarioTables();
    const int32_t n = 16 + in.Byte() % 49;
    MapInitData.MapSize = n;
    MapInitData.KindThreshold = in.Byte();
    MapInitData.RidgeLevel = static_cast<float>(static_cast<int16_t>(in.Word())) / 100.0f;
    // Both bounds are inclusive: a map of n squares has n + 1 vertices a side, 289 for n = 16.
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            TLandscapeVertex& v = LandscapeAt(x, z);
            v.Height = static_cast<int16_t>(in.Word());
            v.TerrainKind = static_cast<TTerrainKind>(in.Byte() % 16);
            v.KindParam = in.Byte();
            // Draws may hit the same slot, where the last weight wins, so a vertex can end up with
            // fewer than four new weights.
            for (int k = 0; k < 4; ++k)
                v.TextureWeights[in.Byte() % TextureKindCount] = in.Byte();
            v.WaterLevel = static_cast<int16_t>(in.Word());
        }
    MapTrees.Reset(in.Byte() % 64);
    for (int32_t t = 1; t <= MapTrees.Count; ++t) {
        TMapTree& tree = MapTrees[t];
        tree.X = in.Coordinate(n);
        tree.Z = in.Coordinate(n);
        // The remainder keeps the sign, giving -15 to 15, while LoadModelTables fills tree kinds 1
        // to 13 only.
        tree.TreeType = static_cast<int8_t>(in.Byte()) % 16;
        tree.Variant = static_cast<int8_t>(in.Byte());
    }
    const int32_t buildings = in.Byte() % 12;
    // Both tables get the same count because the loop below indexes them with the same b.
    MapBuildings.Reset(buildings);
    MapBuildingTexts.Reset(buildings);
    for (int32_t b = 1; b <= buildings; ++b) {
        TMapBuilding& building = MapBuildings[b];
        building.X = in.Coordinate(n);
        building.Z = in.Coordinate(n);
        building.Y = static_cast<float>(static_cast<int8_t>(in.Byte()));
        building.Scale = static_cast<float>(in.Byte() % 8) / 2.0f;
        building.Yaw = static_cast<float>(in.Byte()) / 40.0f;
        // A quarter of the byte values force kind 31, which would otherwise be rare. The rest give
        // -39 to 39, past both ends of the 32 loaded kinds.
        building.ModelType = in.Byte() % 4 == 0 ? 31 : static_cast<int8_t>(in.Byte()) % 40;
        building.ModelVariant = static_cast<int8_t>(in.Byte());
        if (in.Byte() % 2 != 0)
            MapBuildingTexts[b].Title = u"Named";
    }
    MapObjects.Reset(in.Byte() % 12);
    for (int32_t o = 1; o <= MapObjects.Count; ++o) {
        TMapObject& object = MapObjects[o];
        object.X = in.Coordinate(n);
        object.Z = in.Coordinate(n);
        object.ObjectType = static_cast<int8_t>(in.Byte()) % 10;
        object.Variant = static_cast<int8_t>(in.Byte());
    }
    modelCounts.resize(120);
    for (int32_t& count : modelCounts)
        count = static_cast<int8_t>(in.Byte()) % 5;
    collisionOnly.resize(16);
    for (uint8_t& c : collisionOnly)
        c = in.Byte() % 2;
    deck.resize(in.Byte() % 6);
    // Braces evaluate from left to right, so the bytes go to x, y and z in that order.
    for (TVector3& v : deck)
        v = {static_cast<float>(static_cast<int8_t>(in.Byte())),
             static_cast<float>(static_cast<int8_t>(in.Byte())) / 8.0f,
             static_cast<float>(static_cast<int8_t>(in.Byte()))};
    // At least one value, so Texel has something to pick from.
    texels.resize(1 + in.Byte() % 32);
    for (uint16_t& t : texels) {
        // Narrow bands at 0, 3000 and 16384 get a share each, since plain random words would
        // seldom land in them.
        const uint8_t kind = in.Byte() % 5;
        t = kind == 0   ? 0
            : kind == 1 ? static_cast<uint16_t>(in.Byte() % 14)
            : kind == 2 ? static_cast<uint16_t>(16384 + in.Byte() % 14)
            : kind == 3 ? static_cast<uint16_t>(3000 + in.Byte() % 14)
                        : in.Word();
    }
    // Must stay last: it reads the counts, flags and deck filled just above.
    LoadModelTables();
}

// Runs after the whole rebuild and again after the block rebuild, so a partial update must keep
// the same rules as a full one.
void CheckGrid() {
    const int32_t n = MapInitData.MapSize;
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            const TMapCell& c = MapCellAt(x, z);
            // Checked before the loop below uses the count as its bound.
            Check(c.LayerCount >= 1 && c.LayerCount <= 3);
            int32_t weights = 0;
            for (int32_t k = 0; k < c.LayerCount; ++k) {
                Check(c.Layers[k].Texture >= 1 && c.Layers[k].Texture <= TextureKindCount);
                weights += c.Layers[k].Weight;
            }
            Check(weights <= 100);
            // The tables count from 1, so an index equal to Count is still valid.
            Check(c.Tree <= MapTrees.Count && c.Building <= MapBuildings.Count &&
                  c.MapObject <= MapObjects.Count);
            Check(c.CoverBuilding <= MapBuildings.Count);
            // A rebuild that renewed one cost without the other would show here.
            Check(c.PathCost == c.BasePathCost);
            Check(c.PlaceKind >= 1 && c.PlaceKind <= 13);
            // MakeWorld sets heights down to -32768, so the build has to raise the low ones.
            Check(LandscapeAt(x, z).Height >= -300);
        }
    // The grid holds the map's own cells, rows N + 1 apart, and nothing past them.
    Check(MapCellStride() == n + 1);
}

// Several results are dropped on purpose: those calls only have to finish without touching memory
// outside the tables.
void Ask(Bytes& in) {
    const int32_t n = MapInitData.MapSize;
    for (int q = 0; q < 24; ++q) {
        const TVector3 p{in.Coordinate(n), static_cast<float>(static_cast<int8_t>(in.Byte())),
                         in.Coordinate(n)};
        GetMapCellAt(p);
        // Gives -4999 to 4999, past both ends of the largest grid, which has 65 * 65 = 4225 cells.
        GetMapCellByIndex(in.Int() % 5000);
        const TVector3 t = GetTerrainPoint(p, in.Byte() % 2 != 0);
        // Comparisons with NaN are false, so this also demands a finite point for a NaN or
        // infinite position.
        Check(t.x >= 0 && t.x <= static_cast<float>(n) && t.z >= 0 && t.z <= static_cast<float>(n));
        GetGroundPoint(p, in.Byte() % 2 != 0);
        GetBridgeHeight(p, static_cast<int8_t>(in.Byte()) % 14);
        const int32_t split =
            ChooseQuadDiagonal(static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()));
        Check(split >= 0 && split <= 4);
        const int32_t block = GetBlock16Index(p.x, p.z);
        Check(block >= 0 && block <= Blocks16Squared);
        IsOffsetInMap(static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()), in.Byte() % 52,
                      in.Byte() % 5 - 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No fuzz::Halted is caught in this target, so a halt counts as a failure.
    fuzz::InstallHalt();
    Bytes in(data, size);
    MakeWorld(in);
    BuildMapGrid();
    RebuildTerrainBlocks({}, picture);
    CheckGrid();
    // Zero to three block numbers from -128 to 127, so negative and repeated ones occur; an empty
    // list repeats the call above.
    std::vector<int32_t> blocks(in.Byte() % 4);
    for (int32_t& k : blocks)
        k = static_cast<int8_t>(in.Byte());
    RebuildTerrainBlocks(blocks, picture);
    CheckGrid();
    Ask(in);
    ResetLandscapeResources();
    return 0;
}
