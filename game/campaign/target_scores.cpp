// The target costs of armies and buildings: forecast battles, meetings, possessions, healing, recruits,
// trade and the activity window.
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/army_rules.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The current game date of the fault reports.
std::string GameDate() {
    std::string text;
    FormatGameDate(text, MapTime);
    return text;
}

// Rounds in the current floating-point mode, by default with halves going to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
int64_t Round(long double x) {
    return static_cast<int64_t>(std::nearbyint(x));
}

// x / y, or 0 when y is 0.
long double Ratio(long double x, long double y) {
    return y == 0 ? 0 : x / y;
}

// The daily maintenance of a unit of the type hired in the category.
int32_t TypeUpkeep(int32_t unitType, int32_t category) {
    const TPersonage* type = UnitTypes.Find(unitType);
    if (type == nullptr || unitType == 0)
        return 0;
    // Works on a copy, because the record found in UnitTypes is shared and must not take on this
    // hire category.
    TPersonage unit = *type;
    unit.HireCategory = static_cast<THireCategory>(category);
    return GetUnitMaintenance(unit, false);
}

const TMainAIRow& AIRow(const TMapArmy& m) {
    // A profile past the end uses the last row. MainAIOptions must hold at least one row, or its
    // size less 1 wraps round.
    return MainAIOptions[std::min<size_t>(m.AIProfile, MainAIOptions.size() - 1)];
}

// Armies numbered within MapArmyDefs take their kind from the definition, the others from the army
// record.
int32_t DefinitionKind(int32_t army) {
    if (army >= 1 && army <= MapArmyDefs.Count)
        return MapArmyDefs[army].Kind;
    return MapArmy(army).Kind;
}

const TArmyBehavior& Behavior(int32_t army) {
    // The cast turns a negative kind into a huge index, so it ends at row 14 like a kind above 14.
    return ArmyBehaviorOptions[std::min<size_t>(static_cast<size_t>(DefinitionKind(army)), 14)];
}

// Packs the row into the high 16 bits and the column into the low 16: column 5, row 3 gives
// 196613. The uint16_t cast keeps a negative column from spilling into the row.
int32_t BuildingCell(int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    return (static_cast<int32_t>(d.CellZ) << 16) | static_cast<uint16_t>(d.CellX);
}

// The loss share of a side (percent x 10,000): 100 percent less what its units kept.
int64_t LossShare(const TBattleArmy& side) {
    // Each starting unit is worth an equal share: 250000 with four units. At full hits it keeps
    // all of that, at half hits 187500, knocked out 83333, yielded 62500, withdrawn 50000; other
    // outcomes keep nothing. ForecastScore rules out an empty side before it calls this.
    const int64_t p = Round(Ratio(100, side.StartCount) * 10000);
    int64_t kept = 0;
    for (int32_t u = 1; u <= side.StartCount && u <= BattleSlotCount; ++u) {
        const TPersonage& unit = side.Units[u - 1];
        switch (unit.Outcome) {
        case ocUnhurt:
        case ocWounded:
            kept += unit.Stat[0] == 0
                        ? 0
                        : Round((static_cast<long double>(unit.CurHits) / unit.Stat[0] + 1) * p / 2);
            break;
        case ocKnockedOut:
            kept += p / 3;
            break;
        case ocYielded:
            kept += p / 4;
            break;
        case ocWithdrew:
            kept += p / 5;
            break;
        default:
            break;
        }
    }
    return 1000000 - kept;
}

