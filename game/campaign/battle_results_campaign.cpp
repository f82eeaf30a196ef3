// The settlement of a finished battle on the campaign side: write-back, destruction of the beaten field
// army, trophies and gold.
#include "game/battle/battle_results.h"
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

// Turns a fought battle into lasting campaign changes. AI_GetBattleResult runs SettleBattle under
// a guard: the battle engine measures both sides, a winner is chosen, and the surviving values go
// back into the campaign armies. Only then are trophy lists built, because they read items from
// the campaign units and not from the battle copies. Gold and items move from loser to winner, and
// what was taken is left in BattleOutcome. A short record of the battle goes into SettledBattles,
// even when settling broke off with a fault.
TBattleOutcome BattleOutcome;
std::vector<TSettledBattle> SettledBattles;

namespace {

// The current game date of the fault reports.
std::string GameDate() {
    std::string text;
    FormatGameDate(text, MapTime);
    return text;
}

// Scoring starts at this value and subtracts from it; TakeTrophies takes pieces of entries that
// end at 3 or 4.
constexpr int32_t TrophyScoreMax = 4;

int64_t RoundHalfEven(long double x) {
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int64_t>(std::nearbyint(x));
}

const TItems* ItemOf(int32_t reference) {
    // Items counts from 1. A reference outside 1..ItemCount gives null, which callers must check.
    const int32_t i = ItemIndex(reference);
    return i >= 1 && i <= ItemCount ? &Items[i] : nullptr;
}

bool IsFallen(const TPersonage& u) {
    // Wounded units do not count as fallen, so they keep their equipment and add nothing to the
    // loser's trophy list.
    return u.Outcome == ocYielded || u.Outcome == ocKnockedOut || u.Outcome == ocDead;
}

int32_t ItemWorth(const TItems& item) {
    // Worth is Cost weighted by type and serves only the comparison with the averages; the trophy
    // sums use plain Cost. A ring of Cost 100 has Worth 300, a potion of the same Cost 200.
    if (item.MainType == Ord(TItemType::Amulet) || item.MainType == Ord(TItemType::Ring))
        return item.Cost * 3;
    if (item.MainType == Ord(TItemType::Potion))
        return item.Cost * 2;
    return item.Cost;
}

void AddTrophy(std::vector<TTrophyEntry>& list, int32_t reference) {
    const int32_t i = ItemIndex(reference);
    if (i <= 0)
        return;
    // Entry 0 is reserved for the averages, so the list must already hold it and the search starts
    // at 1. Merging equal items here means an item has one entry at most, which ScoreLoserEntries
    // relies on when it subtracts for a match.
    for (size_t k = 1; k < list.size(); ++k)
        if (list[k].Item == i) {
            ++list[k].Count;
            return;
        }
    const TItems* item = ItemOf(i);
    list.push_back({i, item ? item->Cost : 0, item ? ItemWorth(*item) : 0, 1, 0});
}

// Scores of the loser's entries against the winner's list (step by step: copies the winner holds, then
// worth below the averages).
void ScoreLoserEntries(std::vector<TTrophyEntry>& loser, const std::vector<TTrophyEntry>& winner) {
    for (size_t k = 1; k < loser.size(); ++k) {
        TTrophyEntry& e = loser[k];
        e.Score = TrophyScoreMax;
        const TItems* item = ItemOf(e.Item);
        // Unknown items and those with Unique of 4 or more keep the full score, so one piece is
        // taken whatever the winner owns.
        if (item == nullptr || item->Unique >= 4)
            continue;
        const uint8_t type = item->MainType;
        const bool jewel =
            type == Ord(TItemType::Amulet) || type == Ord(TItemType::Ring) || type == Ord(TItemType::Potion);
        const bool trophy = type == Ord(TItemType::Item);
        for (size_t w = 1; w < winner.size(); ++w) {
            if (winner[w].Item != e.Item || trophy)
                continue;
            // Jewels and potions tolerate more copies: 1 or 2 cost nothing, 3 or 4 cost one point,
            // 5 or more cost two. Other gear loses one point for a single copy and two for more,
            // so a second copy already brings it to 2, below the taking limit.
            if (jewel)
                e.Score -= winner[w].Count > 4 ? 2 : (winner[w].Count > 2 ? 1 : 0);
            else
                e.Score -= winner[w].Count < 2 ? 1 : 2;
        }
        if (trophy)
            continue;
        // Example: Worth 40 with a loser average of 60 and a winner average of 100 loses 1 here
        // and 2 below, since 40 * 2 is under 100. The score ends at 1 and the entry is left for
        // the sums.
        if (e.Worth < loser[0].Worth)
            e.Score -= 1;
        if (e.Worth < winner[0].Worth)
            e.Score -= e.Worth * 2 < winner[0].Worth ? 2 : 1;
    }
}

int32_t TrophyItemCost(int32_t k) {
    const TItems* item = ItemOf(BattleTrophies[static_cast<size_t>(k)]);
    return item ? item->Cost : 0;
}

// The pieces of the loser's entries the winner takes, and the rest into the three trophy sums; then the
// trophy items the sums buy.
void TakeTrophies(const std::vector<TTrophyEntry>& loser) {
    BattleOutcome.TrophyItems.clear();
    int64_t sums[4] = {};
    for (size_t k = 1; k < loser.size(); ++k) {
        const TTrophyEntry& e = loser[k];
        const TItems* item = ItemOf(e.Item);
        const uint8_t type = item ? item->MainType : 0;
        int32_t taken = 0;
        if (e.Score == 3 || e.Score == 4) {
            taken = 1;
            // Potions go in pairs when there are at least two. Entries of type Item are taken
            // whole, except the three in BattleTrophies, of which one piece is taken.
            if (type == Ord(TItemType::Potion) && e.Count > 1)
                taken = 2;
            if (type == Ord(TItemType::Item) && e.Item != BattleTrophies[0] && e.Item != BattleTrophies[1] &&
                e.Item != BattleTrophies[2])
                taken = e.Count;
        }
        for (int32_t p = 0; p < taken && p < e.Count; ++p)
            BattleOutcome.TrophyItems.push_back(static_cast<uint16_t>(e.Item));
        // Pieces not taken are turned into value by their Unique class 1..3. Five potions of Cost
        // 20 and Unique 1 with score 4 give two pieces to the winner and 3 * 20 = 60 to sums[1].
        const int32_t left = e.Count - (taken < e.Count ? taken : e.Count);
        const int32_t unique = item ? item->Unique : 0;
        if (unique >= 1 && unique <= 3)
            sums[unique] += static_cast<int64_t>(e.Cost) * left;
    }
    auto offer = [](int32_t k, int64_t& sum, int64_t* spill) {
        // The sum must exceed the price, not just reach it: with Cost 50 and multiplier 3, 150
        // buys nothing and 151 buys one item. A sum buys one item at most, and what it has left
        // over is not passed on.
        if (static_cast<int64_t>(TrophyItemCost(k)) * BattleTrophiesMultiplier[static_cast<size_t>(k)] < sum)
            BattleOutcome.TrophyItems.push_back(
                static_cast<uint16_t>(BattleTrophies[static_cast<size_t>(k)]));
        else if (spill != nullptr)
            *spill += sum;
    };
    // The order runs from class 3 down to 1 because a sum that buys nothing spills into the next
    // lower one before that one is tested. An insufficient last sum is dropped.
    offer(2, sums[3], &sums[2]);
    offer(1, sums[2], &sums[1]);
    offer(0, sums[1], nullptr);
}

// The loser's fallen units lose their equipment; returns their pocket money.
int32_t StripFallen(const TBattleArmy& side) {
    int32_t money = 0;
    for (int32_t u = 1; u <= side.StartCount && u <= BattleSlotCount; ++u) {
        const TBattleArmy& s = side;
        if (!IsFallen(s.Units[u - 1]))
            continue;
        const int32_t c = s.SourceSlots[u - 1];
        if (c < 1 || c > ArmySlots)
            continue;
        TPersonage& unit = ArmyUnit(side.Owner, c);
        for (int32_t j = 1; j <= 14; ++j) {
            const int32_t it = unit.Item[j - 1];
            if (it == 0)
                continue;
            const TItems* item = ItemOf(it);
            // Slots 5..12 and 14 are stripped whatever they hold; slots 1..4 and 13 only when the
            // item differs from the unit's default.
            const bool byRule = (j >= 5 && j <= 12) || j == 14 || it != unit.DefaultItem[j - 1];
            // Fallen undead keep items with Unique of 0 or less, and unknown ones.
            const bool undeadKeeps = static_cast<TNature>(unit.Nature) == TNature::Undead &&
                                     (item == nullptr || item->Unique <= 0);
            // Slots 1..4 fall back to the default item, the higher slots become empty.
            if (byRule && !undeadKeeps)
                unit.Item[j - 1] = j > 4 ? 0 : unit.DefaultItem[j - 1];
        }
        money += GetPocketMoney(unit);
    }
    return money;
}

// Callers pass field armies only (l up to MapArmyCount); beaten garrisons are emptied in
// SettleTrophies instead.
void DestroyFieldArmy(int32_t l, int32_t w) {
    TMapArmy& m = MapArmy(l);
    m.DefeatedBy = w;
    m.Active = 0;
    m.Defeated = 1;
    m.DefeatTime = MapTime;
    CampaignView.UpdateArmyModel(l);
    // ReplanWaiting goes down only when the army really had a priority above 0, which keeps the
    // counter in step with the list.
    if (static_cast<size_t>(l) < ReplanPriorities.size() && ReplanPriorities[static_cast<size_t>(l)] > 0) {
        ReplanPriorities[static_cast<size_t>(l)] = 0;
        --ReplanWaiting;
    }
}

// The loser's gold share: the part of its units that is not fit; a loser without units gives it all.
int32_t GoldShare(const TMapArmy& l) {
    if (l.Gold <= 0)
        return 0;
    if (l.UnitCount == 0)
        return l.Gold;
    // With 3 units of which 1 is fit and 100 gold, the share is 2/3 of 100, rounded to 67. If all
    // are fit, nothing is lost.
    return static_cast<int32_t>(
        RoundHalfEven((1 - static_cast<long double>(l.FitCount) / l.UnitCount) * l.Gold));
}

void SettleTrophies(const TBattleArmy& ws, const TBattleArmy& ls) {
    const int32_t w = ws.Owner, l = ls.Owner;
    // Both lists must be built before the loser's bag is emptied and its fallen are stripped, or
    // there would be nothing left to take.
    std::vector<TTrophyEntry> winner = BuildTrophyList(ws, false);
    std::vector<TTrophyEntry> loser = BuildTrophyList(ls, true);
    ScoreLoserEntries(loser, winner);
    TakeTrophies(loser);
    TMapArmy& la = MapArmy(l);
    int64_t g = GoldShare(la);
    la.Gold -= static_cast<int32_t>(g);
    la.BagCount = 0;
    // Bags count from 1, so an empty bag still has its unused entry 0.
    ArmyBag(l).assign(1, 0);
    g += StripFallen(ls);
    int64_t marauder = 0;
    for (int32_t u = 1; u <= ws.StartCount && u <= BattleSlotCount; ++u) {
        const TPersonage& unit = ws.Units[u - 1];
        // Every winning unit that is not dead and has this bonus takes its percentage off the
        // gold. Two units at 10 each turn 500 gold into 500 * 80 / 100 = 400.
        if (unit.Outcome != ocDead && unit.BonusSet.Has(Ord(TBonusType::pMarauder)))
            marauder += BonusValues[Ord(TBonusType::pMarauder)];
    }
    g = g * (100 - marauder) / 100;
    g = GetPriceFactor(0, static_cast<int32_t>(g));
    BattleOutcome.TrophyGold = static_cast<int32_t>(g);
    TMapArmy& wa = MapArmy(w);
    TIntArray& bag = ArmyBag(w);
    if (bag.empty())
        bag.push_back(0);
    // Cuts or pads the bag to BagCount entries plus entry 0, so that the new items land directly
    // behind the counted ones.
    bag.resize(static_cast<size_t>(wa.BagCount) + 1);
    for (uint16_t item : BattleOutcome.TrophyItems)
        bag.push_back(item);
    wa.BagCount = static_cast<int32_t>(bag.size()) - 1;
    wa.Gold += static_cast<int32_t>(g);
    // The gold marker goes in only after the items were copied to the bag; earlier, it would
    // become a real bag entry.
    if (g > 0)
        BattleOutcome.TrophyItems.insert(BattleOutcome.TrophyItems.begin(), GoldTrophyItem);
    // A beaten garrison has no defeated mark, so its unit slots, counts and formation are cleared
    // here.
    if (l > MapArmyCount) {
        for (int32_t s = 1; s <= ArmySlots; ++s)
            std::memset(static_cast<void*>(&ArmyUnit(l, s)), 0, sizeof(TPersonage));
        la.UnitCount = la.LivingCount = la.FitCount = 0;
        std::memset(la.Formation, 0, sizeof(la.Formation));
    }
}

uint8_t SettleBattle(TBattleState& battle, TBattleArmy& s1, TBattleArmy& s2, int32_t& winnerArmy,
                     int32_t& loserArmy) {
    SettleBattleResults(battle, s1, s2);
    TBattleArmy* sides[3] = {nullptr, &s1, &s2};
    // h is the side of the player's army, 0 in a battle between computer armies. Sides are
    // numbered 1 and 2, so 3 - h is the opponent.
    const int32_t h = s1.Owner == PlayerArmyIndex ? 1 : (s2.Owner == PlayerArmyIndex ? 2 : 0);
    int32_t win = s2.SideResult == srWon ? 2 : (s1.SideResult == srWon ? 1 : 0);
    // Without a winner the player's side counts as beaten. A battle with the player therefore
    // never stays undecided; win can be 0 only between computer armies.
    if (win == 0 && h != 0)
        win = 3 - h;
    // A fast battle cannot be won by the player against an army that has a unit of SortGroup 13:
    // the win passes to the other side.
    if (battle.FastBattleDone != 0 && h != 0 && win == h) {
        const int32_t foe = sides[3 - h]->Owner;
        const TMapArmy& fa = MapArmy(foe);
        for (int32_t s = 1; s <= fa.UnitCount && s <= ArmySlots; ++s)
            if (ArmyUnit(foe, s).SortGroup == 13)
                win = 3 - h;
    }
    const int32_t lose = win > 0 ? 3 - win : 0;
    winnerArmy = win > 0 ? sides[win]->Owner : -1;
    loserArmy = lose > 0 ? sides[lose]->Owner : -1;

    // The write-back must come before level-ups, trophies and the gold share, which all read the
    // campaign armies.
    ApplyBattleSideToArmy(s1);
    ApplyBattleSideToArmy(s2);
    for (int32_t k = 1; k <= 2; ++k) {
        const int32_t army = sides[k]->Owner;
        for (int32_t s = 1; s <= MapArmy(army).UnitCount && s <= ArmySlots; ++s)
            LevelUpArmyUnit(army, s, -1);
        if (army == PlayerArmyIndex)
            continue;
        for (int32_t s = 1; s <= MapArmy(army).UnitCount && s <= ArmySlots; ++s) {
            TPersonage& u = ArmyUnit(army, s);
            // A negative slot 13 marks a unit whose slots 1 and 14 are exchanged; the sign and
            // both items are put back. This must happen before the trophy lists are built, since
            // those skip negative entries.
            if (u.Item[12] < 0) {
                u.Item[12] = -u.Item[12];
                std::swap(u.Item[0], u.Item[13]);
                RecalcUnit(u, RecalcKeep, 0);
            }
        }
    }
    std::memset(BattleOutcome.ExpBySlot, 0, sizeof(BattleOutcome.ExpBySlot));
    std::memset(BattleOutcome.ValueBySlot, 0, sizeof(BattleOutcome.ValueBySlot));
    if (h != 0) {
        ++BattlesToday;
        const TBattleArmy& hs = *sides[h];
        if (hs.ExperienceGained > 0 && hs.StartCount > 0) {
            // A difficulty outside 1..4 uses row 1.
            const size_t row = static_cast<size_t>(
                CampaignDifficulty() < 1 || CampaignDifficulty() > 4 ? 1 : CampaignDifficulty());
            // Armies that did not fight also learn from the player's battle. With 1000 experience,
            // 4 starting units and 50 percent, x is 250 * 50 / 100 = 125 for each unit with Health
            // above 1.
            const int64_t x = static_cast<int64_t>(hs.ExperienceGained) / hs.StartCount *
                              DifficultyOptions[row].EnemyExperienceFromHero / 100;
            for (int32_t g = 1; g <= MapArmyCount; ++g) {
                if (g == s1.Owner || g == s2.Owner || MapArmy(g).Active == 0)
                    continue;
                for (int32_t s = 1; s <= MapArmy(g).UnitCount && s <= ArmySlots; ++s) {
                    TPersonage& u = ArmyUnit(g, s);
                    if (u.CurHits > 1) {
                        u.Experience = static_cast<int32_t>(u.Experience + x);
                        LevelUpArmyUnit(g, s, 0);
                    }
                }
            }
        }
        for (int32_t u = 1; u <= 12 && u <= hs.StartCount; ++u) {
            const TPersonage& unit = hs.Units[u - 1];
            const int32_t c = hs.SourceSlots[u - 1];
            // Values are stored by campaign slot, not battle slot. Dead units keep the zeros set
            // above.
            if (unit.Outcome != ocDead && c >= 1 && c <= 12) {
                BattleOutcome.ExpBySlot[c - 1] = unit.BattleExp;
                BattleOutcome.ValueBySlot[c - 1] = unit.SettleValue;
            }
        }
    }
    // The player's formation is left as it was set; only the other sides are arranged anew.
    for (int32_t k = 1; k <= 2; ++k)
        if (k != h)
            ArrangeArmyFormation(sides[k]->Owner, FormationOwn);
    if (win == 0) {
        BattleOutcome.TrophyGold = 0;
        BattleOutcome.TrophyItems.clear();
    } else {
        // The hero's army (0) is a field army too: beaten, it is marked defeated, which the result
        // window reads as a defeat.
        if (loserArmy >= 0 && loserArmy <= MapArmyCount)
            DestroyFieldArmy(loserArmy, winnerArmy);
        BattleOutcome.LoserResult = sides[lose]->SideResult;
        MarkRelationsChanged(winnerArmy);
        SettleTrophies(*sides[win], *sides[lose]);
    }
    // The attacker and fort value are read before the reset, because they are the two values that
    // outlive it.
    const int32_t previous = AssaultParameters.Attacker;
    const uint8_t fort = AssaultParameters.FortValue;
    AssaultParameters = TAssaultParameters();
    AssaultParameters.Attacker = -12345;
    AssaultParameters.LastAttacker = previous;
    AssaultParameters.FortValue = fort;
    // The player took no part here, so a notice reports that a garrison in one of the player's
    // buildings won.
    if (h == 0 && win > 0 && winnerArmy > MapArmyCount) {
        const int32_t building = winnerArmy - MapArmyCount;
        if (BuildingState(building).Owner == PlayerArmyIndex)
            QueueCaptureNotice(TCaptureNoticeKind::Defended, building, loserArmy, 0);
    }
    // This is the engine's result for side 1; a winner changed by the rules above shows in
    // winnerArmy and loserArmy, not here.
    return s1.SideResult;
}

} // namespace

