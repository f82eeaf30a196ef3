// The game's links from the menus to the shell and the map screen's flags.
#include "engine/sound.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/map_screen_flags.h"
#include "game/menus/hero_selection.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "game/shell/sound_tables.h"

void InstallShellMenuLinks() {
    MenuShell.SetMapHeld = [](bool held) { MapHeld = held; };
    MenuShell.SetDifficulty = ::SetDifficulty;
    MenuShell.DeleteStartScenarioFile = ::DeleteStartScenarioFile;
    MenuShell.IsConsoleVisible = ::IsConsoleVisible;
    MenuShell.HeroName = [] { return ::HeroName; };
    MenuShell.SetSoundVolumes = ::SetSoundVolumes;
    MenuShell.WindowSound = [](bool open) {
        if (SoundEnabled)
            Sound_Play(open ? SndWindowMAppear : SndWindowMDisappear, true, false);
    };
    // Leaving a game for the main menu brings the title music back; the credits play their own track.
    MenuShell.MenuMusic = [] { PlayTitleMusic(); };
    // A save that could not be written leaves the save lists.
    SavedGameView.ReportSaveFailure = SaveWriteFailed;
}
