// A scripted stand-in for starting and settling battles as the campaign calls them (CampaignBattle): the
// start copies the two sides into the state, the settlement hands them back with the chosen side results
// and, per battle slot, outcome, battle experience and health. Counts the calls.
#pragma once

#include <cstdint>
#include <vector>

enum class TArenaKind : uint8_t; // game/battle/battle_state.h

namespace fakes {

struct TScriptedUnit {
    uint8_t Outcome = 0;
    int32_t BattleExp = 0;
    int32_t Health = -1; // -1 keeps the unit's health
};

struct TScriptedSide {
    uint8_t SideResult = 1;
    int32_t ExperienceGained = 0;
    std::vector<TScriptedUnit> Units; // battle slots 1.. in order; missing slots keep their values
};

struct TScriptedBattle {
    TScriptedSide Side1, Side2;
    uint8_t FastBattleDone = 0;
};

// Installs the fake into CampaignBattle; every battle gets script (the last one set).
void InstallCampaignBattleFake(const TScriptedBattle& script);
// The script of the next battles.
void SetBattleScript(const TScriptedBattle& script);
int32_t StartBattleCalls();
int32_t SettleBattleCalls();
// The arena kind and mode of the last start.
TArenaKind LastArenaKind();
uint8_t LastBattleMode();
// Counts and script emptied (CampaignBattle itself is reset by ResetBattleSidesCampaign).
void ResetCampaignBattleFake();

} // namespace fakes
