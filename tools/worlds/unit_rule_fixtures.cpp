/*
 * Builds small content tables in code so that unit rules can be run on known data. A RulesWorld
 * resets the content module when it is made and when it goes; between the two, items, types and
 * bonuses are added and NewUnit derives a unit from them. The tables lie outside the object, which
 * has no data of its own, so two worlds alive at once share them and the end of one empties them
 * for the other.
 */
#include "tools/worlds/unit_rule_fixtures.h"

#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <cstdio>

namespace {

// Weapon and armour kinds by their position in the weapon table.
int32_t PresencePosition(TBonusType kind) {
    // The index in this table is the result, so the order and the NoBonus gaps matter: bAxe gives
    // 1 and bHand gives 35.
    const TBonusType table[40] = {
        TBonusType::bSword,       TBonusType::bAxe,        TBonusType::bCrowbill,
        TBonusType::bMace,        TBonusType::bDagger,     TBonusType::bPole,
        TBonusType::bPitchfork,   TBonusType::bSpear,      TBonusType::bLongSword,
        TBonusType::bHalberd,     TBonusType::bHammer,     TBonusType::bPike,
        TBonusType::bLance,       TBonusType::bSpectral,   TBonusType::bSling,
        TBonusType::bBow,         TBonusType::bArbalet,    TBonusType::bGun,
        TBonusType::bCanon,       TBonusType::bStaff,      TBonusType::bWand,
        TBonusType::bBook,        TBonusType::NoBonus,     TBonusType::NoBonus,
        TBonusType::bSwordDagger, TBonusType::bAxeDagger,  TBonusType::bCrowbillDagger,
        TBonusType::bMaceDagger,  TBonusType::bClothes,    TBonusType::bLightArmor,
        TBonusType::bMediumArmor, TBonusType::bHeavyArmor, TBonusType::NoBonus,
        TBonusType::NoBonus,      TBonusType::NoBonus,     TBonusType::bHand,
        TBonusType::bClaws,       TBonusType::bPaw,        TBonusType::NoBonus,
        TBonusType::NoBonus,
    };
    // NoBonus only fills gaps and must not match one, so asking for it gives -1, as does a kind
    // that is not in the table.
    for (int32_t i = 0; i < 40; ++i)
        if (table[i] == kind && kind != TBonusType::NoBonus)
            return i;
    return -1;
}

} // namespace

RulesWorld::RulesWorld() {
    ResetContentModule();
}

RulesWorld::~RulesWorld() {
    ResetContentModule();
}

int32_t RulesWorld::AddItem(TItemType type, const std::function<void(TItems&)>& setup) {
    // Counted up before use, so with a count of 0 the first item gets number 1 and entry 0 is left
    // alone. AddType numbers its types the same way.
    int32_t n = ++ItemCount;
    TItems& item = Items[n];
    item = TItems{};
    item.MainType = Ord(type);
    item.Unique = 1;
    item.EquipmentType = 1;
    char name[24];
    std::snprintf(name, sizeof(name), "item%d", n);
    item.Name = name;
    // Runs after the defaults so that the caller can override them. The test is needed because
    // calling an empty std::function throws.
    if (setup)
        setup(item);
    return n;
}

int32_t RulesWorld::AddType(const std::function<void(TPersonage&)>& setup) {
    int32_t s = ++UnitTypeCount;
    TPersonage& t = UnitTypes[s];
    t = TPersonage{};
    t.id = s;
    t.Index = s;
    char name[24];
    std::snprintf(name, sizeof(name), "Type%d", s);
    t.Name = name;
    t.ShortName = name;
    t.Kind = Ord(TNature::Military);
    t.Nature = Ord(TNature::People);
    t.WeaponSkill[0] = Ord(TWeaponSkill::AllOneHand);
    t.Armor = Ord(TArmourKind::HeavyArmor);
    t.Shield = Ord(TShieldKind::Shield);
    t.EquipmentType = 1;
    t.StrengthMultipler = 100;
    t.StartExpirience = 15;
    t.LevelMultipler = 150;
    t.WoundLimit = 4;
    // Starting values for BaseStat by index; a setup that depends on exact results should set its
    // own.
    const int16_t base[8] = {20, 10, 8, 0, 0, 3, 2, 5};
    for (int32_t k = 0; k < 8; ++k)
        t.BaseStat[k] = base[k];
    t.GrowthWhole[0] = 2;
    t.GrowthTenths[2] = 5;
    t.ModelHandle = -1;
    t.ModelHandle2 = -1;
    if (setup)
        setup(t);
    return s;
}

void RulesWorld::SetBonus(TBonusType kind, int32_t value) {
    BonusValues[Ord(kind)] = value;
    // The value is stored for whatever kind is given, the presence entry only for kinds with a
    // position. That entry holds the kind's own ordinal, not a plain 1.
    int32_t position = PresencePosition(kind);
    if (position >= 0)
        BonusPresenceFlags[static_cast<size_t>(position)] = Ord(kind);
}

TPersonage RulesWorld::NewUnit(int32_t type, int32_t level) {
    // A copy, so the recalculation leaves the type's record as it was. The level is set before
    // RecalcUnit runs, and whatever that call puts into displaced is dropped on return.
    TPersonage unit = UnitTypes[type];
    unit.CurLevel = level;
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, 0, displaced);
    return unit;
}
