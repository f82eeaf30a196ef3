// A scene on the OpenGL device: a skinned mesh posed by its animation drawn by a pass into a target,
// and a 2D pass that shows that target through a sprite.
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "render/vertex_formats.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/mesh_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace d3d9;

namespace {

// Renders small scenes through passes on a real device and checks single pixels whose colours can
// be worked out by hand. A test adds passes to a scene, gives shaders to passes or sprites, queues
// the sprites, renders, and copies the target or back buffer to memory it can read. Passes feed
// one another through their targets, so the order in which they are drawn matters. Shipped shaders
// and images are found from the VELMORA_TEST_DATA environment variable, which must be set; shaders
// and meshes made by the tests go to the fixture's temporary folder.
std::string DataFile(const char* folder, const char* name) {
    return (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data" / folder / name).string();
}

// Skinning by one bone: the four registers from 8 + 4 x index hold the bone's skin matrix row by row.
constexpr const char* SkinnedVertexShader = R"(out vec4 vColor;
void main() {
    int base = 8 + 4 * inBlendIndices.x;
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = vec4(dot(VC[base], p), dot(VC[base + 1], p), dot(VC[base + 2], p), dot(VC[base + 3], p));
    vColor = inColor;
}
)";
// The input vColor must keep the name and type that the vertex shaders here write. Names such as
// outColor, inPosition and VC are not declared in these texts, so they depend on declarations
// added before compiling.
constexpr const char* ColorPixelShader = R"(in vec4 vColor;
void main() {
    outColor = vColor;
}
)";

// Gives the scene tests a temporary folder that lives as long as the test, and a ready-made mesh
// with one bone.
class GlSceneTest : public GlRenderTest {
protected:
    // A red triangle around the origin in clip space on bone 0, whose one animation moves it 0.5 right.
    int32_t AddSkinnedTriangle() {
        const int32_t index = Render->Mesh_Add(MESH_SKINNED, "Body", 1);
        T3D_Mesh& mesh = *Render->Mesh_Get(index);
        T3D_VertexArray vertices(3, ZeroInputVertex());
        // The corners are already clip coordinates: with affine bone matrices the shader's w stays
        // 1, so no camera or projection is needed. Depth 0.5 lies between the clip planes.
        const TVector3 corners[3] = {{-0.25f, -0.25f, 0.5f}, {0.25f, -0.25f, 0.5f}, {0.0f, 0.25f, 0.5f}};
        for (size_t i = 0; i < 3; ++i) {
            vertices[i].Position = corners[i];
            vertices[i].Color = 0xFFFF0000u;
            // The bone index stays at the zero it was created with. SkinnedVertexShader reads only
            // the index, not this weight.
            vertices[i].BoneWeights[0] = 1.0f;
        }
        mesh.ImportGeometry(vertices, {0, 1, 2});
        mesh.Update(true);
        // With the bind shape and the inverse bind both identity, the bone's skin matrix is just
        // its animated matrix.
        mesh.Skin.BindShape = MatIdentity();
        T3D_Bone bone;
        bone.Name = bone.NodeName = "Root";
        bone.InverseBind = MatIdentity();
        T3D_BoneTrack track;
        track.Rest = MatIdentity();
        // Times and Keys pair up by position: identity at 0, half a unit to the right at 1.
        track.Times = {0.0f, 1.0f};
        track.Keys = {MatIdentity(), MatTranslation(0.5f, 0, 0)};
        bone.Tracks.push_back(track);
        mesh.Skin.Bones.push_back(bone);
        mesh.Skin.Animations = {{"Step", 1000}};
        return index;
    }

    TempDir Dir;
};

