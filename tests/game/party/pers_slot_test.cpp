// Personage slot widgets, the dragged personage and the stack count.
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/core/content_keywords.h"
#include "game/core/unit_types.h"
#include "game/party/drag_state.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how personage slot widgets are built, drawn, slid, dragged and freed, by comparing
// recorded draw calls with expected names, positions and alpha values. A widget is created by
// CreatePersonageIcon, filled by CreateHealthBar (a null personage leaves it empty), usually
// placed with SetSlotWidgetPos, and released with FreeSlotWidget before the window goes. The kit's
// clock stands still until a test moves it, so slides and pulses give exact numbers.
// DraggedPersonage builds on the same fixture with a one-army campaign and goes through the global
// DragState, which must be reset between tests.
class PersSlots : public testing::Test {
protected:
    void SetUp() override {
        party_kit::Install();
        // The tent on the recording renderer, drawing into its scene 2.
        recorded_drawing::AddScenes(2);
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
        window->Scene = 2;
    }
    void TearDown() override {
        // Reverse order of SetUp: the window was built on MainRender after the kit was installed,
        // so it goes before the kit does.
        window.reset();
        ResetCampaignState();
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // Clearing the record first means the result holds this draw alone, so front() is the widget's
    // bottom layer.
    std::vector<std::string> Draw(TPersSlot& widget) {
        recorded_drawing::ClearDraws();
        DrawSlotWidget(widget, 0, 0);
        return interface_pictures::NamedDraws();
    }
    // Matches only at the start of a draw's text, so a bare name finds the picture at whatever
    // position and alpha, while a longer prefix pins those down too.
    static bool Has(const std::vector<std::string>& draws, const std::string& prefix) {
        return std::any_of(draws.begin(), draws.end(),
                           [&](const std::string& d) { return d.rfind(prefix, 0) == 0; });
    }

    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(PersSlots, RegionsBySizeAndName) {
    const struct {
        uint8_t style;
        int32_t width, height;
    } cases[] = {{0, 81, 98}, {1, 70, 85}, {2, 78, 88}, {3, 70, 80}, {4, 0, 0}};
    for (const auto& c : cases) {
        TPersSlot widget;
        CreatePersonageIcon(widget, window.get(), c.style);
        EXPECT_EQ(widget.Region->Width, c.width) << int(c.style);
        EXPECT_EQ(widget.Region->Height, c.height) << int(c.style);
        // The region starts inactive although the widget itself is enabled; the first draw
        // switches it on, as the empty-slot test below shows.
        EXPECT_FALSE(widget.Region->Enabled);
        EXPECT_EQ(widget.Enabled, 1);
        // With no name passed, the region is registered in the window as "pers_icon". Freeing must
        // take it out again, or the next style's lookup could find a stale object.
        EXPECT_EQ(window->FindObject("pers_icon"), widget.Region.get());
        FreeSlotWidget(widget);
        EXPECT_EQ(window->FindObject("pers_icon"), nullptr);
    }
}

TEST_F(PersSlots, EmptyArmySlotsShowTheirRowBackground) {
    const struct {
        int32_t row;
        const char* background;
    } cases[] = {
        {1, "Common\\slot_melee"}, {2, "Common\\slot_range"}, {3, "Common\\slot_support"}, {0, nullptr}};
    for (const auto& c : cases) {
        TPersSlot widget;
        CreatePersonageIcon(widget, window.get(), PersSlotArmy, "slot");
        // The null personage makes the slot empty, so the row number alone picks the background.
        CreateHealthBar(widget, nullptr, 0, 1, c.row, 0);
        SetSlotWidgetPos(widget, 30, 40);
        const std::vector<std::string> draws = Draw(widget);
        if (c.background != nullptr) {
            ASSERT_FALSE(draws.empty());
            EXPECT_EQ(draws.front(), std::string(c.background) + " at (30, 40) alpha -1");
        } else {
            EXPECT_FALSE(Has(draws, "Common\\slot_")) << "row 0 has no background";
        }
        EXPECT_TRUE(widget.Region->Enabled) << "drawing makes the region active";
        FreeSlotWidget(widget);
    }
}

TEST_F(PersSlots, ASlideRunsFromItsStartToItsEndIn400Ms) {
    RulesWorld world;
    TPersonage unit = world.NewUnit(world.AddType());
    TPersSlot widget;
    CreatePersonageIcon(widget, window.get(), PersSlotArmy);
    CreateHealthBar(widget, &unit, 0, 1, 1, 1);
    SetSlotWidgetPos(widget, 300, 100);
    StartSlotWidgetSlide(widget, 100, 20, 300, 100);
    // Positions are linear and drop the fraction. At 200 ms, x = 100 + 200 * 200 / 400 = 200 and y
    // = 20 + 80 * 200 / 400 = 60; at 399 ms, 299.5 and 99.8 become 299 and 99. The times must
    // rise, since one widget runs through all the rows.
    const struct {
        int32_t elapsed;
        int32_t x, y;
        bool sliding;
    } cases[] = {{0, 100, 20, true},
                 {200, 200, 60, true},
                 {399, 299, 99, true},
                 {400, 300, 100, false},
                 {500, 300, 100, false}};
    for (const auto& c : cases) {
        party_kit::SetNow(1000 + c.elapsed);
        const std::vector<std::string> draws = Draw(widget);
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.front(),
                  "Common\\slot_army at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") alpha -1")
            << c.elapsed;
        // Read after the draw, because drawing is what moves the slide on and clears the flag at
        // 400 ms.
        EXPECT_EQ((widget.Flags & PersSlotSliding) != 0, c.sliding) << c.elapsed;
    }
    FreeSlotWidget(widget);
}

TEST_F(PersSlots, MarksHoverAndPulses) {
    RulesWorld world;
    TPersonage unit = world.NewUnit(world.AddType());
    unit.HireCategory = THireCategory::Companion;
    unit.CurHits = 1;
    unit.PendingLevelUps = 1;
    TPersSlot widget;
    CreatePersonageIcon(widget, window.get(), PersSlotArmy);
    CreateHealthBar(widget, &unit, 0, 1, 1, 1);
    SetSlotWidgetPos(widget, 0, 0);
    // Hover is faked by writing its start time, so no pointer input is needed and the fade's age
    // is exactly 60 ms.
    widget.Region->HoverStart = 1000;
    party_kit::SetNow(1060);
    std::vector<std::string> draws = Draw(widget);
    EXPECT_TRUE(Has(draws, "Army_Selection at (0, 0) alpha 80")) << "half of 160 after 60 ms";
    EXPECT_TRUE(Has(draws, "Common\\Icons\\Unit_Companion at (44, -5)"));
    EXPECT_TRUE(Has(draws, "Inventory\\Wounded at (0, 0)"));
    // The new-level sign pulses |(t mod 1200) x 360 / 1200 - 180|: 1060 gives 138.
    EXPECT_TRUE(Has(draws, "_OldGraphics\\NewLevelSign at (3, 48) alpha 138"));
    // HoverStart is still set here, so the second draw proves that the refused mark replaces the
    // selection instead of lying over it.
    widget.Flags |= PersSlotRefused;
    draws = Draw(widget);
    EXPECT_TRUE(Has(draws, "Army_Locked at (0, 0) alpha 127"));
    EXPECT_FALSE(Has(draws, "Army_Selection"));
    // Worked from the formula above: 600 gives |180 - 180| = 0, 900 gives |270 - 180| = 90, and
    // 1200 wraps round to 0, giving 180 again.
    const struct { int32_t t, pulse; } pulses[] = {{0, 180}, {600, 0}, {900, 90}, {1200, 180}};
    for (const auto& p : pulses)
        EXPECT_EQ(NewLevelPulse(p.t), p.pulse) << p.t;
    EXPECT_EQ(BattleMarkPulse(0, 0), 0);
    EXPECT_EQ(BattleMarkPulse(7 * 300, 0), 211) << "511 - 300 on the way down";
    FreeSlotWidget(widget);
}

TEST_F(PersSlots, PortraitTakesTheUnitTypesPicture) {
    RulesWorld world;
    const int32_t type = world.AddType();
    // The unit type's portrait as the content loader makes it, sized 70 x 80 from a 24 x 24 picture.
    const int32_t portrait = NewImageSprite(WindowsPath + "Common\\Icons\\Unit_Mercenary", 1);
    MainRender->Sprite_Get(portrait)->SetSize(0, 70, 80);
    MainRender->Sprite_Get(portrait)->UpdateSize();
    UnitTypes[type].Portrait[0] = portrait;
    TPersonage unit = world.NewUnit(type);
    const struct {
        uint8_t style;
        const char* texture;
        int32_t x, y;
    } cases[] = {{0, "Common\\Icons\\Unit_Mercenary 70x80", 3, 8},
                 {1, "Common\\Icons\\Unit_Mercenary 70x83", 0, 2},
                 {3, "Common\\Icons\\Unit_Mercenary 70x80", -1, -5}};
    for (const auto& c : cases) {
        TPersSlot widget;
        // No window and no draw here: the portrait sprite and its offsets must be ready once
        // CreateHealthBar returns.
        CreatePersonageIcon(widget, nullptr, c.style);
        CreateHealthBar(widget, &unit, 0, 1, 1, 1);
        EXPECT_EQ(interface_pictures::NameOf(widget.Portrait), c.texture) << int(c.style);
        EXPECT_EQ(widget.PortraitX, c.x) << int(c.style);
        EXPECT_EQ(widget.PortraitY, c.y) << int(c.style);
        FreeSlotWidget(widget);
    }
}

TEST_F(PersSlots, StackCountDoublesForDualWeaponsAndBows) {
    const struct {
        TBonusType kind;
        const char16_t* text;
    } cases[] = {{TBonusType::bBow, u"12x2"},
                 {TBonusType::bSwordDagger, u"12x2"},
                 {TBonusType::bMaceDagger, u"12x2"},
                 {TBonusType::bSword, u"12"},
                 {TBonusType::bDagger, u"12"}};
    for (const auto& c : cases) {
        const int32_t sprite = GuiSpriteAdd(MainRender);
        EXPECT_EQ(DrawStackCount(party_kit::Font, 12, Ord(c.kind), 0, sprite), c.text);
        EXPECT_EQ(recorded_drawing::Text(sprite), c.text);
        // A doubled count's "x" is half transparent and raised 2 pixels above the digits.
        const T3D_Sprite& printed = *recorded_drawing::Sprite(sprite);
        // The count has two digits, so "12x2" is four characters and "12" is two. The sign is then
        // the third glyph, quad 2; another count would need another index.
        const bool doubled = std::u16string(c.text).size() == 4;
        for (int32_t quad = 0; quad < printed.QuadCount(); ++quad) {
            // Four vertices make up a quad, so 4 * quad is its first corner. The first digit's
            // corner serves as the reference for alpha and height.
            const T3D_SpriteVertex& corner = printed.Vertices[static_cast<size_t>(4 * quad)];
            const bool sign = doubled && quad == 2;
            EXPECT_EQ(corner.Color >> 24, sign ? 128u : printed.Vertices[0].Color >> 24) << quad;
            EXPECT_FLOAT_EQ(corner.Y, printed.Vertices[0].Y - (sign ? 2.0f : 0.0f)) << quad;
        }
    }
    // Wider than the limit: narrowed to it, its height kept.
    const int32_t sprite = GuiSpriteAdd(MainRender);
    DrawStackCount(party_kit::Font, 12, Ord(TBonusType::bBow), 10, sprite);
    EXPECT_FLOAT_EQ(recorded_drawing::Sprite(sprite)->Width, 10.0f);
    EXPECT_FLOAT_EQ(recorded_drawing::Sprite(sprite)->Height, 18.0f) << "16-high glyphs, the sign 2 above";
    const int32_t plain = GuiSpriteAdd(MainRender);
    // Six digits come to 24 wide, well over the limit of 10, yet the width stays.
    DrawStackCount(party_kit::Font, 123456, Ord(TBonusType::bSword), 10, plain);
    EXPECT_FLOAT_EQ(recorded_drawing::Sprite(plain)->Width, 24.0f) << "a single count is never narrowed";
}

class DraggedPersonage : public PersSlots {
protected:
    void SetUp() override {
        PersSlots::SetUp();
        MapArmyCount = 0;
        // The army arrays are indexed alike, so they are sized together; army 0 is the one entry
        // used.
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        type = world.AddType();
        ArmyUnit(0, 3) = world.NewUnit(type);
        // A recognisable value, by which the dragged copy is later known to come from this unit.
        ArmyUnit(0, 3).CurHits = 5;
        CreatePersonageIcon(source, window.get(), PersSlotArmy, "src");
        CreateHealthBar(source, &ArmyUnit(0, 3), 0, 2, 1, 3);
        // A formation cell holds the unit's army slot, 0 when empty. Rows are six cells long, so
        // row 1, place 2 is cell (1 - 1) * 6 + (2 - 1) = 1.
        MapArmy(0).Formation[1] = 3;
    }
    // The drag is dropped first, then the source slot, and the base fixture takes the window and
    // campaign state last, since both widgets depend on them.
    void TearDown() override {
        ResetDragState();
        FreeSlotWidget(source);
        PersSlots::TearDown();
    }
    // Does what a pick-up does to the army. The drag must start while the source slot still shows
    // the unit; only then are the cell and the slot emptied. The unit itself stays in ArmyUnit(0,
    // 3).
    void Take() {
        InitDragPersonage(DragState, PersSlotArmy, 0, source, 3);
        MapArmy(0).Formation[1] = 0;
        CreateHealthBar(source, nullptr, 0, 2, 1, 0);
    }

