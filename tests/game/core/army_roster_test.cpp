/*
 * Exercises the roster rules for hiring, naming and removing units and for the formation grid,
 * against a fake campaign held in memory. A unit's place is kept twice, as a slot number in the
 * grid and as a row and place on the unit, and many checks are about the two staying in step. In
 * the grid 0 is a free cell, a positive number is a unit's slot and -1 is a reserved cell. Tests
 * put units in by hand, call one rule, then read slots and cells back.
 */
#include "game/core/army_rules.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Roster : public ::testing::Test {
protected:
    RulesWorld world;
    FakeCampaignServices campaign;
    int32_t type = 0;
    // An army other than the hero's army 0, because removal hands a unit's items on differently
    // for the hero.
    static constexpr int32_t Army = 2;
    static constexpr int32_t Building = 4;

    void SetUp() override {
        type = world.AddType([](TPersonage& t) { t.StartExpirience = 3000; });
        // Naming an element is enough to create its entry, so the rules find both armies.
        campaign.Armies[0];
        campaign.Armies[Army];
        // Hire slot 2 is the only one filled; slot 5 serves later as the empty one.
        campaign.Buildings[Building].Slots[2] = {type, 3, THireCategory::Recruit};
    }
    FakeCampaignServices::Army& army() { return campaign.Armies[Army]; }
    // Slots count from 1 but the storage counts from 0, so slot 0 is not a valid argument.
    TPersonage& unit(int32_t slot) { return army().Units[static_cast<size_t>(slot - 1)]; }
    int32_t cell(int32_t row, int32_t place) {
        // Six places to a row, both counted from 1: row 2, place 4 is index 1 x 6 + 3 = 9.
        return army().Formation[static_cast<size_t>((row - 1) * 6 + place - 1)];
    }
    // Writes the grid alone and leaves the unit's own row and place as they were, which lets a
    // test build a grid that disagrees with its units.
    void setCell(int32_t row, int32_t place, int32_t slot) {
        army().Formation[static_cast<size_t>((row - 1) * 6 + place - 1)] = slot;
    }
    // A unit set by hand (no recalculation): its type, main action and weapon bonus.
    void put(int32_t slot, uint8_t action, TBonusType weapon = TBonusType::NoBonus, uint16_t strength = 100) {
        TPersonage& u = unit(slot);
        // Drops everything an earlier put left in the slot, including the recorded place. The grid
        // is not touched, so a cell may still name this slot.
        u = TPersonage{};
        u.Index = type;
        u.MainAction = action;
        u.UnitBonus[2] = Ord(weapon);
        u.CurHits = 10;
        u.Strength = strength;
        // The count only grows. Filling slot 4 while slot 3 is empty gives a count of 4 with a
        // gap, which the validation test uses.
        army().UnitCount = std::max(army().UnitCount, slot);
    }
};

TEST_F(Roster, FormationPlaceOrdersLieOnTheField) {
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t place = 1; place <= 6; ++place) {
            // Membership must agree in both directions: a listed place is usable, and a place
            // missing from the row's list is not.
            bool listed = false;
            for (int32_t p : FormationPlaceOrder[0][static_cast<size_t>(row - 1)])
                listed = listed || p == place;
            EXPECT_EQ(IsFormationCellUsable(row, place), listed) << row << " " << place;
        }
    EXPECT_FALSE(IsFormationCellUsable(0, 3));
    EXPECT_FALSE(IsFormationCellUsable(4, 3));
}

TEST_F(Roster, HiredUnitTakesTheFirstFreeSlotAndACell) {
    put(1, acMelee);
    EXPECT_EQ(AddUnitToArmy(Army, Building, 2), 2);
    EXPECT_EQ(unit(2).Index, type);
    EXPECT_EQ(army().UnitCount, 2);
    EXPECT_EQ(unit(2).HireCategory, THireCategory::Recruit);
    // Reads the cell through the place recorded on the unit, so it fails if grid and unit
    // disagree.
    EXPECT_EQ(cell(unit(2).FormationRow, unit(2).FormationPlace), 2);
    EXPECT_EQ(AddUnitToArmy(Army, Building, 5), 0) << "an empty hire slot";
}

TEST_F(Roster, TwelveUnitArmyRefusesAHire) {
    for (int32_t slot = 1; slot <= 12; ++slot)
        put(slot, acMelee);
    // A full copy, so that a refused hire can be shown to have written nothing, not even part of a
    // unit.
    FakeCampaignServices::Army before = army();
    EXPECT_EQ(AddUnitToArmy(Army, Building, 2), 0);
    EXPECT_EQ(AddUnitOfTypeToArmy(Army, type, THireCategory::Recruit, 0), 0);
    EXPECT_EQ(std::memcmp(&before.Units, &army().Units, sizeof before.Units), 0);
    EXPECT_EQ(before.Formation, army().Formation);
}

