// ChooseStance: the first stance of the unit's list whose rule holds on the current evaluation.
#include "game/battle/ai_decision.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_maps.h"
#include "game/battle/combat_resolution.h"

#include <algorithm>

namespace {

using namespace aidecide;

// Holds the acting unit and its evaluation by reference, so it must not outlive the state it was
// built on. Health is taken once at construction and would go stale if the unit were hurt while
// the object is in use.
struct TStanceCheck {
    TBattleState& S;
    int32_t Army;
    int32_t Slot;
    const TPersonage& U;
    // E is bound through U, and members are initialised in the order they are declared, so it has
    // to stay below U.
    const TUnitEvaluation& E;
    int32_t Health;

    TStanceCheck(TBattleState& s, int32_t army, int32_t slot)
        : S(s), Army(army), Slot(slot), U(s.Unit(army, slot)), E(U.CurrentEvaluation),
          Health(GetUnitHealth(s, army, slot)) {}

    bool Enemy(int32_t army, int32_t slot) const { return IsLiving(S, army, slot) && army != Army; }

    // Calls f(army, slot) for the enemies on the six neighbours.
    template <class F> void ForNeighbourEnemies(F&& f) const {
        TCellPos own = UnitCell(U);
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos c;
            int32_t a = 0;
            int32_t sl = 0;
            if (GetCellInDirection(S, own, dir, c) && UnitOnCell(S, c, a, sl) && Enemy(a, sl))
                f(a, sl);
        }
    }
    template <class F> void ForEnemies(F&& f) const {
        ForEachLiving(S, [&](int32_t a, int32_t sl) {
            if (a != Army)
                f(a, sl);
        });
    }
    const TUnitEvaluation& Rec(int32_t army, int32_t slot) const {
        return S.Unit(army, slot).CurrentEvaluation;
    }
    int32_t HealthOf(int32_t army, int32_t slot) const { return GetUnitHealth(S, army, slot); }

    // Compares the share of defence lost by all neighbouring enemies with the best single hit on
    // one of them. Defences 20 and 30 at a bonus value of 50 give 10 + 15 = 25, which beats a hit
    // of 24. Without neighbours it is 0 > 0, so false.
    bool Quake() const {
        int64_t sum = 0;
        int32_t top = 0;
        ForNeighbourEnemies([&](int32_t a, int32_t sl) {
            sum += GetUnitParam(S, a, sl, prDefense) * BV(B::bQuake) / 100;
            top = std::max(top, ComputeActionDamage(S, Army, Slot, a, sl, cdTarget));
        });
        return sum > top;
    }
    bool CounterSpear() const {
        // If the threat that is not melee would kill the unit by itself, a stance that pays off by
        // countering is refused.
        if (E.ReachThreat - E.ReachMeleeThreat >= Health)
            return false;
        int64_t gain = 0;
        // The stance has to make up for the best strike, for the counters the unit would deal
        // anyway and for the threat of each enemy it could have killed. A tie goes to the stance.
        int64_t needed = E.BestStrike;
        ForEnemies([&](int32_t a, int32_t sl) {
            const TUnitEvaluation& r = Rec(a, sl);
            gain += static_cast<int64_t>(r.ActorStanceCounter) + r.LanceLoss;
            needed += r.ActorCounter;
            if (HealthOf(a, sl) < r.ActorStrike)
                needed += r.ThreatValue;
        });
        return gain >= needed;
    }
    bool PowerfulStrike(int32_t approach) const {
        int64_t bv = BV(B::eAttackPos);
        // Estimates the extra damage taken, by protection per attacker that is not melee and by
        // defence per melee attacker. Protection 10, defence 20 and bonus value 50 give 6 and 11;
        // one attacker of the first kind and two of the second make 28. The + 1 covers what the
        // division rounds off.
        int64_t r = (CurrentParam(U, prProtect) * bv / 100 + 1) * (E.ReachThreatCount - E.ReachMeleeCount) +
                    (CurrentParam(U, prDefense) * bv / 100 + 1) * E.ReachMeleeCount;
        if (E.ReachThreat + r >= Health)
            return false;
        // A lance is refused unless it can strike from where it stands. For other weapons
        // ChooseStance passes 0, so this test does not touch them.
        if (WeaponKind(U) == Ord(B::bLance) && approach > 0)
            return false;
        bool found = false;
        ForEnemies([&](int32_t a, int32_t sl) {
            const TUnitEvaluation& r2 = Rec(a, sl);
            // Enemies that the unit cannot hurt, or that the normal strike and the early threat
            // would finish together, are no reason for the stance.
            if (found || r2.ActorStrike <= 0 || r2.ActorStrike + r2.EarlyThreat >= HealthOf(a, sl))
                return;
            // The stronger strike must beat the best normal one plus the unit's own threat value.
            // Against a shooter the bar is lowered by that shooter's threat value.
            int64_t bar = static_cast<int64_t>(E.BestStrike) + E.ThreatValue;
            if (S.Unit(a, sl).MainAction == acShoot)
                bar -= r2.ThreatValue;
            found = ComputeActionDamage(S, Army, Slot, a, sl, cdAttackStance) > bar;
        });
        return found;
    }
    bool AimedShot() const {
        if (E.ReachThreat >= Health)
            return false;
        bool spoiled = false;
        int64_t floor = 4LL * U.ActionsPerTurn * S.Rules.MinDamage;
        ForEnemies([&](int32_t a, int32_t sl) {
            // Only enemies that the normal strike would kill can spoil the stance. One of them
            // does so if the aimed damage falls below both the best strike and the floor; reaching
            // either is enough.
            if (spoiled || HealthOf(a, sl) >= Rec(a, sl).ActorStrike)
                return;
            int32_t aimed = ComputeActionDamage(S, Army, Slot, a, sl, cdShootStance);
            spoiled = aimed < E.BestStrike && aimed < floor;
        });
        return !spoiled;
    }
    bool Parry() const {
        // True only if the stance makes the difference between death and survival. With melee
        // threat 40, bonus value 50 and health 25, the threat drops to 50 x 40 / 100 = 20.
        // Multiplying first keeps the percentage from being rounded away.
        return E.ReachMeleeThreat >= Health && (100 - BV(B::eParryPos)) * E.ReachMeleeThreat / 100 < Health;
    }
    bool Cover() const {
        int64_t c = CurrentParam(U, prDefense) * BV(B::eCoverPos) / 100;
        int64_t saved = 0;
        TCellPos own = UnitCell(U);
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos cell;
            int32_t a = 0;
            int32_t sl = 0;
            if (!GetCellInDirection(S, own, dir, cell) || !UnitOnCell(S, cell, a, sl) || a != Army ||
                !IsLiving(S, a, sl))
                continue;
            // A neighbour of the own army counts if the cover turns its death into survival:
            // health 20 and melee threat 24 from 2 attackers, with 3 less each, leaves 18. The
            // early and the full threat are tested separately, so the same unit can add its worth
            // twice.
            const TUnitEvaluation& f = Rec(a, sl);
            int32_t h = HealthOf(a, sl);
            if (f.EarlyMeleeThreat >= h && f.EarlyMeleeThreat - f.EarlyMeleeCount * c < h)
                saved += f.Worth;
            if (f.ReachMeleeThreat >= h && f.ReachMeleeThreat - f.ReachMeleeCount * c < h)
                saved += f.Worth;
        }
        // The units saved must be worth more together than the one giving cover.
        return saved > E.Worth;
    }
    // Chosen only when no enemy could be killed by the unit's strike and its best strike is below
    // the early threat against it.
    bool Defense() const {
        bool killable = false;
        ForEnemies(
            [&](int32_t a, int32_t sl) { killable = killable || HealthOf(a, sl) < Rec(a, sl).ActorStrike; });
        return !killable && E.BestStrike < E.EarlyThreat;
    }
    bool SuppressionWill() const {
        bool found = false;
        ForNeighbourEnemies([&](int32_t a, int32_t sl) {
            // A single neighbouring enemy whose will is below the bonus value is enough.
            found = found || CurrentParam(S.Unit(a, sl), prWill) < BV(B::pSuppressionWill);
        });
        return found;
    }
};

