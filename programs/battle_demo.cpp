// battle_demo [--auto]: a developer's look at the battle screens. The game starts as usual (window, loading
// screen, content) without the launcher; then, in place of the main menu, the sample scenario
// November_Battle is set up and its hero fights the first enemy army: the arena loads behind the battle
// loading screen and the battle screen shows the battle. F3 fights it out; a stand-in victory window
// shows the result (any key or click ends the program). With --auto the fast battle is asked for at once
// and the program ends as soon as the victory window opens.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_state.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/victory_window.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/shell/event_log.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "platform/win32/window.h"
#include "programs/campaign_reports.h"
#include "render/render_glue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool automatic = false;
int32_t enemyArmy = 0;

// The first active field army the hero is hostile to; army 1 when none is.
int32_t FirstEnemyArmy() {
    for (int32_t a = 1; a <= MapArmyCount; ++a)
        if (MapArmy(a).Active != 0 && GetRelation(PlayerArmyIndex, a, false) < 0)
            return a;
    return MapArmyCount >= 1 ? 1 : 0;
}

void EndProgram() {
    win32::PostMessage(GetMainWindow(), win32::WM_CLOSE, 0, 0);
}

// The stand-in victory window: the result on standard output; a key or a click ends the demo.
void VictoryProc(int32_t code, TGUI_Window*) {
    if (code == GUI_STATE_OPEN) {
        const TBattleArmy& hero = BattleState.Army(1);
        const TBattleArmy& enemy = BattleState.Army(2);
        std::printf(
            "battle over after %d turns: hero side result %d (%d of %d alive), army %d result %d (%d of %d "
            "alive)%s\n",
            BattleState.CurTurn, hero.SideResult, hero.AliveCount, hero.StartCount, enemyArmy,
            enemy.SideResult, enemy.AliveCount, enemy.StartCount,
            BattleState.FastBattleDone != 0 ? ", fast battle" : "");
        std::fflush(stdout);
        if (automatic)
            EndProgram();
        return;
    }
    if (code != GUI_STATE_ACTIVE)
        return;
    bool pressed = false;
    for (const TKeyState& key : KeyStates)
        pressed = pressed || key.Released != 0;
    if (pressed)
        EndProgram();
}

// The stand-in takes the place of the map's battle result window, which the demo does not make.
void MakeDemoVictoryWindow() {
    if (VictoryWindow == nullptr && MainRender != nullptr) {
        VictoryWindow = new TGUI_GraphicWindow(MainRender, WindowNames::Victory);
        VictoryWindow->Handler = VictoryProc;
    }
}

// In place of the main menu: the sample scenario set up, the battle loading screen opened.
TGUI_Window* StartDemoBattle() {
    const std::string scenario = ScenariosPath + "November_Battle.ToV";
    if (!LoadScenarioMap(scenario)) {
        std::fprintf(stderr, "battle_demo: %s cannot be loaded\n", scenario.c_str());
        return nullptr;
    }
    // The user's save folder, as the game's save window sets it up: the battle dumps go there.
    if (!PrepareSaveFolder())
        std::fprintf(stderr, "battle_demo: the save folder %s cannot be made\n",
                     ResolvePath(SaveFolderPath).c_str());
    // The hero of the first class, as the hero selection would choose it.
    HeroClass = 1;
    BuildMapGrid();
    InitPathGrid();
    InitCampaignMap(false, 70000);
    enemyArmy = FirstEnemyArmy();
    EnemyArmyIndex = enemyArmy;
    MakeDemoVictoryWindow();
    std::printf("battle_demo: the hero fights army %d\n", enemyArmy);
    std::fflush(stdout);
    return BattleLoading_Window;
}

void InstallDemo() {
    InstallCampaignRoutines();
    InstallCampaignReports();
    InstallBattleReports();
    InstallMapViewLinks();
    InstallEventLog();
    InstallGameOptions();
    ScreenCreator(TScreenSlot::BattleLoading) = CreateBattleLoadingWindow;
    ScreenCreator(TScreenSlot::BattleScreen) = CreateBattleWindow;
    ScreenCreator(TScreenSlot::BattleMenu) = CreateBattleMenuWindow;
    ShellServices.WaitForLoaders = WaitForBattleLoader;
    ShellServices.LoadGameOptions = LoadGameOptions;
    ShellServices.LoadBattleEffects = LoadBattleEffects;
    InstallEffectLibraryServices();
    ShellServices.AfterFrame = [] {
        ShowQueuedCampaignBoxes();
        // --auto: the fast battle as if F3 had been pressed in the battle's first frame.
        if (automatic && Battle_Window != nullptr && Battle_Window->IsOpen)
            FastBattleRequested = 1;
    };
    ShellServices.PrepareArenaScene = [](int32_t width, int32_t height) {
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(width, height);
        UpdateArenaCamera(true, true);
    };
    ShellServices.MainMenuWindow = StartDemoBattle;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--auto") == 0) {
            automatic = true;
        } else {
            std::fprintf(stderr, "usage: battle_demo [--auto]\n");
            return 2;
        }
    }
    setenv("VELMORA_SKIP_LAUNCHER", "1", 1);
    InstallDemo();
    SetCampaignInterfaceRunning(true);
    char* arguments[] = {argv[0], nullptr};
    const int status = GameMain(1, arguments);
    SetCampaignInterfaceRunning(false);
    return status;
}
