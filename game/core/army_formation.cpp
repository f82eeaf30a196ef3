// The army's formation grid of 3 rows by 6 places: checking it against the units, arranging it and
// placing one unit by its placement kind and the formation mode's place order.
#include "game/core/army_access.h"
#include "game/core/army_rules.h"
#include "game/core/content_keywords.h"
#include "game/core/hex_geometry.h"

#include <algorithm>
#include <vector>

using army_access::ArmySlots;
using army_access::Cell;

namespace {

// Walks the whole place table while compiling, so an edit that names a cell outside the battle
// field stops the build. That lets PlaceUnitInFormation use the listed places without testing each
// one. A 0 only ends a shorter row and is passed over.
constexpr bool PlaceOrdersAreUsable() {
    for (const auto& mode : FormationPlaceOrder)
        for (int32_t row = 1; row <= 3; ++row)
            for (int32_t place : mode[static_cast<size_t>(row - 1)])
                if (place != 0 && !IsNeighbourOnField(row, place, 0))
                    return false;
    return true;
}
static_assert(PlaceOrdersAreUsable(), "every place of the place orders lies on the battle field");

// Depends on the four dagger-pair kinds being consecutive in TBonusType; a kind inserted between
// them would count as a pair too.
bool IsDaggerPair(const TPersonage& u) {
    uint8_t weapon = u.UnitBonus[2];
    return weapon >= Ord(TBonusType::bSwordDagger) && weapon <= Ord(TBonusType::bMaceDagger);
}

// A mode outside 0..4 becomes 0, not the nearest bound: 7 gives 0, not 4.
int32_t ClampMode(int32_t mode) {
    return mode >= 0 && mode <= 4 ? mode : 0;
}

// Falls back to place order 0 without a campaign or a stored mode, and clamps the stored byte, so
// the result can index FormationPlaceOrder.
int32_t ArmyMode(int32_t army) {
    const TCampaignServices* campaign = CampaignServices();
    uint8_t* mode = campaign != nullptr ? campaign->ArmyFormationMode(army) : nullptr;
    return mode != nullptr ? ClampMode(*mode) : 0;
}

// The mode is clamped here but the row is not: callers must pass 1..3.
const std::array<int32_t, 5>& PlacesOf(int32_t mode, int32_t row) {
    return FormationPlaceOrder[static_cast<size_t>(ClampMode(mode))][static_cast<size_t>(row - 1)];
}

// Living shooters and casters and dagger-pair fighters already in the grid.
int32_t SecondLineCount(int32_t army, const int32_t* grid) {
    int32_t count = 0;
    for (int32_t c = 0; c < FormationCells; ++c) {
        // Empty cells (0) and reserved ones (-1) name no unit slot, so they come back as nullptr
        // and are not counted.
        const TPersonage* u = army_access::Unit(army, grid[c]);
        if (u == nullptr || u->Index == 0)
            continue;
        bool living = u->CurHits > 0;
        // Only shooters and casters need hits left to count; a dagger-pair fighter counts even
        // with none.
        if ((u->MainAction == acShoot && living) || (u->MainAction == acAbilityCell && living) ||
            (u->MainAction == acMelee && IsDaggerPair(*u)))
            ++count;
    }
    return count;
}

// The answer for a dagger pair depends on who is already in the grid, so the order in which units
// are placed changes the outcome.
uint8_t PlacementKind(int32_t army, const TPersonage& u, const int32_t* grid) {
    if (u.MainAction == acShoot)
        return PlaceShooter;
    if (u.MainAction == acAbilityCell)
        return PlaceCaster;
    // Fighters, and units without a main action, stand in the fighters' rows.
    if (u.UnitBonus[2] == Ord(TBonusType::bPike))
        return PlaceSecondRow;
    // With six second-line units placed, the next dagger pair still goes to the second row; with
    // seven it is placed as an ordinary fighter, first row first.
    if (IsDaggerPair(u) && SecondLineCount(army, grid) < 7)
        return PlaceSecondRow;
    return PlaceFighter;
}

// Keeps the two records of a position in step: the slot number in the grid and the row and place
// in the unit. The cell must lie inside the grid, since the pointer is not tested, and the unit's
// former cell is not cleared.
void Put(int32_t* grid, TPersonage& u, int32_t slot, int32_t row, int32_t place) {
    *Cell(grid, row, place) = slot;
    u.FormationRow = row;
    u.FormationPlace = place;
}

// Keeps a first-row cell free beside a dagger-pair fighter placed at the place.
void ReserveFirstRowCell(int32_t* grid, int32_t place) {
    // Tries the cell nearer the edge first, then its inner neighbour: place 2 tries 1 then 2,
    // place 5 tries 5 then 4. At most one free cell gets the mark -1; places 1 and 6 reserve
    // nothing.
    int32_t first = 0, second = 0;
    if (place == 2 || place == 3)
        first = place - 1, second = place;
    else if (place == 4 || place == 5)
        first = place, second = place - 1;
    else
        return;
    for (int32_t candidate : {first, second}) {
        int32_t* cell = Cell(grid, 1, candidate);
        if (*cell == 0) {
            *cell = -1;
            return;
        }
    }
}

} // namespace