void ApplyBattleSideToArmy(const TBattleArmy& side) {
    for (int32_t u = 1; u <= side.StartCount && u <= BattleSlotCount; ++u) {
        const int32_t c = side.SourceSlots[u - 1];
        if (c < 1 || c > ArmySlots)
            continue;
        const TPersonage& b = side.Units[u - 1];
        TPersonage& unit = ArmyUnit(side.Owner, c);
        unit.Experience += b.BattleExp;
        std::memcpy(&unit.Item[8], &b.Item[8], 3 * sizeof(int32_t)); // item slots 9..11 (792..803)
        if (b.Outcome == ocWounded || b.Outcome == ocKnockedOut || b.Outcome == ocDead) {
            unit.WoundTime = MapTime;
            // The difference must be added before Wounds is overwritten: going from 1 to 3 wounds
            // adds 2 to WoundsTaken.
            unit.WoundsTaken += b.Wounds - unit.Wounds;
            unit.Wounds = b.Wounds;
        }
        UpdateUnitValue(unit, TUnitValueEvent::AfterBattle);
        // Battle Health may exceed the campaign unit's own maximum, so it is capped at Stat[0].
        int32_t health = b.CurHits < unit.Stat[0] ? b.CurHits : unit.Stat[0];
        // A knocked-out unit survives, so it comes back with at least 1 Health.
        if (b.Outcome == ocKnockedOut && health == 0)
            health = 1;
        using B = TBonusType;
        if (unit.BonusSet.Has(Ord(B::Regeneration)) || unit.BonusSet.Has(Ord(B::pRegeneration)) ||
            unit.BonusSet.Has(Ord(B::bRegeneration)))
            health = unit.Stat[0];
        unit.CurHits = static_cast<int16_t>(health);
    }
    UpdateArmySummary(side.Owner);
}

