/*
 * Keeps the "MAP" scene's meshes in step with the campaign's buildings, objects, terrain blocks
 * and armies. Creation looks up a loaded model or block mesh, adds it to the scene, has
 * CreateMapSceneObject set it up for its kind, and notes the slot in MapSceneObjectLists or
 * MapArmyRenders; later updates, hiding and deletion find the mesh through those notes. Armies are
 * revisited by UpdateArmyModel, which rebuilds a figure only when its type or equipment differs.
 * Clearing works from the same notes, so slots must be deleted before a list is dropped.
 * InstallMapSceneLinks hands these functions to the campaign, map view and saved-game code.
 */
#include "game/mapview/map_scene.h"

#include "engine/game_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/map_screen_flags.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Block and army lists are indexed directly by number, and a slot of -1 means no scene mesh.
// AnimatedSceneMeshes is instead a plain sequence, where the position decides an entry's animation
// and time offset.
TMapSceneObjectLists MapSceneObjectLists;
// Shares its index with MapArmies and ArmyUnits, but is sized separately by SetMapArmyRenderCount,
// so each function checks its bounds on its own.
std::vector<TMapArmyGameRender> MapArmyRenders;

namespace {

constexpr std::string_view SceneName = "MAP";
constexpr std::string_view MapInitCaption = "Game map init";

// Null until both the renderer and the map scene exist; callers take that as nothing to draw. The
// pointer is fetched anew by each function rather than stored.
T3D_Scene* Scene() {
    return MainRender != nullptr && MapScene >= 0 ? MainRender->Scene_Get(MapScene) : nullptr;
}

// Pads with zeros but never cuts: "Building", 7 and 3 digits give "Building007", while 1234 with 3
// digits keeps all four. With the widths used here, 16 characters hold any 32-bit number with its
// sign.
std::string Numbered(std::string_view prefix, int32_t number, int32_t digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(digits), static_cast<int>(number));
    return std::string(prefix) + buffer;
}

// The index must not be negative, as it is cast to an unsigned size. The returned reference ends
// with the next growth of the same list, so use it before growing that list again.
template <class T> T& Grown(std::vector<T>& list, int32_t index, const T& fill = T{}) {
    if (list.size() <= static_cast<size_t>(index))
        list.resize(static_cast<size_t>(index) + 1, fill);
    return list[static_cast<size_t>(index)];
}

// The slot is passed by reference and becomes -1 even when there is no scene, so a repeated call
// does not delete whatever later takes that number.
void DeleteSceneMesh(T3D_Scene* scene, int32_t& slot) {
    if (scene != nullptr && slot >= 0)
        scene->DeleteMesh(slot);
    slot = -1;
}

// Leaves the list empty, for lists that hold the parts of one model, where positions carry no
// meaning between builds.
void DeleteAll(T3D_Scene* scene, std::vector<int32_t>& slots) {
    for (int32_t& slot : slots)
        DeleteSceneMesh(scene, slot);
    slots.clear();
}

// Unlike DeleteAll, keeps the list's length: the position is the block number, and the entries
// stay as -1 for the next map to fill.
void DeleteEach(T3D_Scene* scene, std::vector<int32_t>& slots) {
    for (int32_t& slot : slots)
        DeleteSceneMesh(scene, slot);
}

// In these lists 0 marks a block without a mesh, so entries are reset to 0 rather than -1, and the
// length stays.
void DeleteRendererMeshes(std::vector<int32_t>& meshes) {
    for (int32_t& mesh : meshes) {
        if (mesh > 0 && MainRender != nullptr)
            MainRender->Mesh_Delete(mesh);
        mesh = 0;
    }
}

// The "MAIN" pass rendered once (on the main thread), which prepares new scene meshes.
void RenderMainPassOnce() {
    if (Scene() == nullptr)
        return;
    // The job looks the scene up again on the main thread instead of carrying over the pointer
    // tested above.
    RunOnMainThread([] {
        if (T3D_Scene* scene = Scene())
            scene->RenderPassByName("MAIN");
    });
}

