// The siege values of an assault: the record the battle reads before an assault battle.
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"

// Gathers wall, fort and fire values into one shared record, which CampaignBattleInputs reads when
// a battle starts. SetAssaultParameters first overwrites the record from the building's state,
// then lets AddSiegePower add the fire of each defending army on top, so that order must stay.
TAssaultParameters AssaultParameters;

void ResetAssaultParameters() {
    AssaultParameters = TAssaultParameters();
    AssaultParameters.Attacker = -12345;
    AssaultParameters.LastAttacker = -12345;
}

void AddSiegePower(int32_t army) {
    const TMapArmy& g = MapArmy(army);
    if (g.Active == 0)
        return;
    // The sum is kept in 32 bits and wraps into the 16-bit field once, so no step overflows.
    uint32_t fire = AssaultParameters.FireValue;
    for (int32_t s = 1; s <= g.UnitCount && s <= ArmySlots; ++s) {
        const TPersonage& u = ArmyUnit(army, s);
        // A melee unit counts only with pGuard, by a third of Stat[2] rounded down (20 adds 6); a
        // shooter adds its full Stat[3].
        if (u.MainAction == acMelee && u.BonusSet.Has(Ord(TBonusType::pGuard)))
            fire += static_cast<uint32_t>(u.Stat[2] / 3);
        else if (u.MainAction == acShoot)
            fire += static_cast<uint32_t>(u.Stat[3]);
    }
    AssaultParameters.FireValue = static_cast<uint16_t>(fire);
}

void SetAssaultParameters(int32_t attacker, int32_t building) {
    const TBuildingState& b = BuildingState(building);
    AssaultParameters.Attacker = attacker;
    AssaultParameters.LastAttacker = attacker;
    AssaultParameters.WallValue = static_cast<uint16_t>(b.WallValue);
    AssaultParameters.FortValue = b.FortValue;
    AssaultParameters.FireValue = static_cast<uint16_t>(b.FireValue);
    // The building's own object is added without a relation test; field armies must be active,
    // stationary in this building and hostile to the attacker.
    AddSiegePower(BuildingObjectIndex(building));
    for (int32_t c = 0; c <= MapArmyCount; ++c) {
        if (c == attacker)
            continue;
        const TMapArmy& m = MapArmy(c);
        if (m.Active != 0 && m.Building == building && m.Stationary != 0 &&
            GetRelation(c, attacker, false) < 0)
            AddSiegePower(c);
    }
}
