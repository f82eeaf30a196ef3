// Battle states built in code for the battle tests.
#include "tools/worlds/battle_builder.h"

#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <cstring>

// The tables are global, not part of a builder. The counts must go back to 0 with them, because
// DefineSpell and DefineItem only ever raise them.
void ClearBattleContent() {
    Spells.Fill(TSpell());
    SpellCount = 0;
    BonusValues.Fill(0);
    Items.Fill(TItems());
    ItemCount = 0;
}

// Constructing a builder also wipes content defined earlier, even by another builder still alive,
// so define spells and items afterwards.
TBattleBuilder::TBattleBuilder() : state_(std::make_unique<TBattleState>()) {
    ClearBattleContent();
    for (int32_t side = 1; side <= 2; ++side)
        state_->Army(side).SideResult = srFighting;
}

TBattleBuilder::~TBattleBuilder() {
    ClearBattleContent();
}

TPersonage& TBattleBuilder::Place(int32_t side, int32_t slot, int32_t x, int32_t y, const TUnitSpec& spec) {
    TBattleArmy& army = state_->Army(side);
    TPersonage& u = army.Unit(slot);
    // The slot may hold an earlier unit; every field not set below starts from zero.
    std::memset(static_cast<void*>(&u), 0, sizeof(u));
    u.id = side * 100 + slot;
    u.Index = 1;
    u.Stat[0] = static_cast<int16_t>(spec.hits);
    u.CurHits = static_cast<int16_t>(spec.hits);
    u.FullHits = spec.hits;
    u.WoundLimit = spec.woundLimit;
    u.MainAction = spec.action;
    for (TBonusType b : spec.bonuses)
        u.BonusSet.Include(Ord(b));
    // Natural values and active copy equal to the current ones: a recomputation keeps them.
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    // Both copies are taken after the current values are set; a value changed later through the
    // returned reference is not copied.
    CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
    u.NaturalBonuses = u.BonusSet;
    u.ActiveBonuses = u.BonusSet;
    SetUnitCell(u, TCellPos{x, y});
    // The field stores the slot, negated for side 2: slot 3 gives 3 or -3. 0 marks an empty cell.
    SetIntMapCell(state_->Field, TCellPos{x, y}, side == 1 ? slot : -slot);

    if (army.UnitCount < slot)
        army.UnitCount = slot;
    army.StartCount = army.UnitCount;
    army.AliveCount = 0;
    for (int32_t& s : army.LivingSlots)
        s = 0;
    // The living list is rebuilt from scratch in slot order. With units only in slots 2 and 5,
    // UnitCount is 5, AliveCount 2 and the list 2, 5.
    for (int32_t k = 1; k <= army.UnitCount; ++k)
        if (army.Unit(k).CurHits > 0)
            army.LivingSlot(++army.AliveCount) = k;
    return u;
}

void TBattleBuilder::Move(int32_t side, int32_t slot, int32_t x, int32_t y) {
    TPersonage& u = state_->Unit(side, slot);
    // The old cell must be cleared while the unit still knows it, before SetUnitCell.
    SetIntMapCell(state_->Field, UnitCell(u), 0);
    SetUnitCell(u, TCellPos{x, y});
    SetIntMapCell(state_->Field, TCellPos{x, y}, side == 1 ? slot : -slot);
}

TSpell& TBattleBuilder::DefineSpell(int32_t index) {
    // The count is the highest index defined, so defining 5 alone gives 5.
    if (SpellCount < index)
        SpellCount = index;
    return Spells[index];
}

void TBattleBuilder::SetBonusValue(TBonusType bonus, int32_t value) {
    BonusValues[Ord(bonus)] = value;
}

TPersonage& TBattleBuilder::DefineUnitType(const TUnitSpec& spec) {
    TPersonage& type = UnitTypes[1];
    type.Index = 1;
    type.BaseStat[0] = static_cast<int16_t>(spec.hits);
    type.BaseStat[1] = 1;
    type.BaseStat[2] = 10;
    type.WoundLimit = spec.woundLimit;
    return type;
}

void TBattleBuilder::DefineItem(int32_t index, uint8_t mainType) {
    if (ItemCount < index)
        ItemCount = index;
    Items[index].MainType = mainType;
}