void Progress() {
    if (CampaignView.AdvanceLoadProgress != nullptr)
        CampaignView.AdvanceLoadProgress();
}

void ShowBox(std::string_view text) {
    if (CampaignView.ShowMessageBox != nullptr)
        CampaignView.ShowMessageBox(text, MapInitCaption);
}

// Adds one model's parts as scene meshes named prefix + index (+ "-" + part), the parts following
// part 0; answers the scene meshes.
std::vector<int32_t> AddModelParts(T3D_Scene& scene, const TMapModel& model, std::string_view prefix,
                                   int32_t index, int32_t kind) {
    std::vector<int32_t> slots;
    const std::string base = Numbered(prefix, index, 3);
    for (size_t p = 0; p < model.Meshes.size(); ++p) {
        const std::string name = p == 0 ? base : base + "-" + std::to_string(p);
        const int32_t slot = scene.AddMesh(model.Meshes[p], name);
        slots.push_back(slot);
        // Every further part hangs on part 0, which is why the callers set a position and rotation
        // only on the first slot of the returned list.
        if (p > 0)
            if (T3D_SceneMesh* root = scene.GetMesh(slots.front()))
                root->AttachToBone(slot, "");
    }
    for (int32_t slot : slots) {
        CreateMapSceneObject(SceneName, slot, kind, "", index);
        const T3D_SceneMesh* part = scene.GetMesh(slot);
        const T3D_Mesh* mesh = part != nullptr ? part->GetMesh() : nullptr;
        // Skinned parts are remembered here for MapAnimationSteps; rigid ones need no work per
        // frame.
        if (mesh != nullptr && mesh->Format == MESH_SKINNED)
            MapSceneObjectLists.AnimatedSceneMeshes.push_back(slot);
    }
    return slots;
}

void AddBuildingModels(int32_t i) {
    // Buildings are numbered from 1 to Count inclusive; 0 is not a building.
    if (i < 1 || i > MapBuildings.Count)
        return;
    const TMapBuilding& b = MapBuildings[i];
    const TMapModel* model = BuildingModels.Model(b.ModelType, b.ModelVariant);
    if (model == nullptr || model->Meshes.empty()) {
        ShowBox("Building in map not found in game resource!");
        return;
    }
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    std::vector<int32_t>& list = Grown(MapSceneObjectLists.BuildingSceneMeshes, i);
    // The old parts go only after the new model and the scene are known to exist. Adding the same
    // building again thus replaces its meshes instead of doubling them, and a missing model leaves
    // the old ones standing.
    DeleteAll(scene, list);
    list = AddModelParts(*scene, *model, "Building", i, mokBuilding);
    if (T3D_SceneMesh* root = scene->GetMesh(list.front())) {
        root->ResetMatrix();
        root->Rotate(1, b.Yaw);
        // The building's own scale is multiplied by the common one: 1.5 with a common factor of
        // 0.2 gives 0.3.
        root->Scale(b.Scale * MapModelScales.Building);
        root->TranslateXYZ(b.X, b.Y, b.Z);
    }
}

void AddObjectModels(int32_t j) {
    if (j < 1 || j > MapObjects.Count)
        return;
    const TMapObject& o = MapObjects[j];
    const TMapModel* model = ObjectModels.Model(o.ObjectType, o.Variant);
    if (model == nullptr || model->Meshes.empty()) {
        ShowBox("Object in map not found in game resource!");
        return;
    }
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    std::vector<int32_t>& list = Grown(MapSceneObjectLists.ObjectSceneMeshes, j);
    DeleteAll(scene, list);
    list = AddModelParts(*scene, *model, "Object", j, mokObject);
    if (T3D_SceneMesh* root = scene->GetMesh(list.front())) {
        root->ResetMatrix();
        // Both tilts are applied before the yaw; rotations do not commute, so another order would
        // lean the object in a different direction.
        root->Rotate(0, o.TiltX);
        root->Rotate(2, o.TiltZ);
        root->Rotate(1, o.Yaw);
        root->Scale(o.Scale * MapModelScales.Object);
        root->TranslateXYZ(o.X, o.Y, o.Z);
    }
}

