// Whether a story event may fire now: its timing limits, then its condition records.
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <array>
#include <vector>

namespace {

// Decides whether one story event may fire at the present map time. EvaluateEventCondition checks
// the event number, then an Evaluation applies the firing limits and walks the event's condition
// records in order. Some kinds of condition fail the event at once, while others are pooled in two
// group sets, a meeting state and distance slots that are judged only after the walk. The meeting
// test reads ContactArmy and HeroTargetArmy, so a caller sets them first. EnteredBuildingFlag is a
// second result: it is cleared at the start and means something only until the next evaluation.
constexpr int64_t ThreeHours = 1800000;

int64_t DayOf(int64_t t) {
    return t / TicksPerDay;
}
int32_t HourOf(int64_t t) {
    return static_cast<int32_t>(t / TicksPerHour % 24);
}
// Minute of the day, the time rounded to whole minutes.
int32_t MinuteOfDay(int64_t t) {
    // HourOf truncates but this rounds, so at 8:59:40 the hour is 8 while the minute is 540, which
    // is 9:00. The remainder is taken after rounding, so 23:59:40 becomes 1440 and then 0, and a
    // negative remainder is lifted back into 0..1439.
    const int64_t m = RoundToInt64(static_cast<long double>(t) / TicksPerMinute) % 1440;
    return static_cast<int32_t>(m < 0 ? m + 1440 : m);
}

// Army 0 passes here but not in IsFieldArmy. MapArmyCount is itself a legal index, so loops over
// armies run up to and including it.
bool IsArmy(int32_t a) {
    return a >= 0 && a <= MapArmyCount;
}
bool IsFieldArmy(int32_t a) {
    return a >= 1 && a <= MapArmyCount;
}
bool IsBuilding(int32_t b) {
    return b >= 1 && b <= BuildingCount && b <= MapBuildings.Count;
}
bool IsPoint(int32_t p) {
    return p >= 1 && p <= MapPoints.Count;
}
bool IsEvent(int32_t e) {
    return e >= 1 && e <= StoryEventCount;
}

// Z goes in the high 16 bits and X in the low 16, so Z 2 and X 5 give 131077. Both pass through
// uint16_t first, otherwise a negative X would spread its sign bits over Z.
int32_t BuildingCell(int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(d.CellZ)) << 16) |
                                static_cast<uint16_t>(d.CellX));
}
int32_t PointCell(int32_t p) {
    return PackCell(MapPoints[p].X, MapPoints[p].Y, MapPoints[p].Z);
}

// Comparisons of the variable, hero-value and distance conditions; other codes hold.
bool Compare(int32_t value, int32_t with, uint8_t how) {
    switch (static_cast<TCompareCode>(how)) {
    case TCompareCode::Less:
        return value < with;
    case TCompareCode::Greater:
        return value > with;
    case TCompareCode::Equal:
        return value == with;
    case TCompareCode::NotEqual:
        return value != with;
    default:
        return true;
    }
}

// The repeat rule of a time condition: R 0 only on the activation day, 2..9 every R-th day.
bool RepeatDay(int64_t days, int32_t r) {
    if (r == 0)
        return days == 0;
    if (r >= 2 && r <= 9)
        return days % r == 0;
    return true;
}

// The periods of the day a time condition may ask for; other values allow any hour.
enum class TDayPeriod : int32_t {
    Day = 1,
    Morning = 2,
    Working = 3,
    Noon = 4,
    Evening = 5,
    Night = 6,
    Midnight = 7
};

// Both ends are whole hours, so Day lasts until 20:59. Periods overlap: hour 7 is both Day and
// Morning, and hour 1 is both Night and Midnight.
bool InDayPeriod(int32_t hour, int32_t p) {
    switch (static_cast<TDayPeriod>(p)) {
    case TDayPeriod::Day:
        return hour >= 6 && hour <= 20;
    case TDayPeriod::Morning:
        return hour >= 6 && hour <= 8;
    case TDayPeriod::Working:
        return hour >= 9 && hour <= 17;
    case TDayPeriod::Noon:
        return hour >= 12 && hour <= 14;
    case TDayPeriod::Evening:
        return hour >= 18 && hour <= 20;
    case TDayPeriod::Night:
        // Night runs across midnight, so the two bounds are joined with "or"; with "and" no hour
        // would match.
        return hour >= 21 || hour <= 5;
    case TDayPeriod::Midnight:
        return hour <= 2;
    default:
        return true;
    }
}

