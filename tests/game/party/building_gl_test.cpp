// The building window's trade tab drawn for real on the OpenGL device with the sample description and
// pictures of the run folder: the town's picture is drawn and the lists' cells, filter boxes and trade
// buttons appear over it once the tab opens. The frame is saved as "building_trade.tga" in the
// working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/campaign_services.h"
#include "game/core/game_texts.h"
#include "game/core/unit_types.h"
#include "game/party/army_panel.h"
#include "game/party/building_hire.h"
#include "game/party/building_trade.h"
#include "game/party/building_window.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tests/support/interface_texts.h"
#include "tools/worlds/campaign_map_fake.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace d3d9;

namespace {

// The game clock that the party widgets' pulses run on stands at 1000 ms unless a test moves it on.
TickSource savedTicks = nullptr;
uint32_t Ticks = 1000;
uint32_t FixedTicks() {
    return Ticks;
}

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class BuildingGl : public GlInterfaceTest {
protected:
    BuildingGl() : BuildingGl(ScreenWidth, ScreenHeight) {}
    BuildingGl(int32_t width, int32_t height) : GlInterfaceTest(width, height, "building window gl") {}
    void SetUp() override {
        ResetPartyWidgets();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        Ticks = 1000;
        savedTicks = SetTickSource(FixedTicks);
        ResetGameClock();
        GetGameTime(true);
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
    }
    void TearDown() override {
        SetTickSource(savedTicks);
        ResetGameClock();
        DestroyBuildingWindow();
        ResetPartyWidgets();
        ResetInventoryModule();
        ResetHintModule();
        SetCampaignServices(previous);
        ResetMovementWorld();
        GlInterfaceTest::TearDown();
    }

    RulesWorld world;
    const TCampaignServices* previous = nullptr;
};

TEST_F(BuildingGl, TheTradeTabDrawsBothListsOverTheTownPicture) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);

    const int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
    const int32_t axe = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 300; });
    TMapBuilding& town = MapBuildings[1];
    town.Kind = bkTown;
    town.ServiceFlags[ServiceShop] = 1;
    for (uint8_t& f : town.TradeFlags)
        f = 1;
    for (uint8_t& p : town.PricePercents)
        p = 100;
    MapBuildingTexts[1].Title = u"Harwick";
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    hero.Building = 1;
    hero.Gold = 5000;
    ArmyBag(PlayerArmyIndex).assign({0, sword});
    hero.BagCount = 1;
    BuildingState(1).Stock[0] = axe;

    CreateBuildingWindow();
    ASSERT_NE(BuildingWindow, nullptr);
    BuildingWin.CurrentBuilding = 1;
    TGUI_Window::Open(BuildingWindow);
    BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
    EXPECT_EQ(BuildingWin.BackgroundPicture, 12);
    RefreshBuildingWindow(TabNone);
    BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);

    const int32_t before = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                            D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, before);

    RefreshBuildingWindow(TabTrade);
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    TInventoryList& army = *BuildingArmyList();
    TInventoryList& market = *BuildingMarketList();
    ASSERT_EQ(army.Cells.size(), 1u);
    ASSERT_EQ(market.Cells.size(), 1u);
    BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
    const int32_t after = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                           D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, after);
    auto at = [&](int32_t texture, int32_t x, int32_t y) { return ReadRgb(*MainRender, texture, x, y); };

    // The town's picture lies in the upper left of the frame; the far corner stays clear.
    EXPECT_NE(at(after, 100, 100), Background) << "the town's picture";
    EXPECT_EQ(at(after, ScreenWidth - 5, ScreenHeight - 5), Background) << "outside the window";
    // The picture reaches the window's bottom: no black band under the lists (a picture stored padded
    // showed its padding there).
    for (const int32_t x : {100, ScreenWidth / 2, ScreenWidth - 100}) {
        const uint32_t rgb = at(after, x, ScreenHeight - 40);
        EXPECT_GT(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF), 30u)
            << std::hex << rgb << " at " << x;
    }
    // The lists' cells, boxes and buttons were drawn where nothing was before the tab opened.
    int32_t changed = 0;
    for (int32_t y = 0; y < ScreenHeight; y += 4)
        for (int32_t x = 0; x < ScreenWidth; x += 4)
            changed += at(after, x, y) != at(before, x, y) ? 1 : 0;
    EXPECT_GT(changed, 200);
    EXPECT_EQ(army.Cells[0].Item, sword);
    EXPECT_EQ(market.Cells[0].Item, axe);

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, after, "building_trade.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("building_trade.tga"));
    TGUI_Window::Close(BuildingWindow);
}

