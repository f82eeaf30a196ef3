// game_battle: the battle rules engine (battle state, hex field, unit rules of the battle). Headless: it
// uses engine/ and game/core/ only, never render/, gui/ or platform/.
//
// This header: the records of one battle. TBattleArmy is also the form in which the campaign hands a
// side to the battle and the battle dump stores it, so its layout is a file format; TBattleState is held
// in memory only and its layout is free. Sides are numbered 1 and 2, unit slots 1..15; the 1-based
// tables are reached through the checked accessors, which throw EBattleError when out of range.
#pragma once

#include "game/battle/battle_inputs.h"
#include "game/battle/battle_rules.h"
#include "game/core/hex_geometry.h"
#include "game/core/personage.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t BattleSlotCount = 15;

// SideResult codes.
enum : uint8_t {
    srWon = 0,
    srFighting = 1,
    srWithdrew = 2,
    srLost = 3,
    srYielded = 4,
};

// Outcome codes of a unit.
enum : uint8_t {
    ocUnhurt = 0,
    ocWounded = 2,
    ocYielded = 3,
    ocWithdrew = 4,
    ocKnockedOut = 5,
    ocDead = 6,
};

// The control mode passed to StartBattle.
enum TBattleMode : uint8_t {
    bmPlayerSide1 = 0, // the player commands side 1; a trial run, then the shown battle
    bmPlayerSide2 = 1, // the player commands side 2
    bmComputer = 2,    // computer against computer, fought out at once
    bmComputerShown = 3,
};

// Landscape kind of the battle place, 1..15 (None: no place), named after its arena scene; the place
// search ranks Wood (woods), Bridge (a bridge at the centre) and the other kinds but never chooses them.
enum class TArenaKind : uint8_t {
    None = 0,
    Plain = 1,
    PlainTown = 2,
    PlainVillage = 3,
    PlainWild = 4,
    Castle = 5,
    Tower = 6,
    Ruins = 7,
    PineForest = 8,
    Forest = 9,
    Swamp = 10,
    Wood = 11, // the "Forest" scene
    Lake = 12,
    Bridge = 13,     // the "Lake" scene
    LakeOther = 14,  // the "Lake" scene
    RuinsOther = 15, // the "Ruins" scene
};
static_assert(sizeof(TArenaKind) == 1 && static_cast<uint8_t>(TArenaKind::Castle) == 5 &&
              static_cast<uint8_t>(TArenaKind::Lake) == 12 &&
              static_cast<uint8_t>(TArenaKind::RuinsOther) == 15);
constexpr uint8_t ArenaKindCount = 15;
// The arena scene name of a kind ("Plain", ...); empty outside 1..15.
const char* ArenaSceneName(TArenaKind kind);
// Castle, tower and ruins have stone ground.
bool ArenaHasStoneGround(TArenaKind kind);

// Statistic numbers of TBattleArmy::BattleStats (1-based).
enum : int32_t {
    bsStartHealth = 1,
    bsHealthPool = 2,
    bsDamageTaken = 3,
    bsMaxTurnDamage = 4,
    bsActionCount = 5,
    bsCreditCount = 6,
};