// Set A (kind 0) or set B (kinds 1 and 9): per group 0..2 the conditions and the failing ones.
struct GroupSet {
    // Only totals and failures are kept, so the number that hold is Count minus Failed. The order
    // in which conditions are added does not matter.
    std::array<int32_t, 3> Count{}, Failed{};
    void Add(int8_t group, bool holds) {
        if (group < 0 || group > 2)
            return;
        ++Count[static_cast<size_t>(group)];
        if (!holds)
            ++Failed[static_cast<size_t>(group)];
    }
    // Groups 0 and 1: all must hold, at least one must hold; group 2 of set A: at most one holds,
    // of set B: exactly one holds.
    bool Holds(bool exactlyOne) const {
        if (Failed[0] > 0)
            return false;
        // The count is checked first because an unused group has 0 failures out of 0 and would
        // otherwise look like a group where all failed.
        if (Count[1] > 0 && Failed[1] == Count[1])
            return false;
        if (Count[2] > 0) {
            // With three conditions in group 2, set B needs exactly 2 failures, while set A
            // accepts 2 or 3. An unused group passes in both sets.
            if (exactlyOne ? Failed[2] != Count[2] - 1 : Failed[2] < Count[2] - 1)
                return false;
        }
        return true;
    }
};

// Slot states: building, point, army; 0 untested, 2 tested and none held, 1 one held.
using SlotStates = std::array<uint8_t, 3>;
enum : size_t { SlotBuilding = 0, SlotPoint = 1, SlotArmy = 2 };

// Only an untested state changes, so a 1 left by an earlier condition of the same slot survives.
// This is what lets one success satisfy several conditions of the same sort in a slot.
void Tested(SlotStates& s, size_t which) {
    if (s[which] == 0)
        s[which] = 2;
}

// Serves one evaluation of one event: the time is read once, so all conditions are judged at the
// same moment. It keeps references into the event tables, so these must not be resized while it
// lives.
class Evaluation {
public:
    // The event number must already be in range for both tables, as the references are bound here
    // without a check.
    Evaluation(int32_t event, bool all)
        : e_(event), all_(all), ev_(StoryEventStarts[static_cast<size_t>(event)]),
          st_(StoryEventState(event)) {}

    bool Run();

private:
    // Gives a true answer only after Run has filled lastDay_. Until then it is -1, which stands
    // for an event that has not fired.
    bool SameDay() const { return ev_.OncePerDay != 0 && lastDay_ == today_; }
    bool TimeCondition(const TEventCondition& c) const;
    bool Meeting(const TEventCondition& c) const;
    // The methods with a valid parameter only ever clear it, when an index in the record is out of
    // range or, in Distance, when a nearer test fails. Run sets it to true before each condition
    // and turns a cleared one into failure of the event.
    bool ArmyFate(const TEventCondition& c, bool& valid) const;
    bool CountItemsOrUnits(const TEventCondition& c, bool& valid) const;
    void Distance(const TEventCondition& c, SlotStates& slot, bool& valid);
    bool HeroValue(const TEventCondition& c, bool& valid) const;
    bool Relation(const TEventCondition& c, bool& valid) const;
    SlotStates& SlotOf(size_t index);

    int32_t e_;
    bool all_;
    const TStoryEvent& ev_;
    const TStoryEventState& st_;
    int64_t t_ = MapTime;
    int64_t today_ = DayOf(MapTime);
    int64_t lastDay_ = -1;
    // Indexed by the slot numbers of the calculation data, which start at 1; element 0 is a
    // filler. Distance conditions with the same slot number share one entry.
    std::vector<SlotStates> slots_;
    SlotStates single_{};
};

