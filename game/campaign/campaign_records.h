// Run-time records of a campaign, stored byte for byte in saved games: armies, building states, the
// relations between armies and toward buildings, and the story-event states.
#pragma once

#include "game/campaign/scenario_records.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Four bytes each; the four points of an army fill bytes 155 to 170 of its record.
struct TPatrolPoint {
    uint16_t Column = 0;
    uint16_t Row = 0;
};

// The kind of an army's current target (one byte of the army, TargetIndex names it).
enum class TArmyTargetKind : uint8_t {
    None = 0,
    Building = 4,
    Army = 6,
    MapPoint = 7,
};
// The numbers are written to saved games, so renumbering a value would change what the targets in
// existing saves mean.
static_assert(sizeof(TArmyTargetKind) == 1 && static_cast<uint8_t>(TArmyTargetKind::Building) == 4 &&
              static_cast<uint8_t>(TArmyTargetKind::Army) == 6 &&
              static_cast<uint8_t>(TArmyTargetKind::MapPoint) == 7);

// The kind of an army's current wait (one byte of the army; WaitUntil ends it).
enum class TArmyWaitKind : uint8_t {
    None = 0,
    InField = 1,    // at the end of a path, for the row's TimeWaitInField
    InBuilding = 2, // inside a building, for the activity row's stay time
};
// Existing saves hold these numbers too, so a new kind of wait needs a number of its own.
static_assert(sizeof(TArmyWaitKind) == 1 && static_cast<uint8_t>(TArmyWaitKind::InField) == 1 &&
              static_cast<uint8_t>(TArmyWaitKind::InBuilding) == 2);

