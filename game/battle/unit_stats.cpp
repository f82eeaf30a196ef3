// RecalcUnitStats: the 21 steps, each a small function over one work record, run in order by
// RecalcUnitStats at the end of this file.
#include "game/battle/unit_stats.h"

#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"
#include "game/battle/campaign_seam.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/core/items.h"

#include <cmath>
#include <cstring>

namespace {

using B = TBonusType;

constexpr int32_t TrialSlot = 5; // the sixth effect slot, 0-based

struct TEffectSlot {
    int32_t Spell = 0;
    int32_t Value = 0;
    int32_t Power = 0;
};

// Everything one recomputation works on.
struct TStatsWork {
    TBattleState& S;
    int32_t Army;
    int32_t Slot;
    TPersonage& U;
    bool Trial;
    bool Friendly;
    int32_t TrialSpell;
    int16_t Block[16] = {}; // the result's sixteen values; P(c) works on the first eight
    int64_t P[9] = {};      // P[1..8] during the arithmetic
    ByteSet<26> Set;
    TEffectSlot Effects[6];
    bool EffectsAllowed = true;
    bool Frightened = false;
    bool RemoveCurses = false;
    bool RemoveBlessings = false;
    bool Exorcise = false;

    TStatsWork(TBattleState& state, int32_t army, int32_t slot, bool friendly, int32_t trialSpell)
        : S(state), Army(army), Slot(slot), U(state.Unit(army, slot)), Trial(trialSpell != 0),
          Friendly(friendly), TrialSpell(trialSpell) {}

