// Seeded battle sides over content written in code.
#include "tests/support/battle_sides.h"

#include "engine/text.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_start_seam.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using B = TBonusType;
using C = TSpellTarget;
using E = TSpellEffect;

// Spells of the fixtures.
enum : int32_t {
    spBolt = 1,
    spCure = 2,
    spWeaken = 3,
    spSummon = 4,
    spGuard = 5,
    spShield = 6,
};
// Potions in the item table.
enum : int32_t {
    itHealing = 1,
    itMana = 2,
};
constexpr int32_t GhostType = 200;

// A small generator of the fixtures' own (the shared generator is left to the battle).
struct TFixtureRandom {
    uint32_t State;
    // The odd multiplier maps different seeds to different states, and the added constant makes
    // seed 0 start at a nonzero one. Next needs that, since its shifts and xors turn a zero state
    // into zero again.
    explicit TFixtureRandom(uint32_t seed) : State(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Both ends are included: Range(0, 3) takes the draw modulo 4 and gives 0 to 3. hi must not be
    // below lo, because hi = lo - 1 would divide by zero. Each call uses up one draw even when lo
    // equals hi, so adding or removing a call shifts what later calls get.
    int32_t Range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
    }
    bool Chance(int32_t percent) { return Range(1, 100) <= percent; }
};

// Resets the entry to a default TSpell and returns it for the caller to fill in, so fields left
// unset keep their defaults. The count is only ever raised, which keeps a larger table that is
// already loaded at its full length.
TSpell& Spell(int32_t index) {
    if (SpellCount < index)
        SpellCount = index;
    Spells[index] = TSpell();
    return Spells[index];
}

void DefineSpells() {
    TSpell& bolt = Spell(spBolt);
    bolt.CostMana = 5;
    bolt.Time = 1;
    bolt.Effect = {Ord(E::eDamage), 0, 0};
    // The amounts stand at the same position as the effect they belong to. Harmful effects carry
    // negative amounts here (-12 and -3), helpful ones positive amounts.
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
    TSpell& shield = Spell(spShield);
    // No mana cost and no target condition are set, and no caster's book lists this spell. It is
    // reached through MisticBattleShield instead.
    shield.Time = 2;
    shield.Effect = {Ord(E::eProtect), 0, 0};
    shield.EffectB = {4, 0, 0};
}

void DefineItem(int32_t index, TItemType type, int32_t heal, int32_t mana) {
    if (ItemCount < index)
        ItemCount = index;
    TItems& item = Items[index];
    item = TItems();
    item.MainType = Ord(type);
    item.Cost = 50;
    item.dHit = heal;
    item.dMana = mana;
}

// The current values of a unit; natural values and working copies equal to them.
void SetParams(TPersonage& u, int32_t hits, int32_t initiative, int32_t blow, int32_t shot, int32_t magic,
               int32_t defense, int32_t protect, int32_t will) {
    // The order must match the indices of Stat. MakeContentUnit relies on the same order when it
    // passes BaseStat[0] to BaseStat[7] straight through.
    const int32_t values[8] = {hits, initiative, blow, shot, magic, defense, protect, will};
    for (int32_t k = 0; k < 8; ++k)
        u.Stat[k] = static_cast<int16_t>(values[k]);
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
    u.CurHits = static_cast<int16_t>(hits);
    u.FullHits = hits;
    u.WorkingHealth = hits;
    // The magic value doubles as the starting mana, so a caster with magic 12 begins with 12 mana,
    // enough for two bolts at 5 each.
    u.CurMana = static_cast<int16_t>(magic);
}

// Writes straight into the type table at a fixed index and, unlike Spell and DefineItem, raises no
// count. All entries of SummonGhostIndex then name this one type, so the choice of entry makes no
// difference to what is summoned.
void DefineGhost() {
    TPersonage& g = UnitTypes[GhostType];
    std::memset(static_cast<void*>(&g), 0, sizeof(g));
    g.Index = GhostType;
    g.Name.Assign("Ghost");
    g.MainAction = acMelee;
    g.WoundLimit = 1;
    g.Strength = 30;
    SetParams(g, 18, 9, 12, 0, 0, 4, 2, 3);
    g.BonusSet.Include(Ord(B::ThePhantom));
    g.NaturalBonuses = g.BonusSet;
    g.ActiveBonuses = g.BonusSet;
    for (int32_t& ghost : SummonGhostIndex)
        ghost = GhostType;
}

