// The map scene's contents: buildings, objects, terrain and plant blocks, the army figures, animations,
// visibility and clearing, on a recording device with the arena's personage routines.
#include "game/mapview/map_scene.h"

#include "game/campaign/campaign_seams.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "render/main_thread_jobs.h"
#include "tests/game/mapview/map_scene_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

// While the picking worker is busy, UpdateArmyModel may only set UpdatePending, and the scene, the
// model cache and the change flags stay as they were. The same call, repeated once the worker is
// idle, does the whole job and takes the mark off again.
TEST_F(MapSceneTest, UpdateWhilePickingWorkerRendersOnlyMarks) {
    Knights(3);
    // Counts are compared with this starting value, so scene meshes that already exist do not
    // disturb the test.
    const int32_t before = LiveSceneMeshes();
    MapPickWorkerBusy = true;
    UpdateArmyModel(1);
    EXPECT_EQ(MapArmyRenders[1].UpdatePending, 1);
    EXPECT_EQ(LiveSceneMeshes(), before);
    EXPECT_LT(FigureMeshOfKnight(), 0) << "no model is loaded while the worker picks";
    // Unit type 0 is the value of an entry that has no figure yet.
    EXPECT_EQ(MapArmyRenders[1].Anim.UnitType, 0);
    EXPECT_FALSE(MapModelsChanged);

    MapPickWorkerBusy = false;
    // Nothing but the busy flag has changed since the first call, so all that follows comes from
    // the work that was put off.
    UpdateArmyModel(1);
    const TMapArmyGameRender& r = MapArmyRenders[1];
    EXPECT_EQ(r.UpdatePending, 0);
    EXPECT_EQ(r.Visible, 1);
    EXPECT_EQ(r.AnimationName, "relax");
    EXPECT_EQ(r.Anim.UnitType, Knight);
    ASSERT_GE(FigureMeshOfKnight(), 0);
    EXPECT_EQ(r.Anim.MeshIndex, FigureMeshOfKnight());
    // The null check has to be fatal, because the next line dereferences the pointer.
    ASSERT_NE(SceneMesh(r.Anim.SceneMesh), nullptr);
    const T3D_SceneMesh& body = *SceneMesh(r.Anim.SceneMesh);
    EXPECT_EQ(body.Name, "Army001");
    EXPECT_EQ(body.Mask, MapGroup::Army);
    EXPECT_EQ(body.GetMesh()->Name, "Knight");
    // The army's list holds the body alone. The sword is a second scene mesh, reached through its
    // equipment slot.
    EXPECT_EQ(MapSceneObjectLists.ArmySceneMeshes[1], std::vector<int32_t>{r.Anim.SceneMesh});
    // The sword hangs from the body's right hand, a map scene mesh of the army's own.
    EXPECT_EQ(LiveSceneMeshes(), before + 2);
    EXPECT_EQ(r.Anim.Slots[SLOT_HP_RIGHT].Item, Sword);
    const T3D_SceneMesh* sword = SceneMesh(r.Anim.Slots[SLOT_HP_RIGHT].SceneMesh);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->Name, "Weapon1_of_Army001");
    EXPECT_EQ(sword->GetMesh()->Name, "Sword");
    EXPECT_EQ(sword->Mask, MapGroup::Army);
    EXPECT_NE(sword->AttachBone, nullptr);
    // The sword set's relaxed clip plays; the figure stands where the army is.
    EXPECT_EQ(r.Anim.Prefix, "sword_");
    // The clip's name is the weapon set's prefix followed by the animation's name: "sword_" and
    // "relax" give "sword_relax".
    EXPECT_EQ(BodyClip(r.Anim), "sword_relax");
    // The position stands in the last column of the world matrix, with X in row 0, Y in row 1 and
    // Z in row 2.
    EXPECT_FLOAT_EQ(body.World.m[0][3], 10.0f);
    EXPECT_TRUE(MapModelsChanged);
    EXPECT_TRUE(MapViewChanged);
}