    bool Has(B b) const { return Set.Has(Ord(b)); }
    void Add(B b) { Set.Include(Ord(b)); }
    TBattleArmy& Side() { return S.Army(Army); }
    TPersonage& Leader() { return S.Unit(Army, 1); }
    TPersonage& EnemyLeader() { return S.Unit(OtherSide(Army), 1); }
};

int64_t Percent(int64_t v, int64_t percent) {
    return v * percent / 100;
}

int64_t RoundScale(int64_t v, long double factor) {
    return RoundToInt64(static_cast<long double>(v) * factor);
}

bool Alive(const TPersonage& u) {
    return u.CurHits > 0;
}

int32_t UnitCountOf(const TBattleArmy& side) {
    return side.UnitCount < BattleSlotCount ? side.UnitCount : BattleSlotCount;
}

const TSpell* SpellOf(int32_t index) {
    return index > 0 ? Spells.Find(index) : nullptr;
}

// Steps 1 to 3.
void CollectEffects(TStatsWork& w) {
    for (int32_t k = 0; k < 5; ++k)
        w.Effects[k] = {w.U.RunningEffects[k][0], w.U.RunningEffects[k][1], w.U.RunningEffects[k][2]};
    w.Effects[TrialSlot] = {};
}

void StartFromNatural(TStatsWork& w) {
    w.U.WorkingHealth = w.U.CurHits;
    ReadParamBlock(w.U, TParamBlock::Natural, w.Block);
    for (int32_t c = 1; c <= 8; ++c)
        w.P[c] = w.Block[c - 1];
    w.Set = w.U.NaturalBonuses;
}

// Step 4.
void AssaultFortification(TStatsWork& w) {
    int32_t v = AssaultParameters.FortValue;
    if (w.Side().Owner == AssaultParameters.LastAttacker || v == 0 ||
        HasBonus(w.EnemyLeader(), B::tSiegesMaster))
        return;
    w.P[prDefense] += v;
    w.P[prProtect] += v;
    w.U.CastleDefenseLevel = static_cast<uint8_t>(v);
    w.Add(B::eCastleDefense);
}

// Step 5.
void LeaderDownEndsCommand(TStatsWork& w) {
    if (w.Leader().CurHits <= 0)
        w.U.CommandedFlag = 0;
}

// Step 6.
void UsedItems(TStatsWork& w) {
    long double f = HasBonus(w.Leader(), B::tAlchemy) ? 1.0L + BV(B::tAlchemy) / 100.0L : 1.0L;
    int32_t count = w.U.UsedItemsCount < 0 ? 0 : w.U.UsedItemsCount > 4 ? 4 : w.U.UsedItemsCount;
    for (int32_t i = 0; i < count; ++i) {
        const TItems* item = w.U.UsedItems[i] > 0 ? Items.Find(w.U.UsedItems[i]) : nullptr;
        if (item == nullptr)
            continue;
        for (int32_t c = 1; c <= 8; ++c) {
            size_t k = static_cast<size_t>(c - 1);
            if (item->Max[k] != 0)
                w.P[c] = std::llabs(RoundScale(item->Max[k], f));
            w.P[c] += RoundScale(item->Abs[k], f);
            w.P[c] = RoundScale(w.P[c], 1.0L + item->Prc[k] * f / 100.0L);
            if (item->Bns[k] != 0 && item->Bns[k] <= 207)
                w.Set.Include(item->Bns[k]);
        }
    }
}

// Step 7.
void EffectsAllowed(TStatsWork& w) {
    const TSpell* trial = w.TrialSpell > 0 ? SpellOf(w.TrialSpell) : nullptr;
    if (trial != nullptr)
        for (uint8_t kind : trial->Effect)
            if (kind == Ord(TSpellEffect::eRemoveCurse))
                w.EffectsAllowed = false;
}

// Step 8: place and time.
void Traveler(TStatsWork& w) {
    if (w.Has(B::tTraveler) && w.S.ArenaKind >= 8 && w.S.ArenaKind <= 11)
        w.P[prInitiative] += BV(B::tTraveler);
}

void Darkness(TStatsWork& w) {
    if (w.S.DayKind < 7 || w.S.DayKind > 9)
        return;
    for (B b : {B::NightFight, B::pNightFight, B::bUndead, B::bVampire, B::bClaws, B::bPaw})
        if (w.Has(b))
            return;
    int64_t d = BV(B::eDarkness);
    w.Add(B::eDarkness);
    w.P[prInitiative] = Percent(w.P[prInitiative], 100 - 6 * d);
    w.P[prAttackShot] = Percent(w.P[prAttackShot], 100 - 3 * d);
    w.P[prWill] -= RoundToInt64(static_cast<long double>(d) / 3.0L);
}

void Ambush(TStatsWork& w) {
    bool ambusher = HasBonus(w.U, B::Ambush) || HasBonus(w.U, B::pAmbush);
    if (w.S.CurTurn != 0 || !ambusher || w.S.ArenaKind < 8 || w.S.ArenaKind > 10 || w.U.ActionsLeft <= 0)
        return;
    for (int32_t c = prInitiative; c <= prMagicPower; ++c)
        w.P[c] = Percent(w.P[c], BV(B::pAmbush) + 100);
}

void LanceCharge(TStatsWork& w) {
    if (w.Has(B::bLance) && (w.U.MovedThisTurn > 0 || w.U.Engaged == 0))
        w.P[prAttackBlow] = RoundScale(w.P[prAttackBlow], (BV(B::bLance) + 100) / 100.0L);
}

void Guard(TStatsWork& w) {
    if (w.Has(B::pGuard) && (w.S.ArenaKind == 5 || w.S.ArenaKind == 7)) {
        w.P[prDefense] += BV(B::pGuard);
        w.P[prProtect] += BV(B::pGuard);
    }
}

void DamagedArmor(TStatsWork& w) {
    if (w.U.ArmorDamage <= 0)
        return;
    long double keep = static_cast<long double>(10000 - w.U.ArmorDamage) / 10000.0L;
    w.P[prDefense] = RoundScale(w.P[prDefense], keep);
    w.P[prProtect] = RoundScale(w.P[prProtect], keep);
    w.Add(B::eDamagedArmor);
}

void ReadyCrossbow(TStatsWork& w) {
    if (w.S.CurTurn == 0 && w.Has(B::tReadyCrossbow) && w.U.ActionsLeft > 0)
        w.P[prInitiative] += BV(B::tReadyCrossbow);
}

void FogView(TStatsWork& w) {
    if (w.U.MainAction == 13 && HasBonus(w.U, B::eFogView))
        w.P[prAttackShot] = Percent(w.P[prAttackShot], 100 - BV(B::eFogView));
}

void Poison(TStatsWork& w) {
    if (w.EffectsAllowed && w.U.PoisonMark != 0)
        w.Add(B::ePoison);
}

// Step 9: neighbours and leaders.
bool OtherUnitHolds(TStatsWork& w, B bonus) {
    const TBattleArmy& side = w.Side();
    for (int32_t k = 1; k <= UnitCountOf(side); ++k)
        if (k != w.Slot && HasBonus(side.Unit(k), bonus))
            return true;
    return false;
}

void Preacher(TStatsWork& w) {
    if (OtherUnitHolds(w, B::pPreacher)) {
        auto nature = static_cast<TNature>(w.U.Kind);
        bool soldier = nature == TNature::Recruit || nature == TNature::Military ||
                       nature == TNature::Leader || nature == TNature::Hero;
        bool fighter = w.U.LevelUp == Ord(TAttackKind::Fight) || w.U.LevelUp == Ord(TAttackKind::Shoot);
        if (!w.Has(B::pPreacher) && !w.Has(B::pUngodly) && ((soldier && fighter) || w.Has(B::pNoble)))
            w.P[prWill] += BV(B::pPreacher);
        if (w.Has(B::pUngodly))
            w.P[prWill] -= BV(B::pPreacher);
    }
    if (OtherUnitHolds(w, B::pUngodly) && w.Has(B::pPreacher))
        w.P[prWill] -= BV(B::pUngodly);
}

void Commander(TStatsWork& w) {
    if (w.U.CommandedFlag == 0)
        return;
    w.P[prInitiative] += 2 * BV(B::tCommander);
    w.P[prWill] += BV(B::tCommander);
    w.Add(B::eCommander);
}

void Encouragement(TStatsWork& w) {
    TPersonage& leader = w.Leader();
    int64_t n = w.S.Side(w.Army).Kills;
    if (!HasBonus(leader, B::tEncouragement) || !Alive(leader) || w.Slot == 1 || n == 0)
        return;
    w.P[prInitiative] += BV(B::tEncouragement) * n;
    if (w.U.MainAction == 4)
        w.P[prAttackBlow] += BV(B::tEncouragement) * n;
    w.Add(B::eEncouragement);
}

void Cohesion(TStatsWork& w) {
    TPersonage& leader = w.Leader();
    int64_t n = w.U.CohesionLevel;
    if (!HasBonus(leader, B::tCohesion) || !Alive(leader) || n == 0)
        return;
    w.Add(B::eCohesion);
    if (w.U.MainAction == 4)
        w.P[prAttackBlow] += BV(B::tCohesion) * n;
    w.P[prDefense] += BV(B::tCohesion) * n;
}

// The friendly units on the six cells around the unit.
template <class F> void ForEachFriendAround(TStatsWork& w, F visit) {
    TCellPos from = UnitCell(w.U);
    if (!IsCellOnField(from.X, from.Y))
        return;
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (GetCellInDirection(w.S, from, d, c) && CellHasUnitOf(w.S, w.Army, c, 0, relOwn)) {
            int32_t v = GetIntMapCell(w.S.Field, c);
            visit(w.S.Unit(w.Army, v > 0 ? v : -v));
        }
    }
}