// Tests both arrays because FigureType and UpdateArmyModel then index them without further checks.
bool ArmyExists(int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < MapArmies.size() && static_cast<size_t>(a) < ArmyUnits.size();
}

// The map figure type of the army's first unit; 0 when it has none.
int32_t FigureType(int32_t a) {
    const int32_t type = ArmyUnits[static_cast<size_t>(a)][0].Index;
    if (type < 1 || type > UnitTypeCount)
        return 0;
    // A table entry outside 1 to UnitTypeCount means no substitute, and the unit's own type serves
    // as the figure: type 12 with an entry of 0 answers 12.
    const int32_t figure = MapFigureType[type];
    return figure >= 1 && figure <= UnitTypeCount ? figure : type;
}

// Answers -1 both for a figure beyond the list and for one whose entry is still -1;
// UpdateArmyModel reads either as a model it has to load.
int32_t FigureMesh(int32_t figure) {
    return figure >= 1 && static_cast<size_t>(figure) < UnitMapModels.size()
               ? UnitMapModels[static_cast<size_t>(figure)]
               : -1;
}

// Shows or hides one scene mesh. The passes recompute Visible from the view on every preparation, so a
// hidden mesh must also lose its geometry there (HasGeometry), or it is drawn again.
void ShowSceneMesh(T3D_SceneMesh* part, bool visible) {
    if (part == nullptr)
        return;
    const T3D_Mesh* mesh = part->GetMesh();
    part->Visible = visible ? 1 : 0;
    part->HasGeometry = visible && mesh != nullptr && mesh->VertexCount > 0 ? 1 : 0;
}

// Weapons and other equipment are scene meshes of their own, so they must be switched along with
// the body or they would stay hanging in the air.
void ShowFigure(T3D_Scene* scene, TMapArmyGameRender& r, bool visible) {
    if (scene == nullptr)
        return;
    ShowSceneMesh(scene->GetMesh(r.Anim.SceneMesh), visible);
    for (const TWeaponData& slot : r.Anim.Slots)
        ShowSceneMesh(scene->GetMesh(slot.SceneMesh), visible);
}

int32_t EquipmentLoader(int32_t item, int32_t itemMesh, int32_t pickCode, std::string_view name) {
    return AddArmyPartObject(item, itemMesh, pickCode, name);
}

void ResetRenderEntry(TMapArmyGameRender& r) {
    r.AnimationName.clear();
    // The name plate widget belongs to the map screen: the entry only forgets it.
    r.NamePlate = nullptr;
    ResetPersRenderAnimation(r.Anim);
}

} // namespace

// A recorded slot is not enough: the first part must still be found in the scene.
bool BuildingModelShown(int32_t building) {
    const auto& lists = MapSceneObjectLists.BuildingSceneMeshes;
    if (building < 1 || static_cast<size_t>(building) >= lists.size() ||
        lists[static_cast<size_t>(building)].empty())
        return false;
    T3D_Scene* scene = Scene();
    return scene != nullptr && scene->GetMesh(lists[static_cast<size_t>(building)].front()) != nullptr;
}

float BuildingModelHeight(int32_t building) {
    if (building < 1 || building > MapBuildings.Count || MainRender == nullptr)
        return 0;
    const TMapBuilding& b = MapBuildings[building];
    const TMapModel* model = BuildingModels.Model(b.ModelType, b.ModelVariant);
    if (model == nullptr)
        return 0;
    // The flag lets the first corner set the maximum. Starting from 0 alone would be wrong for a
    // model wholly below its origin: corners at -3 and -1 must give -1, not 0.
    bool any = false;
    float top = 0;
    for (const int32_t index : model->Meshes) {
        const T3D_Mesh* mesh = MainRender->Mesh_Get(index);
        if (mesh == nullptr)
            continue;
        for (const T3D_MeshBox& box : mesh->Boxes)
            for (const TVector3& corner : box.Corners) {
                top = any ? std::max(top, corner.y) : corner.y;
                any = true;
            }
    }
    return top * MapModelScales.Building;
}

