// The hero's transfer into the next scenario: the army record, the unit passes, the items, healing, the
// calendar and the story variables.
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "tests/game/campaign/saved_game_fixture.h"

namespace {

// A transfer runs in two halves, and the tests go through both. OldCampaign gives the hero, army
// 0, known units and a bag and takes the snapshot. NextCampaign then loads another scenario and
// puts the snapshot onto its hero. The snapshot lives in global state between the two calls, with
// HeroCarriedOver true from the save to the restore, so the order is fixed. What comes along
// depends on the carry-over bytes in the new scenario's header, not the old one's.
class HeroTransferTest : public CampaignSaveTest {
protected:
    void SetUp() override {
        CampaignSaveTest::SetUp();
        // Item 7 is the only one of these without a cost, which lets the item tests tell carrying
        // by cost from carrying everything.
        for (int32_t i = 1; i <= 20; ++i)
            Items[i].Cost = i == 7 ? 0 : 10;
        b.Buildings.clear();
        b.Armies.clear();
        b.Events.clear();
    }
    static TPersonage MakeUnit(int32_t type, THireCategory category, int16_t health,
                               const std::string& name = "") {
        TPersonage u{};
        u.Index = type;
        u.HireCategory = category;
        u.CurHits = health;
        u.Stat[0] = 40;
        u.Name = name;
        return u;
    }
    // The old campaign: the hero's slots as given, a bag, gold; then the snapshot.
    void OldCampaign(const std::vector<TPersonage>& units, const TIntArray& bag) {
        // The campaign has to be set up first, because it gives the hero a roster and gold of its
        // own, which the lines below replace.
        NewCampaign("Old.ToV");
        TArmyRoster& roster = ArmyUnits[0];
        roster = TArmyRoster{};
        for (size_t i = 0; i < units.size(); ++i)
            roster[i] = units[i];
        MapArmy(0).UnitCount = static_cast<uint8_t>(units.size());
        // These values differ from what a new campaign gives, so a test can tell whether a field
        // came from the old record or the new scenario.
        MapArmy(0).Gold = 9999;
        MapArmy(0).Aggression = 7;
        MapArmy(0).Building = 1;
        ArmyBag(0) = bag;
        // Element 0 of a bag is a filler and is not counted: {0, 9, 7} gives a count of 2, and the
        // empty bag {0} gives 0.
        MapArmy(0).BagCount = static_cast<int32_t>(bag.size()) - 1;
        SaveHeroForTransfer();
        EXPECT_TRUE(HeroCarriedOver);
    }
    // The next scenario with the given carry-over bytes (offsets 756..763) set.
    void NextCampaign(std::initializer_list<int> flags) {
        // The same builder serves every case of a table, so bytes set by an earlier case must be
        // cleared first.
        for (uint8_t& f : b.Header.CarryOverFlags)
            f = 0;
        // Offset 756 is element 0 and 763 is element 7. Any other offset would write outside the
        // array.
        for (int offset : flags)
            b.Header.CarryOverFlags[offset - 756] = 1;
        TMapPoint start;
        start.X = 60;
        start.Z = 70;
        start.Kind = TMapPointKind::HeroStart;
        b.Points = {start};
        NewCampaign("New.ToV");
        RestoreHeroAfterTransfer();
        EXPECT_FALSE(HeroCarriedOver);
        EXPECT_FALSE(HeroTransferPending());
    }
    std::vector<int32_t> Types() const {
        std::vector<int32_t> out;
        for (const TPersonage& u : ArmyUnits[0])
            if (u.Index != 0)
                out.push_back(u.Index);
        return out;
    }
};

TEST_F(HeroTransferTest, WithoutFlagsTheHeroKeepsTheLeaderAndTheOldRecord) {
    OldCampaign({MakeUnit(1, THireCategory::Leader, 30), MakeUnit(3, THireCategory::Recruit, 30),
                 MakeUnit(4, THireCategory::CarriedRecruit, 30)},
                {0, 9, 7});
    NextCampaign({});
    const TMapArmy& hero = MapArmy(0);
    EXPECT_EQ(Types(), (std::vector<int32_t>{1, 4})); // category 5 always comes along
    EXPECT_EQ(Val(hero.X), 60.0f);
    EXPECT_EQ(Val(hero.CellZ), 70);
    // Gold is the new scenario's starting sum, because byte 761 is not set, while the aggression
    // below still comes from the old record.
    EXPECT_EQ(Val(hero.Gold), 500);
    EXPECT_EQ(hero.Aggression, 7);
    EXPECT_EQ(Val(hero.Building), 0);
    EXPECT_EQ(hero.AtBuilding, 1);
    EXPECT_EQ(ArmyBag(0), (TIntArray{0}));
    EXPECT_EQ(Val(hero.BagCount), 0);
}

TEST_F(HeroTransferTest, UnitPassesFollowTheFlags) {
    struct Case {
        std::initializer_list<int> flags;
        std::vector<int32_t> types;
        int32_t gold;
    };
    // Byte 756 brings recruits, 762 both kinds of companions and 761 the old gold. Units arrive
    // pass by pass and not in slot order: the leader, carried recruits, companions, then recruits,
    // so type 3 comes last although it stood second. Type 9 has no health and stays behind, as
    // does the mercenary.
    const Case cases[] = {
        {{756}, {1, 5, 3}, 500},
        {{762, 761}, {1, 5, 6, 8}, 9999},
        {{756, 762}, {1, 5, 6, 8, 3}, 500},
    };
    for (const Case& c : cases) {
        OldCampaign({MakeUnit(1, THireCategory::Leader, 30), MakeUnit(3, THireCategory::Recruit, 30),
                     MakeUnit(6, THireCategory::Companion, 30),
                     MakeUnit(5, THireCategory::CarriedRecruit, 30),
                     MakeUnit(8, THireCategory::OtherCompanion, 30), MakeUnit(9, THireCategory::Recruit, 0),
                     MakeUnit(2, THireCategory::Mercenary, 30)},
                    {0});
        NextCampaign(c.flags);
        EXPECT_EQ(Types(), c.types);
        EXPECT_EQ(Val(MapArmy(0).Gold), c.gold);
    }
}

TEST_F(HeroTransferTest, PersonageMatchedWithoutRegardToCaseIsRenumbered) {
    OldCampaign({MakeUnit(1, THireCategory::Leader, 30),
                 MakeUnit(-1, THireCategory::Mercenary, 30, "gorm the Chief"),
                 MakeUnit(-2, THireCategory::Mercenary, 30, "Nobody")},
                {0});
    b.Npcs = {MakeNpcRecord(2, 11, "Other"), MakeNpcRecord(2, 12, "Gorm the Chief")};
    NextCampaign({757});
    // Gorm was personage -1 but is the second one in the new scenario, so he becomes -2. The old
    // -2, Nobody, matches no name there and is dropped, although his number is in use.
    EXPECT_EQ(Types(), (std::vector<int32_t>{1, -2}));
    EXPECT_EQ(ArmyUnit(0, 2).Name.Str(), "gorm the Chief");
}

TEST_F(HeroTransferTest, CalendarContinuesAfterTheTransferDays) {
    NewCampaign("Old.ToV");
    MapTime = (12 * 1440 + 18 * 60) * TicksPerMinute;
    MapStartMinutes = 480;
    SaveHeroForTransfer();
    b.Header.TransferDays = 3;
    b.Header.StartMinutes = 480;
    NextCampaign({});
    // Twelve full days have passed and three are added for the transfer: 15 * 1440 + 480 = 22080.
    // The 18 hours of the last day are dropped, and the new scenario's start time is used.
    EXPECT_EQ(MapStartMinutes, 22080);
}

TEST_F(HeroTransferTest, WoundedUnitArrivesHealed) {
    UnitTypes[4].BaseStat[0] = 40; // the type's full hits, without growth by level
    TPersonage wounded = MakeUnit(4, THireCategory::CarriedRecruit, 5);
    wounded.Wounds = 3;
    wounded.CurLevel = 6;
    wounded.Experience = 900;
    OldCampaign({MakeUnit(1, THireCategory::Leader, 30), wounded}, {0});
    NextCampaign({760});
    const TPersonage& u = ArmyUnit(0, 2);
    EXPECT_EQ(u.Index, 4);
    EXPECT_EQ(u.Wounds, 0);
    EXPECT_EQ(u.CurHits, 40);
    EXPECT_EQ(u.CurLevel, 6);
    EXPECT_EQ(u.Experience, 900);
    // The same unit without byte 760 still comes along, but loses its level and experience.
    OldCampaign({MakeUnit(1, THireCategory::Leader, 30), wounded}, {0});
    NextCampaign({});
    EXPECT_EQ(ArmyUnit(0, 2).CurLevel, 0);
    EXPECT_EQ(ArmyUnit(0, 2).Experience, 0);
}

TEST_F(HeroTransferTest, ItemsOfUnitsLeftBehindAreCarriedOnce) {
    struct Case {
        std::initializer_list<int> flags;
        TIntArray bag;
    };
    // Byte 763 alone takes only item 7, which has no cost, from the unit left behind. Byte 759
    // also brings 9 from the old bag. In the last case the recruit itself comes along, so its item
    // 8 does not go into the bag, but 7 still does.
    const Case cases[] = {
        {{758}, {0}},
        {{763}, {0, 7}},
        {{759, 763}, {0, 9, 7, 8}},
        {{758, 759}, {0, 9, 7, 8}},
        {{756, 759, 763}, {0, 9, 7}},
    };
    for (const Case& c : cases) {
        TPersonage mercenary = MakeUnit(3, THireCategory::Recruit, 30);
        mercenary.Item[4] = 7;
        mercenary.Item[5] = 8;
        TPersonage leader = MakeUnit(1, THireCategory::Leader, 0); // fallen: neither taken nor left behind
        OldCampaign({leader, mercenary}, {0, 9});
        NextCampaign(c.flags);
        EXPECT_EQ(ArmyBag(0), c.bag);
        EXPECT_EQ(Val(MapArmy(0).BagCount), static_cast<int32_t>(c.bag.size()) - 1);
    }
}

TEST_F(HeroTransferTest, VariablesFollowTheirNamesWithoutRegardToCase) {
    b.Variables = {"Fame", "Debt", "Gone"};
    NewCampaign("Old.ToV");
    EventVariables = {0, 5, 6, 7};
    SaveHeroForTransfer();
    b.Variables = {"DEBT", "Fresh", "fame"};
    NextCampaign({});
    // Values go by name and not by position: DEBT gets 6 from slot 2, Fresh has no predecessor and
    // starts at 0, and fame gets 5 from slot 1. The value 7 of Gone is lost.
    EXPECT_EQ(EventVariables, (std::vector<int32_t>{0, 6, 0, 5}));
}

} // namespace