bool Evaluation::TimeCondition(const TEventCondition& c) const {
    const int64_t a = st_.ActivationTime;
    // Counts full 24-hour spans since activation, not calendar days. After an activation at 20:00
    // this stays 0 until 20:00 the next day, and the repeat rule follows that count.
    const int64_t days = (t_ - a) / TicksPerMinute / 1440;
    const int32_t r = c.V12, p = c.V16;
    const auto form = static_cast<TTimeForm>(c.Form);
    if (form == TTimeForm::PeriodOfDay || form == TTimeForm::FromNowPeriodOfDay) {
        // The future check stands before RepeatDay so that the day count handed over is not
        // negative.
        if (today_ < DayOf(a) || a > t_ || !RepeatDay(days, r))
            return false;
        if (p == static_cast<int32_t>(TDayPeriod::Night)) {
            // One night counts as one day: days shifted by three hours.
            const int64_t last = st_.LastFireTime > 0 ? DayOf(st_.LastFireTime + ThreeHours) : -1;
            // If the event fired at 22:00 on day 4, the shift gives 1:00 on day 5; at 2:00 on day
            // 5 it gives 5:00 on day 5. The days match, so the same night does not fire twice,
            // which a calendar test would allow. ThreeHours must stay equal to three TicksPerHour
            // for this. Conditions of other kinds in the event still use the calendar day.
            if (ev_.OncePerDay != 0 && last == DayOf(t_ + ThreeHours))
                return false;
        } else if (SameDay()) {
            return false;
        }
        return InDayPeriod(HourOf(t_), p);
    }
    if (form == TTimeForm::ActivationMinute) {
        if (SameDay() || a > t_)
            return false;
        const int32_t now = MinuteOfDay(t_), start = MinuteOfDay(a);
        // The window includes both ends: an activation at 10:00 gives minutes 600 to 605. Since it
        // spans several minutes, the last firing day is compared even when OncePerDay is off, or
        // the event could fire repeatedly within one window.
        if (now < start || now > start + 5 || lastDay_ == today_)
            return false;
        return RepeatDay(days, r);
    }
    return form != TTimeForm::Never;
}

bool Evaluation::Meeting(const TEventCondition& c) const {
    // A record for army 0 or below can never match, and without a contact there is no meeting.
    if (ContactArmy <= 0 || ContactArmy != c.V8)
        return false;
    // Contact alone is enough unless the event has HeroApproach set. Then the hero must have
    // picked this army as his target, or the army must be free of any wait and have recently met
    // the hero's army.
    if (ev_.HeroApproach == 0 || HeroTargetArmy == c.V8)
        return true;
    return MapArmy(c.V8).WaitKind == TArmyWaitKind::None &&
           ArmyRelation(c.V8, PlayerArmyIndex).RecentlyMet != 0;
}

// Whether a defeated or inactive army can still come back through one of its place rules.
bool CanComeBack(int32_t a) {
    const TMapArmy& m = MapArmy(a);
    // The kind is checked here because it indexes BuildingKindLists below.
    if (m.RespawnPending == 0 || m.CanRespawn == 0 || m.Kind >= ArmyKindCount)
        return false;
    // Element 0 holds the number of entries and the building numbers follow from 1. The loop is
    // also bounded by the real size, so a count that is too large does not read past the end.
    const TIntArray& list = BuildingKindLists[m.Kind];
    const int32_t count = list.empty() ? 0 : list[0];
    for (int32_t k = 1; k <= count && static_cast<size_t>(k) < list.size(); ++k) {
        const int32_t b = list[static_cast<size_t>(k)];
        if (!IsBuilding(b))
            continue;
        const TBuildingState& s = BuildingState(b);
        // One building that satisfies one enabled rule is enough. The owner is checked with IsArmy
        // before the lookup, because an owner value need not be an army.
        if (m.RespawnAtOwned != 0 && (s.Owner == a || (IsArmy(s.Owner) && MapArmy(s.Owner).LinkedArmy == a)))
            return true;
        if (m.RespawnAtGroup != 0 && s.OwnerGroup == m.Group)
            return true;
        // The building is passed as a negative number to tell it from an army; a neutral relation
        // of 0 is good enough.
        if (m.RespawnAtFriendly != 0 && GetRelation(a, -b, false) >= 0)
            return true;
    }
    return false;
}