// Works on a map of its own and leaves the caller's maps alone. The answer is 666 when there is no
// approach, which PowerfulStrike refuses like any distance above 0.
int32_t ApproachDistance(const TBattleState& s, int32_t army, int32_t slot) {
    TIntCellMap map;
    BuildReachMap(s, army, slot, map);
    return ApproachMap(s, army, slot, false, map);
}

} // namespace

void ChooseStance(TBattleState& state, TBattleAction& action) {
    int32_t army = action.Army;
    int32_t slot = action.Unit;
    const TPersonage& u = state.Unit(army, slot);
    if (state.Army(army).PlayerControlled != 0 || u.MovedThisTurn != 0 ||
        state.Army(army).BattleAction == 0 || u.ActiveStance != 0 || u.StanceListCount <= 0 ||
        IsInsane(state, army, slot))
        return;
    TStanceCheck check(state, army, slot);
    int32_t count = std::min<int32_t>(u.StanceListCount, 6);
    // The order of the list is the priority: the first stance whose rule holds is taken and the
    // later ones are not tried.
    for (int32_t i = 1; i <= count; ++i) {
        bool take = false;
        switch (static_cast<B>(u.StanceList[i - 1])) {
        case B::bQuake:
            take = check.Quake();
            break;
        case B::pCounterSpear:
            take = check.CounterSpear();
            break;
        case B::pPowerfulStrike:
        case B::tPowerfulPunch:
            // The distance needs two map passes, so it is worked out for a lance alone.
            take = check.PowerfulStrike(WeaponKind(u) == Ord(B::bLance) ? ApproachDistance(state, army, slot)
                                                                        : 0);
            break;
        case B::pAimedShot:
            take = check.AimedShot();
            break;
        case B::pParry:
            take = check.Parry();
            break;
        case B::pCover:
            take = check.Cover();
            break;
        case B::pDefense:
            take = check.Defense();
            break;
        case B::pSuppressionWill:
            take = check.SuppressionWill();
            break;
        default:
            break;
        }
        if (take) {
            action.Code = acStance;
            // This is the place in the unit's list, counted from 1, and not the stance's own code.
            action.Stance = i;
            action.NothingToDo = 0;
            return;
        }
    }
}