// The score of a forecast battle of army a (side 1) against side 2, before the score-to-cost step. A side
// without units scores 0.
int64_t ForecastScore(int32_t a, int32_t defender, int32_t rAB, bool assaultOn, int32_t building) {
    // The battle is played out on records local to this call; the score then reads only the
    // outcome, the start counts and the units' fates.
    auto sides = std::make_unique<TBattleArmy[]>(2);
    PrepareBattleSide(a, false, sides[0]);
    PrepareBattleSide(defender, true, sides[1]);
    if (assaultOn)
        SetAssaultParameters(a, building);
    auto state = std::make_unique<TBattleState>();
    ResetBattleState(*state);
    StartBattle(*state, sides[0], sides[1], TArenaKind::None, 0, bmComputer,
                CampaignBattleInputs(sides[0], sides[1]));
    SettleBattleResults(*state, sides[0], sides[1]);
    const TMapArmy& m = MapArmy(a);
    const long double n = AIRow(m).AtackArmyPriorityNormal, u = AIRow(m).AtackArmyPrioritySuicidal;
    // The worse the relation, the larger the factor: relation -5 gives 10000 (one whole), relation
    // 3 gives 5000.
    const int64_t k = Round((11 - static_cast<long double>(rAB)) / 16 * 10000);
    const int64_t g = m.Aggression;
    if (sides[0].SideResult == srWon) {
        if (sides[0].StartCount == 0)
            return 0;
        const int64_t l = LossShare(sides[0]);
        int64_t s = Round(n * k);
        // A cautious winner pays for its losses twice. With n 800, k 10000, aggression -20 and 10
        // percent lost, 8000000 drops by 500000 and then by 100000 to 7400000. A result under half
        // of n turns into a penalty instead: here it would be -1300000, which ScoreToCost makes
        // -26.
        if (g < 0) {
            s = Round(s + static_cast<long double>(g) * l / 4);
            s = Round(s - Ratio(l, k) * 10000);
            if (s < n / 2 * 10000)
                s = Round(-l - 1000000 + static_cast<long double>(g) * 10000);
        } else {
            // Otherwise the losses count once, and aggression closes that percentage of the gap to
            // 10000000: 7900000 with aggression 50 becomes 8950000, a cost of 106.
            s = Round(s - Ratio(l, k) * 10000);
            s = Round(10000000 - (10000000 - static_cast<long double>(s)) * (100 - g) / 100);
        }
        return s;
    }
    if (sides[1].StartCount == 0)
        return 0;
    // From here on side 1 did not win, so the loss share is the enemy's: damage done is what can
    // still make the fight worthwhile.
    const int64_t l = LossShare(sides[1]);
    if (g > 0) {
        // Enemy losses between g and 100 percent move the score in a straight line from u * k to n
        // * k. With n 800, u 200, k 10000, g 20 and 60 percent lost, the score is halfway,
        // 5000000. At g 100 the test cannot pass, so the divisor does not reach 0.
        const int64_t base = Round(u * k);
        if (l > g * 10000)
            return Round(
                (Ratio((n * k - base) * (l - g * 10000), 100 - g) + static_cast<long double>(base) * 10000) /
                10000);
        // Here the enemy's loss is at most g percent, so with g up to 100 the sum stays below 0
        // and marks an army to avoid: g 20 and 10 percent lost give -2700000, a cost of -54.
        return Round(static_cast<long double>(g) * 10000 + l - 3000000);
    }
    // Without aggression a battle not won is a penalty, and caution widens it: 50 percent enemy
    // loss gives -3500000, which aggression -20 raises to -4200000, a cost of -84.
    const int64_t s = Round(static_cast<long double>(l) - 4000000);
    return Round(static_cast<long double>(s) * (100 - g) / 100);
}

