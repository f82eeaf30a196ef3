// Shared main of every test program: a fixed environment, fatal halts throw, message boxes stay quiet.
#include "tests/support/module_resets.h"
#include "tests/support/test_procedures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// Tests never touch the user's folders, display or sound card, however they are started.
void SetTestEnvironment() {
    // VELMORA_TEST_SDL_VIDEODRIVER=x11 runs the window tests on the X server that DISPLAY names (the pointer
    // tests under Xvfb).
    const char* sdlVideo = std::getenv("VELMORA_TEST_SDL_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", sdlVideo != nullptr && *sdlVideo != 0 ? sdlVideo : "offscreen", 1);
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

// Every test starts on modules as fresh as the program's start: nothing an earlier test left behind,
// whatever order the tests run in.
class ResetModulesBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ResetAllModules(); }
};

// VELMORA_TEST_SEED=<n> runs the tests shuffled in the order of that seed (GoogleTest prints the seed of
// a shuffled run), so that an order found by `make test` can be run again. Arguments given on the
// command line win.
void ApplyTestSeed() {
    const char* seed = std::getenv("VELMORA_TEST_SEED");
    if (seed == nullptr || *seed == 0)
        return;
    char* end = nullptr;
    long value = std::strtol(seed, &end, 10);
    if (*end != 0 || value < 0 || value > 99999) {
        std::fprintf(stderr, "VELMORA_TEST_SEED=%s: the seed is a number 0..99999\n", seed);
        std::exit(2);
    }
    testing::GTEST_FLAG(shuffle) = true;
    testing::GTEST_FLAG(random_seed) = static_cast<int32_t>(value);
}

} // namespace

int main(int argc, char** argv) {
    SetTestEnvironment();
    ApplyTestSeed();
    ::testing::InitGoogleTest(&argc, argv);
    ResetAllModules();
    testing::UnitTest::GetInstance()->listeners().Append(new ResetModulesBeforeEachTest);
    return RUN_ALL_TESTS();
}
