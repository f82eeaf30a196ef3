// Seeded computer battles over varied sides: every battle ends within BattleEndTurn without a freeze or
// a failure, and a seed gives one digest, in a fresh state and in a reused one.
#include "engine/game_clock.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/game/battle/battle_start_fixture.h"
#include "tests/support/battle_sides.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/stand_in_chooser.h"

#include <map>

namespace {

struct TSeededResult {
    uint32_t Digest = 0;
    int32_t Turns = 0;
};

// Fights one seeded battle per call of Fight and keeps its sides and settled armies as members.
// The next call overwrites them, so a test has to read them before it fights again.
class SeededBattles : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        InstallBattleSideContent();
        // The digests depend on the actions this chooser picks as well as on the battle rules.
        SetActionChooser(StandInChooseAction);
    }

    TSeededResult Fight(uint32_t seed, TBattleState& on, const TBattleSideOptions& options) {
        setup = BuildBattleSides(seed, options);
        // A global, so it is reset for a battle without an assault; otherwise the siege values of
        // an earlier seed would stay in force.
        AssaultParameters = setup->Assault ? setup->Siege : TAssaultParameters();
        // Set after the sides are built, so that random numbers drawn while building cannot shift
        // those of the battle.
        SetRandomSeed(seed);
        StartBattle(on, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputer);
        SettleBattleResults(on, *out1, *out2);
        // The digest is taken from the settled armies and the turn count, so SettleBattleResults
        // has to fill them first.
        return {BattleDigest(*out1, *out2, on.CurTurn), on.CurTurn};
    }

    std::unique_ptr<TBattleSetup> setup;
    std::unique_ptr<TBattleArmy> out1 = std::make_unique<TBattleArmy>();
    std::unique_ptr<TBattleArmy> out2 = std::make_unique<TBattleArmy>();
};

TEST_F(SeededBattles, EndWithinTheTurnLimitAndRepeatBySeed) {
    std::map<std::string, int32_t> seen;
    // One state takes the second run of all 300 seeds, so anything left over from an earlier
    // battle would show as a different digest or turn count.
    auto reused = std::make_unique<TBattleState>();
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        TBattleSideOptions options;
        // Every fifth seed has casters turned off and every seventh asks for 12 units; seed 35
        // does both.
        options.Casters = seed % 5 != 0;
        options.Units = seed % 7 == 0 ? 12 : 0;
        auto fresh = std::make_unique<TBattleState>();
        TSeededResult first = Fight(seed, *fresh, options);
        // The streamed text is evaluated only on failure, when there is a report at index 0 to
        // read.
        ASSERT_TRUE(ReportsSeen().empty()) << ReportsSeen()[0].Text;
        EXPECT_EQ(fresh->BattleOver, 1);
        EXPECT_LE(first.Turns, fresh->Rules.BattleEndTurn);

        seen["assault"] += setup->Assault ? 1 : 0;
        seen["night"] += setup->DayKind == 3 ? 1 : 0;
        for (const TBattleArmy* side : {out1.get(), out2.get()}) {
            seen["summons"] += side->UnitCount > side->StartCount ? 1 : 0;
            // The pool can exceed the starting health only if hits were given back, which makes
            // this a sign of healing.
            seen["heals"] +=
                side->BattleStats[bsHealthPool - 1] > side->BattleStats[bsStartHealth - 1] ? 1 : 0;
            seen["decided"] += side->SideResult == srWon ? 1 : 0;
            for (int32_t slot = 1; slot <= side->UnitCount; ++slot) {
                const TPersonage& u = side->Unit(slot);
                seen["potions"] += u.UsedItemsCount > 0 ? 1 : 0;
                seen["lances"] += HasBonus(u, TBonusType::bLance) ? 1 : 0;
                seen["pikes"] += HasBonus(u, TBonusType::bPike) ? 1 : 0;
                seen["cure and move"] += HasBonus(u, TBonusType::eCureAndMove) ? 1 : 0;
                seen["experience"] += u.BattleExp > 0 ? 1 : 0;
            }
        }

        // Comes after the counting above, because it replaces setup, out1 and out2.
        TSeededResult again = Fight(seed, *reused, options);
        EXPECT_EQ(again.Digest, first.Digest);
        EXPECT_EQ(again.Turns, first.Turns);
    }
    // Makes sure the seeds really reach these features; without it the test could pass on battles
    // that never use them. A key that was never counted reads as 0 and fails.
    for (const char* what : {"assault", "night", "summons", "heals", "decided", "potions", "lances", "pikes",
                             "cure and move", "experience"})
        EXPECT_GT(seen[what], 0) << what;
}

TEST_F(SeededBattles, KnownDigests) {
    // The same digests as battle_sim prints, in every build.
    const std::pair<uint32_t, uint32_t> known[] = {{7, 0xb17d773cu}, {1, 0x12b9d4ddu}, {2, 0x9d873899u}};
    for (auto [seed, digest] : known) {
        SCOPED_TRACE(seed);
        auto s = std::make_unique<TBattleState>();
        // Empty braces take the default options, not those the test above derives from the seed.
        EXPECT_EQ(Fight(seed, *s, {}).Digest, digest);
    }
}

TEST_F(SeededBattles, SidesFromTheContentsUnitTypes) {
    ContentFolder game;
    // The Peasant has no attack and no LevelUp, which makes it the type that must not be picked.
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
            // Asserted rather than expected, because the next line uses the index on UnitTypes.
            ASSERT_TRUE(u.Index == 1 || u.Index == 2) << "a type that cannot fight is never taken";
            // setup still holds the army as it was passed in, so its hits match the type even
            // after the battle has been fought.
            EXPECT_EQ(u.CurHits, UnitTypes[u.Index].BaseStat[0]);
        }
        EXPECT_TRUE(ReportsSeen().empty());
        EXPECT_EQ(s->BattleOver, 1);
    }
}

} // namespace