TEST_F(GlSceneTest, SkinnedMeshInATargetShownByThe2DPass) {
    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("ARENA"));
    // The target pass has no depth surface: its clear leaves depth out.
    T3D_RenderPass& skin = *scene.Pass(scene.AddPass("SKIN", D3DFMT_A8R8G8B8, 0, 32, 32));
    skin.SetShader(Dir.Write("Skin_VS.bin", SkinnedVertexShader), SHADER_VERTEX, 1);
    skin.SetShader(Dir.Write("Color_PS.bin", ColorPixelShader), SHADER_PIXEL, 1);
    // The name joins the pass to the mesh: registers 8 to 11 take the constant that the mesh
    // declares as BONES below. The shader reads the same four as VC[8] to VC[11] for bone index 0.
    skin.SetConstantName(CONSTANT_VERTEX, 8, 4, "BONES");
    // The 3 is D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, so depth is asked for although this pass has
    // none.
    skin.SetClearValues(3, 0xFF000000u, 1.0f);
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, 64, 64));
    gui.SetClearValues(1, 0xFF0000FFu, 1.0f);
    gui.SetExcludeMask(1);
    gui.SetDraw2D(true);

    const int32_t slot = scene.AddMesh(AddSkinnedTriangle(), "Body");
    T3D_SceneMesh& body = *scene.GetMesh(slot);
    body.NoCulling = 1;
    // Without face culling the winding of the triangle does not matter.
    body.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    // The address is given before Calc_Animation fills the matrix, so the value has to be read at
    // draw time. BoneSkin must not be resized after this, or the address would go stale.
    body.Constants.Declare(CONSTANT_VERTEX, 8, "BONES", &body.BoneSkin[0].m[0][0], 1);
    body.Calc_Animation(0, 5000, ANIMATION_HOLD_ENDS); // after the end: the last key

    const int32_t sprite = Render->Sprite_Add(32, 32);
    T3D_Sprite& picture = *Render->Sprite_Get(sprite);
    picture.SetShader(DataFile("Interface/Shaders", "Sprite_VS.bin"), "GUI", SHADER_VERTEX);
    picture.SetShader(DataFile("Interface/Shaders", "Sprite_PS.bin"), "GUI", SHADER_PIXEL);
    // The sprite shows what SKIN has just drawn, so SKIN must be rendered before GUI within the
    // same Render call.
    picture.SetTextureSlot(skin.Target, 0, true);
    picture.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    // The 32 by 32 sprite covers columns 16 to 47 and rows 8 to 39 of the GUI target.
    Render->Scene_DrawSprite(scene.Index, sprite, 16, 8, -1);

    scene.Render(true);
    // One draw is the mesh in SKIN and the other the sprite in GUI; the mesh is not drawn a second
    // time by GUI.
    EXPECT_EQ(scene.Statistics.Draws, 2);

    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 64, 64, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    Render->Texture_CopyTarget(gui.Target, copy);
    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*Render, copy, x, y); };
    // The triangle's centre moved from target pixel (16, 16) to (24, 16); the sprite lies at (16, 8).
    EXPECT_EQ(pixel(16 + 24, 8 + 16), 0xFF0000u);
    // This is where the triangle would stand unposed. Moved, it spans clip x 0.25 to 0.75, which
    // is target columns 20 to 28, so column 16 must be black.
    EXPECT_EQ(pixel(16 + 16, 8 + 16), 0x000000u);
    EXPECT_EQ(pixel(16 + 2, 8 + 2), 0x000000u);
    // The last two points lie outside the sprite and keep the blue that GUI was cleared to.
    EXPECT_EQ(pixel(4, 4), 0x0000FFu);
    EXPECT_EQ(pixel(60, 44), 0x0000FFu);
}

// Skinning by up to four bones: the weights of the vertex and its bone indices pick the skin matrices,
// four registers each from 8.
constexpr const char* BlendedVertexShader = R"(out vec4 vColor;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        int base = 8 + 4 * inBlendIndices[i];
        sum += inBlendWeight[i] * vec4(dot(VC[base], p), dot(VC[base + 1], p), dot(VC[base + 2], p),
                                       dot(VC[base + 3], p));
    }
    gl_Position = sum;
    vColor = inColor;
}
)";

