// Which story event runs now: the triggered events, the automatic choice, chained events and the
// meeting events of armies in a building.
#include "game/campaign/story_events.h"

#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"

// Picks the story event to run and leaves the details in the globals below. SelectTriggeredEvents
// tries events in rising number, or takes a valid forced one, and for the event it returns fills
// in the automatic choice and the chained events. ListArmiesInBuilding uses the same evaluation
// for meetings, lending it each army as contact in turn. EvaluateEventCondition rewrites
// EnteredBuildingFlag on each call, so the flag must be read right after it.
TIntArray TriggeredEvents;
TIntArray ChainedEvents;
bool EnteredBuildingFlag = false;
bool ForcedEventPending = false;
int32_t ForcedEvent = 0;
bool AutoChoiceMade = false;
// 0 is also the index of the first choice, so this counts only while AutoChoiceMade is set.
int32_t AutoChoice = 0;

namespace {

bool IsEvent(int32_t e) {
    return e >= 1 && e <= StoryEventCount && static_cast<size_t>(e) < StoryEventStarts.size();
}

// Mode 3: a draw of 0..99 walked through the weights.
void WeightedChoice(int32_t event, const TStoryEvent& ev) {
    ReseedFromMapTime(event, 0, 0);
    int32_t r = MapRandomInt(100);
    for (size_t k = 0; k < ev.Choices.size(); ++k) {
        if (ev.Choices[k].ChoiceValue >= r) {
            AutoChoiceMade = true;
            AutoChoice = static_cast<int32_t>(k);
            return;
        }
        // With weights 30 and 70 a draw of 45 passes the first, becomes 15 and takes the second.
        // If the weights add up to less than the draw, no choice is made.
        r -= ev.Choices[k].ChoiceValue;
    }
}

// Modes 4 and 5: the last choice whose value equals; mode 6: the last one below.
void MatchingChoice(const TStoryEvent& ev, int32_t value, bool below) {
    // The loop does not stop at a match, so rising values act as thresholds: with 100, 300 and
    // 600, a gold of 500 ends at index 1.
    for (size_t k = 0; k < ev.Choices.size(); ++k) {
        const int32_t v = ev.Choices[k].ChoiceValue;
        if (below ? v < value : v == value) {
            AutoChoiceMade = true;
            AutoChoice = static_cast<int32_t>(k);
        }
    }
}

} // namespace

bool CheckEventStart(int32_t event) {
    AutoChoiceMade = false;
    AutoChoice = 0;
    if (!IsEvent(event))
        return false;
    const TStoryEvent& ev = StoryEventStarts[static_cast<size_t>(event)];
    const TMapArmy* hero = MapArmies.empty() ? nullptr : &MapArmy(PlayerArmyIndex);
    switch (ev.ChoiceMode) {
    case TChoiceMode::ByWeight:
        WeightedChoice(event, ev);
        break;
    case TChoiceMode::ByVariable:
        if (ev.ChoiceVariable >= 1 && static_cast<size_t>(ev.ChoiceVariable) < EventVariables.size())
            MatchingChoice(ev, EventVariables[static_cast<size_t>(ev.ChoiceVariable)], false);
        break;
    case TChoiceMode::ByUnitCount:
        if (hero != nullptr)
            MatchingChoice(ev, hero->UnitCount, false);
        break;
    case TChoiceMode::ByGold:
        if (hero != nullptr)
            MatchingChoice(ev, hero->Gold, true);
        break;
    default:
        break;
    }
    return AutoChoiceMade;
}

bool CheckEventConditions(int32_t event) {
    ChainedEvents.clear();
    if (event < 1 || static_cast<size_t>(event) >= DependentEvents.size())
        return false;
    // Evaluating with true lets Chained conditions pass, which fail in the ordinary search.
    for (int32_t d : DependentEvents[static_cast<size_t>(event)])
        if (EvaluateEventCondition(d, true))
            ChainedEvents.push_back(d);
    return !ChainedEvents.empty();
}

int32_t SelectTriggeredEvents() {
    TriggeredEvents.clear();
    // A forced event that names no event is dropped.
    const bool forced = ForcedEventPending && IsEvent(ForcedEvent);
    if (ForcedEventPending && !forced)
        ForcedEventPending = false;
    const int32_t first = forced ? ForcedEvent : 1;
    const int32_t last = forced ? ForcedEvent : StoryEventCount;
    for (int32_t e = first; e <= last; ++e) {
        bool holds = forced || EvaluateEventCondition(e, false);
        if (holds && !forced && EnteredBuildingFlag) {
            // An event met by entering a building is only listed and the search goes on, so 0 may
            // be returned while TriggeredEvents has entries.
            TriggeredEvents.push_back(e);
            holds = false;
        }
        if (holds) {
            CheckEventStart(e);
            CheckEventConditions(e);
            return e;
        }
    }
    return 0;
}

void ListArmiesInBuilding(int32_t building, TArmyInBuildingArr& list) {
    const int32_t contact = ContactArmy, target = HeroTargetArmy;
    list.clear();
    TIntArray armies;
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        const TMapArmy& m = MapArmy(a);
        if (m.Active != 0 && m.Hidden == 0 && m.Building == building)
            armies.push_back(a);
    }
    for (int32_t a : armies) {
        // Setting both makes the meeting condition for this army hold, whether or not the event
        // demands an approach by the hero. The old values are put back at the end, so callers see
        // no change.
        ContactArmy = HeroTargetArmy = a;
        for (int32_t k = 1; k <= StoryEventCount; ++k) {
            bool meets = false;
            for (const TEventCondition& c : StoryEventStarts[static_cast<size_t>(k)].Conditions)
                meets = meets || (ConditionKind(c) == TEventConditionKind::Meeting && c.V8 == a);
            if (meets && EvaluateEventCondition(k, false)) {
                list.push_back({static_cast<int16_t>(a), static_cast<int16_t>(k)});
                // Each army gets at most one entry, its lowest-numbered event that holds.
                break;
            }
        }
    }
    ContactArmy = contact;
    HeroTargetArmy = target;
}

int32_t CountHeroBuildingsOfKind(int32_t kind) {
    int32_t count = 0;
    for (int32_t b = 1; b <= BuildingCount && b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].Kind == kind && BuildingState(b).Owner == PlayerArmyIndex)
            ++count;
    return count;
}

void ResetStoryEvents() {
    TriggeredEvents.clear();
    ChainedEvents.clear();
    EnteredBuildingFlag = false;
    ForcedEventPending = false;
    ForcedEvent = 0;
    AutoChoiceMade = false;
    AutoChoice = 0;
    HeroTargetArmy = 0;
    ResetStoryActions();
}
