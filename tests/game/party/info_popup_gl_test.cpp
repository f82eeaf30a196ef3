// The building pop-up drawn for real on the OpenGL device with the sample art of the run folder: a town
// with healing, trade and income and a garrison of two units. The frame is checked at the pop-up's
// corner and saved as "building_info.tga" in the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_types.h"
#include "game/party/army_panel.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "game/shell/render_content_graphics.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

using namespace d3d9;

namespace {

// The game clock that the party widgets' pulses run on stands at 1000 ms.
TickSource savedTicks = nullptr;
uint32_t FixedTicks() {
    return 1000;
}

constexpr int32_t ScreenWidth = 512;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class InfoPopupGl : public GlInterfaceTest {
protected:
    InfoPopupGl(int32_t width = ScreenWidth, int32_t height = ScreenHeight)
        : GlInterfaceTest(width, height, "info popup gl") {}
    void SetUp() override {
        ResetPartyWidgets();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        savedTicks = SetTickSource(FixedTicks);
        ResetGameClock();
        GetGameTime(true);
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
    }
    void TearDown() override {
        SetTickSource(savedTicks);
        ResetGameClock();
        ResetInfoPopups();
        ResetPartyWidgets();
        ResetInventoryModule();
        ResetHintModule();
        ResetCampaignState();
        MapBuildings.Clear();
        MapBuildingTexts.Clear();
        SetCampaignServices(previous);
        GlInterfaceTest::TearDown();
    }

    // A unit whose type has its own small portrait, as the content loader makes it (88 x 104), so that the
    // pop-up's portrait draws that picture and nothing else.
    TPersonage UnitWithPortrait() {
        const int32_t type = world.AddType();
        const TContentGraphics& graphics = RenderContentGraphics();
        const int32_t portrait =
            graphics.NewImageSprite(InterfacePath + "Common\\Icons\\Personages\\Militia_01.DDS", 1);
        graphics.SetSpriteSize(portrait, 88, 104);
        UnitTypes[type].Portrait[0] = portrait;
        return world.NewUnit(type);
    }

    // The town: building 1, owned by nobody, with healing, trade and income and a garrison part, its
    // garrison army 1 of two units.
    void SetUpSampleTown() {
        MapArmyCount = 0;
        GarrisonCount = 1;
        BuildingCount = 1;
        MapArmies.resize(2);
        ArmyUnits.resize(2);
        ArmyItems.assign(2, TIntArray{0});
        RelationMatrix.assign(2, std::vector<TArmyRelation>(2));
        ArmyBuildingRelations.assign(2, std::vector<TBuildingRelation>(2));
        BuildingStates.resize(2);
        MapBuildings.Reset(1);
        MapBuildingTexts.Reset(1);
        MapBuildingTexts[1].Title = u"Hollin";
        MapBuildingTexts[1].Subtitle = u"A small town by the river.";
        TMapBuilding& town = MapBuildings[1];
        town.Kind = bkTown;
        town.Income = 20;
        town.ServiceSettings[SettingHealing] = 1;
        town.ServiceFlags[ServiceShop] = 1;
        town.ServiceFlags[ServiceOwnerPaysGarrison] = 1;
        TBuildingState& state = BuildingState(1);
        state.HealingOpen = 1;
        state.Byte281 = 1;
        state.Owner = -1;
        state.OwnerGroup = -1;
        const int32_t type = world.AddType();
        for (int32_t s = 1; s <= 2; ++s) {
            TPersonage& unit = ArmyUnit(1, s);
            unit = world.NewUnit(type);
            unit.CurHits = 5;
            unit.FormationRow = s;
            unit.FormationPlace = 2;
            MapArmy(1).Formation[(s - 1) * 6 + 1] = s;
        }
    }

    RulesWorld world;
    const TCampaignServices* previous = nullptr;
};

TEST_F(InfoPopupGl, TheSampleTownsPopUpShowsItsServicesAndGarrison) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("MAP"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);

    SetUpSampleTown();

