// ChooseBeltItem: whether a potion of the belt is worth drinking now (a heal that saves the unit, or a
// lasting gain at the start of the battle that exceeds what the unit is worth).
#include "game/battle/ai_decision.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/combat_resolution.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"

#include <algorithm>

namespace {

using namespace aidecide;

// The potion of belt entry 1..BeltCount (item slots Item[9], Item[10]), or nullptr.
const TItems* BeltPotion(const TPersonage& u, int32_t entry) {
    // No more than four belt entries are read, even if BeltCount is larger.
    if (entry < 1 || entry > std::min<int32_t>(u.BeltCount, 4))
        return nullptr;
    // The belt stores a reference, not an item number: 1 leads to array index 8 and 2 to index 9.
    // Any other value counts as an empty entry.
    int32_t k = u.Belt[entry - 1];
    if (k < 1 || k > 2 || u.Item[7 + k] <= 0)
        return nullptr;
    const TItems* item = Items.Find(u.Item[7 + k]);
    return item != nullptr && item->MainType == Ord(TItemType::Potion) ? item : nullptr;
}

bool HasAttackBonus(const TItems& p, B bonus) {
    return p.Bns[2] == Ord(bonus) || p.Bns[3] == Ord(bonus);
}

// Places whose spell number is not found in the table are passed over, so one usable mass spell is
// enough.
bool HasMassSpell(const TPersonage& u) {
    for (int32_t w = 0; w < 7; ++w)
        if (u.SpellBook[w][0] > 0) {
            const TSpell* sp = Spells.Find(u.SpellBook[w][0]);
            if (sp != nullptr && sp->MassEffect)
                return true;
        }
    return false;
}

// The score of one potion (32-bit floating point, as the rules have it).
float PotionScore(TBattleState& s, int32_t army, int32_t slot, const TItems& p, float a) {
    const TPersonage& u = s.Unit(army, slot);
    const TUnitEvaluation& e = u.CurrentEvaluation;
    float worth = static_cast<float>(e.Worth) / 10000.0f;
    int32_t health = GetUnitHealth(s, army, slot);
    float score = 0;
    float heal = static_cast<float>(p.dHit) * a;
    // Healing counts only if it turns death into survival. With health 20 and threat 30, a heal of
    // 15 reaches 35 and passes, while a heal of 8 reaches 28 and does not.
    if (heal > 0 && health < e.ReachThreat && static_cast<float>(e.ReachThreat) < health + heal) {
        float missing = static_cast<float>(CurrentParam(u, prHits) - health);
        // Healing beyond the unit's full hits is worth nothing. With 12 hits missing, heal 15 and
        // worth 5, the score is 12 - 2.5 = 9.5.
        score = std::min(heal, missing) - worth / 2;
        if (u.MainAction == acMelee && e.KillCount != 0) {
            // The potion is dropped if the unit would outlive the melee threat with one attacker
            // fewer. A threat of 30 from 3 attackers leaves 10 x 2 = 20, which health 21 survives.
            // Testing the count first also prevents a division by zero.
            if (e.ReachMeleeCount < 2 ||
                (e.ReachMeleeThreat / e.ReachMeleeCount) * (e.ReachMeleeCount - 1) < health)
                score = 0;
        } else if (u.MainAction == acAbilityCell && HasMassSpell(u) &&
                   static_cast<float>(ComputeActionDamage(s, army, slot, army, slot, cdMassHealing)) >
                       score) {
            score = 0;
        }
    }
    // This excludes the healing case above, which needs the threat to be larger than health. When
    // both are equal, neither part scores.
    if (e.ReachThreat < health) {
        float blow = p.Abs[prAttackBlow - 1] * a;
        float shot = p.Abs[prAttackShot - 1] * a;
        float def = p.Abs[prDefense - 1] * a;
        float prot = p.Abs[prProtect - 1] * a;
        float l1 = static_cast<float>(s.ExpectedTurns - 1);
        // Unlike the gains below, this one is open on later turns too, and shrinks as CurTurn
        // rises.
        if (e.FacesUnhurtable != 0 && HasAttackBonus(p, B::BlessedWeapon))
            score += static_cast<float>(s.ExpectedTurns - 1 - s.CurTurn) *
                     static_cast<float>(BV(B::BlessedWeapon));
        // Lasting gains add up over the expected turns after the first, less the unit's worth.
        // With 6 expected turns, a blow gain of 2 and worth 4, that is 5 x 2 - 4 = 6.
        if (s.CurTurn == 0) {
            if (u.MainAction == acMelee && worth < l1 * blow)
                score = l1 * blow + score - worth;
            if (u.MainAction == acShoot) {
                if (worth < l1 * shot)
                    score = l1 * shot + score - worth;
                if (Holds(s, army, slot, B::eDarkness) && HasAttackBonus(p, B::NightFight))
                    score += 3 * l1 * static_cast<float>(BV(B::eDarkness)) * worth / 100 - worth;
            }
            // Protection leads when melee makes up at most half of the threat, otherwise defence
            // does. The leading gain alone must exceed the unit's worth; it then counts one and a
            // half times and the other is added once.
            if (2 * e.ReachMeleeThreat <= e.ReachThreat) {
                if (worth < l1 * prot)
                    score = l1 * (1.5f * prot + def) + score - worth;
            } else if (worth < l1 * def) {
                score = l1 * (1.5f * def + prot) + score - worth;
            }
        }
    }
    return score;
}

} // namespace

void ChooseBeltItem(TBattleState& state, TBattleAction& action) {
    int32_t army = action.Army;
    int32_t slot = action.Unit;
    const TPersonage& u = state.Unit(army, slot);
    if (state.Army(army).PlayerControlled != 0 || u.BeltCount <= 0 || u.MovedThisTurn != 0 ||
        IsInsane(state, army, slot))
        return;
    float a = 1;
    const TBattleArmy& side = state.Army(army);
    // The bonus is read from unit 1 but strengthens the potions of the whole army: a value of 50
    // makes the factor 1.5.
    if (side.UnitCount >= 1 && HasBonus(side.Unit(1), B::tAlchemy))
        a = 1 + static_cast<float>(BV(B::tAlchemy)) / 100;
    float best = 0;
    int32_t chosen = 0;
    for (int32_t w = 1; w <= std::min<int32_t>(u.BeltCount, 4); ++w) {
        const TItems* p = BeltPotion(u, w);
        if (p == nullptr)
            continue;
        float score = PotionScore(state, army, slot, *p, a);
        // Starting from 0 with a strict comparison means that a potion without a positive score is
        // not drunk, and that the earlier belt entry wins a tie.
        if (score > best) {
            best = score;
            chosen = w;
        }
    }
    if (chosen == 0)
        return;
    action.Code = acItem;
    // This is the belt place, 1 to 4, and not the item's number. If no potion is chosen, the
    // action is left untouched.
    action.Item = chosen;
    action.NothingToDo = 0;
}
