// Scene objects as scene meshes: render-mesh formats, mesh flags, draw groups, states and shaders by
// material, the MAIN pixel shader names and the placement, on the recording device.
#include "game/arena/arena_scene.h"
#include "render/render_state.h"
#include "render/shaders.h"
#include "render/vertex_formats.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace F = RenderStateField;

// Loads scenes of one object and reads back the scene mesh built from it. Scene, camera and
// renderer options are state shared through ArenaFixture, so a test sets an option before the load
// that has to see it.
class SceneObjectsTest : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        // LoadOne's object asks for the mesh named Body, so this box has to be on disk before the
        // first scene is loaded.
        WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    }

    // Loads one object of the kind with the extra keys; its scene mesh.
    T3D_SceneMesh& LoadOne(const std::string& meshType, const std::string& keys,
                           const std::string& scene = "") {
        // Tests call this once per table row, so the objects of the previous load are taken out
        // first. A mesh reference from an earlier call must not be used after this point.
        for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
            RemoveSceneObject(static_cast<int32_t>(i));
        // The extra keys are pasted in as written, so a caller ends each key with a newline.
        LoadSceneInfo(WriteScene(
            "Test/One.kvs", scene,
            {"UID=1\nName=Rock\nMeshName=Body\nVisible=Yes\nMesh_Type=" + meshType + "\n" + keys}));
        // EXPECT and not ASSERT, because the gtest ASSERT macros leave the function without a
        // value and so need a void one.
        EXPECT_EQ(SceneInfo.Objects.size(), 1u);
        return *SceneMeshOf(0);
    }

    // The bits keep their place in the 64-bit value. A caller that wants the plain number shifts
    // it down itself, by 28 for SourceBlend or by 5 for DepthTest.
    static uint64_t Field(const T3D_SceneMesh& mesh, uint64_t field) { return mesh.States.Value & field; }
    // Mask says which fields are set at all, Value what they hold, so a field that reads 0 can be
    // a real 0 or an unset one. A field of several bits counts as set when all of them are in
    // Mask.
    static bool Defines(const T3D_SceneMesh& mesh, uint64_t field) {
        return (mesh.States.Mask & field) == field;
    }

    // Stage 0 is the pixel shader and stage 1 the vertex shader. An empty string means the pass
    // has no entry for the stage, a question mark that the entry's handle finds no shader, so a
    // failed comparison tells the two apart.
    std::string ShaderOf(const T3D_SceneMesh& mesh, const std::string& pass, uint8_t stage) {
        for (const T3D_PassShader& s : mesh.Shaders)
            if (s.PassName == pass && s.Stage == stage) {
                const T3D_Shader* shader = Render->Shaders.Get(s.Shader);
                return shader ? shader->FileName : "?";
            }
        return "";
    }
};