// Hostility in either direction leads to a forecast battle; otherwise the score is the wish to
// talk. Only the battle cost is cached, because the talk score changes with the clock.
int32_t ScoreArmy(int32_t a, int32_t b) {
    const int32_t rAB = GetRelation(a, b, false), rBA = GetRelation(b, a, false);
    TMapArmy& m = MapArmy(a);
    TArmyRelation& cell = ArmyRelation(a, b);
    const TMainAIRow& row = AIRow(m);
    int32_t result = 0;
    if (rAB < 0 || rBA < 0) {
        if (m.AttacksArmies == 0)
            return 0;
        if (cell.ScoreStale == 0) {
            result = cell.TargetScore;
        } else {
            result = ScoreToCost(ForecastScore(a, b, rAB, false, 0));
            cell.ScoreStale = 0;
            // Stored before AdjustTargetCost, so the cached cost does not depend on whether the
            // army has a target at the moment.
            cell.TargetScore = static_cast<int16_t>(result);
        }
    } else {
        // Days since the last contact, times 10000; MapTime runs 10000 to the minute. With no
        // contact recorded the relation stands in for the days, so relation 5 counts as five days.
        const int64_t e = cell.LastContact > 0
                              ? Round(static_cast<long double>(MapTime - cell.LastContact) / 1440)
                              : Round(static_cast<long double>(rAB) * 10000);
        // The wait before another talk shrinks as the relation improves: four days at relation 1,
        // two at 5, and at 9 it is 0, which rules out this kind of talk.
        const int64_t t = Round((5 - (static_cast<long double>(rAB) + 1) / 2) * 10000);
        const long double talk = row.MaxTalkingTarget;
        int64_t s = 0;
        cell.RecentlyMet = 0;
        if (m.TalksToFriends != 0 && t > 0 && e > t) {
            cell.RecentlyMet = 1;
            // The wish to talk climbs toward MaxTalkingTarget as the wait is exceeded: at twice
            // the wait it is three quarters of it.
            const long double q = static_cast<long double>(e) / t;
            s = Round((talk - talk / (q * q)) * 10000);
        }
        // A daily talker gets the full value after one day, replacing the gradual score above.
        if (m.TalksDaily != 0 && e >= 10000) {
            s = row.MaxTalkingTarget * 10000LL;
            cell.RecentlyMet = 1;
        }
        result = ScoreToCost(s);
    }
    result = AdjustTargetCost(a, result);
    // Only ever set here; a result of 0 or less leaves the earlier mark standing.
    if (result > 0)
        cell.Pursuing = 1;
    return result;
}

// Turns the affordable hire slots into points, capped at 5, and places the score between the two
// recruit targets in proportion. With targets 200 and 400, one recruit (3 points) gives 320; two
// recruits reach the cap. No points means 0, not the minimum.
int64_t RecruitValue(int32_t a, int32_t b, const TMainAIRow& row) {
    const TMapArmy& m = MapArmy(a);
    const TBuildingState& s = BuildingState(b);
    const bool room = m.ClassCounts[0] < m.Support;
    int32_t n = 0;
    for (int32_t i = 1; i <= BuildingHireSlots; ++i) {
        const int32_t type = s.HireSlots[i - 1].UnitType;
        if (type == 0)
            continue;
        const int32_t c = GetHireCost(b, i, a);
        // A slot counts when the army can pay it, as hiring does.
        if (c >= m.Gold)
            continue;
        const uint8_t category = MapBuildings[b].HireSlotDefs[i - 1].HireCategory;
        if (HireCategoryOf(category) == THireCategory::Recruit) {
            n += room ? 3 : 0;
        } else if (HireCategoryOf(category) == THireCategory::Mercenary ||
                   HireCategoryOf(category) == THireCategory::Leader) {
            // A mercenary or leader counts only if gold less the price, plus five periods of net
            // income after the unit's upkeep, stays above 0.
            const int64_t left =
                (static_cast<int64_t>(m.NetIncome) - TypeUpkeep(type, category)) * 5 + m.Gold - c;
            n += left > 0 ? 1 : 0;
        }
    }
    if (n <= 0)
        return 0;
    n = std::min(n, 5);
    return Round((row.MinRecruitTarget +
                  static_cast<long double>(row.MaxRecruitTarget - row.MinRecruitTarget) * n / 5) *
                 10000);
}

