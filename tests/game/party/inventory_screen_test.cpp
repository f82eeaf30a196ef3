// The kit on a screen driven through the real window layer and drawn by the renderer on the recording
// device: an item is pressed in a list, dragged past the threshold, carried over an equipment place and
// released there; the list draws its cells inside its clip and the place shows the item.
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/menus/hint_frames.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "gui/gui_render_link.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/fakes/hint_art_fake.h"
#include "tests/support/screen_driver.h"
#include "tests/support/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The screen: one baggage list and the equipment places of the selected personage.
struct TentStandIn {
    // Declared first and so destroyed last: the list and the places were created on this window
    // and go before it.
    std::unique_ptr<TGUI_GraphicWindow> Window;
    TInventoryList List;
    // A deque, because adding a place at its end leaves the earlier ones where they are in memory.
    std::deque<TItemSlot> Places;
    TPersonage Unit{};
};
// The window handler and the hooks are plain functions without captures, so they reach the screen
// through this pointer.
TentStandIn* tent = nullptr;

// Copies the worn items into the places. Equipment slots count from 1 and the personage's array
// from 0, so slot 5 is read from Item[4]. A kind without a slot shows as empty.
void FillPlaces() {
    for (TItemSlot& place : tent->Places) {
        const int32_t slot = ItemTypeToEquipSlot(place.Kind);
        SetSlotItem(place, slot > 0 ? tent->Unit.Item[slot - 1] : 0);
    }
}

// Draws only for the active state code. The dragged item comes last so that it lies over the list
// and the places.
void TentHandler(int32_t code, TGUI_Window*) {
    if (code != GUI_STATE_ACTIVE)
        return;
    DrawInventoryList(tent->List);
    for (TItemSlot& place : tent->Places)
        DrawItemSlot(place);
    DrawDragItem(DragState);
}