// A shop cell prints its price 88 pixels below its corner in the interface's 15-pixel font: the cell's
// frame reaches below the price, so the price stands inside it and not over its bottom edge, and the
// frame ends above the trade button.
TEST_F(BuildingGl, APricePrintsInsideItsCellsFrameAboveTheButton) {
    const int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
    const int32_t axe = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 300; });
    TMapBuilding& town = MapBuildings[1];
    town.Kind = bkTown;
    town.ServiceFlags[ServiceShop] = 1;
    for (uint8_t& f : town.TradeFlags)
        f = 1;
    for (uint8_t& p : town.PricePercents)
        p = 100;
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    hero.Building = 1;
    hero.Gold = 5000;
    ArmyBag(PlayerArmyIndex).assign({0, sword});
    hero.BagCount = 1;
    BuildingState(1).Stock[0] = axe;
    CreateBuildingWindow();
    ASSERT_NE(BuildingWindow, nullptr);
    BuildingWin.CurrentBuilding = 1;
    TGUI_Window::Open(BuildingWindow);
    BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
    RefreshBuildingWindow(TabTrade);
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    ASSERT_GE(UIFonts[25], 0);
    int32_t checked = 0;
    for (TInventoryList* list : {BuildingArmyList(), BuildingMarketList()})
        for (const TItemSlot& cell : list->Cells) {
            if (cell.Item == 0 || cell.Price <= 0 || !cell.TradeButton)
                continue;
            const int32_t frame = SharedPicture(ItemSlotFrame(cell.Kind, cell.Usability));
            ASSERT_GE(frame, 0);
            const int32_t height = GuiSpriteHeight(MainRender, frame);
            float width = 0, textHeight = 0;
            ASSERT_TRUE(GuiTextSize(MainRender, UIFonts[25], NarrowToWide(std::to_string(cell.Price)), -1000,
                                    true, width, textHeight));
            ASSERT_GT(textHeight, 0);
            // The frame's edge is a few pixels thick: the price ends above it.
            EXPECT_LE(88 + static_cast<int32_t>(std::ceil(textHeight)), height - 4) << cell.Price;
            EXPECT_LE(height, 144 - cell.TradeButton->Height);
            ++checked;
        }
    EXPECT_EQ(checked, 2);
    TGUI_Window::Close(BuildingWindow);
}