void RedneckAndNoble(TStatsWork& w) {
    if (!w.Has(B::pRedneck))
        return;
    const TBattleArmy& side = w.Side();
    int64_t count = 0;
    for (int32_t k = 1; k <= UnitCountOf(side); ++k)
        if (Alive(side.Unit(k)) && HasBonus(side.Unit(k), B::pRedneck))
            ++count;
    if (count > 4 && w.P[prAttackBlow] > 0)
        w.P[prAttackBlow] += count * BV(B::pRedneck);
    TUnitBattleRecord& record = w.S.Record(w.Army, w.Slot);
    ForEachFriendAround(w, [&](const TPersonage& f) {
        if (HasBonus(f, B::pNoble))
            record.NobleNearby = 1;
    });
    if (record.NobleNearby != 0) {
        w.P[prAttackBlow] = Percent(w.P[prAttackBlow], BV(B::pNoble) + 100);
        w.P[prInitiative] = Percent(w.P[prInitiative], BV(B::pNoble) + 100);
    }
}

void Rage(TStatsWork& w) {
    if (w.Has(B::tRage) && w.U.RageLevel > 0) {
        w.P[prAttackBlow] += static_cast<int64_t>(w.U.RageLevel) * BV(B::tRage);
        w.Add(B::eRage);
    }
}