// A figure and what it carries are separate scene meshes, so hiding and showing must reach both.
// The view is reported as changed only when the visibility really switches, not at every update of
// an army that is already hidden.
TEST_F(MapSceneTest, ArmyInBuildingHidesFigureAndEquipmentOnce) {
    Knights(2);
    UpdateArmyModel(1);
    const TMapArmyGameRender& r = MapArmyRenders[1];
    const int32_t sword = r.Anim.Slots[SLOT_HP_RIGHT].SceneMesh;
    ASSERT_NE(SceneMesh(sword), nullptr);
    EXPECT_EQ(SceneMesh(sword)->Visible, 1);
    // The first update raised both flags. They are lowered here so that the checks below see only
    // what the hiding does.
    MapViewChanged = MapModelsChanged = false;
    // The passes recompute Visible from the view; a hidden part must lose its geometry there.
    for (const int32_t part : {r.Anim.SceneMesh, sword})
        SceneMesh(part)->GetMesh()->VertexCount = 8;

    MapArmies[1].Building = 4;
    UpdateArmyModel(1);
    EXPECT_EQ(r.Visible, 0);
    EXPECT_EQ(SceneMesh(r.Anim.SceneMesh)->Visible, 0);
    EXPECT_EQ(SceneMesh(sword)->Visible, 0);
    EXPECT_EQ(SceneMesh(r.Anim.SceneMesh)->HasGeometry, 0);
    EXPECT_EQ(SceneMesh(sword)->HasGeometry, 0);
    EXPECT_TRUE(MapViewChanged);
    // Hiding keeps the loaded parts, so it counts as a change of the view and not of the models.
    EXPECT_FALSE(MapModelsChanged);
    MapViewChanged = false;
    // The army is still in the building and already hidden, so this update must leave the flag
    // down.
    UpdateArmyModel(1);
    EXPECT_FALSE(MapViewChanged);
    // Hidden and inactive armies are not shown either.
    MapArmies[1].Building = 0;
    // Building is back at 0, so Hidden alone keeps the figure out of view.
    MapArmies[1].Hidden = 1;
    UpdateArmyModel(1);
    EXPECT_EQ(r.Visible, 0);
    MapArmies[1].Hidden = 0;
    UpdateArmyModel(1);
    EXPECT_EQ(r.Visible, 1);
    EXPECT_EQ(SceneMesh(sword)->Visible, 1);
    // The meshes still have the vertex count given above, so the geometry flag returns together
    // with the visibility.
    EXPECT_EQ(SceneMesh(r.Anim.SceneMesh)->HasGeometry, 1);
    EXPECT_EQ(SceneMesh(sword)->HasGeometry, 1);
}

// A heading counts ten-thousandths of a radian, and the figure's angle is pi plus that heading.
// For example, 15708 is 1.5708 radians, a quarter turn, which gives 1.5 pi, while -31416 cancels
// the half turn and gives 0.
TEST_F(MapSceneTest, FigureIsTurnedByPiAndScaled) {
    struct Case {
        int64_t Heading;
        float Angle;
    };
    const Case cases[] = {
        {0, std::numbers::pi_v<float>},
        {-31416, 0.0f},
        {15708, 1.5f * std::numbers::pi_v<float>},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MapArmyFigureAngle(c.Heading), c.Angle, 0.0001f) << c.Heading;

    // The body's world matrix: scaled by the army scale, turned about the vertical axis, at the army.
    Knights(2);
    // A scale other than 1 shows in every turned term of the matrix, so a lost or doubled scale is
    // noticed.
    MapModelScales.Army = 2.5f;
    MapArmies[1].X = 4;
    MapArmies[1].Z = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Heading);
        MapArmies[1].Heading = c.Heading;
        UpdateArmyModel(1);
        const TMatrix4& world = SceneMesh(MapArmyRenders[1].Anim.SceneMesh)->World;
        // A turn about the vertical axis leaves this term alone, so it shows the bare scale for
        // each heading.
        EXPECT_NEAR(world.m[1][1], 2.5f, 1e-4f);
        // The three cases give -2.5, 2.5 and 0 here.
        EXPECT_NEAR(world.m[0][0], 2.5f * std::cos(c.Angle), 1e-3f);
        // Only the size of the sine term is checked, 0, 0 and 2.5 for the three cases. Its sign
        // depends on the matrix's turning convention, which this test does not fix.
        EXPECT_NEAR(std::abs(world.m[0][2]), 2.5f * std::abs(std::sin(c.Angle)), 1e-3f);
        EXPECT_NEAR(world.m[0][3], 4.0f, 1e-4f);
        EXPECT_NEAR(world.m[2][3], 6.0f, 1e-4f);
    }
}