void ResizeMapSceneObjectLists(const TMapSceneObjectCounts& counts) {
    TMapSceneObjectLists& l = MapSceneObjectLists;
    // One extra entry makes the numbers 1 to count valid indices: 3 buildings give 4 lists, and a
    // negative count gives one. The old slots are dropped without deleting their scene meshes, so
    // the scene must be cleared beforehand.
    auto size = [](std::vector<std::vector<int32_t>>& list, int32_t count) {
        list.assign(static_cast<size_t>(std::max(count, 0)) + 1, {});
    };
    size(l.TreeSceneMeshes, counts.Trees);
    size(l.BuildingSceneMeshes, counts.Buildings);
    size(l.ObjectSceneMeshes, counts.Objects);
    size(l.ArmySceneMeshes, counts.ArmyDefs);
    size(l.PointSceneMeshes, counts.Points);
    l.PlacedObjectIds.clear();
}

void CreateMapObjects() {
    for (int32_t i = 1; i <= MapBuildings.Count; ++i)
        AddMapObjectModels(TMapModelOwner::Building, i);
    for (int32_t j = 1; j <= MapObjects.Count; ++j)
        AddMapObjectModels(TMapModelOwner::Object, j);
    // The length of WaterMeshes sets the block range for land and hills too; a block beyond it
    // gets no terrain objects here, even if it has a land mesh.
    for (int32_t k = 1; static_cast<size_t>(k) < WaterMeshes.size(); ++k)
        CreateTerrainObjects(k);
    // Likewise, FoliageMeshes sets the block range for trunks and grass.
    for (int32_t l = 1; static_cast<size_t>(l) < FoliageMeshes.size(); ++l)
        CreatePlantObjects(l);
    // One rendering at the end prepares all the new meshes together, instead of one for each
    // object.
    RenderMainPassOnce();
}

void CreateArmyObjects() {
    // Army numbers start at 0 and include MapArmyCount; a number without a render entry is skipped
    // in AddMapObjectModels.
    for (int32_t a = 0; a <= MapArmyCount; ++a)
        AddMapObjectModels(TMapModelOwner::Army, a);
    RenderMainPassOnce();
}

void AddMapObjectModels(TMapModelOwner what, int32_t index) {
    switch (what) {
    case TMapModelOwner::Building:
        AddBuildingModels(index);
        break;
    case TMapModelOwner::Object:
        AddObjectModels(index);
        break;
    case TMapModelOwner::Army:
        if (index < 0 || static_cast<size_t>(index) >= MapArmyRenders.size())
            return;
        ReleaseArmyModel(index, false);
        Progress();
        UpdateArmyModel(index);
        Progress();
        break;
    }
}

namespace {

// One kind of a block's scene objects: the block meshes, the scene slots they take, the objects' name
// prefix and kind.
struct TBlockObjectKind {
    // Both lists are references, so growing Slots changes MapSceneObjectLists itself. An entry is
    // meant to live only for the call it is passed to.
    const std::vector<int32_t>& Meshes;
    std::vector<int32_t>& Slots;
    const char* Prefix;
    int32_t Kind;
};

// Each kind's mesh of the block replaces the kind's previous scene mesh of the block and becomes a scene
// object; a kind without a mesh for the block is left as it is.
void CreateBlockObjects(int32_t block, std::initializer_list<TBlockObjectKind> kinds) {
    T3D_Scene* scene = Scene();
    if (scene == nullptr || block < 1)
        return;
    for (const TBlockObjectKind& e : kinds) {
        if (static_cast<size_t>(block) >= e.Meshes.size() || e.Meshes[static_cast<size_t>(block)] <= 0)
            continue;
        // New entries are filled with -1, not the default 0, because DeleteSceneMesh takes 0 for a
        // real slot and would delete an unrelated mesh.
        int32_t& slot = Grown(e.Slots, block, -1);
        DeleteSceneMesh(scene, slot);
        slot = scene->AddMesh(e.Meshes[static_cast<size_t>(block)], Numbered(e.Prefix, block, 4));
        CreateMapSceneObject(SceneName, slot, e.Kind, "", block);
    }
}

} // namespace