// A skinned mesh written to a ".D3D" file by the mesh writer, read back and drawn on the device: the
// colour, the bone indices and the weights are read where the file put them (colour at 28, indices at
// 32, weights at 36). A red triangle hangs on bone 0 by its first index and weight, a green one on
// bone 1 by its second; the animation moves bone 1 half the view to the right.
TEST_F(GlSceneTest, ASkinnedMeshFileDrawsWithItsColoursWeightsAndAMovedBone) {
    T3D_VertexArray vertices(6, ZeroInputVertex());
    const TVector3 corners[3] = {{-0.2f, -0.2f, 0.5f}, {0.2f, -0.2f, 0.5f}, {0.0f, 0.2f, 0.5f}};
    for (size_t i = 0; i < 6; ++i) {
        const bool green = i >= 3;
        vertices[i].Position = corners[i % 3];
        // Red is centred at clip x -0.5 and green at 0, so the two never overlap, even after green
        // has moved to 0.5.
        vertices[i].Position.x += green ? 0.0f : -0.5f;
        vertices[i].Color = green ? 0xFF00FF00u : 0xFFFF0000u;
        // Green puts its whole weight in the second slot, and its first slot still names bone 0.
        // If the slots were mixed up on the way through the file, green would follow the bone that
        // stands still.
        vertices[i].BoneIndices[1] = green ? 1 : 0;
        vertices[i].BoneWeights[green ? 1 : 0] = 1.0f;
    }
    TMeshFileBlock block = MakeMeshBlock("Body", MESH_SKINNED, vertices, {0, 1, 2, 3, 4, 5});
    block.Skin.BindShape = MatIdentity();
    for (int32_t b = 0; b < 2; ++b) {
        T3D_Bone bone;
        bone.Name = bone.NodeName = b == 0 ? "Root" : "Arm";
        // Root gets parent -1, meaning none, and Arm gets 0, the index of Root. Parents come
        // before their children in the list.
        bone.Parent = b - 1;
        bone.InverseBind = MatIdentity();
        T3D_BoneTrack track;
        track.Rest = MatIdentity();
        track.Times = {0.0f, 1.0f};
        // Root has the same key at both ends, so all the movement of the green triangle comes from
        // Arm's own track.
        track.Keys = {MatIdentity(), b == 0 ? MatIdentity() : MatTranslation(0.5f, 0, 0)};
        bone.Tracks.push_back(track);
        block.Skin.Bones.push_back(bone);
    }
    block.Skin.Animations = {{"Reach", 1000}};
    // The file's layout of a green vertex: colour at 28 (B, G, R, A), indices at 32, weights at 36.
    const size_t green = 3 * static_cast<size_t>(MeshFormatStride(MESH_SKINNED));
    // The copy below reads up to byte 40 of this vertex; a shorter block must stop the test here.
    ASSERT_GE(block.VertexData.size(), green + 40);
    const std::vector<uint8_t> layout(block.VertexData.begin() + static_cast<std::ptrdiff_t>(green + 28),
                                      block.VertexData.begin() + static_cast<std::ptrdiff_t>(green + 40));
    // The colour 0xFF00FF00 is stored as 0, 255, 0, 255. Then come the indices 0, 1, 0, 0 and the
    // weights as bytes, where 1.0 becomes 255.
    EXPECT_EQ(layout, (std::vector<uint8_t>{0, 255, 0, 255, 0, 1, 0, 0, 0, 255, 0, 0}));
    const std::string file = Dir.Write("Body.D3D", WriteMeshFile({block}));

    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("ARENA"));
    T3D_RenderPass& pass = *scene.Pass(scene.AddPass("SKIN", D3DFMT_A8R8G8B8, 0, 32, 32));
    pass.SetShader(Dir.Write("Blend_VS.bin", BlendedVertexShader), SHADER_VERTEX, 1);
    pass.SetShader(Dir.Write("Color_PS.bin", ColorPixelShader), SHADER_PIXEL, 1);
    // Each bone has a name of its own and four registers. The shader's 8 + 4 * index gives 8 for
    // bone 0 and 12 for bone 1, so these starts must match it.
    pass.SetConstantName(CONSTANT_VERTEX, 8, 4, "BONE0");
    pass.SetConstantName(CONSTANT_VERTEX, 12, 4, "BONE1");
    pass.SetClearValues(1, 0xFF000000u, 1.0f);
    // The mesh is created without a format and takes it from the file; the assertion after the
    // load checks that it came out as skinned.
    const int32_t mesh = Render->Mesh_Add(MESH_FORMAT_UNDECIDED, "Body", 1);
    Render->Mesh_Load(mesh, file, "Body", TANGENT_NONE);
    ASSERT_EQ(Render->Mesh_Get(mesh)->Format, MESH_SKINNED);
    T3D_SceneMesh& body = *scene.GetMesh(scene.AddMesh(mesh, "Body"));
    // Must hold before the address of the second matrix is taken below.
    ASSERT_EQ(body.BoneSkin.size(), 2u);
    body.NoCulling = 1;
    body.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    body.Constants.Declare(CONSTANT_VERTEX, 8, "BONE0", &body.BoneSkin[0].m[0][0], 1);
    body.Constants.Declare(CONSTANT_VERTEX, 12, "BONE1", &body.BoneSkin[1].m[0][0], 1);

    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 32, 32, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    // The order counts: the pose is computed first, the pass is marked for drawing again, and only
    // then is the scene rendered. The same copy is overwritten, so pixel sees the latest frame.
    auto frame = [&](int32_t time) {
        body.Calc_Animation(0, time, ANIMATION_HOLD_ENDS);
        pass.Invalidate();
        scene.Render(false);
        Render->Texture_CopyTarget(pass.Target, copy);
    };
    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*Render, copy, x, y); };
    // Clip x -0.5, 0 and 0.5 are target columns 8, 16 and 24.
    frame(0);
    EXPECT_EQ(pixel(8, 16), 0xFF0000u);
    EXPECT_EQ(pixel(16, 16), 0x00FF00u);
    EXPECT_EQ(pixel(24, 16), 0x000000u);
    frame(5000); // after the end: the last key
    // Bone 0 has not moved, so red stays in column 8. Green has left column 16 for 24, half the
    // clip range further right.
    EXPECT_EQ(pixel(8, 16), 0xFF0000u);
    EXPECT_EQ(pixel(16, 16), 0x000000u);
    EXPECT_EQ(pixel(24, 16), 0x00FF00u);
}

