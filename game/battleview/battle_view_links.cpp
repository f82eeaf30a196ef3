// The links of the battle screens to the screens linked into the game with them.
#include "game/battleview/battle_view.h"

#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/mapview/battle_windows_links.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/victory_window.h"
#include "game/menus/event_log.h"
#include "game/menus/tutorials.h"
#include "gui/gui_graphic_window.h"

void InstallBattleViewLinks() {
    BattleViewLinks.OpenTutorialsWindow = [](int32_t ignored) { OpenTutorialsWindow(ignored); };
    BattleViewLinks.ShowTutorialForEvent = ShowTutorialForEvent;
    BattleViewLinks.LogBattleResult = LogBattleResult;
    BattleViewLinks.LogWindowEvent = LogWindowEvent;
    BattleViewLinks.LogBattleSnapshot = LogBattleSnapshot;
    BattleViewLinks.ShowBattleMenu = [] { ShowBattleMenu(); };
    BattleViewLinks.ClearBattleLog = ClearBattleLog;
    BattleViewLinks.PlayActionSteps = PlayActionSteps;
    // The map screen and the battle-result window.
    BattleViewLinks.EnemyArmyIndex = [] { return EnemyArmyIndex; };
    BattleViewLinks.VictoryWindow = []() -> TGUI_Window* { return VictoryWindow; };
    BattleViewLinks.HasMapArmyRender = [](int32_t army) {
        return army >= 0 && static_cast<size_t>(army) < MapArmyRenders.size();
    };
    BattleViewLinks.UpdateArmyModel = UpdateArmyModel;
    BattleViewLinks.UpdateArmyAnimations = [](int32_t mode) { UpdateArmyAnimations(mode); };
    BattleViewLinks.RenderMapView = RenderMapView;
    BattleViewLinks.HeroContactAtBuilding = [] { return HeroContactAtBuilding; };
    BattleViewLinks.ClearHeroContactAtBuilding = [] { HeroContactAtBuilding = false; };
    BattleViewLinks.ClearMapHotKeyStamp = ClearMapHotKeyStamp;
    BattleViewLinks.UnitTypeMapMesh = [](int32_t type) {
        return type >= 0 && static_cast<size_t>(type) < UnitMapModels.size()
                   ? UnitMapModels[static_cast<size_t>(type)]
                   : -1;
    };
    // The unit panels (panel 1 builds the action bar), the turn queue and the HUD.
    InstallBattleHudLinks();
    // The assault window hands the place of the coming battle to the battle loading.
    BattleWindowLinks.SetBattlePlace = [](struct BattlePlace place) { ::BattlePlace = place; };
}