    CreateBuildingInfoWindow();
    TBuildingInfoPopup& p = *BuildingInfoPopup;
    ASSERT_GT(p.Window->Width, 0) << "the sample pictures are in the run folder";
    ShowBuildingInfo("MAP", ScreenWidth / 2, ScreenHeight / 2, -1);
    EXPECT_EQ(p.Garrison.Army, 1);
    EXPECT_FALSE(p.GarrisonHidden);
    EXPECT_TRUE(p.Services[0].Icon->Visible) << "healing";
    EXPECT_FALSE(p.Services[1].Icon->Visible) << "no hiring";
    EXPECT_TRUE(p.Services[2].Icon->Visible) << "trade";
    EXPECT_TRUE(p.Services[3].Icon->Visible) << "income";
    BuildingInfoProc(GUI_STATE_OPEN, p.Window);
    const int32_t left = p.Window->X, top = p.Window->Y;
    EXPECT_EQ(left, (ScreenWidth - p.Window->Width) / 2);
    EXPECT_EQ(p.Services[0].Icon->X, left + 160);

    // The pointer rests on the pop-up while it draws.
    MouseState.GuiX = ScreenWidth / 2;
    MouseState.GuiY = ScreenHeight / 2;
    // The pop-up's frame renders its scene.
    BuildingInfoProc(GUI_STATE_ACTIVE, p.Window);
    const T3D_Texture* target = MainRender->Textures.Get(gui.Target);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->Width, ScreenWidth);
    ASSERT_EQ(target->Height, ScreenHeight);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    auto red = [](uint32_t rgb) { return static_cast<int32_t>(rgb >> 16 & 0xFF); };
    auto blue = [](uint32_t rgb) { return static_cast<int32_t>(rgb & 0xFF); };

    EXPECT_EQ(at(2, 2), Background) << "outside the pop-up";
    if (left > 2) {
        EXPECT_EQ(at(left - 2, top + 20), Background) << "left of its corner";
    }
    const uint32_t inside = at(left + 20, top + 20);
    EXPECT_NE(inside, Background) << "the upper background at the corner";
    EXPECT_GT(red(inside), blue(inside) + 20) << "parchment, not the blue behind " << std::hex << inside;
    const uint32_t lower = at(left + 20, top + 340 + 20);
    EXPECT_GT(red(lower), blue(lower) + 20)
        << "the lower background under the garrison " << std::hex << lower;

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "building_info.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("building_info.tga"));
}

// The personage pop-up prints its name, levels and parameters in the fonts' own light colour: the
// ground they stand on is dark, so that they read (light text on parchment could not be read). The
// frame is saved as "personage_info.tga".
TEST_F(InfoPopupGl, ThePersonagePopUpsLightTextsStandOnADarkGround) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("MAP"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    MapArmies.resize(2);
    ArmyUnits.resize(2);
    ArmyItems.assign(2, TIntArray{0});
    TPersonage unit = UnitWithPortrait();
    unit.CurHits = 5;

    CreatePersonageInfoWindow();
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    ASSERT_GT(p.Window->Width, 0) << "the sample pictures are in the run folder";
    ShowPersonageInfo("MAP", ScreenWidth / 2, ScreenHeight / 2, unit);
    MouseState.GuiX = ScreenWidth / 2;
    MouseState.GuiY = ScreenHeight / 2;
    PersonageInfoProc(GUI_STATE_ACTIVE, p.Window);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto light = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); };
    const int32_t left = p.Window->X, top = p.Window->Y;
    // The ground at the pop-up's edges, beside and below the texts.
    for (const auto& [dx, dy] : {std::pair{20, 200}, std::pair{p.Window->Width - 20, 200},
                                 std::pair{p.Window->Width / 2, p.Window->Height - 20}}) {
        const uint32_t rgb = ReadRgb(*MainRender, copy, left + dx, top + dy);
        EXPECT_NE(rgb, Background) << dx << "," << dy;
        EXPECT_LT(light(rgb), 3u * 96) << std::hex << rgb << " at " << std::dec << dx << "," << dy;
    }
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "personage_info.tga", rect));
}

