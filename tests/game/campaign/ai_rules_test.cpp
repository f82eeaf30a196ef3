// The AI rules file: the tables as stored, features, unit pools and pocket money.
#include "game/campaign/ai_rules.h"
#include "game/core/content_keywords.h"
#include "game/core/unit_types.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The rule tables are globals, so the teardown resets them as well as the fake content; otherwise
// values loaded by one test would show up in the next.
class AIRulesTest : public testing::Test {
protected:
    void SetUp() override { ResetFakeContent(); }
    void TearDown() override {
        ResetAIOptions();
        ResetFakeContent();
    }
    // Goes through real files, as the loader takes paths. Without names text it passes an empty
    // path, which is how a test reaches the case of no names file. A second call within a test
    // loads over the tables the first one filled.
    void LoadRules(const std::string& text, const std::string& names = "") {
        LoadAIOptionsFrom(dir.Write("Options_AI.ini", text),
                          names.empty() ? "" : dir.Write("Names.Eng", names));
    }
    TempDir dir;
};

TEST_F(AIRulesTest, MainAIRowsAreScaledAndSpansComputed) {
    LoadRules("[MainAI]\nMinPurchaseTarget=2\nMaxPurchaseTarget=5\nAtackArmyPriorityNormal=1,2,3\n"
              "GoldPurchaseTarget=7\nSummonGhostIndex=1,2,3,4,5,6,7\n");
    for (const TMainAIRow& row : MainAIOptions)
        EXPECT_EQ(row.RandomTargetPriority, 1000); // missing: (100 - 0) x 10
    // Purchase targets are stored times ten, 2 as 20 and 5 as 50, and the span is their
    // difference, 50 - 20 = 30. The gold target below keeps its 7 unscaled.
    EXPECT_EQ(MainAIOptions[0].MinPurchaseTarget, 20);
    EXPECT_EQ(MainAIOptions[0].MaxPurchaseTarget, 50);
    EXPECT_EQ(MainAIOptions[0].PurchaseSpan, 30);
    EXPECT_EQ(MainAIOptions[0].GoldPurchaseTarget, 7);
    // A list fills the rows in order, so the third value lands in row 2 as 3 x 10 = 30. Rows
    // beyond the end of the list hold 0.
    EXPECT_EQ(MainAIOptions[2].AtackArmyPriorityNormal, 30);
    EXPECT_EQ(MainAIOptions[3].AtackArmyPriorityNormal, 0);
    EXPECT_EQ(MainAIOptions[4].AtackArmyPriorityNormal, 0);
    // Seven values for eight places: the last place is 0.
    EXPECT_EQ(SummonGhostIndex, (std::array<int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 0}));
    // The table holds the complement of the number in the file: (100 - 30) x 10 = 700.
    LoadRules("[MainAI]\nRandomTargetPriority=30,30,30,30,30\n");
    for (const TMainAIRow& row : MainAIOptions)
        EXPECT_EQ(row.RandomTargetPriority, 700);
}

TEST_F(AIRulesTest, BehaviourDifficultyAndSingleSettings) {
    LoadRules(
        "[ArmyBehavior]\nBandits=No,Yes,7.5,2,1,Village,Nothing,Ruin\n[Difficulty]\nHeroSupport=1,2,3,4\n"
        "BattleAction=No,Yes,1,no\n[HeroBehavior]\nDetectionRange=40\n[Economic]\nCastleGoldReservePercent="
        "30\n");
    const TArmyBehavior& bandits = ArmyBehaviorOptions[9];
    // Hours in the file become minutes in the table: 7.5 x 60 = 450, 2 x 60 = 120 and 1 x 60 = 60.
    EXPECT_EQ(bandits.ActivityCentre, 450);
    EXPECT_EQ(bandits.ActivityHalfWidth, 120);
    EXPECT_EQ(bandits.StayTime, 60);
    // Three building words give two bits, so one of the words adds nothing to the mask.
    EXPECT_EQ(bandits.BuildingKinds, (1u << 6) | (1u << 13));
    EXPECT_EQ(bandits.FirstBuildingFlag, 0);
    EXPECT_EQ(bandits.SecondBuildingFlag, 1);
    // The difficulty rows are filled from row 1, so the third value is found at index 3, unlike
    // the main rows above, which start at 0.
    EXPECT_EQ(DifficultyOptions[3].HeroSupport, 3);
    // A switch may be written as a word or a digit, and the case of the word does not matter: No,
    // Yes, 1, no give 0, 1, 1, 0.
    EXPECT_EQ(DifficultyOptions[1].BattleAction, 0);
    EXPECT_EQ(DifficultyOptions[2].BattleAction, 1);
    EXPECT_EQ(DifficultyOptions[3].BattleAction, 1);
    EXPECT_EQ(DifficultyOptions[4].BattleAction, 0);
    EXPECT_EQ(DetectionRange, 40);
    EXPECT_EQ(CastleGoldReservePercent, 30);
}