// Changes BonusSet alone. MakeUnit copies that set into the natural and active sets after its last
// Give, so a bonus given later would be missing from both.
void Give(TPersonage& u, B bonus) {
    u.BonusSet.Include(Ord(bonus));
}

enum class TKind { Sword, Spear, Pike, Lance, Archer, Caster };

// Out of 12 equal draws, 3 give a sword, 1 a spear, 1 a pike, 2 a lance, 3 an archer and 2 a
// caster. Without casters the draw stops at 10, so the last return is not reached and the other
// weights keep their proportions.
TKind PickKind(TFixtureRandom& r, bool casters) {
    int32_t k = r.Range(1, casters ? 12 : 10);
    if (k <= 3)
        return TKind::Sword;
    if (k <= 4)
        return TKind::Spear;
    if (k <= 5)
        return TKind::Pike;
    if (k <= 7)
        return TKind::Lance;
    if (k <= 10)
        return TKind::Archer;
    return TKind::Caster;
}

// One unit as the side preparation leaves it.
void MakeUnit(TFixtureRandom& r, TPersonage& u, int32_t side, int32_t slot, TKind kind) {
    // Everything not set below stays zero. The belt code counts on this, since it appends at
    // BeltCount without resetting it first.
    std::memset(static_cast<void*>(&u), 0, sizeof(u));
    // Slots stay within 1 to 12, so ids of the two sides cannot meet: slot 12 is 112 on side 1 and
    // 212 on side 2.
    u.id = side * 100 + slot;
    u.Index = r.Range(1, 10);
    u.Name.Assign("Unit" + std::to_string(side) + "-" + std::to_string(slot));
    u.Level = r.Range(1, 5);
    u.CurLevel = r.Range(0, 3);
    u.NextLevelExp = r.Range(100, 500);
    // Stays below NextLevelExp, so no unit enters the battle with enough experience for its next
    // level already.
    u.Experience = r.Range(0, u.NextLevelExp - 1);
    u.Strength = static_cast<uint16_t>(r.Range(40, 200));
    u.WoundLimit = r.Range(2, 5);
    int32_t hits = r.Range(24, 60);
    int32_t initiative = r.Range(5, 14);
    int32_t blow = r.Range(8, 22);
    int32_t shot = kind == TKind::Archer ? r.Range(8, 18) : 0;
    int32_t magic = kind == TKind::Caster ? r.Range(12, 30) : r.Range(0, 4);
    SetParams(u, hits, initiative, blow, shot, magic, r.Range(2, 8), r.Range(0, 6), r.Range(0, 5));
    // 16 is the main action that FightingTypes also accepts for casters.
    u.MainAction = kind == TKind::Archer ? acShoot : kind == TKind::Caster ? 16 : acMelee;
    u.LevelUp = kind == TKind::Archer   ? Ord(TAttackKind::Shoot)
                : kind == TKind::Caster ? static_cast<uint8_t>(r.Range(2, 9))
                                        : Ord(TAttackKind::Fight);
    // A caster's LevelUp is 2 to 9, which makes the school 1 to 8; a LevelUp of 5 gives school 4.
    // For the other kinds the school is 0.
    u.MagicSchool = kind == TKind::Caster ? static_cast<uint8_t>(u.LevelUp - 1) : 0;
    switch (kind) {
    case TKind::Sword:
        Give(u, B::bSword);
        u.UnitBonus[2] = Ord(B::bSword);
        break;
    case TKind::Spear:
        Give(u, B::bSpear);
        u.UnitBonus[2] = Ord(B::bSpear);
        u.HasPolearm = 1;
        break;
    case TKind::Pike:
        Give(u, B::bPike);
        u.UnitBonus[2] = Ord(B::bPike);
        u.HasPolearm = 1;
        break;
    case TKind::Lance:
        Give(u, B::bLance);
        u.UnitBonus[2] = Ord(B::bLance);
        u.LanceChargeCount = 3;
        // About 40 in 100 lancers get one of the two horse bonuses, split evenly, and none gets
        // both from here.
        if (r.Chance(40))
            Give(u, r.Chance(50) ? B::HorseMaster : B::pHorseMaster);
        break;
    case TKind::Archer:
        Give(u, B::bBow);
        u.UnitBonus[2] = Ord(B::bBow);
        break;
    case TKind::Caster: {
        // A 0 marks an empty place in the book. The second row therefore gives two spells and
        // leaves the third entry as the memset left it.
        const int32_t books[4][3] = {{spBolt, spCure, spSummon},
                                     {spCure, spWeaken, 0},
                                     {spSummon, spBolt, spGuard},
                                     {spBolt, spGuard, spCure}};
        const int32_t* book = books[r.Range(0, 3)];
        for (int32_t k = 0; k < 3; ++k)
            u.SpellBook[k][0] = book[k];
        break;
    }
    }
    if (r.Chance(15))
        Give(u, B::eCureAndMove);
    if (r.Chance(10))
        Give(u, B::Terrible);
    if (r.Chance(10))
        Give(u, B::Regeneration);
    if (r.Chance(10))
        Give(u, B::tFerrumShield);
    if (r.Chance(10))
        Give(u, B::NightFight);
    // Only melee kinds can carry a shield. The kind is tested first, so archers and casters do not
    // use up a draw here.
    if (kind != TKind::Archer && kind != TKind::Caster && r.Chance(30)) {
        u.HasShield = 1;
        Give(u, B::pDefense);
    }
    // Wounded before the battle now and then.
    if (r.Chance(20))
        u.CurHits = static_cast<int16_t>(hits * r.Range(40, 90) / 100);
    // The side preparation.
    u.NaturalBonuses = u.BonusSet;
    u.ActiveBonuses = u.BonusSet;
    // These two must follow the wound above, because SetParams had set WorkingHealth to the full
    // hits.
    u.HealthAtStart = u.CurHits;
    u.WorkingHealth = u.CurHits;
    u.Mounted = HasBonus(u, B::bLance) ? 1 : 0;
    u.LanceCharges = u.LanceChargeCount;
    u.ActionsPerTurn = 1;
    u.ActionsLeft = 1;
    // The bonus comes only with the shield given above, so this stance belongs to shield bearers.
    if (HasBonus(u, B::pDefense)) {
        u.StanceList[0] = Ord(B::pDefense);
        u.StanceListCount = 1;
    }
    // Belt entries number the item places from 8 on: 1 stands for Item[8], 2 for Item[9]. A caster
    // that gets only the mana potion has a 2 in the first belt entry and a BeltCount of 1.
    if (r.Chance(35)) {
        u.Item[8] = itHealing;
        u.Belt[u.BeltCount++] = 1;
    }
    if (kind == TKind::Caster && r.Chance(40)) {
        u.Item[9] = itMana;
        u.Belt[u.BeltCount++] = 2;
    }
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
    // Types count from 1, and the smaller of the two limits keeps the loop inside the table.
    // Entries with Index 0 are skipped, as are types whose first base value, used as hits, is not
    // positive.
    for (int32_t t = 1; t <= std::min(UnitTypeCount, UnitTypeMax); ++t) {
        const TPersonage& type = UnitTypes[t];
        if (type.Index != 0 &&
            (type.MainAction == acMelee || type.MainAction == acShoot || type.MainAction == 16) &&
            type.BaseStat[0] > 0)
            types.push_back(t);
    }
    return types;
}