// A screen wide enough for the whole personage pop-up.
class WideInfoPopupGl : public InfoPopupGl {
protected:
    WideInfoPopupGl() : InfoPopupGl(WideWidth, ScreenHeight) {}
    static constexpr int32_t WideWidth = 1024;

    // A pop-up drawn over a ground of the colour, copied into the frame copy: show shows it at the screen's
    // middle and runs its frame, and returns its window. The pixels of the pop-up's points, every 9th of
    // rows and columns `inset` pixels in from its edges.
    template <class Show> std::vector<uint32_t> DrawPopup(uint32_t behind, int32_t inset, Show show) {
        T3D_Scene* existing = MainRender->Scene_Find("MAP");
        T3D_Scene& scene =
            existing != nullptr ? *existing : *MainRender->Scene_Get(MainRender->Scene_Add("MAP"));
        T3D_RenderPass* found = scene.FindPass("GUI");
        T3D_RenderPass& gui =
            found != nullptr ? *found
                             : *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, WideWidth, ScreenHeight));
        gui.SetClearValues(1, 0xFF000000u | behind, 1.0f);
        gui.SetDraw2D(true);
        MouseState.GuiX = WideWidth / 2;
        MouseState.GuiY = ScreenHeight / 2;
        const TGUI_Window& w = show();
        if (frameCopy < 0)
            frameCopy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, WideWidth, ScreenHeight, 1,
                                                         D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, frameCopy);
        std::vector<uint32_t> points;
        for (int32_t y = w.Y + inset; y < w.Y + w.Height - inset; y += 9)
            for (int32_t x = w.X + inset; x < w.X + w.Width - inset; x += 9)
                points.push_back(ReadRgb(*MainRender, frameCopy, x, y));
        return points;
    }

    // The personage pop-up's points, 12 pixels in from its edges, drawn over the colour.
    std::vector<uint32_t> DrawPersonagePopup(const TPersonage& unit, uint32_t behind) {
        return DrawPopup(behind, 12, [&]() -> const TGUI_Window& {
            CreatePersonageInfoWindow();
            TPersonageInfoPopup& p = *PersonageInfoPopup;
            ShowPersonageInfo("MAP", WideWidth / 2, ScreenHeight / 2, unit);
            PersonageInfoProc(GUI_STATE_ACTIVE, p.Window);
            return *p.Window;
        });
    }

    // Points of a pop-up drawn over blue and over white that differ: where the screen behind shows through.
    // A first frame goes before them: the army panel's health bars show from the second frame on.
    template <class Show> int32_t PointsShowingThrough(int32_t inset, Show show, size_t& points) {
        DrawPopup(0, inset, show);
        const std::vector<uint32_t> overWhite = DrawPopup(0xFFFFFFu, inset, show);
        const std::vector<uint32_t> overBlue = DrawPopup(Background, inset, show);
        points = overBlue.size();
        int32_t differing = 0;
        for (size_t i = 0; i < overBlue.size() && i < overWhite.size(); ++i)
            differing += overBlue[i] != overWhite[i] ? 1 : 0;
        return differing;
    }
    int32_t frameCopy = -1;
};