// The building's name and subtitle read on the ground they are printed on: once the opening move has
// ended, each text's letters stand far from the ground behind them. The letters are the pixels that
// change when the text is taken away; the largest change of lightness among them is the contrast. The
// frame is saved as "building_title.tga".
// A healer's row for a wounded army without the gold to pay holds the most lines an action row takes:
// its two texts, the blank line and the red warning; all of them stay on the row's parchment.
TEST_F(BuildingGl, TheTreatmentRowsWarningStaysOnItsRow) {
    SetLanguageKeys("eng");
    ASSERT_TRUE(interface_texts::UseSampleTexts());
    TMapBuilding& town = MapBuildings[1];
    town.Kind = bkTown;
    town.ServiceSettings[SettingHealing] = 1;
    BuildingState(1).HealingOpen = 1;
    MapBuildingTexts[1].Title = u"Harwick";
    MapArmy(PlayerArmyIndex).Building = 1;
    MapArmy(PlayerArmyIndex).Gold = 0;
    MapArmy(PlayerArmyIndex).UnitCount = std::max<uint8_t>(MapArmy(PlayerArmyIndex).UnitCount, 2);
    TPersonage& wounded = ArmyUnit(PlayerArmyIndex, 2);
    wounded = world.NewUnit(world.AddType());
    wounded.Stat[0] = 10;
    wounded.CurHits = 1;
    wounded.WoundLimit = 3;
    UnitHealOptions.PeasantHealing = UnitHealOptions.RecruitHealing = 100;
    UnitHealOptions.MinHealingCost = 5;
    UnitHealOptions.HealingCostPercent = 100;
    ASSERT_GT(GetHealingCost(PlayerArmyIndex, 2, 0), 0);
    CreateBuildingWindow();
    ASSERT_NE(BuildingWindow, nullptr);
    BuildingWin.CurrentBuilding = 1;
    TGUI_Window::Open(BuildingWindow);
    BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
    RefreshBuildingWindow(TabActions);
    ASSERT_EQ(BuildingWin.CurrentTab, TabActions);
    const auto* list =
        dynamic_cast<const TGUI_StringList*>(BuildingWindow->FindObject("Building_SL_Actions[1]"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Visible);
    ASSERT_EQ(list->Count, 4) << "two texts, the blank line and the warning";
    const int32_t top = BuildingWindow->GetValue("s_acSubstrate1.Y");
    const int32_t bottom = top + BuildingWindow->GetValue("s_acSubstrate1.Height");
    EXPECT_LE(list->Y + list->ContentHeight(), bottom - 2);
    // The next row's parchment starts below this one's.
    EXPECT_GE(BuildingWindow->GetValue("s_acSubstrate2.Y"), bottom);
    // The last row ends above the exit button.
    EXPECT_LE(BuildingWindow->GetValue("s_acSubstrate7.Y") +
                  BuildingWindow->GetValue("s_acSubstrate7.Height"),
              BuildingWindow->GetValue("b_Exit.Y"));
    TextsIni.Clear();
    UnitHealOptions = TUnitHealOptions{};
}

TEST_F(BuildingGl, TheNameAndSubtitleReadOnTheirGround) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    MapBuildings[1].Kind = bkTown;
    MapBuildingTexts[1].Title = u"Harwick";
    MapBuildingTexts[1].Subtitle = u"Town";
    MapArmy(PlayerArmyIndex).Building = 1;

    CreateBuildingWindow();
    ASSERT_NE(BuildingWindow, nullptr);
    BuildingWin.CurrentBuilding = 1;
    TGUI_Window::Open(BuildingWindow);
    BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
    Ticks += 1100;
    BuildingWindowProc(BuildingOpeningMove, BuildingWindow);
    auto* name = dynamic_cast<TGUI_Label*>(BuildingWindow->FindObject("c_Name"));
    auto* description = dynamic_cast<TGUI_StringList*>(BuildingWindow->FindObject("Building_Description"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(description->Visible) << "the opening move has ended";
    ASSERT_GE(description->Count, 1);

    const auto frame = [&] {
        BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        return copy;
    };
    const auto lightness = [](uint32_t rgb) {
        return static_cast<int32_t>(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
    };
    // The largest change of lightness between two frames, and the count of changed pixels.
    const auto contrast = [&](int32_t with, int32_t without, int32_t& changed) {
        int32_t largest = 0;
        changed = 0;
        for (int32_t y = 0; y < ScreenHeight / 3; ++y)
            for (int32_t x = 0; x < ScreenWidth; ++x) {
                const uint32_t a = ReadRgb(*MainRender, with, x, y), b = ReadRgb(*MainRender, without, x, y);
                if (a == b)
                    continue;
                ++changed;
                largest = std::max(largest, std::abs(lightness(a) - lightness(b)));
            }
        return largest;
    };
    const int32_t full = frame();
    name->SetText(u"");
    const int32_t nameless = frame();
    description->Clear();
    const int32_t bare = frame();
    int32_t changed = 0;
    EXPECT_GT(contrast(full, nameless, changed), 120) << "the name";
    EXPECT_GT(changed, 20) << "the name was drawn";
    EXPECT_GT(contrast(nameless, bare, changed), 120) << "the subtitle";
    EXPECT_GT(changed, 20) << "the subtitle was drawn";
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, full, "building_title.tga", rect));
    TGUI_Window::Close(BuildingWindow);
}

// The hire tab opened after the trade tab, with the recruits of a town's hire slots, as the game and the
// outside road open it. The frame is saved as "building_hire.tga".
class BuildingHireGl : public BuildingGl {
protected:
    BuildingHireGl() : BuildingGl(HireWidth, HireHeight) {}
    void SetUp() override {
        BuildingGl::SetUp();
        if (HasFatalFailure())
            return;
        // The window's own size: it lies whole on the screen.
        GuiWidth = HireWidth;
        GuiHeight = HireHeight;
        savedOptions = UnitCostOptions;
        savedType = UnitTypes[5];
        UnitCostOptions.RecruitHiring = UnitCostOptions.MercenaryHiring = UnitCostOptions.LeaderHiring = 100;
        UnitTypes[5].Kind = 6;
        UnitTypes[5].MainAction = 4;
        UnitTypes[5].Strength = 50;
        UnitTypes[5].Cost = 40;
        UnitTypeNames[5].Name = u"Spearman";
    }
    void TearDown() override {
        UnitCostOptions = savedOptions;
        UnitTypes[5] = savedType;
        UnitTypeNames[5] = TNamesLang{};
        BuildingGl::TearDown();
    }
    // A town with a market and the given number of hire slots of the unit type 5, the hero inside with gold
    // and an item in his bag; the window opened on the trade tab, then on the hire tab.
    void OpenHireAfterTrade(int32_t recruits) {
        scene = MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        gui = scene->Pass(scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, HireWidth, HireHeight));
        gui->SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui->SetDraw2D(true);
        const int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
        const int32_t axe = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 300; });
        TMapBuilding& town = MapBuildings[1];
        town.Kind = bkTown;
        town.ServiceFlags[ServiceShop] = 1;
        town.ServiceFlags[ServiceHireSlots] = 1;
        for (uint8_t& f : town.TradeFlags)
            f = 1;
        for (uint8_t& p : town.PricePercents)
            p = 100;
        for (int32_t k = 0; k < recruits; ++k) {
            THireSlotDef& def = town.HireSlotDefs[k];
            def.UnitType = 5;
            def.OpenToHero = 1;
            def.HireCategory = StoredHireCategory(THireCategory::Mercenary);
            def.MaxCount = 2;
            BuildingState(1).HireSlots[k].UnitType = 5;
            BuildingState(1).HireSlots[k].Available = 2;
        }
        MapBuildingTexts[1].Title = u"Harwick";
        TMapArmy& hero = MapArmy(PlayerArmyIndex);
        hero.Building = 1;
        hero.Gold = 5000;
        ArmyBag(PlayerArmyIndex).assign({0, sword});
        hero.BagCount = 1;
        BuildingState(1).Stock[0] = axe;
        CreateBuildingWindow();
        ASSERT_NE(BuildingWindow, nullptr);
        BuildingWin.CurrentBuilding = 1;
        TGUI_Window::Open(BuildingWindow);
        BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
        RefreshBuildingWindow(TabTrade);
        BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
        RefreshBuildingWindow(TabHire);
        ASSERT_EQ(BuildingWin.CurrentTab, TabHire);
        BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
        // The copy takes the target's own size (the device may pad a target).
        const T3D_Texture& target = *MainRender->Textures.Get(gui->Target);
        frame = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height, 1,
                                                 D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui->Target, frame);
    }

    static constexpr int32_t HireWidth = 1400;
    static constexpr int32_t HireHeight = 1050;
    TUnitCostOptions savedOptions;
    TPersonage savedType{};
    T3D_Scene* scene = nullptr;
    T3D_RenderPass* gui = nullptr;
    int32_t frame = -1;
};

