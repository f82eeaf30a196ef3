// The records of one battle: checked access, the arena table and the module's globals.
#include "game/battle/battle_state.h"

#include "game/battle/ai_evaluation.h"
#include "game/battle/battle_error.h"

#include <cstring>
#include <new>
#include <string>

// Fixes the byte layout of a battle side and gives checked access to the records of a battle. The
// assertions stop the build when a field of TBattleArmy moves. At run time the numbered tables are
// reached through accessors that pass their 1-based number to CheckedIndex, which throws
// EBattleError or returns the array index. The accessors that take a side and a slot resolve the
// side first and leave the slot to that side's own accessor. BattleState and CurrentAction are
// shared globals, and ResetBattleModule puts both back to their first values.
static_assert(offsetof(TBattleArmy, Owner) == 0);
static_assert(offsetof(TBattleArmy, AliveCount) == 4);
static_assert(offsetof(TBattleArmy, StartCount) == 8);
static_assert(offsetof(TBattleArmy, UnitCount) == 12);
static_assert(offsetof(TBattleArmy, SideResult) == 16);
static_assert(offsetof(TBattleArmy, LivingSlots) == 20);
static_assert(offsetof(TBattleArmy, SourceSlots) == 80);
// Fifteen 4-byte entries from 80 end at 140; this field fills the four bytes up to the units at
// 144.
static_assert(offsetof(TBattleArmy, Reserved140) == 140);
static_assert(offsetof(TBattleArmy, Units) == 144);
// The 25,680 bytes between 144 and 25824 hold 15 units of 1,712 bytes each, so a change in the
// size of TPersonage fails here even when this struct is untouched.
static_assert(offsetof(TBattleArmy, Strength) == 25824);
static_assert(offsetof(TBattleArmy, StrengthLeft) == 25828);
static_assert(offsetof(TBattleArmy, ExperienceGained) == 25832);
static_assert(offsetof(TBattleArmy, PlayerControlled) == 25836);
static_assert(offsetof(TBattleArmy, Formation) == 25840);
// Formation takes 3 x 6 x 4 = 72 bytes from 25840, which puts the first of these single bytes at
// 25912.
static_assert(offsetof(TBattleArmy, BattleKillTarget) == 25912);
static_assert(offsetof(TBattleArmy, BattleCureTarget) == 25913);
static_assert(offsetof(TBattleArmy, TestStrike) == 25914);
static_assert(offsetof(TBattleArmy, BattleAction) == 25915);
static_assert(offsetof(TBattleArmy, Reserved25916) == 25916);
static_assert(offsetof(TBattleArmy, WallValue) == 25924);
static_assert(offsetof(TBattleArmy, FortValue) == 25928);
static_assert(offsetof(TBattleArmy, FireValue) == 25932);
static_assert(offsetof(TBattleArmy, LevelCapBase) == 25936);
static_assert(offsetof(TBattleArmy, LevelCapOther) == 25937);
static_assert(offsetof(TBattleArmy, ExpFactorHero) == 25940);
static_assert(offsetof(TBattleArmy, ExpFactorOther) == 25944);
static_assert(offsetof(TBattleArmy, ExpAddHero) == 25948);
static_assert(offsetof(TBattleArmy, ExpAddOther) == 25952);
static_assert(offsetof(TBattleArmy, ExpPool) == 25956);
static_assert(offsetof(TBattleArmy, ExpPoolFactor) == 25960);
static_assert(offsetof(TBattleArmy, Reserved25964) == 25964);
static_assert(offsetof(TBattleArmy, PredictedStats) == 25972);
static_assert(offsetof(TBattleArmy, BattleStats) == 25996);
// The last field: 26020 plus its four bytes gives the 26,024 of BattleArmySize.
static_assert(offsetof(TBattleArmy, Reserved26020) == 26020);

TBattleState BattleState;
TBattleAction CurrentAction;

namespace {

struct TArenaEntry {
    const char* SceneName;
    bool StoneGround;
};

// Row k - 1 belongs to kind k, so the rows must keep the order of TArenaKind: kind 11 (Wood) reads
// row 10, "Forest". Too few rows would still compile and leave a null scene name at the end.
constexpr TArenaEntry ArenaTable[ArenaKindCount] = {
    {"Plain", false},  {"PlainTown", false}, {"PlainVillage", false}, {"PlainWild", false}, {"Castle", true},
    {"Tower", true},   {"Ruins", true},      {"PineForest", false},   {"Forest", false},    {"Swamp", false},
    {"Forest", false}, {"Lake", false},      {"Lake", false},         {"Lake", false},      {"Ruins", true}};

[[noreturn]] void RangeFault(const char* what, int32_t value) {
    throw EBattleError(std::string(what) + " " + std::to_string(value) + " out of range");
}

// Turns a 1-based number into an array index: with high 15, slot 15 gives 14, while 0 and 16
// throw. The text in what names the kind of number in the error message.
int32_t CheckedIndex(const char* what, int32_t value, int32_t high) {
    if (value < 1 || value > high)
        RangeFault(what, value);
    return value - 1;
}

} // namespace