int64_t TradeValue(int32_t a, int32_t b, const TMainAIRow& row) {
    const TMapArmy& m = MapArmy(a);
    const TMapBuilding& d = MapBuildings[b];
    const TArmyBehavior& kind = Behavior(a);
    // Which of the two flags of the army's kind applies depends on this byte of the building.
    const bool allowed = d.Unused405[0] == 0 ? kind.FirstBuildingFlag != 0 : kind.SecondBuildingFlag != 0;
    if (d.ServiceFlags[ServiceShop] == 0 || !allowed)
        return 0;
    int64_t best = 0;
    // The gold expected after five periods of net income; selling and buying are both judged by
    // it.
    const int64_t f = m.Gold + 5LL * m.NetIncome;
    if (m.BagCount > 0) {
        int64_t v = 0;
        const TIntArray& bag = ArmyBag(a);
        // Bag items start at index 1. The size test guards against a count larger than the list.
        for (int32_t k = 1; k <= m.BagCount && static_cast<size_t>(k) < bag.size(); ++k)
            v += GetItemPrice(1, bag[static_cast<size_t>(k)], a, b);
        // Selling appeals only when the bag is worth more than both the threshold and the expected
        // gold; v also divides below, so it must not be 0. With v 1000, gold 200, income 20 and
        // span 100, the score is the minimum plus 78. Expected gold below 0 goes straight to the
        // maximum.
        if (row.GoldSellingTarget < v && f < v && v != 0) {
            if (f >= 0) {
                // The span product wraps in 32 bits; its share of V is rounded.
                const auto product = static_cast<int32_t>(static_cast<uint32_t>(v - m.Gold - m.NetIncome) *
                                                          static_cast<uint32_t>(row.SellingSpan));
                best =
                    std::max<int64_t>(best, (row.MinSellingTarget + Round(static_cast<long double>(product) /
                                                                          static_cast<long double>(v))) *
                                                10000LL);
            } else {
                best = std::max<int64_t>(best, row.MaxSellingTarget * 10000LL);
            }
        }
    }
    if (row.GoldPurchaseTarget != 0 && f > row.GoldPurchaseTarget && m.Gold > row.GoldPurchaseTarget) {
        // The square root flattens the effect of wealth: gold at 4 times the target gives 20000,
        // and the cap is reached at 6.25 times. The next step maps 10000..25000 onto 0..10000, so
        // 20000 becomes 6667, two thirds of the span.
        int64_t r = std::min<int64_t>(
            Round(std::sqrt(static_cast<long double>(m.Gold) / row.GoldPurchaseTarget) * 10000), 25000);
        r = Round(static_cast<long double>(r - 10000) / 15000 * 10000);
        best = std::max<int64_t>(
            best, Round(static_cast<long double>(row.PurchaseSpan) * r + row.MinPurchaseTarget * 10000.0L));
    }
    return best;
}

// The reasons to visit compete rather than add up: the highest one is the score.
int64_t FriendlyBuildingScore(int32_t a, int32_t b) {
    const TMapArmy& m = MapArmy(a);
    const TBuildingState& s = BuildingState(b);
    const TMapBuilding& d = MapBuildings[b];
    const TMainAIRow& row = AIRow(m);
    int64_t best = 0;
    if (m.VisitsPossessions != 0) {
        const int32_t bp = row.BypassPossession;
        // The army's own building counts in full, one of its group half, another a third, in whole
        // numbers: 100, 50 or 33.
        best = (s.Owner == a ? bp : (s.OwnerGroup == m.Group ? bp / 2 : bp / 3)) * 10000LL;
    }
    if (d.ServiceSettings[SettingHealing] != 0 && m.WoundedPercent > 0)
        best = std::max(best, Round((row.MinHealingTarget +
                                     static_cast<long double>(row.MaxHealingTarget - row.MinHealingTarget) *
                                         m.WoundedPercent / 100) *
                                    10000));
    if (d.ServiceFlags[ServiceHireSlots] != 0)
        best = std::max(best, RecruitValue(a, b, row));
    return std::max(best, TradeValue(a, b, row));
}

