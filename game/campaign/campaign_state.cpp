/*
 * Holds the campaign's shared run-time tables and the checked ways into them. Field armies and
 * garrisons share one numbering: a garrison is addressed by a negative number, which ArmyIndex
 * turns into a position behind the field armies. Accessors hand out references into the tables or
 * throw CampaignError on a bad index. The rest packs map cells into single integers, compares an
 * army's roster with an earlier snapshot and empties the whole state.
 */
#include "game/campaign/campaign_state.h"

#include "engine/records.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/scenario_tables.h"

#include <cstring>
#include <string>

// Garrison positions are computed from MapArmyCount, so changing it while the army tables are
// filled makes negative army numbers point at other entries.
int32_t MapArmyCount = 0;
int32_t BuildingCount = 0;
int32_t GarrisonCount = 0;

std::vector<TMapArmy> MapArmies;
std::vector<TArmyRoster> ArmyUnits;
std::vector<TIntArray> ArmyItems;
std::vector<TPF_Tracker> ArmyPathTrackers;
std::vector<int32_t> ArmyDistances;
std::vector<int32_t> ReplanPriorities;
int32_t ReplanWaiting = 0;
std::vector<TArmyMotionState> ArmyMotionStates;
std::vector<TBuildingState> BuildingStates;
std::vector<std::vector<TArmyRelation>> RelationMatrix;
std::vector<std::vector<TBuildingRelation>> ArmyBuildingRelations;
std::vector<std::vector<int32_t>> GroupDiplomacy;
std::vector<std::array<uint8_t, 2>> PointStates;
std::vector<TStoryEventState> StoryEventStates;
std::vector<TIntArray> DependentEvents;
std::array<TIntArray, ArmyKindCount> BuildingKindLists;
std::vector<TIntArray> BuildingDependents;
TIntArray EncounterQueue;
int32_t ContactArmy = 0;
TPatrolPoint HeroTargetCell;
bool HeroCarriedOver = false;
int32_t HeroClass = 0;
int32_t HeroCoat = 0;

namespace {

[[noreturn]] void OutOfRange(const char* what, int64_t index, int64_t last) {
    throw CampaignError(std::string(what) + " " + std::to_string(index) + " outside the campaign's 0.." +
                        std::to_string(last));
}

// Tests against the table's real size, not the campaign counts. The two can differ: after a reset
// ArmyIndex still accepts army 0, and this check is what stops the access to the empty table.
template <class Table> size_t Checked(const Table& table, int64_t index, const char* what) {
    if (index < 0 || static_cast<uint64_t>(index) >= table.size())
        OutOfRange(what, index, static_cast<int64_t>(table.size()) - 1);
    return static_cast<size_t>(index);
}

} // namespace

size_t ArmyIndex(int32_t army) {
    // With 40 field armies and 5 garrisons, army -3 becomes 43 and army 7 stays 7; -6 would give
    // 46, past the last index 45, and throws. The 64-bit arithmetic keeps the negation from
    // overflowing.
    const int64_t index = army < 0 ? static_cast<int64_t>(MapArmyCount) - army : army;
    const int64_t last = static_cast<int64_t>(MapArmyCount) + GarrisonCount;
    if (index > last || (army < 0 && -static_cast<int64_t>(army) > GarrisonCount))
        OutOfRange("army", army, last);
    return static_cast<size_t>(index);
}

TMapArmy& MapArmy(int32_t army) {
    return MapArmies[Checked(MapArmies, static_cast<int64_t>(ArmyIndex(army)), "army")];
}

TPersonage& ArmyUnit(int32_t army, int32_t slot) {
    // Slots count from 1 while the roster array counts from 0, hence the subtraction below.
    if (slot < 1 || slot > ArmySlots)
        OutOfRange("unit slot", slot, ArmySlots);
    return ArmyUnits[Checked(ArmyUnits, static_cast<int64_t>(ArmyIndex(army)), "army")]
                    [static_cast<size_t>(slot - 1)];
}

TIntArray& ArmyBag(int32_t army) {
    return ArmyItems[Checked(ArmyItems, static_cast<int64_t>(ArmyIndex(army)), "army")];
}

TPF_Tracker& ArmyTracker(int32_t army) {
    // The number is used directly, without ArmyIndex, so a garrison's negative number throws here.
    return ArmyPathTrackers[Checked(ArmyPathTrackers, army, "field army")];
}

TBuildingState& BuildingState(int32_t building) {
    // Buildings count from 1; entry 0 may exist in the table but is refused.
    if (building < 1)
        OutOfRange("building", building, BuildingCount);
    return BuildingStates[Checked(BuildingStates, building, "building")];
}

TStoryEventState& StoryEventState(int32_t event) {
    if (event < 1)
        OutOfRange("story event", event, StoryEventCount);
    return StoryEventStates[Checked(StoryEventStates, event, "story event")];
}

// Both numbers index the matrix as they are; negative garrison numbers are not translated and
// throw.
TArmyRelation& ArmyRelation(int32_t a, int32_t b) {
    std::vector<TArmyRelation>& row = RelationMatrix[Checked(RelationMatrix, a, "army")];
    return row[Checked(row, b, "army")];
}