void Cover(TStatsWork& w) {
    ForEachFriendAround(w, [&](const TPersonage& f) {
        if (HasBonus(f, B::eCoverPos))
            w.P[prDefense] += Percent(f.Stat[prDefense - 1], BV(B::eCoverPos));
    });
}

// Step 10.
void Stun(TStatsWork& w) {
    if (!w.EffectsAllowed)
        return;
    B stun;
    switch (w.U.StunTurns) {
    case 1:
        stun = B::eStunedLight;
        break;
    case 2:
        stun = B::eStunedMedium;
        break;
    case 3:
        stun = B::eStunedHeavy;
        break;
    default:
        return;
    }
    w.Add(stun);
    int64_t p = BV(stun);
    if (p <= 0)
        return;
    for (int32_t c : {prInitiative, prAttackBlow, prAttackShot})
        w.P[c] = RoundScale(w.P[c], static_cast<long double>(10000 - p * 100) / 10000.0L);
}

// Step 11.
void Paralysis(TStatsWork& w) {
    if (w.EffectsAllowed && w.U.ParalysisTurns != 0)
        w.Add(B::eParalysation);
}

// Step 12.
void Stance(TStatsWork& w) {
    struct TStanceRow {
        B Stance;
        B Joins;
    };
    static constexpr TStanceRow Table[] = {
        {B::pCounterSpear, B::eCounterPos},  {B::pPowerfulStrike, B::eAttackPos},
        {B::tPowerfulPunch, B::eAttackPos},  {B::pAimedShot, B::eShootPos},
        {B::pPiercingShot, B::eWaitPos},     {B::pParry, B::eParryPos},
        {B::pCover, B::eCoverPos},           {B::pDefense, B::eDefensePos},
        {B::pMeditation, B::eManaPos},       {B::bMeditation, B::eManaPos},
        {B::tEnergyBursts, B::eManaBurnPos},
    };
    for (const TStanceRow& row : Table)
        if (w.U.ActiveStance == Ord(row.Stance)) {
            w.Add(row.Joins);
            if (row.Stance == B::pDefense)
                w.P[prDefense] += BV(B::eDefensePos);
        }
}

// Step 13.
void AttackStanceAndSuppression(TStatsWork& w) {
    if (w.Has(B::eAttackPos))
        w.P[prDefense] = Percent(w.P[prDefense], BV(B::eAttackPos));
    w.P[prWill] -= static_cast<int64_t>(BV(B::pSuppressionWill)) * w.U.SuppressionHits;
}

// Step 14.
void RemovalFlags(TStatsWork& w) {
    for (const TEffectSlot& e : w.Effects) {
        const TSpell* spell = SpellOf(e.Spell);
        if (spell == nullptr)
            continue;
        for (uint8_t kind : spell->Effect) {
            switch (static_cast<TSpellEffect>(kind)) {
            case TSpellEffect::eRemoveCurse:
                w.RemoveCurses = true;
                break;
            case TSpellEffect::eRemoveBless:
                w.RemoveBlessings = true;
                break;
            case TSpellEffect::eRemoveSpell:
                (w.Friendly ? w.RemoveCurses : w.RemoveBlessings) = true;
                break;
            case TSpellEffect::eExorcism:
                w.Exorcise = true;
                break;
            default:
                break;
            }
        }
    }
}

// Step 15.
bool SpellApplies(const TStatsWork& w, const TSpell& spell) {
    if (spell.CurseSpell && w.RemoveCurses)
        return false;
    if (spell.BlessSpell && w.RemoveBlessings)
        return false;
    if (w.Exorcise)
        for (uint8_t b : spell.EffectBonus)
            if (b == Ord(B::eDemoniac) || b == Ord(B::eEvilProtect) || b == Ord(B::eBloodyRage) ||
                b == Ord(B::eRevenge))
                return false;
    return true;
}