void CreateTerrainObjects(int32_t block) {
    TMapSceneObjectLists& l = MapSceneObjectLists;
    CreateBlockObjects(block, {{WaterMeshes, l.WaterSceneMeshes, "Water", mokWater},
                               {PlainMeshes, l.LandSceneMeshes, "Land", mokLand},
                               {HillMeshes, l.HillSceneMeshes, "Hill", mokHill}});
}

void CreatePlantObjects(int32_t block) {
    TMapSceneObjectLists& l = MapSceneObjectLists;
    CreateBlockObjects(block, {{FoliageMeshes, l.FoliageSceneMeshes, "PlantFoliage", mokFoliage},
                               {TrunkMeshes, l.TrunkSceneMeshes, "PlantTrunk", mokTrunk2},
                               {GrassMeshes, l.GrassSceneMeshes, "PlantGrass", mokGrass}});
}

float MapArmyFigureAngle(int64_t heading) {
    // The heading counts ten-thousandths of a radian, and adding pi turns the figure half a
    // circle: 0 gives 3.1416, and 15708 (a quarter turn) gives 4.7124. The sum is formed in double
    // and narrowed only at the end.
    return static_cast<float>((static_cast<double>(heading) + 31415.926535897932386) / 10000.0);
}

// Brings one army's figure up to date: loads the model if needed, replaces the scene mesh when the
// figure type differs, refits equipment, then places and shows it. Calling it again without a
// change only repeats the placing and showing.
void UpdateArmyModel(int32_t a) {
    if (a < 0 || static_cast<size_t>(a) >= MapArmyRenders.size())
        return;
    TMapArmyGameRender& r = MapArmyRenders[static_cast<size_t>(a)];
    // Set before the early returns, so a request that cannot be served now, such as while the
    // picking worker is busy, stays marked. It is cleared only once the update has run through.
    r.UpdatePending = 1;
    if (MapPickWorkerBusy)
        return;
    T3D_Scene* scene = Scene();
    if (!ArmyExists(a) || scene == nullptr)
        return;
    const TMapArmy& army = MapArmies[static_cast<size_t>(a)];
    const TPersonage& unit = ArmyUnits[static_cast<size_t>(a)][0];
    const int32_t figure = FigureType(a);
    // "changed" stands for a new model or scene mesh, "rebuild" for refitting equipment and
    // animation. A mere change of equipment sets only the second.
    bool changed = false, rebuild = false;
    int32_t mesh = FigureMesh(figure);
    if (figure > 0 && mesh < 0) {
        // The texture defaults are renderer-wide state: they are set for this one load and put
        // back straight after, so that later textures do not inherit them.
        if (MainRender != nullptr)
            MainRender->SetTextureDefaults(1, 32);
        LoadUnitMapModel(figure);
        if (MainRender != nullptr)
            MainRender->SetTextureDefaults(0, 0);
        changed = rebuild = true;
        mesh = FigureMesh(figure);
    }
    if (mesh < 0) {
        // No loadable map model: the army shows no figure until a later call loads one.
        if (r.Visible != 0) {
            ShowFigure(scene, r, false);
            r.Visible = 0;
            MapViewChanged = true;
            MapModelsChanged = true;
        }
        r.UpdatePending = 0;
        return;
    }
    // From here the figure is at least 1, as figure 0 has no mesh and left above. Deleting sets
    // SceneMesh to -1, which makes the step further down add the new mesh.
    if (r.Anim.UnitType != figure || r.Anim.UnitType == 0) {
        DeleteSceneMesh(scene, r.Anim.SceneMesh);
        r.Anim.UnitType = figure;
        r.Anim.MeshIndex = mesh;
        changed = rebuild = true;
    }
    if (r.Anim.MeshIndex < 0)
        r.Anim.MeshIndex = mesh;
    if (!changed && !IsPersEquipmentCurrent(unit, r.Anim))
        rebuild = true;
    // The old equipment must come off before InitPersRenderAnimation and AttachPersEquipment fill
    // the entry again, or its meshes would remain in the scene beside the new ones.
    if (rebuild)
        DetachAllHardPoints(SceneName, r.Anim, true);
    if (r.Anim.SceneMesh < 0) {
        const int32_t slot = scene->AddMesh(r.Anim.MeshIndex, Numbered("Army", a, 3));
        // Only the body is listed here; equipment slots are kept in r.Anim.Slots and removed
        // through DetachAllHardPoints.
        Grown(MapSceneObjectLists.ArmySceneMeshes, a) = {slot};
        r.Anim.SceneMesh = slot;
        CreateMapSceneObject(SceneName, slot, mokArmy, "", a);
        changed = true;
    }
    if (rebuild) {
        InitPersRenderAnimation(SceneName, unit, r.Anim);
        AttachPersEquipment(SceneName, unit, r.Anim, a, EquipmentLoader);
        r.AnimationName = "relax";
        PlayPersAnimation(r.Anim, "relax", static_cast<int32_t>(GetGameTime(false)), true);
    }
    // An army inside a building has a nonzero Building and shows no figure of its own.
    const bool visible = army.Active != 0 && army.Hidden == 0 && army.Building == 0;
    const bool visibilityChanged = (r.Visible != 0) != visible;
    // A hidden figure is not moved; it takes its current position in the update that shows it
    // again.
    if (visible)
        PlacePersModel(SceneName, r.Anim, army.X, army.Y, army.Z, MapArmyFigureAngle(army.Heading),
                       MapModelScales.Army);
    // Runs even when the visibility is unchanged, since a rebuild may just have added parts whose
    // flags must match the body's.
    ShowFigure(scene, r, visible);
    r.Visible = visible ? 1 : 0;
    r.UpdatePending = 0;
    if (visibilityChanged)
        MapViewChanged = true;
    if (changed || rebuild)
        MapModelsChanged = true;
}