// After the trade tab, the hire tab shows its recruits alone: the trade tab's equipment places are neither
// drawn nor answer the pointer, nor do the market's hidden goods; each recruit row names its unit; three
// recruits fit the band, so its scroll bar stays hidden.
TEST_F(BuildingHireGl, TheHireTabShowsTheRecruitsAlone) {
    OpenHireAfterTrade(3);
    const win32::RECT rect{0, 0, HireWidth, HireHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, frame, "building_hire.tga", rect));
    ASSERT_EQ(BuildingWin.ActiveHireSlots, 3);
    for (int32_t i = 1; i <= BuildingEquipmentSlots; ++i) {
        const TItemSlot& slot = *BuildingEquipmentSlot(i);
        EXPECT_EQ(slot.Visible, 0) << "equipment place " << i;
        EXPECT_FALSE(slot.Region && slot.Region->Enabled) << "equipment place " << i;
    }
    const TInventoryList& market = *BuildingMarketList();
    ASSERT_FALSE(market.Cells.empty());
    for (const TItemSlot& cell : market.Cells) {
        EXPECT_FALSE(cell.Region && cell.Region->Enabled);
        EXPECT_FALSE(cell.TradeButton && cell.TradeButton->Enabled);
    }
    for (int32_t n = 1; n <= 3; ++n) {
        const THireUnit& h = *HireSlot(n);
        ASSERT_NE(h.Name, nullptr);
        EXPECT_EQ(h.Name->GetText(), u"Spearman") << n;
        EXPECT_TRUE(h.Name->Visible) << n;
    }
    const TGUI_Object* bar = BuildingWindow->FindObject("sb_BarHire");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->Visible);
    TGUI_Window::Close(BuildingWindow);
}

