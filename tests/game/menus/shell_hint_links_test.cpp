#include "engine/game_clock.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"

#include <gtest/gtest.h>

namespace {

// The game's hint links: the hints read the shell's clock.
TEST(ShellHintLinks, TheHintsRunOnTheShellsClock) {
    ResetHintModule();
    InstallShellHintLinks();
    const uint32_t now = HintClock(true);
    EXPECT_EQ(now, static_cast<uint32_t>(GetTimeMs(false)));
    ResetHintModule();
}

} // namespace
