#include "tests/support/module_resets.h"

#include "engine/achievements_bridge.h"
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/run_log.h"
#include "engine/sound.h"
#include "engine/sound_internal.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/hero_transfer.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/campaign/target_choice.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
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
#include "game/mapview/map_view_seams.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/terrain_meshes.h"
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
#include "game/menus/transfer.h"
#include "game/menus/tutorials.h"
#include "game/menus/tutorials_window.h"
#include "game/party/army_panel.h"
#include "game/party/building_hire.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/pers_slot.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shared_resources.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_edit.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/shader_log.h"
#include "platform/win32/code_page.h"
#include "platform/win32/window.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include "tests/support/test_procedures.h"

#include <string_view>
#include <type_traits>
#include <vector>

// The resets are referenced weakly: a program that does not link a module gets a null entry instead of
// the module (and all it uses) pulled in for the reset alone. Redeclaring a reset with other parameters
// than its header's would make the name an overload and fail the check below, instead of leaving it out.
// game/mapview/
[[gnu::weak]] void ResetAssaultWindow();
[[gnu::weak]] void ResetHeroContacts();
[[gnu::weak]] void ResetEventScene();
[[gnu::weak]] void ResetMapArmyLoop();
[[gnu::weak]] void ResetMapRenderer();
[[gnu::weak]] void ResetTerrainMeshes();
[[gnu::weak]] void ResetMapScreen();
[[gnu::weak]] void DestroyEventWindow();
[[gnu::weak]] void ResetEventFlow();
[[gnu::weak]] void DestroyVictoryWindow();
[[gnu::weak]] void ResetMapScene();
[[gnu::weak]] void ResetMapDrawing();
[[gnu::weak]] void ResetMapLighting();
[[gnu::weak]] void ResetEventPages();
[[gnu::weak]] void ResetMiniMapExtent();
[[gnu::weak]] void ResetMiniMap();
[[gnu::weak]] void ResetLandscapeResources();
[[gnu::weak]] void ResetEventStructures();
[[gnu::weak]] void ResetArmyRouteDisplay();
[[gnu::weak]] void ResetMapInput();
[[gnu::weak]] void ResetMapCameraInput();
[[gnu::weak]] void ResetMapGrid();
[[gnu::weak]] void ResetJournalWindow();
[[gnu::weak]] void ResetQuestList();
[[gnu::weak]] void ResetEventOutcomes();
[[gnu::weak]] void ResetMapAmbientUpdate();
[[gnu::weak]] void ResetMapHud();
[[gnu::weak]] void ResetMapScreenFlags();
[[gnu::weak]] void ResetEventResults();

// game/battleview/
[[gnu::weak]] void ResetBattleLog();
[[gnu::weak]] void ResetUnitPanels();
[[gnu::weak]] void ResetActionBar();
[[gnu::weak]] void ResetBattleMenu();
[[gnu::weak]] void ResetBattleMenuOptions();
[[gnu::weak]] void ResetBattlePlayback();
[[gnu::weak]] void ResetTurnQueue();
[[gnu::weak]] void ResetBattleScreenState();
[[gnu::weak]] void ResetBattleLoading();
[[gnu::weak]] void ResetBattleScreen();
[[gnu::weak]] void ResetBattleMarkers();
[[gnu::weak]] void ResetBattleView();

// game/party/
[[gnu::weak]] void DestroyTentWindow();
[[gnu::weak]] void DestroyBuildingWindow();
[[gnu::weak]] void ResetPartyWidgets();
[[gnu::weak]] void ResetDragState();
[[gnu::weak]] void ResetInventoryModule();
[[gnu::weak]] void ResetPersSlots();
[[gnu::weak]] void ResetHintTexts();
[[gnu::weak]] void ResetInfoPopups();
[[gnu::weak]] void ResetUpgradeTrees();
[[gnu::weak]] void ResetHireBandOpening();

