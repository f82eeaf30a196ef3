// Seeded battle sides: units made by the unit rules from content written in code.
#include "programs/battle_sides/battle_sides.h"

#include "engine/game_clock.h"
#include "engine/text.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using B = TBonusType;
using C = TSpellTarget;
using E = TSpellEffect;

// Spells of the fixtures.
enum : int32_t {
    // Indexes into Spells. They start at 1 because 0 marks an empty entry in the spell books of
    // MakeUnit.
    spBolt = 1,
    spCure = 2,
    spWeaken = 3,
    spSummon = 4,
    spGuard = 5,
    spShield = 6,
};
// The item table: potions, weapons, a shield and a horse.
enum : int32_t {
    // Indexes into Items, also from 1: DefineType zeroes a template, so a default item slot that
    // is not set stays 0 and names none of these.
    itHealing = 1,
    itMana = 2,
    itSword = 3,
    itSpear = 4,
    itPike = 5,
    itLance = 6,
    itBow = 7,
    itMace = 8,
    itDagger = 9,
    itShield = 10,
    itHorse = 11,
    itArrows = 12,
    itAxe = 13,
    itCrowbill = 14,
};
// Far above the types 1 to 8 of the sides, so a loop up to UnitTypeCount does not reach the ghost;
// DefineGhost sets the count back for this.
constexpr int32_t GhostType = 200;

// A small generator of the fixtures' own (the shared generator is left to the battle).
struct TFixtureRandom {
    uint32_t State;
    // The arithmetic wraps at 32 bits. Seed 0 starts from the added constant; a state of 0 would
    // stay 0 through every shift in Next.
    explicit TFixtureRandom(uint32_t seed) : State(seed * 2654435761u + 0x9E3779B9u) {}
    // A xorshift step. Each draw moves State on, so a draw added, removed or reordered anywhere
    // changes everything made after it from the same seed.
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Both ends are included: Range(3, 8) takes the remainder by 6, which is 0..5, and gives 3..8.
    // hi must not be below lo; with hi one less than lo the divisor would be 0.
    int32_t Range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
    }
    // Chance(40) holds for the draws 1..40 out of 1..100. It uses up one draw whether it holds or
    // not.
    bool Chance(int32_t percent) { return Range(1, 100) <= percent; }
};

// Grows the spell count to cover the index and resets the entry, so the caller sets only the
// fields that differ from the defaults. A second call for the same index discards the first
// definition.
TSpell& Spell(int32_t index) {
    if (SpellCount < index)
        SpellCount = index;
    Spells[index] = TSpell();
    return Spells[index];
}

// Effect and EffectB are filled place by place: the bolt has eDamage with -12 in place 0, the cure
// eCure with 10. Harm is written as a negative amount. Condition may use several places, as the
// cure does for a wounded ally.
void DefineSpells() {
    TSpell& bolt = Spell(spBolt);
    bolt.CostMana = 5;
    bolt.Time = 1;
    bolt.Effect = {Ord(E::eDamage), 0, 0};
    bolt.EffectB = {-12, 0, 0};
    bolt.Condition = {Ord(C::cEnemy), 0, 0};
    TSpell& cure = Spell(spCure);
    cure.CostMana = 4;
    cure.Time = 1;
    cure.Effect = {Ord(E::eCure), 0, 0};
    cure.EffectB = {10, 0, 0};
    cure.Condition = {Ord(C::cAlly), Ord(C::cWounded), 0};
    TSpell& weaken = Spell(spWeaken);
    weaken.CostMana = 6;
    weaken.Time = 2;
    weaken.Effect = {Ord(E::eDefense), 0, 0};
    weaken.EffectB = {-3, 0, 0};
    weaken.Condition = {Ord(C::cEnemy), 0, 0};
    TSpell& summon = Spell(spSummon);
    summon.CostMana = 10;
    summon.Time = 0;
    summon.Effect = {Ord(E::eSummonGhost), 0, 0};
    summon.Condition = {Ord(C::cEmpty), 0, 0};
    TSpell& guard = Spell(spGuard);
    guard.CostMana = 5;
    guard.Time = 2;
    guard.Effect = {Ord(E::eProtect), 0, 0};
    guard.EffectB = {3, 0, 0};
    guard.Condition = {Ord(C::cAlly), 0, 0};
    // Has no mana cost and no target condition, and stands in no spell book: BuildBattleSides
    // hands it to the battle as BattleShield.
    TSpell& shield = Spell(spShield);
    shield.Time = 2;
    shield.Effect = {Ord(E::eProtect), 0, 0};
    shield.EffectB = {4, 0, 0};
}

