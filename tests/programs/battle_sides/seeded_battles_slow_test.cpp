// Seeded computer battles fought by the battle AI over sides the real unit rules made: every battle ends
// within BattleEndTurn without a freeze or a failure, no unit stands on the field without health, the
// living counts match the field (after the battle and before every step of one fought step by step), and
// a seed gives one digest (battle_sim's), in a fresh state and in a reused one.
#include "engine/game_clock.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/game/battle/battle_start_fixture.h"
#include "tests/programs/battle_sides/stepped_battle.h"
#include "tests/support/content_fixtures.h"

#include <map>
#include <set>
#include <string>

namespace {

struct TSeededResult {
    uint32_t Digest = 0;
    int32_t Turns = 0;
};

// What is wrong with the field and the living lists of the state; empty when they agree: every unit on
// the field has health, every living unit of slots 1..UnitCount stands on its own cell, and each side's
// AliveCount and LivingSlots list exactly its living units.
std::string FieldFault(const TBattleState& s) {
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& a = s.Army(side);
        int32_t alive = 0;
        for (int32_t slot = 1; slot <= std::min(a.UnitCount, BattleSlotCount); ++slot) {
            const TPersonage& u = a.Unit(slot);
            if (u.CurHits <= 0)
                continue;
            ++alive;
            const TCellPos cell = UnitCell(u);
            if (!IsCellOnField(cell.X, cell.Y) || GetIntMapCell(s.Field, cell) != (side == 1 ? slot : -slot))
                return "side " + std::to_string(side) + " unit " + std::to_string(slot) + " is off its cell";
            if (a.LivingSlots[alive - 1] != slot)
                return "side " + std::to_string(side) + " unit " + std::to_string(slot) + " is not listed";
        }
        if (a.AliveCount != alive)
            return "side " + std::to_string(side) + " counts " + std::to_string(a.AliveCount) + " alive of " +
                   std::to_string(alive);
    }
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y) {
            if (!IsCellOnField(x, y))
                continue;
            const int32_t v = GetIntMapCell(s.Field, TCellPos{x, y});
            if (v != 0 && s.Unit(v > 0 ? 1 : 2, v > 0 ? v : -v).CurHits <= 0)
                return "a unit without health holds (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return {};
}

class SeededBattles : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        InstallBattleSideContent();
    }
    void TearDown() override {
        ClearBattleContent();
        BattleStartTest::TearDown();
    }

    // As battle_sim fights a seed.
    TSeededResult Fight(uint32_t seed, TBattleState& on, const TBattleSideOptions& options) {
        setup = BuildBattleSides(seed, options);
        SetRandomSeed(seed);
        StartBattle(on, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputer, setup->Inputs);
        finished = std::make_unique<TBattleState>(on);
        SettleBattleResults(on, *out1, *out2);
        return {BattleDigest(*out1, *out2, on.CurTurn), on.CurTurn};
    }

    std::unique_ptr<TBattleSetup> setup;
    std::unique_ptr<TBattleState> finished;
    std::unique_ptr<TBattleArmy> out1 = std::make_unique<TBattleArmy>();
    std::unique_ptr<TBattleArmy> out2 = std::make_unique<TBattleArmy>();
};

TEST_F(SeededBattles, TheSidesCarryTheirWeapons) {
    std::set<int32_t> kinds;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::unique_ptr<TBattleSetup> s = BuildBattleSides(seed, {12, true});
        for (const TBattleArmy* side : {&s->Side1, &s->Side2})
            for (int32_t slot = 1; slot <= side->UnitCount; ++slot) {
                const TPersonage& u = side->Unit(slot);
                kinds.insert(WeaponKind(u));
                EXPECT_GT(u.CurHits, 0);
                EXPECT_GE(u.BattleHits, u.CurHits);
                // A lancer sits on its horse with a hand weapon to fall back on.
                if (WeaponKind(u) == Ord(TBonusType::bLance)) {
                    EXPECT_EQ(u.Mounted, 1);
                    EXPECT_GT(u.LanceCharges, 0);
                    EXPECT_GT(u.Item[12], 0);
                    EXPECT_GT(u.DefaultItem[0], 0);
                }
            }
    }
    using B = TBonusType;
    for (B kind : {B::bSword, B::bSpear, B::bPike, B::bLance, B::bMace, B::bSwordDagger, B::bBow})
        EXPECT_TRUE(kinds.count(Ord(kind))) << "weapon kind " << int32_t(Ord(kind));
}

