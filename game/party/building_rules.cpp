/*
 * Turns plain values such as building kind, minute of day, gold and slot counts into decisions for
 * the building window, and returns them as values without changing game data. Nothing is
 * remembered between calls, so the functions can be called in whatever order suits the window. The
 * background choice builds on the night test and a fixed picture table, the camera poses are made
 * to be fed to the interpolation, and the wheel step and scroll range share one rule of three
 * slots in view. Texts are returned as keys, not as wording.
 */
#include "game/party/building_rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

// Night runs across midnight, hence two ranges joined by "or". Minute 406 (6:46) is the first of
// the day and 1209 (20:09) the last.
bool IsNightMinute(int32_t minuteOfDay) {
    return minuteOfDay <= 405 || minuteOfDay >= 1210;
}

namespace {

// NightPicture decides the file name and Phased the phase number. They are separate fields, though
// they agree in each row of the table below.
struct TKindPicture {
    int32_t Picture;
    const char* Name;
    bool NightPicture;
    int32_t Theme;
    bool Phased;
};

// Model 24 is not in the set, so this cannot be shortened to a range test from 21 to 27.
bool IsRuinedVillageModel(int32_t model) {
    return model == 21 || model == 22 || model == 23 || model == 25 || model == 26 || model == 27;
}

// nullptr for the kinds that keep the previous picture.
const TKindPicture* KindPicture(uint8_t kind, int32_t variant) {
    // The rows are static because the function returns pointers to them, which must outlive the
    // call.
    static constexpr TKindPicture town{12, "town", true, 6, true}, castle{2, "castle", true, 0, true},
        fort{11, "tower", true, 0, true}, church{3, "church", false, 1, false},
        village{13, "village", true, 7, true}, forge{4, "Forge", false, 10, false},
        house{6, "house", true, 12, true}, inn{7, "inn", false, 5, false}, market{8, "market", true, 2, true},
        mine{9, "mine", true, 3, true}, harbor{5, "harbor", true, 11, true},
        ruins{10, "rhuins", true, 4, true}, altar{1, "altar", true, 9, true};
    switch (kind) {
    case bkTown:
        return &town;
    case bkCastle:
        return &castle;
    case bkFort:
        return &fort;
    case bkMonastery:
    case bkChurch:
    case bkChapel:
        return &church;
    case bkVillage:
        return &village;
    case bkFarm:
    case bkHouse:
        // The variant matters for these two kinds alone: 6 turns a farm or house into the forge
        // picture with its own theme.
        return variant == 6 ? &forge : &house;
    case bkTavern:
        return &inn;
    case bkMarket:
    case bkCamp:
        return &market;
    case bkMine:
    case bkCave:
        return &mine;
    case bkPort:
        return &harbor;
    case bkRuin:
        return &ruins;
    case bkCementry:
    case bkAltar:
        return &altar;
    default:
        return nullptr;
    }
}

} // namespace

// A ruined village model is tested before the kind and wins over it, even for a kind without a
// picture of its own. A town at minute 1300 gives picture 12, "Common\Images\town_night.dds" and
// phase 2; a church at that minute gives "church.dds" and phase 0.
TBuildingBackground ChooseBuildingBackground(uint8_t kind, int32_t modelType, int32_t modelVariant,
                                             int32_t minuteOfDay, int32_t previous) {
    TBuildingBackground b;
    const bool night = IsNightMinute(minuteOfDay);
    static constexpr TKindPicture ruinedVillage{14, "village_ruins", false, 8, false};
    const TKindPicture* p =
        IsRuinedVillageModel(modelType) ? &ruinedVillage : KindPicture(kind, modelVariant);
    // On this early return the name and file name stay empty and the theme stays -1, so the caller
    // must test Kept before loading a file.
    if (p == nullptr) {
        b.Kept = true;
        b.Picture = previous;
        return b;
    }
    b.Picture = p->Picture;
    b.Name = p->Name;
    b.Night = p->NightPicture && night;
    b.Theme = p->Theme;
    b.Phase = p->Phased ? (night ? 2 : 1) : 0;
    b.FileName = "Common\\Images\\" + b.Name + (b.Night ? "_night" : "") + ".dds";
    return b;
}

float NormaliseTurn(float angle) {
    constexpr float full = 2.0f * std::numbers::pi_v<float>;
    // fmod keeps the sign of its argument, so -7 becomes about -0.72 and not a positive angle.
    return std::fmod(angle, full);
}

