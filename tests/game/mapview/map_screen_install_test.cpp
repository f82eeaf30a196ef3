// The map screen's installation connects the story window's hand-back: closing a story over the map lets
// the map run again.
#include "game/mapview/event_window.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_screen_install.h"
#include "game/mapview/map_screen_links.h"
#include "game/menus/new_game_links.h"
#include "game/menus/save_lists.h"

#include <gtest/gtest.h>

namespace {

TEST(MapScreenInstall, TheStoryWindowsHandBackReleasesTheMap) {
    ResetEventWindowLinks();
    InstallMapScreenLinks();
    ASSERT_NE(EventWindowLinks.RestoreMapWindow, nullptr);
    MapHeld = true;
    EventWindowLinks.RestoreMapWindow();
    EXPECT_FALSE(MapHeld);
    ResetEventWindowLinks();
    ResetMapScreenLinks();
    ResetNewGameLinks();
    ResetMenuShell();
    MapHeld = false;
}

TEST(MapScreenInstall, TheMinimapAndTheCompanionRowAreConnected) {
    InstallMapScreenLinks();
    // A load rebuilds the minimap's icons and the companion row; the map and the journal draw the minimap.
    EXPECT_NE(NewGameLinks.BuildMiniMapIcons, nullptr);
    EXPECT_NE(NewGameLinks.ShowCompanions, nullptr);
    EXPECT_NE(MapScreenLinks.UpdateMiniMap, nullptr);
    EXPECT_NE(MapHudLinks.DrawMiniMap, nullptr);
    EXPECT_NE(JournalLinks.UpdateMiniMap, nullptr);
    EXPECT_NE(JournalLinks.DrawMiniMap, nullptr);
    ResetEventWindowLinks();
    ResetMapScreenLinks();
    ResetNewGameLinks();
    ResetMenuShell();
    ResetMapHud();
    DestroyJournalWindow();
}

} // namespace