// Resets the entry like Spell does and returns it, so that a caller can add the item's stat bonus
// in the same statement.
TItems& DefineItem(int32_t index, TItemType type, int32_t heal = 0, int32_t mana = 0) {
    if (ItemCount < index)
        ItemCount = index;
    TItems& item = Items[index];
    item = TItems();
    item.MainType = Ord(type);
    item.Unique = 1; // an ordinary item any unit of its kind may carry
    item.Cost = 50;
    item.dHit = heal;
    item.dMana = mana;
    return item;
}

// The places used in Abs follow the column order of the table in DefineUnitTypes: 1 init, 2 blow,
// 3 shot, 5 def. The bow, for example, adds 3 to shot.
void DefineItems() {
    DefineItem(itHealing, TItemType::Potion, 20, 0);
    DefineItem(itMana, TItemType::Potion, 0, 15);
    DefineItem(itSword, TItemType::Sword).Abs[2] = 2;
    DefineItem(itSpear, TItemType::Spear).Abs[2] = 2;
    DefineItem(itPike, TItemType::Pike).Abs[2] = 3;
    DefineItem(itLance, TItemType::Lance).Abs[2] = 5;
    DefineItem(itBow, TItemType::Bow).Abs[3] = 3;
    DefineItem(itMace, TItemType::Mace).Abs[2] = 2;
    DefineItem(itDagger, TItemType::Dagger).Abs[1] = 1;
    TItems& shield = DefineItem(itShield, TItemType::Shield);
    shield.SubType = 1;
    shield.Abs[5] = 2;
    DefineItem(itHorse, TItemType::Horse).Abs[1] = 2;
    DefineItem(itArrows, TItemType::Arrow).Abs[3] = 1;
    DefineItem(itAxe, TItemType::Axe).Abs[2] = 3;
    DefineItem(itCrowbill, TItemType::Crowbill).Abs[2] = 1;
}

// The weapon and armour kinds by their place in BonusPresenceFlags, as the bonus file marks them when
// it holds every kind.
void MarkWeaponKinds() {
    using T = TItemType;
    // Single weapons take the ordinal of their item type as their place; the weapon-and-dagger
    // pairs, clothes and the bare hand have fixed numbers instead.
    const std::pair<size_t, B> kinds[] = {
        {Ord(T::Sword), B::bSword},
        {Ord(T::Axe), B::bAxe},
        {Ord(T::Crowbill), B::bCrowbill},
        {Ord(T::Mace), B::bMace},
        {Ord(T::Dagger), B::bDagger},
        {Ord(T::Pitchfork), B::bPitchfork},
        {Ord(T::Spear), B::bSpear},
        {Ord(T::LongSword), B::bLongSword},
        {Ord(T::Halberd), B::bHalberd},
        {Ord(T::Hammer), B::bHammer},
        {Ord(T::Pike), B::bPike},
        {Ord(T::Lance), B::bLance},
        {Ord(T::Bow), B::bBow},
        {Ord(T::Arbalet), B::bArbalet},
        {24, B::bSwordDagger},
        {25, B::bAxeDagger},
        {26, B::bCrowbillDagger},
        {27, B::bMaceDagger},
        {28, B::bClothes},
        {35, B::bHand},
    };
    // Cleared first, so that places not listed above hold 0 and no mark of earlier content
    // remains.
    BonusPresenceFlags.fill(0);
    for (const auto& [place, kind] : kinds)
        BonusPresenceFlags[place] = Ord(kind);
}

// The unit types the sides are made of: each a template the unit rules build a unit from.
enum : int32_t {
    // The values run on from 1, so utCaster and utCount are both 8. A type added after utCaster
    // needs utCount moved too, or DefineGhost cuts it off from the count.
    utSwordsman = 1,
    utSpearman,
    utPikeman,
    utLancer,
    utMaceman,
    utDuellist,
    utArcher,
    utCaster,
    utCount = utCaster,
};

