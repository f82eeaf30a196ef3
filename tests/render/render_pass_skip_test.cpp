// Passes whose picture cannot have changed are not drawn again, and a frame that shows nothing new is
// not presented again.
#include "render/render_pass.h"

#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/scene_fixture.h"
#include "tools/writers/image_files.h"

#include <functional>

using namespace d3d9;

namespace {

class RenderPassSkipTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Render->SkipUnchangedPasses = true;
        // The interface scene of the game: a 2D pass into its own target, shown by a screen quad pass.
        gui = Scene->Pass(Scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, 400, 300));
        gui->SetDraw2D(true);
        gui->SetClearValues(D3DCLEAR_TARGET, 0xFF000000u, 1.0f);
        main = Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
        main->SetShader(ShaderFile("Screen_VS.bin"), SHADER_VERTEX, 0xFFFFFFFFu);
        main->SetShader(ShaderFile("Screen_PS.bin"), SHADER_PIXEL, 0xFFFFFFFFu);
        main->CreateScreenQuad(false);
        main->SetTexture(gui->Target, 0, 1, 0xFFFFFFFFu);
        main->SetConstantName(CONSTANT_PIXEL, 0, 1, "Tint");
        Scene->Constants.Declare(CONSTANT_PIXEL, 0, "Tint", tint, 0xFFFFFFFFu);
        button = AddSprite(40, 20);
        cursor = AddSprite(4, 4);
        Render->SetCursor(cursor, &cursorX, &cursorY, &cursorShown);
    }

    int32_t AddSprite(float width, float height) {
        const int32_t sprite = Render->Sprite_Add(width, height);
        Render->Sprite_Get(sprite)->SetShader(ShaderFile("Sprite_VS.bin"), "GUI", SHADER_VERTEX);
        Render->Sprite_Get(sprite)->SetShader(ShaderFile("Sprite_PS.bin"), "GUI", SHADER_PIXEL);
        return sprite;
    }

    // One frame of the screen: its 2D list, then the scene rendered and presented. Returns the log.
    std::vector<std::string> Frame() {
        Render->Scene_DrawSprite(SceneIndex, button, buttonX, 50, -1);
        Session->TakeLog();
        Scene->Render(true);
        return Session->TakeLog();
    }
    int Count(const std::vector<std::string>& log, const std::string& prefix) {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    int SpriteDraws(const std::vector<std::string>& log) { return Count(log, "DrawIndexedPrimitiveUP"); }
    int QuadDraws(const std::vector<std::string>& log) { return Count(log, "DrawIndexedPrimitive "); }
    int Presents(const std::vector<std::string>& log) { return Count(log, "Present"); }

    T3D_RenderPass* gui = nullptr;
    T3D_RenderPass* main = nullptr;
    int32_t button = -1;
    int32_t cursor = -1;
    float buttonX = 100;
    int32_t cursorX = 10;
    int32_t cursorY = 10;
    uint8_t cursorShown = 1;
    float tint[4] = {1, 1, 1, 1};
};

TEST_F(RenderPassSkipTest, AStillScreenIsDrawnAndPresentedOnce) {
    std::vector<std::string> log = Frame();
    EXPECT_EQ(SpriteDraws(log), 2); // the button and the cursor
    EXPECT_EQ(QuadDraws(log), 1);
    EXPECT_EQ(Presents(log), 1);
    // The composite took the constants of the frame before: drawn once more, then nothing changes.
    Frame();
    for (int frame = 0; frame < 3; ++frame) {
        log = Frame();
        EXPECT_EQ(SpriteDraws(log), 0) << frame;
        EXPECT_EQ(QuadDraws(log), 0) << frame;
        EXPECT_EQ(Count(log, "Clear"), 0) << frame;
        EXPECT_EQ(Presents(log), 0) << frame;
        EXPECT_TRUE(gui->Skipped);
        EXPECT_TRUE(main->Skipped);
    }
    // The list is emptied whether or not it was drawn.
    EXPECT_EQ(Scene->CommandCount, 0);
    // The window was uncovered: the same picture is presented again, without drawing.
    Render->PresentWanted = true;
    log = Frame();
    EXPECT_EQ(SpriteDraws(log), 0);
    EXPECT_EQ(Presents(log), 1);
    EXPECT_EQ(Presents(Frame()), 0);
}

