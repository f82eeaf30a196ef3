// The sample layouts of the building window and the tent drawn for real on the OpenGL device in the GUI
// space of a 1280 x 720 screen (1866 x 1050), each frame saved as a TGA file a person can look at:
// - the building window's trade tab ("building_layout_trade.tga"): both lists stand on lit ground, each
//   caption above its row of category boxes;
// - the tent's equipment page ("tent_layout_equipment.tga"): every equipment place shows its well even
//   without an item, so a player sees where an item can be dropped.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/party/inventory.h"
#include "game/party/tent_rules.h"
#include "gui/gui.h"
#include "gui/gui_label.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

using namespace d3d9;

namespace {

constexpr int32_t SpaceWidth = 1866;
constexpr int32_t SpaceHeight = 1050;
constexpr uint32_t Ground = 0x204060u;

class WindowLayoutGl : public GlInterfaceTest {
protected:
    WindowLayoutGl() : GlInterfaceTest(1024, 512, "window layout gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        GuiWidth = SpaceWidth;
        GuiHeight = SpaceHeight;
    }
    void TearDown() override {
        window.reset();
        GlInterfaceTest::TearDown();
    }

    // The window of that name loaded from its layout file (with the flag set to 1, when one is given),
    // drawn over the ground colour and saved as the TGA file; returns the readable copy of the frame.
    int32_t DrawLayout(const char* name, const char* layout, const char* flag, const char* tga) {
        const int32_t sceneIndex = MainRender->Scene_Add("2D");
        T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
        T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, SpaceWidth, SpaceHeight));
        gui.SetClearValues(1, 0xFF000000u | Ground, 1.0f);
        gui.SetDraw2D(true);
        const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, name);
        window->Scene = sceneIndex;
        window->LoadFromFile(folder + layout, "GUI", folder + "Unknown.tga");
        if (flag != nullptr)
            window->SetValue(flag, "1", true);
        window->Arrange();
        window->Draw();
        scene.Render(false);
        // The copy takes the target's own size (the device may round a target up).
        const T3D_Texture& target = *MainRender->Textures.Get(gui.Target);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height,
                                                              1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, tga, win32::RECT{0, 0, SpaceWidth, SpaceHeight}));
        return copy;
    }

    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(WindowLayoutGl, TheTradeListsStandOnLitGroundWithTheirCaptionsClearOfTheirBoxes) {
    const int32_t copy =
        DrawLayout(WindowNames::Building, "Building.ini", "Trade.vis", "building_layout_trade.tga");
    // The picture's ground under both lists: its mean brightness, sampled on a grid.
    for (const char* list : {"_Army_Items", "_Market_Items"}) {
        const std::string name(list);
        const int32_t x = window->GetValue(name + ".X"), y = window->GetValue(name + ".Y");
        const int32_t w = window->GetValue(name + ".Width"), h = window->GetValue(name + ".Height");
        int64_t sum = 0, count = 0;
        for (int32_t py = y; py < y + h; py += 8)
            for (int32_t px = x; px < x + w; px += 8) {
                const uint32_t rgb = ReadRgb(*MainRender, copy, px, py);
                sum += ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
                count += 3;
            }
        ASSERT_GT(count, 0) << list;
        EXPECT_GT(sum / count, 40) << list << " stands on a black band";
    }
    // Each list's caption ends above its row of category boxes.
    const std::pair<const char*, const char*> captions[] = {{"c_Inventory", "cb_Weapon"},
                                                            {"c_Marketplace", "cb_tWeapon"}};
    for (const auto& [caption, box] : captions) {
        const TGUI_Object* label = window->FindObject(caption);
        const TGUI_Object* first = window->FindObject(box);
        ASSERT_NE(label, nullptr) << caption;
        ASSERT_NE(first, nullptr) << box;
        EXPECT_LE(label->Y + 22, first->Y) << caption << " overlaps " << box;
    }
}

