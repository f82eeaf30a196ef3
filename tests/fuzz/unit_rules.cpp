// Fuzz target of the unit rules: the input's first 1712 bytes are a personage record (padded with
// zeros), the rest chooses the mode, the kit, an item and a slot. The record goes through RecalcUnit in
// every mode, CanEquipItem, EquipItem, UnequipSlot and the strength rating over small fixture tables.
#include "game/core/unit_rules.h"
#include "engine/game_clock.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

namespace {

void AddItem(TItemType type, int32_t subType, int16_t abs, int16_t max, int16_t prc, int32_t unique) {
    // The count is raised before it is used as an index, so ItemCount names the last item filled
    // and entry 0 is left alone.
    TItems& item = Items[++ItemCount];
    item = TItems{};
    item.MainType = Ord(type);
    item.SubType = subType;
    item.Unique = unique;
    item.EquipmentType = 1;
    item.Abs[2] = abs;
    item.Max[1] = max;
    item.Prc[0] = prc;
    item.dHit = 10;
    item.dWound = 1;
    item.dMana = -3;
    item.Strength = 25;
    item.Bns[0] = Ord(TBonusType::Regeneration);
}

// Fills the fixture tables that the rules look things up in. The reset comes first because items
// and school lists are appended through counters that must not carry old entries.
void BuildTables() {
    ResetContentModule();
    // One item per type value from 0 to 36, with numbers derived from the type so that signs and
    // cases vary: type 5 gets subtype 1, Abs 5, Max 1 and Prc 5, while type 36 gets Max -1 and Prc
    // -26. Every third type has Unique 0.
    for (int32_t t = 0; t <= 36; ++t)
        AddItem(static_cast<TItemType>(t), t % 4, static_cast<int16_t>(t), static_cast<int16_t>(t % 3 - 1),
                static_cast<int16_t>(10 - t), t % 3 == 0 ? 0 : 1);
    for (int32_t b = 0; b < BonusTypeCount; ++b)
        BonusValues[b] = b % 17;
    const TBonusType weapons[] = {TBonusType::bSword,     TBonusType::bAxe,    TBonusType::bCrowbill,
                                  TBonusType::bMace,      TBonusType::bDagger, TBonusType::bPole,
                                  TBonusType::bPitchfork, TBonusType::bSpear};
    for (size_t i = 0; i < 8; ++i)
        BonusPresenceFlags[i] = Ord(weapons[i]);
    BonusPresenceFlags[12] = Ord(TBonusType::bLance);
    BonusPresenceFlags[15] = Ord(TBonusType::bBow);
    BonusPresenceFlags[35] = Ord(TBonusType::bHand);
    for (int32_t s = 1; s <= 12; ++s) {
        TSpell& spell = Spells[s];
        // Spells form one chain: each names the spell before it, and the first ends the chain with
        // -1.
        spell.Previous = s == 1 ? -1 : s - 1;
        spell.Level = s % 4;
        spell.Effect[0] = s % 2 ? Ord(TSpellEffect::eWillLifeSteal) : 0;
        spell.Effect[1] = Ord(TSpellEffect::eWillManaSteal);
        // Deals the twelve spells over schools 1 to 3, four each: spell 1 goes to school 2, spell
        // 3 to school 1.
        TSchoolSpells& list = SpellsBySchool[s % 3 + 1];
        list.Spell[++list.Count] = s;
    }
    SpellCount = 12;
    for (int32_t v = 1; v <= 9; ++v)
        SpellPresetValues[2][1][v] = v * 3 - 5;
    for (int32_t u = 1; u <= 3; ++u) {
        TPersonage& t = UnitTypes[u];
        t.id = u;
        t.Index = u;
        t.Kind = static_cast<uint8_t>(u * 4);
        t.WeaponSkill[0] = static_cast<uint8_t>(u * 9);
        t.Horse = u == 2;
        t.MagicSchool = static_cast<uint8_t>(u - 1);
        t.Level = u * 3;
        t.EquipmentType = 1;
        t.WoundLimit = u - 1;
        t.StrengthMultipler = 100;
        t.LevelMultipler = 150;
        t.StartExpirience = 15;
        t.DefaultItem[0] = u;
        t.DefaultItem[1] = 24;
        t.BaseStat[0] = 20;
        // The second base stat lands in a different place for each unit: index 3 for unit 1, 4 for
        // unit 2 and 2 for unit 3.
        t.BaseStat[2 + u % 3] = 9;
        t.GrowthWhole[0] = 2;
        t.Bonus[0] = Ord(TBonusType::tNecromancy);
        t.BonusAdd[0] = u == 3 ? Ord(TBonusType::pLifesteal) : 0;
    }
    UnitTypeCount = 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    // The tables are built by the first input and shared by later ones; the personage records
    // worked on below are locals made anew for each input.
    static bool built = false;
    if (!built) {
        BuildTables();
        built = true;
    }
    TPersonage record;
    // Zeroing before the copy is what pads a record shorter than the structure.
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    std::memcpy(static_cast<void*>(&record), data, size < sizeof(record) ? size : sizeof(record));
    const uint8_t* extra = size > sizeof(record) ? data + sizeof(record) : nullptr;
    size_t extraSize = size > sizeof(record) ? size - sizeof(record) : 0;
    // Reads past the end give i * 7 instead of failing, so a short input still picks definite
    // arguments: with no extra bytes the slot below is 21 % 18 - 2 = 1.
    auto byte = [&](size_t i) -> int32_t { return i < extraSize ? extra[i] : static_cast<int32_t>(i * 7); };
    // Seeding from the input's size makes a replay of the same input draw the same random numbers.
    SetRandomSeed(static_cast<uint32_t>(size));
    try {
        TItemList displaced;
        for (uint8_t mode : {0, 1, 2, 4, 5, 6, 7}) {
            // Each mode starts from the untouched record, so one mode's result cannot hide what
            // another does with the raw bytes.
            TPersonage unit = record;
            RecalcUnit(unit, mode, byte(0) - 20, displaced);
            if (displaced.empty() || displaced.front() != 0)
                __builtin_trap();
            RateUnitStrength(unit);
        }
        TPersonage unit = record;
        // The item number spans far more than the fixture table: the low part gives -40 to 215 and
        // the next byte adds multiples of 65536. Slots run from -2 to 15, so negative ones are
        // tried as well.
        int32_t item = byte(1) - 40 + (byte(2) << 16);
        int32_t slot = byte(3) % 18 - 2;
        (void)CanEquipItem(unit, item, slot);
        EquipItem(unit, item, slot, displaced, static_cast<float>(byte(4)) / 16.0f);
        UnequipSlot(unit, byte(5) % 16, displaced);
        // CanUseItemByRecord is a query: the snapshot proves that it leaves every byte of the
        // record unchanged.
        TPersonage copy = unit;
        (void)CanUseItemByRecord(unit, byte(6) % 40);
        if (std::memcmp(&copy, &unit, sizeof(unit)) != 0)
            __builtin_trap();
        UpdateUnitValue(unit, static_cast<TUnitValueEvent>(byte(7) % 30));
    } catch (const fuzz::Halted&) {
        __builtin_trap(); // the rules never halt on a record's contents
    }
    return 0;
}