// One side of a battle: 26,024 bytes, byte for byte the battle dump's side block. Every field sits at
// its natural alignment, so the record needs no packing; the offsets are checked in battle_state.cpp.
struct TBattleArmy {
    int32_t Owner;                        // 0: campaign army number
    int32_t AliveCount;                   // 4
    int32_t StartCount;                   // 8
    int32_t UnitCount;                    // 12: occupied slots 1..UnitCount, at most 15
    uint8_t SideResult;                   // 16: sr* codes
    uint8_t Reserved17[3];                // 17
    int32_t LivingSlots[BattleSlotCount]; // 20: slots of the living units, AliveCount of them
    int32_t SourceSlots[BattleSlotCount]; // 80: campaign slot of each battle slot
    int32_t Reserved140;                  // 140
    TPersonage Units[BattleSlotCount];    // 144
    int32_t Strength;                     // 25824
    int32_t StrengthLeft;                 // 25828
    int32_t ExperienceGained;             // 25832
    uint8_t PlayerControlled;             // 25836
    uint8_t Reserved25837[3];             // 25837
    int32_t Formation[3][6];              // 25840: line 1..3 (front first), place 1..6
    uint8_t BattleKillTarget;             // 25912
    uint8_t BattleCureTarget;             // 25913
    uint8_t TestStrike;                   // 25914
    uint8_t BattleAction;                 // 25915
    uint8_t Reserved25916[8];             // 25916
    int32_t WallValue;                    // 25924
    int32_t FortValue;                    // 25928
    int32_t FireValue;                    // 25932
    uint8_t LevelCapBase;                 // 25936
    uint8_t LevelCapOther;                // 25937
    uint8_t Reserved25938[2];             // 25938
    float ExpFactorHero;                  // 25940
    float ExpFactorOther;                 // 25944
    int32_t ExpAddHero;                   // 25948
    int32_t ExpAddOther;                  // 25952
    float ExpPool;                        // 25956
    float ExpPoolFactor;                  // 25960
    uint8_t Reserved25964[8];             // 25964
    int32_t PredictedStats[6];            // 25972
    int32_t BattleStats[6];               // 25996: bs* numbers
    int32_t Reserved26020;                // 26020

    // Checked 1-based access.
    TPersonage& Unit(int32_t slot);
    const TPersonage& Unit(int32_t slot) const;
    int32_t& LivingSlot(int32_t index);
    int32_t& SourceSlot(int32_t slot);
    int32_t& FormationSlot(int32_t line, int32_t place);
    int32_t& Stat(int32_t number);
    int32_t& PredictedStat(int32_t number);
};

constexpr size_t BattleArmySize = 26024;
static_assert(sizeof(TBattleArmy) == BattleArmySize);

// The per-cell maps: element (x + 3) x 6 + (y - 1) for column x and row y of the 7 x 6 grid.
using TIntCellMap = std::array<int32_t, hexfield::CellCount>;
using TByteCellMap = std::array<uint8_t, hexfield::CellCount>;

// The battle bookkeeping of one unit slot.
struct TUnitBattleRecord {
    uint8_t CountersUsed = 0;
    uint8_t NobleNearby = 0;
    uint8_t InsanityTurns = 0;
    uint8_t SummonedGhost = 0;
    // Supporters that share the unit's next credit: +s slot s of the record's side, -s of the other.
    int8_t CreditRefs[12] = {};
    // The standing order (UnitOrder).
    uint8_t OrderCode = 0;
    int32_t OrderAbility = 0;
    int32_t OrderStance = 0;
    int32_t OrderItem = 0;
    int32_t OrderTarget = 0;
    TCellPos OrderCell;
    uint8_t RecheckMark = 0;
};

struct TSideRecord {
    uint8_t Kills = 0; // wraps at 256
    TUnitBattleRecord UnitRecords[BattleSlotCount];

    TUnitBattleRecord& Record(int32_t slot);
    const TUnitBattleRecord& Record(int32_t slot) const;
};

struct TVisualEvent {
    int32_t Army = 0;
    int32_t Unit = 0;
    uint8_t Kind = 0;
    uint8_t SubKind = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
};

// A unit before a change.
struct TUnitSnapshot {
    int32_t Health = 0;
    int32_t Mana = 0;
    uint8_t Horse = 0;
    int16_t Params[16] = {}; // the 32-byte block at Stat, copied whole
    int32_t EffectSpells[5] = {};
    int32_t ExtraEntries[5] = {};
    ByteSet<26> Bonuses;
    ByteSet<26> ExtraBonuses;
};

