// StartBattle: placing the sides, the start rules, the dump, the run of the battle and its report.
#include "game/battle/battle_start.h"

#include "game/battle/action_execution.h"
#include "game/battle/battle_dump.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_unit.h"
#include "game/battle/turn_flow.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/battle/unit_stats.h"
#include "game/battle/visual_timeline.h"
#include "game/core/bonus_spells.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

using B = TBonusType;

// Messages need both a reporter and a windowed game. The two values belong to the whole process,
// not to one battle.
TBattleReportProc Reporter = nullptr;
bool Windowed = false;

constexpr int32_t PlacedSlots = 12;
// The count starts at the actor's first repeat, so the run stops at its 51st step in a row.
constexpr int32_t FreezeRepeats = 50;
constexpr char ReportCaption[] = "Batte AI";

// The arena forbids the lance: more arenas for a rider without horse mastery.
bool ArenaForbidsLance(const TPersonage& u, TArenaKind kind) {
    bool master = HasBonus(u, B::HorseMaster) || HasBonus(u, B::pHorseMaster);
    using enum TArenaKind;
    // These arenas forbid the lance even to a rider with horse mastery; the mastery lifts the ban
    // only in the three arenas tested below.
    if (kind == Castle || kind == Tower || kind == Ruins || kind == Wood || kind == LakeOther ||
        kind == RuinsOther)
        return true;
    return !master && (kind == PineForest || kind == Forest || kind == Swamp);
}

// What a placement found wrong: the side and slot of the unit, 0 when nothing.
struct TStartFault {
    int32_t Side = 0;
    int32_t Slot = 0;
};

// Counts the living units of slots 1..12 and puts them on the field; a unit off the field, on a taken
// cell, or a living unit outside the counted slots is a fault (nothing of it is placed).
void PlaceSide(TBattleState& state, int32_t side, TStartFault& fault) {
    // Works on the state's own army and rebuilds its list of living slots, which the rest of the
    // start walks. The caller passes the same fault for both sides, so the first one found is the
    // one reported.
    TBattleArmy& army = state.Army(side);
    army.TestStrike = 1;
    army.AliveCount = 0;
    for (int32_t& s : army.LivingSlots)
        s = 0;
    // The list is filled from index 1 without gaps, in slot order, and AliveCount ends as its
    // length.
    for (int32_t slot = 1; slot <= PlacedSlots; ++slot)
        if (army.Unit(slot).CurHits > 0)
            army.LivingSlot(++army.AliveCount) = slot;
    // StartCount fixes which slots CalcArmyStrength will measure after the battle, so it is taken
    // here, from the units present at the start.
    army.StartCount = army.UnitCount = army.AliveCount;
    state.SideTurnDamage(side) = 0;

    // Living units must fill the first slots without a gap, because later loops run over 1..count.
    // With slots 1 and 3 alive, AliveCount is 2 and slot 3 is a fault, although it was counted.
    for (int32_t slot = 1; slot <= BattleSlotCount; ++slot)
        if (fault.Side == 0 && slot > army.AliveCount && army.Unit(slot).CurHits > 0)
            fault = {side, slot};

    for (int32_t k = 1; k <= army.AliveCount; ++k) {
        int32_t slot = army.LivingSlot(k);
        TPersonage& u = army.Unit(slot);
        army.Stat(bsStartHealth) += u.CurHits;
        if (WeaponKind(u) == Ord(B::bLance) && ArenaForbidsLance(u, state.ArenaKind))
            SwitchWeapon(state, side, slot, stQuietSwitch);
        if (UnitHasBonus(state, side, slot, Ord(B::tFerrumShield))) {
            // The shield overwrites the unit's first running effect with the spell, a 1, the
            // unit's magic power and the spell's time. A spell number that is not positive or not
            // found gives a time of 0.
            const int32_t spell = state.Inputs.BattleShield;
            const TSpell* shield = spell > 0 ? Spells.Find(spell) : nullptr;
            u.RunningEffects[0][0] = spell;
            u.RunningEffects[0][1] = 1;
            u.RunningEffects[0][2] = GetUnitParam(state, side, slot, prMagicPower);
            u.RunningEffects[0][3] = shield != nullptr ? shield->Time : 0;
        }
        // Side 1 is the attacker: its units gain a point of initiative with Fight in LevelUp,
        // those of side 2 with Shoot. Saturation keeps a unit already at the 16-bit limit from
        // wrapping to a negative value.
        if ((u.LevelUp == Ord(TAttackKind::Fight) && side == 1) ||
            (u.LevelUp == Ord(TAttackKind::Shoot) && side == 2))
            u.BattleInitiative = SaturateToInt16(int32_t{u.BattleInitiative} + 1);
        // HandOutExperience divides the pool by these two values, so nothing may carry over from
        // an earlier battle.
        u.EarnedExp = 0;
        u.RetreatValue = 0;
        TCellPos cell = UnitCell(u);
        // The field is read only after the cell has proved to lie on it. A bad unit is skipped
        // while the loop goes on to place the others.
        if (!IsCellOnField(cell.X, cell.Y) || GetIntMapCell(state.Field, cell) != 0) {
            if (fault.Side == 0)
                fault = {side, slot};
            continue;
        }
        // The sign tells the side: slot 3 is stored as 3 for side 1 and as -3 for side 2. 0 means
        // a free cell, which the check above relies on.
        SetIntMapCell(state.Field, cell, side == 1 ? slot : -slot);
        u.MoveOffset[0] = u.MoveOffset[1] = u.MoveOffset[2] = 0;
        u.Facing = side == 1 ? 31416 : 0;
        u.TurnStart = u.Facing;
        TurnUnitTowards(state, side, slot, 0, 0, 0, 0);
    }
    army.Stat(bsHealthPool) = army.Stat(bsStartHealth);
}

