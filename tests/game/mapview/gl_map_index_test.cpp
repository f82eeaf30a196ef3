// The footprint picture drawn for real (OpenGL on Mesa) with the game's picking shaders: the picking
// numbers of Collision and Enter parts and of objects read back from the readable copy where a box
// covers the texels (2x, 2(N - z)).
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_renderer.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string DataShader(const char* name) {
    std::string bytes;
    const std::string path =
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Landscape/Shaders" / name)
            .string();
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

class GlMapIndexTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        ResetRenderSettings();
        saved_ = LandscapeShadersPath;
        LandscapeShadersPath = dir_.Folder();
        // The passes' own shaders; the main pass's are stood in for by the grid's (they only compile).
        for (const char* name : {"Picking_VS.bin", "Picking_Index_PS.bin", "Picking_XYZ_PS.bin",
                                 "Shadow_VS.bin", "Shadow_PS.bin", "Screen_VS.bin", "Screen_PS.bin"})
            dir_.Write(name, DataShader(name));
        dir_.Write("Object_VS.bin", DataShader("Grid_VS.bin"));
        dir_.Write("Object_PS.bin", DataShader("Grid_PS.bin"));
        InvalidatePathCache();
        MainRender = Render;
        MapInitData.MapSize = 64;
        InitMapRenderer(Width, Height);
    }
    void TearDown() override {
        MainRender = nullptr;
        ResetMapRenderer();
        MapInitData.MapSize = 0;
        LandscapeShadersPath = saved_;
        ResetRenderSettings();
        InvalidatePathCache();
        GlRenderTest::TearDown();
    }
    // A box part from (x0, z0) to (x1, z1), 1 unit high, as a scene object of the map.
    void Box(const std::string& name, float x0, float z0, float x1, float z1, int32_t kind, int32_t number) {
        const int32_t mesh = Render->Mesh_Add(MESH_NORMALMAPPED, name, 1);
        T3D_VertexArray vertices(4, ZeroInputVertex());
        const TVector3 corners[4] = {{x0, 1, z0}, {x0, 1, z1}, {x1, 1, z1}, {x1, 1, z0}};
        for (size_t i = 0; i < 4; ++i) {
            vertices[i].Position = corners[i];
            vertices[i].Normal = {0, 1, 0};
        }
        Render->Mesh_Get(mesh)->ImportGeometry(vertices, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
        Render->Mesh_Get(mesh)->Update(true);
        T3D_Scene& scene = *Render->Scene_Get(MapScene);
        CreateMapSceneObject("MAP", scene.AddMesh(mesh, name), kind, "", number);
    }

    TempDir dir_;
    std::string saved_;
};

TEST_F(GlMapIndexTest, PickingNumbersOfTheFootprintPass) {
    Box("House-1 Collision", 10, 20, 12, 22, mokBuilding, 5);
    Box("House-2 Enter", 30, 30, 33, 33, mokBuilding, 7);
    Box("Rock", 40, 10, 42, 12, mokObject, 5);
    Box("House-0", 50, 50, 60, 60, mokBuilding, 9); // a visible part: not in the footprint
    // The picture draws the footprint pass and reads it back at once; its texels come from that copy.
    TFootprintPicture& picture = MapIndexPicture();
    picture.Render();
    struct Case {
        float X, Z;
        uint16_t Number;
    };
    for (const Case& c :
         {Case{11, 21, 5}, Case{31.5f, 31.5f, 16391}, Case{41, 11, 3005}, Case{55, 55, 0}, Case{20, 40, 0}}) {
        const int32_t u = static_cast<int32_t>(2 * c.X), v = static_cast<int32_t>(2 * (64 - c.Z));
        EXPECT_EQ(picture.Texel(u, v), c.Number) << c.X << ", " << c.Z;
    }
}

} // namespace