// A recruit's black name reads on the hire band's ground: the pixels that change when the name is taken away
// change their lightness by far, not a little as black letters on a dark picture do.
TEST_F(BuildingHireGl, ARecruitsNameReadsOnTheHireBand) {
    OpenHireAfterTrade(1);
    const THireUnit& h = *HireSlot(1);
    ASSERT_TRUE(h.Name->Visible);
    h.Name->SetText(u"");
    BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
    const T3D_Texture& target = *MainRender->Textures.Get(gui->Target);
    const int32_t nameless = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height,
                                                              1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui->Target, nameless);
    const auto lightness = [](uint32_t rgb) {
        return static_cast<int32_t>(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
    };
    int32_t changed = 0, largest = 0;
    for (int32_t y = 0; y < HireHeight; ++y)
        for (int32_t x = 0; x < HireWidth; ++x) {
            const uint32_t a = ReadRgb(*MainRender, frame, x, y), b = ReadRgb(*MainRender, nameless, x, y);
            if (a == b)
                continue;
            ++changed;
            largest = std::max(largest, std::abs(lightness(a) - lightness(b)));
        }
    EXPECT_GT(changed, 20) << "the name was drawn";
    EXPECT_GT(largest, 120);
    TGUI_Window::Close(BuildingWindow);
}