// A unit of a content type. The unit rules library that derives a unit's values from its type is not
// linked here: the type's base values stand for them, its bonuses are its own.
void MakeContentUnit(TFixtureRandom& r, TPersonage& u, int32_t side, int32_t slot, int32_t type) {
    // Copies the whole type record first, so whatever is not overwritten below, such as the name
    // or LanceChargeCount, comes from the type.
    u = UnitTypes[type];
    u.id = side * 100 + slot;
    u.Index = type;
    const TPersonage& t = UnitTypes[type];
    SetParams(u, t.BaseStat[0], t.BaseStat[1], t.BaseStat[2], t.BaseStat[3], t.BaseStat[4], t.BaseStat[5],
              t.BaseStat[6], t.BaseStat[7]);
    for (int32_t k = 0; k < 8; ++k) {
        if (t.Bonus[k] != 0)
            u.BonusSet.Include(t.Bonus[k]);
        if (t.BonusAdd[k] != 0)
            u.BonusSet.Include(t.BonusAdd[k]);
    }
    // Strength and WoundLimit get a stand-by value only where the type has none, so a type's own
    // numbers win.
    if (u.Strength == 0)
        u.Strength = 100;
    if (u.WoundLimit <= 0)
        u.WoundLimit = 3;
    u.NextLevelExp = r.Range(100, 500);
    u.NaturalBonuses = u.BonusSet;
    u.ActiveBonuses = u.BonusSet;
    u.HealthAtStart = u.CurHits;
    u.Mounted = HasBonus(u, B::bLance) ? 1 : 0;
    u.LanceCharges = u.LanceChargeCount;
    u.ActionsPerTurn = 1;
    u.ActionsLeft = 1;
}