// The personage pop-up hides what lies behind it: its ground shows the same over a blue and over a white
// screen. Its picture has one outline: a row across its left edge and a column across its top edge each
// cross one gold line (the portrait's picture at (6, 7) is the portrait, never the pop-up's own picture
// again). The frame over blue is saved as "personage_info_ground.tga".
TEST_F(WideInfoPopupGl, ThePersonagePopUpsGroundIsOpaqueWithOneOutline) {
    MapArmies.resize(2);
    ArmyUnits.resize(2);
    ArmyItems.assign(2, TIntArray{0});
    const TPersonage unit = UnitWithPortrait();
    const std::vector<uint32_t> overWhite = DrawPersonagePopup(unit, 0xFFFFFFu);
    const std::vector<uint32_t> overBlue = DrawPersonagePopup(unit, Background);
    const TGUI_Window& window = *PersonageInfoPopup->Window;
    const int32_t left = window.X, top = window.Y, width = window.Width, height = window.Height;
    ASSERT_GT(width, 0) << "the sample pictures are in the run folder";
    ASSERT_GE(left, 0);
    ASSERT_LE(left + width, WideWidth);
    ASSERT_EQ(ReadRgb(*MainRender, frameCopy, 2, 2), Background) << "the frame over blue was not copied";
    ASSERT_EQ(overWhite.size(), overBlue.size());
    int32_t differing = 0;
    for (size_t i = 0; i < overBlue.size(); ++i)
        differing += overBlue[i] != overWhite[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "of " << overBlue.size()
                            << " points of the pop-up the screen behind shows through";

    const auto gold = [](uint32_t rgb) {
        return (rgb >> 16 & 0xFF) > 170 && (rgb >> 8 & 0xFF) > 140 && (rgb & 0xFF) < 150;
    };
    // Gold lines crossed from outside the pop-up inwards, 40 pixels deep.
    const auto lines = [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
        int32_t count = 0;
        bool inLine = false;
        for (int32_t k = -4; k < 40; ++k) {
            const bool g = gold(ReadRgb(*MainRender, frameCopy, x + dx * k, y + dy * k));
            count += g && !inLine ? 1 : 0;
            inLine = g;
        }
        return count;
    };
    for (const int32_t y : {top + 300, top + height / 2, top + height - 120})
        EXPECT_EQ(lines(left, y, 1, 0), 1) << "outlines crossed at the left edge, row " << y - top;
    for (const int32_t x : {left + 200, left + width / 2, left + width - 100})
        EXPECT_EQ(lines(x, top, 0, 1), 1) << "outlines crossed at the top edge, column " << x - left;
    const win32::RECT rect{0, 0, WideWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, frameCopy, "personage_info_ground.tga", rect));
}

// The portrait (the unit type's small portrait, 88 x 104) lies wholly on the pop-up's own picture: none of
// its corners reaches past the window's rounded edge onto what lies behind.
TEST_F(WideInfoPopupGl, ThePersonagePopUpsPortraitLiesOnItsPicture) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("MAP"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, WideWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    MapArmies.resize(2);
    ArmyUnits.resize(2);
    ArmyItems.assign(2, TIntArray{0});
    TPersonage unit = UnitWithPortrait();
    CreatePersonageInfoWindow();
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    ASSERT_GT(p.Window->Width, 0) << "the sample pictures are in the run folder";
    ShowPersonageInfo("MAP", WideWidth / 2, ScreenHeight / 2, unit);
    MouseState.GuiX = WideWidth / 2;
    MouseState.GuiY = ScreenHeight / 2;
    PersonageInfoProc(GUI_STATE_ACTIVE, p.Window);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, WideWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    constexpr int32_t PortraitWidth = 88, PortraitHeight = 104;
    ASSERT_GE(p.Window->X, 0);
    ASSERT_LE(p.Window->X + p.Window->Width, WideWidth);
    const int32_t x = p.Window->X + 6, y = p.Window->Y + 7;
    for (const auto& [cx, cy] :
         {std::pair{x, y}, std::pair{x + PortraitWidth - 1, y}, std::pair{x, y + PortraitHeight - 1},
          std::pair{x + PortraitWidth - 1, y + PortraitHeight - 1}})
        EXPECT_NE(ReadRgb(*MainRender, copy, cx, cy), Background)
            << "the portrait's corner at " << cx - p.Window->X << "," << cy - p.Window->Y
            << " lies off the pop-up";
    const win32::RECT rect{0, 0, WideWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "personage_info_portrait.tga", rect));
}