// Equipment is registered under the army's kind and number, so picking a weapon yields the same
// army as picking the body. Without a scene the answer is -1.
int32_t AddArmyPartObject(int32_t /*item*/, int32_t mesh, int32_t army, std::string_view name) {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return -1;
    const int32_t slot = scene->AddMesh(mesh, name);
    CreateMapSceneObject(SceneName, slot, mokArmy, "", army);
    return slot;
}

void ReleaseArmyModel(int32_t a, bool deleteSceneMesh) {
    if (a < 0 || static_cast<size_t>(a) >= MapArmyRenders.size())
        return;
    TMapArmyGameRender& r = MapArmyRenders[static_cast<size_t>(a)];
    // Detaching and deleting read the slots stored in r.Anim, so both must come before
    // ResetPersRenderAnimation.
    DetachAllHardPoints(SceneName, r.Anim, deleteSceneMesh);
    if (deleteSceneMesh) {
        DeleteSceneMesh(Scene(), r.Anim.SceneMesh);
        if (static_cast<size_t>(a) < MapSceneObjectLists.ArmySceneMeshes.size())
            MapSceneObjectLists.ArmySceneMeshes[static_cast<size_t>(a)].clear();
    }
    ResetPersRenderAnimation(r.Anim);
    r.AnimationName.clear();
    r.Visible = 0;
}

