// Battle sides and battle results on the campaign side: a campaign army made into a battle side (the
// units that can fight, readied for battle, their cells by the army's formation, the side's experience
// and battle-AI settings, a garrison's assault values), and the settlement of a finished battle (units
// written back, the beaten field army destroyed, trophies and gold moved from the loser to the winner,
// BattleOutcome filled for the victory window).
//
// The battle itself is fought and measured by the battle engine (game/battle: StartBattle,
// SettleBattleResults).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TBattleArmy;
struct TBattleState;
struct TPersonage;

// The item number that stands for the gold in TrophyItems.
inline constexpr uint16_t GoldTrophyItem = 39321;

// The result of the last settled battle.
struct TBattleOutcome {
    int32_t TrophyGold = 0;
    std::vector<uint16_t> TrophyItems; // GoldTrophyItem first when TrophyGold > 0
    int32_t ExpBySlot[12] = {};        // the hero's units by campaign slot 1..12
    int32_t ValueBySlot[12] = {};
    uint8_t LoserResult = 0; // the beaten side's SideResult
};
extern TBattleOutcome BattleOutcome;

// One entry of a trophy list: entry 0 holds the averages (Cost, Worth) of the entries that are not potions.
struct TTrophyEntry {
    int32_t Item = 0, Cost = 0, Worth = 0, Count = 0, Score = 0;
};

// A battle the campaign settled (AI_GetBattleResult): when, the two sides' armies, their units at the
// start and their SideResults as the battle engine settled them.
struct TSettledBattle {
    int64_t Time = 0;
    int32_t Owner[2] = {};
    int32_t StartCount[2] = {};
    uint8_t SideResult[2] = {};
};
// The battles settled since a reader last emptied the list, oldest first; only the last
// SettledBattlesKept are kept, so that nobody has to read it.
inline constexpr size_t SettledBattlesKept = 64;
extern std::vector<TSettledBattle> SettledBattles;

// Fills side with army's units that can fight (Health above 1; wages paid, or the leader). second: the
// side that starts on the positive columns (the defender).
void PrepareBattleSide(int32_t army, bool second, TBattleArmy& side);
// A battle-ready copy of a campaign unit.
void PrepareBattleUnit(const TPersonage& unit, TPersonage& result);

// Settles a finished battle on the campaign side; returns side 1's SideResult. Faults are caught and
// reported ("Main AI Error"); the result is then side 1's SideResult as far as it was settled.
uint8_t AI_GetBattleResult(TBattleState& battle, bool flag);
// Writes a settled side's units back into its campaign army.
void ApplyBattleSideToArmy(const TBattleArmy& side);
// The trophy list of a side's army: its bag, then the items of the units behind battle slots
// 1..StartCount (fallenOnly: those yielded, knocked out or dead); sorted by Cost, entry 0 the averages.
std::vector<TTrophyEntry> BuildTrophyList(const TBattleArmy& side, bool fallenOnly);

// A battle between two computer armies fought out at once: sides prepared, the battle run in mode 2 on a
// private state and settled by AI_GetBattleResult. Returns side 1's SideResult.
uint8_t FightComputerBattle(int32_t attacker, int32_t defender);

// BattleOutcome and SettledBattles emptied.
void ResetBattleSidesCampaign();
