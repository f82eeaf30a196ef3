// The info pop-ups: placing, the building's defenders, the garrison part, the income hint, the
// relationship texts and the personage pop-up's item slots.
#include "engine/render_settings.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "gui/gui.h"
#include "gui/gui_label.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected corner is the pointer minus half the pop-up's size, halves rounded down, then
// clamped: pointer (512, 384) gives 512 - 150 = 362 and 384 - 100 = 284. Pointer (100, 700) leaves
// both ranges: -50 becomes 0, and 600 becomes 768 - 201 = 567, the lowest top that still fits.
TEST(InfoPopupPlacing, CentredOnThePointerAndKeptInsideTheGuiSpace) {
    // GuiWidth and GuiHeight are globals shared with other tests. EXPECT checks don't leave the
    // function, so the restore at the end is still reached after a failed case.
    const int32_t savedWidth = GuiWidth, savedHeight = GuiHeight;
    GuiWidth = 1024;
    GuiHeight = 768;
    const struct {
        int32_t x, y, left, top;
    } cases[] = {{0, 0, 0, 0}, {1023, 767, 1024 - 300, 768 - 201}, {512, 384, 362, 284}, {100, 700, 0, 567}};
    for (const auto& c : cases) {
        // No case expects -1, so an output that PlaceInfoPopup left unwritten would fail.
        int32_t left = -1, top = -1;
        PlaceInfoPopup(c.x, c.y, 300, 201, left, top);
        EXPECT_EQ(left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(top, c.top) << c.x << "," << c.y;
    }
    GuiWidth = savedWidth;
    GuiHeight = savedHeight;
}

// The amount replaces "[#]", brackets included. With an overlord the "<>" marker vanishes and the
// name follows after a space; without one the text is cut at the marker. A text with no marker
// stays whole and gets no name, even if an overlord is given.
TEST(InfoPopupTexts, TheIncomeHintEndsBeforeTheMarkerWithoutAnOverlord) {
    const std::u16string text = u"Income [#] gold<> pays to";
    EXPECT_EQ(IncomeHintText(text, 35, u""), u"Income 35 gold");
    EXPECT_EQ(IncomeHintText(text, 35, u"Hollin"), u"Income 35 gold pays to Hollin");
    EXPECT_EQ(IncomeHintText(u"No marker [#]", 0, u"Hollin"), u"No marker 0");
}

// Ownership outranks the relation: the own building has -3 and still isn't hostile. Zero differs
// between the two functions: neutral for a building, friendly for an army.
TEST(InfoPopupTexts, RelationshipTextAndColourPerCase) {
    const struct {
        bool own;
        int32_t relation;
        const char* key;
        uint32_t color;
    } buildings[] = {{true, -3, "InfoRelationship_Own", 0xFF007F00u},
                     {false, -1, "InfoRelationship_Hostile", 0xFFFF1414u},
                     {false, 0, "InfoRelationship_Neutral", 0xFF7F3FF0u},
                     {false, 2, "InfoRelationship_Friendly", 0xFF3F5FFFu}};
    for (const auto& c : buildings) {
        std::string key;
        uint32_t color = 0;
        BuildingRelationship(c.own, c.relation, key, color);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(color, c.color) << c.key;
    }
    const struct {
        int32_t relation;
        const char* key;
    } armies[] = {
        {-1, "InfoRelationship_Hostile"}, {0, "InfoRelationship_Friendly"}, {3, "InfoRelationship_Friendly"}};
    for (const auto& c : armies) {
        std::string key;
        uint32_t color = 0;
        ArmyRelationship(c.relation, key, color);
        EXPECT_EQ(key, c.key) << c.relation;
    }
}

class InfoPopups : public testing::Test {
protected:
    void SetUp() override {
        party_kit::Install();
        // The earlier services are kept here so that TearDown can put them back for later tests.
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        // Armies: hero 0, field armies 1..3, garrisons 4 and 5 of buildings 1 and 2.
        MapArmyCount = 3;
        // Garrisons follow the field armies, so building b has army MapArmyCount + b: 3 + 1 = 4
        // and 3 + 2 = 5. Together with army 0 that makes the six entries sized below.
        GarrisonCount = 2;
        BuildingCount = 2;
        MapArmies.resize(6);
        ArmyUnits.resize(6);
        ArmyItems.assign(6, TIntArray{0});
        RelationMatrix.assign(6, std::vector<TArmyRelation>(6));
        // Buildings are numbered from 1, so two of them need three entries, with index 0 left
        // over.
        ArmyBuildingRelations.assign(6, std::vector<TBuildingRelation>(3));
        BuildingStates.resize(3);
        MapBuildings.Reset(2);
        MapBuildingTexts.Reset(2);
        MapArmyTexts.Reset(3);
        type = world.AddType();
    }
    void TearDown() override {
        ResetInfoPopups();
        ResetCampaignState();
        MapBuildings.Clear();
        MapBuildingTexts.Clear();
        MapArmyTexts.Clear();
        SetCampaignServices(previous);
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // Writes the relation between army 0 and army a in both directions, so the result doesn't
    // depend on which way round it is read.
    void Hostile(int32_t a, bool hostile) {
        const int16_t r = hostile ? -100 : 100;
        RelationMatrix[0][static_cast<size_t>(a)].Relation = r;
        RelationMatrix[static_cast<size_t>(a)][0].Relation = r;
    }
    void Inside(int32_t a, int32_t b) {
        MapArmy(a).Building = b;
        MapArmy(a).Active = 1;
    }

    RulesWorld world;
    int32_t type = 0;
    const TCampaignServices* previous = nullptr;
};

// The steps build on each other: armies put inside building 1 stay there, and only the garrison's
// unit and the relations change between checks.
TEST_F(InfoPopups, TheDefendersOfABuilding) {
    // A garrison with a unit is the answer.
    MapArmy(4).Formation[7] = 1;
    // Hostile army 1 is already inside, yet the garrison with a unit comes first.
    Inside(1, 1);
    Hostile(1, true);
    EXPECT_EQ(FindBuildingDefenders(-1), 4);
    // An empty garrison: the first hostile army inside.
    MapArmy(4).Formation[7] = 0;
    Inside(2, 1);
    Hostile(2, true);
    EXPECT_EQ(FindBuildingDefenders(-1), 1);
    EXPECT_EQ(FindBuildingDefenders(1), 1) << "the sign of the object number does not matter";
    // Only friendly armies inside: the last of them.
    Hostile(1, false);
    Hostile(2, false);
    // Inside also sets Active, so the flag has to be cleared after this call. If army 3 counted,
    // it would replace army 2 as the last one inside.
    Inside(3, 1);
    MapArmy(3).Active = 0; // inactive armies do not count
    EXPECT_EQ(FindBuildingDefenders(-1), 2);
    // Nobody inside: the empty garrison.
    EXPECT_EQ(FindBuildingDefenders(-2), 5);
    // Buildings that do not exist.
    EXPECT_EQ(FindBuildingDefenders(-3), -1);
    EXPECT_EQ(FindBuildingDefenders(0), -1);
}

// Shows building 1, then 2, then 1 again, so the garrison part must be hidden and also brought
// back in the same window.
TEST_F(InfoPopups, TheGarrisonPartComesAndGoesWithTheBuilding) {
    CreateBuildingInfoWindow();
    TBuildingInfoPopup& p = *BuildingInfoPopup;
    MapBuildings[1].ServiceFlags[ServiceOwnerPaysGarrison] = 1;
    MapBuildings[2].ServiceFlags[ServiceOwnerPaysGarrison] = 1;
    MapBuildings[2].ServiceFlags[ServiceTax] = 1; // pays servage: no garrison part
    // The shown title ends before the "#", without the space in front of it.
    MapBuildingTexts[1].Title = u"Hollin # the castle";
    int32_t width = 0;
    int32_t upper = 0, lower = 0;
    {
        float w = 0, h = 0;
        PartySpriteSize(p.UpperBackground, w, h);
        width = static_cast<int32_t>(w);
        upper = static_cast<int32_t>(h);
        PartySpriteSize(p.LowerBackground, w, h);
        lower = static_cast<int32_t>(h);
    }
    // Guards against pictures that didn't load: with all sizes at zero, the height checks below
    // would hold without proving anything.
    ASSERT_GT(width, 0);
    const int32_t order[] = {1, 2, 1};
    for (const int32_t b : order) {
        // Buildings are passed as negative object numbers, so -b shows building b.
        ShowBuildingInfo("MAP", 0, 0, -b);
        const bool shown = b == 1;
        EXPECT_EQ(p.GarrisonHidden, !shown) << b;
        EXPECT_EQ(p.GarrisonCaption->Visible, shown) << b;
        EXPECT_EQ(p.Window->Height, shown ? upper + lower : upper) << b;
        EXPECT_EQ(p.Region->Height, p.Window->Height);
        EXPECT_EQ(p.Window->X, 0);
        EXPECT_EQ(p.Window->Y, 0);
    }
    EXPECT_EQ(p.Title->GetText(), u"Hollin");
    EXPECT_EQ(p.Building, 1);
    // Indices outside the tables change nothing.
    ShowBuildingInfo("MAP", 0, 0, -7);
    ShowBuildingInfo("MAP", 0, 0, 1);
    EXPECT_EQ(p.Building, 1);
    // Only armies 0 to 5 are set up. Nothing is checked afterwards; the call just has to return.
    ShowArmyInfo("MAP", 0, 0, 99);
}

// Item is indexed from 0 while places count from 1, so Item[4] is place 5. The slot number is a
// separate numbering: place 5 appears in slot 1.
TEST_F(InfoPopups, ThePersonagePopUpNeverShowsSlotEleven) {
    CreatePersonageInfoWindow();
    TPersonage unit = world.NewUnit(type);
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
    unit.Item[4] = ring;  // place 5: slot 1
    unit.Item[10] = ring; // place 11 has no slot
    ShowPersonageInfo("ARENA", 0, 0, unit);
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    EXPECT_EQ(p.Slots[1]->Item, ring);
    EXPECT_EQ(p.Slots[2]->Item, 0) << "an empty place leaves its slot empty";
    for (int32_t i = 1; i <= 14; ++i)
        EXPECT_EQ(p.Slots[static_cast<size_t>(i)]->Visible, i == 11 ? 0 : 1) << i;
    // The ring carried in place 11 must not turn up in the hidden slot with the same number.
    EXPECT_EQ(p.Slots[11]->Item, 0);
    EXPECT_TRUE(p.Portrait->Visible);
}

} // namespace