void ScoreBuilding(int32_t a, int32_t b, int32_t& result) {
    TMapArmy& m = MapArmy(a);
    const TBuildingState& s = BuildingState(b);
    TBuildingRelation& cell = BuildingRelation(a, b);
    // GetRelation takes a building as a negative number.
    const int32_t rel = GetRelation(a, -b, false);
    // The visit, attack and service scores wait until 240 minutes after the last visit; the
    // activity step further down does not.
    if (MapTime >= cell.LastVisit + 2400000) {
        // A hostile building with neither owner nor owner group matches neither branch and keeps
        // 0.
        if ((s.Owner >= 0 || s.OwnerGroup >= 0) && rel < 0) {
            const int32_t g = BuildingObjectIndex(b);
            if (MapArmy(g).FitCount > 0) {
                if (cell.ScoreStale == 0) {
                    result = cell.TargetScore;
                } else {
                    result = ScoreToCost(ForecastScore(a, g, rel, true, b));
                    cell.ScoreStale = 0;
                    cell.TargetScore = static_cast<int16_t>(result);
                }
            } else {
                // With no fit defender there is no battle to forecast, so relation and aggression
                // alone decide: relation -5 with priority 900 gives 9000000, and aggression 50
                // lifts that to 9500000, a cost of 51. This is cheap to work out and is not
                // cached.
                const int64_t k = Round((11 - static_cast<long double>(rel)) / 16 * 10000);
                int64_t score = Round(static_cast<long double>(AIRow(m).AtackBuildingPriorityNormal) * k);
                if (m.Aggression > 0)
                    score = Round(10000000 -
                                  (10000000 - static_cast<long double>(score)) * (100 - m.Aggression) / 100);
                result = ScoreToCost(score);
            }
        } else if (rel >= 0) {
            result = ScoreToCost(FriendlyBuildingScore(a, b));
        }
    }
    const TArmyBehavior& kind = Behavior(a);
    const uint8_t buildingKind = MapBuildings[b].Kind;
    const bool scheduled = a >= 1 && a <= MapArmyDefs.Count && MapArmyDefs[a].MaySettle != 0;
    // BuildingKinds is a bit mask by building kind; the test against 32 keeps the shift within its
    // width. Inside the activity window this step replaces the score found above.
    if (buildingKind < 32 && (kind.BuildingKinds >> buildingKind & 1u) != 0 && scheduled && rel >= 0) {
        int64_t w = static_cast<int64_t>(GetActivityOffset(a)) * 10000;
        // Past the centre the time left counts as one minute, which gives the low cost of 2 before
        // the owner factor. Only 0, outside the window, skips the step.
        if (w < 0)
            w = 10000;
        if (w != 0) {
            const int64_t d = static_cast<int64_t>(CellDistance(ArmyCell(m), BuildingCell(b))) * 4;
            const int64_t travel = Round(Ratio(d, m.Speed) * 100000000);
            const int64_t half = static_cast<int64_t>(kind.ActivityHalfWidth) * 10000;
            // An army that would arrive after the centre gets its remaining time scaled down, and
            // so a lower cost. With 60 minutes left, a half width of 120 and 90 of travel, w
            // becomes 285714 and the cost 30 instead of 61; the factor makes that 30, 60 or 120.
            if (w < half && w - travel < 0)
                w = Round(Ratio(100.0L * w, half + travel) * 10000);
            const int32_t factor = s.Owner == a ? 1 : (s.OwnerGroup == m.Group ? 2 : 4);
            result = static_cast<int32_t>(Round(static_cast<long double>(w + 10000) / 10000) * factor);
        }
    }
    result = AdjustTargetCost(a, result);
}

} // namespace

int32_t ScoreToCost(int64_t score) {
    // 10000000 becomes 1, 8000000 becomes 201, 0 stays 0 and -1300000 becomes -26. Scores must
    // stay below 10010000, or a good target would turn into one to avoid.
    const long double s = score > 0 ? 10010000.0L - score : static_cast<long double>(score) / 5;
    return static_cast<int32_t>(Round(s / 10000));
}

