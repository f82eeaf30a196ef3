// The labels of armies in the battle's reports.
#include "game/battle/battle_inputs.h"

#include "engine/text.h"
#include "game/core/content_paths.h"

// The name counts only for a positive number; 0 and negative numbers give fixed labels, in Russian
// when CurrentLanguage is 0.
std::string ArmyLogLabel(int32_t army, const std::string& name) {
    const bool russian = CurrentLanguage == 0;
    if (army == 0)
        return russian ? WideToNarrow(u"#0 Отряд героя") : "#0 Hero army";
    if (army < 0)
        return russian ? WideToNarrow(u"отсутсвует") : "no army";
    return "#" + std::to_string(army) + " " + name;
}
