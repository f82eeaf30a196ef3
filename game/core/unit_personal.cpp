// Rule P (personal name, feature and statistic deltas) and rule S (the spell book of a caster).
#include "engine/game_clock.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_recalc_steps.h"
#include "game/core/unit_rules_internal.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace unit_rules {

namespace {

// Gives a unit its random personal name, feature and statistic changes, and fills the spell book
// of a caster. Both jobs run as steps of RecalcUnit: personalization straight after the level
// statistics, the book after the equipment. Personalization makes its draws in a fixed order
// (name, feature, small changes) from a generator seeded by the unit, so adding, dropping or
// moving one draw changes what an existing seed produces. The book comes either from a preset
// table or from the list of the unit's school, and the school path uses the ordinary random state.
constexpr int32_t BookSize = 7;

TNameClass NameClassOf(uint8_t originalKind) {
    if (originalKind == Ord(TNature::Leader) || originalKind == Ord(TNature::Hero))
        return TNameClass::Noble;
    if (originalKind == Ord(TNature::Chruchman) || originalKind == Ord(TNature::Hiler))
        return TNameClass::Priest;
    return TNameClass::Pleb;
}

// The feature group of a main action: 1 fight, 2 shoot, 3 spell, 0 none.
int32_t FeatureGroupOf(uint8_t action) {
    if (action == acMelee)
        return 1;
    if (action == acShoot)
        return 2;
    if (action == acAbilityCell)
        return 3;
    return 0;
}

// The statistic (1..8) a small random draw touches; 0 none.
int32_t TouchedStat(int32_t draw, uint8_t action) {
    // Statistics are numbered from 1 here, so result k means Stat[k - 1]. Draw 3 follows the main
    // action: for a shooter it gives 4, which is Stat[3], the value ChooseMainAction reads as the
    // shot.
    switch (draw) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return action == acMelee ? 3 : action == acShoot ? 4 : action == acAbilityCell ? 5 : 0;
    case 4:
        return 6;
    case 5:
        return 7;
    default:
        return 0;
    }
}

// The campaign pointer is tested first because the options are read through it. A PersonalSeed of
// 0 or less leaves the unit unpersonalized.
bool PersonalizationApplies(const TPersonage& u, const TCampaignServices* campaign) {
    return campaign != nullptr && campaign->PersonalizationOptions().UseUnitPersonalization &&
           u.PersonalSeed > 0 && u.ImportantNPC == 0 &&
           (u.Sex == Ord(TSex::Male) || u.Sex == Ord(TSex::Female)) && u.SortGroup != Ord(TUnitClass::Bosses);
}

