/*
 * Resets the engine modules one after another in a fixed sequence on the calling thread; among
 * them, ResetFileUtils drops the cached folder listings and clears the hook that runs before an
 * atomic rename.
 */
#include "engine/engine_reset.h"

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

void ResetEngineLibrary() {
    ResetTickSource();
    ResetFileUtils();
    ResetSoundModule();
    sound_detail::ResetStreams();
    sound_detail::ResetFades();
    ResetMainWindowModule();
    ResetGameClock();
    ResetRenderSettings();
    ResetRunLog();
    ResetAchievementsBridge();
    ResetSupportFolders();
    ResetSystemModule();
    ResetHaltProc();
}