// Every part of a recruit's row stays inside the picture that frames it: the "Hire" word inside its
// button, the price inside its box, the portrait inside the slot's frame.
TEST_F(BuildingHireGl, EachRecruitsWordsAndPortraitStayInsideTheirBoxes) {
    OpenHireAfterTrade(3);
    T3D_Render* render = BuildingWindow->Render;
    struct Box {
        int32_t Left, Top, Right, Bottom;
    };
    // The box of a centred one-line label's text, as the font measures it.
    auto textBox = [&](const TGUI_Label& label) {
        float width = 0, height = 0;
        EXPECT_TRUE(GuiTextSize(render, label.GetFont(), label.GetText(), -1000, true, width, height));
        const int32_t w = static_cast<int32_t>(std::ceil(width)), h = static_cast<int32_t>(std::ceil(height));
        return Box{label.X - w / 2, label.Y, label.X - w / 2 + w, label.Y + h};
    };
    auto picture = [&](int32_t sprite, int32_t x, int32_t y) {
        return Box{x, y, x + GuiSpriteWidth(render, sprite), y + GuiSpriteHeight(render, sprite)};
    };
    auto expectInside = [](const Box& inner, const Box& outer, const char* what, int32_t n) {
        EXPECT_GE(inner.Left, outer.Left) << what << " of recruit " << n;
        EXPECT_GE(inner.Top, outer.Top) << what << " of recruit " << n;
        EXPECT_LE(inner.Right, outer.Right) << what << " of recruit " << n;
        EXPECT_LE(inner.Bottom, outer.Bottom) << what << " of recruit " << n;
    };
    for (int32_t n = 1; n <= 3; ++n) {
        const THireUnit& h = *HireSlot(n);
        ASSERT_TRUE(h.Visible && h.ButtonShown) << n;
        const TGUI_Button& b = *h.Button;
        // The sample's word (the test loads no texts).
        if (h.Caption->GetText().empty())
            h.Caption->SetText(u"Hire");
        expectInside(textBox(*h.Caption), Box{b.X, b.Y, b.X + b.Width, b.Y + b.Height}, "the word", n);
        ASSERT_FALSE(h.PriceLabel->GetText().empty());
        expectInside(textBox(*h.PriceLabel), picture(h.PricePicture, h.X + 6, h.Y + 95), "the price", n);
        const TPersSlot& portrait = h.Portrait;
        ASSERT_TRUE(portrait.Region);
        const int32_t px = portrait.Region->X + portrait.PortraitX,
                      py = portrait.Region->Y + portrait.PortraitY;
        expectInside(Box{px, py, px + portrait.Region->Width, py + portrait.Region->Height},
                     picture(h.SlotPicture, h.X, h.Y), "the portrait", n);
    }
    TGUI_Window::Close(BuildingWindow);
}

// The three recruit rows the band shows at once, each with its picture, its Hire button and its price,
// leave the window's Exit button free: no part of a row lies over it.
TEST_F(BuildingHireGl, TheThirdRecruitRowLeavesTheExitButtonFree) {
    OpenHireAfterTrade(3);
    T3D_Render* render = BuildingWindow->Render;
    const TGUI_Object* exit = BuildingWindow->FindObject("b_Exit");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->Visible);
    const int32_t exitLeft = exit->X, exitTop = exit->Y;
    const int32_t exitRight = exitLeft + std::max(exit->Width, GuiSpriteWidth(render, exit->Sprite));
    const int32_t exitBottom = exitTop + std::max(exit->Height, GuiSpriteHeight(render, exit->Sprite));
    ASSERT_GT(exitRight, exitLeft);
    ASSERT_GT(exitBottom, exitTop);
    auto overlaps = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return left < exitRight && exitLeft < right && top < exitBottom && exitTop < bottom;
    };
    for (int32_t n = 1; n <= 3; ++n) {
        const THireUnit& h = *HireSlot(n);
        ASSERT_TRUE(h.Visible) << n;
        EXPECT_FALSE(overlaps(h.X, h.Y, h.X + GuiSpriteWidth(render, h.SlotPicture),
                              h.Y + GuiSpriteHeight(render, h.SlotPicture)))
            << "the picture of recruit " << n;
        const TGUI_Button& b = *h.Button;
        EXPECT_FALSE(overlaps(b.X, b.Y, b.X + b.Width, b.Y + b.Height)) << "the Hire button of recruit " << n;
        const int32_t priceLeft = h.X + 6, priceTop = h.Y + 95;
        EXPECT_FALSE(overlaps(priceLeft, priceTop, priceLeft + GuiSpriteWidth(render, h.PricePicture),
                              priceTop + GuiSpriteHeight(render, h.PricePicture)))
            << "the price of recruit " << n;
    }
    TGUI_Window::Close(BuildingWindow);
}

// With a fourth recruit the band scrolls: its scroll bar shows.
TEST_F(BuildingHireGl, AFourthRecruitShowsTheBandsScrollBar) {
    OpenHireAfterTrade(4);
    ASSERT_EQ(BuildingWin.ActiveHireSlots, 4);
    const TGUI_Object* bar = BuildingWindow->FindObject("sb_BarHire");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Visible);
    TGUI_Window::Close(BuildingWindow);
}

} // namespace