bool Evaluation::ArmyFate(const TEventCondition& c, bool& valid) const {
    const int32_t a = c.V8;
    if (!IsArmy(a)) {
        valid = false;
        return false;
    }
    const TMapArmy& m = MapArmy(a);
    const bool defeated = m.Defeated != 0;
    constexpr int8_t firstGroupForm = static_cast<int8_t>(TArmyFateForm::DefeatedByGroup);
    switch (static_cast<TArmyFateForm>(c.Form)) {
    case TArmyFateForm::DefeatedByHero:
        return defeated && m.DefeatedBy == PlayerArmyIndex;
    case TArmyFateForm::DefeatedByOther:
        return defeated && m.DefeatedBy != PlayerArmyIndex;
    case TArmyFateForm::DefeatedByArmy:
        return defeated && m.DefeatedBy >= 0;
    case TArmyFateForm::GoneForGood:
        // An army that is merely inactive counts too, so this form can hold without any defeat.
        return (defeated || m.Active == 0) && !CanComeBack(a);
    case TArmyFateForm::NotDefeated:
        return !defeated;
    case TArmyFateForm::DefeatedTheHero:
        return defeated && MapArmy(PlayerArmyIndex).DefeatedBy == a;
    default:
        // Forms from DefeatedByGroup upwards carry the group number: that form itself means group
        // 1, the next one group 2. The building-owner forms count from group 0 instead.
        return c.Form >= firstGroupForm && defeated && IsArmy(m.DefeatedBy) &&
               MapArmy(m.DefeatedBy).Group == c.Form - firstGroupForm + 1;
    }
}

// The health a counted unit must have: whole, living, one point left, below zero.
enum class THealthTest : uint8_t { Whole = 0, Living = 1, OnePoint = 2, BelowZero = 3 };

// A unit with exactly 0 points passes neither Living, OnePoint nor BelowZero. An unknown test
// fails here, unlike an unknown code in Compare.
bool UnitHealthPasses(const TPersonage& u, uint8_t test) {
    switch (static_cast<THealthTest>(test)) {
    case THealthTest::Whole:
        return u.CurHits >= u.Stat[0];
    case THealthTest::Living:
        return u.CurHits > 0;
    case THealthTest::OnePoint:
        return u.CurHits == 1;
    case THealthTest::BelowZero:
        return u.CurHits < 0;
    default:
        return false;
    }
}

