// Arena meshes of a battle: bodies shared per unit type and freed by the last figure, their materials,
// states and textures, effect meshes by alpha mode, selection meshes and freeing the whole battle scene.
#include "game/arena/arena_models.h"
#include "game/arena/battle_effects.h"
#include "render/mesh.h"
#include "render/render_state.h"
#include "render/shaders.h"
#include "tests/game/arena/model_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace F = RenderStateField;

// Unit type 5 and the one-block skinned mesh file named after it exist before each test body runs,
// so a test can load figures of type 5 at once. Further types, textures and effects are added by
// the tests that need them.
class ArenaModelsTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        MakeUnitType(5, "Knight");
        Dir.Write("Personages/Knight.D3D",
                  WriteMeshFile({SkinnedBlock("Knight", {"HP_right"}, {{"na_stand"}})}));
    }

    // The state bits keep their place in the word, so a result is compared with the field's own
    // mask or with 0, not with 1 or true.
    static uint64_t Field(const T3D_SceneMesh& mesh, uint64_t field) { return mesh.States.Value & field; }

    // Gives an empty string when the mesh has no entry for that pass and stage, and "?" when there
    // is an entry but its handle finds no shader, so a failed expectation tells the two cases
    // apart.
    std::string ShaderOf(const T3D_SceneMesh& mesh, const std::string& pass, uint8_t stage) {
        for (const T3D_PassShader& s : mesh.Shaders)
            if (s.PassName == pass && s.Stage == stage) {
                const T3D_Shader* shader = Render->Shaders.Get(s.Shader);
                return shader ? shader->FileName : "?";
            }
        return "";
    }

    // Stages come in the order of the mesh's texture list, and entries with a negative texture
    // handle are left out. A comparison with {0, 2} therefore checks the order as well as the set.
    std::vector<int32_t> TextureStages(const T3D_SceneMesh& mesh) {
        std::vector<int32_t> stages;
        for (const T3D_SceneMeshTexture& t : mesh.Textures)
            if (t.Texture >= 0)
                stages.push_back(t.Stage);
        return stages;
    }

    // Two battle figures of type 5 in army 1.
    void LoadTwo() {
        // Both elements must exist before the loads, because each load gets a reference to its own
        // element and a later resize could move them.
        BattleUnitModels[0].resize(2);
        LoadPersonageModel("Knight_1", 5, BattleUnitModels[0][0], 33);
        LoadPersonageModel("Knight_2", 5, BattleUnitModels[0][1], 34);
    }
};

TEST_F(ArenaModelsTest, FiguresOfATypeShareOneMeshFreedByTheLastInEitherOrder) {
    // The second round also loads the mesh afresh: the first round ended with ModelHandle2 at -1,
    // so no cached body is left to share.
    for (const bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "first, second" : "second, first");
        LoadTwo();
        auto& list = BattleUnitModels[0];
        const int32_t mesh = list[0].MeshIndex;
        ASSERT_GE(mesh, 0);
        EXPECT_EQ(list[1].MeshIndex, mesh);
        EXPECT_NE(list[0].SceneMesh, list[1].SceneMesh);
        EXPECT_EQ(UnitTypes[5].ModelHandle2, mesh);
        // ModelHandle2 is the cached body of the type. It must keep its value while one figure
        // still uses the mesh, and drop to -1 together with the mesh when the second figure goes.
        FreeArenaPersModel(list[firstFirst ? 0 : 1]);
        EXPECT_NE(Render->Mesh_Get(mesh), nullptr);
        EXPECT_EQ(UnitTypes[5].ModelHandle2, mesh);
        FreeArenaPersModel(list[firstFirst ? 1 : 0]);
        EXPECT_EQ(Render->Mesh_Get(mesh), nullptr);
        EXPECT_EQ(UnitTypes[5].ModelHandle2, -1);
        EXPECT_EQ(list[0].MeshIndex, -1);
        // Empties the list so that the resize in the next LoadTwo makes new elements instead of
        // keeping the two freed ones.
        list.clear();
    }
}

TEST_F(ArenaModelsTest, MapMeshIsUsedAndNeverFreedHere) {
    const int32_t map = Render->Mesh_Add(MESH_SKINNED, "MapKnight", 1);
    Render->Mesh_Load(map, PersonagesPath + "Knight.D3D", "Knight", TANGENT_RADIAL);
    // The handle must be set before LoadTwo: the figures then take this mesh as their body, and
    // FreeBattleScene has to leave it alive although no figure is left.
    UnitTypes[5].ModelHandle = map;
    LoadTwo();
    EXPECT_EQ(BattleUnitModels[0][0].MeshIndex, map);
    FreeBattleScene();
    EXPECT_NE(Render->Mesh_Get(map), nullptr);
    // Slot 0 is looked up only when the scene has slots. Either no slot at all or an emptied first
    // slot passes.
    EXPECT_EQ(Scene().MeshSlotCount() == 0 || Scene().GetMesh(0) == nullptr, true);
}