TEST_F(RenderPassSkipTest, EachChangeOfWhatTheInterfaceShowsDrawsItAgain) {
    T3D_Sprite& sprite = *Render->Sprite_Get(button);
    const int32_t texture = Render->Texture_Load(Dir.Write("b.tga", WriteSolidTga(8, 8, 0x40)));
    sprite.SetTextureSlot(texture, 0, true);
    struct Case {
        const char* What;
        std::function<void()> Change;
        bool CompositeOnly;
    };
    const Case cases[] = {
        {"the sprite moves", [&] { buttonX += 1; }, false},
        {"a vertex colour (a hover frame)", [&] { sprite.SetColor(0x102030u, -1); }, false},
        {"a texture rectangle (an animation frame)", [&] { sprite.SetQuadUV(0, 0, 0, 0.5f, 0.5f); }, false},
        {"the sprite's texture is made again",
         [&] { Render->Textures.Get(texture)->CreateDeviceObjects(true); }, false},
        {"the sprite's state",
         [&] { sprite.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)}); },
         false},
        {"the cursor moves", [&] { cursorX += 3; }, false},
        {"the cursor hides", [&] { cursorShown = 0; }, false},
        {"the pass's clear colour", [&] { gui->SetClearValues(D3DCLEAR_TARGET, 0xFF102030u, 1.0f); }, false},
        {"a constant the composite reads", [&] { tint[1] = 0.5f; }, true},
        {"the device was reset",
         [&] {
             Session->LoseDevice();
             while (!Render->CheckDevice()) {
             }
         },
         false},
    };
    for (const Case& c : cases) {
        Frame();
        Frame();
        Frame();
        ASSERT_EQ(Presents(Frame()), 0) << c.What << ": still before the change";
        c.Change();
        const std::vector<std::string> log = Frame();
        EXPECT_EQ(gui->Skipped, c.CompositeOnly ? 1 : 0) << c.What;
        EXPECT_EQ(QuadDraws(log), 1) << c.What;
        EXPECT_EQ(Presents(log), 1) << c.What;
    }
}

TEST_F(RenderPassSkipTest, ATargetWrittenByAnotherPassIsDrawnAgain) {
    // A pass of another scene draws into the same target (the map's and the menus' interface).
    const int32_t otherIndex = Render->Scene_Add("OTHER");
    T3D_Scene& other = *Render->Scene_Get(otherIndex);
    T3D_RenderPass& overlay = *other.Pass(other.AddPass("GUI", 0, 0, 0, 0));
    overlay.SetTarget(gui->Target);
    overlay.SetDraw2D(true);
    Frame();
    Frame();
    EXPECT_EQ(SpriteDraws(Frame()), 0);
    other.Render(false);
    const std::vector<std::string> log = Frame();
    EXPECT_EQ(SpriteDraws(log), 2);
    EXPECT_EQ(Presents(log), 1);
}

