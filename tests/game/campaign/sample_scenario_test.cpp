// The sample scenario November_Battle: what the reader makes of it, and that its places stand on land that
// armies can walk (by the map grid's terrain costs), free of trees and objects, joined by walkable land.
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_grid.h"
#include "tests/game/campaign/scenario_fixture.h"
#include "tests/support/content_fixtures.h"
#include "tools/mkscenario/november_battle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace {

struct Cell {
    int32_t x, z;
};

class SampleScenarioTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        FakeContentTables(sample::UnitTypeCount, sample::ItemCount);
        InstallFakeCampaignView();
        view->TextFile = dir.Write("November_Battle.Eng", NovemberBattleEnglishTexts());
        ASSERT_TRUE(Load(NovemberBattle(), "November_Battle.ToV"));
        BuildMapGrid();
    }
    // The terrain cost of the map grid: 0 and 1 are impassable.
    int Cost(Cell c) const { return MapCellAt(c.x, c.z).TerrainCost; }
    // The hero's start, every army and every building.
    std::vector<Cell> Places() const {
        std::vector<Cell> places;
        for (int32_t p = 1; p <= MapPoints.Count; ++p)
            if (MapPoints[p].Kind == TMapPointKind::HeroStart)
                places.push_back({MapPoints[p].CellX, MapPoints[p].CellZ});
        for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
            places.push_back({static_cast<int32_t>(std::lround(MapArmyDefs[a].X)),
                              static_cast<int32_t>(std::lround(MapArmyDefs[a].Z))});
        for (int32_t b = 1; b <= MapBuildings.Count; ++b)
            places.push_back({MapBuildings[b].CellX, MapBuildings[b].CellZ});
        return places;
    }
    // Cells holding a tree or an object.
    std::vector<Cell> Scenery() const {
        std::vector<Cell> cells;
        for (int32_t t = 1; t <= MapTrees.Count; ++t)
            cells.push_back({static_cast<int32_t>(std::lround(MapTrees[t].X)),
                             static_cast<int32_t>(std::lround(MapTrees[t].Z))});
        for (int32_t o = 1; o <= MapObjects.Count; ++o)
            cells.push_back({static_cast<int32_t>(std::lround(MapObjects[o].X)),
                             static_cast<int32_t>(std::lround(MapObjects[o].Z))});
        return cells;
    }
};