std::vector<TTrophyEntry> BuildTrophyList(const TBattleArmy& side, bool fallenOnly) {
    const int32_t a = side.Owner;
    const TMapArmy& m = MapArmy(a);
    std::vector<TTrophyEntry> list(1);
    list.reserve(static_cast<size_t>(m.BagCount > 0 ? m.BagCount : 0) + 169);
    const TIntArray& bag = ArmyBag(a);
    for (int32_t k = 1; k <= m.BagCount && static_cast<size_t>(k) < bag.size(); ++k)
        if (bag[static_cast<size_t>(k)] > 0)
            AddTrophy(list, bag[static_cast<size_t>(k)]);
    for (int32_t u = 1; u <= side.StartCount && u <= BattleSlotCount; ++u) {
        const int32_t c = side.SourceSlots[u - 1];
        if (c < 1 || c > ArmySlots || (fallenOnly && !IsFallen(side.Units[u - 1])))
            continue;
        // Items come from the campaign unit, so slots 9..11 count as the battle left them only if
        // ApplyBattleSideToArmy ran first.
        const TPersonage& unit = ArmyUnit(a, c);
        for (int32_t j = 0; j < 14; ++j)
            if (unit.Item[j] > 0)
                AddTrophy(list, unit.Item[j]);
    }
    // Selection sort by rising Cost over entries 1 and up; entry 0 stays in place for the
    // averages.
    for (size_t j = 1; j + 1 < list.size(); ++j) {
        size_t p = j;
        for (size_t k = j + 1; k < list.size(); ++k)
            if (list[k].Cost < list[p].Cost)
                p = k;
        std::swap(list[j], list[p]);
    }
    // Averages are weighted by Count and leave potions out. Two swords of Cost 100 and a ring of
    // Cost 400 give Cost 600 / 3 = 200 and Worth 1400 / 3 = 466. With nothing to count both are 0,
    // so no Worth falls below them.
    int64_t cost = 0, worth = 0, count = 0;
    for (size_t k = 1; k < list.size(); ++k) {
        const TItems* item = ItemOf(list[k].Item);
        if (item != nullptr && item->MainType == Ord(TItemType::Potion))
            continue;
        cost += static_cast<int64_t>(list[k].Cost) * list[k].Count;
        worth += static_cast<int64_t>(list[k].Worth) * list[k].Count;
        count += list[k].Count;
    }
    list[0].Cost = count > 0 ? static_cast<int32_t>(cost / count) : 0;
    list[0].Worth = count > 0 ? static_cast<int32_t>(worth / count) : 0;
    return list;
}