// Whole numbers are held within a million either way, so that the income of a building (its income
// x the difficulty's percentage) cannot overflow.
TEST_F(AIRulesTest, WholeNumbersAreHeldWithinAMillion) {
    LoadRules("[Difficulty]\nHeroIncome=2147483647,99999999999999999999,-2147483648,250\n"
              "[MainAI]\nTimeWaitInField=-99999999,5\n");
    EXPECT_EQ(DifficultyOptions[1].HeroIncome, 1000000);
    // Twenty nines wrap in 32 bits before the limit is applied. The wrapped number happens to be
    // positive, so the result is the upper bound.
    EXPECT_EQ(DifficultyOptions[2].HeroIncome, 1000000); // read as 1,661,992,959
    EXPECT_EQ(DifficultyOptions[3].HeroIncome, -1000000);
    EXPECT_EQ(DifficultyOptions[4].HeroIncome, 250);
    EXPECT_EQ(MainAIOptions[0].TimeWaitInField, -1000000);
    EXPECT_EQ(MainAIOptions[1].TimeWaitInField, 5);
}

TEST_F(AIRulesTest, FeaturesAndTheirGroups) {
    LoadRules(
        "[Personalization]\nUseUnitPersonalization=Yes\nSmallRandomMaxDelta=2,0,1\n"
        "Features00=Strong,3,at,2,hp,5\nFeatures01=Wis,2,WP,3\nFeatures03=Lost,1,SH,1\n",
        "[NobleNames]\nMan=Aldric,Berend\nWoman=Adela\n[Features]\nStr=the Strong,the Strong,the Bull\n");
    ASSERT_EQ(UnitFeatures.size(), 2u); // a missing Features02 ends the list
    const TUnitFeature& strong = UnitFeatures[0];
    // Only the first three letters of Strong are kept, and this short code is the key under which
    // the names file lists the feature's texts.
    EXPECT_EQ(strong.Code.Str(), "Str");
    EXPECT_EQ(strong.Weight, 3);
    // Each change goes to the place that belongs to its two-letter key, here at to 2 and hp to 0.
    // The keys may be in lower or upper case, as WP in the second feature shows.
    EXPECT_EQ(strong.Changes[2], 2);
    EXPECT_EQ(strong.Changes[0], 5);
    EXPECT_EQ(strong.TextCount, 2); // the third item starts a second pair
    // Texts are read as male and female in turn, so two equal items fill the first pair and the
    // Bull is left without a female form.
    EXPECT_EQ(strong.Male[0], u"the Strong");
    EXPECT_EQ(strong.Female[0], u"the Strong");
    EXPECT_EQ(strong.Male[1], u"the Bull");
    EXPECT_EQ(strong.Female[1], u"");
    EXPECT_EQ(UnitFeatures[1].Changes[7], 3);
    // A group lists a feature's index as many times as its weight: three times 0 for weight 3,
    // then twice 1 for weight 2. An even draw from the list therefore follows the weights.
    EXPECT_EQ(FeatureGroups[1], (TIntArray{0, 0, 0, 1, 1}));
    EXPECT_EQ(FeatureGroups[2], (TIntArray{1, 1}));
    EXPECT_EQ(FeatureGroups[3], (TIntArray{1, 1}));
    // Deltas are stored one higher than written: 2 becomes 3, 0 becomes 1, and a place without a
    // value also becomes 1.
    EXPECT_EQ(PersonalizationOptions.SmallRandomMaxDelta[0], 3);
    EXPECT_EQ(PersonalizationOptions.SmallRandomMaxDelta[1], 1);
    EXPECT_EQ(PersonalizationOptions.SmallRandomMaxDelta[7], 1);
    ASSERT_EQ(PersonalNameLists[0].size(), 2u);
    EXPECT_EQ(PersonalNameLists[0][1], u"Berend");
    EXPECT_EQ(PersonalNameLists[1].size(), 1u);
    EXPECT_TRUE(PersonalizationOptions.UseUnitPersonalization);
    LoadRules("[Personalization]\nUseUnitPersonalization=Yes\n"); // no names file
    // The Yes in the rules is not enough: with no names loaded the option ends up off.
    EXPECT_FALSE(PersonalizationOptions.UseUnitPersonalization);
}

TEST_F(AIRulesTest, FeatureWeightKeepsItsSignAndIsBoundedAtTheTop) {
    LoadRules(
        "[Personalization]\nFeatures00=Weak,-3,AT,-1\nFeatures01=Huge,20000,SH,1\nFeatures02=Odd,0,MP,1\n");
    // Negative and zero weights still make table entries, and neither ends the list; they only
    // keep the feature out of the groups.
    ASSERT_EQ(UnitFeatures.size(), 3u);
    EXPECT_EQ(UnitFeatures[0].Weight, -3);
    EXPECT_EQ(UnitFeatures[1].Weight, 10000);
    EXPECT_EQ(UnitFeatures[2].Weight, 0);
    EXPECT_TRUE(FeatureGroups[1].empty()); // neither a negative nor a zero weight lists a feature
    // One entry is made per unit of weight, so the bound on the weight also bounds the length of
    // this list: 20000 gives 10000 entries.
    EXPECT_EQ(FeatureGroups[2].size(), 10000u);
    EXPECT_TRUE(FeatureGroups[3].empty());
}