// Needs at least one type whenever count is above zero, because Range(0, -1) would divide by zero.
// MakeSide passes a count of 0 for an empty list, and then neither loop runs.
void MakeContentSide(TFixtureRandom& r, TBattleArmy& a, int32_t side, int32_t count,
                     const std::vector<int32_t>& types) {
    std::vector<int32_t> picked;
    for (int32_t k = 0; k < count; ++k)
        picked.push_back(types[static_cast<size_t>(r.Range(0, static_cast<int32_t>(types.size()) - 1))]);
    // Puts melee types first, as false sorts before true. The sort is stable, so units of equal
    // rank keep the order they were drawn in: ranged, melee, caster becomes melee, ranged, caster.
    std::stable_sort(picked.begin(), picked.end(), [](int32_t x, int32_t y) {
        return (UnitTypes[x].MainAction != acMelee) < (UnitTypes[y].MainAction != acMelee);
    });
    for (int32_t slot = 1; slot <= count; ++slot)
        MakeContentUnit(r, a.Unit(slot), side, slot, picked[static_cast<size_t>(slot - 1)]);
}

// Fills one army from the shared generator: first the army's own values, then the units, then each
// unit's place and the slot lists. Content units are all built before the placing loop; in-code
// units are built inside it, from kinds sorted beforehand.
void MakeSide(TFixtureRandom& r, TBattleArmy& a, int32_t side, int32_t owner, int32_t count,
              const TBattleSideOptions& options) {
    bool casters = options.Casters;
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
    if (options.FromContent) {
        std::vector<int32_t> types = FightingTypes();
        MakeContentSide(r, a, side, types.empty() ? 0 : count, types);
        // Clearing the count skips the placing loop, so the side ends with zero units in all its
        // counters.
        if (types.empty())
            count = 0;
    }
    // Melee in front, then archers and casters.
    TKind kinds[12];
    for (int32_t k = 0; k < count && !options.FromContent; ++k)
        kinds[k] = PickKind(r, casters);
    // With content units the array was never filled, so the sorted range is empty and no unset
    // value is read.
    std::stable_sort(kinds, kinds + (options.FromContent ? 0 : count), [](TKind x, TKind y) {
        auto rank = [](TKind t) { return t == TKind::Archer || t == TKind::Caster ? 1 : 0; };
        return rank(x) < rank(y);
    });
    for (int32_t slot = 1; slot <= count; ++slot) {
        TPersonage& u = a.Unit(slot);
        if (!options.FromContent)
            MakeUnit(r, u, side, slot, kinds[slot - 1]);
        const TFormationPlace& p = Places[slot - 1];
        a.FormationSlot(p.Line, p.Place) = slot;
        // The sides mirror each other around column 0, which stays free. Slot 6 stands at column
        // -2 on side 1 and at column 2 on side 2, both in place 2.
        SetUnitCell(u, TCellPos{side == 2 ? p.Line : -p.Line, p.Place});
        u.PikeReady = WeaponKind(u) == Ord(B::bPike) && p.Line == 1 ? 1 : 0;
        a.AliveCount += 1;
        a.LivingSlot(slot) = slot;
        a.SourceSlot(slot) = slot;
    }
    a.StartCount = a.UnitCount = a.AliveCount;
}

} // namespace

