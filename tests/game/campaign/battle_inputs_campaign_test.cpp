/*
 * Checks how the state of a running campaign is turned into the inputs of one battle. The fixture
 * fills the global army and building texts, and a test may then set further globals before it
 * calls the helper that stores two owner numbers and builds the inputs. One test follows the
 * assault values, ghosts, shield and difficulty into the result; the other derives the names of
 * both sides from their owner numbers.
 */
#include "game/campaign/ai_rules.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A campaign of 10 field armies whose scenario texts name a few armies and buildings.
class CampaignBattleInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetContentLanguage(LangEng);
        MapArmyCount = 10;
        MapArmyTexts.Reset(20);
        MapBuildingTexts.Reset(5);
        MapArmyTexts[3].Title = u"Border Guard";
        MapArmyTexts[4].Title = u"Raiders";
        // This text sits under a garrison's number, so seeing it in a result shows that the army
        // texts were read and not the building texts.
        MapArmyTexts[12].Title = u"Not a building";
        MapBuildingTexts[2].Title = u"Castle Dun";
    }

    TBattleInputs For(int32_t owner1, int32_t owner2) {
        side1->Owner = owner1;
        side2->Owner = owner2;
        return CampaignBattleInputs(*side1, *side2);
    }

    std::unique_ptr<TBattleArmy> side1 = std::make_unique<TBattleArmy>();
    std::unique_ptr<TBattleArmy> side2 = std::make_unique<TBattleArmy>();
};

TEST_F(CampaignBattleInputsTest, CarryTheAssaultTheGhostsTheShieldAndTheDifficulty) {
    // The five assault values all differ, so two swapped fields would fail the test. They must be
    // set before the inputs are built.
    AssaultParameters.Attacker = 3;
    AssaultParameters.LastAttacker = 4;
    AssaultParameters.WallValue = 40;
    AssaultParameters.FireValue = 120;
    AssaultParameters.FortValue = 2;
    SummonGhostIndex[5] = 77;
    MisticBattleShield = 9;
    Difficulty = 4;
    TBattleInputs in = For(3, 12);
    EXPECT_EQ(in.Assault.Attacker, 3);
    EXPECT_EQ(in.Assault.LastAttacker, 4);
    EXPECT_EQ(in.Assault.WallValue, 40);
    EXPECT_EQ(in.Assault.FireValue, 120);
    EXPECT_EQ(in.Assault.FortValue, 2);
    EXPECT_EQ(in.SummonGhostIndex[5], 77);
    EXPECT_EQ(in.BattleShield, 9);
    EXPECT_EQ(in.Difficulty, 4);
}

TEST_F(CampaignBattleInputsTest, NameTheSidesForReportsAndTheDump) {
    struct Case {
        const char* name;
        int32_t owner1;
        int32_t owner2;
        const char* log1;
        const char* log2;
        std::u16string title1;
        std::u16string title2;
    };
    const Case cases[] = {
        {"field armies", 3, 4, "#3 Border Guard", "#4 Raiders", u"Border Guard", u"Raiders"},
        // Army 12 lies beyond the 10 field armies: the garrison of building 2, named by it on side 2 only.
        {"garrison on side 2", 0, 12, "#0 Hero army", "#12 Castle Dun", u"", u"Castle Dun"},
        {"garrison on side 1", 12, 4, "#12 Castle Dun", "#4 Raiders", u"Not a building", u"Raiders"},
        {"army without a text", 9, 3, "#9 ", "#3 Border Guard", u"", u"Border Guard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBattleInputs in = For(c.owner1, c.owner2);
        // Numbers above MapArmyCount are garrisons: 12 - 10 = building 2, on either side. Owner 0
        // is the hero, and an army without a title leaves just "#9 " with its trailing space.
        EXPECT_EQ(in.SideLogNames[0], c.log1);
        EXPECT_EQ(in.SideLogNames[1], c.log2);
        EXPECT_EQ(in.NoArmyLogName, "no army");
        // Side 1 takes its title straight from the army text, even for garrison 12, while side 2
        // takes the building's title.
        EXPECT_EQ(in.DumpTitles[0], c.title1);
        EXPECT_EQ(in.DumpTitles[1], c.title2);
    }
}

} // namespace
