// The contents of the map scene "MAP": the scene meshes of the scenario's buildings, map objects,
// terrain and plant blocks, and one figure per army kept in step with the campaign (its model, the
// equipment of its first unit, its visibility and placement); the animations of animated buildings and
// objects; and taking it all down before the next scenario.
#pragma once

#include "game/arena/arena_models.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TMapSceneObjectCounts;
struct TPersonage;
class TGUI_Object;

// Scene-mesh numbers of "MAP" (-1 none). Per-record lists are indexed by the record number.
struct TMapSceneObjectLists {
    std::vector<std::vector<int32_t>> BuildingSceneMeshes; // per building 1..count, one per model part
    std::vector<std::vector<int32_t>> ObjectSceneMeshes;   // per map object 1..count
    std::vector<std::vector<int32_t>> ArmySceneMeshes;     // per army 0..count, the figure's scene mesh
    std::vector<std::vector<int32_t>> TreeSceneMeshes;     // per tree 1..count
    std::vector<std::vector<int32_t>> PointSceneMeshes;    // per map point 1..count
    std::vector<int32_t> PlacedObjectIds;
    std::vector<int32_t> WaterSceneMeshes, LandSceneMeshes, HillSceneMeshes;     // per 64-point block
    std::vector<int32_t> FoliageSceneMeshes, TrunkSceneMeshes, GrassSceneMeshes; // per plant block
    std::vector<int32_t> AnimatedSceneMeshes; // skinned building and object parts, in creation order
};
extern TMapSceneObjectLists MapSceneObjectLists;

// The render state of one army's figure.
struct TMapArmyGameRender {
    uint8_t UpdatePending = 0; // an update was asked for and is not done yet
    uint8_t Visible = 0;
    TPersRenderAnimationData Anim;
    std::string AnimationName; // "relax" or "walk"
    TGUI_Object* NamePlate = nullptr;
};
// Per army 0..count (SetMapArmyRenderCount).
extern std::vector<TMapArmyGameRender> MapArmyRenders;

enum class TMapModelOwner : uint8_t { Building, Object, Army };

// Resizes the per-record lists to count + 1 empty entries and empties the placed ids.
void ResizeMapSceneObjectLists(const TMapSceneObjectCounts& counts);

// The top of a building's model variant: the largest height of the bounding-box corners over all its
// meshes, times the default building scale (the building's own scale not applied); 0 without a model.
float BuildingModelHeight(int32_t building);
// The building's model stands in "MAP" (false when it could not be loaded or was removed).
bool BuildingModelShown(int32_t building);
void CreateMapObjects();
void CreateArmyObjects();
void AddMapObjectModels(TMapModelOwner what, int32_t index);
void CreateTerrainObjects(int32_t block);
void CreatePlantObjects(int32_t block);

// The figure angle of an army heading (radians x 10,000): turned by pi.
float MapArmyFigureAngle(int64_t heading);
void UpdateArmyModel(int32_t army);
// The equipment loader of the figures: a scene mesh of "MAP" for an item's mesh; its number.
int32_t AddArmyPartObject(int32_t item, int32_t mesh, int32_t army, std::string_view name);
void ReleaseArmyModel(int32_t army, bool deleteSceneMesh);
void ClearMapScene();
void ClearMapArmies(bool deleteSceneMeshes);
void SetMapArmyRenderCount(int32_t count);
// One animated part's step: animation number (its index mod the mesh's animations) at time + 3000 x
// its index, so that neighbouring animated objects run out of step.
struct TMapAnimationStep {
    int32_t SceneMesh = -1;
    int32_t Animation = 0;
    int32_t Time = 0;
};
std::vector<TMapAnimationStep> MapAnimationSteps(int32_t time);
// Advances the animated building and object parts to the game time (ms).
void AnimateMapObjects(int32_t time);
void SetObjectGroupVisible(int32_t object, bool visible);
// Selects the "MAIN" pass of "MAP" after a saved game's scene was rebuilt.
void SelectMainPass();

// Puts the procedures above into the campaign's seams (CampaignView, MapViewLink, SavedGameView).
void InstallMapSceneLinks();

void ResetMapScene();
