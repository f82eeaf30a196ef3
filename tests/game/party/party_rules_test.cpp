// The party screens' rules: equipment places, refusal keys, fight readiness, moves and exchanges between
// armies, dismissal, payment and open recruit places.
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/party/item_slot_kinds.h"
#include "game/party/party_rules.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These tests call the rules as plain functions, mostly row by row from tables, and compare the
// answer: a place number, a text key or a yes or no. An empty key means that nothing is refused,
// or that a refusal has no text. The table tests need no setup beyond the personages they build,
// while the recruit places and the refusal hint read global state that is installed first and
// reset afterwards.
TEST(PartyRules, SlotKindsMapToEquipmentPlaces) {
    // Each pair is a slot kind and its equipment place. Place 0 means the kind is no equipment
    // place, which also covers the unknown kind -5. Both horse item kinds share place 12, as they
    // differ only in how the slot looks and what its hint says.
    const int32_t places[][2] = {{skHandLeft, 2}, {skHandRight, 1},      {skBody, 4},
                                 {skHead, 3},     {skHorse, 13},         {skAlterWeapon, 14},
                                 {skAmulet1, 5},  {skAmulet2, 6},        {skAmulet3, 7},
                                 {skAmulet4, 8},  {skBelt1, 9},          {skBelt2, 10},
                                 {skSpare, 11},   {skHorseItemBare, 12}, {skHorseItem, 12},
                                 {skPersonal, 0}, {skSmallPicture, 0},   {skBaggage, 0},
                                 {-5, 0}};
    for (const auto& p : places)
        EXPECT_EQ(ItemTypeToEquipSlot(p[0]), p[1]) << p[0];
}

TEST(PartyRules, RefusalCodesNameTheirHintsKeys) {
    // The codes 13 and -1 lie outside the named ones and must give an empty key, just as 0 and 10
    // do.
    const std::pair<int32_t, std::string> keys[] = {
        {0, ""},  {1, "ItemEquip_NotUsed"},   {4, "ItemEquip_NotAligment"}, {9, "ItemEquip_NoPlace"},
        {10, ""}, {11, "ItemEquip_BadPlace"}, {12, "ItemEquip_AlwaysUsed"}, {13, ""},
        {-1, ""}};
    for (const auto& [code, key] : keys)
        EXPECT_EQ(EquipErrorKey(code), key) << code;
}

// Fields not set here are zero, so a test that depends on health or debt has to fill them in
// itself. The tests pass type -2 for a personage that the exchange rule treats as an ally.
TPersonage Unit(THireCategory hire, int32_t type = 3, uint8_t bound = 0) {
    TPersonage u{};
    u.Index = type;
    u.HireCategory = hire;
    u.BoundToHero = bound;
    return u;
}

TEST(PartyRules, FightReadinessNamesTheFirstReason) {
    struct Case {
        int16_t health;
        int16_t debt;
        const char* key;
    };
    // The rows fix the order of the reasons. With a debt of 5, health 0 answers dead and 1 answers
    // wounded; the debt is named only from health 2 on, and without a debt the key is empty.
    const Case cases[] = {{0, 5, "NotFightInBattle_Dead"},
                          {1, 5, "NotFightInBattle_Wounded"},
                          {2, 5, "NotFightInBattle_NoMoney"},
                          {2, 0, ""}};
    for (const Case& c : cases) {
        TPersonage u = Unit(THireCategory::Recruit);
        u.CurHits = c.health;
        u.Debt = c.debt;
        EXPECT_EQ(FightReadinessKey(u), c.key) << c.health << "/" << c.debt;
    }
}