// An update compares the army's equipment with what the figure already carries. Unchanged
// equipment means that the figure is only moved. Changed equipment replaces the carried parts and
// restarts the relaxed animation, while the body's scene mesh and the loaded model stay in use.
TEST_F(MapSceneTest, ChangedEquipmentRebuildsTheFigure) {
    Knights(1);
    UpdateArmyModel(0);
    TMapArmyGameRender& r = MapArmyRenders[0];
    const int32_t body = r.Anim.SceneMesh;
    const int32_t model = FigureMeshOfKnight();
    const int32_t sword = r.Anim.Slots[SLOT_HP_RIGHT].SceneMesh;
    // Marks on what exists: an update that changes nothing leaves them, a rebuild makes new parts.
    SceneMesh(sword)->Name = "kept";
    // A rebuild would set this back to "relax", so "walk" surviving the next update proves that
    // none took place.
    r.AnimationName = "walk";
    MapArmies[0].X = 30;
    UpdateArmyModel(0); // nothing changed: placed only
    EXPECT_EQ(SceneMesh(sword)->Name, "kept");
    EXPECT_EQ(r.AnimationName, "walk");
    EXPECT_FLOAT_EQ(SceneMesh(body)->World.m[0][3], 30.0f);

    // A dagger in the second hand: the equipment is rebuilt on the same body with the two-blade set.
    ArmyUnits[0][0].Item[1] = Dagger;
    UpdateArmyModel(0);
    // The body keeps its index through the change of equipment, so whoever holds that index still
    // finds the figure.
    EXPECT_EQ(r.Anim.SceneMesh, body);
    EXPECT_EQ(FigureMeshOfKnight(), model) << "the loaded model is kept";
    EXPECT_EQ(r.AnimationName, "relax");
    // With a blade in each hand the prefix is "double_", so the same "relax" now leads to another
    // clip.
    EXPECT_EQ(BodyClip(r.Anim), "double_relax");
    EXPECT_EQ(r.Anim.Slots[SLOT_HP_RIGHT].Item, Sword);
    EXPECT_EQ(r.Anim.Slots[SLOT_HP_LEFT].Item, Dagger);
    EXPECT_EQ(SceneMeshesOf("Sword"), 1) << "the old sword went";
    EXPECT_EQ(SceneMeshesOf("Dagger"), 1);
    for (const int32_t part : {r.Anim.Slots[SLOT_HP_RIGHT].SceneMesh, r.Anim.Slots[SLOT_HP_LEFT].SceneMesh}) {
        ASSERT_NE(SceneMesh(part), nullptr);
        // The sword is a new part too, although the item in the right hand did not change: the
        // marked name is gone.
        EXPECT_NE(SceneMesh(part)->Name, "kept");
        EXPECT_NE(SceneMesh(part)->AttachBone, nullptr);
    }
}

// A figure that cannot be loaded is no lasting failure. The army stays invisible without a pending
// mark, and each later update tries the load again.
TEST_F(MapSceneTest, ArmyWithoutLoadableModelShowsNothingAndRetries) {
    KnightType();
    Armies(1, Knight);
    const int32_t before = LiveSceneMeshes();
    UpdateArmyModel(0);
    EXPECT_EQ(MapArmyRenders[0].Visible, 0);
    // The mark stands for work put off by the picking worker, not for a failed load, so it is
    // clear here.
    EXPECT_EQ(MapArmyRenders[0].UpdatePending, 0);
    EXPECT_EQ(LiveSceneMeshes(), before);
    // Once the figure's file is there, the next update loads it and shows the army.
    WriteKnightFigure();
    UpdateArmyModel(0);
    EXPECT_GE(FigureMeshOfKnight(), 0);
    EXPECT_EQ(MapArmyRenders[0].Visible, 1);
    // These armies carry no sword, so the body is the only scene mesh added, against two for an
    // armed knight.
    EXPECT_EQ(LiveSceneMeshes(), before + 1);
}

