// The sample window description of the data set, loaded with the drawn interface art and drawn on the
// OpenGL device through the game's sprite shaders.
#include "engine/game_clock.h"
#include "gui/gui.h"
#include "platform/win32/code_page.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace d3d9;

namespace {

// Draws the sprites of the scene's 2D list at once, the way the interface pass draws them, and empties
// the list; returns how many were drawn.
int DrawSceneNow(T3D_Render& render, int32_t scene) {
    T3D_Scene& s = *render.Scene_Get(scene);
    int drawn = 0;
    for (int32_t i = 0; i < s.CommandCount; ++i) {
        const T3D_2DCommand& c = s.Commands[static_cast<size_t>(i)];
        T3D_Sprite* sprite = c.Kind == COMMAND_SPRITE ? render.Sprite_Get(c.Left) : nullptr;
        if (sprite == nullptr || sprite->QuadCount() == 0)
            continue;
        DrawSpriteNow(render, *sprite, c.X, c.Y, c.Top);
        if (testing::Test::HasFatalFailure())
            return drawn;
        ++drawn;
    }
    s.CommandCount = 0;
    return drawn;
}

class GlDescription : public GlRenderTest {
protected:
    GlDescription() : GlRenderTest(400, 300) {}
    void SetUp() override {
        ResetGuiModule();
        GlRenderTest::SetUp();
        if (HasFatalFailure())
            return;
        // The interface's scene with its pass of the device's size, in which the windows lay out.
        ASSERT_EQ(Render->Scene_Add("2D"), 0);
        Render->Scene_Get(0)->AddPass("GUI", 0, 0, 0, 0);
    }
    void TearDown() override {
        Window.reset();
        ResetGuiModule();
        GlRenderTest::TearDown();
    }

    std::unique_ptr<TGUI_GraphicWindow> Window;
};

// The value of "key" in the sample's interface texts (UTF-8 lines "key=value"), empty when missing.
std::u16string SampleText(const std::string& key) {
    std::ifstream in(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + "=", 0) == 0)
            return win32::Utf8ToWide(line.substr(key.size() + 1));
    }
    return {};
}

} // namespace

TEST_F(GlDescription, TheSampleWindowLoadsArrangesAndDraws) {
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    Window = std::make_unique<TGUI_GraphicWindow>(Render, "Sample");
    Window->Scene = 0;
    Window->LoadFromFile(folder + "Sample_Window.ini", "GUI", folder + "Unknown.tga");
    Window->Arrange();

    auto* ok = dynamic_cast<TGUI_Button*>(Window->FindObject("ok"));
    auto* music = dynamic_cast<TGUI_CheckBox*>(Window->FindObject("music"));
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window->FindObject("bar"));
    auto* title = dynamic_cast<TGUI_Label*>(Window->FindObject("title"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(title, nullptr);
    // The panel (256 x 256) is centred on the 400 x 300 screen; the button sits at its foot.
    EXPECT_EQ(ok->Width, 160);
    EXPECT_EQ(ok->Height, 40);
    EXPECT_EQ(ok->X, 72 + 48);
    EXPECT_EQ(ok->Y, 22 + 256 - 40 - 20);
    EXPECT_EQ(music->X, 72 + 24);
    EXPECT_EQ(bar->ThumbHeight, 28);
    EXPECT_EQ(bar->Height, 120);
    EXPECT_NE(title->Font, -1);
    EXPECT_GT(title->Width, 0);
    EXPECT_EQ(Window->GetValue("panel.x"), 72);

    ASSERT_NO_FATAL_FAILURE(BeginTargetDraw(0xFF0000FFu));
    Window->Draw();
    // Panel, caption, check box, the scroll bar's two arrows and thumb, and the button.
    EXPECT_EQ(DrawSceneNow(*Render, 0), 7);
    ASSERT_NO_FATAL_FAILURE(EndTargetDraw());

    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*Render, Copy, x, y); };
    // Outside the panel the cleared blue stays; the panel and the button cover it with warm colours.
    EXPECT_EQ(pixel(10, 10), 0x0000FFu);
    for (const auto& [x, y] : {std::pair{200, 150}, std::pair{200, 238}}) {
        const uint32_t p = pixel(x, y);
        EXPECT_LT(p & 0xFF, 0x40u) << x << "," << y;          // little blue left
        EXPECT_GT(p >> 16 & 0xFF, p & 0xFF) << x << "," << y; // more red than blue
    }
    EXPECT_NE(pixel(200, 238), pixel(200, 150)); // the button differs from the panel behind it
}