// The report text of a failed run.
std::string RunReport(const TBattleState& state, bool freeze, int32_t side, int32_t slot) {
    std::string text = std::string("Battle AI test battle ") + (freeze ? "freeze." : "error.") + "\n";
    // A fault without a known unit arrives with slot 0, and a run can fail before any actor is
    // chosen. The unit's name is read only for a valid side and slot.
    bool known = side >= 1 && side <= 2 && slot >= 1 && slot <= BattleSlotCount;
    std::string name = known ? state.Unit(side, slot).Name.Str() : std::string();
    int32_t owner1 = state.Army(1).Owner;
    int32_t owner2 = state.Army(2).Owner;
    // The labels are used only when both owners are real army numbers; otherwise the report falls
    // back to side and slot numbers.
    if (owner1 >= 0 && owner2 >= 0) {
        const TBattleInputs& in = state.Inputs;
        text += in.SideLogNames[0] + " attack " + in.SideLogNames[1] + "\n";
        text += "CurTurn " + std::to_string(state.CurTurn) + ", army " +
                (known ? in.SideLogNames[side - 1] : in.NoArmyLogName) + ", unit #" + std::to_string(slot) +
                " " + name;
    } else {
        text += "CurTurn " + std::to_string(state.CurTurn) + ", army #" + std::to_string(side) + ", unit #" +
                std::to_string(slot) + " " + name;
    }
    return text;
}

void ReportFailedRun(const TBattleState& state, const TBattleArmy& dump1, const TBattleArmy& dump2,
                     bool freeze, int32_t side, int32_t slot) {
    // Outside a window nothing happens at all, not even the dump. In a window the dump is
    // attempted even without a reporter.
    if (!Windowed)
        return;
    if (Reporter != nullptr)
        Reporter(RunReport(state, freeze, side, slot), ReportCaption);
    const TBattleInputs& in = state.Inputs;
    if (!SaveBattleDump(dump1, dump2, state.Mode, true, in) && Reporter != nullptr)
        Reporter("Battle dump not written: " + BattleDumpPath(dump1, dump2, state.Mode, true, in),
                 ReportCaption);
}

void WriteStartDump(const TBattleArmy& dump1, const TBattleArmy& dump2, uint8_t mode,
                    const TBattleInputs& in) {
    // The dump is attempted whether or not the game is windowed; only the message about a failure
    // depends on it.
    if (!SaveBattleDump(dump1, dump2, mode, false, in) && Windowed && Reporter != nullptr)
        Reporter("Battle dump not written: " + BattleDumpPath(dump1, dump2, mode, false, in), ReportCaption);
}

// What the shown battle keeps of the state before the run.
struct TKeptStart {
    // Only these parts are put back after the trial run. StartBattle resets the counters and flags
    // of the state one by one, so a new field that the run changes needs a place in one of the
    // two.
    TBattleArmy Armies[2];
    TSideRecord SideRecords[2];
    TIntCellMap Field;
};

} // namespace