TEST_F(SampleScenarioTest, ReadsAsTheSampleDescribesIt) {
    const TMapStoryHeader& h = MapStoryHeader;
    EXPECT_EQ(Val(MapInitData.MapSize), 512);
    EXPECT_EQ(Val(h.StartMinutes), 540);
    EXPECT_EQ(h.Title, u"November Battle");
    EXPECT_EQ(h.Description,
              u"Drive the bandits from the marsh road before winter.\r\nThe first snow is near.");
    EXPECT_EQ(h.GroupNames, (std::vector<std::string>{"Crown", "Bandits", "Undead"}));
    EXPECT_LT(h.Groups[0][1], 0);
    EXPECT_LT(h.Groups[0][2], 0);
    for (int hero : {1, 2, 6}) {
        EXPECT_EQ(h.HeroClassAvailable[hero - 1], 1);
        EXPECT_EQ(Val(h.HeroClassSetup[hero - 1].Gold), 500);
        EXPECT_EQ(Val(h.HeroClassSetup[hero - 1].Units[0].UnitType), hero);
    }
    EXPECT_EQ(h.HeroClassAvailable[2], 0);
    std::vector<int> kinds;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        kinds.push_back(MapBuildings[b].Kind);
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 6, 8}));
    EXPECT_EQ(MapBuildingTexts[1].Title, u"Harwick");
    EXPECT_EQ(MapBuildingTexts[1].Subtitle, u"Town");
    EXPECT_EQ(MapBuildingTexts[4].Text, u"");
    EXPECT_GT(Val(MapBuildings[1].HireSlotDefs[0].UnitType), 0);
    EXPECT_GT(Val(MapBuildings[1].ShopItems[0]), 0);
    EXPECT_EQ(MapArmyDefs.Count, 3);
    std::vector<int> groups;
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
        groups.push_back(MapArmyDefs[a].Group);
    EXPECT_EQ(groups, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(MapPoints.Count, 2);
    EXPECT_EQ(MapPoints[2].Closed, 1);
    EXPECT_GT(MapTrees.Count, 0);
    EXPECT_GT(MapObjects.Count, 0);
    EXPECT_EQ(MapSounds.size(), 1u);
    EXPECT_EQ(EventVariableCount, 2);
    EXPECT_EQ(StoryEventCount, 7);
    EXPECT_EQ(MapStoryHeader.EndEventRef, 70) << "the winter truce wins the scenario";
    EXPECT_EQ(StoryEventTexts[2].Title, u"Town gate");
    EXPECT_EQ(Joined(StoryEventTexts[2].ChoiceLabels), "Ride on|Rest");
    EXPECT_EQ(Joined(StoryEventTexts[2].JournalTexts), "|The bandits are beaten.");
    EXPECT_EQ(StoryEventTexts[3].Title, u"Tax money");
    EXPECT_EQ(Joined(StoryEventTexts[4].ChoiceLabels), "Share the road|Draw swords");
    EXPECT_EQ(Joined(StoryEventTexts[4].OutcomeTexts),
              "Gorm laughs and takes a toll.|Gorm spits and rides off.");
    EXPECT_EQ(StoryEventTexts[5].Title, u"New men");
    // The dialogue texts carry speaker markers; the quests their journal texts.
    EXPECT_EQ(StoryEventTexts[1].Text.rfind(u"<p=author>", 0), 0u);
    EXPECT_EQ(Joined(StoryEventTexts[3].JournalTexts), "Bring the dues to Harwick");
    EXPECT_EQ(Joined(StoryEventTexts[6].OutcomeTexts),
              "He ferries you over for ten crowns.|You wade through the cold ford.");
    EXPECT_EQ(StoryEventTexts[7].Title, u"Winter truce");
    EXPECT_EQ(StoryEventCalkData[4].SlotCount, 1) << "the meeting's distance condition has a slot";
    EXPECT_EQ(MapNpcUnitCount, 1);
    EXPECT_EQ(UnitTypeNames[-1].Name, u"Gorm the Chief");
    // Every unit type and item of the entries lies inside the sample tables: nothing was zeroed.
    EXPECT_EQ(Val(MapArmyDefs[1].Units[1].UnitType), sample::Bandit);
    EXPECT_EQ(Val(MapBuildings[2].Garrison[0].UnitType), sample::Skeleton);
}

TEST_F(SampleScenarioTest, PlacesStandOnWalkableLandFreeOfScenery) {
    const std::vector<Cell> places = Places();
    ASSERT_EQ(places.size(), 1u + 3u + 4u);
    const std::vector<Cell> scenery = Scenery();
    for (const Cell& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.z));
        EXPECT_GT(Cost(p), 1);
        for (const Cell& s : scenery)
            EXPECT_FALSE(std::abs(s.x - p.x) <= 1 && std::abs(s.z - p.z) <= 1);
    }
}