TEST_F(SceneObjectsTest, RenderMeshFormatsFollowTheKind) {
    struct Row {
        uint8_t Kind;
        const char* File;
        bool Has;
        int32_t Format;
        int Mode;
    };
    // The tree rows show that the file name picks the tangents: Big_Spruce and ELKA_02 get the
    // grass kind, Oak the crown. Oak in a folder called Spruce still gets the crown, so the folder
    // must not take part in the match.
    const Row rows[] = {
        {OBJECT_BILLBOARD, "a.d3d", true, MESH_NORMALMAPPED, TANGENT_TRIANGLES},
        {OBJECT_TEXTURED, "a.d3d", true, MESH_NORMALMAPPED, TANGENT_TRIANGLES},
        {OBJECT_NORMALMAPPED, "a.d3d", true, MESH_NORMALMAPPED, TANGENT_TRIANGLES},
        {OBJECT_GRASS, "a.d3d", true, MESH_GRASS, TANGENT_RADIAL_GRASS},
        {OBJECT_TREECOMA, "Trees\\Big_Spruce.D3D", true, MESH_TREECOMA, TANGENT_RADIAL_GRASS},
        {OBJECT_TREECOMA, "Trees\\ELKA_02.D3D", true, MESH_TREECOMA, TANGENT_RADIAL_GRASS},
        {OBJECT_TREECOMA, "Trees\\Oak.D3D", true, MESH_TREECOMA, TANGENT_RADIAL_CROWN},
        {OBJECT_TREECOMA, "Spruce\\Oak.D3D", true, MESH_TREECOMA, TANGENT_RADIAL_CROWN},
        {OBJECT_WATER, "a.d3d", true, MESH_WATER, TANGENT_TRIANGLES},
        {OBJECT_SKINNED, "a.d3d", true, MESH_SKINNED, TANGENT_TRIANGLES},
        {OBJECT_NONE, "a.d3d", false, 0, TANGENT_NONE},
        {OBJECT_EMITTER, "a.d3d", false, 0, TANGENT_NONE},
    };
    for (const Row& row : rows) {
        // std::to_string turns the uint8_t kind into a number; streamed directly it would print as
        // a character.
        SCOPED_TRACE(std::to_string(row.Kind) + " " + row.File);
        int32_t format = 0;
        uint8_t mode = 0;
        EXPECT_EQ(ArenaMeshFormat(row.Kind, row.File, format, mode), row.Has);
        // A kind without a render mesh returns false, and then the two outputs carry no promise
        // and are not compared.
        if (row.Has) {
            EXPECT_EQ(format, row.Format);
            EXPECT_EQ(mode, row.Mode);
        }
    }
}

TEST_F(SceneObjectsTest, MeshFlagsSayWhoCastsAShadow) {
    struct Row {
        const char* Type;
        const char* Shadow;
        uint32_t Flags;
    };
    // 9 is 8 + 1 and 10 is 8 + 2: Shadow=Yes trades the low bit 1 for 2 on Textured and Grass.
    // Water and BillBoard stay at 9 even with Shadow=Yes.
    const Row rows[] = {
        {"Water", "Yes", 9},     {"Water", "No", 9},        {"BillBoard", "Yes", 9},
        {"Textured", "Yes", 10}, {"NormalMapped", "No", 9}, {"Grass", "Yes", 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Type) + " " + row.Shadow);
        const T3D_SceneMesh& mesh = LoadOne(row.Type, std::string("Shadow=") + row.Shadow + "\n");
        EXPECT_EQ(mesh.Mask, row.Flags);
        EXPECT_EQ(mesh.Layer, 2);
    }
}