TEST(PartyRules, MovesAndExchangesBetweenArmies) {
    const TPersonage recruit = Unit(THireCategory::Recruit);
    const TPersonage mercenary = Unit(THireCategory::Mercenary);
    const TPersonage companion = Unit(THireCategory::Companion);
    const TPersonage bound = Unit(THireCategory::Recruit, 3, 1);
    const TPersonage npc = Unit(THireCategory::Recruit, -2);
    // One row is one drag: who is dragged from which slot, and who stands at the target. A null
    // other with slot 0 is a drop on a free place.
    struct Case {
        const char* name;
        const TPersonage* dragged;
        int32_t draggedSlot;
        const TPersonage* other;
        int32_t otherSlot;
        // The last flag says that the player's support is used up.
        bool fromPlayer, toPlayer, same, full;
        const char* key;
    };
    // Slot 1 is the hero only in the player's army, and a move within one army is allowed whatever
    // else holds. A full support stops a recruit from joining but not a mercenary. For the same
    // reason it stops an exchange in either direction that brings a recruit in for a mercenary,
    // since the player's army would end with one recruit more.
    const Case cases[] = {
        {"inside one army", &recruit, 1, &mercenary, 2, true, true, true, true, ""},
        {"the hero leaves", &recruit, 1, nullptr, 0, true, false, false, false, "PersMove_Hero"},
        {"a companion leaves", &companion, 4, nullptr, 0, true, false, false, false, "PersMove_Ally"},
        {"a bound unit leaves", &bound, 4, nullptr, 0, true, false, false, false, "PersMove_Ally"},
        {"mercenary for a recruit, full", &mercenary, 4, &recruit, 2, true, false, false, true,
         "PersExchange_Support"},
        {"mercenary for a recruit, room", &mercenary, 4, &recruit, 2, true, false, false, false, ""},
        {"recruit leaves for a place", &recruit, 4, nullptr, 0, true, false, false, true, ""},
        {"recruit joins, full", &recruit, 2, nullptr, 0, false, true, false, true,
         "PersMove_NotEnoughSupport"},
        {"mercenary joins, full", &mercenary, 2, nullptr, 0, false, true, false, true, ""},
        {"exchange with the hero", &recruit, 2, &recruit, 1, false, true, false, false, "PersExchange_Hero"},
        {"exchange with a personage", &recruit, 2, &npc, 3, false, true, false, false, "PersExchange_Ally"},
        {"exchange with a companion", &recruit, 2, &companion, 3, false, true, false, false,
         "PersExchange_Ally"},
        {"exchange with a bound unit", &recruit, 2, &bound, 3, false, true, false, false,
         "PersExchange_Ally"},
        {"recruit for a mercenary, full", &recruit, 2, &mercenary, 3, false, true, false, true,
         "PersExchange_Support"},
        {"recruit for a mercenary, room", &recruit, 2, &mercenary, 3, false, true, false, false, ""},
        {"between two other armies", &companion, 1, nullptr, 0, false, false, false, true, ""},
    };
    // The move keeps pointers to the personages declared above, so they have to outlive this loop.
    for (const Case& c : cases) {
        TPersonageMove m;
        m.Dragged = c.dragged;
        m.DraggedSlot = c.draggedSlot;
        m.Other = c.other;
        m.OtherSlot = c.otherSlot;
        m.FromPlayerArmy = c.fromPlayer;
        m.ToPlayerArmy = c.toPlayer;
        m.SameArmy = c.same;
        m.SupportFull = c.full;
        EXPECT_EQ(PersonageMoveRefusal(m), c.key) << c.name;
    }
}

TEST(PartyRules, DismissAndPayment) {
    const TPersonage recruit = Unit(THireCategory::Recruit);
    const TPersonage bound = Unit(THireCategory::Recruit, 3, 1);
    const TPersonage npc = Unit(THireCategory::Recruit, -2);
    EXPECT_FALSE(CanDismissPersonage(recruit, 1, true)) << "the hero";
    EXPECT_TRUE(CanDismissPersonage(recruit, 1, false)) << "slot 1 of another army";
    EXPECT_FALSE(CanDismissPersonage(bound, 3, true));
    // The two dismissal rules differ on purpose in this pair: the personage of type -2 can be
    // dismissed here but not banished in a building, while the bound unit is refused here and
    // allowed there.
    EXPECT_TRUE(CanDismissPersonage(npc, 3, true));
    // A null personage is a valid argument and simply gives no.
    EXPECT_FALSE(BuildingBanishAllowed(nullptr, 3, true)) << "nothing selected";
    EXPECT_FALSE(BuildingBanishAllowed(&npc, 3, true));
    EXPECT_FALSE(BuildingBanishAllowed(&recruit, 1, true));
    EXPECT_TRUE(BuildingBanishAllowed(&bound, 3, true));

    struct Case {
        int32_t debt, gold;
        bool active, payable;
    };
    // Gold must be greater than the debt, not equal to it: 50 of 100 can be paid, 100 of 100
    // cannot. A debt of 0 counts as payable, yet the button stays inactive because there is
    // nothing to pay.
    const Case cases[] = {
        {0, 100, false, true}, {50, 100, true, true}, {100, 100, false, false}, {150, 100, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PaymentButtonActive(c.debt, c.gold), c.active) << c.debt;
        EXPECT_EQ(CanPayDebt(c.debt, c.gold), c.payable) << c.debt;
    }
}