// game/menus/
[[gnu::weak]] void ResetAchievements();
[[gnu::weak]] void ResetHintModule();
[[gnu::weak]] void ResetSaveLists();
[[gnu::weak]] void ResetMainMenu();
[[gnu::weak]] void ResetTutorialsSeen();
[[gnu::weak]] void ResetTutorials();
[[gnu::weak]] void ResetCredits();
[[gnu::weak]] void ResetScenarioLoaderThread();
[[gnu::weak]] void ResetScenarioLoader();
[[gnu::weak]] void ResetScenarioLists();
[[gnu::weak]] void ResetOptions();
[[gnu::weak]] void ResetHeroSelection();
[[gnu::weak]] void ResetEventLog();
[[gnu::weak]] void ResetMapMenu();
[[gnu::weak]] void ResetMetaWindows();
[[gnu::weak]] void ResetScenarioEndWindow();
[[gnu::weak]] void ResetTutorialsWindow();
[[gnu::weak]] void ResetTopScores();

// game/arena/
[[gnu::weak]] void ResetBattleUnitModels();
[[gnu::weak]] void ResetEffectsManager();
[[gnu::weak]] void ResetArenaSettings();
[[gnu::weak]] void ResetArenaModule();
[[gnu::weak]] void ResetBattleEffects();

// game/shell/
[[gnu::weak]] void ResetPresentation();
[[gnu::weak]] void ResetSharedResources();
[[gnu::weak]] void ResetShellServices();
[[gnu::weak]] void ResetGameRecord();
[[gnu::weak]] void ResetConsole();
[[gnu::weak]] void ResetFrameTick();
[[gnu::weak]] void ResetScreenUtils();
[[gnu::weak]] void ResetMusic();
[[gnu::weak]] void ResetLoadingThread();
[[gnu::weak]] void ResetGameStart();
[[gnu::weak]] void ResetSoundTables();

// launcher/
// The launcher's header is not included: its names clash with the content's, and only its own test
// program links it.
[[gnu::weak]] void ResetLauncherModule();

// game/battle/
[[gnu::weak]] void ResetBattleStart();
[[gnu::weak]] void ResetBattleRules();
[[gnu::weak]] void ResetBattleModule();

// game/campaign/
[[gnu::weak]] void ResetCampaignServiceSettings();
[[gnu::weak]] void ResetCampaignSetup();
[[gnu::weak]] void ResetScenarioModule();
[[gnu::weak]] void ResetAIOptions();
[[gnu::weak]] void ResetSavedGame();
[[gnu::weak]] void ResetHeroTransfer();
[[gnu::weak]] void ResetCampaignState();
[[gnu::weak]] void ResetStoryEvents();
[[gnu::weak]] void ResetMapViewLink();
[[gnu::weak]] void ResetBuildingShops();
[[gnu::weak]] void ResetBattleSidesCampaign();
[[gnu::weak]] void ResetCampaignClock();
[[gnu::weak]] void ResetAssaultParameters();
[[gnu::weak]] void ResetArmyMovement();
[[gnu::weak]] void ResetCampaignAIGuard();
[[gnu::weak]] void ResetCampaignSeams();

// game/core/
[[gnu::weak]] void ResetContentGraphics();
[[gnu::weak]] void ResetCampaignServices();
[[gnu::weak]] void ResetGameTexts();
[[gnu::weak]] void ResetContentPaths();
[[gnu::weak]] void ResetUnitTypeTables();
[[gnu::weak]] void ResetContentModule();
[[gnu::weak]] void ResetItemTables();
[[gnu::weak]] void ResetBonusSpellTables();

// gui/
[[gnu::weak]] void ResetFocusHooks();
[[gnu::weak]] void ResetGuiModule();
[[gnu::weak]] void ResetWindowStack();
[[gnu::weak]] void ResetTextWidgetFocus();

// render/
[[gnu::weak]] void ResetRenderGlue();
[[gnu::weak]] void ResetRenderDeviceModule();
[[gnu::weak]] void ResetParticlesModule();
[[gnu::weak]] void ResetD3DCheck();
[[gnu::weak]] void ResetMainThreadJobs();