TBuildingRelation& BuildingRelation(int32_t army, int32_t building) {
    std::vector<TBuildingRelation>& row = ArmyBuildingRelations[Checked(ArmyBuildingRelations, army, "army")];
    return row[Checked(row, building, "building")];
}

int32_t GroupRelation(int32_t g, int32_t h) {
    // Unlike the other lookups, an unknown group is no error here: it reads as relation 0.
    if (g < 0 || h < 0 || static_cast<size_t>(g) >= GroupDiplomacy.size() ||
        static_cast<size_t>(h) >= GroupDiplomacy[static_cast<size_t>(g)].size())
        return 0;
    return GroupDiplomacy[static_cast<size_t>(g)][static_cast<size_t>(h)];
}

// The column goes into the low 16 bits and the row into the high 16; the middle coordinate is
// ignored. x = 3, z = 5 gives 5 * 65536 + 3 = 327683. Rows from 32768 up make the result negative,
// so don't test a packed cell by its sign.
int32_t PackCell(float x, float, float z) {
    const uint32_t column = static_cast<uint32_t>(RoundToInt64(x)) & 0xFFFFu;
    const uint32_t row = static_cast<uint32_t>(RoundToInt64(z)) << 16;
    return static_cast<int32_t>(row | column);
}

int32_t ArmyCell(const TMapArmy& army) {
    return static_cast<int32_t>((static_cast<uint32_t>(army.CellZ) << 16) | army.CellX);
}

int32_t CellDistance(int32_t a, int32_t b) {
    // Unpacking as unsigned keeps the right shift from spreading the sign bit into rows of 32768
    // and more.
    const auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    return PF_Distance(static_cast<int32_t>(ua & 0xFFFFu), static_cast<int32_t>(ua >> 16),
                       static_cast<int32_t>(ub & 0xFFFFu), static_cast<int32_t>(ub >> 16));
}

void CopyArmyRoster(const TArmyRoster& source, TArmyRoster& destination) {
    destination = source;
    // Numbers the occupied slots anew, slot 3 getting 24576, so that ArmyRosterChanged can
    // recognise a unit after it has moved to another slot. Empty slots keep the value copied from
    // the source.
    for (int32_t s = 1; s <= ArmySlots; ++s)
        if (destination[static_cast<size_t>(s - 1)].Index > 0)
            destination[static_cast<size_t>(s - 1)].NpcUID = s * 8192;
}

namespace {

// Only the fields tested here count as a change; of UnitBonus just entries 2 and 4 are compared.
bool UnitChanged(const TPersonage& a, const TPersonage& b) {
    if (std::memcmp(&a.BonusSet, &b.BonusSet, sizeof a.BonusSet) != 0 || a.CurLevel != b.CurLevel)
        return true;
    for (int k = 0; k < 8; ++k)
        if (a.Stat[k] != b.Stat[k])
            return true;
    for (int k = 0; k < 14; ++k)
        if (a.Item[k] != b.Item[k])
            return true;
    return a.Wounds != b.Wounds || a.UnitBonus[2] != b.UnitBonus[2] || a.UnitBonus[4] != b.UnitBonus[4] ||
           a.Mounted != b.Mounted;
}

} // namespace

bool ArmyRosterChanged(const TArmyRoster& current, const TArmyRoster& snapshot) {
    // The lowest number CopyArmyRoster assigns is 8192, so a smaller one marks a unit that did not
    // come through that numbering.
    for (const TPersonage& unit : current)
        if (unit.Index > 0 && unit.NpcUID < 8192)
            return true;
    for (const TPersonage& old : snapshot) {
        if (old.Index <= 0)
            continue;
        const TPersonage* now = nullptr;
        // Matching goes by NpcUID, not by position, so reordering the slots alone is no change,
        // while a unit that is gone is.
        for (const TPersonage& unit : current)
            if (unit.Index > 0 && unit.NpcUID == old.NpcUID) {
                now = &unit;
                break;
            }
        if (now == nullptr || UnitChanged(*now, old))
            return true;
    }
    return false;
}

// References obtained earlier from the accessors dangle after this call.
void ResetCampaignState() {
    MapArmyCount = BuildingCount = GarrisonCount = 0;
    MapArmies.clear();
    ArmyUnits.clear();
    ArmyItems.clear();
    // Done has to run before the clear, while the trackers still exist.
    for (TPF_Tracker& t : ArmyPathTrackers)
        t.Done();
    ArmyPathTrackers.clear();
    ArmyDistances.clear();
    ReplanPriorities.clear();
    ReplanWaiting = 0;
    ArmyMotionStates.clear();
    BuildingStates.clear();
    RelationMatrix.clear();
    ArmyBuildingRelations.clear();
    GroupDiplomacy.clear();
    PointStates.clear();
    StoryEventStates.clear();
    DependentEvents.clear();
    // The array has a fixed size, one list per army kind, so the lists are emptied one by one.
    for (TIntArray& list : BuildingKindLists)
        list.clear();
    BuildingDependents.clear();
    EncounterQueue.clear();
    CaptureNotices.clear();
    NearestArmyDistance = 1111;
    ContactArmy = 0;
    HeroTargetCell = TPatrolPoint{};
    HeroCarriedOver = false;
    HeroClass = 0;
    HeroCoat = 0;
}