// Routes run on the path grid (cells 128 .. MapSize - 128) and an operating area holds only cells strictly
// inside it: every place and every army's area points stand there, and every army starts inside its area.
TEST_F(SampleScenarioTest, PlacesLieInsideThePathGridAndTheArmiesAreas) {
    const int32_t limit = MapInitData.MapSize - 128;
    auto inside = [limit](int32_t x, int32_t z) { return x > 128 && z > 128 && x < limit && z < limit; };
    std::vector<Cell> places = Places();
    for (const Cell& s : Scenery())
        places.push_back(s);
    for (int32_t p = 1; p <= MapPoints.Count; ++p)
        places.push_back({MapPoints[p].CellX, MapPoints[p].CellZ});
    for (const Cell& p : places)
        EXPECT_TRUE(inside(p.x, p.z)) << p.x << "," << p.z;
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a) {
        const TMapArmyDef& d = MapArmyDefs[a];
        ASSERT_GT(static_cast<int>(d.AreaPointCount), 0) << a;
        for (int32_t i = 0; i < d.AreaPointCount; ++i) {
            const int32_t cell = d.AreaPoints[i].Cell;
            EXPECT_TRUE(inside(cell & 0xFFFF, cell >> 16)) << "army " << a << " point " << i;
        }
        const int32_t start =
            (static_cast<int32_t>(std::lround(d.Z)) << 16) | static_cast<int32_t>(std::lround(d.X));
        const int32_t centre = d.AreaPoints[0].Cell;
        EXPECT_LE(CellDistance(start, centre), static_cast<int32_t>(d.AreaPoints[0].Radius)) << "army " << a;
    }
}

TEST_F(SampleScenarioTest, WalkableLandJoinsEveryPlace) {
    const int32_t n = MapInitData.MapSize;
    std::vector<uint8_t> blocked(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1), 0);
    auto at = [n](Cell c) {
        return static_cast<size_t>(c.x) * static_cast<size_t>(n + 1) + static_cast<size_t>(c.z);
    };
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z)
            blocked[at({x, z})] = Cost({x, z}) > 1 ? 0 : 1;
    for (const Cell& s : Scenery())
        blocked[at(s)] = 1;
    // The lake is there and cannot be crossed.
    EXPECT_EQ(Cost({265, 195}), 1);
    const std::vector<Cell> places = Places();
    std::vector<uint8_t> seen(blocked.size(), 0);
    std::deque<Cell> queue{places[0]};
    seen[at(places[0])] = 1;
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop_front();
        const Cell next[] = {{c.x + 1, c.z}, {c.x - 1, c.z}, {c.x, c.z + 1}, {c.x, c.z - 1}};
        for (const Cell& d : next)
            if (d.x >= 0 && d.z >= 0 && d.x <= n && d.z <= n && !blocked[at(d)] && !seen[at(d)]) {
                seen[at(d)] = 1;
                queue.push_back(d);
            }
    }
    for (const Cell& p : places)
        EXPECT_TRUE(seen[at(p)]) << p.x << "," << p.z;
}

