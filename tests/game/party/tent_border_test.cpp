// The tent's blurred border over the blur target, and the map's labels lent to the tent while it is open.
#include "tests/game/party/tent_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(TentScreen, TheBlurredBorderShowsTheMatchingPartsOfTheBlurTarget) {
    // A 1920 x 1080 GUI space over a 1920 x 1080 blur target (a square texture of 1920: the picture fills
    // its top 1080 rows).
    GuiWidth = 1920;
    GuiHeight = 1080;
    T3D_Scene* flat = Render->Scene_Find("2D");
    ASSERT_NE(flat, nullptr);
    T3D_RenderPass& blur =
        *flat->Pass(flat->AddPass("BLUR", d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8, 1920, 1080));
    ASSERT_GE(blur.Target, 0);
    ASSERT_EQ(Render->Textures.Get(blur.Target)->Height, 1920);
    Open();
    ASSERT_TRUE(TentOnTop());
    const int32_t index = TentBackgroundSprite();
    ASSERT_GE(index, 0);
    const T3D_Sprite& sprite = *Render->Sprite_Get(index);
    ASSERT_EQ(sprite.QuadCount(), 4);
    struct Quad {
        float Left, Top, Right, Bottom;
    };
    // Bands of (1080 - 1030) / 2 = 25 above and below, (1920 - 1380) / 2 = 270 left and right.
    const Quad quads[] = {
        {0, 0, 1920, 25}, {0, 1055, 1920, 1080}, {0, 25, 270, 1055}, {1650, 25, 1920, 1055}};
    const float v = 1080.0f / 1920.0f;
    for (int32_t q = 0; q < 4; ++q) {
        const Quad& e = quads[q];
        const T3D_SpriteVertex& tl = sprite.Vertices[static_cast<size_t>(4 * q)];
        const T3D_SpriteVertex& br = sprite.Vertices[static_cast<size_t>(4 * q + 2)];
        EXPECT_FLOAT_EQ(tl.X, e.Left) << q;
        EXPECT_FLOAT_EQ(tl.Y, e.Top) << q;
        EXPECT_FLOAT_EQ(br.X, e.Right) << q;
        EXPECT_FLOAT_EQ(br.Y, e.Bottom) << q;
        EXPECT_FLOAT_EQ(tl.U, e.Left / 1920.0f) << q;
        EXPECT_FLOAT_EQ(tl.V, e.Top / 1080.0f * v) << q;
        EXPECT_FLOAT_EQ(br.U, e.Right / 1920.0f) << q;
        EXPECT_FLOAT_EQ(br.V, e.Bottom / 1080.0f * v) << q;
    }
    ASSERT_FALSE(sprite.Textures.empty());
    EXPECT_EQ(sprite.Textures[0].Texture, blur.Target);
    EXPECT_EQ(sprite.Textures[0].Stage, 0);
    // Drawn first, at the origin, every frame the tent draws.
    T3D_Scene* scene = Render->Scene_Get(Tent_Window->Scene);
    ASSERT_NE(scene, nullptr);
    scene->CommandCount = 0;
    TentWindowProc(GUI_STATE_COVERED, Tent_Window);
    ASSERT_GE(scene->CommandCount, 2);
    EXPECT_EQ(scene->Commands[0].Kind, COMMAND_SPRITE);
    EXPECT_EQ(scene->Commands[0].Left, index);
    EXPECT_FLOAT_EQ(scene->Commands[0].X, 0.0f);
    EXPECT_FLOAT_EQ(scene->Commands[0].Y, 0.0f);
    for (int32_t c = 1; c < scene->CommandCount; ++c)
        EXPECT_NE(scene->Commands[static_cast<size_t>(c)].Left, index) << "drawn once";
    // The window's end frees it.
    ResetWindowStack();
    DestroyTentWindow();
    EXPECT_EQ(Render->Sprite_Get(index), nullptr);
    EXPECT_EQ(TentBackgroundSprite(), -1);
}

TEST_F(TentScreen, WithoutABlurTargetTheTentHasNoBorder) {
    ASSERT_EQ(Render->Scene_Find("2D")->FindPass("BLUR"), nullptr);
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_EQ(TentBackgroundSprite(), -1);
    RunFrame();
    EXPECT_TRUE(TentOnTop());
}

TEST_F(TentScreen, TheMapsLabelsStandInTheTentWhileItIsOpen) {
    TGUI_GraphicWindow hud(Render, "Map_HUD");
    hud.SetVariableInt("c_Gold.X", 300, true);
    hud.SetVariableInt("c_Gold.Y", 12, true);
    TGUI_Label time(Render), gold(Render), units(Render), units2(Render);
    // The map lets go of its labels before they go, even when a check below ends the test early.
    struct LetGo {
        ~LetGo() {
            ResetWindowStack();
            DestroyTentWindow();
            MapInterfacePanels = TMapInterfacePanels();
        }
    } letGo;
    TMapInterfacePanels& p = MapInterfacePanels;
    p.Window = &hud;
    p.Time = &time;
    p.Gold = &gold;
    p.Units = &units;
    p.Units2 = &units2;
    time.Visible = true;
    gold.Visible = false;
    Open();
    ASSERT_TRUE(TentOnTop());
    const struct {
        const char* Name;
        TGUI_Label* Label;
    } shared[] = {{"c_Time", &time}, {"c_Gold", &gold}, {"c_Units", &units}, {"c_Units2", &units2}};
    for (const auto& c : shared) {
        EXPECT_EQ(Tent_Window->FindObject(c.Name), c.Label) << c.Name;
        EXPECT_EQ(std::count(Tent_Window->Children.begin(), Tent_Window->Children.end(), c.Label), 1)
            << c.Name;
    }
    EXPECT_EQ(Tent_Window->FindObject("c_Income"), nullptr) << "the map has none";
    // The army size goes into the map's label; the tent has no caption of that name of its own.
    EXPECT_EQ(units.GetText(), FormatArmySizeText());
    EXPECT_FALSE(units.GetText().empty());
    // Laid out as the map lays them out: the gold counters shown at the map's places, time and date hidden.
    EXPECT_EQ(gold.X, 300);
    EXPECT_EQ(gold.Y, 12);
    EXPECT_EQ(units.Y, 12);
    EXPECT_TRUE(gold.Visible);
    EXPECT_FALSE(time.Visible);
    // A page switch arranges the window and places them again.
    gold.X = gold.Y = 700;
    Click("b_Tree");
    ASSERT_TRUE(Tent.UpgradePage);
    EXPECT_EQ(gold.X, 300);
    EXPECT_EQ(gold.Y, 12);

    Escape();
    ASSERT_FALSE(TentOnTop());
    for (const auto& c : shared) {
        EXPECT_EQ(Tent_Window->FindObject(c.Name), nullptr) << c.Name;
        EXPECT_EQ(std::count(Tent_Window->Children.begin(), Tent_Window->Children.end(), c.Label), 0)
            << c.Name;
    }
    gold.X = 5;
    units.SetText(u"");
    // The army size after closing (a dismissal seen by the panel) does not reach the map's label.
    ShowTentArmySize();
    EXPECT_EQ(units.GetText(), u"");

    // Opened again, then the window goes while open: the labels leave it and are not freed with it.
    Open();
    ASSERT_EQ(Tent_Window->FindObject("c_Gold"), &gold);
    EXPECT_EQ(gold.X, 300);
    ResetWindowStack();
    DestroyTentWindow();
    gold.SetText(u"12");
    EXPECT_EQ(gold.GetText(), u"12");
}

} // namespace
