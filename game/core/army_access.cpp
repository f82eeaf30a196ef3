/*
 * Gives the core rules guarded access to the campaign's armies, bags and random numbers through
 * CampaignServices, which is null when no campaign is attached. Unit checks the slot range for the
 * other slot functions, so they work without a campaign too. Slots count from 1, and a unit whose
 * Index is 0 is an empty slot.
 */
#include "game/core/army_access.h"

#include "engine/game_clock.h"

#include <cmath>

namespace army_access {

TPersonage* Unit(int32_t army, int32_t slot) {
    const TCampaignServices* campaign = CampaignServices();
    if (campaign == nullptr || slot < 1 || slot > ArmySlots)
        return nullptr;
    return campaign->ArmyUnit(army, slot);
}

TPersonage* Leader(int32_t army) {
    TPersonage* first = Unit(army, 1);
    return first != nullptr && first->Index != 0 ? first : nullptr;
}

// Finds gaps between units as well; ArmySlots + 1 means the army is full or cannot be reached, so
// check it before use.
int32_t FirstFreeSlot(int32_t army) {
    for (int32_t slot = 1; slot <= ArmySlots; ++slot) {
        TPersonage* unit = Unit(army, slot);
        if (unit != nullptr && unit->Index == 0)
            return slot;
    }
    return ArmySlots + 1;
}

int32_t RecountUnits(int32_t army) {
    int32_t count = 0;
    for (int32_t slot = 1; slot <= ArmySlots; ++slot) {
        TPersonage* unit = Unit(army, slot);
        if (unit != nullptr && unit->Index != 0)
            ++count;
    }
    if (const TCampaignServices* campaign = CampaignServices())
        campaign->SetArmyUnitCount(army, count);
    return count;
}

bool AppendToBag(int32_t army, const TItemList& items) {
    const TCampaignServices* campaign = CampaignServices();
    if (campaign == nullptr)
        return false;
    std::vector<int32_t>* bag = campaign->ArmyItems(army);
    int32_t* count = campaign->ArmyItemCount(army);
    if (bag == nullptr || count == nullptr)
        return false;
    if (*count < 0)
        *count = 0;
    // Entry 0 is a placeholder, so with a count of 2 the list is cut or padded to 3 and the next
    // item lands at index 3.
    bag->resize(static_cast<size_t>(*count) + 1);
    for (int32_t item : items) {
        if (item == 0)
            continue;
        bag->push_back(item);
        ++*count;
    }
    return true;
}

int32_t* Cell(int32_t* grid, int32_t row, int32_t place) {
    if (grid == nullptr || row < 1 || row > 3 || place < 1 || place > 6)
        return nullptr;
    // Rows of six, both numbers from 1: row 2, place 3 is index 8.
    return &grid[(row - 1) * 6 + (place - 1)];
}

int32_t PlayerArmy() {
    const TCampaignServices* campaign = CampaignServices();
    return campaign != nullptr ? campaign->PlayerArmyIndex() : 0;
}

int32_t RandomBelow(int32_t n) {
    if (const TCampaignServices* campaign = CampaignServices())
        return campaign->MapRandomInt(n);
    // Without a campaign the engine's generator serves, and a limit of 0 or less gives 0.
    return n <= 0 ? 0 : RandomInt(n);
}

int64_t RandomCurrency() {
    if (const TCampaignServices* campaign = CampaignServices())
        return campaign->MapRandomCurrency();
    return static_cast<int64_t>(std::lround(RandomFloat() * 10000.0f));
}

} // namespace army_access
