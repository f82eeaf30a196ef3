// The working state of one ChooseUnitAction call and its steps, shared by ai_decision.cpp and
// ai_decision_strike.cpp. Every map is a fixed array; the object lives on the caller's stack.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

namespace aidecide {

enum class TOrderResult { None, Done };
enum class TApproachResult { Strike, NoCell, Move };

struct TDecision {
    TBattleState& S;
    TBattleAction& A;
    int32_t Army;
    int32_t Slot;
    bool Veteran = false;
    int32_t Approach = 0;
    TIntCellMap Reach{};
    TIntCellMap Cut{};
    TByteCellMap Candidates{};
    TIntCellMap Gain{};
    TIntCellMap BestGain{};
    TIntCellMap Support{};
    TIntCellMap KillGain{};
    TIntCellMap PikeCount{};
    TIntCellMap Danger{};
    TIntCellMap Exchange{};
    TIntCellMap Final{};

    TDecision(TBattleState& state, TBattleAction& action);
    bool Run();

    TPersonage& Actor() const;
    bool PlayerSide() const;
    bool Insane() const;
    // A living enemy of the actor.
    bool Enemy(int32_t army, int32_t slot) const;
    void SetCode(uint8_t code);
    void SuggestUnlessOrdered();
    void WaitOrPass(bool clearStance);
    void EncodeStrike();
    bool FollowOrder(TOrderResult& result);
    bool OrderCellUsable(const TCellPos& cell) const;
    bool BuildMoveTo(const TCellPos& cell);
    void Move(const TCellPos& destination);

    // ai_decision_strike.cpp
    void ClearScores();
    TApproachResult MeleeApproach(TCellPos& chosen);
    bool ExchangeEstimate(TCellPos& chosen);
    void PlainEstimate(TCellPos& chosen);
    void StrikeInPlace();
    bool ExchangeStrike();
    void PlainStrike();
};

} // namespace aidecide