// The bounds are tested first, so the field lookup sees only cells of the 3 by 6 grid.
bool IsFormationCellUsable(int32_t row, int32_t place) {
    return row >= 1 && row <= 3 && place >= 1 && place <= 6 && IsNeighbourOnField(row, place, 0);
}

// Meant for a unit that is not in the grid yet, because an old cell naming it would stay. The
// first free cell wins, searching rows in the order of the unit's kind and places in the order of
// the mode. A caster in mode 0 tries row 3 at places 3, 4, 2, then row 2 at 3, 4, 2, 5.
void PlaceUnitInFormation(int32_t army, int32_t slot, int32_t mode) {
    const TCampaignServices* campaign = CampaignServices();
    TPersonage* unit = army_access::Unit(army, slot);
    int32_t* grid = campaign != nullptr ? campaign->ArmyFormation(army) : nullptr;
    if (unit == nullptr || grid == nullptr || unit->Index == 0)
        return;
    // Only FormationOwn is looked up in the army; any other value outside 0..4 falls to place
    // order 0 through the clamp.
    if (mode == FormationOwn)
        mode = ArmyMode(army);
    mode = ClampMode(mode);
    // Taken before the unit enters the grid, so the unit does not count itself among the second
    // line.
    uint8_t kind = PlacementKind(army, *unit, grid);
    for (int32_t row : FormationRowOrder[kind])
        for (int32_t place : PlacesOf(mode, row)) {
            // A reserved cell holds -1, which is not 0, so this pass leaves it alone.
            if (place == 0 || *Cell(grid, row, place) != 0)
                continue;
            Put(grid, *unit, slot, row, place);
            // Pikemen share this placement kind but reserve nothing.
            if (kind == PlaceSecondRow && IsDaggerPair(*unit))
                ReserveFirstRowCell(grid, place);
            return;
        }
    // Every row is full: a reserved first-row cell goes to a fighter of the second row, whose cell the
    // unit takes; without such a fighter the unit takes the reserved cell.
    for (int32_t place : PlacesOf(mode, 1)) {
        if (place == 0 || *Cell(grid, 1, place) != -1)
            continue;
        for (int32_t secondPlace : PlacesOf(mode, 2)) {
            if (secondPlace == 0)
                continue;
            int32_t fighterSlot = *Cell(grid, 2, secondPlace);
            TPersonage* fighter = army_access::Unit(army, fighterSlot);
            // Only a melee unit may be moved forward; shooters and casters keep their second-row
            // cells.
            if (fighter == nullptr || fighter->Index == 0 || fighter->MainAction != acMelee)
                continue;
            // The fighter's old cell still names it after this call; the next Put overwrites that
            // cell with the new unit.
            Put(grid, *fighter, fighterSlot, 1, place);
            Put(grid, *unit, slot, 2, secondPlace);
            return;
        }
        Put(grid, *unit, slot, 1, place);
        return;
    }
    // Row and place 0 mean the unit has no cell. Each place order lists 5 + 4 + 3 = 12 places, so
    // a thirteenth unit ends here.
    unit->FormationRow = 0;
    unit->FormationPlace = 0;
}