TEST_F(AIRulesTest, MissingRulesFileLeavesTheTablesUntouched) {
    LoadRules("[UnitCost]\nRecruitHiring=100\n");
    // An empty path must not clear or default anything, so the 100 from the first load has to
    // survive.
    LoadAIOptionsFrom("", "");
    EXPECT_EQ(UnitCostOptions.RecruitHiring, 100);
}

// Kind, not Nature, carries the value the pool tests vary; Nature is the same for every type made
// here.
void SetType(int32_t t, TNature kind, int32_t level, uint8_t attack) {
    TPersonage& u = UnitTypes[t];
    u.Nature = static_cast<uint8_t>(TNature::People);
    u.Used = 1;
    u.Kind = static_cast<uint8_t>(kind);
    u.Level = level;
    u.MainAction = attack;
}

TEST_F(AIRulesTest, UnitPoolsByKindLevelAndAttack) {
    FakeContentTables(5, 0);
    SetType(1, TNature::Recruit, 2, acMelee);
    SetType(2, TNature::Leader, 5, acAbilityCell);
    SetType(3, TNature::Rogue, 1, acShoot);
    SetType(4, TNature::Garrison, 1, acMelee);
    SetType(5, TNature::Recruit, 2, acMelee);
    UnitTypes[5].Used = 0; // not used: no pool
    BuildUnitPools();
    // The first element of a pool is the number of entries after it, so {1, 1} means one entry,
    // unit type 1.
    EXPECT_EQ(UnitPools[0], (TIntArray{1, 1}));
    EXPECT_EQ(WeightedUnitPools[0], (TIntArray{4, 1, 1, 1, 1})); // weight 1 x 4
    EXPECT_EQ(UnitPools[1], (TIntArray{1, 1}));
    EXPECT_EQ(WeightedUnitPools[1][0], 16); // weight 4 x 4
    EXPECT_EQ(WeightedUnitPools[2], (TIntArray{14, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3})); // 7 x 2
    for (size_t pool : {5u, 6u, 7u})
        EXPECT_EQ(WeightedUnitPools[pool], (TIntArray{1, 2})) << pool;
    // A pool without units still has its leading count, 0, so it can be read like the others.
    EXPECT_EQ(UnitPools[3], (TIntArray{0}));
    EXPECT_EQ(WeightedUnitPools[8], (TIntArray{4, 4, 4, 4, 4}));
}

TEST_F(AIRulesTest, PocketMoneyIsClampedToItsRow) {
    LoadRules("[PoketMoney]\nRecruit=0.5,10,40\n");
    TPersonage u{};
    u.Kind = static_cast<uint8_t>(TNature::Recruit);
    // The row reads as factor, minimum and maximum. Cost 30 gives 15 and stays; cost 10 gives 5
    // and is raised to 10; cost 100 gives 50 and is cut to 40.
    const std::pair<int32_t, int32_t> cases[] = {{10, 10}, {30, 15}, {100, 40}, {0, 10}};
    for (const auto& [cost, money] : cases) {
        u.Cost = cost;
        EXPECT_EQ(GetPocketMoney(u), money) << cost;
    }
    u.Kind = static_cast<uint8_t>(TNature::None); // no key: row zero
    u.Cost = 100;
    EXPECT_EQ(GetPocketMoney(u), 0);
}

TEST_F(AIRulesTest, SampleRulesFileFillsEverySection) {
    // The sample files are found relative to the directory named by the environment variable,
    // which must be set before the test runs.
    const std::filesystem::path data =
        std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config";
    LoadAIOptionsFrom((data / "Options_AI.ini").string(), (data / "Eng/Velmora_Names.Eng").string());
    // Most checks ask only that a section was filled, so the sample's numbers can be tuned freely.
    // The exact counts further down do tie the test to the sample: features, names in list 6 and
    // text pairs.
    for (const TMainAIRow& row : MainAIOptions)
        EXPECT_GT(row.AtackArmyPriorityNormal, 0);
    for (const TArmyBehavior& row : ArmyBehaviorOptions)
        EXPECT_NE(row.BuildingKinds, 0u);
    EXPECT_GT(DifficultyOptions[4].EnemyIncome, 0);
    EXPECT_GT(UnitHealOptions.NobleHealing, 0);
    EXPECT_GT(UnitCostOptions.LeaderMaintenance, 0);
    EXPECT_EQ(UnitFeatures.size(), 3u);
    EXPECT_GT(PoketMoneyOptions[7].Maximum, 0);
    EXPECT_GT(OtherBuildingGoldReservePercent, 0);
    EXPECT_TRUE(PersonalizationOptions.UseUnitPersonalization);
    EXPECT_EQ(PersonalNameLists[6].size(), 3u);
    EXPECT_EQ(UnitFeatures[0].TextCount, 2);
}

} // namespace
