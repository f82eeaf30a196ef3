// What the assault window and the battle-result window take from screens built beside them, as
// replaceable procedures with inert defaults: the battle set-up of the map screen, the battle loading
// screen's set-up values, the map drawn behind a window, the building window's selection and the army
// panels. The game program points them at the real routines; tests install recording fakes.
#pragma once

#include "game/campaign/battle_place.h"

#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;
struct TBattleArmy;

struct TBattleWindowLinks {
    // ---- Windows ----
    // Asks the window of that name for a state change. The default finds the window among the open
    // ones (the window stack); a window that is not open is not reached by it.
    void (*RequestWindowState)(std::string_view name, int32_t code) = nullptr;

    // ---- Map screen ----
    // The two consecutive battle sides of the hero's next fight (side 1 the hero, side 2 the enemy);
    // nullptr when there are none.
    TBattleArmy* (*BattleSetupArmies)() = nullptr;
    // The map scene drawn into the target the blur reads, and the map window's scene back to "MAP".
    void (*DrawMapBehindWindow)() = nullptr;
    void (*RestoreMapScene)() = nullptr;

    // ---- Battle loading screen ----
    // The arena kind and the place features the battle loading screen starts the battle with.
    void (*SetBattlePlace)(struct BattlePlace place) = nullptr;

    // ---- Building window ----
    // The building window's current building and current tab back to 0.
    void (*ClearBuildingSelection)() = nullptr;

    // ---- Army panels (an opaque panel handle) ----
    // A panel of that style on the window; nullptr when panels are not available.
    void* (*CreateArmyPanel)(TGUI_GraphicWindow* window, uint8_t style) = nullptr;
    void (*SetArmyPanelArmy)(void* panel, int32_t army) = nullptr;
    void (*LayoutArmyPanel)(void* panel, int32_t x, int32_t y, int32_t flag, int32_t rowStep,
                            int32_t rowShift) = nullptr;
    void (*SetArmyPanelEnabled)(void* panel, bool on) = nullptr;
    void (*UpdateArmyPanel)(void* panel) = nullptr;
    void (*MarkArmyPanelSlot)(void* panel, int32_t unitSlot, int32_t amount) = nullptr;
    // Frees a panel CreateArmyPanel made; called while its window still exists.
    void (*DestroyArmyPanel)(void* panel) = nullptr;
};

extern TBattleWindowLinks BattleWindowLinks;

// A state request for the window of that name through BattleWindowLinks.RequestWindowState.
void RequestNamedWindow(std::string_view name, int32_t code);

// Every procedure back to its inert default.
void ResetBattleWindowLinks();
