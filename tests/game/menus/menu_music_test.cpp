#include "engine/support_folders.h"
#include "game/campaign/saved_game.h"
#include "game/menus/credits.h"
#include "game/menus/hero_selection.h"
#include "game/menus/map_menu.h"
#include "game/menus/save_lists.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "game/shell/sound_tables.h"

#include <gtest/gtest.h>

namespace {

// "Exit to menu" of the map menu goes back to the title music the start-up opened and holds off the map's
// random tracks; the credits reach the title and credits tracks.
TEST(MenuMusic, ExitToTheMainMenuBringsBackTheTitleMusic) {
    const bool sound = SoundEnabled;
    SoundEnabled = true;
    TitleTrackSlot = 7;
    CreditsTrackSlot = 8;
    CurrentMusicSlot = 3;
    const uint32_t now = GameClockProc(true);
    MapMenuExitToMenu();
    EXPECT_EQ(CurrentMusicSlot, 7);
    // The hold is counted from the game clock at the exit (a few milliseconds may pass meanwhile).
    EXPECT_GE(ClockDiffMs(NextMusicChange, static_cast<int32_t>(now)), 10000000);
    EXPECT_LT(ClockDiffMs(NextMusicChange, static_cast<int32_t>(now)), 10000000 + 5000);
    // The credits fade in their own track and hand the title music back when they close.
    CreditsOpened(GameClockProc(false));
    EXPECT_EQ(CurrentMusicSlot, 8);
    CloseScenarioEnd();
    EXPECT_EQ(CurrentMusicSlot, 7);

    MapHeld = false;
    TitleTrackSlot = CreditsTrackSlot = 0;
    SoundEnabled = sound;
    ResetMusic();
    ResetCredits();
}

} // namespace