// The generated units hold only spell and item numbers, so these entries must be in the tables by
// the time a battle looks them up. It overwrites spells 1 to 6, items 1 and 2 and unit type 200 of
// any loaded content.
void InstallBattleSideContent() {
    DefineSpells();
    DefineItem(itHealing, TItemType::Potion, 20, 0);
    DefineItem(itMana, TItemType::Potion, 0, 15);
    for (B bonus :
         {B::Regeneration, B::bSpear, B::bPike, B::bSword, B::bLance, B::tFerrumShield, B::NightFight})
        BonusValues[Ord(bonus)] = 20;
    BonusValues[Ord(B::tSiegesMaster)] = 25;
    DefineGhost();
    MisticBattleShield = spShield;
}

std::unique_ptr<TBattleSetup> BuildBattleSides(uint32_t seed, const TBattleSideOptions& options) {
    auto setup = std::make_unique<TBattleSetup>();
    TFixtureRandom r(seed);
    // A fixed unit count skips both draws, so the same seed then gives a different setup from the
    // one it gives with Units at 0.
    int32_t n1 = options.Units > 0 ? options.Units : r.Range(1, 12);
    int32_t n2 = options.Units > 0 ? options.Units : r.Range(1, 12);
    bool hero = r.Chance(40);
    bool garrison = r.Chance(30);
    int32_t owner1 = hero ? PlayerArmyIndex : r.Range(1, MapArmyCount > 0 ? MapArmyCount : 1);
    // Garrison owners lie above the map armies: with 8 armies they are 9 to 13. When there are no
    // map armies, the ordinary draw still gives 1.
    int32_t owner2 =
        garrison ? MapArmyCount + r.Range(1, 5) : r.Range(1, MapArmyCount > 0 ? MapArmyCount : 1);
    // The sides must have different owners; if both drew 3, side 2 becomes 4.
    if (owner2 == owner1)
        owner2 = owner1 + 1;
    // Side 1 is always built first. Both sides and the draws below share one generator, so an
    // extra draw in side 1 changes side 2, the arena and the assault too.
    MakeSide(r, setup->Side1, 1, owner1, n1, options);
    MakeSide(r, setup->Side2, 2, owner2, n2, options);
    setup->Arena = static_cast<TArenaKind>(r.Range(1, ArenaKindCount));
    setup->DayKind = static_cast<uint8_t>(r.Range(0, 3));
    // Only a garrison can be assaulted, which comes to about 18 setups in 100 (30 percent of 60
    // percent). The defender's army repeats the wall, fire and fort values, so the copies below
    // must stay in step with Siege.
    if (garrison && r.Chance(60)) {
        setup->Assault = true;
        setup->Siege.Attacker = owner1;
        setup->Siege.WallValue = static_cast<uint16_t>(r.Range(0, 80));
        setup->Siege.FireValue = static_cast<uint16_t>(r.Range(0, 200));
        setup->Siege.FortValue = static_cast<uint8_t>(r.Range(0, 3));
        setup->Side2.WallValue = setup->Siege.WallValue;
        setup->Side2.FireValue = setup->Siege.FireValue;
        setup->Side2.FortValue = setup->Siege.FortValue;
    }
    return setup;
}

// Runs over the raw memory of both armies, padding and unused fields included, so a changed layout
// changes the digest even when the battle went the same way. The order of the sides matters as
// well.
uint32_t BattleDigest(const TBattleArmy& side1, const TBattleArmy& side2, int32_t curTurn) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const TBattleArmy* side : {&side1, &side2}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(side);
        for (size_t k = 0; k < sizeof(TBattleArmy); ++k)
            crc = UpdateCRC32(bytes[k], crc);
    }
    uint32_t turn = static_cast<uint32_t>(curTurn);
    // The turn goes in lowest byte first whatever the machine's byte order: turn 258 is fed as 2,
    // 1, 0, 0.
    for (int32_t k = 0; k < 4; ++k)
        crc = UpdateCRC32(static_cast<uint8_t>(turn >> (8 * k)), crc);
    return ~crc;
}
