// The sample scenario's own sides fought out in the battle engine without a window: the hero army that a
// new game gives each hero against the road's bandits. The fighting values that the battle computes stay
// what the rules make of the units (no negative attack), a new hero beats the road's bandits, and a fast
// win over them once they have grown in the afternoon stays a win.
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/battle/action_execution.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_unit.h"
#include "game/battle/turn_flow.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_stats.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "tests/game/mapview/sample_scenario.h"
#include "tests/support/content_fixtures.h"
#include "tools/mkscenario/november_battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int32_t BanditCamp = 1;
constexpr int32_t RoadBandits = 2;

class SampleBattle : public testing::Test {
protected:
    void SetUp() override {
        LoadSampleContent(false);
        ASSERT_TRUE(LoadSampleScenario());
    }
    void TearDown() override {
        ReleaseContentTables();
        ResetCampaignState();
    }
    void NewCampaign(int32_t heroClass) { StartSampleCampaign(heroClass); }
};

// The living units whose fighting values (attacks, defences, initiative) went below zero.
int32_t NegativeValues(const TBattleState& state) {
    int32_t negative = 0;
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t slot = 1; slot <= std::min(state.Army(side).UnitCount, BattleSlotCount); ++slot) {
            const TPersonage& u = state.Unit(side, slot);
            if (u.CurHits > 0 && *std::min_element(u.Stat + 1, u.Stat + 7) < 0)
                ++negative;
        }
    return negative;
}

// The battle between the two sides with the dice of the seed, on the sample battles' swamp, fought to its
// end as the battle fights itself when the player hands it over (F3): the shown battle's start, then the
// battle AI's steps one after another. Before each step the fighting values are looked at: negativeValues
// counts the units found below zero.
std::unique_ptr<TBattleState> FightToTheEnd(TBattleArmy* sides, uint32_t seed, int32_t& negativeValues) {
    SetRandomSeed(seed);
    auto state = std::make_unique<TBattleState>();
    ResetBattleState(*state);
    StartBattle(*state, sides[0], sides[1], TArenaKind::Swamp, 0, bmComputerShown,
                CampaignBattleInputs(sides[0], sides[1]));
    state->VisualCount = state->BlockPause = state->BusyUntil = 0;
    TBattleAction action;
    TActionList list;
    for (int32_t steps = 0; state->BattleOver == 0; ++steps) {
        if (steps >= 10000) {
            ADD_FAILURE() << "the battle of seed " << seed << " did not end";
            break;
        }
        negativeValues += NegativeValues(*state);
        if (NextBattleStep(*state, action))
            ExecuteAction(*state, action, list);
    }
    return state;
}

// The battle fought out as above; the first side's result (sr* code).
uint8_t FightItOut(TBattleArmy* sides, uint32_t seed, int32_t& negativeValues) {
    std::unique_ptr<TBattleState> state = FightToTheEnd(sides, seed, negativeValues);
    auto first = std::make_unique<TBattleArmy>();
    auto second = std::make_unique<TBattleArmy>();
    SettleBattleResults(*state, *first, *second);
    return first->SideResult;
}

// Each of the three heroes with the army a new game gives him beats the road's bandits in a fight the
// battle fights itself (F3): the knight and the baroness whatever the dice, the mystic, who fights with his
// spells from the rear, most of the time; the values the battle computes never turn negative meanwhile.
TEST_F(SampleBattle, ANewHeroBeatsTheRoadsBandits) {
    struct Case {
        int32_t HeroClass;
        int32_t LeastWon;
    };
    for (const Case c : {Case{1, 8}, Case{6, 8}, Case{2, 8}}) {
        const int32_t heroClass = c.HeroClass;
        int32_t won = 0;
        int32_t negativeValues = 0;
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            NewCampaign(heroClass);
            auto sides = std::make_unique<TBattleArmy[]>(2);
            PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
            PrepareBattleSide(RoadBandits, true, sides[1]);
            ASSERT_GE(sides[0].UnitCount, 1);
            ASSERT_EQ(sides[1].UnitCount, 3) << "the road's bandits: a leader and two more";
            won += FightItOut(sides.get(), seed, negativeValues) == srWon ? 1 : 0;
        }
        EXPECT_GE(won, c.LeastWon) << "hero class " << heroClass;
        EXPECT_EQ(negativeValues, 0) << "hero class " << heroClass;
    }
}

// The road's bandits gain experience by the hour and grow into bandit chiefs by the afternoon. The
// knight's army, ten strong, that beats them in a battle fought out by F3 at 14:00 keeps the win in the
// campaign's settlement (a grown chief is no boss that takes a fast win back): the bandits are beaten and
// leave the map, the hero's army stands.
TEST_F(SampleBattle, AFastWinOverTheRoadsGrownBanditsCountsAsAWin) {
    LoadAIOptions();
    int32_t fieldWins = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        NewCampaign(1);
        // The map's clock from the start at 09:00 to 14:00, a minute a step, with its hourly work.
        while (MapTime < 14 * TicksPerHour) {
            int64_t delta = TicksPerMinute;
            AdvanceMapClock(delta);
        }
        int32_t chiefs = 0;
        for (int32_t slot = 1; slot <= MapArmy(RoadBandits).UnitCount; ++slot)
            chiefs += ArmyUnit(RoadBandits, slot).Index == sample::BanditChief ? 1 : 0;
        ASSERT_GE(chiefs, 1) << "a road bandit grown into a chief by 14:00";
        // The knight has hired six veterans by then: ten of his against the three of the road.
        for (int32_t n = 0; n < 6; ++n)
            ASSERT_GT(CreateNamedUnit(PlayerArmyIndex, sample::Veteran, THireCategory::Mercenary), 0);
        auto sides = std::make_unique<TBattleArmy[]>(2);
        PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
        PrepareBattleSide(RoadBandits, true, sides[1]);
        int32_t negativeValues = 0;
        std::unique_ptr<TBattleState> state = FightToTheEnd(sides.get(), seed, negativeValues);
        state->FastBattleDone = 1; // as the battle screen's fast battle leaves it
        if (AI_GetBattleResult(*state, false) != srWon)
            continue;
        ++fieldWins;
        EXPECT_EQ(MapArmy(RoadBandits).Defeated, 1) << "seed " << seed;
        EXPECT_EQ(MapArmy(RoadBandits).Active, 0) << "seed " << seed;
        EXPECT_EQ(MapArmy(PlayerArmyIndex).Defeated, 0) << "seed " << seed;
    }
    EXPECT_GE(fieldWins, 1) << "the knight won no battle on the field";
}