// Zeroes the whole entry and fills in the values of a plain melee fighter; the caller then changes
// what differs. base and growth use the same order of eight stats.
TPersonage& DefineType(int32_t index, const char* name, std::array<int16_t, 8> base,
                       std::array<int16_t, 8> growth) {
    TPersonage& t = UnitTypes[index];
    std::memset(static_cast<void*>(&t), 0, sizeof(t));
    t.Index = index;
    t.Level = 1;
    t.Name.Assign(name);
    t.ShortName.Assign(name);
    t.Kind = Ord(TNature::Military);
    t.OriginalKind = t.Kind;
    t.LevelUp = Ord(TAttackKind::Fight);
    t.MainAction = acMelee;
    t.StrengthMultipler = 100;
    t.StartExpirience = 100;
    t.LevelMultipler = 150;
    t.WoundLimit = 3;
    for (size_t k = 0; k < 8; ++k) {
        t.BaseStat[k] = base[k];
        t.GrowthWhole[k] = growth[k];
    }
    // The count only grows here, so defining the ghost raises it to 200 for a moment.
    if (UnitTypeCount < index)
        UnitTypeCount = index;
    return t;
}

// DefineType already makes a melee fighter, so only the archer and the caster replace LevelUp and
// MainAction. Where a type carries a shield or a dagger in its second slot, the matching Shield or
// Dagger field is set with it.
void DefineUnitTypes() {
    using S = TWeaponSkill;
    //                                        hits init blow shot magic def prot will
    TPersonage& sword =
        DefineType(utSwordsman, "Swordsman", {80, 9, 12, 0, 0, 6, 5, 3}, {4, 0, 1, 0, 0, 1, 0, 0});
    sword.WeaponSkill[0] = Ord(S::AllOneHand);
    sword.Shield = 1;
    sword.DefaultItem[0] = itSword;
    sword.DefaultItem[1] = itShield;
    TPersonage& spear =
        DefineType(utSpearman, "Spearman", {72, 10, 12, 0, 0, 5, 4, 2}, {4, 0, 1, 0, 0, 1, 0, 0});
    spear.WeaponSkill[0] = Ord(S::AllPole);
    spear.DefaultItem[0] = itSpear;
    TPersonage& pike = DefineType(utPikeman, "Pikeman", {68, 8, 13, 0, 0, 4, 4, 2}, {4, 0, 1, 0, 0, 0, 1, 0});
    pike.WeaponSkill[0] = Ord(S::AllPole);
    pike.DefaultItem[0] = itPike;
    // A lance makes a rider: the rules give it a horse and a hand weapon for the ground.
    TPersonage& lancer =
        DefineType(utLancer, "Lancer", {88, 11, 14, 0, 0, 5, 5, 3}, {5, 0, 1, 0, 0, 1, 0, 0});
    lancer.WeaponSkill[0] = Ord(S::AllOneHand);
    lancer.Horse = 1;
    lancer.WoundLimit = 2;
    lancer.DefaultItem[0] = itLance;
    TPersonage& mace = DefineType(utMaceman, "Maceman", {76, 8, 13, 0, 0, 5, 5, 2}, {4, 0, 1, 0, 0, 1, 0, 0});
    mace.WeaponSkill[0] = Ord(S::AllMace);
    mace.DefaultItem[0] = itMace;
    TPersonage& duel =
        DefineType(utDuellist, "Duellist", {64, 12, 11, 0, 0, 6, 3, 3}, {3, 1, 1, 0, 0, 1, 0, 0});
    duel.WeaponSkill[0] = Ord(S::AllOneHand);
    duel.Dagger = 1;
    duel.DefaultItem[0] = itSword;
    duel.DefaultItem[1] = itDagger;
    TPersonage& archer =
        DefineType(utArcher, "Archer", {56, 10, 6, 12, 0, 3, 3, 2}, {3, 0, 0, 1, 0, 0, 0, 0});
    archer.LevelUp = Ord(TAttackKind::Shoot);
    archer.MainAction = acShoot;
    archer.WeaponSkill[0] = Ord(S::Bow);
    archer.DefaultItem[0] = itBow;
    archer.DefaultItem[1] = itArrows;
    TPersonage& caster = DefineType(utCaster, "Caster", {52, 9, 4, 0, 18, 3, 3, 6}, {3, 0, 0, 0, 2, 0, 0, 1});
    caster.LevelUp = Ord(TAttackKind::MagicHealing);
    caster.MainAction = acAbilityCell;
    caster.MagicSchool = Ord(TAttackKind::MagicHealing) - 1;
}