bool Evaluation::CountItemsOrUnits(const TEventCondition& c, bool& valid) const {
    const bool items = ConditionKind(c) == TEventConditionKind::CarriedItems;
    // Units may have negative numbers down to -MapNpcUnitCount. 0 is refused because it marks an
    // empty army slot.
    if (items ? (c.V8 < 1 || c.V8 > ItemCount)
              : (c.V8 == 0 || c.V8 > UnitTypeCount || c.V8 < -MapNpcUnitCount)) {
        valid = false;
        return false;
    }
    // N is read as a signed byte. With N 0 or below no army is searched, "at least" holds and
    // "fewer" fails.
    const int32_t n = static_cast<int8_t>(c.B2);
    int32_t found = 0;
    // The search may stop once N are found, since further finds could not change the outcome of
    // either test.
    for (int32_t a = 0; a <= MapArmyCount && found < n; ++a) {
        const TMapArmy& m = MapArmy(a);
        // V12 0 means the player's army alone, with no look at its Active field. Otherwise V12 is
        // the group plus one, so 1 selects the active armies of group 0.
        if (c.V12 == 0 ? a != PlayerArmyIndex : (m.Active == 0 || m.Group + 1 != c.V12))
            continue;
        for (int32_t s = 1; s <= ArmySlots; ++s) {
            const TPersonage& u = ArmyUnit(a, s);
            if (u.Index == 0)
                continue;
            if (items) {
                // Every carried copy counts, so a unit with the item in two places adds 2. The
                // health test is not applied to carriers.
                for (int32_t q = 0; q < 14; ++q)
                    found += u.Item[q] == c.V8 ? 1 : 0;
            } else if (u.Index == c.V8 && UnitHealthPasses(u, c.B4) &&
                       (c.V16 <= 0 || u.HireCategory == static_cast<THireCategory>(c.V16 - 1))) {
                // V16 is the hire category plus one: 3 asks for category 2, and 0 or below accepts
                // any.
                ++found;
            }
        }
        if (items) {
            const TIntArray& bag = ArmyBag(a);
            for (int32_t k = 1; k <= m.BagCount && static_cast<size_t>(k) < bag.size(); ++k)
                found += bag[static_cast<size_t>(k)] == c.V8 ? 1 : 0;
        }
    }
    // The count asked for: at least N, fewer than N; other values hold.
    enum class TCountTest : uint8_t { AtLeast = 0, Fewer = 1 };
    if (static_cast<TCountTest>(c.B3) == TCountTest::AtLeast)
        return found >= n;
    if (static_cast<TCountTest>(c.B3) == TCountTest::Fewer)
        return found < n;
    return true;
}

// The data's slot list runs parallel to the event's conditions, so index is the position of the
// condition. When no usable slot number exists the shared single_ is returned, and Run recognises
// that case by its address. Run must have sized slots_ before.
SlotStates& Evaluation::SlotOf(size_t index) {
    const TStoryEventCalkData* calk = static_cast<size_t>(e_) < StoryEventCalkData.size()
                                          ? &StoryEventCalkData[static_cast<size_t>(e_)]
                                          : nullptr;
    if (calk == nullptr || index >= calk->Slots.size())
        return single_;
    const int32_t s = calk->Slots[index];
    if (s < 1 || static_cast<size_t>(s) >= slots_.size())
        return single_;
    return slots_[static_cast<size_t>(s)];
}

