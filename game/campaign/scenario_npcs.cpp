// The scenario's own personages (NPCs): whole personage records written into UnitTypes -1..-count.
#include "engine/text.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"

namespace scenario {

namespace {

// Takes eight words as Bonus 1..8 and eight more as BonusAdd 1..8.
void ApplyBonusLine(TPersonage& npc, std::string line) {
    if (line.empty())
        return;
    line += ",";
    for (int k = 1; k <= 16; ++k) {
        const uint8_t value = BonusTypeFromName(GetDelimitedField(line, k, ','));
        if (k <= 8)
            npc.Bonus[k - 1] = value;
        else
            npc.BonusAdd[k - 9] = value;
    }
}

// Attack code of a personage by its LevelUp value: 0 melee, 1 ranged, others magic.
uint8_t MainActionFor(uint8_t levelUp) {
    return levelUp == 0 ? 4 : (levelUp == 1 ? 13 : 16);
}

} // namespace

void ReadNpcPersonages(TDatFile& file) {
    SectionInfo info = Section(file, "MapNpcPeople");
    if (info.Count > static_cast<uint32_t>(MaxNpcUnits))
        Refuse("more than 255 NPCs");
    MapNpcUnitCount = info.Present ? static_cast<int32_t>(info.Count) : 0;
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i) {
        TPersonage& npc = UnitTypes[-i];
        npc = TPersonage{};
        file.ReadRecords("MapNpcPeople", &npc, 0, 1, sizeof(TPersonage));
        // The NPC shares the models of its base unit type (byte 4); a base type outside the unit types
        // counts as none.
        if (npc.Index >= 1 && npc.Index <= UnitTypeCount) {
            npc.ModelHandle = UnitTypes[npc.Index].ModelHandle;
            npc.ModelHandle2 = UnitTypes[npc.Index].ModelHandle2;
        } else {
            npc.ModelHandle = -1;
            npc.ModelHandle2 = -1;
        }
        if (npc.WoundLimit == 0)
            npc.WoundLimit = 4;
        npc.MainAction = MainActionFor(npc.LevelUp);
        ApplyBonusLine(npc, file.ReadLine("MapNpcPeopleBonus"));
    }
}

} // namespace scenario
