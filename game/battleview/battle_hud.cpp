// The head-up display of the battle screen.
#include "game/battleview/battle_hud.h"

#include "game/arena/arena_scene.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

void DrawBattleHud() {
    AnimateTurnQueue();
    DrawUnitPanels();
    for (size_t i = 0; i < ActionSlotWidgets.size(); ++i) {
        const TActionSlotWidget& w = ActionSlotWidgets[i];
        if (w.Button == nullptr || !w.Button->Visible)
            break;
        if (ActionBar[i].Kind != askItem)
            continue;
        DrawSprite(UnitPanelArt.SlotItem, w.Button->X, w.Button->Y, -1);
        DrawSprite(w.Sprites[0], w.Button->X, w.Button->Y, -1);
    }
}

void PrepareArenaGuiQuad(int32_t slot) {
    T3D_Scene* scene = ArenaScene();
    T3D_SceneMesh* quad = scene != nullptr && slot >= 0 ? scene->GetMesh(slot) : nullptr;
    if (quad == nullptr)
        return;
    quad->NoCulling = 1;
    // The selection rings' mask: excluded by both pick passes and the depth passes, drawn by MAIN.
    quad->Mask = ArenaOverlayMask;
}