// There is no return value: ordinary comparisons are recorded in the slot, where another condition
// can still make up for a failure, while the nearer tests and bad indexes clear valid and fail the
// event outright.
void Evaluation::Distance(const TEventCondition& c, SlotStates& slot, bool& valid) {
    const int32_t a = c.V8;
    const auto sort = static_cast<TDistanceTarget>(c.Form);
    const auto test = static_cast<TCompareCode>(c.B4);
    // V16 has two uses: for the nearer tests it names the second army, otherwise it is the
    // distance limit.
    const bool nearer = test == TCompareCode::FirstNearer || test == TCompareCode::SecondNearer;
    const bool targetValid = sort == TDistanceTarget::Building   ? IsBuilding(c.V12)
                             : sort == TDistanceTarget::MapPoint ? IsPoint(c.V12)
                                                                 : IsArmy(c.V12);
    if (!IsArmy(a) || !targetValid || (nearer && !IsArmy(c.V16))) {
        valid = false;
        return;
    }
    const int32_t target = sort == TDistanceTarget::Building   ? BuildingCell(c.V12)
                           : sort == TDistanceTarget::MapPoint ? PointCell(c.V12)
                                                               : ArmyCell(MapArmy(c.V12));
    const TMapArmy& m = MapArmy(a);
    if (nearer) {
        const TMapArmy& o = MapArmy(c.V16);
        if (m.Active == 0 || m.Hidden != 0 || o.Active == 0 || o.Hidden != 0) {
            valid = false; // the result is false
            return;
        }
        const int32_t da = CellDistance(ArmyCell(m), target), db = CellDistance(ArmyCell(o), target);
        // The comparison is strict, so two armies both 4 away from the target fail either test.
        if (test == TCompareCode::FirstNearer ? !(da < db) : !(db < da))
            valid = false;
        return;
    }
    // An absent army marks the army state whatever the target is. The slot then fails unless some
    // army-to-army condition in the same slot holds.
    if (m.Active == 0 || m.Hidden != 0) {
        Tested(slot, SlotArmy);
        return;
    }
    const int32_t d = CellDistance(ArmyCell(m), target), limit = c.V16;
    if (sort == TDistanceTarget::Building) {
        Tested(slot, SlotBuilding);
        bool holds = false;
        // A limit of 0 switches from distance to presence in the building, judged by the army's
        // Building field.
        if (limit != 0) {
            holds = Compare(d, limit, c.B4) && test <= TCompareCode::NotEqual;
        } else if (test == TCompareCode::NotEqual) {
            holds = m.Building != c.V12;
        } else if (m.Building == c.V12) {
            if (a == PlayerArmyIndex && ev_.HeroApproach != 0) {
                holds = true;
                // Tells SelectTriggeredEvents to list the event instead of starting it. The flag
                // stays up even if a later condition fails, so it may be read only when the
                // evaluation returned true.
                EnteredBuildingFlag = true;
            } else {
                // Equal needs the army's EnteredBuilding mark as well, while Inside is content
                // with the army being there.
                holds =
                    (test == TCompareCode::Equal && m.EnteredBuilding != 0) || test == TCompareCode::Inside;
            }
        }
        if (holds)
            slot[SlotBuilding] = 1;
    } else if (sort == TDistanceTarget::MapPoint) {
        Tested(slot, SlotPoint);
        if (test <= TCompareCode::Equal && Compare(d, limit, c.B4))
            slot[SlotPoint] = 1;
    } else if (sort == TDistanceTarget::Army) {
        Tested(slot, SlotArmy);
        const TMapArmy& o = MapArmy(c.V12);
        // A hidden or inactive target army leaves the state at tested, which counts as a failure
        // unless another condition of the slot holds.
        if (o.Active != 0 && o.Hidden == 0 && test <= TCompareCode::Greater && Compare(d, limit, c.B4))
            slot[SlotArmy] = 1;
    }
}

// What a hero-value condition compares: the hero army's gold, the hero's level, the army's strength and
// living units, the hero's health, attack, defence and will, the hero's castles and villages, the
// strength of another army or of a building's garrison, the battles of the day.
enum class THeroValue : int32_t {
    Gold = 0,
    Level = 1,
    Strength = 2,
    LivingCount = 3,
    Health = 4,
    Attack = 5,
    Defense = 6,
    Will = 7,
    Castles = 8,
    Villages = 9,
    ArmyStrength = 10,
    GarrisonStrength = 11,
    TodaysBattles = 12,
};

bool Evaluation::HeroValue(const TEventCondition& c, bool& valid) const {
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    const TPersonage& unit = ArmyUnit(PlayerArmyIndex, 1);
    int32_t value = 0;
    switch (static_cast<THeroValue>(c.V8)) {
    case THeroValue::Gold:
        value = hero.Gold;
        break;
    case THeroValue::Level:
        value = unit.CurLevel;
        break;
    case THeroValue::Strength:
        // Integer division drops the last digit: a strength of 1259 is compared as 125, so V12
        // must be given on that smaller scale.
        value = hero.Strength / 10;
        break;
    case THeroValue::LivingCount:
        value = hero.LivingCount;
        break;
    case THeroValue::Health:
        value = unit.CurHits;
        break;
    case THeroValue::Attack:
        // The hero's main action picks which attack value counts; with any other action the attack
        // is 0.
        value = unit.MainAction == acMelee         ? unit.Stat[2]
                : unit.MainAction == acShoot       ? unit.Stat[3]
                : unit.MainAction == acAbilityCell ? unit.Stat[4]
                                                   : 0;
        break;
    case THeroValue::Defense:
        value = unit.Stat[5];
        break;
    case THeroValue::Will:
        value = unit.Stat[7];
        break;
    case THeroValue::Castles:
        value = CountHeroBuildingsOfKind(bkCastle);
        break;
    case THeroValue::Villages:
        value = CountHeroBuildingsOfKind(bkVillage);
        break;
    case THeroValue::ArmyStrength:
        if (!IsArmy(c.V16)) {
            valid = false;
            return false;
        }
        value = MapArmy(c.V16).Strength / 10;
        break;
    case THeroValue::GarrisonStrength:
        if (!IsBuilding(c.V16)) {
            valid = false;
            return false;
        }
        // A garrison is read as an army record, found through the building's object index.
        value = MapArmy(BuildingObjectIndex(c.V16)).Strength / 10;
        break;
    case THeroValue::TodaysBattles:
        value = BattlesToday;
        break;
    default:
        // An unknown value code is not an error: 0 is compared with V12.
        break;
    }
    return Compare(value, c.V12, c.B2);
}