// Sets up two buildings and one army in the global campaign tables. Place fills one hire place in
// both halves that the rule reads, the building's current state and its map definition.
class RecruitPlaces : public testing::Test {
protected:
    void SetUp() override {
        MapBuildings.Reset(2);
        BuildingCount = 2;
        // Buildings count from 1, so two of them need three entries, with entry 0 left unused.
        BuildingStates.assign(3, TBuildingState{});
        // The single army is the hero's. Its zeroed Building field means that it stands outside
        // any building.
        MapArmies.assign(1, TMapArmy{});
        ArmyUnits.assign(1, TArmyRoster{});
        ArmyItems.assign(1, TIntArray{0});
    }
    void TearDown() override {
        ResetCampaignState();
        MapBuildings.Reset(0);
    }
    // Slots count from 1 while the arrays start at 0, hence the slot - 1 in both halves. The
    // building number is used as it is.
    void Place(int32_t building, int32_t slot, int16_t unit, int16_t available, bool defined, bool open) {
        BuildingStates[static_cast<size_t>(building)].HireSlots[slot - 1] =
            THireSlot{unit, available, 0, 0, 0, {}};
        THireSlotDef& def = MapBuildings[building].HireSlotDefs[slot - 1];
        // Type 0 marks a place without a definition. A place defined with unit 0, such as slot 3
        // below, gets type 0 here as well.
        def.UnitType = defined ? unit : 0;
        def.OpenToHero = open ? 1 : 0;
    }
};

TEST_F(RecruitPlaces, OpenPlacesNeedAUnitRecruitsOrForceAndAnOpenDefinition) {
    Place(1, 1, 4, 2, true, true);
    Place(1, 2, 4, 0, true, true);  // no recruits left
    Place(1, 3, 0, 5, true, true);  // no unit
    Place(1, 4, 4, 2, false, true); // no definition
    Place(1, 5, 4, 2, true, false); // closed to the player
    struct Case {
        int32_t slot;
        bool open, forcedOpen;
    };
    // Forcing waives one condition only, the recruits left: slot 2 opens, while a missing unit, a
    // missing definition and a closed place still refuse. Slots 0 and 10 were never filled and
    // stay shut in both modes.
    const Case cases[] = {{1, true, true},   {2, false, true},  {3, false, false}, {4, false, false},
                          {5, false, false}, {0, false, false}, {10, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsBuildingSlotActive(1, c.slot, false), c.open) << c.slot;
        EXPECT_EQ(IsBuildingSlotActive(1, c.slot, true), c.forcedOpen) << c.slot;
    }
    // Only slot 1 counts normally; forcing adds slot 2 and makes it two.
    EXPECT_EQ(CountActiveBuildingSlots(1, false), 1);
    EXPECT_EQ(CountActiveBuildingSlots(1, true), 2);
    EXPECT_FALSE(IsBuildingSlotActive(3, 1, true)) << "no such building";
    EXPECT_EQ(CountActiveSlotsHere(true), 0) << "the hero stands outside";
    // Moves the hero into building 1, so the count for the present place must now match the forced
    // count of that building.
    MapArmies[0].Building = 1;
    EXPECT_EQ(CountActiveSlotsHere(true), 2);
}

TEST(PartyRules, RefusalHintShowsTheKeysTextOrNothing) {
    // Installed and removed by hand, since this is a plain test without a fixture class.
    hint_fixture::Install();
    interface_texts::Set("Hints", "ItemEquip_NoPlace", u"No room.");
    TGUI_Object widget(nullptr);
    // Code 9 leads to the key ItemEquip_NoPlace and from there to the text set above; code 10 has
    // no key and so gives an empty text.
    EXPECT_EQ(GetEquipErrorHint(9), u"No room.");
    EXPECT_EQ(GetEquipErrorHint(10), u"");
    ShowRefusalHint(EquipErrorKey(9), &widget);
    EXPECT_EQ(SharedHint().State, HintWaiting);
    EXPECT_EQ(SharedHint().Owner, &widget);
    // Called while the hint of code 9 is still waiting, so this also shows that a refusal without
    // text switches off the earlier hint.
    ShowRefusalHint(EquipErrorKey(10), &widget);
    EXPECT_EQ(SharedHint().State, HintOff) << "code 10 refuses with an empty hint";
    hint_fixture::Uninstall();
    ResetGuiModule();
}

} // namespace
