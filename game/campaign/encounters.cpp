// Arrival checks, the battles of computer armies over their encounters, and captures by force and by
// influence.
#include "game/campaign/encounters.h"

#include "engine/records.h"
#include "game/battle/battle_state.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"

#include <cmath>

namespace {

const TMapBuilding* Definition(int32_t building) {
    return building >= 1 && building <= MapBuildings.Count ? &MapBuildings[building] : nullptr;
}

bool HasService(int32_t building, int service) {
    const TMapBuilding* d = Definition(building);
    return d != nullptr && d->ServiceFlags[service] != 0;
}

int32_t BuildingCell(int32_t building) {
    const TMapBuilding& d = MapBuildings[building];
    return (static_cast<int32_t>(d.CellZ) << 16) | static_cast<uint16_t>(d.CellX);
}

// The army an encounter entry stands for: a building entry stands for its garrison.
int32_t OpponentOf(int32_t entry) {
    return entry < 0 ? BuildingObjectIndex(-entry) : entry;
}

// The relation table is directed, so both entries get the time; ContactArmy changes only when one
// side is the hero.
void RecordMeeting(int32_t a, int32_t c) {
    if (a == PlayerArmyIndex)
        ContactArmy = c;
    if (c == PlayerArmyIndex)
        ContactArmy = a;
    ArmyRelation(a, c).LastContact = MapTime;
    ArmyRelation(c, a).LastContact = MapTime;
}

bool BuildingIsHostileTo(int32_t a, int32_t b) {
    const TBuildingState& s = BuildingState(b);
    // A building with neither owner nor group is hostile to every army; with either of them the
    // relation decides.
    if (s.Owner == -1 && s.OwnerGroup == -1)
        return true;
    return (s.Owner >= 0 || s.OwnerGroup >= 0) && GetRelation(a, -b, false) < 0;
}

} // namespace

TArmyArrival CheckArmyArrival(int32_t a) {
    const TMapArmy& m = MapArmy(a);
    if (m.Hidden != 0)
        return TArmyArrival::Met;
    // The queue is this call's second result. A hostile building goes in first, as -b, before any
    // army, and ResolveArmyEncounters relies on that front entry to know that a building is at
    // stake.
    EncounterQueue.clear();
    const bool atB = m.AtBuilding != 0 && m.Building > 0;
    int32_t b = 0;
    TArmyArrival result = TArmyArrival::Nothing;
    bool hostileBuilding = false;
    if (atB) {
        b = MapCellOf(ArmyCell(m)).Building;
        if (b != 0 && Definition(b) != nullptr && Definition(b)->ModelType == BridgeModelType)
            b = 0;
        if (b != 0) {
            result = TArmyArrival::OwnedBuilding;
            if (BuildingIsHostileTo(a, b)) {
                result = TArmyArrival::Nothing;
                hostileBuilding = true;
                // A tax building still in play puts no garrison entry in the queue, so only
                // hostile armies inside it can be fought.
                if (!HasService(b, ServiceTax) || BuildingState(b).OutOfPlay != 0)
                    EncounterQueue.push_back(-b);
            }
        }
    } else {
        b = m.Building;
    }
    for (int32_t c = 0; c <= MapArmyCount; ++c) {
        const TMapArmy& o = MapArmy(c);
        if (c == a || o.Active == 0 || o.Hidden != 0 || o.Building != b)
            continue;
        const int32_t r = GetRelation(a, c, false);
        // Inside the same building only when there is one: an army standing on a cell without a building
        // (or on a lake) would otherwise meet every hostile army in the open field.
        if (atB && b != 0 && r < 0) {
            EncounterQueue.push_back(c);
            result = TArmyArrival::HostileArmy;
            RecordMeeting(a, c);
        } else if (static_cast<size_t>(c) < ArmyDistances.size() &&
                   ArmyDistances[static_cast<size_t>(c)] <= 3) {
            // ArmyDistances is indexed by the other army alone, so it must hold the distances from
            // army a when this runs; 3 is the farthest that counts as a meeting.
            RecordMeeting(a, c);
            if (r < 0) {
                EncounterQueue.push_back(c);
                result = TArmyArrival::HostileArmy;
            } else if (result != TArmyArrival::OwnedBuilding) {
                // One side's memory of the meeting is enough for MetAgain, and both armies then
                // ask for a new plan.
                const bool met = ArmyRelation(c, a).RecentlyMet != 0 || ArmyRelation(a, c).RecentlyMet != 0;
                result = met ? TArmyArrival::MetAgain : TArmyArrival::Met;
                if (met) {
                    RequestReplanning(a, 5);
                    RequestReplanning(c, 5);
                }
            }
        }
    }
    if (hostileBuilding && HasService(b, ServiceFortified)) {
        const TBuildingState& s = BuildingState(b);
        // This exit leaves AssaultParameters filled, while the normal return below resets them.
        // The queued defenders then add their siege power, a building entry through its garrison.
        AssaultParameters.Attacker = a;
        AssaultParameters.LastAttacker = a;
        AssaultParameters.WallValue = static_cast<uint16_t>(s.WallValue);
        AssaultParameters.FortValue = s.FortValue;
        AssaultParameters.FireValue = static_cast<uint16_t>(s.FireValue);
        for (int32_t entry : EncounterQueue)
            AddSiegePower(OpponentOf(entry));
        return TArmyArrival::FortifiedBuilding;
    }
    if (hostileBuilding)
        result = EncounterQueue.empty() ? TArmyArrival::EmptyBuilding : TArmyArrival::HostileBuilding;
    ResetAssaultParameters();
    return result;
}