uint8_t AI_GetBattleResult(TBattleState& battle, bool) {
    auto sides = std::make_unique<TBattleArmy[]>(2);
    // SettleBattle fills these by reference, so a fault report can name the armies if the fault
    // came after they were found.
    int32_t winner = -1, loser = -1;
    const int32_t result = GuardCampaignAI(
        "AI_GetBattleResult", -1,
        [&] {
            return "time " + GameDate() + ", army " + GetArmyLogName(winner) + " defeat " +
                   GetArmyLogName(loser);
        },
        [&] { return static_cast<int32_t>(SettleBattle(battle, sides[0], sides[1], winner, loser)); });
    // The oldest record is dropped before the new one is added, so the list does not grow past
    // SettledBattlesKept.
    if (SettledBattles.size() >= SettledBattlesKept)
        SettledBattles.erase(SettledBattles.begin());
    TSettledBattle& settled = SettledBattles.emplace_back();
    settled.Time = MapTime;
    for (int32_t k = 0; k < 2; ++k) {
        settled.Owner[k] = sides[k].Owner;
        settled.StartCount[k] = sides[k].StartCount;
        settled.SideResult[k] = sides[k].SideResult;
    }
    return result < 0 ? sides[0].SideResult : static_cast<uint8_t>(result);
}

void ResetBattleSidesCampaign() {
    BattleOutcome = TBattleOutcome();
    SettledBattles.clear();
}