// The entry at a draw of the list's length; nullptr for an empty list.
template <class T> const T* Draw(const TCampaignServices& campaign, const std::vector<T>& list) {
    // An empty list returns before a number is drawn, so it does not advance the generator.
    if (list.empty())
        return nullptr;
    int32_t i = campaign.MapRandomInt(static_cast<int32_t>(list.size()));
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

// The feature is drawn first and its epithet second. The epithet is added at any personalization
// level, while the feature's statistic changes need level 3.
void AddFeature(const TCampaignServices& campaign, const TPersonage& u, std::u16string& name,
                int64_t deltas[8]) {
    int32_t group = FeatureGroupOf(u.MainAction);
    if (group == 0)
        return;
    const int32_t* index = Draw(campaign, campaign.FeatureGroup(group));
    const std::vector<TUnitFeature>& features = campaign.UnitFeatures();
    if (index == nullptr || *index < 0 || static_cast<size_t>(*index) >= features.size())
        return;
    const TUnitFeature& feature = features[static_cast<size_t>(*index)];
    int32_t texts = feature.TextCount < 0 ? 0 : feature.TextCount > 3 ? 3 : feature.TextCount;
    if (texts > 0) {
        int32_t t = campaign.MapRandomInt(texts);
        // With an empty name the text number has already been drawn but nothing is appended, so an
        // epithet never stands alone as a name.
        if (t >= 0 && t < texts && !name.empty()) {
            const std::u16string& epithet = u.Sex == Ord(TSex::Female)
                                                ? feature.Female[static_cast<size_t>(t)]
                                                : feature.Male[static_cast<size_t>(t)];
            name += u" " + epithet;
        }
    }
    if (campaign.PersonalizationOn() && campaign.PersonalizationLevel() == 3)
        for (int32_t k = 0; k < 8; ++k)
            deltas[k] += feature.Changes[static_cast<size_t>(k)];
}

void AddSmallDeltas(const TCampaignServices& campaign, const TPersonage& u, int64_t deltas[8]) {
    const TPersonalizationOptions& options = campaign.PersonalizationOptions();
    if (!campaign.PersonalizationOn() || campaign.PersonalizationLevel() < 2)
        return;
    for (int32_t i = 0; i < options.SmallRandomCount; ++i) {
        int32_t k = TouchedStat(campaign.MapRandomInt(6), u.MainAction);
        // A statistic that already has a change, from the feature or an earlier round, is skipped
        // and uses no spread draw. The small changes therefore never stack on a feature's change.
        if (k != 0 && deltas[k - 1] == 0)
            deltas[k - 1] = campaign.RandomSpread(options.SmallRandomMaxDelta[static_cast<size_t>(k - 1)]);
    }
}

// Book helpers over the first `count` entries.
bool InBook(const TPersonage& u, int32_t count, int32_t spell) {
    for (int32_t i = 0; i < count && i < BookSize; ++i)
        if (u.SpellBook[i][0] == spell)
            return true;
    return false;
}

// A full book ignores the spell silently, and duplicates are not checked here; the caller has to
// test InBook where that matters.
void Append(TPersonage& u, int32_t& count, int32_t spell) {
    if (count >= BookSize)
        return;
    u.SpellBook[count][0] = spell;
    u.SpellBook[count][1] = 1;
    ++count;
}

bool ValidSpell(int32_t spell) {
    return spell >= 1 && spell <= SpellCount;
}

void FillFromPreset(TPersonage& u, int32_t school, int32_t preset, int32_t& count) {
    // Preset entries count from 1 and one opens per level after the first: level 4 reads entries 1
    // to 3, and level 1 reads none. A zero entry is passed over without ending the loop.
    int32_t last = u.Level - 1 < SpellPresetValueMax ? u.Level - 1 : SpellPresetValueMax;
    for (int32_t j = 1; j <= last; ++j) {
        int32_t spell = SpellPresetValues[school][preset][j];
        if (spell != 0 && ValidSpell(spell))
            Append(u, count, spell);
    }
}

void FillFromSchool(TPersonage& u, int32_t school, int32_t& count) {
    const TSchoolSpells& list = SpellsBySchool[school];
    int32_t listed = list.Count < 0 ? 0 : list.Count > SchoolSpellMax ? SchoolSpellMax : list.Count;
    auto each = [&](auto&& visit) {
        for (int32_t i = 1; i <= listed; ++i)
            if (ValidSpell(list.Spell[i]))
                visit(list.Spell[i], Spells[list.Spell[i]]);
    };
    // Spells with a negative Previous are taken first and without looking at the budget. They are
    // the starting points from which the loop below can unlock others.
    each([&](int32_t number, const TSpell& spell) {
        if (spell.Previous < 0)
            Append(u, count, number);
    });
    // BonusSet cannot be asked here because BuildBonusSet runs later in RecalcUnit, so the bonus
    // is looked up in the two source arrays.
    ByteSet<26> own;
    for (int32_t k = 0; k < 8; ++k) {
        own.Include(u.UnitBonus[k]);
        own.Include(u.BonusAdd[k]);
    }
    bool lifesteal = own.Has(Ord(TBonusType::pLifesteal));
    // The budget is the total size of the book, not the number of spells to add. Level 3 with
    // Index 2 and CurLevel 4 gives 3 - 1 + 4 = 6, and the spells already appended count towards
    // it.
    int64_t budget = static_cast<int64_t>(u.Level) - 1 + (u.Index >= 1 && u.Index <= 6 ? u.CurLevel : 0);
    if (lifesteal) {
        budget = ValueOf(TBonusType::pLifesteal);
        if (budget < count)
            count = 0;
    }
    // The candidates are collected again each round because a pick can unlock the spells that name
    // it as Previous. The loop also ends early when nothing more is unlocked.
    while (count < budget && count < BookSize) {
        std::vector<int32_t> candidates;
        each([&](int32_t number, const TSpell& spell) {
            if (spell.Previous > 0 && spell.Level <= budget && !InBook(u, count, number) &&
                InBook(u, count, spell.Previous))
                candidates.push_back(number);
        });
        if (candidates.empty())
            break;
        int32_t pick = RandomBelow(static_cast<int32_t>(candidates.size()));
        if (pick < 0 || static_cast<size_t>(pick) >= candidates.size())
            break;
        Append(u, count, candidates[static_cast<size_t>(pick)]);
    }
    // Spells whose Previous is 0 are reached by neither pass above. This one adds those with the
    // life and mana steal pair, even past the budget, as far as the book has room.
    if (lifesteal)
        each([&](int32_t number, const TSpell& spell) {
            if (spell.Previous == 0 && spell.Effect[0] == Ord(TSpellEffect::eWillLifeSteal) &&
                spell.Effect[1] == Ord(TSpellEffect::eWillManaSteal))
                Append(u, count, number);
        });
}

} // namespace