TEST_F(WindowLayoutGl, EveryEmptyEquipmentPlaceShowsItsWell) {
    int32_t copy = DrawLayout(WindowNames::Tent, "Tent.ini", nullptr, "tent_layout_equipment.tga");
    // The member's buttons stand below his skills: room for eight rows of them (34 units a row, and a
    // gap of 17 between the weapon skills and the others) under the skills' caption.
    for (const char* name : {"b_Dismiss", "b_Payment"}) {
        const TGUI_Object* button = window->FindObject(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->Y, window->GetValue("s_Skills.Y") + 8 * 34 + 17) << name;
    }
    // The places of the amulets and belts are 70 pixels, the others 96: the middle and a point near the
    // frame of each show the well, not the ground behind the window, in the tent and on the building
    // window's trade tab.
    const std::pair<const char*, int32_t> places[] = {
        {"s_t1", 70}, {"s_t2", 70},     {"s_t3", 70},    {"s_t4", 70},  {"s_w1", 96},
        {"s_w2", 96}, {"s_Helmet", 96}, {"s_Armor", 96}, {"s_b1", 70},  {"s_b2", 70},
        {"s_b3", 96}, {"s_b4", 96},     {"s_Horse", 96}, {"s_Pike", 96}};
    // The building window stands on its own picture: there a well shows as a change from the window
    // without its trade tab.
    int32_t closed = -1;
    for (const bool building : {false, true}) {
        if (building) {
            closed = DrawLayout(WindowNames::Building, "Building.ini", nullptr, "building_layout_closed.tga");
            copy = DrawLayout(WindowNames::Building, "Building.ini", "Trade.vis",
                              "building_layout_equipment.tga");
        }
        const char* layout = building ? "Building.ini" : "Tent.ini";
        for (const auto& [name, size] : places) {
            const int32_t x = window->GetValue(std::string(name) + ".X"),
                          y = window->GetValue(std::string(name) + ".Y");
            ASSERT_GE(x, 0) << layout << " " << name;
            ASSERT_LE(x + size, SpaceWidth) << layout << " " << name;
            // Clear of the army panel at the tent's left (its slots end 455 pixels into the window).
            if (!building) {
                EXPECT_GE(x, window->GetValue("Window.X") + 460) << name;
            }
            for (const auto& [dx, dy] :
                 {std::pair{size / 2, size / 2}, std::pair{4, size / 2}, std::pair{size / 2, 3}})
                EXPECT_NE(ReadRgb(*MainRender, copy, x + dx, y + dy),
                          building ? ReadRgb(*MainRender, closed, x + dx, y + dy) : Ground)
                    << layout << " " << name << " at " << dx << ", " << dy;
        }
    }
}

// The item filters' boxes carry no words: a player knows them by their places, so the tent and the
// building window's two lists put them in one order, left to right, "all items" first.
TEST_F(WindowLayoutGl, TheItemFiltersStandInOneOrderInEveryList) {
    const char* const order[] = {"All", "Weapon", "Armor", "Goods", "Talismans", "Potions", "Horses"};
    const std::tuple<const char*, const char*, const char*, const char*> lists[] = {
        {WindowNames::Tent, "Tent.ini", nullptr, "cb_"},
        {WindowNames::Building, "Building.ini", "Trade.vis", "cb_"},
        {WindowNames::Building, "Building.ini", "Trade.vis", "cb_t"}};
    for (const auto& [name, layout, flag, prefix] : lists) {
        EXPECT_GE(DrawLayout(name, layout, flag, "filter_boxes.tga"), 0);
        int32_t previous = -1;
        for (const char* box : order) {
            const std::string id = std::string(prefix) + box;
            const TGUI_Object* o = window->FindObject(id);
            ASSERT_NE(o, nullptr) << layout << " " << id;
            EXPECT_GT(o->X, previous) << layout << ": " << id << " stands left of the box before it";
            previous = o->X;
        }
    }
}

// The actions rows print their texts and costs in dark colours: each row's ground is light parchment, and
// the cost is printed dark on it.
TEST_F(WindowLayoutGl, TheActionRowsDarkWordsStandOnLightGround) {
    const int32_t copy =
        DrawLayout(WindowNames::Building, "Building.ini", "Actions1.vis", "building_layout_actions.tga");
    const int32_t x = window->GetValue("s_acSubstrate1.X"), y = window->GetValue("s_acSubstrate1.Y");
    // Where the row's lines stand: 100 right of the row's left edge and 20 below its top.
    int64_t sum = 0, count = 0;
    for (int32_t py = y + 20; py < y + 80; py += 6)
        for (int32_t px = x + 100; px < x + 360; px += 8) {
            const uint32_t rgb = ReadRgb(*MainRender, copy, px, py);
            sum += ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
            count += 3;
        }
    ASSERT_GT(count, 0);
    EXPECT_GT(sum / count, 150) << "the row's ground is too dark for black words";
    const auto* cost = dynamic_cast<const TGUI_Label*>(window->FindObject("c_acActionCost1"));
    ASSERT_NE(cost, nullptr);
    const uint32_t c = cost->Color;
    EXPECT_NE(c >> 24, 0u) << "the font's own (white) colour";
    EXPECT_LT(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF), 3u * 96) << std::hex << c;
}