void ClampWorkingHealth(TStatsWork& w, int64_t value) {
    int64_t top = w.P[prHits] > 0 ? w.P[prHits] : 0;
    w.U.WorkingHealth = static_cast<int32_t>(value < 0 ? 0 : value > top ? top : value);
}

void StrikeCircle(TStatsWork& w, const TEffectSlot& e) {
    int32_t loss = static_cast<int32_t>(
        RoundToInt64((static_cast<long double>(e.Power) / 100.0L + 1.0L) * BV(B::eStrikeCircle)));
    int32_t enemy = OtherSide(w.Army);
    TCellPos own = UnitCell(w.U);
    const TBattleArmy& side = w.S.Army(enemy);
    for (int32_t k = 1; k <= UnitCountOf(side); ++k) {
        TPersonage& o = w.S.Unit(enemy, k);
        if (!Alive(o) || HexDistance(own, UnitCell(o)) != 1)
            continue;
        o.WorkingHealth = o.WorkingHealth > loss ? o.WorkingHealth - loss : 0;
    }
}

// The fall from the horse that eKnockOut shows: the values after SwitchWeapon, with the unit itself put
// back as it was (its horse kept, the charge count 0).
void KnockOut(TStatsWork& w) {
    TPersonage& u = w.U;
    int32_t lanceCharges = u.LanceCharges;
    int32_t items[14];
    std::memcpy(items, reinterpret_cast<const uint8_t*>(&u) + offsetof(TPersonage, Item), sizeof(items));
    int32_t wounds = u.Wounds;
    int16_t natural[16], current[16];
    ReadParamBlock(u, TParamBlock::Natural, natural);
    ReadParamBlock(u, TParamBlock::Current, current);
    int16_t health = u.CurHits;
    ByteSet<26> bonuses = u.BonusSet;
    ByteSet<26> naturalBonuses = u.NaturalBonuses;

    u.LanceCharges = 0;
    u.LanceChargeCount = 0;
    SwitchWeapon(w.S, w.Army, w.Slot, 0);
    ReadParamBlock(u, TParamBlock::Current, w.Block);
    for (int32_t c = 1; c <= 8; ++c)
        w.P[c] = w.Block[c - 1];
    u.WorkingHealth = u.CurHits;

    u.LanceCharges = lanceCharges;
    std::memcpy(reinterpret_cast<uint8_t*>(&u) + offsetof(TPersonage, Item), items, sizeof(items));
    u.Wounds = wounds;
    WriteParamBlock(u, TParamBlock::Natural, natural);
    WriteParamBlock(u, TParamBlock::Current, current);
    u.CurHits = health;
    u.BonusSet = bonuses;
    u.NaturalBonuses = naturalBonuses;
    u.LanceChargeCount = 0;
    u.Mounted = 1;
}