TEST_F(GlSceneTest, BlurPassSoftensAnEdgeOfItsSource) {
    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("2D"));
    T3D_RenderPass& source = *scene.Pass(scene.AddPass("FRAME", D3DFMT_A8R8G8B8, 0, 32, 32));
    // The whole source starts white; the sprite below darkens its right half.
    source.SetClearValues(1, 0xFFFFFFFFu, 1.0f);
    T3D_RenderPass& blur = *scene.Pass(scene.AddPass("BLUR", D3DFMT_A8R8G8B8, 0, 32, 32));
    blur.SetShader(DataFile("Landscape/Shaders", "Screen_VS.bin"), SHADER_VERTEX, 0);
    blur.SetShader(DataFile("Landscape/Shaders", "Blur_PS.bin"), SHADER_PIXEL, 0);
    // The texture is given here by the name of the source pass, so BLUR reads the target of FRAME.
    blur.SetTextureFile("FRAME", 0, 1, 0);
    blur.CreateScreenQuad(false);
    blur.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    // Point sampling returns single texels, so any grey comes from the shader mixing several
    // samples and not from the sampler.
    blur.SetState(StateMask{RenderStateField::Filter(0)}, StateValue{FieldValue(TTextureFilter::Point)});
    // The source is white on its left half only: a black quad covers the right half.
    source.SetDraw2D(true);
    const int32_t sprite = Render->Sprite_Add(16, 32);
    T3D_Sprite& black = *Render->Sprite_Get(sprite);
    black.SetColor(0x000000, -1);
    black.SetShader(DataFile("Landscape/Shaders", "Screen_VS.bin"), "FRAME", SHADER_VERTEX);
    black.SetShader(DataFile("Landscape/Shaders", "Screen_PS.bin"), "FRAME", SHADER_PIXEL);
    black.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    // A sprite 16 wide at x 16 covers columns 16 to 31, which puts the edge between columns 15 and
    // 16.
    Render->Scene_DrawSprite(scene.Index, sprite, 16, 0, -1);
    scene.Render(false);

    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 32, 32, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    Render->Texture_CopyTarget(blur.Target, copy);
    // White, black and the greys between them have equal channels, so reading one channel is
    // enough.
    auto green = [&](int32_t x, int32_t y) {
        uint8_t bytes[4] = {};
        Render->Texture_ReadPixel(copy, x, y, bytes);
        return static_cast<int>(bytes[1]);
    };
    // Columns 4 and 28 are about twelve pixels from the edge, beyond the blur's reach, and must
    // keep the full source values.
    EXPECT_EQ(green(4, 16), 255);
    EXPECT_EQ(green(28, 16), 0);
    // Next to the edge the picture is grey.
    EXPECT_GT(green(15, 16), 100);
    EXPECT_LT(green(15, 16), 250);
    // Column 16 was black in the source, so a value above 5 means white has spread over the edge.
    // The bounds are wide because the exact grey depends on the shader's weights.
    EXPECT_GT(green(16, 16), 5);
    EXPECT_LT(green(16, 16), 160);
}

