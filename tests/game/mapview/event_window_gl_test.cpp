// The story event window drawn for real on the OpenGL device with the run folder's sample data: the event
// scene "Event" in ARENA over the blurred picture of the screen behind (a sample picture stands for the map
// here), a speaker of the sample content on the left and the text panel at the bottom. The frame is saved
// as "event_window.tga" in the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/event_window.h"
#include "game/shell/game_start.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/scene_2d.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 1280;
constexpr int32_t ScreenHeight = 720;

class EventWindowGl : public GlInterfaceTest {
protected:
    EventWindowGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "event window gl") {}
    void SetUp() override {
        ResetArenaModule();
        ResetContentModule();
        ResetEventFlow();
        ResetEventScene();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        GuiScaled = true;
        UseGameFolder(GamePath);
        ArenaSceneSettings.ShadowMapSize = 512;
        InitColors();
        SetLanguageKeys("ENG");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
    }
    void TearDown() override {
        FreeEventFigures();
        DestroyEventWindow();
        FreeBattleScene();
        ResetEventFlow();
        ResetEventScene();
        ResetContentModule();
        ResetArenaModule();
        TextsIni.LoadFromText("");
        GlInterfaceTest::TearDown();
    }

    void LoadContent() {
        LoadContentDatabase(
            {.Language = 0, .LanguageKeys = true, .ItemModels = true, .Graphics = &RenderContentGraphics()});
    }

    // Two frames of ARENA drawn into a target of the screen's size (the first prepares the passes), with
    // or without the window; a readable copy of the second.
    int32_t Frame(bool withWindow) {
        T3D_Scene* arena = ArenaScene();
        T3D_RenderPass* main = arena->FindPass("MAIN");
        T3D_Render& r = *MainRender;
        const int32_t target = r.Texture_CreateTarget(TEXTURE_RENDERTARGET, ScreenWidth, ScreenHeight, 1,
                                                      D3DFMT_A8R8G8B8, D3DFMT_D24S8);
        const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                    D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        main->SetTarget(target);
        for (int frame = 0; frame < 2; ++frame) {
            if (withWindow)
                EventWindow->Draw();
            PrepareEventArenaFrame();
            arena->Render(false);
        }
        r.Texture_CopyTarget(target, copy);
        main->SetTarget(-1);
        r.Texture_Delete(target, true);
        return copy;
    }

    void SpeakerAndPanelOverTheBlurredPicture(bool arenaFirst);
};

