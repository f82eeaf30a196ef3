#include "tools/worlds/x_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The keys of the outside player on the X server the real-game tests start (the test test_tools_x11_keys
// runs these cases on such a server): a key held longer than the server's repeat delay, as a player starved
// of the processor holds it between its press and its release, arrives once. Elsewhere the cases do not
// run, so that no one's desktop gets its keyboard changed or keys typed into it.
bool OnTheTestsServer() {
    return std::getenv("VELMORA_TEST_X_PLAYER") != nullptr && std::getenv("DISPLAY") != nullptr;
}

TEST(XPlayerKeys, AKeyHeldPastTheRepeatDelayArrivesOnce) {
    if (!OnTheTestsServer())
        GTEST_SKIP() << "only on the X server of the real-game tests (VELMORA_TEST_X_PLAYER)";
    outside::XPlayer player;
    std::string error;
    ASSERT_TRUE(player.Open(error)) << error;
    EXPECT_FALSE(player.KeyRepeatOn());
    // The server's default delay is 660 ms and then 25 repeats a second: held 2.5 s, a repeating key came
    // about 48 times.
    EXPECT_EQ(player.HeldKeyPresses("i", 2500), 1);
    EXPECT_EQ(player.HeldKeyPresses("F3", 1200), 1);
}

} // namespace