TBuildingPoses BuildingCameraPoses(const TBuildingPose& camera, float buildingFacing, float x, float y,
                                   float z) {
    constexpr float pi = std::numbers::pi_v<float>;
    TBuildingPoses p;
    p.From = camera;
    float yaw = NormaliseTurn(camera[1]);
    const float target = NormaliseTurn(-NormaliseTurn(buildingFacing));
    // With yaw 6.0 and target 0.2 the difference is 5.8, more than pi, so yaw becomes about -0.28
    // and the camera turns 0.48 instead of 5.8. The start is shifted, not the target, since a full
    // turn leaves the starting view unchanged.
    if (yaw - target > pi)
        yaw -= 2.0f * pi;
    else if (target - yaw > pi)
        yaw += 2.0f * pi;
    p.From[1] = yaw;
    // The target coordinates are stored negated, so taking 5 more from y aims beyond the
    // building's own y: y = 10 gives -15.
    p.To = {34.0f, target, 0.4f, -x, -y - 5.0f, -z};
    return p;
}

// Yaw is blended as a plain number with no wrap at a full turn, so the start pose must already be
// shifted as BuildingCameraPoses does. Outside 0..1 the end pose is returned exactly, without
// rounding.
TBuildingPose InterpolatePose(const TBuildingPose& from, const TBuildingPose& to, float t) {
    if (t < 0)
        return from;
    if (t > 1)
        return to;
    TBuildingPose r{};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = from[i] + t * (to[i] - from[i]);
    return r;
}

// Encounters come before the kind's own order. After that the first available tab in the list
// wins, so the order of the pairs is the rule to edit.
int32_t DefaultBuildingTab(uint8_t kind, const TBuildingTabs& t) {
    if (t.Encounters)
        return TabEncounters;
    auto first = [](std::initializer_list<std::pair<bool, int32_t>> order) -> int32_t {
        for (const auto& [available, tab] : order)
            if (available)
                return tab;
        return TabNone;
    };
    switch (kind) {
    case bkCastle:
    case bkFort:
    case bkMonastery:
    case bkChurch:
    case bkChapel:
        return first(
            {{t.Hire, TabHire}, {t.Actions, TabActions}, {t.Trade, TabTrade}, {t.Garrison, TabGarrison}});
    case bkVillage:
    case bkFarm:
    case bkTavern:
    case bkHouse:
        // Here hiring counts only with an active slot, otherwise trade is tried next. The garrison
        // is not in this list: a village offering nothing else gets TabNone, where a fort would
        // get TabGarrison.
        return first({{t.Actions, TabActions}, {t.Hire && t.HasActiveSlot, TabHire}, {t.Trade, TabTrade}});
    case bkPort:
    case bkRuin:
    case bkCementry:
    case bkAltar:
    case bkCamp:
        return first({{t.Actions, TabActions}, {t.Hire, TabHire}, {t.Trade, TabTrade}});
    case bkTown:
    case bkMarket:
        return first({{t.Trade, TabTrade}, {t.Hire, TabHire}, {t.Actions, TabActions}});
    default:
        return TabNone;
    }
}