// The record is stored as it lies in memory, so reordering or resizing its fields breaks existing
// saves. A new field has to take the place of Unused bytes of the same length. The numbers in
// names such as Unused20, FromDef152 and Byte185 are byte offsets within the record.
struct TMapArmy {
    int32_t LeaderType = 0;
    float X = 0, Y = 0, Z = 0;
    // The two must stay next to each other, CellX first, at bytes 16 to 19.
    uint16_t CellX = 0, CellZ = 0; // read together: the packed cell
    uint8_t Unused20[4] = {};
    // A quarter turn, about 1.5708 radians, is stored as 15708.
    int64_t Heading = 0;      // radians x 10,000
    int64_t ShownHeading = 0; // radians x 10,000
    // A speed of 2.5 is stored as 25000.
    int64_t Speed = 0;        // x 10,000
    // Units are numbered from 1, so GarrisonMatches runs from 1 up to and including this count.
    uint8_t UnitCount = 0;
    uint8_t LivingCount = 0;
    uint8_t FitCount = 0;
    uint8_t Unused51 = 0;
    // 18 values of 4 bytes fill bytes 52 to 123.
    int32_t Formation[18] = {}; // 3 x 6 grid
    uint8_t Kind = 0;           // army kind 0..14
    uint8_t Group = 0;
    uint8_t AIProfile = 0;
    uint8_t AreaPointCount = 0;
    // The four entries fill bytes 128 to 151, so TAreaPointDef has to stay at 6 bytes.
    TAreaPointDef AreaPoints[4];
    uint8_t FromDef152[2] = {};
    uint8_t PatrolPointCount = 0;
    // Starts at the odd offset 155, which only the packing allows; with default alignment it would
    // move to 156 and push the next field along.
    TPatrolPoint PatrolPoints[4];
    uint8_t TalksToFriends = 0;
    uint8_t FromDef172 = 0;
    uint8_t Unused173[3] = {};
    // CollectBuildingGold and CollectBuildingTax add to it, and the clock's hourly work samples
    // the value of the player's army.
    int32_t Gold = 0;
    int32_t ActiveFrom = 0;
    uint8_t StepBudget = 0;
    uint8_t Byte185 = 0;
    uint8_t Active = 0;
    uint8_t Defeated = 0;
    uint8_t Stationary = 0;
    uint8_t Unused189[3] = {};
    int32_t DefeatedBy = 0;
    int32_t Building = 0;
    int32_t BagCount = 0;
    uint8_t Hidden = 0;
    TArmyTargetKind TargetKind = TArmyTargetKind::None;
    uint8_t Unused206[2] = {};
    // Has a meaning only together with TargetKind, since the same number can stand for a building
    // or an army.
    int32_t TargetIndex = 0;
    uint8_t AtBuilding = 0;
    uint8_t Unused213 = 0;
    int8_t Aggression = 0;
    // AdvanceMapClock sets it back to 0 on each step with a nonzero delta, for the armies up to
    // MapArmyCount.
    uint8_t EnteredBuilding = 0;
    uint8_t FromDef216 = 0;
    TArmyLinkKind LinkKind = TArmyLinkKind::None;
    int16_t LinkedArmy = 0;
    uint8_t FromDef220[2] = {};
    int16_t FromDef222 = 0;
    uint8_t SpeedPercent = 0;
    uint8_t AttacksArmies = 0;
    uint8_t FromDef226 = 0;
    uint8_t VisitsPossessions = 0;
    uint8_t TalksDaily = 0;
    uint8_t WaitsInField = 0;
    uint8_t CanRespawn = 0;
    uint8_t RespawnDays = 0;
    uint8_t RebuildOnRespawn = 0;
    uint8_t RespawnAtOwned = 0;
    uint8_t RespawnAtGroup = 0;
    uint8_t RespawnAtFriendly = 0;
    uint8_t RespawnPending = 0;
    // Fills up to byte 240, so that the 8-byte DefeatTime starts on a multiple of 8.
    uint8_t Unused237[3] = {};
    int64_t DefeatTime = 0;
    int32_t Strength = 0;
    int32_t NetIncome = 0;
    int32_t CastleCount = 0;
    uint8_t VillageCount = 0;
    uint8_t KeepsScanning = 0;
    uint8_t Unused262[2] = {};
    int32_t Support = 0;
    // One living unit each of classes 0, 1, 2 and 5 gives the counts 2, 2, 0.
    int32_t ClassCounts[3] = {}; // living units by unit class: 0 and 5, 1-2, 3-4
    int32_t Coat = 0;
    uint8_t WoundedPercent = 0;
    uint8_t Byte285 = 0;
    uint8_t Unused286[2] = {};
    // Belongs with WaitKind, although that lies further on, at byte 309.
    int64_t WaitUntil = 0;
    uint8_t Byte296 = 0;
    uint8_t Unused297[3] = {};
    int32_t Income = 0;
    int32_t Upkeep = 0;
    uint8_t Unused308 = 0;
    TArmyWaitKind WaitKind = TArmyWaitKind::None;
    uint8_t Unused310[2] = {};
    int32_t SaveValue = 0; // written by the saved-game writer
    float SpeedFloat = 0;
};
// 320 is a multiple of 8, so the 64-bit fields keep their alignment from one record to the next in
// an aligned array.
static_assert(sizeof(TMapArmy) == 320);
// A field that has moved fails here at compile time, instead of being noticed when an old save is
// read.
static_assert(offsetof(TMapArmy, X) == 4 && offsetof(TMapArmy, Y) == 8 && offsetof(TMapArmy, Z) == 12 &&
              offsetof(TMapArmy, CellX) == 16 && offsetof(TMapArmy, CellZ) == 18 &&
              offsetof(TMapArmy, Heading) == 24 && offsetof(TMapArmy, ShownHeading) == 32 &&
              offsetof(TMapArmy, Speed) == 40 && offsetof(TMapArmy, UnitCount) == 48 &&
              offsetof(TMapArmy, LivingCount) == 49 && offsetof(TMapArmy, FitCount) == 50 &&
              offsetof(TMapArmy, Formation) == 52 && offsetof(TMapArmy, Kind) == 124 &&
              offsetof(TMapArmy, Group) == 125 && offsetof(TMapArmy, AIProfile) == 126 &&
              offsetof(TMapArmy, AreaPointCount) == 127 && offsetof(TMapArmy, AreaPoints) == 128 &&
              offsetof(TMapArmy, FromDef152) == 152 && offsetof(TMapArmy, PatrolPointCount) == 154 &&
              offsetof(TMapArmy, PatrolPoints) == 155 && offsetof(TMapArmy, TalksToFriends) == 171 &&
              offsetof(TMapArmy, FromDef172) == 172 && offsetof(TMapArmy, Gold) == 176 &&
              offsetof(TMapArmy, ActiveFrom) == 180 && offsetof(TMapArmy, StepBudget) == 184 &&
              offsetof(TMapArmy, Byte185) == 185 && offsetof(TMapArmy, Active) == 186 &&
              offsetof(TMapArmy, Defeated) == 187 && offsetof(TMapArmy, Stationary) == 188 &&
              offsetof(TMapArmy, DefeatedBy) == 192 && offsetof(TMapArmy, Building) == 196 &&
              offsetof(TMapArmy, BagCount) == 200 && offsetof(TMapArmy, Hidden) == 204 &&
              offsetof(TMapArmy, TargetKind) == 205 && offsetof(TMapArmy, TargetIndex) == 208);
