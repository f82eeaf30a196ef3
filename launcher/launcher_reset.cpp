/*
 * Resets the launcher library by passing the call to ResetLauncherModule.
 */
#include "launcher/launcher_reset.h"

#include "launcher/launcher.h"

void ResetLauncherLibrary() {
    ResetLauncherModule();
}