TEST_F(RenderPassSkipTest, AStillScenePassIsDrawnOnceAndEachChangeOfItsMeshesDrawsItAgain) {
    // A 3D pass into its own target, as the shadow maps and the arena's targets are: a skinned figure
    // placed by its world matrix, seen through the pass's camera, lit by a scene constant.
    T3D_RenderPass& world = *Scene->Pass(Scene->AddPass("WORLD", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 256, 256));
    world.SetShader(ShaderFile("World_VS.bin"), SHADER_VERTEX, 0xFFFFFFFFu);
    world.SetShader(ShaderFile("World_PS.bin"), SHADER_PIXEL, 0xFFFFFFFFu);
    world.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    world.SetConstantName(CONSTANT_VERTEX, 32, 3, "Joint0");
    world.SetConstantName(CONSTANT_PIXEL, 0, 1, "Tint");
    TMatrix4 camera = MatIdentity();
    world.SetViewMatrixRef(&camera);
    const int32_t slot = AddSceneMesh("A");
    T3D_SceneMesh& figure = *Scene->GetMesh(slot);
    figure.Constants.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", 0xFFFFFFFFu);
    figure.BoneSkin.assign(3, MatIdentity());
    figure.Constants.Declare(CONSTANT_VERTEX, 32, "Joint0", &figure.BoneSkin[0].m[0][0], 0xFFFFFFFFu);
    const int32_t texture = Render->Texture_Load(Dir.Write("skin.tga", WriteSolidTga(8, 8, 0x40)));
    figure.Textures.push_back({texture, 0, 0, 1});
    world.Invalidate();
    const auto worldDraws = [&](const std::vector<std::string>& log) {
        return Count(log, "DrawIndexedPrimitive TRIANGLELIST 0 0 3");
    };
    struct Case {
        const char* What;
        std::function<void()> Change;
    };
    const Case cases[] = {
        {"the figure moves", [&] { figure.World = MatTranslation(1, 0, 0); }},
        {"a bone of its pose turns", [&] { figure.BoneSkin[0] = MatRotationY(0.1f); }},
        {"the camera turns", [&] { camera = MatRotationY(0.2f); }},
        {"the light's colour", [&] { tint[2] = 0.25f; }},
        {"the mesh's buffers are filled again", [&] { figure.GetMesh()->Update(false); }},
        {"its texture is made again", [&] { Render->Textures.Get(texture)->CreateDeviceObjects(true); }},
        {"a second figure comes", [&] { AddSceneMesh("B"); }},
    };
    for (const Case& c : cases) {
        // Drawn at most three times after a change (the device's constants settle), then kept.
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<std::string> log = Frame();
            ASSERT_EQ(worldDraws(log), 0) << c.What << ": still before the change, frame " << frame;
            ASSERT_TRUE(world.Skipped) << c.What;
        }
        c.Change();
        EXPECT_GE(worldDraws(Frame()), 1) << c.What;
        EXPECT_FALSE(world.Skipped) << c.What;
    }
}