static_assert(offsetof(TMapArmy, AtBuilding) == 212 && offsetof(TMapArmy, Aggression) == 214 &&
              offsetof(TMapArmy, EnteredBuilding) == 215 && offsetof(TMapArmy, FromDef216) == 216 &&
              offsetof(TMapArmy, LinkKind) == 217 && offsetof(TMapArmy, LinkedArmy) == 218 &&
              offsetof(TMapArmy, FromDef220) == 220 && offsetof(TMapArmy, FromDef222) == 222 &&
              offsetof(TMapArmy, SpeedPercent) == 224 && offsetof(TMapArmy, AttacksArmies) == 225 &&
              offsetof(TMapArmy, FromDef226) == 226 && offsetof(TMapArmy, VisitsPossessions) == 227 &&
              offsetof(TMapArmy, TalksDaily) == 228 && offsetof(TMapArmy, WaitsInField) == 229 &&
              offsetof(TMapArmy, CanRespawn) == 230 && offsetof(TMapArmy, RespawnDays) == 231 &&
              offsetof(TMapArmy, RebuildOnRespawn) == 232 && offsetof(TMapArmy, RespawnAtOwned) == 233 &&
              offsetof(TMapArmy, RespawnAtGroup) == 234 && offsetof(TMapArmy, RespawnAtFriendly) == 235 &&
              offsetof(TMapArmy, RespawnPending) == 236 && offsetof(TMapArmy, DefeatTime) == 240 &&
              offsetof(TMapArmy, Strength) == 248 && offsetof(TMapArmy, NetIncome) == 252 &&
              offsetof(TMapArmy, CastleCount) == 256 && offsetof(TMapArmy, VillageCount) == 260 &&
              offsetof(TMapArmy, KeepsScanning) == 261 && offsetof(TMapArmy, Support) == 264 &&
              offsetof(TMapArmy, ClassCounts) == 268 && offsetof(TMapArmy, Coat) == 280 &&
              offsetof(TMapArmy, WoundedPercent) == 284 && offsetof(TMapArmy, Byte285) == 285 &&
              offsetof(TMapArmy, WaitUntil) == 288 && offsetof(TMapArmy, Byte296) == 296 &&
              offsetof(TMapArmy, Income) == 300 && offsetof(TMapArmy, Upkeep) == 304 &&
              offsetof(TMapArmy, WaitKind) == 309 && offsetof(TMapArmy, SaveValue) == 312 &&
              offsetof(TMapArmy, SpeedFloat) == 316);

// Part of the saved layout: nine slots of 12 bytes fill bytes 172 to 279 of TBuildingState.
inline constexpr int BuildingHireSlots = 9;
// Also part of the layout: 40 entries of 4 bytes fill bytes 12 to 171.
inline constexpr int BuildingStockSlots = 40;

// One hire slot of a building.
struct THireSlot {
    // RestockHireSlots writes it for slots outside the garrison when a refill finds none
    // available. It can differ from the definition's UnitType, which may name a pool.
    int16_t UnitType = 0;
    // Grows by one at a refill until it reaches the definition's MaxCount. For a garrison slot it
    // is a count of matching units in the army, rewritten at each restock.
    int16_t Available = 0;
    // A day number, MapTime / TicksPerDay. The start value 0 makes the first refill due once the
    // day number reaches the refill period.
    int16_t LastRefillDay = 0;
    // Taken off RefillDays: with 8 and 3 the next refill is due 5 days after the last.
    int16_t RefillAcceleration = 0; // days
    // Counts down at each refill, and the acceleration ends when it reaches 0. If it is already 0,
    // RestockHireSlots leaves the acceleration as it is.
    int16_t AcceleratedRefills = 0;
    uint8_t Unused10[2] = {};
};
static_assert(sizeof(THireSlot) == 12);