// Row positions are fixed: 0 treats everyone, 1 the selected member, 2 is servage and 3 the
// coffers; 4 to 6 stay hidden. Payments carry a minus sign in Cost, income does not.
std::array<TActionRow, 7> PlanBuildingActions(const TActionInput& in) {
    std::array<TActionRow, 7> rows{};
    const uint16_t f = in.Services;
    if ((f & ServiceTreatWounded) != 0) {
        TActionRow& r = rows[0];
        if (in.TreatAllCost <= 0) {
            // Treatment is possible but costs nothing: the row says so and cannot be pressed. Nothing to
            // pay shows a bare 0, not "-0".
            r.State = RowDisabled;
            r.Cost = "0";
            r.Keys = {"BA_Treatment", "BA_Treatment_All", "BA_NoTreatment"};
        } else {
            r.HasEntry = true;
            r.Kind = ActionTreatAll;
            r.Cost = "-" + std::to_string(in.TreatAllCost);
            r.Keys = {"BA_Treatment", "BA_Treatment_All", ""};
            // Gold equal to the cost is enough. When it falls short the entry stays filled in, but
            // the row is disabled.
            r.NoMoney = in.Gold < in.TreatAllCost;
            r.State = r.NoMoney ? RowDisabled : RowShown;
        }
        if ((f & ServiceTreatNobody) == 0 && in.MemberSlot > 0 && in.MemberCost >= 1) {
            TActionRow& m = rows[1];
            m.HasEntry = true;
            m.Kind = ActionTreatOne;
            m.Parameter = in.MemberSlot;
            m.Cost = "-" + std::to_string(in.MemberCost);
            m.Keys = {"BA_Treatment", "BA_Treatment_One", ""};
            m.NoMoney = in.Gold < in.MemberCost;
            m.State = m.NoMoney ? RowDisabled : RowShown;
        }
    }
    if ((f & ServiceTreatNobody) != 0) {
        TActionRow& r = rows[0];
        // Resetting the row drops the entry and kind that the wounded branch may have set, in case
        // both flags arrive together.
        r = TActionRow{};
        // A healer but nobody wounded: treatment of all for "-0", shown but not to be pressed.
        r.State = RowDisabled;
        r.Cost = "-0";
        r.Keys = {"BA_Treatment", "BA_Treatment_All", ""};
    }
    // If both servage flags are set, the due one wins, because both use row 2.
    if ((f & ServiceServageDue) != 0) {
        TActionRow& r = rows[2];
        r.HasEntry = true;
        r.Kind = ActionServage;
        r.Parameter = in.Building;
        r.Cost = std::to_string(in.ServageAmount);
        r.Keys = {"BA_Servage", "BA_Collect_Servage", ""};
        r.SecondLinePixels = 15;
        r.State = RowShown;
    } else if ((f & ServiceServageLater) != 0) {
        TActionRow& r = rows[2];
        r.Cost = "0";
        r.Keys = {"BA_Servage", "BA_Impossible_Collect_Servage", ""};
        r.SecondLinePixels = 15;
        r.State = RowDisabled;
    }
    if ((f & ServiceCoffers) != 0) {
        TActionRow& r = rows[3];
        r.HasEntry = true;
        r.Kind = ActionCoffers;
        r.Parameter = in.Building;
        r.Cost = std::to_string(in.CoffersGold);
        r.Keys = {"BA_Coffers", "BA_Take_Coffers", ""};
        r.SecondLinePixels = 15;
        r.State = RowShown;
    }
    return rows;
}

// The first failing test gives the code, so the order decides what the player is told. With price
// 300, gold 200 and a full army of 12 the answer is HireNoMoney, not HireNoSpace. A price equal to
// the gold passes.
int32_t HireRefusalCode(const THireCheck& c) {
    if (c.Building <= 0 || c.HireSlot <= 0 || c.UnitsLeft <= 0)
        return HireNotAvailable;
    if (c.Price > c.Gold)
        return HireNoMoney;
    if (c.HireCategory == THireCategory::Recruit && !c.FreeSupport)
        return HireNoSupport;
    if (c.ArmyUnits >= MaxArmyUnits)
        return HireNoSpace;
    return HireOk;
}

std::string_view HireRefusalKey(int32_t code) {
    switch (code) {
    case HireNotAvailable:
        return "PersHire_NotAvailableUnit";
    case HireNoMoney:
        return "PersHire_NotEnoughMoney";
    case HireNoSupport:
        return "PersHire_NotEnoughSupport";
    case HireNoSpace:
        return "PersHire_NotEnoughSpace";
    default:
        return {};
    }
}

// One notch moves by one slot, whatever the size of the wheel value, and a negative wheel moves
// towards 1. Five active slots give a step of 0.5, so the positions are 0, 0.5 and 1.
float HireWheelStep(int32_t activeSlots, float position, int32_t wheel) {
    if (activeSlots < 4 || wheel == 0)
        return position;
    const float step = 1.0f / static_cast<float>(activeSlots - 3);
    if (wheel < 0 && position < 1)
        return std::min(position + step, 1.0f);
    if (wheel > 0 && position > 0)
        return std::max(position - step, 0.0f);
    return position;
}

// Three slots are in view, so just the rest scroll: five slots of 200 pixels give 400. One wheel
// step of 0.5 is then 200 pixels, exactly one slot.
int32_t HireScrollRange(int32_t activeSlots, int32_t step) {
    return activeSlots <= 3 ? 0 : (activeSlots - 3) * step;
}