void ResolveArmyEncounters(int32_t a) {
    if (EncounterQueue.empty())
        return;
    // A copy, so the loop does not depend on what a battle does to the global queue.
    const TIntArray queue = EncounterQueue;
    uint8_t r = 0;
    for (int32_t entry : queue) {
        const int32_t opponent = OpponentOf(entry);
        if (MapArmy(opponent).FitCount > 0)
            r = FightComputerBattle(a, opponent);
        // Undecided, withdrawn and lost end the fighting; after a win or a yield the next opponent comes.
        if (MapArmy(a).UnitCount == 0 || r == srFighting || r == srWithdrew || r == srLost)
            break;
    }
    // The building entry is first if there is one, but the last fight decides: for a queue of -4
    // and 7 the army fights the garrison of building 4, then army 7, and takes building 4 only if
    // r ends as srWon.
    if (queue.front() < 0 && r == srWon)
        CaptureBuilding(a, -queue.front(), 0);
}

void CaptureBuilding(int32_t a, int32_t b, int32_t source) {
    const TMapArmy& m = MapArmy(a);
    if (b == 0)
        b = m.Building;
    if (b == 0)
        return;
    TBuildingState& s = BuildingState(b);
    // Kept before the owner is overwritten; the recalculation and the notice need the army that
    // lost the building.
    const int32_t previous = s.Owner;
    s.Owner = a;
    s.OwnerGroup = m.Group;
    s.Coat = m.Coat;
    s.CaptureTime = MapTime;
    s.InfluenceSource = 0;
    MapArmy(BuildingObjectIndex(b)).Coat = s.Coat;
    // Only a tax building in play keeps its offers for hire; elsewhere a capture empties the
    // slots.
    if (!HasService(b, ServiceTax) || s.OutOfPlay != 0)
        for (THireSlot& slot : s.HireSlots) {
            slot.UnitType = 0;
            slot.Available = 0;
        }
    RecalcArmySupport(a, previous);
    // Only the hero's losses are announced; a source of 1 or more names the building whose
    // influence did it.
    if (previous == PlayerArmyIndex) {
        if (source < 1)
            QueueCaptureNotice(TCaptureNoticeKind::Captured, a, b, 0);
        else
            QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, a, b, source);
    }
}

void ApplyBuildingInfluence() {
    // Captures take effect at once, so a building taken early in the pass already counts for its
    // new owner when later ones are weighed.
    for (int32_t p = 1; p <= BuildingCount && static_cast<size_t>(p) < BuildingDependents.size(); ++p) {
        const TIntArray& list = BuildingDependents[static_cast<size_t>(p)];
        if (list.empty())
            continue;
        const TBuildingState& ps = BuildingState(p);
        const long double days = std::nearbyint(
            (static_cast<long double>(MapTime) - static_cast<long double>(ps.CaptureTime)) / 1440);
        int64_t best = 0;
        int32_t source = 0;
        bool shielded = false;
        for (int32_t q : list) {
            const TBuildingState& qs = BuildingState(q);
            if (qs.Owner < 0)
                continue;
            const int32_t r = GetRelation(qs.Owner, -p, false);
            if (r < 0) {
                // Pressure grows with the garrison's strength and the time since p was captured
                // and falls with distance: strength 8000, days at 900 and distance 50 give 8000 x
                // 900 / 100 = 72000, above the 60000 needed. CaptureBuilding resets CaptureTime,
                // so a fresh capture starts again from 0.
                const long double strength = MapArmy(BuildingObjectIndex(q)).Strength;
                const int64_t v =
                    RoundToInt64(strength * days / (CellDistance(BuildingCell(q), BuildingCell(p)) + 50));
                if (v > best) {
                    best = v;
                    source = q;
                }
            } else if (r > 0 && (qs.Owner == ps.Owner || qs.OwnerGroup == ps.OwnerGroup)) {
                // One listed building of the same owner or group on good terms blocks the capture,
                // however strong the pressure.
                shielded = true;
            }
        }
        if (!shielded && best > 60000) {
            CaptureBuilding(BuildingState(source).Owner, p, source);
            // Set after the call, because CaptureBuilding clears this field.
            BuildingState(p).InfluenceSource = static_cast<int16_t>(source);
        }
    }
}
