#include "platform/platform_reset.h"

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/shader_log.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sleep.h"
#include "platform/win32/system_info.h"
#include "platform/win32/window.h"

void ResetPlatformLibrary() {
    d3d9::ResetBackend();
    d3d9::ResetShaderLog();
    win32::ResetCodePage();
    win32::ResetWindowLayer();
    win32::ResetSleep();
    win32::ResetLocalTime();
    // The tests' thread: no error left from an earlier test.
    win32::SetLastError(win32::ERROR_SUCCESS);
    // The mixer plays to the sound device again.
    dsound::SetDeviceOutput(true);
}
