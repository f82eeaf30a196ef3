#include "tools/worlds/x_player.h"

#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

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

// The screen's pictures are kept as PNG files and read back: what is written reads back pixel for pixel,
// and a file that is not a whole 8-bit colour PNG is refused and leaves the picture as it was.
TEST(XPlayerPictures, APictureReadsBackAsWrittenAndADamagedFileIsRefused) {
    TempDir dir;
    outside::Picture written;
    written.Width = 61;
    written.Height = 47;
    uint32_t seed = 12345;
    for (int i = 0; i < written.Width * written.Height; ++i) {
        seed = seed * 1103515245u + 12345u;
        written.Pixels.push_back(seed >> 8 & 0xFFFFFF);
    }
    const std::string whole = dir.Folder() + "whole.png";
    ASSERT_TRUE(outside::SavePng(written, whole));
    outside::Picture read;
    ASSERT_TRUE(outside::LoadPng(whole, read));
    EXPECT_EQ(read.Width, written.Width);
    EXPECT_EQ(read.Height, written.Height);
    EXPECT_EQ(read.Pixels, written.Pixels);

    // Colour with alpha reads as its colour.
    PngFixture rgba;
    rgba.Width = 2;
    rgba.ColorType = 6;
    rgba.Samples = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF};
    ASSERT_TRUE(outside::LoadPng(dir.Write("rgba.png", WritePng(rgba)), read));
    EXPECT_EQ(read.Pixels, (std::vector<uint32_t>{0x102030, 0xA0B0C0}));

    const std::string bytes = dir.Read("whole.png");
    PngFixture grey;
    grey.ColorType = 0;
    grey.Samples = {0x80};
    const struct {
        const char* Name;
        std::string Bytes;
    } refused[] = {
        {"cut in its pixel data", bytes.substr(0, bytes.size() * 3 / 5)},
        {"cut in its header", bytes.substr(0, 20)},
        {"grey", WritePng(grey)},
        {"no PNG", "not a picture at all"},
    };
    for (const auto& c : refused) {
        outside::Picture kept;
        kept.Width = 1;
        kept.Height = 1;
        kept.Pixels = {0x123456};
        EXPECT_FALSE(outside::LoadPng(dir.Write("refused.png", c.Bytes), kept)) << c.Name;
        EXPECT_EQ(kept.Width, 1) << c.Name;
        EXPECT_EQ(kept.Height, 1) << c.Name;
        EXPECT_EQ(kept.Pixels, std::vector<uint32_t>{0x123456}) << c.Name;
    }
    EXPECT_FALSE(outside::LoadPng(dir.Folder() + "missing.png", read));
    EXPECT_FALSE(outside::SavePng(written, dir.Folder() + "no/such/folder.png"));
}

} // namespace