// The unit types and items the sample names are those of the content database's sample tables.
TEST(SampleScenarioContent, NamesTheSampleTablesUnitTypesAndItems) {
    UseGameFolder((std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data").string() + "/");
    LoadContentDatabase({.Spells = false});
    EXPECT_EQ(UnitTypeCount, sample::UnitTypeCount);
    EXPECT_EQ(ItemCount, sample::ItemCount);
    EXPECT_EQ(FindUnitTypeByName("Lancer"), 13);
    const std::pair<const char*, int16_t> types[] = {
        {"Knight", sample::Knight},     {"Mystic", sample::Mystic},
        {"Baroness", sample::Baroness}, {"Militia", sample::Militia},
        {"Spearman", sample::Spearman}, {"Veteran", sample::Veteran},
        {"Bandit", sample::Bandit},     {"Bandit Chief", sample::BanditChief},
        {"Skeleton", sample::Skeleton}, {"Gorm the Chief", sample::GormTheChief}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(FindUnitTypeByName(name), type) << name;
    const std::pair<const char*, int16_t> items[] = {
        {"Arming sword", sample::Sword}, {"Hunting bow", sample::Bow},   {"Round shield", sample::Shield},
        {"Kettle hat", sample::Helmet},  {"Mail shirt", sample::Armour}, {"Healing draught", sample::Potion}};
    for (const auto& [name, item] : items)
        EXPECT_EQ(Items[item].Name.Str(), name);
}

// A boss in an army takes back the hero's fast-battle win against it. A bandit grows by experience within
// the bandits' class, whatever type it becomes, so that the bands the hours grow up stay beatable by F3;
// the boss of the sample is Gorm alone: the leader of his band is a type of its own, which no other army
// holds and no unit grows into, and the NPC who speaks for him is of that type.
TEST(SampleScenarioContent, BanditsGrowWithinTheirClassAndOnlyGormIsABoss) {
    UseGameFolder((std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data").string() + "/");
    LoadContentDatabase({.Spells = false});
    const uint8_t bosses = Ord(TUnitClass::Bosses);
    std::vector<int32_t> grown{sample::Bandit};
    for (size_t i = 0; i < grown.size(); ++i)
        for (int32_t next : UnitTypes[grown[i]].NextUnit)
            if (next > 0 && std::find(grown.begin(), grown.end(), next) == grown.end())
                grown.push_back(next);
    ASSERT_GT(grown.size(), 1u) << "a bandit grows into another type";
    for (int32_t type : grown)
        EXPECT_EQ(UnitTypes[type].SortGroup, Ord(TUnitClass::Bandits)) << UnitTypes[type].Name.Str();

    const ScenarioBuilder scenario = NovemberBattle();
    const int32_t gorm = Val(scenario.Armies[0].Units[0].UnitType);
    ASSERT_TRUE(UnitTypes.InRange(gorm));
    EXPECT_EQ(UnitTypes[gorm].SortGroup, bosses);
    EXPECT_EQ(scenario.Npcs.at(0).Index, gorm) << "the NPC Gorm stands on his band's leader";
    EXPECT_EQ(std::count(grown.begin(), grown.end(), gorm), 0) << "no bandit grows into Gorm";
    for (int32_t type = 1; type <= UnitTypeCount; ++type)
        for (int32_t next : UnitTypes[type].NextUnit)
            EXPECT_NE(next, gorm) << UnitTypes[type].Name.Str() << " grows into Gorm";
    for (size_t a = 0; a < scenario.Armies.size(); ++a)
        for (size_t e = 0; e < std::size(scenario.Armies[a].Units); ++e) {
            const int32_t type = Val(scenario.Armies[a].Units[e].UnitType);
            if (type > 0 && (a != 0 || e != 0)) {
                EXPECT_NE(UnitTypes[type].SortGroup, bosses) << "army " << a + 1 << " entry " << e + 1;
            }
        }
}

// The sample's selectable abilities are the stances that the battle gives an effect (the stance table of
// the stats recomputation, the quake, cover, suppression and meditation of the end of a turn): a passive
// skill such as the leader's Commander is no order of the battle's action bar.
TEST(SampleScenarioContent, OnlyStancesAreSelectableAbilities) {
    UseGameFolder((std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data").string() + "/");
    LoadContentDatabase({.Spells = false});
    using B = TBonusType;
    const B stances[] = {B::pCounterSpear, B::pPowerfulStrike, B::tPowerfulPunch, B::pAimedShot,
                         B::pPiercingShot, B::pParry,          B::pCover,         B::pDefense,
                         B::pMeditation,   B::bMeditation,     B::tEnergyBursts,  B::pSuppressionWill,
                         B::bQuake,        B::tAimedShot};
    int32_t selectable = 0;
    for (int32_t group = 1; group <= BonusGroupMax; ++group)
        for (int32_t level = 1; level <= BonusGroupCounts[group]; ++level) {
            const TBonusTTX& entry = Bonuses[group][level];
            if (!entry.Active)
                continue;
            ++selectable;
            EXPECT_TRUE(std::any_of(std::begin(stances), std::end(stances),
                                    [&entry](B b) { return Ord(b) == entry.Kind; }))
                << WideToNarrow(entry.Name) << " is selectable but no stance";
        }
    EXPECT_GT(selectable, 0);
}

} // namespace