TEST_F(Roster, StartingExperienceByCategory) {
    // The number available enters the unit's seed, so each pass makes a different mercenary. The
    // limit of 1000 is a third of the type's 3000.
    for (int32_t available = 1; available <= 6; ++available) {
        campaign.Buildings[Building].Slots[2] = {type, available, THireCategory::Recruit};
        TPersonage recruit;
        CreateHireUnit(Building, 2, recruit);
        EXPECT_EQ(recruit.Experience, 0);
        campaign.Buildings[Building].Slots[2] = {type, available, THireCategory::Mercenary};
        TPersonage mercenary;
        CreateHireUnit(Building, 2, mercenary);
        EXPECT_GE(mercenary.Experience, 0);
        EXPECT_LE(mercenary.Experience, 1000);
        EXPECT_GT(mercenary.PersonalSeed, 0);
        EXPECT_EQ(mercenary.HireCategory, THireCategory::Mercenary);
    }
}

TEST_F(Roster, HireUnitRepeatsWithinAQuarterDay) {
    campaign.Buildings[Building].Slots[2] = {type, 3, THireCategory::Mercenary};
    // An hour is 600,000 ticks and a quarter day 3,600,000. This is just inside quarter 2, and
    // three hours more gives 9,010,000, still short of quarter 3 at 10,800,000.
    campaign.Time = 2 * 3600000LL + 10000;
    TPersonage first, second, other, later;
    CreateHireUnit(Building, 2, first);
    campaign.Time += 3 * 600000; // three hours on, the same quarter day
    CreateHireUnit(Building, 2, second);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    campaign.Buildings[Building].Slots[2].Available = 2;
    CreateHireUnit(Building, 2, other);
    EXPECT_NE(first.PersonalSeed, other.PersonalSeed);
    // Back to 3, so that time is the only difference from the first unit. 3,600,000 is the start
    // of quarter 1.
    campaign.Buildings[Building].Slots[2].Available = 3;
    campaign.Time = 3600000LL;
    CreateHireUnit(Building, 2, later);
    EXPECT_NE(first.PersonalSeed, later.PersonalSeed) << "the next quarter day";
}

TEST_F(Roster, UnitOfTypeCarriesItsTagAndAScenarioLeaderItsName) {
    // Army 2 lies within the three defined armies, so its leader takes the army's name and is
    // marked important. The recruit added afterwards gets neither the mark nor any experience.
    campaign.ScenarioArmyDefs = 3;
    army().Name = u"Lord Berin";
    int32_t slot = AddUnitOfTypeToArmy(Army, type, THireCategory::Leader, 0x04030201);
    ASSERT_EQ(slot, 1);
    // The tag is stored low byte first: 0x04030201 becomes 1, 2, 3, 4.
    const uint8_t tag[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(unit(1).DefinitionTag, tag, 4), 0);
    EXPECT_EQ(unit(1).ImportantNPC, 1);
    EXPECT_EQ(unit(1).Name.Str(), "Lord Berin");
    EXPECT_EQ(unit(1).PersonalSeed, 0);
    EXPECT_EQ(unit(1).HireCategory, THireCategory::Leader);
    EXPECT_LE(unit(1).Experience, 1000);
    EXPECT_EQ(CreateNamedUnit(Army, type, THireCategory::Recruit), 2);
    EXPECT_EQ(unit(2).ImportantNPC, 0);
    EXPECT_EQ(unit(2).Experience, 0);
    EXPECT_EQ(army().UnitCount, 2);
}

