// An inventory list drawn for real: two baggage cells on the OpenGL device through the interface pass
// with the game's sprite shaders and the sample art of the run folder. The personage can use the first
// item and refuses the second, so the first cell stands on the green frame and the second on the red
// one. The frame is saved as "inventory_list.tga" in the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

using namespace d3d9;

namespace {

// The game clock that the party widgets' pulses run on stands at 1000 ms.
TickSource savedTicks = nullptr;
uint32_t FixedTicks() {
    return 1000;
}

constexpr int32_t ScreenWidth = 256;
constexpr int32_t ScreenHeight = 128;
constexpr uint32_t Background = 0x0000FFu;

class InventoryGl : public GlInterfaceTest {
protected:
    InventoryGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "inventory gl") {}
    void SetUp() override {
        ResetPartyWidgets();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        savedTicks = SetTickSource(FixedTicks);
        ResetGameClock();
        GetGameTime(true);
    }
    void TearDown() override {
        SetTickSource(savedTicks);
        ResetGameClock();
        list.reset();
        window.reset();
        ResetPartyWidgets();
        ResetInventoryModule();
        ResetHintModule();
        GlInterfaceTest::TearDown();
    }

    RulesWorld world;
    std::unique_ptr<TGUI_GraphicWindow> window;
    std::unique_ptr<TInventoryList> list;
};

TEST_F(InventoryGl, UsableAndRefusedItemsStandOnGreenAndRedFrames) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);

    // A ring the personage gains from (usable) and a spectral blade it has no skill for; the ring costs
    // more than the others, so it sorts first.
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems& i) {
        i.Abs[6] = 1;
        i.Cost = 50;
    });
    const int32_t blade = world.AddItem(TItemType::Spectral, [](TItems& i) { i.Cost = 10; });
    TPersonage unit = world.NewUnit(world.AddType());
    // No screen is on top: the lists mark the items for the usability reference.
    UsabilityReference = unit;
    ASSERT_EQ(ItemUsabilityFor(unit, ring), 1);
    ASSERT_EQ(ItemUsabilityFor(unit, blade), -1);

    window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
    window->Scene = scene.Index;
    list = std::make_unique<TInventoryList>();
    CreateInventoryList(*list, window.get(), lkBaggage);
    AddItemToList(*list, ring);
    AddItemToList(*list, blade);
    PlaceInventoryList(*list, 16, 16, 224, 96);
    SetListCategory(*list, 1, "Invent"); // all
    ASSERT_EQ(list->Cells.size(), 1u) << "a spectral item is never shown";
    // Beside the ring: a helmet too big for the personage, refused in a shown category.
    const int32_t heavy = world.AddItem(TItemType::Helm, [](TItems& i) {
        i.SubType = 5;
        i.Cost = 20;
    });
    ASSERT_EQ(ItemUsabilityFor(unit, heavy), -1);
    AddItemToList(*list, heavy);
    SetListCategory(*list, 1, "Invent");
    LayoutInventoryList(*list, true);
    ASSERT_EQ(list->Cells.size(), 2u);
    ASSERT_EQ(list->Cells[0].Item, ring);
    ASSERT_EQ(list->Cells[0].Usability, 1);
    ASSERT_EQ(list->Cells[1].Usability, -1);

    DrawInventoryList(*list);
    scene.Render(false);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    auto red = [](uint32_t rgb) { return static_cast<int32_t>(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return static_cast<int32_t>(rgb >> 8 & 0xFF); };

    EXPECT_EQ(at(2, 2), Background);
    EXPECT_EQ(at(ScreenWidth - 3, ScreenHeight - 3), Background) << "outside the list";
    // The wells of the two frames, clear of their outlines.
    const uint32_t usable = at(16 + 32, 16 + 32);
    const uint32_t refused = at(16 + 96 + 32, 16 + 32);
    EXPECT_GT(green(usable), red(usable) + 20) << std::hex << usable;
    EXPECT_GT(red(refused), green(refused) + 20) << std::hex << refused;

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "inventory_list.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("inventory_list.tga"));
}