// Parts that share one mesh would move in unison if they got the same time. Each place in the
// animated list therefore shifts the clock by a further 3000 and moves on to the next animation.
TEST_F(MapSceneTest, AnimatedPartsRunOutOfStep) {
    Models(BuildingModels, {1}, 1, 5);
    T3D_Mesh* mesh = render_->Mesh_Get(BuildingModels.Models[1].Meshes[0]);
    mesh->Skin.Animations.push_back({"sway", 2000});
    MapBuildings.Reset(3);
    // Buildings are numbered from 1, so the loop starts there and includes the count itself.
    for (int32_t i = 1; i <= 3; ++i)
        MapBuildings[i].ModelType = 1;
    CreateMapObjects();
    ASSERT_EQ(MapSceneObjectLists.AnimatedSceneMeshes.size(), 3u);
    std::vector<int32_t> offsets;
    for (const TMapAnimationStep& step : MapAnimationSteps(500)) {
        EXPECT_EQ(step.Animation, 0);
        offsets.push_back(step.Time - 500);
    }
    // For a clock of 500 the three parts get the times 500, 3500 and 6500. The shift depends only
    // on the part's place in the list.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 3000, 6000}));
    // With two animations neighbours also play different ones.
    mesh->Skin.Animations.push_back({"bow", 1000});
    // The scene is not rebuilt after the second animation is added, so the steps must read the
    // mesh's present list of animations. Places 0, 1 and 2 then play animations 0, 1 and 0.
    const std::vector<TMapAnimationStep> steps = MapAnimationSteps(0);
    EXPECT_EQ(steps[1].Animation, 1);
    EXPECT_EQ(steps[2].Animation, 0);
}

// Shrinking the table drops the entries at the end, and growing it again must give fresh ones.
// Anything left over would tie a new army to the name plate or figure of an earlier one.
TEST_F(MapSceneTest, RenderCountFreesAndCreatesEntries) {
    TGUI_Object* plates[5] = {};
    SetMapArmyRenderCount(5);
    for (int32_t i = 0; i < 5; ++i) {
        // The addresses of the array's own elements serve as distinct values that are not null.
        // They are only compared and are never used as real interface objects.
        plates[i] = reinterpret_cast<TGUI_Object*>(&plates[i]);
        MapArmyRenders[static_cast<size_t>(i)].NamePlate = plates[i];
        MapArmyRenders[static_cast<size_t>(i)].AnimationName = "walk";
        MapArmyRenders[static_cast<size_t>(i)].Anim.UnitType = 7;
    }
    SetMapArmyRenderCount(3);
    EXPECT_EQ(MapArmyRenders.size(), 3u);
    // Entry 2 is the last one below the new count and must come through the shrinking untouched.
    EXPECT_EQ(MapArmyRenders[2].NamePlate, plates[2]);

    SetMapArmyRenderCount(5);
    // Entries 3 and 4 were filled, dropped and made again, so they are the ones that could show
    // old values.
    for (size_t i = 3; i < 5; ++i) {
        const TMapArmyGameRender& r = MapArmyRenders[i];
        EXPECT_EQ(r.UpdatePending, 0);
        EXPECT_EQ(r.Visible, 0);
        EXPECT_EQ(r.AnimationName, "");
        EXPECT_EQ(r.NamePlate, nullptr);
        EXPECT_EQ(r.Anim.UnitType, 0);
        // An index of 0 can be a real mesh, so "none" has to be -1 here and in the slots.
        EXPECT_EQ(r.Anim.MeshIndex, -1);
        EXPECT_EQ(r.Anim.SceneMesh, -1);
        for (const TWeaponData& slot : r.Anim.Slots)
            EXPECT_EQ(slot.SceneMesh, -1);
    }
}