// Deletes scene meshes before the renderer meshes they show, so no scene mesh is left pointing to
// a deleted one. Saved-game loading calls it through a main-thread job.
void ClearMapScene() {
    T3D_Scene* scene = Scene();
    TMapSceneObjectLists& l = MapSceneObjectLists;
    if (MapBuildings.Count > 0) {
        for (size_t i = 0; i < l.BuildingSceneMeshes.size(); ++i) {
            DeleteAll(scene, l.BuildingSceneMeshes[i]);
            if (i >= 1 && static_cast<int32_t>(i) <= MapBuildingTexts.Count)
                MapBuildingTexts[static_cast<int32_t>(i)] = {};
        }
        MapBuildings.Clear();
        l.BuildingSceneMeshes.clear();
        l.AnimatedSceneMeshes.clear();
    }
    if (MapObjects.Count > 0) {
        for (std::vector<int32_t>& list : l.ObjectSceneMeshes)
            DeleteAll(scene, list);
        MapObjects.Clear();
        l.ObjectSceneMeshes.clear();
    }
    // Entry 0 is passed over: army definitions count from 1, so a list of one entry holds none.
    if (l.ArmySceneMeshes.size() > 1) {
        for (size_t e = 1; e < l.ArmySceneMeshes.size(); ++e) {
            DeleteAll(scene, l.ArmySceneMeshes[e]);
            if (static_cast<int32_t>(e) <= MapArmyTexts.Count)
                MapArmyTexts[static_cast<int32_t>(e)] = {};
        }
        l.ArmySceneMeshes.clear();
        MapArmyDefs.Clear();
    }
    DeleteEach(scene, l.FoliageSceneMeshes);
    DeleteEach(scene, l.TrunkSceneMeshes);
    DeleteEach(scene, l.GrassSceneMeshes);
    DeleteRendererMeshes(FoliageMeshes);
    DeleteRendererMeshes(TrunkMeshes);
    DeleteRendererMeshes(GrassMeshes);
    DeleteEach(scene, l.WaterSceneMeshes);
    DeleteEach(scene, l.LandSceneMeshes);
    DeleteEach(scene, l.HillSceneMeshes);
    DeleteRendererMeshes(WaterMeshes);
    DeleteRendererMeshes(PlainMeshes);
    DeleteRendererMeshes(HillMeshes);
    // The next map's shadow map is not taken to stand still from this map's last frame: a new game's
    // first frames keep nothing, whichever map came before.
    if (T3D_RenderPass* depth = scene != nullptr ? scene->FindPass("1DEPTH") : nullptr)
        depth->SetKeepStillDepth(depth->KeepStillDepth != 0);
}

void ClearMapArmies(bool deleteSceneMeshes) {
    if (!MapArmies.empty()) {
        for (size_t i = 0; i < MapArmies.size(); ++i) {
            if (i < ArmyItems.size())
                ArmyItems[i].clear();
            if (static_cast<int32_t>(i) <= MapArmyCount) {
                // The release needs the render entries, so it must run before
                // SetMapArmyRenderCount(0) below discards them.
                ReleaseArmyModel(static_cast<int32_t>(i), deleteSceneMeshes);
                if (i < ArmyPathTrackers.size())
                    ArmyPathTrackers[i].Done();
            }
        }
    }
    MapArmies.clear();
    SetMapArmyRenderCount(0);
    ArmyUnits.clear();
    ArmyItems.clear();
    ArmyPathTrackers.clear();
    for (auto& row : RelationMatrix)
        row.clear();
    RelationMatrix.clear();
    for (auto& row : ArmyBuildingRelations)
        row.clear();
    ArmyBuildingRelations.clear();
    MapSceneObjectLists.ArmySceneMeshes.clear();
}