TEST_F(ArenaModelsTest, AFigureOutsideTheBattleKeepsTheMeshCached) {
    // This figure is a local variable and stands in no BattleUnitModels list. Freeing it leaves
    // the mesh and ModelHandle2 in place, unlike the last listed figure, whose release frees the
    // body.
    TPersRenderAnimationData camp;
    LoadPersonageModel("Camp_1", 5, camp, 0);
    const int32_t mesh = camp.MeshIndex;
    FreeArenaPersModel(camp);
    EXPECT_NE(Render->Mesh_Get(mesh), nullptr);
    EXPECT_EQ(UnitTypes[5].ModelHandle2, mesh);
}

TEST_F(ArenaModelsTest, GhostsAreAddedWithoutDepthWrites) {
    // Type 6 uses the same mesh name as type 5 and differs by the 16 passed here. That alone must
    // turn alpha test into blending, switch depth writes off and move the mesh from layer 2 to
    // layer 5.
    MakeUnitType(6, "Knight", 16);
    const struct {
        int32_t Type;
        uint64_t Alpha, Depth;
        int32_t Layer;
    } rows[] = {
        {5, AlphaModeBits(TAlphaMode::Test), F::DepthWrite, 2},
        {6, AlphaModeBits(TAlphaMode::Blend), 0, 5},
    };
    for (const auto& row : rows) {
        TPersRenderAnimationData figure;
        LoadPersonageModel("Unit", row.Type, figure, 1);
        const T3D_SceneMesh& mesh = *Scene().GetMesh(figure.SceneMesh);
        EXPECT_EQ(Field(mesh, F::AlphaMode), row.Alpha) << row.Type;
        EXPECT_EQ(Field(mesh, F::DepthWrite), row.Depth) << row.Type;
        EXPECT_EQ(mesh.Layer, row.Layer);
        EXPECT_EQ(mesh.Mask & 512u, 512u);
        EXPECT_EQ(ShaderOf(mesh, "MAIN", SHADER_VERTEX), "skinned_vs.bin");
    }
}

