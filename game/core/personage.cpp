/*
 * Refreshes a unit from its type with one block copy, saving and restoring what belongs to the
 * unit.
 */
#include "game/core/personage.h"

#include <cstring>

void ApplyPersonageTemplate(TPersonage& unit, const TPersonage& type) {
    if (&unit == &type)
        return;
    int32_t id = unit.id;
    int32_t index = unit.Index;
    // Decided before the copy, which overwrites both names.
    bool customName = unit.Name.Str() != unit.ShortName.Str();
    ShortString<40> name = unit.Name;
    WideShortString<40> nameWide = unit.NameWide;
    std::memcpy(static_cast<void*>(&unit), static_cast<const void*>(&type), PersonageTemplateBytes);
    unit.id = id;
    unit.Index = index;
    if (customName) {
        unit.Name = name;
        unit.NameWide = nameWide;
    }
}