TEST_F(SceneObjectsTest, MaterialsSetDrawGroupStatesAndShadowAndPickShaders) {
    struct Row {
        const char* Alpha;
        int32_t Layer;
        uint32_t Flags;
        TAlphaMode AlphaMode;
        uint64_t Source, Dest; // blend factors as numbers, 3 when not set
        uint64_t DepthWrite;
        const char* DepthShader;
        const char* PickShader;
    };
    // Both blended materials add 32 to the flags, 9 + 32 = 41, and have their own layers.
    // linear-add alone stops writing depth. The last row is an unknown word, which has to give the
    // same result as none.
    const Row rows[] = {
        {"none", 2, 9, TAlphaMode::Opaque, 3, 3, 1, "depth_ps.bin", "picking_index_ps.bin"},
        {"alpha-test", 1, 9, TAlphaMode::Test, 3, 3, 1, "depth_alpha_ps.bin", "picking_index_alpha_ps.bin"},
        {"alpha-blend", 12, 41, TAlphaMode::Blend, 2, 2, 1, "depth_alpha_ps.bin",
         "picking_index_alpha_ps.bin"},
        {"linear-add", 13, 41, TAlphaMode::Blend, 2, 0, 0, "depth_alpha_ps.bin",
         "picking_index_alpha_ps.bin"},
        {"something", 2, 9, TAlphaMode::Opaque, 3, 3, 1, "depth_ps.bin", "picking_index_ps.bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Alpha);
        RefreshPasses = PreparePipe = RenderPipe = false;
        const T3D_SceneMesh& mesh = LoadOne("Textured", std::string("Alpha=") + row.Alpha + "\n");
        EXPECT_EQ(mesh.Layer, row.Layer);
        EXPECT_EQ(mesh.Mask, row.Flags);
        EXPECT_EQ(Field(mesh, F::AlphaMode), AlphaModeBits(row.AlphaMode));
        // 0 cannot stand for an unset factor, since linear-add really has the destination factor
        // 0. Mask is therefore asked first and 3 is put in when the field is not set.
        EXPECT_EQ(Defines(mesh, F::SourceBlend) ? Field(mesh, F::SourceBlend) >> 28 : 3u, row.Source);
        EXPECT_EQ(Defines(mesh, F::DestBlend) ? Field(mesh, F::DestBlend) >> 30 : 3u, row.Dest);
        EXPECT_EQ(Field(mesh, F::DepthWrite) >> 4, row.DepthWrite);
        // The depth test stays on for all the rows, also for linear-add, which does not write
        // depth.
        EXPECT_EQ(Field(mesh, F::DepthTest) >> 5, 1u);
        for (const char* pass : {"1DEPTH", "2DEPTH", "3DEPTH"})
            EXPECT_EQ(ShaderOf(mesh, pass, 0), row.DepthShader) << pass;
        EXPECT_EQ(ShaderOf(mesh, "CP_INDEX", 0), row.PickShader);
        EXPECT_EQ(ShaderOf(mesh, "MAIN", 1), "normaled_vs.bin");
    }
}

TEST_F(SceneObjectsTest, AlphaTestUsesCoverageWhenTheSceneOrTheRendererAsks) {
    struct Row {
        const char* SceneKey;
        bool Option;
        TAlphaMode Mode;
    };
    // Either switch alone is enough to turn the alpha test into coverage; with both off it stays a
    // plain test.
    for (const Row& row : {Row{"No", false, TAlphaMode::Test}, Row{"Yes", false, TAlphaMode::Coverage},
                           Row{"No", true, TAlphaMode::Coverage}}) {
        SCOPED_TRACE(std::string(row.SceneKey) + (row.Option ? " option" : ""));
        // Set before the load, because the states are read straight from the freshly loaded mesh.
        AlphaToCoverage = row.Option;
        const T3D_SceneMesh& mesh =
            LoadOne("Textured", "Alpha=alpha-test\n", std::string("UseAlfaTestATOC=") + row.SceneKey + "\n");
        EXPECT_EQ(Field(mesh, F::AlphaMode), AlphaModeBits(row.Mode));
    }
}

TEST_F(SceneObjectsTest, SidesChooseTheCulledFaces) {
    struct Row {
        const char* Sides;
        uint64_t Cull;
    };
    // The word round is not a known side, and it culls like convex.
    for (const Row& row : {Row{"convex", 0x4}, Row{"two sided", 0}, Row{"concave", 0x8}, Row{"round", 0x4}}) {
        const T3D_SceneMesh& mesh = LoadOne("NormalMapped", std::string("Sides=") + row.Sides + "\n");
        // Two sided culls nothing, so its field is 0, the same as a field never set. This check
        // tells them apart.
        EXPECT_TRUE(Defines(mesh, F::Cull)) << row.Sides;
        EXPECT_EQ(Field(mesh, F::Cull), row.Cull) << row.Sides;
    }
}

TEST_F(SceneObjectsTest, BackdropFollowsTheCameraWithoutDepth) {
    // OffsetIgnoration makes the object a backdrop: it moves to layer 0, gains the flag 128 and
    // neither tests nor writes depth.
    const T3D_SceneMesh& mesh = LoadOne("BillBoard", "OffsetIgnoration=Yes\nX=1\nY=2\nZ=3\n",
                                        "FixCamera=Yes\nAngle_X=-0.5\nDistance=4\n");
    EXPECT_EQ(mesh.Layer, 0);
    EXPECT_EQ(mesh.Mask, 9u | 128u);
    EXPECT_EQ(Field(mesh, F::DepthTest), 0u);
    EXPECT_EQ(Field(mesh, F::DepthWrite), 0u);
    // The translation is in the fourth column of World and is relative to the camera: X=1 gives 1
    // - c.x. This is a copy, so it keeps the old position once the camera moves.
    const TVector3 c = SceneInfo.CameraPos;
    EXPECT_NEAR(mesh.World.m[0][3], 1.0f - c.x, 1e-5f);
    EXPECT_NEAR(mesh.World.m[2][3], 3.0f - c.z, 1e-5f);
    // Moving the camera places it again.
    SceneInfo.Distance = 8;
    // The new Distance has no effect on the mesh until this call. The expected value below reads
    // CameraPos again, after the update.
    UpdateArenaCamera(true, false);
    EXPECT_NEAR(mesh.World.m[1][3], 2.0f - SceneInfo.CameraPos.y, 1e-5f);
}

TEST_F(SceneObjectsTest, ObjectConstantsCarryTheMaterial) {
    const T3D_SceneMesh& mesh =
        LoadOne("NormalMapped", "Ambient=50\nGamma=80\nNormal=30\nSpecular=20\nSpecular_SRE=150\n"
                                "Colorization_Color=255\nColorization_Strength=40\n");
    // The cast is legal because LoadOne returns a reference to a non-const mesh; const was added
    // here only.
    T3D_ShaderConstant& c = const_cast<T3D_SceneMesh&>(mesh).Constants;
    // The keys are percentages: Ambient=50 becomes 0.5 and Gamma=80 becomes 0.8. The last two
    // parts have no key in this scene and come out as 1.
    EXPECT_EQ(Vector4(c.Find("k_AGSO")), (std::vector<float>{0.5f, 0.8f, 1, 1}));
    EXPECT_EQ(Vector4(c.Find("k_NormalGloss")), (std::vector<float>{0.3f, 0.2f, 0, 0}));
    EXPECT_FLOAT_EQ(Vector4(c.Find("k_SREnergy")).at(0), 1.5f);
    // Red in the low byte stays red in the shader's tint.
    EXPECT_EQ(Vector4(c.Find("clr_str")), (std::vector<float>{1, 0, 0, 0.4f}));
    EXPECT_EQ(Vector4(c.Find("k_TexAnimation")), (std::vector<float>{0, 1, 1, 0}));
    EXPECT_FLOAT_EQ(Vector4(c.Find("k_Alpha")).at(0), 1.0f);
    const T3D_Constant* proj = c.Find("Proj");
    ASSERT_NE(proj, nullptr);
    // Constants are bound by register, so these numbers have to agree with the shaders; a shifted
    // one would make a shader read another constant's data.
    EXPECT_EQ(proj->Register, 0);
    EXPECT_EQ(c.Find("WORLD")->Register, 4);
    EXPECT_EQ(c.Find("Proj_pixel")->Register, 15);
}

TEST_F(SceneObjectsTest, MainPixelShaderNamesFollowKindSidesSpecularAndTestMode) {
    struct Row {
        uint8_t Kind;
        int32_t Sides;
        bool Specular;
        int32_t SpecularType;
        bool Test;
        const char* Name;
    };
    // Test mode replaces the other suffixes, so a convex Phong object is just Normaled_Test.
    // Otherwise DS needs two sides and specular together, which is why two-sided grass without
    // specular has none. Phong and Cook show up on Normaled names, while Textured keeps DS but
    // drops Phong. A kind without a shader gives an empty name.
    const Row rows[] = {
        {OBJECT_NORMALMAPPED, SIDES_TWO_SIDED, true, SPECULAR_PHONG, false, "Normaled_DS_Phong_PS.bin"},
        {OBJECT_GRASS, SIDES_TWO_SIDED, false, 0, false, "Grass_PS.bin"},
        {OBJECT_BILLBOARD, SIDES_TWO_SIDED, false, 0, true, "Flat_Test_PS.bin"},
        {OBJECT_NORMALMAPPED, SIDES_CONVEX, true, SPECULAR_PHONG, true, "Normaled_Test_PS.bin"},
        {OBJECT_SKINNED, SIDES_CONVEX, true, SPECULAR_COOK_TORRANCE, false, "Normaled_Cook_PS.bin"},
        {OBJECT_TEXTURED, SIDES_TWO_SIDED, true, SPECULAR_PHONG, false, "Textured_DS_PS.bin"},
        {OBJECT_TEXTURED, SIDES_CONCAVE, false, 0, false, "Textured_PS.bin"},
        {OBJECT_NORMALMAPPED, SIDES_CONVEX, false, SPECULAR_PHONG, false, "Normaled_PS.bin"},
        {OBJECT_TREECOMA, SIDES_TWO_SIDED, false, 0, true, "TreeComa_Test_PS.bin"},
        {OBJECT_WATER, SIDES_CONVEX, true, SPECULAR_PHONG, false, "Water_PS.bin"},
        {OBJECT_NONE, SIDES_CONVEX, false, 0, false, ""},
    };
    for (const Row& row : rows) {
        TObjectInfo o;
        o.Kind = row.Kind;
        o.Sides = row.Sides;
        o.UseSpecular = row.Specular;
        o.SpecularType = row.SpecularType;
        // Test mode belongs to the scene and not to the object, so it is set anew for each row.
        SceneInfo.UseTestMode = row.Test;
        EXPECT_EQ(ArenaPixelShaderName(o), row.Name) << row.Name;
    }
}

TEST_F(SceneObjectsTest, HexGridKeepsItsSelectionShader) {
    // The grid's mesh is in the interface folder and not in the arena's own, and it must exist
    // before the scene that names it is loaded.
    WriteBoxMesh("Interface/Common/HexBattlefield6x7.d3d", "HexBattlefield");
    LoadSceneInfo(
        WriteScene("Test/Grid.kvs", "", {"UID=1\nName=Grid\nMesh_Type=Textured\nMeshName=HexBattlefield\n"}));
    const T3D_SceneMesh& mesh = *SceneMeshOf(0);
    // The object is declared as plain Textured without material keys, so the selection shader and
    // the 0.1 energy below come from its being the grid.
    EXPECT_EQ(ShaderOf(mesh, "MAIN", 0), "selection_ps.bin");
    EXPECT_EQ(Field(mesh, F::Cull), 0x4u);
    EXPECT_EQ(Field(mesh, F::DestBlend) >> 30, 0u);
    EXPECT_FLOAT_EQ(Vector4(const_cast<T3D_SceneMesh&>(mesh).Constants.Find("k_SREnergy")).at(0), 0.1f);
}

TEST_F(SceneObjectsTest, PlacementScalesTurnsFacesAndMoves) {
    struct Row {
        const char* Keys;
        TVector3 Local; // a point of the mesh
        TVector3 World;
    };
    // The last row fixes the order: (0, 1, 0) first turns to (1, 0, 0), then X=5 moves it to (6,
    // 0, 0). Moving before turning would end elsewhere. Scale is a percentage, so 200 doubles the
    // point.
    const Row rows[] = {
        {"X=1\nY=2\nZ=3\n", {1, 0, 0}, {2, 2, 3}},
        {"Scale=200\n", {1, 1, 1}, {2, 2, 2}},
        {"RotateV=90\n", {1, 0, 0}, {0, 0, -1}},
        {"RotateG=90\n", {0, 1, 0}, {0, 0, 1}},
        // Facing along +z: the up axis of the mesh turns onto z.
        {"Orientation=0,0,1\n", {0, 1, 0}, {0, 0, 1}},
        {"Orientation=1,0,0\nX=5\n", {0, 1, 0}, {6, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Keys);
        const T3D_SceneMesh& mesh = LoadOne("NormalMapped", row.Keys);
        const TVector3 p = Vec3Transform(row.Local, mesh.World);
        // The tolerance absorbs the rounding of sines and cosines at 90 degrees.
        EXPECT_NEAR(p.x, row.World.x, 1e-5f);
        EXPECT_NEAR(p.y, row.World.y, 1e-5f);
        EXPECT_NEAR(p.z, row.World.z, 1e-5f);
    }
}

} // namespace