struct TBuildingState {
    uint8_t ClosedByEvent = 0; // a story event closed the building
    uint8_t Unused1[3] = {};
    // Zeroed memory is not a fresh state, because this field and OwnerGroup start at -1.
    int32_t Owner = -1;
    int32_t OwnerGroup = -1;
    // The sign decides what a restock does: fixed items stay, random ones are cleared and drawn
    // anew.
    int32_t Stock[BuildingStockSlots] = {}; // -i fixed item i, i random stock item i, 0 empty
    THireSlot HireSlots[BuildingHireSlots];
    uint8_t Byte280 = 0;
    uint8_t Byte281 = 0;
    uint8_t OutOfPlay = 0;
    uint8_t Unused283[13] = {};
    int32_t Coat = 0;
    int16_t FireValue = 0;
    int16_t WallValue = 0;
    uint8_t FortValue = 0;
    uint8_t Undiscovered = 0;
    uint8_t Unused306[6] = {};
    // Compared with MapTime, in ticks. The start value 0 lets the first visit collect at once if
    // the building has the tax flag.
    int64_t NextTaxTime = 0;
    int64_t CaptureTime = 0;
    uint8_t HealingOpen = 0; // the healing service is available
    uint8_t Byte329 = 0;
    uint8_t Unused330[2] = {};
    int32_t SaveValue = 0;
    // Holds at most 32,767. The collecting functions add it to the army's 32-bit Gold and then set
    // it to 0, so the same gold is not paid twice.
    int16_t StoredGold = 0;
    int16_t TransferAverage = 0; // gold dependent buildings passed on per day, running average
    int16_t IncomeAverage = 0;   // the building's own daily gold, running average
    int16_t InfluenceSource = 0;
};
// Also a multiple of 8, which keeps NextTaxTime and CaptureTime aligned in an aligned array.
static_assert(sizeof(TBuildingState) == 344);
static_assert(offsetof(TBuildingState, Owner) == 4 && offsetof(TBuildingState, OwnerGroup) == 8 &&
              offsetof(TBuildingState, Stock) == 12 && offsetof(TBuildingState, HireSlots) == 172 &&
              offsetof(TBuildingState, Byte280) == 280 && offsetof(TBuildingState, Byte281) == 281 &&
              offsetof(TBuildingState, OutOfPlay) == 282 && offsetof(TBuildingState, Coat) == 296 &&
              offsetof(TBuildingState, FireValue) == 300 && offsetof(TBuildingState, WallValue) == 302 &&
              offsetof(TBuildingState, FortValue) == 304 && offsetof(TBuildingState, Undiscovered) == 305 &&
              offsetof(TBuildingState, NextTaxTime) == 312 && offsetof(TBuildingState, CaptureTime) == 320 &&
              offsetof(TBuildingState, HealingOpen) == 328 && offsetof(TBuildingState, Byte329) == 329 &&
              offsetof(TBuildingState, SaveValue) == 332 && offsetof(TBuildingState, StoredGold) == 336 &&
              offsetof(TBuildingState, TransferAverage) == 338 &&
              offsetof(TBuildingState, IncomeAverage) == 340 &&
              offsetof(TBuildingState, InfluenceSource) == 342);

struct TArmyRelation {
    int16_t Relation = 0;
    // Brings the 8-byte LastContact to offset 8.
    uint8_t Unused2[6] = {};
    int64_t LastContact = 0;
    int16_t TargetScore = 0;
    uint8_t Pursuing = 0;
    uint8_t ScoreStale = 0;
    uint8_t RecentlyMet = 0;
    uint8_t Unused21[3] = {};
};
static_assert(sizeof(TArmyRelation) == 24);
static_assert(offsetof(TArmyRelation, LastContact) == 8 && offsetof(TArmyRelation, TargetScore) == 16 &&
              offsetof(TArmyRelation, Pursuing) == 18 && offsetof(TArmyRelation, ScoreStale) == 19 &&
              offsetof(TArmyRelation, RecentlyMet) == 20);

// Resembles TArmyRelation, with a time at 8 and TargetScore at 16, but ScoreStale is at 18 here
// and at 19 there, so one record cannot be read as the other.
struct TBuildingRelation {
    uint8_t Unused0[8] = {};
    int64_t LastVisit = 0;
    int16_t TargetScore = 0;
    uint8_t ScoreStale = 0;
    uint8_t Unused19[5] = {};
};
static_assert(sizeof(TBuildingRelation) == 24);
static_assert(offsetof(TBuildingRelation, LastVisit) == 8 && offsetof(TBuildingRelation, TargetScore) == 16 &&
              offsetof(TBuildingRelation, ScoreStale) == 18);

struct TStoryEventState {
    int32_t FireCount = 0;
    // The start value -1 keeps a fresh state apart from one that holds 0.
    int32_t LastChoice = -1;
    int64_t ActivationTime = 0;
    int64_t LastFireTime = 0;
    uint8_t Unused24[4] = {};
    // Fills the last four bytes and brings the record to 32, which keeps the two times aligned in
    // an aligned array.
    int32_t EventId = 0;
};
static_assert(sizeof(TStoryEventState) == 32);
static_assert(offsetof(TStoryEventState, LastChoice) == 4 &&
              offsetof(TStoryEventState, ActivationTime) == 8 &&
              offsetof(TStoryEventState, LastFireTime) == 16 && offsetof(TStoryEventState, EventId) == 28);

#pragma pack(pop)