TEST_F(Roster, RemovingSlotThreeOfFiveRebuildsTheGrid) {
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t ring = world.AddItem(TItemType::Ring);
    const int32_t places[5][2] = {{1, 3}, {1, 4}, {2, 3}, {3, 3}, {2, 4}};
    for (int32_t s = 1; s <= 5; ++s) {
        // Strength doubles as a label here: after the removal it shows which unit moved into which
        // slot.
        put(s, acMelee, TBonusType::NoBonus, static_cast<uint16_t>(s));
        unit(s).FormationRow = places[s - 1][0];
        unit(s).FormationPlace = places[s - 1][1];
        setCell(places[s - 1][0], places[s - 1][1], s);
    }
    unit(3).Item[0] = sword;
    unit(3).Item[10] = ring;
    unit(3).DefaultItem[0] = 0;
    TItemList items;
    RemoveUnitFromArmy(Army, 3, false, items);
    EXPECT_TRUE(items.empty());
    // For a field army the items go straight into its bag and the output list stays empty.
    EXPECT_EQ(campaign.BagOf(Army), (std::vector<int32_t>{sword, ring}));
    EXPECT_EQ(army().UnitCount, 4);
    EXPECT_EQ(unit(3).Strength, 4);
    EXPECT_EQ(unit(4).Strength, 5);
    EXPECT_EQ(unit(5).Index, 0);
    // Unit 4 keeps its cell (3, 3), but the cell must now read 3 because the unit moved down a
    // slot. Renumbering the slots without the grid would leave cells naming the wrong units.
    EXPECT_EQ(cell(3, 3), 3);
    EXPECT_EQ(cell(2, 4), 4);
    EXPECT_EQ(cell(2, 3), 0);
    EXPECT_EQ(campaign.SummaryUpdates, std::vector<int32_t>{Army});
    EXPECT_EQ(campaign.SupportUpdates, std::vector<int32_t>{Army});
}

TEST_F(Roster, TheHeroKeepsTheItemsOfARemovedUnitUnlessGiven) {
    int32_t ring = world.AddItem(TItemType::Ring);
    // Index 1 is slot 2, the slot removed below.
    campaign.Armies[0].Units[1].Index = type;
    campaign.Armies[0].Units[1].Item[10] = ring;
    campaign.Armies[0].UnitCount = 2;
    TItemList items;
    RemoveUnitFromArmy(0, 2, false, items);
    // For the hero the items come back in the list and the bag is left alone, so the caller has to
    // pass them on.
    EXPECT_EQ(items, TItemList{ring});
    EXPECT_TRUE(campaign.BagOf(0).empty());
}

TEST_F(Roster, ValidateFormationRepairsTheGrid) {
    put(1, acMelee);
    put(2, acMelee);
    put(4, acShoot);
    unit(4).FormationRow = 9; // no valid place
    setCell(1, 3, 1);
    setCell(2, 2, 1); // unit 1 listed twice: the last cell stays
    setCell(1, 4, 3); // an empty slot
    // No unit has slot 15, so the cell must be cleared.
    setCell(3, 3, 15);
    unit(2).FormationRow = 2;
    unit(2).FormationPlace = 5; // recorded but not in the grid
    ValidateFormation(Army);
    EXPECT_EQ(cell(1, 3), 0);
    EXPECT_EQ(cell(2, 2), 1);
    EXPECT_EQ(cell(1, 4), 0);
    EXPECT_EQ(cell(3, 3), 0);
    // The place recorded on unit 2 is valid and free, so the repair writes it back into the grid
    // instead of finding a new one.
    EXPECT_EQ(cell(2, 5), 2);
    // The shooter gets the first free usable cell and closes the gap at slot 3.
    EXPECT_EQ(unit(3).MainAction, acShoot);
    EXPECT_EQ(unit(4).Index, 0);
    // Repair does not follow the row orders: an arrangement would put a shooter in the second row.
    // The cell reads 3, the slot after the gap has closed.
    EXPECT_EQ(cell(1, 1), 3);
    EXPECT_EQ(unit(3).FormationRow, 1);
    EXPECT_EQ(unit(3).FormationPlace, 1);
    EXPECT_EQ(army().UnitCount, 3);
}

TEST_F(Roster, PlacementKindsFollowTheirRowOrders) {
    put(1, acMelee, TBonusType::NoBonus, 500);
    put(2, acShoot, TBonusType::NoBonus, 400);
    put(3, acAbilityCell, TBonusType::NoBonus, 300);
    put(4, acMelee, TBonusType::bPike, 200);
    put(5, 0, TBonusType::NoBonus, 900);
    // Kind outranks strength: the pikeman with 200 is placed before the shooter with 400 and gets
    // the better second-row cell, while the strongest unit, with no main action, comes last and
    // takes the next first-row cell.
    ArrangeArmyFormation(Army, 0);
    // Fighters come first (the pikeman before the shooter), then shooters, casters, the rest.
    EXPECT_EQ(cell(1, 3), 1);
    EXPECT_EQ(cell(2, 3), 4) << "a pikeman stands in the second row";
    EXPECT_EQ(cell(2, 4), 2);
    EXPECT_EQ(cell(3, 3), 3);
    EXPECT_EQ(cell(1, 4), 5) << "a unit without a main action stands with the fighters";
}

