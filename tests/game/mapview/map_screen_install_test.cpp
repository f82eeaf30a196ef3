// The map screen's installation connects the story window's hand-back: closing a story over the map lets
// the map run again.
#include "game/mapview/event_window.h"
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

} // namespace
