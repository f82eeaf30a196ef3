#include "game/campaign/saved_game.h"
#include "game/mapview/map_screen_flags.h"
#include "game/menus/hero_selection.h"
#include "game/menus/save_lists.h"
#include "game/shell/screen_utils.h"

#include <gtest/gtest.h>

namespace {

// The game's menu links reach the shell's difficulty, the map's hold flag and the chosen hero's name.
TEST(ShellMenuLinks, TheMenusReachTheShellAndTheMapFlags) {
    ResetMenuShell();
    InstallShellMenuLinks();
    const int32_t before = Difficulty;
    MenuShell.SetDifficulty(3);
    EXPECT_EQ(Difficulty, 3);
    MenuShell.SetMapHeld(true);
    EXPECT_TRUE(MapHeld);
    MenuShell.SetMapHeld(false);
    EXPECT_FALSE(MapHeld);
    HeroName = u"Ada";
    EXPECT_EQ(MenuShell.HeroName(), u"Ada");
    HeroName.clear();
    SetDifficulty(before);
    ResetMenuShell();
}

} // namespace