int32_t AdjustTargetCost(int32_t army, int32_t result) {
    const TMapArmy& m = MapArmy(army);
    // Squeezes costs from 1 up into the range from 501: 1 becomes 501 and 200 becomes 600. Zero
    // and penalties pass unchanged.
    if (result > 0 && m.TargetKind != TArmyTargetKind::None && m.KeepsScanning != 0)
        return 1000 - (1000 - result) / 2;
    return result;
}

int32_t AI_Army_TargetToArmy(int32_t a, int32_t b) {
    return GuardCampaignAI(
        "AI_Army_TargetToArmy", 0,
        [&] {
            return "time " + GameDate() + ", army " + GetArmyLogName(a) + ", to army " + GetArmyLogName(b);
        },
        [&] { return ScoreArmy(a, b); });
}

int32_t AI_Army_TargetToBuilding(int32_t a, int32_t b) {
    // Kept outside the guarded call, so after a fault partway the caller gets the last score
    // ScoreBuilding wrote, or 0.
    int32_t result = 0;
    GuardCampaignAI(
        "AI_Army_TargetToBuilding", 0,
        [&] {
            return "time " + GameDate() + ", army " + GetArmyLogName(a) + ", building " +
                   GetBuildingLogName(b);
        },
        [&] {
            ScoreBuilding(a, b, result);
            return 0;
        });
    return result;
}

int32_t GetActivityOffset(int32_t army) {
    const TArmyBehavior& kind = Behavior(army);
    // Minutes since the last centre, 0..1439; the added day keeps the difference from going
    // negative early in the game. With the centre at 720, minute 600 gives 1320, so 120 to go, and
    // minute 780 gives -60.
    const int64_t m =
        ((MapTime + 14400000 - static_cast<int64_t>(kind.ActivityCentre) * 10000) / 10000) % 1440;
    int32_t e = m > 720 ? static_cast<int32_t>(1440 - m) : static_cast<int32_t>(-m);
    // The exact centre counts as one minute ahead, because 0 means outside the window.
    if (e == 0)
        e = 1;
    return std::abs(e) > kind.ActivityHalfWidth ? 0 : e;
}

void MarkRelationsChanged(int32_t index) {
    // Only the cells the relation tables hold (a campaign being set up may not have sized them yet).
    const auto armies = static_cast<int32_t>(RelationMatrix.size());
    const auto rows = static_cast<int32_t>(ArmyBuildingRelations.size());
    if (index >= 0 && index <= MapArmyCount) {
        if (index < armies)
            for (int32_t b = 0;
                 b < armies && static_cast<size_t>(b) < RelationMatrix[static_cast<size_t>(index)].size();
                 ++b) {
                // The army takes part in forecasts from both sides, so its row and its column are
                // marked. Rows can differ in length, hence the separate size test.
                RelationMatrix[static_cast<size_t>(index)][static_cast<size_t>(b)].ScoreStale = 1;
                if (static_cast<size_t>(index) < RelationMatrix[static_cast<size_t>(b)].size())
                    RelationMatrix[static_cast<size_t>(b)][static_cast<size_t>(index)].ScoreStale = 1;
            }
        if (index < rows)
            for (TBuildingRelation& cell : ArmyBuildingRelations[static_cast<size_t>(index)])
                cell.ScoreStale = 1;
    } else if (index > MapArmyCount) {
        // Garrison numbers follow the armies: with MapArmyCount 40, index 43 is building 3. A
        // negative index matches no branch and changes nothing.
        const auto building = static_cast<size_t>(index - MapArmyCount);
        for (std::vector<TBuildingRelation>& row : ArmyBuildingRelations)
            if (building < row.size())
                row[building].ScoreStale = 1;
    }
}
