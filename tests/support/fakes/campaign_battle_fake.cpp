#include "tests/support/fakes/campaign_battle_fake.h"

#include "game/battle/battle_state.h"
#include "game/campaign/battle_sides_campaign.h"

namespace fakes {
namespace {

TScriptedBattle script;
int32_t starts = 0, settles = 0;
TArenaKind lastArena = TArenaKind::None;
uint8_t lastMode = 0;

void Apply(const TScriptedSide& s, TBattleArmy& side) {
    side.SideResult = s.SideResult;
    side.ExperienceGained = s.ExperienceGained;
    for (size_t k = 0; k < s.Units.size() && k < static_cast<size_t>(BattleSlotCount); ++k) {
        TPersonage& u = side.Units[k];
        u.Outcome = s.Units[k].Outcome;
        u.BattleExp = s.Units[k].BattleExp;
        if (s.Units[k].Health >= 0)
            u.CurHits = static_cast<int16_t>(s.Units[k].Health);
    }
}

void Start(TBattleState& state, const TBattleArmy& side1, const TBattleArmy& side2, TArenaKind arenaKind,
           uint8_t, uint8_t mode) {
    ++starts;
    lastArena = arenaKind;
    lastMode = mode;
    state.Armies[0] = side1;
    state.Armies[1] = side2;
    state.FastBattleDone = script.FastBattleDone;
}

void Settle(TBattleState& state, TBattleArmy& side1, TBattleArmy& side2) {
    ++settles;
    side1 = state.Armies[0];
    side2 = state.Armies[1];
    Apply(script.Side1, side1);
    Apply(script.Side2, side2);
}

} // namespace

void InstallCampaignBattleFake(const TScriptedBattle& s) {
    script = s;
    CampaignBattle.StartBattle = Start;
    CampaignBattle.SettleBattleResults = Settle;
}

void SetBattleScript(const TScriptedBattle& s) {
    script = s;
}

int32_t StartBattleCalls() {
    return starts;
}

int32_t SettleBattleCalls() {
    return settles;
}

TArenaKind LastArenaKind() {
    return lastArena;
}

uint8_t LastBattleMode() {
    return lastMode;
}

void ResetCampaignBattleFake() {
    script = TScriptedBattle();
    starts = settles = 0;
    lastArena = TArenaKind::None;
    lastMode = 0;
}

} // namespace fakes
