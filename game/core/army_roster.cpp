// Unit creation and the army's unit slots: new units from a template, a building's hire slot or a unit
// type; adding them to an army, taking them out, and the encounter queue.
#include "engine/text.h"
#include "game/core/army_access.h"
#include "game/core/army_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cstring>

using army_access::HireSlots;

namespace {

// Up to a third of the first level's requirement, drawn.
int32_t StartingExperience(const TPersonage& unit) {
    // The draw is a fraction in ten-thousandths: 5000 with a requirement of 300 gives 5000 x 300 /
    // 3 / 10000 = 50. Working in long double keeps the fraction until the final rounding.
    return static_cast<int32_t>(RoundToInt64(static_cast<long double>(army_access::RandomCurrency()) *
                                             unit.StartExpirience / 3.0L / 10000.0L));
}

// Type 0 is refused on its own because Index 0 marks an empty slot.
bool IsValidType(int32_t type) {
    return type != 0 && UnitTypes.InRange(type);
}

} // namespace

// Index must be set before the recalculation, which works on the unit as it stands. Items it takes
// off are dropped with the local list.
void CreateUnitFromTemplate(const TPersonage& unitTemplate, int32_t type, TPersonage& unit) {
    unit = unitTemplate;
    unit.Index = type;
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, -1, displaced);
}

// Failure is reported through the unit itself: it is blanked first, so Index stays 0 when there is
// no campaign, offer or valid type.
void CreateHireUnit(int32_t building, int32_t slot, TPersonage& unit) {
    unit = TPersonage{};
    const TCampaignServices* campaign = CampaignServices();
    THireOffer offer;
    if (campaign == nullptr || !campaign->BuildingHireSlot(building, slot, offer) ||
        !IsValidType(offer.UnitType))
        return;
    // Seeding from the map time and the slot before anything is drawn makes repeated calls build
    // the same unit.
    campaign->ReseedFromMapTime(building, slot, 0);
    unit.Index = offer.UnitType;
    unit.HireCategory = offer.Category;
    TItemList displaced;
    // With none available the unit is still built, but without a drawn PersonalSeed and with no
    // experience.
    if (offer.Available <= 0) {
        RecalcUnit(unit, RecalcNewUnit, -1, displaced);
        unit.Experience = 0;
        return;
    }
    // The number available enters the seed, so another number gives another draw.
    campaign->ReseedFromMapTime(building, slot, offer.Available);
    unit.PersonalSeed = campaign->MapRandomInt(30000) + 1;
    // Compares by the order of THireCategory: Recruit and anything below start without experience,
    // higher categories get a random kit and a drawn start.
    if (offer.Category <= THireCategory::Recruit) {
        RecalcUnit(unit, RecalcNewUnit, -1, displaced);
        unit.Experience = 0;
    } else {
        RecalcUnit(unit, RecalcRandomKit, -1, displaced);
        // Must follow the recalculation: the unit began blank, so its StartExpirience is not
        // filled before.
        unit.Experience = StartingExperience(unit);
    }
}

// The unit is built in a local first, so a failed offer leaves the army untouched. A full army
// gives slot 16, which the limit of 12 also refuses.
int32_t AddUnitToArmy(int32_t army, int32_t building, int32_t slot) {
    int32_t i = army_access::FirstFreeSlot(army);
    if (i > HireSlots)
        return 0;
    TPersonage hired;
    CreateHireUnit(building, slot, hired);
    if (hired.Index == 0)
        return 0;
    *army_access::Unit(army, i) = hired;
    army_access::RecountUnits(army);
    PlaceUnitInFormation(army, i, FormationOwn);
    return i;
}