// The ghost a caster summons (the battle builds it from the type as it stands).
void DefineGhost() {
    // The empty growth list is all zeros: a ghost gains nothing by level.
    TPersonage& g = DefineType(GhostType, "Ghost", {18, 9, 12, 0, 0, 4, 2, 3}, {});
    g.Kind = Ord(TNature::Ghost);
    g.WoundLimit = 1;
    g.MainAction = acMelee;
    g.Strength = 30;
    g.Bonus[0] = Ord(B::ThePhantom);
    // The ghost does not pass through CreateUnitFromTemplate, so its current stats, hits and bonus
    // sets are filled by hand. The stats must be set before the Current block is copied to the
    // other two.
    for (int32_t k = 0; k < 8; ++k)
        g.Stat[k] = g.BaseStat[k];
    CopyParamBlock(g, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(g, TParamBlock::Active, TParamBlock::Current);
    g.CurHits = g.BaseStat[0];
    g.FullHits = g.BaseStat[0];
    g.BonusSet.Include(Ord(B::ThePhantom));
    g.NaturalBonuses = g.BonusSet;
    g.ActiveBonuses = g.BonusSet;
    // Takes the count back from 200 to 8. Otherwise FightingTypes would offer the ghost as an
    // ordinary melee unit, since it has acMelee and hits above 0.
    UnitTypeCount = utCount;
}

// A bonus of the unit's own beside its type's: a trait, which every recalculation keeps.
void AddTrait(TPersonage& u, B bonus) {
    // The first free place is taken; with none free the unit stays as it is. The trait reaches the
    // unit's values only at the next RecalcUnit.
    for (uint8_t& trait : u.Trait)
        if (trait == 0) {
            trait = Ord(bonus);
            break;
        }
}

// One draw decides by weight. Of 12 chances, swordsmen and lancers have 2 each, archers 4 and the
// other four types 1 each; with casters allowed, 13 and 14 are added for them. A draw of 6, for
// example, gives a lancer.
int32_t PickType(TFixtureRandom& r, bool casters) {
    int32_t k = r.Range(1, casters ? 14 : 12);
    if (k <= 2)
        return utSwordsman;
    if (k <= 3)
        return utSpearman;
    if (k <= 4)
        return utPikeman;
    if (k <= 6)
        return utLancer;
    if (k <= 7)
        return utMaceman;
    if (k <= 8)
        return utDuellist;
    if (k <= 12)
        return utArcher;
    return utCaster;
}

// Slots count from 1 here, while Item counts from 0. A negative type becomes 0xFF, so that it
// cannot wrap into a real type's number.
uint8_t ItemTypeIn(const TPersonage& u, int32_t slot) {
    int32_t type = ItemTypeOf(u.Item[slot - 1]);
    return type < 0 ? 0xFF : static_cast<uint8_t>(type);
}

// What the campaign's side preparation does to a unit it takes into battle.
void PrepareForBattle(TPersonage& u) {
    // Must come after the last change to stats, items and bonuses: all that follows is a snapshot
    // of them for the battle.
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
    u.NaturalBonuses = u.BonusSet;
    u.ActiveBonuses = u.BonusSet;
    u.HealthAtStart = u.CurHits;
    u.WorkingHealth = u.CurHits;
    // It is the lance bonus, not the horse in the unit's slots, that decides whether it starts
    // mounted.
    u.Mounted = HasBonus(u, B::bLance) ? 1 : 0;
    u.LanceCharges = u.LanceChargeCount;
    u.HasShield = ItemTypeIn(u, 2) == Ord(TItemType::Shield) ? 1 : 0;
    const uint8_t weapon = ItemTypeIn(u, 1);
    u.HasPolearm = weapon == Ord(TItemType::Pitchfork) || weapon == Ord(TItemType::Spear) ||
                           weapon == Ord(TItemType::Pike)
                       ? 1
                       : 0;
    // Place 4 is the magic column, so a caster starts with full mana.
    u.CurMana = u.Stat[4];
    u.ActionsPerTurn = 1;
    u.ActionsLeft = 1;
    u.StanceListCount = 0;
    if (u.HasShield != 0 && HasBonus(u, B::pDefense))
        u.StanceList[u.StanceListCount++] = Ord(B::pDefense);
    u.BeltCount = 0;
    // Belt entries are numbered 1 and 2 for the slots 9 and 10. A unit with a potion in slot 10
    // alone gets BeltCount 1 and Belt[0] = 2.
    for (int32_t slot = 9; slot <= 10; ++slot)
        if (ItemTypeIn(u, slot) == Ord(TItemType::Potion))
            u.Belt[u.BeltCount++] = static_cast<int16_t>(slot - 8);
}

// One unit of a type, made by the unit rules and then varied by the seed.
void MakeUnit(TFixtureRandom& r, TPersonage& u, int32_t side, int32_t slot, int32_t type, bool varied) {
    // A copy, so that the random level below belongs to this unit and not to the shared type.
    TPersonage unitTemplate = UnitTypes[type];
    if (varied)
        unitTemplate.CurLevel = r.Range(0, 3);
    CreateUnitFromTemplate(unitTemplate, type, u);
    // Slot 7 of side 2 gets id 207. Slots stay below 100, so ids of the two sides cannot meet.
    u.id = side * 100 + slot;
    u.Name.Assign(u.Name.Str() + " " + std::to_string(side) + "-" + std::to_string(slot));
    // Kept below the next level's threshold, so the unit does not enter the battle with a level-up
    // already due. With a threshold of 1 or less no draw is made.
    u.Experience = u.NextLevelExp > 1 ? r.Range(0, u.NextLevelExp - 1) : 0;
    if (varied) {
        // The type is tested before the draw, so units of other types use up no number here, and
        // the sequence depends on the types picked.
        if (type == utLancer && r.Chance(40))
            AddTrait(u, r.Chance(50) ? B::HorseMaster : B::pHorseMaster);
        if (r.Chance(15))
            AddTrait(u, B::eCureAndMove);
        if (r.Chance(10))
            AddTrait(u, B::Terrible);
        if (r.Chance(10))
            AddTrait(u, B::Regeneration);
        if (r.Chance(10))
            AddTrait(u, B::tFerrumShield);
        if (r.Chance(10))
            AddTrait(u, B::NightFight);
        if (type == utSwordsman && r.Chance(50))
            AddTrait(u, B::pDefense);
        if (r.Chance(35))
            u.Item[8] = itHealing;
        if (type == utCaster && r.Chance(40))
            u.Item[9] = itMana;
        // The traits and belt join the unit's values.
        TItemList displaced;
        RecalcUnit(u, RecalcKeep, -1, displaced);
        // Wounded before the battle now and then.
        if (r.Chance(20))
            u.CurHits = static_cast<int16_t>(u.CurHits * r.Range(40, 90) / 100);
        // The spells of the content written here (the book the rules made is of the loaded spells).
        if (type == utCaster) {
            // Each row is one possible book, and 0 leaves an entry empty. Only the first column of
            // SpellBook is overwritten.
            const int32_t books[4][3] = {{spBolt, spCure, spSummon},
                                         {spCure, spWeaken, 0},
                                         {spSummon, spBolt, spGuard},
                                         {spBolt, spGuard, spCure}};
            const int32_t* book = books[r.Range(0, 3)];
            for (int32_t k = 0; k < 3; ++k)
                u.SpellBook[k][0] = book[k];
        }
    }
    // Runs for content units as well, after the traits, wounds and belt potions, which it reads.
    PrepareForBattle(u);
}

// The cells of a side in formation order: line 1 (front) places 1..5, line 2 places 2..5, line 3 places
// 2..4 (the lines are the columns 1..3 away from the middle).
struct TFormationPlace {
    int32_t Line;
    int32_t Place;
};
constexpr TFormationPlace Places[12] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 2},
                                        {2, 3}, {2, 4}, {2, 5}, {3, 2}, {3, 3}, {3, 4}};