TEST_F(MapSceneTest, BuildingPartsNamedAttachedAndPlaced) {
    // One kind with two variants of three parts each. The models of all kinds stand in one table
    // counted from 1, so kind 1 with variant 1 is model 2.
    Models(BuildingModels, {2}, 3);
    MapBuildings.Reset(7);
    TMapBuilding& b = MapBuildings[7];
    b.ModelType = 1;
    b.ModelVariant = 1;
    b.X = 100;
    b.Y = 2;
    b.Z = 50;
    b.Scale = 2;
    MapModelScales.Building = 0.5f;
    // AddMapObjectModels is called directly here, so the list needs a place for index 7 first,
    // which takes eight entries.
    MapSceneObjectLists.BuildingSceneMeshes.resize(8);
    AddMapObjectModels(TMapModelOwner::Building, 7);
    const std::vector<int32_t>& parts = MapSceneObjectLists.BuildingSceneMeshes[7];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(SceneMesh(parts[0])->Name, "Building007");
    // The first part bears the plain name, and the further parts add their own number to it.
    EXPECT_EQ(SceneMesh(parts[1])->Name, "Building007-1");
    EXPECT_EQ(SceneMesh(parts[2])->Name, "Building007-2");
    EXPECT_EQ(SceneMesh(parts[0])->Mesh, BuildingModels.Models[2].Meshes[0]);
    const TMatrix4& w = SceneMesh(parts[0])->World;
    EXPECT_FLOAT_EQ(w.m[0][3], 100);
    EXPECT_FLOAT_EQ(w.m[1][3], 2);
    EXPECT_FLOAT_EQ(w.m[2][3], 50);
    EXPECT_FLOAT_EQ(w.m[1][1], 1); // scale 2 x 0.5, no turn
    EXPECT_TRUE(boxes.empty());
    // Its model is shown (it gets a name plate); a building whose model was never added is not.
    EXPECT_TRUE(BuildingModelShown(7));
    // Building 6 has a place in the list but no parts, while 8 lies just past the list's end. Both
    // must answer false.
    EXPECT_FALSE(BuildingModelShown(6));
    EXPECT_FALSE(BuildingModelShown(8));
}

// The plate over a building floats at the top of its model variant: the highest bounding-box corner over
// every part and every box of the part, times the default building scale, whatever the building's own scale.
TEST_F(MapSceneTest, BuildingModelHeightIsTheTopCornerOfTheVariantsParts) {
    // Only the corners' heights matter here. Odd corners lie at the top and even ones at the
    // bottom, so looking at the first corner alone would give the wrong height.
    const auto box = [](float bottom, float top) {
        T3D_MeshBox b;
        for (int32_t k = 0; k < 8; ++k)
            b.Corners[k] = {k < 4 ? -1.0f : 1.0f, k % 2 == 1 ? top : bottom, k % 3 == 0 ? -2.0f : 2.0f};
        return b;
    };
    // Two variants of kind 1 take models 1 and 2, and the single variant of kind 2 takes model 3.
    // Each has two parts.
    Models(BuildingModels, {2, 1}, 2);
    // Kind 1, variant 0: a low hut. Variant 1: the tower's second part holds the highest box.
    render_->Mesh_Get(BuildingModels.Models[1].Meshes[0])->Boxes = {box(0, 3)};
    render_->Mesh_Get(BuildingModels.Models[2].Meshes[0])->Boxes = {box(-1, 4)};
    render_->Mesh_Get(BuildingModels.Models[2].Meshes[1])->Boxes = {box(2, 5), box(0, 10), box(1, 6)};
    // Kind 2: a model sunk below the ground.
    render_->Mesh_Get(BuildingModels.Models[3].Meshes[0])->Boxes = {box(-5, -2)};
    render_->Mesh_Get(BuildingModels.Models[3].Meshes[1])->Boxes = {box(-6, -3)};
    MapModelScales.Building = 0.4f;
    struct Case {
        int32_t Kind, Variant;
        float Height;
    };
    // The expected heights are the top corner times 0.4: 3 gives 1.2, 10 gives 4 and -2 gives
    // -0.8. The negative case fails if the search for the maximum starts from 0. A variant past
    // the kind's models and an unknown kind both give 0.
    const Case cases[] = {{1, 0, 1.2f}, {1, 1, 4.0f}, {2, 0, -0.8f}, {1, 2, 0.0f}, {7, 0, 0.0f}};
    MapBuildings.Reset(static_cast<int32_t>(std::size(cases)));
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(cases)); ++k) {
        MapBuildings[k + 1].ModelType = cases[k].Kind;
        MapBuildings[k + 1].ModelVariant = cases[k].Variant;
        // If the building's own scale were applied, the first case would give 3.6 instead of 1.2.
        MapBuildings[k + 1].Scale = 3;
    }
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(cases)); ++k)
        EXPECT_FLOAT_EQ(BuildingModelHeight(k + 1), cases[k].Height)
            << "kind " << cases[k].Kind << " variant " << cases[k].Variant;
    EXPECT_FLOAT_EQ(BuildingModelHeight(0), 0) << "no building 0";
    EXPECT_FLOAT_EQ(BuildingModelHeight(6), 0) << "past the buildings";
    // A part without boxes adds nothing.
    render_->Mesh_Get(BuildingModels.Models[2].Meshes[1])->Boxes.clear();
    // Building 2 is kind 1 with variant 1. With the second part's boxes gone, the first part's top
    // of 4 decides, and 4 times 0.4 is 1.6.
    EXPECT_FLOAT_EQ(BuildingModelHeight(2), 1.6f);
}