void Personalize(TRecalc& r) {
    TPersonage& u = r.Unit;
    const TCampaignServices* campaign = CampaignServices();
    if (!PersonalizationApplies(u, campaign))
        return;
    // The draws are repeatable: the generator is reseeded from the unit and left as it was found.
    std::lock_guard lock(ClockLock);
    // The seed is restored at the end of the function, so a return added in between would leave
    // the shared generator on the unit's own sequence.
    uint32_t saved = GetRandomSeed();
    campaign->ReseedRandom(u.PersonalSeed, 0, 0);
    std::u16string name;
    if (const std::u16string* drawn =
            Draw(*campaign, campaign->PersonalNames(NameClassOf(u.OriginalKind), u.Sex)))
        name = *drawn;
    int64_t deltas[8] = {};
    if (campaign->MapRandomInt(100) < campaign->PersonalizationOptions().FeaturesPercent)
        AddFeature(*campaign, u, name, deltas);
    // When no name was drawn the unit keeps the name it has.
    if (!name.empty()) {
        u.NameWide = name;
        u.Name = WideToNarrow(name);
    }
    // Must follow AddFeature, since it leaves alone the statistics whose change is not zero.
    AddSmallDeltas(*campaign, u, deltas);
    // ComputeLevelStats has just rebuilt Stat from base and growth, so repeated recalculations do
    // not pile these changes up.
    for (int32_t k = 0; k < 8; ++k)
        u.Stat[k] = Saturate16(u.Stat[k] + deltas[k]);
    SetRandomSeed(saved);
}

void BuildSpellBook(TRecalc& r) {
    // In the other modes the existing book stays untouched.
    if (!(r.Mode == RecalcLevelUp || r.Mode == RecalcNewUnit || r.Mode == RecalcRandomKit ||
          r.Mode == RecalcGivenKit))
        return;
    TPersonage& u = r.Unit;
    // Cleared before the school is tested, so a unit without a usable school ends with an empty
    // book.
    std::memset(static_cast<void*>(u.SpellBook), 0, sizeof(u.SpellBook));
    int32_t school = u.MagicSchool;
    if (school == 0 || school > SpellSchoolMax)
        return;
    // Kits from 26 on carry the preset in steps of six: kit 28 gives 2, kit 33 gives 7 % 6 = 1,
    // and kit 26 gives 0, which selects the school list.
    u.SpellPreset = static_cast<uint8_t>(r.Kit >= 26 ? (r.Kit - 26) % 6 : 0);
    int32_t count = 0;
    if (u.SpellPreset > 0 && u.SpellPreset <= SpellPresetMax)
        FillFromPreset(u, school, u.SpellPreset, count);
    else
        FillFromSchool(u, school, count);
}

} // namespace unit_rules