// The unit types of the loaded content that can fight (melee, ranged or caster), in type order.
std::vector<int32_t> FightingTypes() {
    std::vector<int32_t> types;
    // The smaller of the two limits keeps the index inside the table even if the count is larger.
    for (int32_t t = 1; t <= std::min(UnitTypeCount, UnitTypeMax); ++t) {
        const TPersonage& type = UnitTypes[t];
        if (type.Index != 0 &&
            (type.MainAction == acMelee || type.MainAction == acShoot || type.MainAction == acAbilityCell) &&
            type.BaseStat[0] > 0)
            types.push_back(t);
    }
    return types;
}

bool FightsInFront(int32_t type) {
    return UnitTypes[type].MainAction == acMelee;
}

void MakeSide(TFixtureRandom& r, TBattleArmy& a, int32_t side, int32_t owner, int32_t count,
              const TBattleSideOptions& options) {
    // Every byte is cleared, not just the fields set below, because BattleDigest reads the side as
    // raw memory and leftovers would change its result.
    std::memset(static_cast<void*>(&a), 0, sizeof(a));
    a.Owner = owner;
    a.SideResult = srFighting;
    a.ExpFactorHero = 1.0f;
    a.ExpFactorOther = r.Chance(50) ? 1.0f : 0.0f;
    a.ExpAddHero = r.Range(0, 3);
    a.LevelCapBase = static_cast<uint8_t>(r.Range(3, 8));
    a.LevelCapOther = static_cast<uint8_t>(r.Range(3, 8));
    a.BattleKillTarget = 1;
    a.BattleCureTarget = 1;
    a.BattleAction = 1;
    std::vector<int32_t> types = options.FromContent ? FightingTypes() : std::vector<int32_t>();
    // Without this an empty list would ask for Range(0, -1), whose divisor is 0. The side is then
    // left without units.
    if (options.FromContent && types.empty())
        count = 0;
    std::vector<int32_t> picked;
    // All types are drawn before the first unit is made, because the sort below decides which slot
    // each gets. The sort is stable, so units of the same group keep the order they were drawn in.
    for (int32_t k = 0; k < count; ++k)
        picked.push_back(options.FromContent
                             ? types[static_cast<size_t>(r.Range(0, static_cast<int32_t>(types.size()) - 1))]
                             : PickType(r, options.Casters));
    // Melee in front, then archers and casters.
    std::stable_sort(picked.begin(), picked.end(),
                     [](int32_t x, int32_t y) { return FightsInFront(x) && !FightsInFront(y); });
    for (int32_t slot = 1; slot <= count; ++slot) {
        TPersonage& u = a.Unit(slot);
        // Only units of the written content are varied; those from loaded content keep their
        // type's own level, traits and spells.
        MakeUnit(r, u, side, slot, picked[static_cast<size_t>(slot - 1)], !options.FromContent);
        const TFormationPlace& p = Places[slot - 1];
        a.FormationSlot(p.Line, p.Place) = slot;
        SetUnitCell(u, TCellPos{side == 2 ? p.Line : -p.Line, p.Place});
        // Only a pike in the front line starts ready.
        u.PikeReady = WeaponKind(u) == Ord(B::bPike) && p.Line == 1 ? 1 : 0;
        a.AliveCount += 1;
        a.LivingSlot(slot) = slot;
        a.SourceSlot(slot) = slot;
    }
    // Set once all units are placed, so the three counts agree at the start of the battle.
    a.StartCount = a.UnitCount = a.AliveCount;
}

} // namespace