// A filled equipment place hides the word of its empty well: the well drawn under the filled slot shows
// nothing of itself, as if the slot stood on the bare background. Places of both sizes, and the member's own
// item filling an otherwise empty place. The frames are saved as "filled_places.tga".
TEST_F(InventoryGl, AFilledPlaceCoversTheWordOfItsWell) {
    constexpr int32_t PictureWidth = 360, PictureHeight = 128;
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, PictureWidth, PictureHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
    window->Scene = scene.Index;
    const int32_t helmet = world.AddItem(TItemType::Helm, [](TItems&) {});
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems&) {});

    struct Case {
        const char* Well;
        int32_t Kind, X, Side;
        bool Own; // the member's own item in a personal slot, placed by the own-item rule
    };
    const Case cases[] = {{"Inventory\\Well_Head.tga", skHead, 16, 96, false},
                          {"Inventory\\Well_Amulet.tga", skAmulet1, 128, 70, false},
                          {"Inventory\\Well_Body.tga", skBody, 216, 96, true}};
    std::vector<std::unique_ptr<TItemSlot>> slots;
    std::array<TItemSlot*, 19> own{};
    for (const Case& c : cases) {
        auto& slot = slots.emplace_back(std::make_unique<TItemSlot>());
        CreateItemSlot(*slot, window.get(), nullptr, c.X, 16, c.Own ? skPersonal : c.Kind);
        SetSlotItem(*slot, c.Kind == skAmulet1 ? ring : helmet);
        ShowItemSlot(*slot, c.X, 16);
        if (c.Own) {
            auto& place = slots.emplace_back(std::make_unique<TItemSlot>());
            CreateItemSlot(*place, window.get(), nullptr, c.X, 16, c.Kind);
            own[8] = place.get();
            own[18] = slot.get();
        }
    }
    PlaceOwnItemSlots(own);

    auto frame = [&](bool wells, bool items) {
        for (const Case& c : cases)
            if (wells)
                PartyDraw(window.get(), SharedPicture(c.Well), c.X, 16, -1);
        if (items)
            for (const Case& c : cases)
                for (auto& slot : slots)
                    if (slot->X == c.X && slot->Item != 0)
                        DrawItemSlot(*slot);
        scene.Render(false);
        // The copy takes the target's own size (the device may round a target up).
        const T3D_Texture& target = *MainRender->Textures.Get(gui.Target);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height,
                                                              1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        return copy;
    };
    const int32_t wellsOnly = frame(true, false);
    const int32_t filled = frame(true, true);
    const int32_t bare = frame(false, true);
    for (const Case& c : cases) {
        // The empty well shows its word in the middle.
        int32_t word = 0, shown = 0;
        // Clear of the rounded corners, which both pictures leave open alike.
        auto corner = [&](int32_t x, int32_t y) {
            const int32_t dx = std::min(x - c.X, c.X + c.Side - 1 - x);
            const int32_t dy = std::min(y - 16, 16 + c.Side - 1 - y);
            return dx < c.Side / 8 && dy < c.Side / 8;
        };
        for (int32_t y = 16 + 3; y < 16 + c.Side - 3; ++y)
            for (int32_t x = c.X + 3; x < c.X + c.Side - 3; ++x) {
                if (corner(x, y))
                    continue;
                if (ReadRgb(*MainRender, wellsOnly, x, y) != ReadRgb(*MainRender, bare, x, y))
                    ++word;
                if (ReadRgb(*MainRender, filled, x, y) != ReadRgb(*MainRender, bare, x, y))
                    ++shown;
            }
        EXPECT_GT(word, c.Side * c.Side / 2) << c.Well << ": the well differs from the filled place";
        EXPECT_EQ(shown, 0) << c.Well << ": pixels of the well show beside the filled place";
    }
    const win32::RECT rect{0, 0, PictureWidth, PictureHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, filled, "filled_places.tga", rect));
    for (const int32_t copy : {wellsOnly, filled, bare})
        MainRender->Texture_Delete(copy, true);
}

} // namespace