TRunEnd RunBattle(TBattleState& state, int32_t& side, int32_t& slot) {
    TBattleAction action;
    TActionList list;
    int32_t repeats = 0;
    // 0 stands for no actor yet.
    side = slot = 0;
    try {
        while (state.BattleOver == 0) {
            if (NextBattleStep(state, action)) {
                ExecuteAction(state, action, list);
                QueueActionList(state, list, 0);
            }
            // The comparison also covers steps that gave no action to execute, so a battle stuck
            // without actions ends as a freeze too.
            if (action.Army == side && action.Unit == slot) {
                if (++repeats >= FreezeRepeats)
                    return TRunEnd::Freeze;
            } else {
                repeats = 0;
            }
            side = action.Army;
            slot = action.Unit;
        }
    } catch (const std::exception&) {
        // The failing step threw before its actor was copied below, so the actor is taken from the
        // action itself.
        side = action.Army;
        slot = action.Unit;
        return TRunEnd::Error;
    }
    return TRunEnd::Over;
}

void ReportBattleRun(const TBattleState& state, TRunEnd end, int32_t side, int32_t slot) {
    // Unlike ReportFailedRun, this shows the text only and writes no dump.
    if (end != TRunEnd::Over && Windowed && Reporter != nullptr)
        Reporter(RunReport(state, end == TRunEnd::Freeze, side, slot), ReportCaption);
}

std::string BattleRunReport(const TBattleState& state, TRunEnd end, int32_t side, int32_t slot) {
    return RunReport(state, end == TRunEnd::Freeze, side, slot);
}

void SetBattleReporter(TBattleReportProc proc, bool windowed) {
    Reporter = proc;
    Windowed = windowed;
}

void ResetBattleStart() {
    Reporter = nullptr;
    Windowed = false;
}

