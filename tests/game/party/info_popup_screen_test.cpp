// The personage pop-up on a screen driven through the real window layer and drawn on the recording
// device: the right button held over an army-panel place opens it clamped at the pointer; it draws its
// background, the portrait and the item slots, and closes in the frame the button is released.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/party/army_panel.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_drawing.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TentStandIn {
    std::unique_ptr<TGUI_GraphicWindow> Window;
    TArmyPanel Panel;
};
TentStandIn* tent = nullptr;

// A picture of that size with the interface's sprite shaders, as the game's pictures have them (a render
// pass draws no sprite before one has given it shaders).
int32_t ShaderPicture(float width, float height) {
    const int32_t sprite = NewShaderSprite();
    MainRender->Sprite_Get(sprite)->SetSize(0, width, height);
    return sprite;
}

void TentHandler(int32_t code, TGUI_Window*) {
    if (code == GUI_STATE_ACTIVE)
        UpdateArmyPanel(tent->Panel);
}

class InfoPopupScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install();
        MainRender = Render;
        ShadersPath = std::string(VELMORA_RUN_FOLDER) + "/Interface/Shaders\\";
        savedWidth = GuiWidth;
        savedHeight = GuiHeight;
        GuiWidth = 640;
        GuiHeight = 480;
        CreateHintSlots(12);
        ResetPartyWidgets();
        ResetDragState();
        // The interface's pictures: the personage pop-up's background is 300 x 200.
        interface_pictures::Use();
        scene = Render->Scene_Add("ARENA");
        Render->Scene_Get(scene)->Pass(Render->Scene_Get(scene)->AddPass("GUI", 0, 0, 0, 0))->SetDraw2D(true);

        MapArmyCount = 0;
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        const int32_t type = world.AddType([](TPersonage& t) { t.Portrait[0] = ShaderPicture(70, 80); });
        portrait = UnitTypes.Find(type)->Portrait[0];
        TPersonage& hero = ArmyUnit(0, 1);
        hero = world.NewUnit(type);
        hero.CurHits = 5;
        hero.FormationRow = 1;
        hero.FormationPlace = 1;
        MapArmy(0).Formation[0] = 1;
        ring = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
        ItemIcons = {-1, ShaderPicture(55, 55)};
        ItemIconLast = 1;
        hero.Item[4] = ring; // equipment place 5: the pop-up's slot 1

        CreatePersonageInfoWindow();
        stand = std::make_unique<TentStandIn>();
        tent = stand.get();
        tent->Window = std::make_unique<TGUI_GraphicWindow>(Render, WindowNames::Tent);
        tent->Window->Scene = scene;
        tent->Window->Handler = TentHandler;
        CreateArmyPanel(tent->Panel, tent->Window.get(), ArmyPanelArmy);
        LayoutArmyPanel(tent->Panel, 550, 370, 0, 100, 41);
        SetArmyPanelArmy(tent->Panel, 0);
        OpenRoot(tent->Window.get());
    }
    void TearDown() override {
        ResetWindowStack();
        ResetDragState();
        ResetInfoPopups();
        stand.reset();
        tent = nullptr;
        ResetPartyWidgets();
        ResetCampaignState();
        ResetItemTables();
        GuiWidth = savedWidth;
        GuiHeight = savedHeight;
        hint_fixture::Uninstall();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    void Frame() {
        Now += 16;
        RunFrame();
    }
    // The sprites a frame drew, as the pop-up's rendering of its scene at the end of the frame drew them.
    std::vector<T3D_2DCommand> DrawnFrame() {
        recorded_drawing::ForgetDrawnSprites();
        Frame();
        return recorded_drawing::DrawnSprites();
    }
    static bool Drawn(const std::vector<T3D_2DCommand>& commands, int32_t sprite, int32_t x, int32_t y) {
        return std::any_of(commands.begin(), commands.end(), [&](const T3D_2DCommand& c) {
            return c.Kind == COMMAND_SPRITE && c.Left == sprite && c.X == x && c.Y == y;
        });
    }

    RulesWorld world;
    std::unique_ptr<TentStandIn> stand;
    int32_t scene = -1;
    int32_t portrait = -1;
    int32_t ring = 0;
    int32_t savedWidth = 0, savedHeight = 0;
};

TEST_F(InfoPopupScreen, ARightHoldOpensThePopUpWhichClosesWhenTheButtonIsReleased) {
    TGUI_GraphicWindow& popup = *PersonageInfoPopup->Window;
    Frame(); // the panel's places become active once drawn
    MoveTo(600, 450);
    Frame();
    EXPECT_EQ(tent->Panel.Hovered, 0);
    Press(SDL_BUTTON_RIGHT, 600, 450);
    Frame();
    Frame();
    ASSERT_FALSE(WindowStack.empty());
    ASSERT_EQ(WindowStack.back(), &popup) << "the pop-up is the top window";
    EXPECT_EQ(popup.X, 640 - 300) << "clamped to the right edge";
    EXPECT_EQ(popup.Y, 480 - 200) << "clamped to the bottom edge";
    EXPECT_EQ(popup.Scene, scene) << "drawn into the caller's scene";

    const std::vector<T3D_2DCommand> commands = DrawnFrame();
    EXPECT_EQ(WindowStack.back(), &popup) << "held: it stays";
    EXPECT_TRUE(Drawn(commands, PersonageInfoPopup->Background, 340, 280)) << "the background";
    EXPECT_TRUE(Drawn(commands, portrait, 346, 287)) << "the portrait";
    const TItemSlot& slot = *PersonageInfoPopup->Slots[1];
    EXPECT_EQ(slot.Item, ring);
    EXPECT_TRUE(Drawn(commands, slot.Picture, 340 + 46 + 2, 280 + 482 + 2)) << "the ring in slot 1";

    Release(SDL_BUTTON_RIGHT, 600, 450);
    Frame();
    EXPECT_NE(WindowStack.back(), &popup) << "closed in the frame the button went up";
    EXPECT_EQ(WindowStack.back(), tent->Window.get());
}

} // namespace
