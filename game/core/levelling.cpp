// Levelling: the automatic stage turns experience into levels and counts the level-ups that wait for a
// choice; the choice stage upgrades a unit into a next unit type or teaches a hero an ability.
#include "game/core/army_access.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t BookPlaces = 7;
constexpr int32_t CandidateMax = 10;

bool IsHeroType(int32_t type) {
    return type >= 1 && type <= 6;
}

std::vector<int32_t> NextTypes(const TPersonage& unit) {
    std::vector<int32_t> next;
    const TPersonage* type = UnitTypes.Find(unit.Index);
    const TPersonage& source = type != nullptr ? *type : unit;
    for (int32_t n : source.NextUnit)
        if (n != 0 && UnitTypes.InRange(n))
            next.push_back(n);
    return next;
}

bool IsUpgradeable(const TPersonage& unit) {
    return IsHeroType(unit.Index) || !NextTypes(unit).empty();
}

bool InBook(const TPersonage& unit, int32_t spell) {
    for (const auto& place : unit.SpellBook)
        if (place[0] == spell)
            return true;
    return false;
}

int32_t BookCount(const TPersonage& unit) {
    int32_t count = 0;
    for (const auto& place : unit.SpellBook)
        if (place[0] != 0)
            ++count;
    return count;
}

// Ability codes group x 100 + level of the hero's three groups that it may learn now.
std::vector<int32_t> AbilityCandidates(const TPersonage& unit) {
    std::vector<int32_t> codes;
    for (int32_t group : {unit.Index + 13, 20, 21}) {
        if (!BonusGroupCounts.InRange(group))
            continue;
        for (int32_t level = 1; level <= BonusGroupCounts[group] && level <= BonusLevelMax; ++level) {
            int32_t previous = Bonuses[group][level].Previous;
            bool open = previous == 0;
            if (!open && previous >= 1 && previous <= BonusLevelMax)
                open = unit.BonusSet.Has(Bonuses[group][previous].Kind);
            if (open)
                codes.push_back(group * 100 + level);
        }
    }
    return codes;
}

// The five model and portrait references of an NPC type come from the unit type it is based on.
void ShareBaseModels(int32_t npcType) {
    TPersonage* npc = UnitTypes.Find(npcType);
    if (npc == nullptr)
        return;
    const TPersonage* base = npc->Index >= 1 ? UnitTypes.Find(npc->Index) : nullptr;
    if (base == nullptr)
        return;
    npc->ModelHandle = base->ModelHandle;
    npc->ModelHandle2 = base->ModelHandle2;
    for (int32_t k = 0; k < 3; ++k)
        npc->Portrait[k] = base->Portrait[k];
}

void AutomaticStage(TPersonage& u, TItemList& displaced) {
    if (u.Experience < u.NextLevelExp)
        return;
    bool upgradeable = IsUpgradeable(u);
    if (upgradeable && u.PendingLevelUps < 0)
        u.PendingLevelUps = 0;
    while (u.NextLevelExp > 0 && u.Experience >= u.NextLevelExp) {
        ++u.CurLevel;
        if (upgradeable)
            ++u.PendingLevelUps;
        u.Experience -= u.NextLevelExp;
        u.NextLevelExp = NextLevelExperience(u.StartExpirience, u.LevelMultipler, u.CurLevel);
        u.LevelUpFlag = 1;
    }
    RecalcUnit(u, RecalcLevelUp, -1, displaced);
}

void ChooseUpgrade(TPersonage& u, int32_t choice) {
    if (choice == 0) {
        std::vector<int32_t> next = NextTypes(u);
        if (!next.empty())
            choice = next[static_cast<size_t>(army_access::RandomBelow(static_cast<int32_t>(next.size())))];
    }
    if (u.MainAction == acAbilityCell)
        CompleteSpellBook(u, u.Level);
    if (choice == 0 || !UnitTypes.InRange(choice)) {
        ++u.CurLevel;
        return;
    }
    if (choice < 0)
        ShareBaseModels(choice);
    u.Index = choice;
    u.CurLevel = 0;
    // The unit's bonus copies come from its new type, as for a new unit and a loaded one: the level-up
    // recalculation renews only the weapon and armour bonuses, and a saved game would renew the rest.
    const TPersonage& type = UnitTypes[choice];
    std::copy(std::begin(type.Bonus), std::end(type.Bonus), std::begin(u.UnitBonus));
    std::copy(std::begin(type.BonusAdd), std::end(type.BonusAdd), std::begin(u.UnitBonusAdd));
    if (u.MainAction == acAbilityCell)
        CompleteSpellBook(u, UnitTypes[choice].Level);
}

