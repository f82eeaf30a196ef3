// Shared main of every test program: a fixed environment, fatal halts throw, message boxes stay quiet.
#include "engine/system.h"
#include "platform/d3d9/device_thread.h"
#include "platform/win32/message_box.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

// Sanitizer settings of every test program (read by the runtimes before main).
extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options();
extern "C" const char* __ubsan_default_options();

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1";
}
extern "C" const char* __lsan_default_options() {
    return "use_tls=0:suppressions=" VELMORA_TEST_SOURCE "/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

void QuietMessageBox(const std::string&, const std::string&, uint32_t) {}

// A device call from a thread other than the device's fails the running test, on either device.
void FailTheTest(const std::string& message) {
    ADD_FAILURE() << message;
}

// Tests never touch the user's folders, display or sound card, however they are started.
void SetTestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dialog's tests run without a display; VELMORA_TEST_QT_PLATFORM=xcb runs them on the X server
    // that DISPLAY names (the drop-down test under Xvfb).
    const char* qtPlatform = std::getenv("VELMORA_TEST_QT_PLATFORM");
    setenv("QT_QPA_PLATFORM", qtPlatform != nullptr && *qtPlatform != 0 ? qtPlatform : "offscreen", 1);
    setenv("XDG_DATA_HOME", VELMORA_TEST_HOME "/share", 1);
    setenv("XDG_CACHE_HOME", VELMORA_TEST_HOME "/cache", 1); // the GL driver's shader cache
    setenv("XDG_RUNTIME_DIR", VELMORA_TEST_HOME "/runtime", 1);
    setenv("VELMORA_TEST_DATA", VELMORA_TEST_SOURCE, 1);
    setenv("VELMORA_FAKE_BRIDGE", VELMORA_FAKE_BRIDGE, 1);
    // A game program a test starts runs without its launcher.
    setenv("VELMORA_SKIP_LAUNCHER", "1", 1);
    // Whatever folder a test program is started from, the pictures and files its tests write into the
    // working folder land in the build folder (where CTest runs them), never in the sources.
    std::error_code error;
    std::filesystem::current_path(VELMORA_PICTURES_FOLDER, error);
    setenv("VELMORA_TEST_WORK_FOLDER", VELMORA_PICTURES_FOLDER, 1);
}

} // namespace

int main(int argc, char** argv) {
    SetTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    InstallThrowingHalt();
    win32::SetMessageBoxProc(QuietMessageBox);
    d3d9::SetDeviceThreadFaultProc(FailTheTest);
    return RUN_ALL_TESTS();
}