// Each building or object whose model cannot be found raises one message box and is passed over,
// and the rest of the map is still built.
TEST_F(MapSceneTest, MissingModelsRaiseTheBoxAndAddNothing) {
    // Kind 1 has one model and kind 2 has none, so a kind can lie inside the table and still offer
    // nothing to show.
    Models(BuildingModels, {1, 0});
    Models(ObjectModels, {1});
    MapBuildings.Reset(3);
    MapBuildings[1].ModelType = 2;  // the last kind, without models
    MapBuildings[2].ModelType = 40; // outside the table
    MapBuildings[3].ModelType = 1;
    MapObjects.Reset(2);
    MapObjects[1].ObjectType = 1;
    MapObjects[1].Variant = 1; // past the kind's one model
    MapObjects[2].ObjectType = 1;
    const int32_t before = LiveSceneMeshes();
    CreateMapObjects();
    // Buildings 1 and 2 and then object 1 are reported, one box each, with the buildings before
    // the objects.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Building in map not found in game resource!|Game map init",
                                               "Building in map not found in game resource!|Game map init",
                                               "Object in map not found in game resource!|Game map init"}));
    // Only building 3 and object 2 were made, with one part each.
    EXPECT_EQ(LiveSceneMeshes(), before + 2);
    // Skipped entries do not shift the numbering: list index and name both follow the object's
    // number on the map.
    EXPECT_EQ(SceneMesh(MapSceneObjectLists.ObjectSceneMeshes[2][0])->Name, "Object002");
}

// All parts of an object are hidden and shown together. Unlike the hiding of an army, this raises
// the models flag as well as the view flag.
TEST_F(MapSceneTest, ObjectGroupVisibility) {
    Models(ObjectModels, {1}, 2);
    MapObjects.Reset(1);
    MapObjects[1].ObjectType = 1;
    CreateMapObjects();
    MapViewChanged = MapModelsChanged = false;
    // The meshes need vertices, or the geometry flag could not come back when the object is shown
    // again.
    for (int32_t slot : MapSceneObjectLists.ObjectSceneMeshes[1])
        SceneMesh(slot)->GetMesh()->VertexCount = 8;
    SetObjectGroupVisible(1, false);
    for (int32_t slot : MapSceneObjectLists.ObjectSceneMeshes[1]) {
        EXPECT_EQ(SceneMesh(slot)->Visible, 0);
        EXPECT_EQ(SceneMesh(slot)->HasGeometry, 0);
    }
    EXPECT_TRUE(MapViewChanged);
    EXPECT_TRUE(MapModelsChanged);
    SetObjectGroupVisible(1, true);
    for (int32_t slot : MapSceneObjectLists.ObjectSceneMeshes[1]) {
        EXPECT_EQ(SceneMesh(slot)->Visible, 1);
        EXPECT_EQ(SceneMesh(slot)->HasGeometry, 1);
    }
    SetObjectGroupVisible(99, true); // no such object: only the flags
}

