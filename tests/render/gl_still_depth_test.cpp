// A shadow map drawn as depth alone on the OpenGL device, sampled as a texture, and kept for the meshes
// that stand still while a figure walks over it.
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/textures.h"
#include "render/vertex_formats.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace d3d9;

namespace {

std::string DataFile(const char* folder, const char* name) {
    return (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data" / folder / name).string();
}

// The position through "WORLD" (registers 4-7); the pixel shader writes a colour that the depth-only
// target does not store.
constexpr const char* DepthVertexShader = R"(void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = vec4(dot(VC[4], p), dot(VC[5], p), dot(VC[6], p), dot(VC[7], p));
}
)";
constexpr const char* DepthPixelShader = R"(void main() {
    outColor = vec4(0.25, 0.5, 0.75, 1.0);
}
)";
// Shows the sampled depth as grey.
constexpr const char* ShowDepthPixelShader = R"(in vec2 vTexCoord;
void main() {
    float d = texture(S0, vTexCoord).r;
    outColor = vec4(d, d, d, 1.0);
}
)";

class GlStillDepthTest : public GlRenderTest {
protected:
    // A quad over the rectangle (clip space) at depth z.
    int32_t AddQuad(float left, float bottom, float right, float top, float z) {
        const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "", 1);
        T3D_VertexArray vertices(4, ZeroInputVertex());
        vertices[0].Position = {left, bottom, z};
        vertices[1].Position = {right, bottom, z};
        vertices[2].Position = {right, top, z};
        vertices[3].Position = {left, top, z};
        Render->Mesh_Get(index)->ImportGeometry(vertices, {0, 1, 2, 0, 2, 3});
        Render->Mesh_Get(index)->Update(true);
        const int32_t slot = Scene->AddMesh(index, "quad");
        T3D_SceneMesh& mesh = *Scene->GetMesh(slot);
        mesh.NoCulling = 1;
        mesh.Mask = 1;
        mesh.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
        mesh.Constants.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", 1);
        return slot;
    }

    void SetUp() override {
        GlRenderTest::SetUp();
        Scene = Render->Scene_Get(Render->Scene_Add("MAP"));
        depth = Scene->Pass(Scene->AddPass("1DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 32, 32));
        depth->SetClearValues(D3DCLEAR_ZBUFFER, 0, 1.0f);
        depth->SetShader(Dir.Write("Depth_VS.bin", DepthVertexShader), SHADER_VERTEX, 1);
        depth->SetShader(Dir.Write("Depth_PS.bin", DepthPixelShader), SHADER_PIXEL, 1);
        depth->SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
        depth->SetViewMatrixRef(&light);
        show = Scene->Pass(Scene->AddPass("SHOW", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 32, 32));
        show->SetShader(DataFile("Landscape/Shaders", "Screen_VS.bin"), SHADER_VERTEX, 0);
        show->SetShader(Dir.Write("Show_PS.bin", ShowDepthPixelShader), SHADER_PIXEL, 0);
        show->SetTextureFile("1DEPTH", 0, 1, 0);
        show->CreateScreenQuad(false);
        show->SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
        show->SetState(StateMask{RenderStateField::Filter(0)}, StateValue{FieldValue(TTextureFilter::Point)});
        // Ground: the left half near, the right half farther; a figure nearer still walks over both.
        AddQuad(-1, -1, 0, 1, 0.5f);
        AddQuad(0, -1, 1, 1, 0.75f);
        figure = Scene->GetMesh(AddQuad(-0.25f, -0.25f, 0.25f, 0.25f, 0.25f));
        copy = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 32, 32, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    }

    // The grey of every pixel of the shown depth.
    std::vector<int> Picture() {
        Scene->Render(false);
        Render->Texture_CopyTarget(show->Target, copy);
        std::vector<int> grey;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                grey.push_back(static_cast<int>(ReadRgb(*Render, copy, x, y) & 0xFF));
        return grey;
    }

    TempDir Dir;
    T3D_Scene* Scene = nullptr;
    T3D_RenderPass* depth = nullptr;
    T3D_RenderPass* show = nullptr;
    T3D_SceneMesh* figure = nullptr;
    TMatrix4 light = MatIdentity();
    int32_t copy = -1;
};

TEST_F(GlStillDepthTest, AWalkingFigureOverTheKeptDepthGivesTheDepthOfEverythingDrawnAnew) {
    depth->SetKeepStillDepth(true);
    std::vector<int> kept;
    for (int step = 0; step < 5; ++step) {
        figure->World = MatTranslation(0.125f * static_cast<float>(step), 0, 0);
        kept = Picture();
    }
    // The last frames drew the figure alone over the copy of the ground's depth.
    EXPECT_EQ(depth->MovingDraws, 1);
    ASSERT_GE(depth->StillDepth, 0);

    // The figure at its last place (its centre at x 0.5 in clip space: pixel 24) over the ground's two
    // depths; the shadow map is sampled as its depth.
    const auto at = [](const std::vector<int>& picture, int x, int y) { return picture[size_t(y * 32 + x)]; };
    EXPECT_NEAR(at(kept, 4, 16), 128, 1);  // the near half of the ground
    EXPECT_NEAR(at(kept, 30, 16), 191, 1); // the far half
    EXPECT_NEAR(at(kept, 24, 16), 64, 1);  // the figure
    EXPECT_NEAR(at(kept, 16, 16), 191, 1); // where the figure stood at first: the ground again

    // The same frame drawn whole, nothing kept: the same picture.
    depth->SetKeepStillDepth(false);
    depth->Invalidate();
    EXPECT_EQ(Picture(), kept);
}

} // namespace