// engine/
[[gnu::weak]] void ResetTickSource();
[[gnu::weak]] void InvalidatePathCache();
[[gnu::weak]] void ResetSoundModule();
namespace sound_detail {
[[gnu::weak]] void ResetStreams();
}
namespace sound_detail {
[[gnu::weak]] void ResetFades();
}
[[gnu::weak]] void ResetMainWindowModule();
[[gnu::weak]] void ResetGameClock();
[[gnu::weak]] void ResetRenderSettings();
[[gnu::weak]] void ResetRunLog();
[[gnu::weak]] void ResetAchievementsBridge();
[[gnu::weak]] void ResetSupportFolders();
[[gnu::weak]] void ResetSystemModule();

// platform/d3d9/
namespace d3d9 {
[[gnu::weak]] void ResetBackend();
}
namespace d3d9 {
[[gnu::weak]] void ResetShaderLog();
}

// platform/win32/
namespace win32 {
[[gnu::weak]] void ResetCodePage();
}
namespace win32 {
[[gnu::weak]] void ResetWindowLayer();
}
namespace win32 {
[[gnu::weak]] void ResetSleep();
}
namespace win32 {
[[gnu::weak]] void ResetLocalTime();
}

namespace {

using ResetProc = void (*)();

struct TModuleReset {
    std::string_view Name;
    ResetProc Proc;
};

#define VELMORA_MODULE_RESET(name)                                                                           \
    TModuleReset {                                                                                           \
#name, [] {                                                                                          \
            static_assert(std::is_same_v<decltype(&name), ResetProc>, #name " must take no arguments");      \
            return &name;                                                                                    \
        }()       \
    }

const TModuleReset ModuleResets[] = {
    // game/mapview/
    VELMORA_MODULE_RESET(ResetAssaultWindow),
    VELMORA_MODULE_RESET(ResetHeroContacts),
    VELMORA_MODULE_RESET(ResetEventScene),
    VELMORA_MODULE_RESET(ResetMapArmyLoop),
    VELMORA_MODULE_RESET(ResetMapRenderer),
    VELMORA_MODULE_RESET(ResetTerrainMeshes),
    VELMORA_MODULE_RESET(ResetMapScreen),
    VELMORA_MODULE_RESET(DestroyEventWindow),
    VELMORA_MODULE_RESET(ResetEventFlow),
    VELMORA_MODULE_RESET(DestroyVictoryWindow),
    VELMORA_MODULE_RESET(ResetMapScene),
    VELMORA_MODULE_RESET(ResetMapDrawing),
    VELMORA_MODULE_RESET(ResetMapLighting),
    VELMORA_MODULE_RESET(ResetEventPages),
    VELMORA_MODULE_RESET(ResetMiniMapExtent),
    VELMORA_MODULE_RESET(ResetMiniMap),
    VELMORA_MODULE_RESET(ResetLandscapeResources),
    VELMORA_MODULE_RESET(ResetEventStructures),
    VELMORA_MODULE_RESET(ResetArmyRouteDisplay),
    VELMORA_MODULE_RESET(ResetMapInput),
    VELMORA_MODULE_RESET(ResetMapCameraInput),
    VELMORA_MODULE_RESET(ResetMapGrid),
    // The journal frees its quest rows from the quest list's window before that list forgets it.
    VELMORA_MODULE_RESET(ResetJournalWindow),
    VELMORA_MODULE_RESET(ResetQuestList),
    VELMORA_MODULE_RESET(ResetEventOutcomes),
    VELMORA_MODULE_RESET(ResetMapAmbientUpdate),
    VELMORA_MODULE_RESET(ResetMapHud),
    VELMORA_MODULE_RESET(ResetMapScreenFlags),
    VELMORA_MODULE_RESET(ResetEventResults),
    // game/battleview/
    // The battle screen frees its window, with the action slots, unit panels and log it holds, before
    // their modules forget them.
    VELMORA_MODULE_RESET(ResetBattleScreen),
    VELMORA_MODULE_RESET(ResetBattleLog),
    VELMORA_MODULE_RESET(ResetUnitPanels),
    VELMORA_MODULE_RESET(ResetActionBar),
    VELMORA_MODULE_RESET(ResetBattleMenu),
    VELMORA_MODULE_RESET(ResetBattleMenuOptions),
    VELMORA_MODULE_RESET(ResetBattlePlayback),
    VELMORA_MODULE_RESET(ResetTurnQueue),
    VELMORA_MODULE_RESET(ResetBattleScreenState),
    VELMORA_MODULE_RESET(ResetBattleLoading),
    VELMORA_MODULE_RESET(ResetBattleMarkers),
    VELMORA_MODULE_RESET(ResetBattleView),
    // game/party/
    VELMORA_MODULE_RESET(DestroyTentWindow),
    VELMORA_MODULE_RESET(DestroyBuildingWindow),
    VELMORA_MODULE_RESET(ResetPartyWidgets),
    VELMORA_MODULE_RESET(ResetDragState),
    VELMORA_MODULE_RESET(ResetInventoryModule),
    VELMORA_MODULE_RESET(ResetPersSlots),
    VELMORA_MODULE_RESET(ResetHintTexts),
    VELMORA_MODULE_RESET(ResetInfoPopups),
    VELMORA_MODULE_RESET(ResetUpgradeTrees),
    VELMORA_MODULE_RESET(ResetHireBandOpening),
    // game/menus/
    VELMORA_MODULE_RESET(ResetAchievements),
    VELMORA_MODULE_RESET(ResetHintModule),
    VELMORA_MODULE_RESET(ResetSaveLists),
    VELMORA_MODULE_RESET(ResetMainMenu),
    VELMORA_MODULE_RESET(ResetTutorialsSeen),
    VELMORA_MODULE_RESET(ResetTutorials),
    VELMORA_MODULE_RESET(ResetCredits),
    VELMORA_MODULE_RESET(ResetScenarioLoaderThread),
    VELMORA_MODULE_RESET(ResetScenarioLoader),
    VELMORA_MODULE_RESET(ResetScenarioLists),
    VELMORA_MODULE_RESET(ResetOptions),
    VELMORA_MODULE_RESET(ResetHeroSelection),
    VELMORA_MODULE_RESET(ResetEventLog),
    VELMORA_MODULE_RESET(ResetMapMenu),
    VELMORA_MODULE_RESET(ResetMetaWindows),
    VELMORA_MODULE_RESET(ResetScenarioEndWindow),
    VELMORA_MODULE_RESET(ResetTutorialsWindow),
    VELMORA_MODULE_RESET(ResetTopScores),
    // game/arena/
    VELMORA_MODULE_RESET(ResetBattleUnitModels),
    VELMORA_MODULE_RESET(ResetEffectsManager),
    VELMORA_MODULE_RESET(ResetArenaSettings),
    VELMORA_MODULE_RESET(ResetArenaModule),
    VELMORA_MODULE_RESET(ResetBattleEffects),
    // game/shell/
    VELMORA_MODULE_RESET(ResetPresentation),
    VELMORA_MODULE_RESET(ResetSharedResources),
    VELMORA_MODULE_RESET(ResetShellServices),
    VELMORA_MODULE_RESET(ResetGameRecord),
    VELMORA_MODULE_RESET(ResetConsole),
    VELMORA_MODULE_RESET(ResetFrameTick),
    VELMORA_MODULE_RESET(ResetScreenUtils),
    VELMORA_MODULE_RESET(ResetMusic),
    VELMORA_MODULE_RESET(ResetLoadingThread),
    VELMORA_MODULE_RESET(ResetGameStart),
    VELMORA_MODULE_RESET(ResetSoundTables),
    // launcher/
    VELMORA_MODULE_RESET(ResetLauncherModule),
    // game/battle/
    VELMORA_MODULE_RESET(ResetBattleStart),
    VELMORA_MODULE_RESET(ResetBattleRules),
    VELMORA_MODULE_RESET(ResetBattleModule),
    // game/campaign/
    VELMORA_MODULE_RESET(ResetCampaignServiceSettings),
    VELMORA_MODULE_RESET(ResetCampaignSetup),
    VELMORA_MODULE_RESET(ResetScenarioModule),
    VELMORA_MODULE_RESET(ResetAIOptions),
    VELMORA_MODULE_RESET(ResetSavedGame),
    VELMORA_MODULE_RESET(ResetHeroTransfer),
    VELMORA_MODULE_RESET(ResetCampaignState),
    VELMORA_MODULE_RESET(ResetStoryEvents),
    VELMORA_MODULE_RESET(ResetMapViewLink),
    VELMORA_MODULE_RESET(ResetBuildingShops),
    VELMORA_MODULE_RESET(ResetBattleSidesCampaign),
    VELMORA_MODULE_RESET(ResetCampaignClock),
    VELMORA_MODULE_RESET(ResetAssaultParameters),
    VELMORA_MODULE_RESET(ResetArmyMovement),
    VELMORA_MODULE_RESET(ResetCampaignAIGuard),
    VELMORA_MODULE_RESET(ResetCampaignSeams),
    // game/core/
    VELMORA_MODULE_RESET(ResetContentGraphics),
    VELMORA_MODULE_RESET(ResetCampaignServices),
    VELMORA_MODULE_RESET(ResetGameTexts),
    VELMORA_MODULE_RESET(ResetContentPaths),
    VELMORA_MODULE_RESET(ResetUnitTypeTables),
    VELMORA_MODULE_RESET(ResetContentModule),
    VELMORA_MODULE_RESET(ResetItemTables),
    VELMORA_MODULE_RESET(ResetBonusSpellTables),
    // gui/
    VELMORA_MODULE_RESET(ResetFocusHooks),
    VELMORA_MODULE_RESET(ResetGuiModule),
    VELMORA_MODULE_RESET(ResetWindowStack),
    VELMORA_MODULE_RESET(ResetTextWidgetFocus),
    // render/
    VELMORA_MODULE_RESET(ResetRenderGlue),
    VELMORA_MODULE_RESET(ResetRenderDeviceModule),
    VELMORA_MODULE_RESET(ResetParticlesModule),
    VELMORA_MODULE_RESET(ResetD3DCheck),
    VELMORA_MODULE_RESET(ResetMainThreadJobs),
    // engine/
    VELMORA_MODULE_RESET(ResetTickSource),
    VELMORA_MODULE_RESET(InvalidatePathCache),
    VELMORA_MODULE_RESET(ResetSoundModule),
    VELMORA_MODULE_RESET(sound_detail::ResetStreams),
    VELMORA_MODULE_RESET(sound_detail::ResetFades),
    VELMORA_MODULE_RESET(ResetMainWindowModule),
    VELMORA_MODULE_RESET(ResetGameClock),
    VELMORA_MODULE_RESET(ResetRenderSettings),
    VELMORA_MODULE_RESET(ResetRunLog),
    VELMORA_MODULE_RESET(ResetAchievementsBridge),
    VELMORA_MODULE_RESET(ResetSupportFolders),
    VELMORA_MODULE_RESET(ResetSystemModule),
    // platform/d3d9/
    VELMORA_MODULE_RESET(d3d9::ResetBackend),
    VELMORA_MODULE_RESET(d3d9::ResetShaderLog),
    // platform/win32/
    VELMORA_MODULE_RESET(win32::ResetCodePage),
    VELMORA_MODULE_RESET(win32::ResetWindowLayer),
    VELMORA_MODULE_RESET(win32::ResetSleep),
    VELMORA_MODULE_RESET(win32::ResetLocalTime),
};

} // namespace

void ResetAllModules() {
    for (const TModuleReset& reset : ModuleResets)
        if (reset.Proc != nullptr)
            reset.Proc();
    InstallTestProcedures();
}

std::vector<std::string_view> ModuleResetNames() {
    std::vector<std::string_view> names;
    for (const TModuleReset& reset : ModuleResets)
        names.push_back(reset.Name);
    return names;
}