TEST_F(MapSceneTest, TerrainAndPlantBlocksNamedByBlock) {
    // The index is the block's number and 0 means that the block has no mesh, so this water exists
    // in block 2 only.
    WaterMeshes = {0, 0, Mesh("W2")};
    PlainMeshes = {0, Mesh("P1"), Mesh("P2")};
    // A kind without a single mesh leaves its scene list empty, as checked at the end. Code that
    // reads such a list by block number must check its size first.
    HillMeshes = {0, 0, 0};
    FoliageMeshes = {0, Mesh("F1")};
    TrunkMeshes = {0, 0};
    GrassMeshes = {0, Mesh("G1")};
    CreateMapObjects();
    const TMapSceneObjectLists& l = MapSceneObjectLists;
    // The scene list keeps the block numbering of the mesh table, so the empty blocks before this
    // one still take up places.
    EXPECT_EQ(SceneMesh(l.WaterSceneMeshes[2])->Name, "Water0002");
    EXPECT_EQ(SceneMesh(l.LandSceneMeshes[1])->Name, "Land0001");
    EXPECT_EQ(SceneMesh(l.LandSceneMeshes[1])->Mask, MapGroup::Terrain);
    EXPECT_EQ(SceneMesh(l.FoliageSceneMeshes[1])->Name, "PlantFoliage0001");
    EXPECT_EQ(SceneMesh(l.GrassSceneMeshes[1])->Mask, MapGroup::Grass);
    EXPECT_TRUE(l.HillSceneMeshes.empty());
    EXPECT_TRUE(l.TrunkSceneMeshes.empty());
}

// Large tables are filled up to their last entry, then everything is cleared. The checks cover the
// counts, the texts in the last records, the scene lists, the scene meshes and the terrain meshes
// on the device.
TEST_F(MapSceneTest, ClearMapSceneEmptiesFullTablesAndEveryMesh) {
    Models(BuildingModels, {1}, 2);
    Models(ObjectModels, {1});
    MapBuildings.Reset(1500);
    MapBuildingTexts.Reset(1500);
    for (int32_t i = 1; i <= 1500; ++i)
        MapBuildings[i].ModelType = 1;
    // The last record is the one that a clear stopping too early would miss.
    MapBuildingTexts[1500].Title = u"Keep";
    MapObjects.Reset(3000);
    for (int32_t j = 1; j <= 3000; ++j)
        MapObjects[j].ObjectType = 1;
    MapArmyDefs.Reset(250);
    MapArmyTexts.Reset(250);
    MapArmyTexts[250].Text = u"Raiders";
    const int32_t water = Mesh("Water");
    const int32_t grass = Mesh("Grass");
    WaterMeshes = {0, water};
    PlainMeshes = {0, 0};
    HillMeshes = {0, 0};
    FoliageMeshes = {0, 0};
    TrunkMeshes = {0, 0};
    GrassMeshes = {0, grass};
    TMapSceneObjectCounts counts;
    counts.Buildings = 1500;
    counts.Objects = 3000;
    counts.ArmyDefs = 250;
    ResizeMapSceneObjectLists(counts);
    CreateMapObjects();
    Knights(3);
    for (int32_t a = 0; a < 3; ++a)
        UpdateArmyModel(a);
    // Two parts for each of 1500 buildings, one for each of 3000 objects, the water and grass
    // blocks, and a body and a sword for each of three knights.
    EXPECT_EQ(LiveSceneMeshes(), 3000 + 3000 + 2 + 6);

    ClearMapScene();
    ClearMapArmies(true);
    // This is an absolute zero and not a difference, so a single leftover part of any kind fails
    // the test.
    EXPECT_EQ(LiveSceneMeshes(), 0);
    EXPECT_EQ(MapBuildings.Count, 0);
    EXPECT_EQ(MapObjects.Count, 0);
    EXPECT_EQ(MapArmyDefs.Count, 0);
    // A record can still be read after the clear, so resetting the count is not enough: the text
    // itself must be wiped.
    EXPECT_EQ(MapBuildingTexts[1500].Title, u"");
    EXPECT_EQ(MapArmyTexts[250].Text, u"");
    EXPECT_TRUE(MapSceneObjectLists.BuildingSceneMeshes.empty());
    EXPECT_TRUE(MapSceneObjectLists.ObjectSceneMeshes.empty());
    EXPECT_TRUE(MapSceneObjectLists.ArmySceneMeshes.empty());
    // The water list keeps its length and has its entries set to -1, whereas the building, object
    // and army lists are emptied.
    EXPECT_EQ(MapSceneObjectLists.WaterSceneMeshes[1], -1);
    // Clearing frees the block's mesh on the device as well, not just the scene mesh that showed
    // it.
    EXPECT_EQ(render_->Mesh_Get(water), nullptr);
    EXPECT_EQ(render_->Mesh_Get(grass), nullptr);
    EXPECT_TRUE(MapArmies.empty());
    EXPECT_TRUE(MapArmyRenders.empty());
    EXPECT_TRUE(ArmyUnits.empty());
}