// Entries beyond the new count are reset before they vanish; those below it keep their state.
// Scene meshes are not deleted through ReleaseArmyModel here, so release the armies first when
// shrinking.
void SetMapArmyRenderCount(int32_t count) {
    count = std::max(count, 0);
    for (size_t i = static_cast<size_t>(count); i < MapArmyRenders.size(); ++i)
        ResetRenderEntry(MapArmyRenders[i]);
    MapArmyRenders.resize(static_cast<size_t>(count));
}

std::vector<TMapAnimationStep> MapAnimationSteps(int32_t time) {
    std::vector<TMapAnimationStep> steps;
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return steps;
    const std::vector<int32_t>& animated = MapSceneObjectLists.AnimatedSceneMeshes;
    for (size_t i = 0; i < animated.size(); ++i) {
        const T3D_SceneMesh* part = scene->GetMesh(animated[i]);
        const T3D_Mesh* mesh = part != nullptr ? part->GetMesh() : nullptr;
        if (mesh == nullptr || mesh->Skin.Animations.empty())
            continue;
        const int32_t n = static_cast<int32_t>(mesh->Skin.Animations.size());
        // The list position picks the animation and shifts the clock, so equal models do not move
        // in unison: position 5 with 3 animations plays number 2 at time + 15000. The check above
        // keeps n from being 0.
        steps.push_back({animated[i], static_cast<int32_t>(i) % n, time + 3000 * static_cast<int32_t>(i)});
    }
    return steps;
}

void AnimateMapObjects(int32_t time) {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    for (const TMapAnimationStep& step : MapAnimationSteps(time))
        if (T3D_SceneMesh* part = scene->GetMesh(step.SceneMesh))
            part->Calc_Animation(step.Animation, step.Time, ANIMATION_LOOP);
}

// An unknown object number touches no mesh, yet both change flags are still raised.
void SetObjectGroupVisible(int32_t object, bool visible) {
    const auto& lists = MapSceneObjectLists.ObjectSceneMeshes;
    if (object >= 0 && static_cast<size_t>(object) < lists.size())
        if (T3D_Scene* scene = Scene())
            for (int32_t slot : lists[static_cast<size_t>(object)])
                ShowSceneMesh(scene->GetMesh(slot), visible);
    MapViewChanged = true;
    MapModelsChanged = true;
}

void SelectMainPass() {
    RenderMainPassOnce();
}

namespace {

void MarkArmyRedraw(int32_t army) {
    if (army >= 0 && static_cast<size_t>(army) < MapArmyRenders.size())
        MapArmyRenders[static_cast<size_t>(army)].UpdatePending = 1;
}

} // namespace

// Must run before the campaign, map view or saved-game code uses these links; until then the
// pointers set here are not filled in by this code.
void InstallMapSceneLinks() {
    CampaignView.ResizeMapSceneObjectLists = ResizeMapSceneObjectLists;
    CampaignView.UpdateArmyModel = UpdateArmyModel;
    CampaignView.SetMapArmyRenderCount = SetMapArmyRenderCount;
    MapViewLink.SetObjectGroupVisible = SetObjectGroupVisible;
    CampaignView.MarkArmyRedraw = MarkArmyRedraw;
    // A load runs on the scenario loader's thread; the old map's device objects go on the main thread.
    SavedGameView.ClearMapArmies = [] { RunOnMainThread([] { ClearMapArmies(true); }); };
    SavedGameView.ClearMapScene = [] { RunOnMainThread(ClearMapScene); };
    // Unlike the two clearing links, the creating ones run on the calling thread and send only the
    // closing "MAIN" rendering to the main thread.
    SavedGameView.CreateMapObjects = CreateMapObjects;
    SavedGameView.CreateArmyObjects = CreateArmyObjects;
    SavedGameView.SelectMainPass = SelectMainPass;
}

// Forgets the records only: nothing is deleted from the scene, and afterwards these lists can no
// longer find the meshes.
void ResetMapScene() {
    MapSceneObjectLists = {};
    MapArmyRenders.clear();
}
