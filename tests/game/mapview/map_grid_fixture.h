// A small map in code for the map grid's tests: an N x N landscape (flat, height 0, every weight 0) with
// trees, buildings and objects set in the scenario tables, landscape model tables filled in code (none
// loaded until a test loads them), a hand-made footprint picture and the loading progress counted.
#pragma once

#include "game/campaign/campaign_seams.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_lighting.h"
#include "tests/support/fakes/map_view_fake.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

// A copy of a field of a packed record, for the checks (they take references).
template <class T> T Val(T value) {
    return value;
}

class MapGridTest : public ::testing::Test {
protected:
    static inline int32_t progress = 0;

    // The picture a test hands to RebuildTerrainBlocks in place of the scene's "MAP_INDEX" pass.
    HandMadePicture picture;

    void SetUp() override {
        ClearScenarioTables();
        ClearMapCells();
        ResetMapGrid();
        ResetCampaignSeams();
        CampaignView.AdvanceLoadProgress = [] { ++progress; };
        progress = 0;
        ResetLandscapeResources();
        MapModelScales = {};
        MapInitData.MapSize = 16;
    }
    void TearDown() override {
        ResetLandscapeResources();
        MapModelScales = {};
        ResetCampaignSeams();
        ClearScenarioTables();
        ClearMapCells();
        ResetMapGrid();
    }

    static int32_t N() { return MapInitData.MapSize; }
    static TLandscapeVertex& V(int32_t x, int32_t z) { return LandscapeAt(x, z); }
    static TMapCell& Cell(int32_t x, int32_t z) { return MapCellAt(x, z); }
    // Texture weights of a point by texture number (1..16); the others 0.
    static void Weights(int32_t x, int32_t z, std::initializer_list<std::pair<int32_t, int32_t>> weights) {
        TLandscapeVertex& v = V(x, z);
        std::fill(std::begin(v.TextureWeights), std::end(v.TextureWeights), uint8_t{0});
        for (const auto& [texture, weight] : weights)
            v.TextureWeights[texture - 1] = static_cast<uint8_t>(weight);
    }
    // Every point of the map gets the kind, the slope angle and the weights.
    static void Ground(TTerrainKind kind, uint8_t kindParam,
                       std::initializer_list<std::pair<int32_t, int32_t>> weights) {
        for (int32_t x = 0; x <= N(); ++x)
            for (int32_t z = 0; z <= N(); ++z) {
                V(x, z).TerrainKind = kind;
                V(x, z).KindParam = kindParam;
                Weights(x, z, weights);
            }
    }
    static TMapTree Tree(float x, float z, int32_t kind, int32_t variant = 0) {
        TMapTree t;
        t.X = x;
        t.Z = z;
        t.TreeType = kind;
        t.Variant = variant;
        return t;
    }
    static void SetTrees(const std::vector<TMapTree>& trees) {
        MapTrees.Reset(static_cast<int32_t>(trees.size()));
        for (size_t i = 0; i < trees.size(); ++i)
            MapTrees[static_cast<int32_t>(i) + 1] = trees[i];
    }
    // Buildings of the model kinds at the points; names give their first text.
    struct BuildingAt {
        float X, Z;
        int32_t Kind;
        const char16_t* Name = u"";
        float Scale = 2; // x 0.5: one model unit is one world unit
        float Y = 0;
    };
    static void SetBuildings(const std::vector<BuildingAt>& buildings) {
        MapBuildings.Reset(static_cast<int32_t>(buildings.size()));
        MapBuildingTexts.Reset(static_cast<int32_t>(buildings.size()));
        for (size_t i = 0; i < buildings.size(); ++i) {
            TMapBuilding& b = MapBuildings[static_cast<int32_t>(i) + 1];
            b.X = buildings[i].X;
            b.Y = buildings[i].Y;
            b.Z = buildings[i].Z;
            b.ModelType = buildings[i].Kind;
            b.Scale = buildings[i].Scale;
            MapBuildingTexts[static_cast<int32_t>(i) + 1].Title = buildings[i].Name;
        }
    }
    // The landscape's model tables as loaded: every kind of the three groups without models, but for the
    // (group, kind, count) given.
    static void
    LoadModelTables(std::initializer_list<std::tuple<TMapModelGroup, int32_t, int32_t>> counts = {}) {
        BuildingModels.Clear(32);
        TreeModels.Clear(13);
        ObjectModels.Clear(6);
        for (const auto& [group, kind, count] : counts) {
            TModelGroup& models = group == TMapModelGroup::Buildings ? BuildingModels
                                  : group == TMapModelGroup::Trees   ? TreeModels
                                                                     : ObjectModels;
            models.Kinds.at(static_cast<size_t>(kind)) = {static_cast<int32_t>(models.Models.size()), count};
            models.Models.resize(models.Models.size() + static_cast<size_t>(count));
            models.Total = static_cast<int32_t>(models.Models.size()) - 1;
        }
    }
    // The loaded model of building b's kind and variant, made (with the tables loaded) when it is missing.
    static TMapModel& BuildingModelOf(int32_t b) {
        if (BuildingModels.Kinds.empty())
            LoadModelTables();
        const TMapBuilding& building = MapBuildings[b];
        TModelKind& kind = BuildingModels.Kinds.at(static_cast<size_t>(building.ModelType));
        if (building.ModelVariant >= kind.Count) {
            kind = {static_cast<int32_t>(BuildingModels.Models.size()), building.ModelVariant + 1};
            BuildingModels.Models.resize(BuildingModels.Models.size() + static_cast<size_t>(kind.Count));
            BuildingModels.Total = static_cast<int32_t>(BuildingModels.Models.size()) - 1;
        }
        return BuildingModels.Models.at(static_cast<size_t>(kind.First + building.ModelVariant));
    }
    static void SetObjects(const std::vector<std::pair<std::pair<float, float>, int32_t>>& objects) {
        MapObjects.Reset(static_cast<int32_t>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i) {
            TMapObject& o = MapObjects[static_cast<int32_t>(i) + 1];
            o.X = objects[i].first.first;
            o.Z = objects[i].first.second;
            o.ObjectType = objects[i].second;
        }
    }
};