TEST_F(RenderPassSkipTest, AScenePassIsDrawnAgainForWhatThePassBeforeLeftOnlyWhereItsDrawsReadIt) {
    // As in the arena, whose interface and depth passes draw only in a frame where what they show
    // changed: in such a frame the 3D pass after them finds the states and textures they left, in the
    // next one those it left itself. Its first mesh sets some of those again before it draws, its
    // second mesh others.
    namespace F = RenderStateField;
    Scene->EnablePass("GUI", false);
    Scene->EnablePass("MAIN", false);
    const auto scenePass = [&](const char* name, uint32_t meshes) {
        T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass(name, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 64, 64));
        pass.SetShader(ShaderFile("World_VS.bin"), SHADER_VERTEX, meshes);
        pass.SetShader(ShaderFile("World_PS.bin"), SHADER_PIXEL, meshes);
        return &pass;
    };
    T3D_RenderPass& before = *scenePass("BEFORE", 2);
    T3D_RenderPass& world = *scenePass("WORLD", 1);
    const auto picture = [&](const char* name, uint8_t shade) {
        return Render->Texture_Load(Dir.Write(name, WriteSolidTga(8, 8, shade)));
    };
    // The pass before blends its sign, textured at stages 0 and 1.
    T3D_SceneMesh& sign = *Scene->GetMesh(AddSceneMesh("sign"));
    sign.Mask = 2;
    sign.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
    sign.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::SourceAlpha)});
    sign.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
    sign.Textures.push_back({picture("sign.tga", 0x20), 0, 1, 1});
    sign.Textures.push_back({picture("frame.tga", 0x30), 1, 1, 1});
    T3D_SceneMesh& ground = *Scene->GetMesh(AddSceneMesh("ground"));
    T3D_SceneMesh& glass = *Scene->GetMesh(AddSceneMesh("glass"));
    const int32_t soil = picture("soil.tga", 0x40), pane = picture("pane.tga", 0x80);
    const auto alphaMode = [](T3D_SceneMesh& mesh, TAlphaMode mode) {
        mesh.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(mode)});
    };
    const auto ownFactors = [](T3D_SceneMesh& mesh) {
        mesh.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::One)});
        mesh.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::One)});
    };
    struct Case {
        const char* What;
        std::function<void()> Meshes;
        bool DrawnAgain;
    };
    const Case cases[] = {
        {"the first mesh is opaque: the blend factors left are not read",
         [&] {
             alphaMode(ground, TAlphaMode::Opaque);
             alphaMode(glass, TAlphaMode::Blend);
             ownFactors(glass);
         },
         false},
        {"the first mesh blends with the factors left",
         [&] {
             alphaMode(ground, TAlphaMode::Blend);
             alphaMode(glass, TAlphaMode::Blend);
             ownFactors(glass);
         },
         true},
        {"both meshes bind stage 0: the texture left there is not read",
         [&] {
             ground.Textures.push_back({soil, 0, 1, 1});
             glass.Textures.push_back({pane, 0, 1, 1});
         },
         false},
        {"the first mesh reads stage 1 as it was left",
         [&] {
             ground.Textures.push_back({soil, 0, 1, 1});
             glass.Textures.push_back({pane, 1, 1, 1});
         },
         true},
    };
    uint32_t step = 0;
    for (const Case& c : cases) {
        for (T3D_SceneMesh* mesh : {&ground, &glass}) {
            mesh->States = TRenderState{};
            mesh->Textures.clear();
        }
        c.Meshes();
        world.Invalidate();
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        Frame();
        ASSERT_TRUE(before.Skipped && world.Skipped) << c.What << ": still before the step";
        // A step of the screen: what both passes show changes.
        ++step;
        before.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u + step, 1.0f);
        world.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u + step, 1.0f);
        Frame();
        ASSERT_FALSE(before.Skipped || world.Skipped) << c.What;
        Frame();
        EXPECT_TRUE(before.Skipped) << c.What;
        EXPECT_EQ(world.Skipped == 0, c.DrawnAgain) << c.What << ": the frame after the step";
        Frame();
        EXPECT_TRUE(before.Skipped && world.Skipped) << c.What << ": still again";
    }
}

TEST_F(RenderPassSkipTest, AStillScenePresentingAPartOfTheFrameIsPresentedOnce) {
    // The map and the arena present their view's rectangle of the back buffer.
    Scene->SetViewRects(win32::RECT{10, 10, 300, 200}, win32::RECT{0, 0, 290, 190});
    EXPECT_EQ(Presents(Frame()), 1);
    Frame();
    EXPECT_EQ(Presents(Frame()), 0);
    EXPECT_EQ(Presents(Frame()), 0);
    // Other rectangles show another part: presented again, once.
    Scene->SetViewRects(win32::RECT{20, 10, 310, 200}, win32::RECT{0, 0, 290, 190});
    EXPECT_EQ(Presents(Frame()), 1);
    EXPECT_EQ(Presents(Frame()), 0);
}

TEST_F(RenderPassSkipTest, SwitchedOffEveryFrameIsDrawnAndPresented) {
    Render->SkipUnchangedPasses = false;
    for (int frame = 0; frame < 4; ++frame) {
        const std::vector<std::string> log = Frame();
        EXPECT_EQ(SpriteDraws(log), 2) << frame;
        EXPECT_EQ(QuadDraws(log), 1) << frame;
        EXPECT_EQ(Presents(log), 1) << frame;
    }
}

} // namespace
