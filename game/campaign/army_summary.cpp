// Army summaries, capture notices and log names.
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_paths.h"

// Keeps an army's summary fields in step with its unit slots, queues the capture notices and
// builds log labels. UpdateArmySummary recounts the slots and ends by refreshing SpeedFloat from
// Speed, which it does not recount itself. The level-up step also writes army data: it moves
// displaced items into the bag and sets BagCount to match.
std::vector<TCaptureNotice> CaptureNotices;

void UpdateArmySpeed(int32_t army) {
    TMapArmy& a = MapArmy(army);
    a.SpeedFloat = static_cast<float>(static_cast<long double>(a.Speed) / 10000);
}

namespace {

// The class count of a hire category: 0 and 5 the first, 1 and 2 the second, 3 and 4 the third.
int32_t ClassOfCategory(THireCategory category) {
    switch (category) {
    case THireCategory::Recruit:
    case THireCategory::CarriedRecruit:
        return 0;
    case THireCategory::Mercenary:
    case THireCategory::Leader:
        return 1;
    case THireCategory::Companion:
    case THireCategory::OtherCompanion:
        return 2;
    default:
        // Such a unit enters no class count, yet UpdateArmySummary still counts it as living and
        // adds its strength.
        return -1;
    }
}

} // namespace

void UpdateArmySummary(int32_t army) {
    TMapArmy& a = MapArmy(army);
    int32_t units = 0, living = 0, fit = 0, strength = 0;
    int32_t classes[3] = {};
    int64_t health = 0, maximum = 0;
    for (int32_t s = 1; s <= 12; ++s) {
        const TPersonage& u = ArmyUnit(army, s);
        if (u.Index == 0)
            continue;
        ++units;
        // A unit without hits stays in UnitCount but is left out of the living, fit, class,
        // strength and health sums.
        if (u.CurHits <= 0)
            continue;
        ++living;
        const int32_t c = ClassOfCategory(u.HireCategory);
        if (c >= 0)
            ++classes[c];
        strength += u.Strength;
        health += u.CurHits;
        maximum += u.Stat[0];
        if (u.CurHits > 1)
            ++fit;
    }
    a.UnitCount = static_cast<uint8_t>(units);
    a.LivingCount = static_cast<uint8_t>(living);
    a.FitCount = static_cast<uint8_t>(fit);
    a.Strength = strength;
    for (int k = 0; k < 3; ++k)
        a.ClassCounts[k] = classes[k];
    // With 45 of 120 hits left, 45 * 100 / 120 gives 37, so 63 is stored. Without a living unit
    // maximum is 0 and the army counts as 100; hits above the maximum would give a negative value,
    // which is held at 0.
    int64_t wounded = maximum <= 0 ? 100 : 100 - health * 100 / maximum;
    a.WoundedPercent = static_cast<uint8_t>(wounded < 0 ? 0 : wounded);
    UpdateArmySpeed(army);
}

void QueueCaptureNotice(TCaptureNoticeKind kind, int32_t a, int32_t b, int32_t c) {
    if (c > 0)
        for (const TCaptureNotice& n : CaptureNotices)
            if (n.Kind == kind && n.A == a && n.B == b && n.C == c)
                return;
    CaptureNotices.push_back({kind, a, b, c});
}

namespace {

std::string BuildingName(int32_t building) {
    if (building < 1 || building > MapBuildingTexts.Count)
        return {};
    return WideToNarrow(MapBuildingTexts[building].Title);
}

} // namespace

std::string GetBuildingLogName(int32_t building) {
    return "#" + std::to_string(building) + " " + BuildingName(building);
}

std::string GetArmyLogName(int32_t army) {
    std::string name;
    // Numbers above MapArmyCount stand for buildings: with MapArmyCount 50, army 53 takes the
    // title of building 3.
    if (army > MapArmyCount)
        name = BuildingName(army - MapArmyCount);
    else if (army >= 1 && army <= MapArmyTexts.Count)
        name = WideToNarrow(MapArmyTexts[army].Title);
    return ArmyLogLabel(army, name);
}

void LevelUpArmyUnit(int32_t army, int32_t slot, int32_t choice) {
    TItemList displaced;
    ApplyUnitLevelUps(army, slot, choice, displaced);
    bool any = false;
    for (int32_t item : displaced)
        any = any || item != 0;
    if (!any)
        return;
    TIntArray& bag = ArmyBag(army);
    for (int32_t item : displaced)
        if (item != 0)
            bag.push_back(item);
    // One entry of the array stays out of the count: 5 entries give BagCount 4.
    MapArmy(army).BagCount = static_cast<int32_t>(bag.size()) - 1;
}