// Overwrites entries of the shared spell, item, bonus and unit type tables. Call it before
// BuildBattleSides unless the sides come from loaded content. The ghost comes last, because it
// sets the final UnitTypeCount.
void InstallBattleSideContent() {
    DefineSpells();
    DefineItems();
    MarkWeaponKinds();
    for (B bonus : {B::Regeneration, B::bSpear, B::bPike, B::bSword, B::bLance, B::bMace, B::bDagger, B::bBow,
                    B::bCrowbill, B::tFerrumShield, B::NightFight})
        BonusValues[Ord(bonus)] = 20;
    BonusValues[Ord(B::tSiegesMaster)] = 25;
    DefineUnitTypes();
    DefineGhost();
}

std::unique_ptr<TBattleSetup> BuildBattleSides(uint32_t seed, const TBattleSideOptions& options) {
    auto setup = std::make_unique<TBattleSetup>();
    // The battle's shared generator and the fixtures' own both start from this seed, so the same
    // seed, options and content tables give the same setup.
    SetRandomSeed(seed);
    TFixtureRandom r(seed);
    // A fixed unit count skips both draws, so the same seed with and without it leads to different
    // battles, not just different sizes.
    int32_t n1 = options.Units > 0 ? options.Units : r.Range(1, 12);
    int32_t n2 = options.Units > 0 ? options.Units : r.Range(1, 12);
    bool hero = r.Chance(40);
    bool garrison = r.Chance(30);
    int32_t owner1 = hero ? PlayerArmyIndex : r.Range(1, SeededFieldArmies);
    // Garrisons are numbered just above the field armies, so an owner number over
    // SeededFieldArmies here means a garrison.
    int32_t owner2 = garrison ? SeededFieldArmies + r.Range(1, 5) : r.Range(1, SeededFieldArmies);
    // The two sides must not belong to the same army, so a clash moves the second to the next
    // number.
    if (owner2 == owner1)
        owner2 = owner1 + 1;
    MakeSide(r, setup->Side1, 1, owner1, n1, options);
    MakeSide(r, setup->Side2, 2, owner2, n2, options);
    setup->Arena = static_cast<TArenaKind>(r.Range(1, ArenaKindCount));
    setup->DayKind = static_cast<uint8_t>(r.Range(0, 3));
    // Only a garrison can be assaulted: 60 of 100 in the 30 of 100 battles that have one, or about
    // 18 in 100 overall.
    if (garrison && r.Chance(60)) {
        setup->Assault = true;
        setup->Siege.Attacker = owner1;
        setup->Siege.WallValue = static_cast<uint16_t>(r.Range(0, 80));
        setup->Siege.FireValue = static_cast<uint16_t>(r.Range(0, 200));
        setup->Siege.FortValue = static_cast<uint8_t>(r.Range(0, 3));
        // The defender carries the same wall, fire and fort values as the siege. They are copied
        // after MakeSide, which clears the whole side.
        setup->Side2.WallValue = setup->Siege.WallValue;
        setup->Side2.FireValue = setup->Siege.FireValue;
        setup->Side2.FortValue = setup->Siege.FortValue;
    }
    TBattleInputs& in = setup->Inputs;
    if (setup->Assault)
        in.Assault = setup->Siege;
    if (!options.FromContent) {
        // These numbers belong to the tables written here, so loaded content, where they may mean
        // something else, does not get them.
        in.SummonGhostIndex.fill(GhostType);
        in.BattleShield = spShield;
    }
    // The seeded armies have no scenario texts: a label is the army's number alone.
    in.SideLogNames[0] = ArmyLogLabel(owner1, std::string());
    in.SideLogNames[1] = ArmyLogLabel(owner2, std::string());
    in.NoArmyLogName = ArmyLogLabel(-1, std::string());
    return setup;
}

// Runs a CRC-32 over both sides and the turn, with the usual all-ones start and final inversion.
// It covers raw memory, padding included, so digests compare only between builds with the same
// TBattleArmy layout, and swapping the sides changes the result.
uint32_t BattleDigest(const TBattleArmy& side1, const TBattleArmy& side2, int32_t curTurn) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const TBattleArmy* side : {&side1, &side2}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(side);
        for (size_t k = 0; k < sizeof(TBattleArmy); ++k)
            crc = UpdateCRC32(bytes[k], crc);
    }
    // The turn is fed lowest byte first, whatever the machine's own order: turn 258 goes in as 2,
    // 1, 0, 0.
    uint32_t turn = static_cast<uint32_t>(curTurn);
    for (int32_t k = 0; k < 4; ++k)
        crc = UpdateCRC32(static_cast<uint8_t>(turn >> (8 * k)), crc);
    return ~crc;
}
