// The rule constants of the battle, read from the section "DefaultRules" of Options_AI.ini, and the
// constant tables beside them.
//
// A battle copies the rules into its own state when it starts (TBattleState::Rules) and the rules code
// reads only that copy, so a battle fought on another thread shares nothing writable with the player's
// battle. BattleRules itself is written under the loader's lock; threads other than the main thread take
// their copy from LoadBattleRules' result.
#pragma once

#include <cstdint>

struct TBattleRules {
    uint8_t UseRetreat = 1;
    uint8_t FriendlyFear = 0;
    int32_t BattleEndTurn = 25;
    int32_t MinDamage = 5;
    int32_t MinManaCost = 5;
    // Items 1..6 of ExpCorrection, value x 10,000; reach them through ExpCorrectionItem.
    int64_t ExpCorrection[6] = {10000, 40000, 10000, 10000, 10000, 10000};
    // BadWound x 10,000, stored negated.
    int64_t BadWound = -2500;

    // Item 1..6 of ExpCorrection; throws EBattleError outside.
    int64_t ExpCorrectionItem(int32_t item) const;
};

// The rules as the last load left them; the built-in values before the first.
extern TBattleRules BattleRules;
// Never set: kept for the readers that test it.
extern uint8_t RulesLoaded;

// Resolves "Options_AI.ini" in the configuration folders (mod first). When there is no such file the
// rules keep their values. Otherwise the keys of "DefaultRules" replace them, a missing key (or a missing
// section) giving its default. The values read are kept while the resolved file keeps its path, size and
// time. Returns a copy of the rules as they now stand.
TBattleRules LoadBattleRules();

// The battle AI's divisors, entries 1..15: 1, 3, 5, 8, 11, 14, 18, 22, 26, 31, 35, 41, 46, 51, 57.
int32_t AIDivisor(int32_t index);

// Test support: the built-in rules and an empty loader cache.
void ResetBattleRules();