// The baroness alone, her army sent away, loses to the camp's bandits, the chief among them, whatever the
// dice: the outside road loses a battle on purpose that way.
TEST_F(SampleBattle, TheBaronessAloneLosesToTheCamp) {
    int32_t won = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        NewCampaign(6);
        for (int32_t slot = ArmySlots; slot >= 1; --slot) {
            const TPersonage& unit = ArmyUnit(PlayerArmyIndex, slot);
            if (unit.Index != 0 && unit.Index != 6) {
                TItemList items;
                RemoveUnitFromArmy(PlayerArmyIndex, slot, false, items);
            }
        }
        auto sides = std::make_unique<TBattleArmy[]>(2);
        PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
        PrepareBattleSide(BanditCamp, true, sides[1]);
        ASSERT_EQ(sides[0].UnitCount, 1) << "the baroness alone";
        ASSERT_EQ(sides[1].UnitCount, 5) << "the camp: the chief and four more";
        int32_t negativeValues = 0;
        won += FightItOut(sides.get(), seed, negativeValues) == srLost ? 0 : 1;
    }
    EXPECT_EQ(won, 0) << "battles the baroness alone did not lose";
}

// The mystic's spells do to the road's bandits what their texts tell him at his starting mana: "Drain life"
// takes the hits it names (it drained nothing while its value was written as a gain, and the mystic never
// cast it), and "Break will" lowers the will by the number it names.
TEST_F(SampleBattle, TheMysticsSpellsDoWhatTheirTextsSay) {
    NewCampaign(2);
    auto sides = std::make_unique<TBattleArmy[]>(2);
    PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
    PrepareBattleSide(RoadBandits, true, sides[1]);
    auto state = std::make_unique<TBattleState>();
    ResetBattleState(*state);
    StartBattle(*state, sides[0], sides[1], TArenaKind::Swamp, 0, bmPlayerSide1,
                CampaignBattleInputs(sides[0], sides[1]));
    const TPersonage* mystic = nullptr;
    for (int32_t slot = 1; slot <= std::min(state->Army(1).UnitCount, BattleSlotCount); ++slot)
        if (state->Unit(1, slot).MainAction == acAbilityCell)
            mystic = &state->Unit(1, slot);
    ASSERT_NE(mystic, nullptr);
    ASSERT_GT(mystic->CurMana, 0);
    // The first number of a spell's text after its name.
    const auto named = [](const std::u16string& text) {
        const size_t digit = text.find_first_of(u"0123456789", text.find(u"<br>"));
        EXPECT_NE(digit, std::u16string::npos) << std::string(text.begin(), text.end());
        int32_t n = 0;
        for (size_t i = digit; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            n = n * 10 + (text[i] - u'0');
        return n;
    };
    for (const char* name : {"Drain life", "Break will"}) {
        int32_t spell = 0;
        for (int32_t i = 1; i <= SpellCount; ++i)
            if (Spells[i].Name == std::u16string(name, name + std::char_traits<char>::length(name)))
                spell = i;
        ASSERT_GT(spell, 0) << name;
        std::u16string text;
        FormatSpellText(spell, mystic->CurMana, text);
        const int32_t change =
            SpellEffectValue(*state, spell, 1, mystic->CurMana, mystic->SpellBook[0][1], 2, 1, 0);
        EXPECT_GT(named(text), 0) << name;
        EXPECT_EQ(change, -named(text)) << name;
    }
}

// Fear takes a part of the attacks away, as the sample's description of the effect says (30 percent); it
// never turns an attack into a negative number (it did with the sample's former fear value).
TEST_F(SampleBattle, AFrightenedUnitKeepsAPartOfItsAttack) {
    NewCampaign(6);
    auto sides = std::make_unique<TBattleArmy[]>(2);
    PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
    PrepareBattleSide(RoadBandits, true, sides[1]);
    auto state = std::make_unique<TBattleState>();
    ResetBattleState(*state);
    StartBattle(*state, sides[0], sides[1], TArenaKind::Swamp, 0, bmPlayerSide1,
                CampaignBattleInputs(sides[0], sides[1]));
    for (int32_t slot = 1; slot <= std::min(state->Army(1).UnitCount, BattleSlotCount); ++slot) {
        TPersonage& unit = state->Unit(1, slot);
        RecalcUnitStats(*state, 1, slot, false, 0, 0, 0);
        const int16_t blow = unit.Stat[2], shot = unit.Stat[3];
        unit.FearTurns = 1;
        RecalcUnitStats(*state, 1, slot, false, 0, 0, 0);
        EXPECT_TRUE(HasBonus(unit, TBonusType::eFear)) << slot;
        EXPECT_EQ(unit.Stat[2], blow * 70 / 100) << slot;
        EXPECT_EQ(unit.Stat[3], shot * 70 / 100) << slot;
        unit.FearTurns = 0;
        RecalcUnitStats(*state, 1, slot, false, 0, 0, 0);
    }
}

} // namespace