TEST_F(Roster, ModesThreeAndFourFallBackWithFewFighters) {
    put(1, acMelee, TBonusType::NoBonus, 600);
    put(2, acMelee, TBonusType::NoBonus, 500);
    for (int32_t s = 3; s <= 6; ++s)
        put(s, acShoot, TBonusType::NoBonus, static_cast<uint16_t>(100 + s));
    ArrangeArmyFormation(Army, 0);
    // A copy, since the arrangements below rewrite the army's own grid.
    auto modeZero = army().Formation;
    for (int32_t mode : {3, 4}) {
        ArrangeArmyFormation(Army, mode);
        EXPECT_EQ(army().Formation, modeZero) << mode;
    }
    // Turns two shooters into fighters, which makes four. Unit 1 is still the strongest, so it
    // gets mode 3's first cell.
    put(3, acMelee);
    put(4, acMelee);
    ArrangeArmyFormation(Army, 3);
    EXPECT_EQ(cell(1, 5), 1) << "four fighters keep mode 3";
}

TEST_F(Roster, DaggerPairKeepsAFirstRowCellFree) {
    put(1, acMelee, TBonusType::bSwordDagger);
    // Placement works on the grid as it stands, so the order of these calls matters: each one sees
    // the cells taken or reserved before it.
    PlaceUnitInFormation(Army, 1, 0);
    EXPECT_EQ(cell(2, 3), 1);
    EXPECT_EQ(cell(1, 2), -1) << "beside place 3: the first row's place 2";
    put(2, acMelee, TBonusType::bMaceDagger);
    PlaceUnitInFormation(Army, 2, 0);
    EXPECT_EQ(cell(2, 4), 2);
    EXPECT_EQ(cell(1, 4), -1) << "beside place 4: the first row's place 4";
    put(3, acMelee);
    PlaceUnitInFormation(Army, 3, 0);
    EXPECT_EQ(cell(1, 3), 3);
    // Reservations only help while units are placed one by one; a full arrangement must end
    // without any -1.
    ArrangeArmyFormation(Army, 0);
    for (int32_t c : army().Formation)
        EXPECT_GE(c, 0) << "no cell stays reserved after an arrangement";
}

TEST_F(Roster, FullRowsHandAReservedCellToASecondRowFighter) {
    // Every usable cell but the reserved one is taken; a second-row fighter moves into it.
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t place = 1; place <= 5; ++place)
            if (IsFormationCellUsable(row, place))
                setCell(row, place, 9);
    // The filler is a shooter, which leaves unit 10 as the only fighter that can be moved into the
    // reserved first-row cell.
    put(9, acShoot);
    put(10, acMelee);
    setCell(2, 3, 10);
    setCell(1, 2, -1);
    put(11, acAbilityCell);
    PlaceUnitInFormation(Army, 11, 0);
    EXPECT_EQ(cell(1, 2), 10);
    // The caster takes the cell unit 10 has left. Both units' recorded rows must follow, as
    // checked below.
    EXPECT_EQ(cell(2, 3), 11);
    EXPECT_EQ(unit(10).FormationRow, 1);
    EXPECT_EQ(unit(11).FormationRow, 2);
}

TEST_F(Roster, ArrangementModesOwnAndUnplacedOnly) {
    put(1, acMelee, TBonusType::NoBonus, 500);
    put(2, acMelee, TBonusType::NoBonus, 400);
    army().FormationMode = 2;
    ArrangeArmyFormation(Army, FormationOwn);
    // The stronger unit 1 is placed first and takes place 5; unit 2 gets the next in the order,
    // place 4.
    EXPECT_EQ(cell(1, 5), 1) << "the army's own mode 2 starts at place 5";
    EXPECT_EQ(cell(1, 4), 2);
    army().FormationMode = 200; // a damaged mode byte reads as mode 0
    // Stronger than both placed units, yet it must not push them out; it only takes a free
    // second-row cell.
    put(3, acShoot, TBonusType::NoBonus, 900);
    ArrangeArmyFormation(Army, FormationUnplacedOnly);
    EXPECT_EQ(cell(1, 5), 1) << "mode 5 leaves the placed units where they are";
    EXPECT_EQ(cell(2, 3), 3);
    ArrangeArmyFormation(Army, FormationRandom);
    int32_t placed = 0;
    // Counts positive cells only, so a reserved -1 would not pass for a placed unit.
    for (int32_t c : army().Formation)
        placed += c > 0 ? 1 : 0;
    EXPECT_EQ(placed, 3) << "a random mode places every unit";
}

TEST_F(Roster, EncountersAreQueued) {
    QueueEncounter(5);
    // Negative numbers must go through with their sign, in the order they were queued.
    QueueEncounter(-12);
    EXPECT_EQ(campaign.Encounters, (std::vector<int32_t>{5, -12}));
}

} // namespace
