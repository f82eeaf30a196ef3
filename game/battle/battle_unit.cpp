// Parameter access of the battle's unit helpers.
#include "game/battle/battle_unit.h"

#include "game/battle/battle_error.h"

#include <string>

// Reads one of a unit's eight numbered parameters, either the current value or the working copy;
// number 1 is array element 0, and 0 or 9 throws EBattleError before the array is touched.
int32_t CurrentParam(const TPersonage& unit, int32_t parameter) {
    if (parameter < prHits || parameter > prWill)
        throw EBattleError("parameter " + std::to_string(parameter) + " outside 1..8");
    return unit.Stat[parameter - 1];
}

int32_t ActiveParamValue(const TPersonage& unit, int32_t parameter) {
    if (parameter < prHits || parameter > prWill)
        throw EBattleError("parameter " + std::to_string(parameter) + " outside 1..8");
    return unit.ActiveParams[parameter - 1];
}