void ApplyEffectKind(TStatsWork& w, const TEffectSlot& e, const TSpell& spell, int32_t n, bool trialSlot) {
    auto kind = static_cast<TSpellEffect>(spell.Effect[static_cast<size_t>(n - 1)]);
    uint8_t bonus = spell.EffectBonus[static_cast<size_t>(n - 1)];
    auto v = [&](int32_t parameter) {
        return static_cast<int64_t>(
            SpellEffectValueFor(w.S, e.Spell, n, e.Power, e.Value, w.Army, w.Slot, parameter));
    };
    switch (kind) {
    case TSpellEffect::eHit: {
        int64_t change = v(prHits);
        if (trialSlot && w.P[prHits] != 0) {
            change = RoundToInt64(static_cast<long double>(w.U.WorkingHealth) * change / w.P[prHits]);
            w.U.WorkingHealth = static_cast<int32_t>(w.U.WorkingHealth + change);
        } else if (trialSlot) {
            w.U.WorkingHealth = static_cast<int32_t>(w.U.WorkingHealth + change);
        }
        w.P[prHits] += change;
        break;
    }
    case TSpellEffect::eCure:
    case TSpellEffect::eDamage:
        if (bonus == Ord(B::eStrikeCircle)) {
            StrikeCircle(w, e);
        } else {
            int64_t change = v(0);
            if (kind == TSpellEffect::eCure && change < 0)
                change = 0;
            if (trialSlot)
                ClampWorkingHealth(w, w.U.WorkingHealth + change);
        }
        break;
    case TSpellEffect::eWillLifeSteal: {
        int64_t change = v(0);
        if (trialSlot && change < 0)
            ClampWorkingHealth(w, w.U.WorkingHealth + change);
        break;
    }
    case TSpellEffect::eInitiative:
        w.P[prInitiative] += v(prInitiative);
        break;
    case TSpellEffect::eAttack:
        w.P[prAttackBlow] += v(prAttackBlow);
        w.P[prAttackShot] += v(prAttackShot);
        break;
    case TSpellEffect::eAttackBlow:
        w.P[prAttackBlow] += v(prAttackBlow);
        break;
    case TSpellEffect::eAttackShot:
        w.P[prAttackShot] += v(prAttackShot);
        break;
    case TSpellEffect::eDefenseAll:
        w.P[prDefense] += v(prDefense);
        w.P[prProtect] += v(prProtect);
        break;
    case TSpellEffect::eDefense:
        w.P[prDefense] += v(prDefense);
        break;
    case TSpellEffect::eProtect:
        w.P[prProtect] += v(prProtect);
        break;
    case TSpellEffect::eMagicPower:
        w.P[prMagicPower] += v(prMagicPower);
        break;
    case TSpellEffect::eWill:
        w.P[prWill] += v(prWill);
        break;
    case TSpellEffect::eTotal:
        for (int32_t c = prHits; c <= prWill; ++c)
            w.P[c] += v(c);
        break;
    case TSpellEffect::eKnockOut:
        KnockOut(w);
        break;
    default:
        break;
    }
}

void ApplyTrialBonus(TStatsWork& w, const TEffectSlot& e, uint8_t bonus) {
    if (bonus == Ord(B::eWillLost)) {
        if (w.P[prWill] < 0)
            w.U.WorkingHealth = static_cast<int32_t>(std::max<int64_t>(0, w.U.WorkingHealth + w.P[prWill]));
    } else if (bonus == Ord(B::eRust)) {
        int64_t f = EffectStrengthFactor(w.S, w.Army, w.Slot, B::eRust);
        long double cut = static_cast<long double>(f) *
                          ((static_cast<long double>(e.Power) / 100.0L + 1.0L) * BV(B::eRust)) / 100.0L;
        long double keep = (10000.0L - cut) / 10000.0L;
        w.P[prDefense] = RoundScale(w.P[prDefense], keep);
        w.P[prProtect] = RoundScale(w.P[prProtect], keep);
    } else if (bonus == Ord(B::eInvalid)) {
        w.P[prHits] =
            RoundScale(w.P[prHits], std::pow(1.0L - BV(B::eInvalid) / 100.0L, w.U.InvalidTurns + 1));
        if (w.U.WorkingHealth > w.P[prHits])
            w.U.WorkingHealth = static_cast<int32_t>(w.P[prHits]);
    }
}

void ApplyEffects(TStatsWork& w) {
    for (int32_t k = 0; k < 6; ++k) {
        const TEffectSlot& e = w.Effects[k];
        const TSpell* spell = SpellOf(e.Spell);
        if (spell == nullptr || !SpellApplies(w, *spell))
            continue;
        bool trialSlot = k == TrialSlot;
        for (int32_t n = 1; n <= 3; ++n) {
            if (spell->Effect[static_cast<size_t>(n - 1)] == Ord(TSpellEffect::eNone))
                continue;
            uint8_t bonus = spell->EffectBonus[static_cast<size_t>(n - 1)];
            if (bonus == Ord(B::eFear))
                w.Frightened = true;
            else if (bonus != Ord(B::NoBonus))
                w.Set.Include(bonus);
            ApplyEffectKind(w, e, *spell, n, trialSlot);
            if (trialSlot)
                ApplyTrialBonus(w, e, bonus);
        }
    }
}