int32_t AddUnitOfTypeToArmy(int32_t army, int32_t type, THireCategory category, int32_t tag) {
    int32_t i = army_access::FirstFreeSlot(army);
    if (i > HireSlots || !IsValidType(type))
        return 0;
    const TCampaignServices* campaign = CampaignServices();
    TPersonage& unit = *army_access::Unit(army, i);
    unit = TPersonage{};
    unit.Index = type;
    unit.HireCategory = category;
    std::memcpy(unit.DefinitionTag, &tag, sizeof unit.DefinitionTag);
    // Types 1..6 get seed 0; the + 1 keeps the seed of other types away from 0.
    unit.PersonalSeed = type >= 1 && type <= 6 ? 0 : army_access::RandomBelow(30000) + 1;
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, -1, displaced);
    // Only the first unit of a scenario-defined army other than the player's is marked important
    // and takes the army's name, if there is one.
    if (i == 1 && army >= 1 && army <= campaign->ScenarioArmyDefCount() &&
        army != campaign->PlayerArmyIndex()) {
        unit.ImportantNPC = 1;
        std::u16string name = campaign->ArmyLocalizedName(army);
        // Done after the recalculation, so the army's name is the one that stays.
        if (!name.empty()) {
            unit.Name = WideToNarrow(name);
            unit.NameWide = name;
            unit.PersonalSeed = 0;
        }
    }
    unit.Experience = category <= THireCategory::Recruit ? 0 : StartingExperience(unit);
    army_access::RecountUnits(army);
    PlaceUnitInFormation(army, i, FormationOwn);
    return i;
}

int32_t CreateNamedUnit(int32_t army, int32_t type, THireCategory category) {
    return AddUnitOfTypeToArmy(army, type, category, 0);
}

// The list is emptied even when the slot holds no unit, so the caller never sees old contents.
void RemoveUnitFromArmy(int32_t army, int32_t slot, bool giveItems, TItemList& items) {
    items.clear();
    const TCampaignServices* campaign = CampaignServices();
    TPersonage* unit = army_access::Unit(army, slot);
    if (unit == nullptr || unit->Index == 0)
        return;
    for (int32_t s = 1; s <= 14; ++s) {
        int32_t item = unit->Item[s - 1];
        // In positions 1..4 an item equal to the unit's default is not handed on; from position 5
        // any item is.
        if (item != 0 && (s >= 5 || item != unit->DefaultItem[s - 1]))
            items.push_back(item);
    }
    // The list is cleared only once the bag has taken the items. If the army has no bag, they stay
    // in the list for the caller.
    if (!items.empty() && (army != campaign->PlayerArmyIndex() || giveItems) &&
        army_access::AppendToBag(army, items))
        items.clear();
    // Later units move down one slot, so removing slot 3 turns 4 into 3 and 5 into 4. The last
    // slot is then blanked, as its unit would otherwise exist twice.
    for (int32_t s = slot; s < army_access::ArmySlots; ++s)
        *army_access::Unit(army, s) = *army_access::Unit(army, s + 1);
    *army_access::Unit(army, army_access::ArmySlots) = TPersonage{};
    army_access::RecountUnits(army);
    // The shift made the slot numbers in the grid stale, so it is rebuilt from the row and place
    // each unit carries. A unit without a position gets no cell.
    if (int32_t* grid = campaign->ArmyFormation(army)) {
        std::fill(grid, grid + FormationCells, 0);
        for (int32_t s = 1; s <= army_access::ArmySlots; ++s) {
            const TPersonage& u = *army_access::Unit(army, s);
            if (u.Index == 0)
                continue;
            if (int32_t* cell = army_access::Cell(grid, u.FormationRow, u.FormationPlace))
                *cell = s;
        }
    }
    campaign->UpdateArmySummary(army);
    if (campaign->IsFieldArmy(army))
        campaign->RecalcArmySupport(army, -1);
}

// Without a campaign or a queue the number is dropped silently.
void QueueEncounter(int32_t number) {
    if (const TCampaignServices* campaign = CampaignServices())
        if (std::vector<int32_t>* queue = campaign->EncounterQueue())
            queue->push_back(number);
}