TEST_F(GlSceneTest, FramePassDrawsTheInterfaceListIntoTheBackBuffer) {
    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("2D"));
    // With no format and no size the pass gets no target of its own and draws into the back
    // buffer.
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", 0, 0, 0, 0));
    gui.SetDraw2D(true);
    gui.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101820u, 1.0f);
    const int32_t sprite = Render->Sprite_Add(20, 10);
    T3D_Sprite& panel = *Render->Sprite_Get(sprite);
    panel.SetTextureSlotFile(DataFile("Interface", "White.tga"), 0, true);
    panel.SetShader(DataFile("Interface/Shaders", "Sprite_VS.bin"), "GUI", SHADER_VERTEX);
    panel.SetShader(DataFile("Interface/Shaders", "Sprite_PS.bin"), "GUI", SHADER_PIXEL);
    panel.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    // The panel must appear whatever the depth buffer holds.
    panel.SetState(StateMask{RenderStateField::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    // The image is white, so multiplying it by the tint gives the tint itself, which is what the
    // pixels are compared with.
    panel.SetColor(0x6080A8u, -1);
    Render->Scene_DrawSprite(scene.Index, sprite, 10, 12, -1);
    scene.Render(false);

    D3DSURFACE_DESC desc{};
    ASSERT_EQ(Render->BackBuffer->GetDesc(&desc), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the same size and format as its source,
    // hence the values from the back buffer's description.
    ASSERT_EQ(Render->Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                          D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(Render->Device->GetRenderTargetData(Render->BackBuffer, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
    auto pixel = [&](int32_t x, int32_t y) {
        // Rows are Pitch bytes apart, which can be more than four times the width.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        return uint32_t{row[4 * x]} | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16;
    };
    // The panel covers columns 10 to 29 and rows 12 to 21. The first two checks are its opposite
    // corners, the next three lie one pixel outside, so a shift of a single pixel is noticed.
    EXPECT_EQ(pixel(10, 12), 0x6080A8u);
    EXPECT_EQ(pixel(29, 21), 0x6080A8u);
    EXPECT_EQ(pixel(30, 21), 0x101820u);
    EXPECT_EQ(pixel(9, 12), 0x101820u);
    EXPECT_EQ(pixel(10, 22), 0x101820u);
    copy->UnlockRect();
    copy->Release();
}

TEST_F(GlSceneTest, AnInterfaceLeftUndrawnKeepsItsPictureUntilItChanges) {
    // The game's interface scene: the 2D list drawn into its own target, shown by the frame pass.
    Render->SkipUnchangedPasses = true;
    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, Width, Height));
    gui.SetDraw2D(true);
    gui.SetClearValues(D3DCLEAR_TARGET, 0xFF101820u, 1.0f);
    T3D_RenderPass& frame = *scene.Pass(scene.AddPass("MAIN", 0, 0, 0, 0));
    frame.SetShader(DataFile("Landscape/Shaders", "Screen_VS.bin"), SHADER_VERTEX, 0xFFFFFFFFu);
    frame.SetShader(DataFile("Landscape/Shaders", "Screen_PS.bin"), SHADER_PIXEL, 0xFFFFFFFFu);
    frame.SetState(StateMask{RenderStateField::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Opaque)});
    frame.SetState(StateMask{RenderStateField::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    frame.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    frame.CreateScreenQuad(false);
    // Direct3D 9 puts pixel centres on whole coordinates, so a screen quad runs from -0.5 to size
    // - 0.5. Texels then fall exactly on pixels and the interface is shown without blurring.
    const float w = static_cast<float>(Width) - 0.5f;
    const float h = static_cast<float>(Height) - 0.5f;
    frame.QuadVertices = {{-0.5f, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                          {w, -0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
                          {w, h, 1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
                          {-0.5f, h, 1.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu}};
    // The corners were replaced after CreateScreenQuad, so the buffers have to be made again from
    // them.
    frame.CreateQuadBuffers();
    // Ties the two passes together: a change in the GUI target must also reach the picture on the
    // back buffer.
    frame.SetTexture(gui.Target, 0, 1, 0xFFFFFFFFu);
    const int32_t sprite = Render->Sprite_Add(20, 10);
    T3D_Sprite& panel = *Render->Sprite_Get(sprite);
    panel.SetTextureSlotFile(DataFile("Interface", "White.tga"), 0, true);
    panel.SetShader(DataFile("Interface/Shaders", "Sprite_VS.bin"), "GUI", SHADER_VERTEX);
    panel.SetShader(DataFile("Interface/Shaders", "Sprite_PS.bin"), "GUI", SHADER_PIXEL);
    panel.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    panel.SetState(StateMask{RenderStateField::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    panel.SetColor(0x6080A8u, -1);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(Render->BackBuffer->GetDesc(&desc), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(Render->Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                          D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    auto pixel = [&](int32_t x, int32_t y) {
        // The back buffer is fetched on every call, so each check sees the current frame. EXPECT
        // is used because ASSERT cannot return from a lambda that yields a value.
        EXPECT_EQ(Render->Device->GetRenderTargetData(Render->BackBuffer, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        const uint32_t rgb =
            uint32_t{row[4 * x]} | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16;
        copy->UnlockRect();
        return rgb;
    };
    // Captured by reference, so assigning x later moves the panel in the next drawFrame.
    float x = 10;
    auto drawFrame = [&] {
        // The sprite is queued anew for every frame; an equal list, not a missing one, is what
        // counts as unchanged.
        Render->Scene_DrawSprite(scene.Index, sprite, x, 12, -1);
        scene.Render(true);
    };
    // The first frames settle the states and constants the passes find; then nothing is drawn.
    for (int n = 0; n < 4; ++n)
        drawFrame();
    EXPECT_TRUE(gui.Skipped);
    EXPECT_TRUE(frame.Skipped);
    // Skipping must not lose anything: the panel and the cleared area beside it are still on the
    // back buffer.
    EXPECT_EQ(pixel(10, 12), 0x6080A8u);
    EXPECT_EQ(pixel(30, 12), 0x101820u);
    // A hover colour and a move: drawn again, at once.
    panel.SetColor(0xA86040u, -1);
    drawFrame();
    // A single changed colour is enough to end the skipping, with no settling frames needed.
    EXPECT_FALSE(gui.Skipped);
    EXPECT_EQ(pixel(10, 12), 0xA86040u);
    x = 40;
    drawFrame();
    // The old place shows the clear colour again, so the target was cleared and redrawn and the
    // panel left no trail.
    EXPECT_EQ(pixel(10, 12), 0x101820u);
    EXPECT_EQ(pixel(40, 12), 0xA86040u);
    copy->Release();
}

} // namespace