class InventoryScreen : public GuiFixture {
protected:
    // The base fixture comes first because it provides the device that MainRender is then set to.
    // The window is opened last, when its list and places are already laid out.
    void SetUp() override {
        GuiFixture::SetUp();
        fake_hint_art::Install();
        InstallRendererGuiDrawing();
        InstallRendererSceneDrawing();
        MainRender = Render;
        CreateHintSlots(12);
        ResetPartyWidgets();
        ResetDragState();
        PartyArt.NewPicture = [](std::string_view) { return MainRender->Sprite_Add(96, 96); };
        PartyArt.NewSprite = [] { return MainRender->Sprite_Add(0, 0); };
        // Only the size is passed on to the target sprite. The source texture is ignored, since
        // the test checks positions and not pixels.
        PartyArt.ShowTextureOf = [](int32_t dest, int32_t, float w, float h) {
            if (T3D_Sprite* s = MainRender->Sprite_Get(dest))
                s->SetSize(0, w, h);
        };
        PartyProcs.Clock = [] { return static_cast<int32_t>(GuiFixture::Now); };
        // The hooks look up the screen when they are called, not when they are set, so they can be
        // installed before it exists.
        PartyProcs.SelectedPersonage = [] { return &tent->Unit; };
        PartyProcs.TentOnTop = [] { return true; };
        PartyProcs.RefreshMemberModel = FillPlaces;
        scene = Render->Scene_Add("2D");
        Render->Scene_Get(scene)->Pass(Render->Scene_Get(scene)->AddPass("GUI", 0, 0, 0, 0))->SetDraw2D(true);

        stand = std::make_unique<TentStandIn>();
        tent = stand.get();
        tent->Window = std::make_unique<TGUI_GraphicWindow>(Render, "Tent_Window");
        tent->Window->Scene = scene;
        tent->Window->Handler = TentHandler;
        tent->Unit = world.NewUnit(world.AddType());
        CreateInventoryList(tent->List, tent->Window.get(), 0);
        for (int32_t i = 0; i < 9; ++i)
            AddItemToList(tent->List, world.AddItem(TItemType::Ring, [&](TItems& item) {
                item.Abs[6] = 1;
                item.Cost = 100 - i;
                item.Image = 1;
            }));
        // The rings use image 1, so entry 1 holds a real sprite and entry 0 holds none.
        ItemIcons = {-1, Render->Sprite_Add(92, 92)};
        ItemIconLast = 1;
        // The places of kinds 4..19 in rows of six above the list.
        for (int32_t kind = 4; kind <= 19; ++kind) {
            TItemSlot& place = tent->Places.emplace_back();
            const int32_t i = kind - 4;
            // Kind 11 gives i = 7, which is column 1 of row 1, so that place stands at (110, 105).
            CreateItemSlot(place, tent->Window.get(), nullptr, 10 + (i % 6) * 100, 5 + (i / 6) * 100, kind);
            place.ReturnList = &tent->List;
            ShowItemSlot(place, place.X, place.Y);
        }
        tent->List.ReturnList = nullptr;
        PlaceInventoryList(tent->List, 10, 275, 384, 200);
        // Tab 5 is category 4, which is why the test below counts the rings in sub-list 4.
        SetListCategory(tent->List, 5, "Tent,Army"); // talismans
        LayoutInventoryList(tent->List, true);
        FillPlaces();
        OpenRoot(tent->Window.get());
    }
    // The window stack is cleared before the window itself is destroyed, and MainRender is set to
    // null before the base fixture takes its device down.
    void TearDown() override {
        ResetWindowStack();
        ResetDragState();
        stand.reset();
        tent = nullptr;
        ResetPartyWidgets();
        ResetItemTables();
        fake_hint_art::Uninstall();
        RemoveRendererGuiDrawing();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    // Valid for kinds 4 to 19 only, as the places were added in that order without gaps: kind 11
    // is entry 7.
    TItemSlot& Place(int32_t kind) { return tent->Places[static_cast<size_t>(kind - 4)]; }
    // The clock moves on before the frame runs, so each frame sees a time 16 ms later than the
    // last.
    void Frame() {
        Now += 16;
        RunFrame();
    }

    RulesWorld world;
    std::unique_ptr<TentStandIn> stand;
    int32_t scene = -1;
};

TEST_F(InventoryScreen, ARingDraggedFromTheListIsWornAtTheAmuletPlace) {
    TItemSlot& cell = tent->List.Cells[0];
    const int32_t ring = cell.Item;
    ASSERT_NE(ring, 0);
    TItemSlot& amulet = Place(11);
    ASSERT_EQ(amulet.Item, 0);

    // The first cell covers 10 to 106 across and 275 to 371 down, so this point is well inside it.
    Press(SDL_BUTTON_LEFT, 40, 315);
    Frame();
    EXPECT_EQ(cell.State & SlotPressed, SlotPressed);
    MoveTo(43, 315);
    Frame();
    ASSERT_TRUE(DragState.Active) << "3 pixels start the drag";
    EXPECT_EQ(DragState.Item, ring);
    // The ring leaves the list when the drag starts, not when it is dropped: nine rings become
    // eight.
    EXPECT_EQ(tent->List.Sub(4).Items.size(), 8u);
    EXPECT_TRUE(tent->List.Region->Enabled);
    // A frame without mouse movement, which must neither end the drag nor drop the item.
    Frame(); // held in place
    MoveTo(amulet.X + 30, amulet.Y + 30);
    Frame();
    EXPECT_EQ(amulet.State, SlotHovered) << "the ring fits the place";
    Release(SDL_BUTTON_LEFT, amulet.X + 30, amulet.Y + 30);
    Frame();
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(tent->Unit.Item[4], ItemIndex(ring));
    EXPECT_EQ(amulet.Item, ItemIndex(ring));
    EXPECT_FALSE(tent->List.Region->Enabled);
    EXPECT_EQ(tent->List.Sub(4).Items.size(), 8u) << "nothing went back into the list";

    // The next frame's drawing: the list's clip around its cells, the ring in the place.
    Render->Scene_Get(scene)->CommandCount = 0;
    // The commands of the earlier frames are thrown away so that the first one found below belongs
    // to the next frame.
    Render->Scene_Get(scene)->Commands.clear();
    Frame();
    const T3D_Scene& drawn = *Render->Scene_Get(scene);
    // Only the first CommandCount entries are taken, as that count says how many commands the
    // scene currently holds.
    const std::vector<T3D_2DCommand> commands(drawn.Commands.begin(),
                                              drawn.Commands.begin() + drawn.CommandCount);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].Kind, COMMAND_CLIP);
    EXPECT_EQ(commands[0].Left, 10);
    EXPECT_EQ(commands[0].Top, 275);
    EXPECT_EQ(commands[0].Right, 394);
    EXPECT_EQ(commands[0].Bottom, 475);
    // The search starts at the second command because the first is the clip that opens the list.
    const auto pop = std::find_if(commands.begin() + 1, commands.end(),
                                  [](const T3D_2DCommand& c) { return c.Kind == COMMAND_CLIP; });
    ASSERT_NE(pop, commands.end());
    EXPECT_EQ(pop->Left, -1) << "the clip is popped after the cells";
    // Looking only from the pop onwards proves that the ring is drawn outside the list's clip,
    // which would otherwise cut it away.
    const bool ringAtPlace = std::any_of(pop, commands.end(), [&](const T3D_2DCommand& c) {
        return c.Kind == COMMAND_SPRITE && c.Left == amulet.Picture && c.X == amulet.X + 2 &&
               c.Y == amulet.Y + 2;
    });
    EXPECT_TRUE(ringAtPlace);

    // The log is emptied first, so the scissor line found below comes from this rendering and
    // shows that the recorded clip reached the device.
    Session->TakeLog();
    Render->Scene_Get(scene)->Render(false);
    const std::vector<std::string> scissors = Session->LogLinesStartingWith("SetScissorRect");
    EXPECT_NE(std::find(scissors.begin(), scissors.end(), "SetScissorRect 10,275,394,475"), scissors.end());
}

} // namespace