const char* ArenaSceneName(TArenaKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    // None is 0 and would index row -1, so the lower bound is tested as well as the upper; an
    // unknown kind gives an empty name and no exception.
    return k >= 1 && k <= ArenaKindCount ? ArenaTable[k - 1].SceneName : "";
}

bool ArenaHasStoneGround(TArenaKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    // The range tests come first so that the table is read only for a valid kind; other values
    // count as not stone.
    return k >= 1 && k <= ArenaKindCount && ArenaTable[k - 1].StoneGround;
}

TPersonage& TBattleArmy::Unit(int32_t slot) {
    return Units[CheckedIndex("unit slot", slot, BattleSlotCount)];
}

const TPersonage& TBattleArmy::Unit(int32_t slot) const {
    return Units[CheckedIndex("unit slot", slot, BattleSlotCount)];
}

int32_t& TBattleArmy::LivingSlot(int32_t index) {
    return LivingSlots[CheckedIndex("living slot entry", index, BattleSlotCount)];
}

int32_t& TBattleArmy::SourceSlot(int32_t slot) {
    return SourceSlots[CheckedIndex("source slot", slot, BattleSlotCount)];
}

int32_t& TBattleArmy::FormationSlot(int32_t line, int32_t place) {
    int32_t l = CheckedIndex("formation line", line, 3);
    return Formation[l][CheckedIndex("formation place", place, 6)];
}

int32_t& TBattleArmy::Stat(int32_t number) {
    return BattleStats[CheckedIndex("battle statistic", number, 6)];
}

int32_t& TBattleArmy::PredictedStat(int32_t number) {
    return PredictedStats[CheckedIndex("predicted statistic", number, 6)];
}

TUnitBattleRecord& TSideRecord::Record(int32_t slot) {
    return UnitRecords[CheckedIndex("unit slot", slot, BattleSlotCount)];
}

const TUnitBattleRecord& TSideRecord::Record(int32_t slot) const {
    return UnitRecords[CheckedIndex("unit slot", slot, BattleSlotCount)];
}

void CheckSideSlot(int32_t side, int32_t slot) {
    // The returned indices are dropped; the calls matter only for the exception they throw.
    CheckedIndex("side", side, 2);
    CheckedIndex("unit slot", slot, BattleSlotCount);
}

TBattleArmy& TBattleState::Army(int32_t side) {
    return Armies[CheckedIndex("side", side, 2)];
}

const TBattleArmy& TBattleState::Army(int32_t side) const {
    return Armies[CheckedIndex("side", side, 2)];
}

TPersonage& TBattleState::Unit(int32_t side, int32_t slot) {
    return Army(side).Unit(slot);
}

const TPersonage& TBattleState::Unit(int32_t side, int32_t slot) const {
    return Army(side).Unit(slot);
}

TSideRecord& TBattleState::Side(int32_t side) {
    return SideRecords[CheckedIndex("side", side, 2)];
}

const TSideRecord& TBattleState::Side(int32_t side) const {
    return SideRecords[CheckedIndex("side", side, 2)];
}

TUnitBattleRecord& TBattleState::Record(int32_t side, int32_t slot) {
    return Side(side).Record(slot);
}

const TUnitBattleRecord& TBattleState::Record(int32_t side, int32_t slot) const {
    return Side(side).Record(slot);
}

int32_t& TBattleState::SideTurnDamage(int32_t side) {
    return TurnDamage[CheckedIndex("side", side, 2)];
}

TVisualEvent& TBattleState::VisualEntry(int32_t index) {
    // The limit is the capacity of the queue, not VisualCount, so entries beyond the queued events
    // can be reached too.
    return VisualQueue[CheckedIndex("visual event", index, VisualQueueSize)];
}

void ResetBattleState(TBattleState& state) {
    // Destroys the state and builds it again in the same storage. References to it keep their
    // address but see the first values, and no second object, with its 52,048 bytes of armies
    // alone, is needed.
    state.~TBattleState();
    new (&state) TBattleState();
}

void ResetBattleModule() {
    // The state carries its own copy of the rules, apart from those that ResetBattleRules handles,
    // so both calls are needed.
    ResetBattleState(BattleState);
    CurrentAction = TBattleAction();
    SetEvaluationMapCache(true);
    ResetBattleRules();
}