TEST_F(SeededBattles, ALancerOnForbiddenGroundFightsOnFootWithItsHandWeapon) {
    // Arena 5 forbids the lance to every rider. The shown mode brings the state back to the start; only
    // the start matters here, so the rules end the trial run after its first turn.
    dir.Write("Config/Options_AI.ini", "[DefaultRules]\nBattleEndTurn=1\n");
    int32_t riders = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::unique_ptr<TBattleSetup> s = BuildBattleSides(seed, {12, true});
        StartBattle(*state, s->Side1, s->Side2, TArenaKind::Castle, 0, bmComputerShown, s->Inputs);
        for (int32_t side = 1; side <= 2; ++side)
            for (int32_t slot = 1; slot <= state->Army(side).UnitCount; ++slot) {
                const TBattleArmy& given = side == 1 ? s->Side1 : s->Side2;
                if (WeaponKind(given.Unit(slot)) != Ord(TBonusType::bLance))
                    continue;
                SCOPED_TRACE(testing::Message() << "seed " << seed << " side " << side << " slot " << slot);
                ++riders;
                const TPersonage& u = state->Unit(side, slot);
                EXPECT_EQ(u.Mounted, 0);
                EXPECT_NE(WeaponKind(u), Ord(TBonusType::bLance));
                EXPECT_NE(WeaponKind(u), 0);
                EXPECT_GT(u.CurHits, 0);
                EXPECT_GT(u.BattleHits, 0);
            }
        EXPECT_EQ(FieldFault(*state), "");
    }
    EXPECT_GT(riders, 0);
}

TEST_F(SeededBattles, EveryBattleEndsWithTheFieldAndTheCountsInAgreement) {
    std::map<std::string, int32_t> seen;
    auto reused = std::make_unique<TBattleState>();
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        TBattleSideOptions options;
        options.Casters = seed % 5 != 0;
        options.Units = seed % 7 == 0 ? 12 : 0;
        auto fresh = std::make_unique<TBattleState>();
        TSeededResult first = Fight(seed, *fresh, options);
        ASSERT_TRUE(ReportsSeen().empty()) << ReportsSeen()[0].Text;
        EXPECT_EQ(FieldFault(*finished), "");
        EXPECT_EQ(finished->BattleOver, 1);
        EXPECT_LE(first.Turns, finished->Rules.BattleEndTurn);

        seen["assault"] += setup->Assault ? 1 : 0;
        seen["night"] += setup->DayKind == 3 ? 1 : 0;
        for (const TBattleArmy* side : {out1.get(), out2.get()}) {
            seen["heals"] +=
                side->BattleStats[bsHealthPool - 1] > side->BattleStats[bsStartHealth - 1] ? 1 : 0;
            seen["decided"] += side->SideResult == srWon ? 1 : 0;
            for (int32_t slot = 1; slot <= side->UnitCount; ++slot) {
                const TPersonage& u = side->Unit(slot);
                seen["potions"] += u.UsedItemsCount > 0 ? 1 : 0;
                seen["lances"] += HasBonus(u, TBonusType::bLance) ? 1 : 0;
                seen["pikes"] += HasBonus(u, TBonusType::bPike) ? 1 : 0;
                seen["dagger pairs"] += HasBonus(u, TBonusType::bSwordDagger) ? 1 : 0;
                seen["cure and move"] += HasBonus(u, TBonusType::eCureAndMove) ? 1 : 0;
                seen["dismounted"] += u.Item[13] != 0 ? 1 : 0;
                seen["experience"] += u.BattleExp > 0 ? 1 : 0;
            }
        }

        TSeededResult again = Fight(seed, *reused, options);
        EXPECT_EQ(again.Digest, first.Digest);
        EXPECT_EQ(again.Turns, first.Turns);
    }
    for (const char* what : {"assault", "night", "heals", "decided", "potions", "lances", "pikes",
                             "dagger pairs", "cure and move", "dismounted", "experience"})
        EXPECT_GT(seen[what], 0) << what;
}