// The building window and the tent show the map's resource counters along their foot: the building
// window moves the gold to its own place, the tent leaves it where the map has it; the other four keep
// their x on the map. Every counter stands inside the window, right after its icon, at the GUI space of a
// 1280 x 720 screen and of a wider one.
TEST_F(WindowLayoutGl, TheResourceCountersStandInsideTheWindowsThatShowThemAfterTheirIcons) {
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    const struct {
        const char *Name, *Layout;
        bool OwnGold;
    } windows[] = {{WindowNames::Building, "Building.ini", true}, {WindowNames::Tent, "Tent.ini", false}};
    for (const int32_t width : {SpaceWidth, 2240})
        for (const auto& w : windows) {
            GuiWidth = width;
            auto load = [&](const char* name, const char* layout) {
                auto loaded = std::make_unique<TGUI_GraphicWindow>(MainRender, name);
                loaded->LoadFromFile(folder + layout, "GUI", folder + "Unknown.tga");
                loaded->Arrange();
                return loaded;
            };
            const auto map = load(WindowNames::Map, "Map.ini");
            const auto shown = load(w.Name, w.Layout);
            const int32_t left = shown->GetValue("Window.X"), right = left + 1400;
            const int32_t y = w.OwnGold ? shown->GetValue("c_Gold.Y") : map->GetValue("c_Gold.Y");
            const struct {
                const char *Counter, *Icon;
            } counters[] = {{"c_Gold", "s_ResIconGold"},
                            {"c_Income", "s_ResIconIncome"},
                            {"c_Castles", "s_ResIconCastles"},
                            {"c_Units", "s_ResIconUnits"},
                            {"c_Units2", "s_ResIconUnits2"}};
            for (const auto& c : counters) {
                const std::string counter = c.Counter, icon = c.Icon;
                const int32_t x = counter == "c_Gold" && w.OwnGold ? shown->GetValue("c_Gold.X")
                                                                   : map->GetValue(counter + ".X");
                // Room for "+9999" in the 17-pixel font after the counter's start.
                EXPECT_GE(x, left) << w.Layout << " " << counter << " at width " << width;
                EXPECT_LE(x + 60, right) << w.Layout << " " << counter << " at width " << width;
                ASSERT_NE(shown->FindSprite(icon), -1) << w.Layout << " " << icon;
                const int32_t iconRight = shown->GetValue(icon + ".X") + shown->GetValue(icon + ".Width");
                EXPECT_LE(iconRight, x) << w.Layout << " " << icon;
                EXPECT_LE(x - iconRight, 16) << w.Layout << " " << icon << " stands away from " << counter;
                const int32_t iconMiddle =
                    shown->GetValue(icon + ".Y") + shown->GetValue(icon + ".Height") / 2;
                EXPECT_NEAR(iconMiddle, y + 10, 6) << w.Layout << " " << icon;
            }
        }
}

// The result window's outcome line stands clear above the trophies' caption (both one line of the 17
// pixel font).
TEST_F(WindowLayoutGl, TheResultWindowsOutcomeLineStandsClearOfTheTrophiesCaption) {
    const int32_t copy =
        DrawLayout(WindowNames::Victory, "Victory.ini", "Items.vis", "result_window_layout.tga");
    EXPECT_GE(copy, 0);
    const TGUI_Object* text = window->FindObject("c_Text");
    const TGUI_Object* trophies = window->FindObject("c_Trophies");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(trophies, nullptr);
    EXPECT_GE(trophies->Y, text->Y + 24) << "the outcome line runs into the trophies' caption";
}

TGUI_GraphicWindow* PlacesWindow = nullptr;

