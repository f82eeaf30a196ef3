// Builds battle states in code: an empty field with the built-in rules, units placed on cells with the
// values a test names, and small content tables (spells, bonus values, items) written directly.
#pragma once

#include "game/battle/battle_state.h"
#include "game/core/content_keywords.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TSpell;

// One unit to place: TUnitSpec().Action(13).Bonuses({TBonusType::Terrible}).
struct TUnitSpec {
    int32_t hits = 20;  // Stat[1], CurHits, FullHits
    uint8_t action = 4; // MainAction
    int32_t woundLimit = 4;
    std::vector<TBonusType> bonuses;

    TUnitSpec& Hits(int32_t v) {
        hits = v;
        return *this;
    }
    TUnitSpec& Action(uint8_t v) {
        action = v;
        return *this;
    }
    TUnitSpec& WoundLimit(int32_t v) {
        woundLimit = v;
        return *this;
    }
    TUnitSpec& Bonuses(std::vector<TBonusType> v) {
        bonuses = std::move(v);
        return *this;
    }
};

class TBattleBuilder {
public:
    // A fresh state (built-in rules, both sides fighting, no units) and empty content tables.
    TBattleBuilder();
    ~TBattleBuilder();

    TBattleState& State() { return *state_; }

    // Places a living unit in the slot on the cell and counts it in its side (UnitCount, AliveCount,
    // StartCount, LivingSlots, Field). The unit's id is side x 100 + slot; its natural values and active
    // copy equal its current values.
    TPersonage& Place(int32_t side, int32_t slot, int32_t x, int32_t y, const TUnitSpec& spec = TUnitSpec());
    // Moves a placed unit to another cell (Field follows).
    void Move(int32_t side, int32_t slot, int32_t x, int32_t y);

    // Content written straight into the tables; all emptied again by the destructor.
    static TSpell& DefineSpell(int32_t index);
    static void SetBonusValue(TBonusType bonus, int32_t value);
    static void DefineItem(int32_t index, uint8_t mainType);
    // The unit type of the placed units (their Index, 1), from which the unit rules rebuild a unit (a
    // weapon switch): the unit's given hits as its base hits and its wound limit, initiative 1 and blow 10 (a
    // fighter). Not emptied by the destructor: ResetUnitTypeTables.
    static TPersonage& DefineUnitType(const TUnitSpec& spec = TUnitSpec());

private:
    std::unique_ptr<TBattleState> state_;
};

// Empties the spell, bonus value and item tables.
void ClearBattleContent();