void ChooseAbility(TPersonage& u, int32_t choice) {
    if (choice / 100 == 0)
        choice = 0;
    if (choice == 0) {
        std::vector<int32_t> candidates = AbilityCandidates(u);
        if (candidates.empty())
            return;
        choice = candidates[static_cast<size_t>(
            army_access::RandomBelow(static_cast<int32_t>(candidates.size())))];
    }
    int32_t group = choice / 100;
    int32_t level = choice % 100;
    if (!Bonuses.InRange(group) || level < 1 || level > BonusLevelMax)
        return;
    // The trait of the level the choice is made for: 1 for the first level-up.
    int32_t place = u.CurLevel - u.PendingLevelUps + 1;
    if (place >= 1 && place <= 24)
        u.Trait[place - 1] = Bonuses[group][level].Kind;
}

} // namespace

void CompleteSpellBook(TPersonage& unit, int32_t level) {
    int32_t wanted = std::min(level - 1, BookPlaces);
    if (wanted <= 0)
        return;
    if (unit.SpellPreset != 0) {
        if (unit.MagicSchool > SpellSchoolMax || unit.SpellPreset > SpellPresetMax)
            return;
        const TPresetValues& preset = SpellPresetValues[unit.MagicSchool][unit.SpellPreset];
        for (int32_t k = 1; k <= wanted && k <= SpellPresetValueMax; ++k)
            if (preset[k] != 0) {
                unit.SpellBook[k - 1][0] = preset[k];
                unit.SpellBook[k - 1][1] = 1;
            }
        return;
    }
    if (unit.MagicSchool > SpellSchoolMax)
        return;
    const TSchoolSpells& list = SpellsBySchool[unit.MagicSchool];
    while (BookCount(unit) < wanted) {
        std::vector<int32_t> candidates;
        for (int32_t i = 1; i <= list.Count && i <= SchoolSpellMax; ++i) {
            int32_t spell = list.Spell[i];
            const TSpell* s = Spells.Find(spell);
            if (s != nullptr && s->Previous > 0 && InBook(unit, s->Previous) && !InBook(unit, spell) &&
                static_cast<int32_t>(candidates.size()) < CandidateMax)
                candidates.push_back(spell);
        }
        if (candidates.empty())
            return;
        int32_t spell = candidates[static_cast<size_t>(
            army_access::RandomBelow(static_cast<int32_t>(candidates.size())))];
        for (auto& place : unit.SpellBook)
            if (place[0] == 0) {
                place[0] = spell;
                place[1] = 1;
                break;
            }
    }
}

void ApplyUnitLevelUps(int32_t army, int32_t slot, int32_t choice, TItemList& displaced) {
    displaced.clear();
    TPersonage* unit = army_access::Unit(army, slot);
    // A dead unit does not level.
    if (unit == nullptr || unit->Index == 0 || unit->CurHits == 0)
        return;
    TPersonage& u = *unit;
    // Experience counts only toward a next level that needs some (a type whose StartExpirience is 0
    // has none); a pending level-up is taken all the same.
    const bool experienceSuffices = u.NextLevelExp > 0 && u.Experience >= u.NextLevelExp;
    if (choice < 0) {
        if (u.NextLevelExp > 0)
            AutomaticStage(u, displaced);
        return;
    }
    if (u.PendingLevelUps < 1 && !experienceSuffices)
        return;
    if (IsHeroType(u.Index))
        ChooseAbility(u, choice);
    else
        ChooseUpgrade(u, choice);
    if (experienceSuffices)
        u.Experience -= u.NextLevelExp;
    TItemList taken;
    RecalcUnit(u, RecalcLevelUp, -1, taken);
    army_access::AppendToBag(army, taken);
    if (u.PendingLevelUps > 0)
        --u.PendingLevelUps;
    if (u.PendingLevelUps == 0)
        u.LevelUpFlag = 0;
    const TCampaignServices* campaign = CampaignServices();
    if (slot == 1 && campaign->IsFieldArmy(army))
        campaign->UpdateArmyModel(army);
}