TEST_F(GlDescription, TheSampleSparksRiseAndDraw) {
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    ResetParticlesModule();
    Particles_SetRender(Render);
    SetRandomSeed(3);
    TParticleEffect effect;
    Particles_Load(folder + "Effects/Sparks.psi", folder + "Shaders/Sprite_VS.bin",
                   folder + "Shaders/Sprite_PS.bin", effect, "GUI");
    ASSERT_EQ(effect.SystemsCount, 1);
    EXPECT_EQ(effect.Systems[0].TexWidth, 32);
    Particles_Start(effect, 0, 200, 250);
    for (int32_t time = 0; time < 600; time += 20)
        EXPECT_TRUE(Particles_Process(effect, 0, time, 200, 250, 1, false));

    ASSERT_NO_FATAL_FAILURE(BeginTargetDraw(0xFF000000u));
    Render->Scene_Get(0)->CommandCount = 0;
    Particles_Process(effect, 0, 600, 200, 250, 1, false);
    EXPECT_EQ(DrawSceneNow(*Render, 0), 1);
    ASSERT_NO_FATAL_FAILURE(EndTargetDraw());
    // The sparks light pixels above the emitter and none below its spread.
    int above = 0;
    int below = 0;
    for (int32_t y = 0; y < 300; y += 2)
        for (int32_t x = 100; x < 300; x += 2) {
            uint8_t bytes[4] = {};
            Render->Texture_ReadPixel(Copy, x, y, bytes);
            const bool lit = bytes[0] + bytes[1] + bytes[2] > 30;
            above += lit && y < 240 ? 1 : 0;
            below += lit && y >= 280 ? 1 : 0;
        }
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0);
    Particles_Free(effect);
    ResetParticlesModule();
}

// Every caption of the menus' buttons fits inside its button, with a margin, in both languages whose
// texts the sample ships.
TEST_F(GlDescription, MenuButtonCaptionsFitTheirButtonsInEveryShippedLanguage) {
    struct Case {
        const char* File;
        const char* Button;
        const char* Caption;
        const char* Key;
    };
    const Case cases[] = {
        {"MapMenu.ini", "b_LoadGame", "c_LoadGame", "ButtonLoad"},
        {"MapMenu.ini", "b_SaveGame", "c_SaveGame", "ButtonSave"},
        {"MapMenu.ini", "b_RestartScenario", "c_RestartScenario", "ButtonRestartScenario"},
        {"MapMenu.ini", "b_Options", "c_Options", "ButtonOptions"},
        {"MapMenu.ini", "b_ExitToMenu", "c_ExitToMenu", "ButtonExit"},
        {"MapMenu.ini", "b_ExitToDesktop", "c_ExitToDesktop", "ButtonQuit"},
        {"MapMenu.ini", "b_Close", "c_Close", "Continue"},
        {"BattleMenu.ini", "b_LoadGame", "c_LoadGame", "ButtonLoad"},
        {"BattleMenu.ini", "b_Restart", "c_Restart", "ButtonRestartBattle"},
        {"BattleMenu.ini", "b_ExitToMenu", "c_ExitToMenu", "ButtonExit"},
        {"BattleMenu.ini", "b_Close", "c_Close", "Continue"},
        {"MainMenu.ini", "Btn_ContinueGame", "c_ContinueGame", "ButtonContinue"},
        {"MainMenu.ini", "Btn_NewGame", "c_NewGame", "ButtonNew"},
        {"MainMenu.ini", "Btn_LoadGame", "c_LoadGame", "ButtonLoad"},
        {"MainMenu.ini", "Btn_Options", "c_Options", "ButtonOptions"},
        {"MainMenu.ini", "Btn_Credits", "c_Credits", "ButtonCredits"},
        {"MainMenu.ini", "Btn_TopScores", "c_TopScores", "ButtonTutorials"},
        {"MainMenu.ini", "Btn_Exit", "c_Exit", "ButtonQuit"},
    };
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    for (const Case& c : cases) {
        TGUI_GraphicWindow window(Render, "Menu");
        window.Scene = 0;
        window.SetValue("%%", "Eng", true); // the banner's language part
        window.LoadFromFile(folder + c.File, "GUI", folder + "Unknown.tga");
        window.Arrange();
        auto* button = dynamic_cast<TGUI_Button*>(window.FindObject(c.Button));
        auto* caption = dynamic_cast<TGUI_Label*>(window.FindObject(c.Caption));
        ASSERT_NE(button, nullptr) << c.File << " " << c.Button;
        ASSERT_NE(caption, nullptr) << c.File << " " << c.Caption;
        for (const char* language : {"_Eng", "_Rus"}) {
            const std::u16string text = SampleText(std::string(c.Key) + language);
            ASSERT_FALSE(text.empty()) << c.Key << language;
            float width = 0, height = 0;
            ASSERT_TRUE(GuiTextSize(Render, caption->Font, text, -1000, true, width, height));
            // The caption is centred on its x; both its ends stay 4 pixels inside the button.
            EXPECT_GE(caption->X - width / 2, button->X + 4) << c.File << " " << c.Key << language;
            EXPECT_LE(caption->X + width / 2, button->X + button->Width - 4)
                << c.File << " " << c.Key << language;
        }
    }
}
