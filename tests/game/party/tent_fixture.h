// The tent over a fake map window, driven through the real window layer: the sample window description
// of the run folder, a hero built in code wearing a ring with a sword in the bag, and the map's army
// button that opens the tent. TentArmy adds a second member.
#pragma once

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_hud.h"
#include "game/party/army_panel.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/arena/model_fixture.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/interface_texts.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

// The classes below are shared by the tent's test files: they stay outside an anonymous namespace so
// that each test suite has one fixture type in the whole program.

class TentScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        interface_pictures::Use();
        CreateHintSlots(12);
        ResetPartyWidgets();
        ResetDragState();
        ResetUpgradeTrees();

        MapArmyCount = 0;
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        MapArmies[0].Active = 1;
        const int32_t type = world.AddType();
        TPersonage& hero = ArmyUnit(0, 1);
        hero = world.NewUnit(type);
        hero.FormationRow = 1;
        hero.FormationPlace = 2;
        MapArmy(0).Formation[1] = 1;
        MapArmy(0).UnitCount = 1;
        ring = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
        sword = world.AddItem(TItemType::Sword, [](TItems& item) { item.Image = 1; });
        ItemIcons = {-1, Render->Sprite_Add(55, 55)};
        ItemIconLast = 1;
        hero.Item[4] = ring; // item word 5: slot 1 ("s_t1")
        ArmyItems[0].push_back(sword);
        MapArmy(0).BagCount = 1;

        // The level-ups of the upgrade page reach the army through the campaign's services.
        previousServices = SetCampaignServices(nullptr);
        InstallCampaignServices();
        MapHeld = false;
        MapClockStart = 4321;
        // The tent is centred in the GUI space.
        savedGuiWidth = GuiWidth;
        savedGuiHeight = GuiHeight;
        GuiWidth = 1600;
        CreateTentWindow();
        ASSERT_NE(Tent_Window, nullptr);
        map = MakeWindow(WindowNames::Map);
        // The map's army button.
        armyButton = AddWidget(map, 1, 20, 20, 40, 40);
        armyButton->OnClick = [](TGUI_Object*) { OpenTent(); };
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        ResetWindowStack();
        DestroyTentWindow();
        ResetUpgradeTrees();
        ResetDragState();
        ResetInfoPopups();
        ResetPartyWidgets();
        ResetCampaignState();
        SetCampaignServices(previousServices);
        ResetItemTables();
        hint_fixture::Uninstall();
        MainRender = nullptr;
        GuiWidth = savedGuiWidth;
        GuiHeight = savedGuiHeight;
        MapInterfacePanels = TMapInterfacePanels();
        GuiFixture::TearDown();
    }
    // A click on the map's army button, then a frame in which the tent is active.
    void Open() {
        MoveTo(40, 40);
        RunFrame();
        Press(1, 40, 40);
        RunFrame();
        Release(1, 40, 40);
        RunFrame();
        RunFrame();
    }
    void Click(std::string_view name) {
        TGUI_Object* b = Tent_Window->FindObject(name);
        ASSERT_NE(b, nullptr) << name;
        ClickAt(b->X + b->Width / 2, b->Y + b->Height / 2);
    }
    // The pointer moved there, then the left button pressed and released, a frame after each.
    void ClickAt(int x, int y) {
        MoveTo(x, y);
        RunFrame();
        Press(1, x, y);
        RunFrame();
        Release(1, x, y);
        RunFrame();
    }
    bool TentOnTop() const { return !WindowStack.empty() && WindowStack.back() == Tent_Window; }
    bool MapOpen() const {
        return std::find(WindowStack.begin(), WindowStack.end(), map) != WindowStack.end();
    }
    bool Pressed(std::string_view name) const {
        auto* b = dynamic_cast<TGUI_Button*>(Tent_Window->FindObject(name));
        return b != nullptr && b->Pressed;
    }
    void Escape() {
        KeyDown(SDL_SCANCODE_ESCAPE);
        RunFrame();
        KeyUp(SDL_SCANCODE_ESCAPE);
        RunFrame();
        RunFrame();
    }

    RulesWorld world;
    const TCampaignServices* previousServices = nullptr;
    TGUI_Window* map = nullptr;
    TGUI_Object* armyButton = nullptr;
    int32_t savedGuiWidth = 0;
    int32_t savedGuiHeight = 0;
    int32_t ring = 0;
    int32_t sword = 0;
};

// A second member at army slot 2, panel place 2, wearing the ring in amulet slot 2.
class TentArmy : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        // The dismissal takes the unit out of the campaign's army.
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        TPersonage& member = ArmyUnit(0, 2);
        member = world.NewUnit(world.AddType());
        member.FormationRow = 1;
        member.FormationPlace = 3;
        member.Item[5] = ring; // item word 6: slot 2 ("s_t2")
        MapArmy(0).Formation[2] = 2;
        MapArmy(0).UnitCount = 2;
        heroType = ArmyUnit(0, 1).Index;
        memberType = member.Index;
    }
    // A player's click on a portrait of the army panel.
    void ClickPlace(int32_t place) {
        const TGUI_Object& region = *TentArmyPanel()->Slots[static_cast<size_t>(place)].Region;
        ClickAt(region.X + region.Width / 2, region.Y + region.Height / 2);
        RunFrame();
    }
    void TearDown() override {
        SetCampaignServices(previous);
        TentScreen::TearDown();
    }
    const TCampaignServices* previous = nullptr;
    int32_t heroType = 0;
    int32_t memberType = 0;
};