TEST_F(SeededBattles, TheFieldAgreesWithTheCountsBeforeEveryStepOfAShownBattle) {
    // The shown start (the trial run measured, the state restored) fought step by step as the battle
    // screen does, the field checked before every step.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        TBattleSideOptions options;
        options.Casters = seed % 5 != 0;
        options.Units = seed % 7 == 0 ? 12 : 0;
        setup = BuildBattleSides(seed, options);
        StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputerShown,
                    setup->Inputs);
        ASSERT_TRUE(ReportsSeen().empty()) << ReportsSeen()[0].Text;
        ASSERT_EQ(state->BattleOver, 0);
        std::string fault;
        int32_t faultStep = 0;
        TSteppedRun run = StepBattle(*state, [&](const TBattleState& s) {
            if (fault.empty()) {
                fault = FieldFault(s);
                ++faultStep;
            }
        });
        EXPECT_EQ(fault, "") << "before step " << faultStep;
        EXPECT_EQ(FieldFault(*state), "");
        EXPECT_EQ(state->BattleOver, 1);
        EXPECT_LT(run.LongestRepeat, 50);
        EXPECT_LE(state->CurTurn, state->Rules.BattleEndTurn);
    }
}

TEST_F(SeededBattles, GhostsSummonedWhereFearCountsKeepTheFieldAndRepeatBySeed) {
    // Where the content gives fear a value, casters summon ghosts next to their enemies: a side grows
    // past its start up to 15 units.
    BonusValues[Ord(TBonusType::eFear)] = 20;
    std::map<std::string, int32_t> seen;
    auto reused = std::make_unique<TBattleState>();
    for (uint32_t seed = 201; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        TBattleSideOptions options;
        options.Units = seed % 7 == 0 ? 12 : 0;
        auto fresh = std::make_unique<TBattleState>();
        TSeededResult first = Fight(seed, *fresh, options);
        ASSERT_TRUE(ReportsSeen().empty()) << ReportsSeen()[0].Text;
        EXPECT_EQ(finished->BattleOver, 1);
        EXPECT_EQ(FieldFault(*finished), "");
        EXPECT_LE(first.Turns, finished->Rules.BattleEndTurn);
        for (const TBattleArmy* side : {out1.get(), out2.get()}) {
            seen["summons"] += side->UnitCount > side->StartCount ? 1 : 0;
            seen["decided"] += side->SideResult == srWon ? 1 : 0;
        }
        TSeededResult again = Fight(seed, *reused, options);
        EXPECT_EQ(again.Digest, first.Digest);
        EXPECT_EQ(again.Turns, first.Turns);
    }
    for (const char* what : {"summons", "decided"})
        EXPECT_GT(seen[what], 0) << what;
}

TEST_F(SeededBattles, KnownDigests) {
    // The digests battle_sim prints for these seeds (the same sides, the battle AI, the real unit rules).
    const std::pair<uint32_t, uint32_t> known[] = {{7, 0x55f05b25u}, {1, 0xc8c6e94du}, {2, 0xee481555u}};
    for (auto [seed, digest] : known) {
        SCOPED_TRACE(seed);
        auto s = std::make_unique<TBattleState>();
        EXPECT_EQ(Fight(seed, *s, {}).Digest, digest);
    }
}

TEST_F(SeededBattles, SidesFromTheContentsUnitTypes) {
    ContentFolder game;
    game.Write("Config/Units.Ini", "[Footman]\nTagName=Footman\nLevelUp=Fight\nHits=30\nInitiative=8\n"
                                   "AttackBlow=12\nDefense=4\nProtect=2\nStrength=80\n"
                                   "[Bowman]\nTagName=Bowman\nLevelUp=Shoot\nHits=20\nInitiative=9\n"
                                   "AttackShot=10\nDefense=2\n"
                                   "[Peasant]\nTagName=Peasant\n");
    LoadBonuses(false);
    LoadSpells(false);
    LoadItems(false);
    LoadUnitTypes(false);
    ASSERT_EQ(UnitTypeCount, 3);
    for (int32_t t = 1; t <= UnitTypeCount; ++t) {
        TItemList displaced;
        RecalcUnit(UnitTypes[t], RecalcKeep, -1, displaced);
    }
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        TBattleSideOptions options;
        options.Units = 6;
        options.FromContent = true;
        auto s = std::make_unique<TBattleState>();
        Fight(seed, *s, options);
        EXPECT_EQ(setup->Side1.StartCount, 6);
        for (int32_t slot = 1; slot <= 6; ++slot) {
            const TPersonage& u = setup->Side1.Unit(slot);
            ASSERT_TRUE(u.Index == 1 || u.Index == 2) << "a type that cannot fight is never taken";
            EXPECT_EQ(u.CurHits, UnitTypes[u.Index].BaseStat[0]);
        }
        EXPECT_TRUE(ReportsSeen().empty());
        EXPECT_EQ(s->BattleOver, 1);
        EXPECT_EQ(FieldFault(*finished), "");
    }
}

} // namespace