// Step 16.
void Fear(TStatsWork& w) {
    if (!w.EffectsAllowed || (w.U.FearTurns <= 0 && !w.Frightened))
        return;
    for (B b : {B::Fearless, B::eCourage, B::pFearless, B::bUndead})
        if (w.Has(b))
            return;
    w.Add(B::eFear);
    int64_t f = BV(B::eFear);
    for (int32_t c = prInitiative; c <= prMagicPower; ++c)
        w.P[c] = Percent(w.P[c], 100 - 6 * f);
    w.P[prWill] -= f;
    if (!w.Trial && w.U.CurMana > w.P[prMagicPower])
        w.U.CurMana = SaturateToInt16(w.P[prMagicPower]);
}

// Step 17.
void Invalidity(TStatsWork& w) {
    if (w.U.InvalidTurns == 0)
        return;
    w.P[prHits] = RoundScale(w.P[prHits], std::pow(1.0L - BV(B::eInvalid) / 100.0L, w.U.InvalidTurns));
    if (!w.Trial && w.U.CurHits > w.P[prHits])
        w.U.CurHits = SaturateToInt16(w.P[prHits]);
}

// Step 18.
void WillTraits(TStatsWork& w) {
    bool god = w.Has(B::pGodWarrior);
    if (w.Has(B::eWillDefense) || god) {
        w.P[prDefense] += w.P[prWill];
        w.P[prProtect] += w.P[prWill];
    }
    if (w.Has(B::eWillAttack) || god) {
        if (w.P[prAttackBlow] > 0)
            w.P[prAttackBlow] += w.P[prWill];
        if (w.P[prAttackShot] > 0)
            w.P[prAttackShot] += w.P[prWill];
    }
}

// Steps 19 and 20.
void Floors(TStatsWork& w) {
    w.P[prInitiative] = std::max<int64_t>(w.P[prInitiative], 1);
    w.P[prDefense] = std::max<int64_t>(w.P[prDefense], 0);
    w.P[prProtect] = std::max<int64_t>(w.P[prProtect], 0);
}

void CureMove(TStatsWork& w) {
    if (w.U.CureMoveFlag != 0)
        w.P[prInitiative] = w.S.ActorInitiative;
}

// Step 21.
void Finish(TStatsWork& w) {
    for (int32_t c = 1; c <= 8; ++c)
        w.Block[c - 1] = SaturateToInt16(w.P[c]);
    if (w.Trial) {
        if (w.U.WorkingHealth > w.Block[0])
            w.U.WorkingHealth = w.Block[0];
        WriteParamBlock(w.U, TParamBlock::Active, w.Block);
        w.U.ActiveBonuses = w.Set;
        w.S.ActingArmy = w.Army;
        w.S.ActingUnit = w.Slot;
        return;
    }
    WriteParamBlock(w.U, TParamBlock::Current, w.Block);
    w.U.BonusSet = w.Set;
    if (w.U.CurHits > w.Block[0])
        w.U.CurHits = w.Block[0];
    CopyParamBlock(w.U, TParamBlock::Active, TParamBlock::Current);
    w.U.ActiveBonuses = w.U.BonusSet;
}

} // namespace

void RecalcUnitStats(TBattleState& state, int32_t army, int32_t unit, bool friendly, int32_t power,
                     int32_t slotValue, int32_t trialSpell) {
    TStatsWork w(state, army, unit, friendly, trialSpell);
    state.ActingArmy = 0;
    state.ActingUnit = 0;

    CollectEffects(w);
    if (trialSpell > 0)
        w.Effects[TrialSlot] = {trialSpell, slotValue, power};
    StartFromNatural(w);
    AssaultFortification(w);
    LeaderDownEndsCommand(w);
    UsedItems(w);
    EffectsAllowed(w);
    Traveler(w);
    Darkness(w);
    Ambush(w);
    LanceCharge(w);
    Guard(w);
    DamagedArmor(w);
    ReadyCrossbow(w);
    FogView(w);
    Poison(w);
    Preacher(w);
    Commander(w);
    Encouragement(w);
    Cohesion(w);
    RedneckAndNoble(w);
    Rage(w);
    Cover(w);
    Stun(w);
    Paralysis(w);
    Stance(w);
    AttackStanceAndSuppression(w);
    RemovalFlags(w);
    ApplyEffects(w);
    Fear(w);
    Invalidity(w);
    WillTraits(w);
    Floors(w);
    CureMove(w);
    Finish(w);
}