    RulesWorld world;
    int32_t type = 0;
    TPersSlot source;
};

TEST_F(DraggedPersonage, PutBackReturnsToTheFormationCell) {
    Take();
    ASSERT_TRUE(DragState.Active);
    ASSERT_TRUE(DragState.Widget);
    EXPECT_EQ(DragState.Widget->Style, PersSlotDragged);
    EXPECT_EQ(DragState.PersonageCopy->CurHits, 5);
    // The drag widget points at the copy, not at the army's unit, so the two have to be freed
    // together.
    EXPECT_EQ(DragState.Widget->Personage, DragState.PersonageCopy.get());
    DropDragItem(DragState, true);
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(MapArmy(0).Formation[1], 3);
    // The slot shows the army's own unit again, not the copy, which is gone by now.
    EXPECT_EQ(source.Personage, &ArmyUnit(0, 3));
    EXPECT_FALSE(DragState.PersonageCopy);
    EXPECT_FALSE(DragState.Widget);
}

TEST_F(DraggedPersonage, AKeptDropFreesTheCopyAndLeavesThePersonageWhereTheTargetPutIt) {
    Take();
    // Kept beforehand because the drop frees the widget that holds the index.
    const int32_t portrait = DragState.Widget->Portrait;
    // The target moves the unit to row 2, place 3.
    MapArmy(0).Formation[6 + 2] = 3;
    DropDragItem(DragState, false);
    EXPECT_FALSE(DragState.Active);
    EXPECT_FALSE(DragState.PersonageCopy);
    EXPECT_FALSE(DragState.Widget);
    EXPECT_TRUE(interface_pictures::NameOf(portrait).empty()) << "the drag widget's sprites are freed";
    // Had the drop also restored the old cell, unit 3 would stand in two places at once.
    EXPECT_EQ(MapArmy(0).Formation[1], 0);
    EXPECT_EQ(MapArmy(0).Formation[8], 3);
    EXPECT_EQ(source.Personage, nullptr);

    // A second drag works the same way.
    CreateHealthBar(source, &ArmyUnit(0, 3), 0, 2, 1, 3);
    Take();
    EXPECT_TRUE(DragState.Widget);
    MouseState.GuiX = 200;
    MouseState.GuiY = 150;
    // Overwrites the grab offset with known numbers: x = 200 - 20 + 3 = 183 and y = 150 - 30 + 8 =
    // 128.
    DragState.GrabX = 20;
    DragState.GrabY = 30;
    recorded_drawing::ClearDraws();
    DrawDragItem(DragState);
    EXPECT_TRUE(Has(interface_pictures::NamedDraws(),
                    "sprite " + std::to_string(DragState.Widget->Portrait) + " at (183, 128)"))
        << "the portrait at the pointer less the grab, at the army panel's offset (3, 8)";
}

} // namespace