TEST_F(MapSceneTest, ArmyObjectsCountLoadingProgress) {
    Knights(4);
    progress = 0;
    CreateArmyObjects();
    // Four armies bring the count to 8, which is two for each army.
    EXPECT_EQ(progress, 8);
    for (const TMapArmyGameRender& r : MapArmyRenders)
        EXPECT_EQ(r.Visible, 1);
}

TEST_F(MapSceneTest, SeamsReachTheSceneProcedures) {
    // The links must be installed before any call below, since the test reaches the scene through
    // them and not directly.
    InstallMapSceneLinks();
    Knights(3);
    // Marking only notes that the army needs an update. The update through the same seam then does
    // the work and clears the mark.
    CampaignView.MarkArmyRedraw(2);
    EXPECT_EQ(MapArmyRenders[2].UpdatePending, 1);
    CampaignView.UpdateArmyModel(2);
    EXPECT_EQ(MapArmyRenders[2].UpdatePending, 0);
    CampaignView.SetMapArmyRenderCount(1);
    EXPECT_EQ(MapArmyRenders.size(), 1u);
    // A loaded game makes the armies' figures and the map's objects through the saved game's view, and
    // the story events hide an object's group through the map view's link.
    const int32_t figuresBefore = LiveSceneMeshes();
    SavedGameView.CreateArmyObjects();
    ASSERT_EQ(MapArmyRenders.size(), 1u);
    EXPECT_EQ(MapArmyRenders[0].Visible, 1);
    // Army 0 had no figure until now, so creating the army objects must add scene meshes.
    EXPECT_GT(LiveSceneMeshes(), figuresBefore);
    Models(ObjectModels, {1}, 2);
    MapObjects.Reset(1);
    MapObjects[1].ObjectType = 1;
    SavedGameView.CreateMapObjects();
    // Place 0 is unused, so one object makes a list of two entries. The second size checked is the
    // object's two parts.
    ASSERT_EQ(MapSceneObjectLists.ObjectSceneMeshes.size(), 2u);
    ASSERT_EQ(MapSceneObjectLists.ObjectSceneMeshes[1].size(), 2u);
    MapViewLink.SetObjectGroupVisible(1, false);
    for (int32_t slot : MapSceneObjectLists.ObjectSceneMeshes[1])
        EXPECT_EQ(SceneMesh(slot)->Visible, 0);
    // A load runs on the loader's thread; the clears wait for the main thread and run there.
    std::atomic<bool> done{false};
    // The flag is set after both clears have returned, so the loop below keeps serving jobs until
    // the second one is finished.
    std::thread loader([&done] {
        SavedGameView.ClearMapArmies();
        SavedGameView.ClearMapScene();
        done = true;
    });
    while (!done.load()) {
        // The loader waits for jobs that run only when this thread drains them. Joining it without
        // this loop would leave both threads waiting for each other.
        DrainMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    EXPECT_TRUE(MapArmyRenders.empty());
    // The links are global, so they are reset here to keep later tests from calling into this
    // scene.
    ResetCampaignSeams();
    ResetMapViewLink();
    ResetSavedGame();
}

} // namespace