void EventWindowGl::SpeakerAndPanelOverTheBlurredPicture(bool arenaFirst) {
    LoadContent();
    int32_t speaker = 0;
    for (int32_t t = 7; t <= UnitTypeMax && speaker == 0; ++t)
        if (UnitTypes[t].FileName.Length > 0 && UnitTypes[t].Index == t)
            speaker = t;
    ASSERT_GT(speaker, 0);

    GuiWidth = ScreenWidth;
    GuiHeight = ScreenHeight;
    // The game makes the arena (with its GUI target) before the screen's 2D scene (with its blur target);
    // the window must come out the same whichever is made first.
    auto makeArena = [] {
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(ScreenWidth, ScreenHeight);
    };
    if (arenaFirst)
        makeArena();
    T3D_Scene& flat = *MainRender->Scene_Get(Create2DScene(*MainRender, ScreenWidth, ScreenHeight));
    CreateGuiQuadMesh(*MainRender, ScreenWidth, ScreenHeight);
    if (!arenaFirst)
        makeArena();
    // The picture behind the window (the map's place): a sample picture through the blur.
    flat.FindPass("BLUR")->SetTexture(MainRender->Texture_Load(InterfacePath + "Common\\Images\\castle.dds"),
                                      0, 1, 0xFFFFFFFFu);

    CreateEventWindow();
    ASSERT_NE(EventWindow, nullptr);

    TEventPage page;
    page.SpeakerName = u"Speaker";
    page.Text = u"The road is closed until the snow melts.";
    page.HasModel = true;
    page.UnitType = speaker;
    page.Side = TSpeakerSide::Left;
    EventPages = {page};
    AddEventSpeaker(speaker);
    ShowEventPage(0);
    // Loading a speaker draws its animation phase from the dialogue's generator, never the shared one.
    SetRandomSeed(4242);
    TGUI_Window::Open(EventWindow);
    EventWindow->Handler(GUI_STATE_OPEN, EventWindow);
    EXPECT_EQ(GetRandomSeed(), 4242u);
    ASSERT_GE(EventScreenQuad, 0);
    ASSERT_EQ(EventSpeakerFigures.size(), 1u);
    ASSERT_TRUE(EventSpeakers[0].Loaded);

    // Without the window and the speaker: the backdrop alone.
    const int32_t backdrop = Frame(false);
    ShowEventSpeaker(speaker, TSpeakerSide::Left);
    EXPECT_EQ(EventSpeakers[0].SideShown, TSpeakerSide::Left);
    const int32_t shot = Frame(true);
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    const std::string picture = arenaFirst ? "event_window_arena_first.tga" : "event_window.tga";
    EXPECT_TRUE(SaveTextureTGA(*MainRender, shot, picture, rect));
    EXPECT_TRUE(std::filesystem::exists(picture));

    auto differs = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(ScreenHeight, y1); y += 2)
            for (int32_t x = std::max(0, x0); x < std::min(ScreenWidth, x1); x += 2)
                if (ReadRgb(*MainRender, shot, x, y) != ReadRgb(*MainRender, backdrop, x, y))
                    ++n;
        return n;
    };
    // The backdrop is the blurred picture, not the scene's clear colour.
    EXPECT_NE(ReadRgb(*MainRender, backdrop, ScreenWidth / 2, 20), 0u);
    // The text panel covers the backdrop around its middle.
    const int32_t texX = EventWindow->GetValue("tex.X"), texY = EventWindow->GetValue("tex.Y");
    const int32_t texW = EventWindow->GetValue("tex.Width"), texH = EventWindow->GetValue("tex.Height");
    const int32_t panel = differs(texX, texY, texX + texW, texY + texH);
    EXPECT_GT(panel, (texW / 2) * (texH / 2) / 2) << texX << "," << texY << " " << texW << "x" << texH;
    // Above the panel the speaker stands in the left half; the right half shows the backdrop alone.
    const int32_t left = differs(0, 0, ScreenWidth / 2, texY - 20);
    const int32_t right = differs(ScreenWidth / 2, 0, ScreenWidth, texY - 20);
    EXPECT_GT(left, 50);
    EXPECT_LT(right, left / 10);
    MainRender->Texture_Delete(shot, true);
    MainRender->Texture_Delete(backdrop, true);
    // The window's close takes the speakers and the stage out of ARENA: a battle that follows draws its
    // arena without the story's floor.
    FreeEventScene();
    EXPECT_TRUE(SceneInfo.Objects.empty());
    EXPECT_TRUE(EventSpeakerFigures.empty());
    EXPECT_EQ(EventScreenQuad, -1);
    int32_t meshes = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(ArenaScene()->Meshes.size()); ++i)
        meshes += ArenaScene()->GetMesh(i) != nullptr ? 1 : 0;
    EXPECT_EQ(meshes, 0);
    TGUI_Window::Close(EventWindow);
}

TEST_F(EventWindowGl, ASpeakerOnTheLeftAndTheTextPanelOverTheBlurredPicture) {
    SpeakerAndPanelOverTheBlurredPicture(false);
}

// As the game starts: the arena first. The text panel still lies over the backdrop.
TEST_F(EventWindowGl, ThePanelLiesOverTheBackdropWhenTheArenaIsMadeFirst) {
    SpeakerAndPanelOverTheBlurredPicture(true);
}

} // namespace