// Works in passes whose order matters: cells write their position into the units, duplicate cells
// are cleared, units without a position get one, and last the slots are closed up and recounted.
// Where grid and unit disagree, the grid wins.
void ValidateFormation(int32_t army) {
    const TCampaignServices* campaign = CampaignServices();
    int32_t* grid = campaign != nullptr ? campaign->ArmyFormation(army) : nullptr;
    if (grid == nullptr)
        return;
    auto unitAt = [army](int32_t slot) -> TPersonage* {
        TPersonage* u = army_access::Unit(army, slot);
        return u != nullptr && u->Index != 0 ? u : nullptr;
    };
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t place = 1; place <= 6; ++place) {
            int32_t* cell = Cell(grid, row, place);
            // Numbers without a unit behind them, the -1 marks included, are reset to 0.
            if (TPersonage* u = unitAt(*cell)) {
                u->FormationRow = row;
                u->FormationPlace = place;
            } else {
                *cell = 0;
            }
        }
    // A unit listed twice keeps the last cell that named it.
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t place = 1; place <= 6; ++place) {
            int32_t* cell = Cell(grid, row, place);
            TPersonage* u = unitAt(*cell);
            // If slot 4 stands in (1,2) and (2,3), the first pass left the unit at (2,3), so (1,2)
            // is cleared here.
            if (u != nullptr && (u->FormationRow != row || u->FormationPlace != place))
                *cell = 0;
        }
    for (int32_t slot = 1; slot <= ArmySlots; ++slot) {
        TPersonage* u = unitAt(slot);
        if (u == nullptr)
            continue;
        if (u->FormationRow >= 1 && u->FormationRow <= 3 && u->FormationPlace >= 1 &&
            u->FormationPlace <= 6) {
            *Cell(grid, u->FormationRow, u->FormationPlace) = slot;
            continue;
        }
        u->FormationRow = 0;
        u->FormationPlace = 0;
        // The break leaves only the loop over places; the row set by Put ends the outer loop.
        for (int32_t row = 1; row <= 3 && u->FormationRow == 0; ++row)
            for (int32_t place = 1; place <= 5; ++place)
                if (IsFormationCellUsable(row, place) && *Cell(grid, row, place) == 0) {
                    Put(grid, *u, slot, row, place);
                    break;
                }
    }
    // Close the gaps in the slots.
    int32_t next = 1;
    for (int32_t slot = 1; slot <= ArmySlots; ++slot) {
        TPersonage* u = unitAt(slot);
        if (u == nullptr)
            continue;
        // Going upward, the target slot is always empty already, so no unit is overwritten. Units
        // in slots 1, 3 and 4 move 3 to 2, then 4 to 3. The grid numbers must change along with
        // each move, or cells would point at the wrong unit.
        if (slot != next) {
            for (int32_t c = 0; c < FormationCells; ++c)
                if (grid[c] == slot)
                    grid[c] = next;
            *army_access::Unit(army, next) = *u;
            *u = TPersonage{};
        }
        ++next;
    }
    army_access::RecountUnits(army);
}

void ArrangeArmyFormation(int32_t army, int32_t mode) {
    const TCampaignServices* campaign = CampaignServices();
    int32_t* grid = campaign != nullptr ? campaign->ArmyFormation(army) : nullptr;
    if (grid == nullptr)
        return;
    campaign->UpdateArmySummary(army);
    struct Entry {
        int32_t Slot;
        int64_t Key;
    };
    std::vector<Entry> order;
    int32_t fighters = 0;
    for (int32_t slot = 1; slot <= ArmySlots; ++slot) {
        const TPersonage* u = army_access::Unit(army, slot);
        if (u == nullptr || u->Index == 0)
            continue;
        // The bases put fighters first, then shooters, casters and the rest, as long as Strength
        // stays below 100000. A fighter of strength 50 gets 300050 and goes before a shooter of
        // 900 with 200900.
        int64_t key = 0;
        if (u->MainAction == acMelee)
            key = u->Strength + 300000, ++fighters;
        else if (u->MainAction == acShoot)
            key = u->Strength + 200000;
        else if (u->MainAction == acAbilityCell)
            key = u->Strength + 100000;
        order.push_back({slot, key});
    }
    // The stable sort keeps units with equal keys in slot order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.Key > b.Key; });
    // Units already in the grid keep their cells; only slots found in no cell are placed.
    if (mode == FormationUnplacedOnly) {
        for (const Entry& e : order)
            if (std::find(grid, grid + FormationCells, e.Slot) == grid + FormationCells)
                PlaceUnitInFormation(army, e.Slot, FormationOwn);
        return;
    }
    // Placement skips every cell that is not 0, so the old arrangement has to go first.
    std::fill(grid, grid + FormationCells, 0);
    if (mode == FormationOwn)
        mode = ArmyMode(army);
    else if (mode == FormationRandom)
        mode = army_access::RandomBelow(5);
    mode = ClampMode(mode);
    int32_t units = static_cast<int32_t>(order.size());
    // Place orders 3 and 4 need four fighters, or at most one unit that is not a fighter. Three
    // fighters among four units keep the mode; three among five fall back to 0.
    if ((mode == 3 || mode == 4) && fighters < 4 && fighters + 1 < units)
        mode = 0;
    for (const Entry& e : order)
        PlaceUnitInFormation(army, e.Slot, mode);
    // The reservations serve only while units are being placed; those nobody took become ordinary
    // empty cells.
    for (int32_t c = 0; c < FormationCells; ++c)
        if (grid[c] == -1)
            grid[c] = 0;
}
