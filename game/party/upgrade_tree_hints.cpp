// What the tent's upgrade page shows over its nodes: a skill node's bonus description in the shared hint
// frame, and a unit node's preview (the member as the node's unit type) in the personage pop-up.
#include "game/party/upgrade_tree.h"

#include "game/campaign/campaign_state.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/unit_types.h"
#include "game/party/info_popups.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui_processor.h"

#include <string>

void ShowSkillNodeHint(TGUI_Object* hotSpot, int32_t group, int32_t level) {
    if (hotSpot == nullptr || !Bonuses.InRange(group) || level < 1 || level > BonusLevelMax)
        return;
    const uint8_t kind = Bonuses[group][level].Kind;
    if (kind == 0)
        return;
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, hotSpot);
    ClearHint(hint, 1, 0);
    AddHintLine(hint);
    std::u16string text;
    FormatBonusText(kind, text);
    ShowBonusHint(text);
    ShowHint(hint, 0);
}

void ShowUnitNodePreview(int32_t slot, int32_t unitType) {
    // The hero learns skills, not unit types: only the other members have a preview.
    if (slot < 2 || slot > ArmySlots || PlayerArmyIndex < 0 ||
        PlayerArmyIndex >= static_cast<int32_t>(ArmyUnits.size()))
        return;
    if (unitType < 1 || unitType > UnitTypeCount || !UnitTypes.InRange(unitType))
        return;
    const TPersonage& member = ArmyUnit(PlayerArmyIndex, slot);
    if (member.Index == 0)
        return;
    TPersonage preview;
    CreateUnitFromTemplate(member, unitType, preview);
    ShowPersonageInfo("ARENA", MouseState.GuiX, MouseState.GuiY, preview);
}