void StartBattle(TBattleState& state, const TBattleArmy& side1, const TBattleArmy& side2,
                 TArenaKind arenaKind, uint8_t dayKind, uint8_t mode, const TBattleInputs& inputs) {
    // The sides may live in the state itself: copy them before it is cleared.
    auto dump = std::make_unique<TBattleArmy[]>(2);
    dump[0] = side1;
    dump[1] = side2;
    for (int32_t k = 0; k < 2; ++k) {
        // A factor of 0 counts as not set: HandOutExperience multiplies the pool by it, so 0 would
        // wipe out the shares.
        if (dump[k].ExpFactorHero == 0.0f)
            dump[k].ExpFactorHero = 1.0f;
        if (dump[k].ExpFactorOther == 0.0f)
            dump[k].ExpFactorOther = 1.0f;
    }

    // The inputs may live in the state itself: copy them before it is cleared.
    TBattleInputs handed = inputs;
    // Clears the state before anything is filled in; every assignment to it has to come after this
    // call.
    ResetBattleState(state);
    state.Inputs = std::move(handed);
    state.FastBattleDone = 0;
    state.ArenaKind = arenaKind;
    state.DayKind = dayKind;
    state.CurTurn = 0;
    // The battle keeps this copy, so a later load of the rules does not change a battle under way.
    state.Rules = LoadBattleRules();
    // A computer battle expects to last up to the rule's end turn; a shown battle gets its
    // expected length from the trial run further down.
    if (mode == bmComputer)
        state.ExpectedTurns = state.Rules.BattleEndTurn;
    state.Armies[0] = dump[0];
    state.Armies[1] = dump[1];

    TStartFault fault;
    try {
        PlaceSide(state, 1, fault);
        PlaceSide(state, 2, fault);
    } catch (const EBattleError&) {
        // An exception does not say which unit caused it, so the fault names side 1 and slot 0, no
        // unit. A fault already found is more exact and is kept.
        if (fault.Side == 0)
            fault = {1, 0};
    }
    // With no living unit on one side the battle is over at once, with no dump, report or run.
    if (state.Army(1).StartCount == 0 || state.Army(2).StartCount == 0) {
        state.BattleOver = 1;
        return;
    }

    // The dump holds the sides as passed, with the assault's values in the attacker's block.
    const TAssaultParameters& assault = state.Inputs.Assault;
    // The armies were copied into the state above, so these values reach only the dump files.
    for (int32_t k = 0; k < 2; ++k)
        if (dump[k].Owner == assault.Attacker) {
            dump[k].WallValue = assault.WallValue;
            dump[k].FortValue = assault.FortValue;
            dump[k].FireValue = assault.FireValue;
        }

    // Starts only when both sides stand on the field without a fault. Each unit's fear is updated
    // before its stats are recalculated.
    if (fault.Side == 0) {
        try {
            for (int32_t side = 1; side <= 2; ++side)
                for (int32_t k = 1; k <= state.Army(side).AliveCount; ++k) {
                    int32_t slot = state.Army(side).LivingSlot(k);
                    UpdateFear(state, side, slot);
                    RecalcUnitStats(state, side, slot, false, 0, 0, 0);
                }
        } catch (const EBattleError&) {
            fault = {1, 0};
        }
    }
    // Only the two player modes write this dump. It comes before the assault's fire and outside
    // the fault check, so a start that fails still leaves its file.
    if (mode == bmPlayerSide1 || mode == bmPlayerSide2)
        WriteStartDump(dump[0], dump[1], mode, state.Inputs);
    if (fault.Side == 0) {
        try {
            for (int32_t side = 1; side <= 2; ++side)
                if (state.Army(side).Owner == assault.Attacker)
                    ApplyAssaultFire(state, side);
        } catch (const EBattleError&) {
            fault = {1, 0};
        }
    }

    state.Mode = mode;
    // Cleared after the assault's fire, so the run starts at turn 0 with an empty timeline.
    // RunBattle also needs BattleOver at 0 to enter its loop.
    state.BusyUntil = state.BlockPause = state.VisualCount = state.CurTurn = state.ActorInitiative = 0;
    state.BattleOver = state.Visual = state.TrackChanges = 0;
    state.ActingArmy = state.ActingUnit = 0;

    if (fault.Side != 0) {
        // A side that cannot be placed is not fought: the battle is over, undecided.
        ReportFailedRun(state, dump[0], dump[1], false, fault.Side, fault.Slot);
        state.BattleOver = 1;
        return;
    }

    bool shown = mode != bmComputer;
    std::unique_ptr<TKeptStart> kept;
    // The copy is taken after the assault's fire, so the shown battle begins with those losses. A
    // computer battle needs none, because its run is the real fight.
    if (shown) {
        kept = std::make_unique<TKeptStart>();
        kept->Armies[0] = state.Armies[0];
        kept->Armies[1] = state.Armies[1];
        kept->SideRecords[0] = state.SideRecords[0];
        kept->SideRecords[1] = state.SideRecords[1];
        kept->Field = state.Field;
    }

    int32_t lastSide = 0;
    int32_t lastSlot = 0;
    TRunEnd end = RunBattle(state, lastSide, lastSlot);
    if (end != TRunEnd::Over)
        ReportFailedRun(state, dump[0], dump[1], end == TRunEnd::Freeze, lastSide, lastSlot);
    state.ActingArmy = state.ActingUnit = 0;

    if (!shown) {
        // The run was the battle itself, so its statistics serve as the prediction too, and the
        // state keeps the outcome.
        for (TBattleArmy& army : state.Armies)
            std::copy(std::begin(army.BattleStats), std::end(army.BattleStats),
                      std::begin(army.PredictedStats));
        return;
    }
    // The trial's statistics go into the kept armies before these are put back; afterwards the
    // run's BattleStats would be gone.
    for (int32_t k = 0; k < 2; ++k)
        std::copy(std::begin(state.Armies[k].BattleStats), std::end(state.Armies[k].BattleStats),
                  std::begin(kept->Armies[k].PredictedStats));
    // Read before CurTurn is cleared below: a trial that ended in turn 14 makes 14 the expected
    // length.
    state.ExpectedTurns = state.CurTurn;
    state.Armies[0] = kept->Armies[0];
    state.Armies[1] = kept->Armies[1];
    state.SideRecords[0] = kept->SideRecords[0];
    state.SideRecords[1] = kept->SideRecords[1];
    state.Field = kept->Field;
    // The run's damage of its last turn is no damage of the shown battle.
    state.SideTurnDamage(1) = state.SideTurnDamage(2) = 0;
    // At most one side is the player's; in the other shown modes both flags are 0.
    state.Army(1).PlayerControlled = mode == bmPlayerSide1 ? 1 : 0;
    state.Army(2).PlayerControlled = mode == bmPlayerSide2 ? 1 : 0;
    state.BlockPause = 400;
    state.Visual = 1;
    state.VisualCount = state.CurTurn = state.ActorInitiative = 0;
    // The trial usually ends with this flag set; the shown battle has to begin as not over.
    state.BattleOver = 0;
    state.Side(1).Kills = state.Side(2).Kills = 0;
    // A computer battle has returned above, so bmComputerShown is the one mode here that leaves
    // tracking off.
    state.TrackChanges = mode != bmComputerShown ? 1 : 0;
}