TEST_F(ArenaModelsTest, BodyTexturesAreSetOnlyWhereTheFileExists) {
    Dir.Write("Personages/Textures/Knight_d.DDS", WriteSolidTga(4, 4, 0));
    Dir.Write("Personages/Textures/Knight_n.DDS", WriteSolidTga(4, 4, 0));
    // Must be set before the load, which picks the pixel shader by the material: this specular
    // type gives the "_cook" variant checked below. The two texture files are likewise written
    // first, and just their stages 0 and 2 may hold a texture.
    UnitTypes[5].Material.SpecularType = TSpecularType::KookTorrance;
    TPersRenderAnimationData figure;
    LoadPersonageModel("Knight_1", 5, figure, 1);
    const T3D_SceneMesh& mesh = *Scene().GetMesh(figure.SceneMesh);
    EXPECT_EQ(TextureStages(mesh), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(ShaderOf(mesh, "MAIN", SHADER_PIXEL), "normaled_cook_ps.bin");
}

TEST_F(ArenaModelsTest, EffectMeshesByAlphaMode) {
    const int32_t mesh = LoadSkinnedMesh("Effects/Ball.D3D", SkinnedBlock("Ball", {}, {{"anim"}}));
    TEffectDefinition effect;
    // The object's index equals its alpha mode, so the same number later picks the object and its
    // row. Mode 3 alone gets Sides 1, which is why its row expects no cull bits where the others
    // expect 0x4.
    for (int32_t alpha = 0; alpha < 4; ++alpha) {
        TEffectObject o;
        o.MeshIndex = mesh;
        o.Alpha = alpha;
        o.Sides = alpha == 3 ? 1 : 0;
        o.Colorization_Color = 0x0000FF;
        effect.Objects.push_back(o);
    }
    // The library holds a copy of the effect. What AddEffectMesh stores back must be read from
    // EffectLibrary, as below, and not from the local variable.
    EffectLibrary = {effect};
    const struct {
        int32_t Layer;
        uint64_t Depth;
        const char* Main;
        const char* Depths;
        bool Transparent;
        uint64_t Cull;
    } rows[] = {
        {2, F::DepthWrite, "normaled_ps.bin", "depth_ps.bin", false, 0x4},
        {1, F::DepthWrite, "normaled_ps.bin", "depth_alpha_ps.bin", false, 0x4},
        {12, F::DepthWrite, "normaled_ps.bin", "depth_alpha_ps.bin", true, 0x4},
        {13, 0, "over_ps.bin", "depth_alpha_ps.bin", true, 0},
    };
    for (int32_t alpha = 0; alpha < 4; ++alpha) {
        SCOPED_TRACE(alpha);
        const auto& row = rows[alpha];
        const int32_t index = AddEffectMesh(0, alpha, "Effect");
        ASSERT_GE(index, 0);
        const T3D_SceneMesh& m = *Scene().GetMesh(index);
        EXPECT_EQ(m.Layer, row.Layer);
        EXPECT_EQ(Field(m, F::DepthWrite), row.Depth);
        EXPECT_EQ(Field(m, F::Cull), row.Cull);
        EXPECT_EQ(ShaderOf(m, "MAIN", SHADER_PIXEL), row.Main);
        EXPECT_EQ(ShaderOf(m, "2DEPTH", SHADER_PIXEL), row.Depths);
        EXPECT_EQ((m.Mask & ARENA_FLAG_TRANSPARENT) != 0, row.Transparent);
        EXPECT_EQ(m.HasGeometry, 0) << "effect meshes start hidden";
        EXPECT_EQ(m.Interpolate, 0) << "effect meshes pose without interpolation, as skinned scene objects";
    }
    // The colour vector is stored back (normalised, w 0): red-low integers give (B, G, R).
    const TVector4& c = EffectLibrary[0].Objects[0].ColorVector;
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    EXPECT_FLOAT_EQ(c.w, 0.0f);
    // The effect has objects 0 to 3 and the library holds effect 0 alone, so object 4, effect 1
    // and effect -1 are each just out of range and must give -1 instead of a mesh index.
    EXPECT_EQ(AddEffectMesh(0, 4, "Out"), -1);
    EXPECT_EQ(AddEffectMesh(1, 0, "Out"), -1);
    EXPECT_EQ(AddEffectMesh(-1, 0, "Out"), -1);
}

TEST_F(ArenaModelsTest, EffectMeshesTakeVertexShadersByTheirMeshFormat) {
    const int32_t skinned = LoadSkinnedMesh("Effects/Ball.D3D", SkinnedBlock("Ball", {}, {{"anim"}}));
    const std::string file = WriteBoxMesh("Effects/Cloud.D3D", "Cloud");
    const int32_t plain = Render->Mesh_Add(MESH_NORMALMAPPED, "Cloud", 1);
    Render->Mesh_Load(plain, file, "Cloud", TANGENT_TRIANGLES);
    TEffectDefinition effect;
    // Both objects get the same alpha mode, so a difference in their vertex shaders can come from
    // the mesh format alone. Object 0 is the skinned mesh and object 1 the plain one, in the order
    // of the rows.
    for (const int32_t mesh : {skinned, plain}) {
        TEffectObject o;
        o.MeshIndex = mesh;
        o.Alpha = 3;
        effect.Objects.push_back(o);
    }
    EffectLibrary = {effect};
    const struct {
        const char *Main, *Depth, *Picking;
    } rows[] = {{"skinned_vs.bin", "depth_skinned_vs.bin", "picking_skinned_vs.bin"},
                {"normaled_vs.bin", "depth_vs.bin", "picking_vs.bin"}};
    for (int32_t object = 0; object < 2; ++object) {
        SCOPED_TRACE(object);
        const int32_t index = AddEffectMesh(0, object, "Effect");
        ASSERT_GE(index, 0);
        const T3D_SceneMesh& m = *Scene().GetMesh(index);
        EXPECT_EQ(ShaderOf(m, "MAIN", SHADER_VERTEX), rows[object].Main);
        EXPECT_EQ(ShaderOf(m, "1DEPTH", SHADER_VERTEX), rows[object].Depth);
        EXPECT_EQ(ShaderOf(m, "CP_INDEX", SHADER_VERTEX), rows[object].Picking);
    }
}

TEST_F(ArenaModelsTest, FreeBattleSceneEmptiesTheListsAndTheScene) {
    LoadTwo();
    BattleUnitMarkers[1].resize(1);
    const int32_t sprite = Render->Sprite_Add(8, 8);
    // The marker stands in the other army's list and holds a sprite, so the freeing has to walk
    // both lists and release the sprites too, not just the meshes.
    BattleUnitMarkers[1][0].BarSprites[0] = sprite;
    const int32_t ring = AddSelectionMesh(BattleUnitModels[0][0].MeshIndex, "Ring", 40);
    ASSERT_GE(ring, 0);
    // The index is kept in a local because the list it comes from is empty after FreeBattleScene.
    const int32_t mesh = BattleUnitModels[0][0].MeshIndex;
    FreeBattleScene();
    // The number of slots need not go back to 0; what counts is that no slot still holds a mesh,
    // the selection ring included.
    for (int32_t i = 0; i < Scene().MeshSlotCount(); ++i)
        EXPECT_EQ(Scene().GetMesh(i), nullptr) << i;
    EXPECT_TRUE(BattleUnitModels[0].empty());
    EXPECT_TRUE(BattleUnitMarkers[1].empty());
    EXPECT_EQ(Render->Sprite_Get(sprite), nullptr);
    EXPECT_EQ(Render->Mesh_Get(mesh), nullptr);
    EXPECT_EQ(UnitTypes[5].ModelHandle2, -1);
}

} // namespace