bool Evaluation::Relation(const TEventCondition& c, bool& valid) const {
    int32_t value;
    const auto form = static_cast<TRelationForm>(c.Form);
    if (form == TRelationForm::Groups) {
        value = GroupRelation(c.V8, c.V12);
    } else if (form == TRelationForm::Armies) {
        if (!IsArmy(c.V8) || !IsArmy(c.V12)) {
            valid = false;
            return false;
        }
        value = ArmyRelation(c.V8, c.V12).Relation;
    } else {
        return true;
    }
    // Only Less asks for a relation below V16; every other code asks for one above it. A relation
    // equal to V16 fails both ways.
    return static_cast<TCompareCode>(c.B4) == TCompareCode::Less ? value < c.V16 : value > c.V16;
}

bool Evaluation::Run() {
    EnteredBuildingFlag = false;
    // An event without conditions does not pass, and one that has already fired at this very time
    // is refused, so repeated calls at the same moment cannot fire it again.
    if (ev_.Conditions.empty() || st_.LastFireTime >= t_)
        return false;
    // The limit counts repeats after the first firing: 0 allows one firing, 2 allows three, and -1
    // removes the limit.
    if (ev_.RepeatLimit != -1 && st_.FireCount > ev_.RepeatLimit)
        return false;
    lastDay_ = st_.LastFireTime > 0 ? DayOf(st_.LastFireTime) : -1;
    const int32_t slotCount = static_cast<size_t>(e_) < StoryEventCalkData.size()
                                  ? StoryEventCalkData[static_cast<size_t>(e_)].SlotCount
                                  : 0;
    // The extra element makes slot numbers usable directly as indexes. Without calculation data
    // only the filler remains and each distance condition stands alone.
    slots_.assign(static_cast<size_t>(slotCount > 0 ? slotCount : 0) + 1, SlotStates{});
    bool result = true;
    GroupSet setA, setB;
    // 0 means no meeting was asked for, 2 asked but none held, 1 one held. One success is enough
    // for several meeting conditions, since a 1 is not set back to 2.
    int32_t meeting = 0;
    for (size_t i = 0; i < ev_.Conditions.size(); ++i) {
        if (!result && !all_)
            break;
        const TEventCondition& c = ev_.Conditions[i];
        // Time conditions are left out because they do their own once-a-day test, which for the
        // night period differs from the calendar day.
        if (ConditionKind(c) != TEventConditionKind::Time && SameDay())
            result = false;
        bool valid = true;
        switch (ConditionKind(c)) {
        case TEventConditionKind::EventHistory: {
            if (!IsEvent(c.V8 > 0 ? c.V8 : -c.V8)) {
                valid = false;
                break;
            }
            const TStoryEventState& o = StoryEventState(c.V8 > 0 ? c.V8 : -c.V8);
            // B2 is the choice plus one: 2 asks that the last choice was 1, and 0 leaves the
            // choice open.
            const int32_t b2 = static_cast<int8_t>(c.B2);
            // A negative V8 asks for the opposite. With B2 0 the event must not have fired;
            // otherwise it must not have ended with that choice, which also holds if it never
            // fired.
            bool holds;
            if (c.V8 > 0)
                holds = o.FireCount > 0 && (b2 <= 0 || o.LastChoice == b2 - 1);
            else
                holds = b2 == 0 ? o.FireCount == 0 : !(o.FireCount > 0 && o.LastChoice == b2 - 1);
            setA.Add(c.Form, holds);
            break;
        }
        case TEventConditionKind::Variable:
            if (c.V8 < 1 || c.V8 > EventVariableCount || static_cast<size_t>(c.V8) >= EventVariables.size()) {
                valid = false;
                break;
            }
            setB.Add(c.Form, Compare(EventVariables[static_cast<size_t>(c.V8)], c.V12, c.B2));
            break;
        case TEventConditionKind::Time:
            if (!TimeCondition(c))
                result = false;
            break;
        case TEventConditionKind::Meeting:
            if (!IsFieldArmy(c.V8)) {
                valid = false;
                break;
            }
            if (meeting == 0)
                meeting = 2;
            if (Meeting(c))
                meeting = 1;
            break;
        case TEventConditionKind::ArmyFate:
            if (!ArmyFate(c, valid))
                result = false;
            break;
        case TEventConditionKind::BuildingOwner: {
            if (!IsBuilding(c.V8)) {
                valid = false;
                break;
            }
            const TBuildingState& b = BuildingState(c.V8);
            bool holds = true;
            constexpr int8_t firstGroupForm = static_cast<int8_t>(TBuildingOwnerForm::OwnerGroup);
            const auto form = static_cast<TBuildingOwnerForm>(c.Form);
            if (form == TBuildingOwnerForm::Hero)
                holds = b.Owner == PlayerArmyIndex;
            else if (form == TBuildingOwnerForm::NotHero)
                holds = b.Owner != PlayerArmyIndex;
            else if (form == TBuildingOwnerForm::AnyArmy || form == TBuildingOwnerForm::AnyArmyToo)
                holds = b.Owner >= 0;
            else if (c.Form >= firstGroupForm)
                holds = b.OwnerGroup == c.Form - firstGroupForm;
            if (!holds)
                result = false;
            break;
        }
        case TEventConditionKind::CarriedItems:
        case TEventConditionKind::CarriedUnits:
            if (!CountItemsOrUnits(c, valid))
                result = false;
            break;
        case TEventConditionKind::Distance:
            Distance(c, SlotOf(i), valid);
            // single_ is judged and cleared at once, so that a result does not leak into the next
            // distance condition without a slot.
            if (&SlotOf(i) == &single_) {
                // A condition without a calculation slot stands alone.
                if (single_[0] == 2 || single_[1] == 2 || single_[2] == 2)
                    result = false;
                single_ = SlotStates{};
            }
            break;
        case TEventConditionKind::HeroValue: {
            const bool holds = HeroValue(c, valid);
            if (valid)
                setB.Add(c.Form, holds);
            break;
        }
        case TEventConditionKind::Relation:
            if (!Relation(c, valid))
                result = false;
            break;
        case TEventConditionKind::Chained:
            // Chained conditions pass only when everything is evaluated, as CheckEventConditions
            // asks. The ordinary search therefore does not start such an event by itself.
            if (!IsEvent(c.V8))
                valid = false;
            else if (!all_)
                result = false;
            break;
        default:
            break;
        }
        if (!valid)
            result = false;
    }
    if (!result)
        return false;
    if (meeting == 2)
        return false;
    // Within a slot, each sort of target that was tested needs one success: building 1 and point 2
    // fails, building 1 and point 0 passes. All slots must pass.
    for (size_t s = 1; s < slots_.size(); ++s)
        for (uint8_t state : slots_[s])
            if (state == 2)
                return false;
    return setA.Holds(false) && setB.Holds(true);
}

} // namespace

bool EvaluateEventCondition(int32_t event, bool evaluateAll) {
    // Cleared before the number is checked, so a refused event does not leave the flag of an
    // earlier evaluation standing.
    EnteredBuildingFlag = false;
    if (!IsEvent(event) || static_cast<size_t>(event) >= StoryEventStarts.size() ||
        static_cast<size_t>(event) >= StoryEventStates.size())
        return false;
    return Evaluation(event, evaluateAll).Run();
}
