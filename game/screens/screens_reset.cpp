/*
 * Puts the game's map, battle, party and menu modules back to their starting state through one
 * call that runs each module's own reset in a fixed order. It keeps no state and passes nothing
 * between the calls, so the order of the lines is the whole contract. Where one module's objects
 * sit inside another's window, the holder is reset first and the module that tracks the objects
 * afterwards. The item slots close the list, because their numbering may restart when no window
 * uses it any longer.
 */
#include "game/screens/screens_reset.h"

#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/event_results.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/event_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/terrain_meshes.h"
#include "game/mapview/victory_window.h"
#include "game/menus/achievements.h"
#include "game/menus/credits.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/map_menu.h"
#include "game/menus/meta_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/top_scores.h"
#include "game/menus/tutorials.h"
#include "game/menus/tutorials_window.h"
#include "game/party/building_hire.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"

// Nothing here asks whether a screen was ever opened, and no result is checked: each reset runs on
// every call and has to cope by itself with a module that was not used.
void ResetGameScreensLibrary() {
    ResetAssaultWindow();
    ResetHeroContacts();
    ResetEventScene();
    ResetMapArmyLoop();
    ResetMapRenderer();
    ResetTerrainMeshes();
    ResetMapScreen();
    DestroyEventWindow();
    ResetEventFlow();
    DestroyVictoryWindow();
    ResetMapScene();
    ResetMapDrawing();
    ResetMapLighting();
    ResetEventPages();
    ResetMiniMapExtent();
    ResetMiniMap();
    ResetLandscapeResources();
    ResetEventStructures();
    ResetArmyRouteDisplay();
    ResetMapInput();
    ResetMapCameraInput();
    ResetMapGrid();
    // The journal frees its quest rows from the quest list's window before that list forgets it.
    ResetJournalWindow();
    ResetQuestList();
    ResetEventOutcomes();
    ResetMapAmbientUpdate();
    ResetMapHud();
    ResetEventResults();
    // The battle screen frees its window, with the action slots, unit panels and log it holds, before
    // their modules forget them.
    ResetBattleScreen();
    // The log, the unit panels and the action bar stay below ResetBattleScreen. Moved above it,
    // they would forget objects that the battle window still holds and is about to free.
    ResetBattleLog();
    ResetUnitPanels();
    ResetActionBar();
    ResetBattleMenu();
    ResetBattlePlayback();
    ResetTurnQueue();
    ResetBattleScreenState();
    ResetBattleLoading();
    ResetBattleMarkers();
    ResetBattleView();
    ResetTentWindow();
    DestroyBuildingWindow();
    ResetPartyWidgets();
    ResetDragState();
    ResetInventoryModule();
    ResetPersSlots();
    ResetInfoPopups();
    ResetUpgradeTrees();
    ResetHireBandOpening();
    ResetAchievements();
    ResetSaveLists();
    ResetMainMenu();
    ResetTutorialsSeen();
    ResetTutorials();
    ResetCredits();
    ResetScenarioLoaderThread();
    ResetScenarioLoader();
    ResetScenarioLists();
    ResetOptions();
    ResetHeroSelection();
    ResetMapMenu();
    ResetMetaWindows();
    ResetScenarioEndWindow();
    ResetTutorialsWindow();
    // The reset of a new window that holds item slots belongs above the last call. Placed after
    // it, the window would still carry old tags while new slots were being numbered from the
    // start.
    ResetTopScores();
    // Every window with item slots is gone: their tags start again.
    ResetItemSlots();
}
