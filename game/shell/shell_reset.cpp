/*
 * Returns the shell's modules to their starting state by calling the reset of each in a fixed
 * sequence.
 */
#include "game/shell/shell_reset.h"

#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/idle_clock.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shared_resources.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"

void ResetGameShellLibrary() {
    ResetMapScreenFlags();
    ResetHintTexts();
    ResetHintModule();
    ResetEventLog();
    ResetPresentation();
    ResetSharedResources();
    // From here on the service table is inert: a later reset that calls through it reaches no
    // screen, and a problem it reports with ShellReport goes to standard error.
    ResetShellServices();
    ResetGameRecord();
    ResetConsole();
    ResetFrameTick();
    ResetScreenUtils();
    ResetMusic();
    ResetLoadingThread();
    ResetGameStart();
    ResetSoundTables();
    ResetIdleClockSources();
}