// What a step or a forecast did to one unit.
struct TUnitChange {
    int32_t ParamDelta[8] = {};
    int32_t HealthDelta = 0;
    int32_t ManaDelta = 0;
    int32_t ManaCost = 0;
    int32_t EffectDelta[5] = {};
    int32_t EffectBefore[5] = {};
    ByteSet<26> BonusesGained;
    ByteSet<26> BonusesLost;
    uint8_t PutOut = 0;
    uint8_t ShieldStop = 0;
    uint8_t NoEffect = 0;
};

// The action one unit takes.
struct TBattleAction {
    int32_t Army = 0;
    int32_t Unit = 0;
    int32_t TargetArmy = 0;
    int32_t TargetUnit = 0;
    uint8_t Code = 0;
    TCellPos TargetCell;
    int32_t Ability = 0;
    int32_t Stance = 0;
    int32_t Item = 0;
    TCellPos Destination;
    TCellPos RetreatCell;
    uint8_t Suggested = 0;
    uint8_t NothingToDo = 0;
    uint8_t StepsToEnemy = 0;
};

// Room of the visual queue: one action's steps over a full field (a mass spell on both sides) together
// with the events still running from earlier actions fit many times over; QueueVisualEvent refuses more.
constexpr int32_t VisualQueueSize = 512;

// One battle.
struct TBattleState {
    uint8_t Visual = 0;
    int32_t ActingArmy = 0;
    int32_t ActingUnit = 0;
    int32_t TurnDamage[2] = {};
    TArenaKind ArenaKind = TArenaKind::None;
    uint8_t DayKind = 0;
    uint8_t PutOutFlag = 0;
    int32_t ExpectedTurns = 0;
    int32_t StepSequence = 0;
    uint8_t Mode = 0;
    uint8_t TrackChanges = 0;
    int32_t CurTurn = 0;
    int32_t ActorInitiative = 0;
    uint8_t BattleOver = 0;
    TBattleArmy Armies[2] = {};
    TSideRecord SideRecords[2];
    TByteCellMap TargetMap = {};
    TIntCellMap ScoreMap = {};
    TIntCellMap Field = {};
    TVisualEvent VisualQueue[VisualQueueSize];
    int32_t VisualCount = 0;
    int32_t BlockPause = 0;
    int32_t BusyUntil = 0;
    TIntCellMap ReachMap = {};
    int32_t ApproachSteps = 0;
    TUnitChange ChangeScratch[2];
    TUnitSnapshot SnapshotScratch[3];
    uint8_t FastBattleDone = 0;
    // The rules of this battle, copied in when it starts; the rules code reads only this copy.
    TBattleRules Rules;
    // What the campaign handed in at the start (StartBattle).
    TBattleInputs Inputs;

    // Checked access: side 1..2, slot 1..15.
    TBattleArmy& Army(int32_t side);
    const TBattleArmy& Army(int32_t side) const;
    TPersonage& Unit(int32_t side, int32_t slot);
    const TPersonage& Unit(int32_t side, int32_t slot) const;
    TSideRecord& Side(int32_t side);
    const TSideRecord& Side(int32_t side) const;
    TUnitBattleRecord& Record(int32_t side, int32_t slot);
    const TUnitBattleRecord& Record(int32_t side, int32_t slot) const;
    int32_t& SideTurnDamage(int32_t side);
    TVisualEvent& VisualEntry(int32_t index);
};

// The other side: 2 for 1, 1 for 2.
constexpr int32_t OtherSide(int32_t side) {
    return 3 - side;
}

// Throws EBattleError unless side is 1 or 2 and slot 1..15.
void CheckSideSlot(int32_t side, int32_t slot);

// Zeroes every field of the state and puts the built-in rules in.
void ResetBattleState(TBattleState& state);

// The player's battle and its current action.
extern TBattleState BattleState;
extern TBattleAction CurrentAction;

// Test support: the player's battle, its action and the rules back to their first state.
void ResetBattleModule();
