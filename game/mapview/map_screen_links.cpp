/*
 * Fills the table of procedures through which the map screen reaches other screens. Resetting
 * swaps in a fresh table, so each link is null again; installing sets just the links it names and
 * leaves the others as they were.
 */
#include "game/mapview/map_screen_links.h"

#include "game/menus/event_log.h"
#include "game/menus/save_lists.h"
#include "game/menus/tutorials.h"
#include "game/shell/console.h"
#include "game/shell/presentation.h"

TMapScreenLinks MapScreenLinks;

namespace {

void TutorialsPage(int32_t page) {
    OpenTutorialsWindow(page);
}
void LoadSave(std::string_view fileName) {
    BeginLoadSavedGame(fileName);
}

} // namespace

void ResetMapScreenLinks() {
    MapScreenLinks = TMapScreenLinks{};
}

void InstallLandedMapScreenLinks() {
    MapScreenLinks.RunPresentationTasks = RunPresentationTasks;
    MapScreenLinks.DrawDebugOverlay = DrawDebugOverlay;
    MapScreenLinks.IsConsoleVisible = IsConsoleVisible;
    MapScreenLinks.AddNewSave = AddNewSave;
    MapScreenLinks.WriteAutoSave = WriteAutoSave;
    MapScreenLinks.LogSaveGame = LogSaveGame;
    MapScreenLinks.BeginLoadSavedGame = LoadSave;
    MapScreenLinks.OpenTutorialsWindow = TutorialsPage;
}