// The member's figure stands in the middle of the tent (its feet 500 to 890 units right of the window's
// left edge on the sample data's camera): the equipment places with their worn gear, the bag, its filters
// and the hero's skill buttons on both pages stand right of it, so that nothing lies over the figure.
TEST_F(WindowLayoutGl, NothingOfTheTentsPagesLiesOverTheMembersFigure) {
    for (const char* page : {"Equip.vis", "Upg.vis"}) {
        DrawLayout(WindowNames::Tent, "Tent.ini", page, "tent_layout_pages.tga");
        if (std::string(page) == "Upg.vis") {
            // The hero's skills and those of the three classes, each class's where its own stand.
            for (const char* shown : {"UpgHero.vis", "UpgKnight.vis", "UpgBaroness.vis", "UpgMystic.vis"})
                window->SetValue(shown, "1", true);
            window->Arrange();
        }
        const int32_t figureLeft = window->GetValue("Window.X") + 500;
        const int32_t figureRight = window->GetValue("Window.X") + 890;
        auto clear = [&](const std::string& what, int32_t x, int32_t width) {
            EXPECT_TRUE(x + width <= figureLeft || x >= figureRight) << page << ": " << what << " at " << x;
        };
        PlacesWindow = window.get();
        const auto places = EquipmentSlotPlaces(
            [](std::string_view place, TSlotPlace& at) {
                at.X = PlacesWindow->GetValue(std::string(place) + ".X");
                at.Y = PlacesWindow->GetValue(std::string(place) + ".Y");
                return true;
            },
            false);
        for (size_t i = 1; i < places.size(); ++i) {
            int32_t w = 0, h = 0;
            ItemSlotRegionSize(EquipmentSlotKind(static_cast<int32_t>(i)), w, h);
            clear("equipment place " + std::to_string(i), places[i].X, w);
        }
        clear("the bag", window->GetValue("_Army_Items.X"), window->GetValue("_Army_Items.Width"));
        int32_t shown = 0;
        for (size_t i = 0; i < window->Children.size() && i < window->Elements.size(); ++i) {
            const TGUI_Object* child = window->Children[i];
            const auto* button = dynamic_cast<const TGUI_Button*>(child);
            const auto* box = dynamic_cast<const TGUI_CheckBox*>(child);
            if ((button == nullptr && box == nullptr) || !child->Visible)
                continue;
            const std::string& name = window->Elements[i].Name;
            // The page buttons stand above the figure's head, the window's own buttons below its feet.
            if (name == "b_equip" || name == "b_tree" || name == "b_exit" || name == "b_dismiss" ||
                name == "b_payment")
                continue;
            clear(name, child->X, child->Width);
            ++shown;
        }
        EXPECT_GT(shown, 0) << page;
    }
}

// No two of a member's equipment places overlap, in the tent and in the building window, the small
// pictures of the worn gear (each at a corner of its own place) included.
TEST_F(WindowLayoutGl, TheEquipmentPlacesDoNotOverlap) {
    const std::pair<const char*, const char*> layouts[] = {{WindowNames::Tent, "Tent.ini"},
                                                           {WindowNames::Building, "Building.ini"}};
    for (const auto& [name, layout] : layouts) {
        const int32_t copy = DrawLayout(name, layout, nullptr, "equipment_places.tga");
        EXPECT_GE(copy, 0);
        PlacesWindow = window.get();
        const auto places = EquipmentSlotPlaces(
            [](std::string_view place, TSlotPlace& at) {
                at.X = PlacesWindow->GetValue(std::string(place) + ".X");
                at.Y = PlacesWindow->GetValue(std::string(place) + ".Y");
                return true;
            },
            false);
        struct Box {
            int32_t X0, Y0, X1, Y1;
        };
        std::vector<Box> boxes(places.size());
        for (size_t i = 1; i < places.size(); ++i) {
            int32_t w = 0, h = 0;
            ItemSlotRegionSize(EquipmentSlotKind(static_cast<int32_t>(i)), w, h);
            boxes[i] = {places[i].X, places[i].Y, places[i].X + w, places[i].Y + h};
        }
        for (size_t i = 1; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (j == i + 10 && i >= 5 && i <= 8)
                    continue; // the worn gear's picture at its own place's corner
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                EXPECT_FALSE(a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1)
                    << layout << ": places " << i << " and " << j << " overlap";
            }
        if (std::string(layout) == "Building.ini") {
            // The hire tab shows them too: clear of its recruits' rows (drawn from 530 units below the
            // window's top, "Hire.X" to 375 units right of it) and their scroll bar, of the army panel and
            // of the market list.
            const int32_t top = window->GetValue("Window.Y"), left = window->GetValue("Window.X");
            const Box hire{window->GetValue("Hire.X"), top + 530, window->GetValue("sb_BarHire.x") + 20,
                           top + 974};
            for (size_t i = 1; i < boxes.size(); ++i) {
                const Box& a = boxes[i];
                EXPECT_FALSE(a.X0 < hire.X1 && hire.X0 < a.X1 && a.Y0 < hire.Y1 && hire.Y0 < a.Y1)
                    << "place " << i << " lies on the hire tab's recruits";
                EXPECT_GE(a.X0, left + 455) << "place " << i << " lies on the army panel";
                EXPECT_LE(a.X1, window->GetValue("_Market_Items.X"))
                    << "place " << i << " lies on the market";
            }
        }
        PlacesWindow = nullptr;
        window.reset();
    }
}

} // namespace