// The building and the army pop-ups hide what lies behind them as the personage pop-up does: each, drawn
// over a blue and over a white screen, shows the same at every point 24 pixels in from its edges (clear of
// its pictures' rounded corners), the garrison's or army's lower part included. The frames over blue are
// saved as "building_info_ground.tga" and "army_info_ground.tga".
TEST_F(WideInfoPopupGl, TheBuildingAndArmyPopUpsGroundsAreOpaque) {
    SetUpSampleTown();
    const auto building = [&]() -> const TGUI_Window& {
        CreateBuildingInfoWindow();
        TBuildingInfoPopup& p = *BuildingInfoPopup;
        ShowBuildingInfo("MAP", WideWidth / 2, ScreenHeight / 2, -1);
        BuildingInfoProc(GUI_STATE_OPEN, p.Window);
        BuildingInfoProc(GUI_STATE_ACTIVE, p.Window);
        return *p.Window;
    };
    const auto army = [&]() -> const TGUI_Window& {
        CreateArmyInfoWindow();
        TArmyInfoPopup& p = *ArmyInfoPopup;
        ShowArmyInfo("MAP", WideWidth / 2, ScreenHeight / 2, 1);
        ArmyInfoProc(GUI_STATE_ACTIVE, p.Window);
        return *p.Window;
    };
    size_t points = 0;
    EXPECT_EQ(PointsShowingThrough(24, building, points), 0)
        << "of " << points << " points of the building pop-up";
    EXPECT_GT(BuildingInfoPopup->Window->Height, 340) << "the garrison's part is shown";
    EXPECT_GT(points, 1000u) << "the sample pictures are in the run folder";
    const win32::RECT rect{0, 0, WideWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, frameCopy, "building_info_ground.tga", rect));
    EXPECT_EQ(PointsShowingThrough(24, army, points), 0) << "of " << points << " points of the army pop-up";
    EXPECT_GT(ArmyInfoPopup->Window->Height, 340);
    EXPECT_GT(points, 1000u);
    EXPECT_TRUE(SaveTextureTGA(*MainRender, frameCopy, "army_info_ground.tga", rect));
}

// The army pop-up's caption stands over the seam of its two pictures (its top 326 down, the lower picture
// drawn 340 down after it): its letters show whole, their lower half included. The pop-up drawn with the
// caption differs from the same pop-up without it in the rows below the seam as well as above it.
TEST_F(WideInfoPopupGl, TheArmyPopUpsCaptionShowsWhole) {
    SetUpSampleTown();
    bool captioned = true;
    const auto army = [&]() -> const TGUI_Window& {
        CreateArmyInfoWindow();
        TArmyInfoPopup& p = *ArmyInfoPopup;
        ShowArmyInfo("MAP", WideWidth / 2, ScreenHeight / 2, 1);
        p.ArmyCaption->SetText(u"Army");
        p.ArmyCaption->Visible = captioned;
        ArmyInfoProc(GUI_STATE_ACTIVE, p.Window);
        return *p.Window;
    };
    DrawPopup(Background, 0, army);
    DrawPopup(Background, 0, army);
    const TGUI_Label& label = *ArmyInfoPopup->ArmyCaption;
    ASSERT_GT(label.Width, 0) << "the caption's font is loaded";
    // The window's elements stand where the window moved them: the caption's x is the screen's.
    const int32_t top = ArmyInfoPopup->Window->Y;
    ASSERT_EQ(label.Y, top + 326);
    const auto rows = [&](int32_t from, int32_t to) {
        std::vector<uint32_t> pixels;
        for (int32_t y = top + from; y < top + to; ++y)
            for (int32_t x = label.X - label.Width / 2; x < label.X + label.Width / 2; ++x)
                pixels.push_back(ReadRgb(*MainRender, frameCopy, x, y));
        return pixels;
    };
    const std::vector<uint32_t> above = rows(326, 340), below = rows(340, 350);
    const win32::RECT rect{0, 0, WideWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, frameCopy, "army_info_caption.tga", rect));
    captioned = false;
    DrawPopup(Background, 0, army);
    const std::vector<uint32_t> bareAbove = rows(326, 340), bareBelow = rows(340, 350);
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    EXPECT_GT(differing(above, bareAbove), 20) << "the caption's upper half";
    EXPECT_GT(differing(below, bareBelow), 10) << "the caption's lower half lies under the lower picture";
}

} // namespace
