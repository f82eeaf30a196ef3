// Screenshots of a frame drawn on the OpenGL device: the TGA file's header, row order, rectangle and
// name.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

// Paints a known 64 by 48 picture on the device, saves parts of it as TGA files and compares the
// bytes on disk. The picture is described twice, by FramePixel as expected values and by
// DrawFrameCopy as a series of clears, and the two must be changed together. A test takes the
// texture index from DrawFrameCopy and passes it to SaveTextureTGA with a path and a rectangle.
// The fixture sets up the global renderer and folders itself and puts the globals back afterwards.
constexpr int32_t FrameWidth = 64;
constexpr int32_t FrameHeight = 48;
// The frame: four quadrants of their own colours under a one-pixel top row, and one marked pixel.
constexpr D3DCOLOR TopRow = 0xFF102030u;
// In the order top left, top right, bottom left, bottom right; FramePixel and the clear areas both
// index it that way.
constexpr D3DCOLOR Quadrants[4] = {0xFFC00000u, 0xFF00C000u, 0xFF0000C0u, 0xFFC0C0C0u};
// The mark at (40, 30) lies in the bottom right quadrant, off both axes of symmetry, so a flipped
// or shifted picture would misplace it.
constexpr LONG MarkX = 40;
constexpr LONG MarkY = 30;
constexpr D3DCOLOR Mark = 0xFF7F3F1Fu;

// Tests the layers from the topmost down, the reverse of the order they are painted in. For (40,
// 10) neither special case applies; y is below 24 and x is not below 32, so the index is 0 + 1,
// the green quadrant.
D3DCOLOR FramePixel(LONG x, LONG y) {
    if (x == MarkX && y == MarkY)
        return Mark;
    if (y == 0)
        return TopRow;
    return Quadrants[(y < FrameHeight / 2 ? 0 : 2) + (x < FrameWidth / 2 ? 0 : 1)];
}

class GlScreenshotTest : public GlWindowTest {
protected:
    GlScreenshotTest() : GlWindowTest(FrameWidth, FrameHeight) {}
    void SetUp() override {
        ResetRenderGlue();
        GlWindowTest::SetUp();
        // A failed assertion in the base SetUp returns only from that method, so it has to be
        // checked before the window is used.
        if (HasFatalFailure())
            return;
        MainRender = T3D_Render::Create();
        MainRenderExists = true;
        MainRender->InitDevice(MainWindow, FrameWidth, FrameHeight, false, 0, 0, D3DFMT_D24S8);
        // Screenshots go to the user's folder, never the program's (which may be read-only).
        ProgramFolder = Dir.Folder() + "program/";
        UserDataPath = Dir.Folder();
    }
    void TearDown() override {
        // The renderer is destroyed before the base class tears down the window that its device
        // was made on. It may be null if SetUp stopped early.
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ProgramFolder.clear();
        UserDataPath.clear();
        GlWindowTest::TearDown();
    }

    // Draws the frame into a render target and copies it into a readable texture, as the frame tick
    // copies the frame into its screenshot texture.
    int32_t DrawFrameCopy() {
        const int32_t target = MainRender->Texture_CreateTarget(TEXTURE_RENDERTARGET, FrameWidth, FrameHeight,
                                                                1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, FrameWidth, FrameHeight, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        IDirect3DDevice9* device = MainRender->Device;
        EXPECT_EQ(device->SetRenderTarget(0, MainRender->Textures.Get(target)->Surface), D3D_OK);
        const LONG w = FrameWidth;
        const LONG h = FrameHeight;
        // The right and bottom edges are exclusive, so the four areas meet without a gap or an
        // overlap.
        const D3DRECT areas[] = {
            {0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(device->Clear(1, &areas[i], D3DCLEAR_TARGET, Quadrants[i], 1.0f, 0), D3D_OK);
        // The row and the mark are cleared after the quadrants because they must end up on top of
        // them.
        const D3DRECT top{0, 0, w, 1};
        EXPECT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, TopRow, 1.0f, 0), D3D_OK);
        const D3DRECT mark{MarkX, MarkY, MarkX + 1, MarkY + 1};
        EXPECT_EQ(device->Clear(1, &mark, D3DCLEAR_TARGET, Mark, 1.0f, 0), D3D_OK);
        MainRender->Texture_CopyTarget(target, copy);
        // Takes the test's target off the device again once its picture has been copied.
        EXPECT_EQ(device->SetRenderTarget(0, MainRender->BackBuffer), D3D_OK);
        return copy;
    }

    std::string ReadFile(const std::string& path) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }

    TempDir Dir;
};

TEST_F(GlScreenshotTest, TgaHoldsTheRectangleTopRowFirstUnderItsHeader) {
    const int32_t copy = DrawFrameCopy();
    // Each field is padded with zeros, the last to four digits: 9, 5, 9 and 42 become 0905090042
    // in the name.
    const TScreenShotTime time{2026, 3, 7, 9, 5, 9, 42};
    const std::string file = ScreenShotFileName(time);
    EXPECT_EQ(file, Dir.Folder() + "Velmora_ScreenShot_2026-03-07-0905090042.tga");

    // The right and bottom are exclusive, giving 62 - 2 = 60 columns and 45 rows. Starting at
    // column 2 shows that the left offset is respected.
    const win32::RECT rect{2, 0, 62, 45};
    ASSERT_TRUE(SaveTextureTGA(copy, file, rect));
    const std::string bytes = ReadFile(file);
    const size_t width = 60;
    const size_t height = 45;
    // 18 header bytes and three per pixel without row padding: 18 + 60 * 45 * 3 = 8118.
    ASSERT_EQ(bytes.size(), 18 + width * height * 3);
    // Type 2 is uncompressed true colour. Width 60 and height 45 are stored low byte first, then
    // 24 bits per pixel; 0x20 says that the top row comes first.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 45, 0, 24, 0x20};
    EXPECT_EQ(bytes.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    // Differences are counted so that a broken picture gives one failure and not up to 2700.
    int mismatches = 0;
    for (size_t row = 0; row < height; ++row) {
        for (size_t column = 0; column < width; ++column) {
            const D3DCOLOR expected =
                FramePixel(rect.left + static_cast<LONG>(column), rect.top + static_cast<LONG>(row));
            const size_t at = 18 + (row * width + column) * 3;
            const auto blue = static_cast<uint8_t>(bytes[at]);
            const auto green = static_cast<uint8_t>(bytes[at + 1]);
            const auto red = static_cast<uint8_t>(bytes[at + 2]);
            if (blue != (expected & 0xFF) || green != ((expected >> 8) & 0xFF) ||
                red != ((expected >> 16) & 0xFF))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The first pixel is the rectangle's top-left one.
    EXPECT_EQ(static_cast<uint8_t>(bytes[18]), 0x30);
    // The rectangle starts in the frame's top row, whose colour 0x102030 is stored as blue 30,
    // green 20, red 10.
    EXPECT_EQ(static_cast<uint8_t>(bytes[19]), 0x20);
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 0x10);
}

TEST_F(GlScreenshotTest, RectangleIsClippedAndAnOldFileReplacedWhole) {
    const int32_t copy = DrawFrameCopy();
    // The old file is much longer than the new one, so any tail left behind would make the size
    // check fail.
    const std::string file = Dir.Write("Shot.tga", std::string(100000, 'x'));
    // Clipped to the 64 by 48 texture this becomes 0, 0, 64, 40: three sides are cut and the
    // bottom stays.
    ASSERT_TRUE(SaveTextureTGA(copy, file, win32::RECT{-10, -5, 500, 40}));
    const std::string bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 18u + FrameWidth * 40 * 3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[12]), FrameWidth);
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 40);
    // The last pixel is column 63 of row 39, at 18 + 2559 * 3 = 7695; it belongs to the bottom
    // right quadrant.
    const size_t last = 18 + (39 * FrameWidth + FrameWidth - 1) * 3;
    EXPECT_EQ(static_cast<uint8_t>(bytes[last]), Quadrants[3] & 0xFF);
    // The mark is found at its own frame coordinates, so the negative corner was cut off and did
    // not shift the picture.
    const size_t mark = 18 + (static_cast<size_t>(MarkY) * FrameWidth + MarkX) * 3;
    EXPECT_EQ(static_cast<uint8_t>(bytes[mark + 2]), (Mark >> 16) & 0xFF);
}

TEST_F(GlScreenshotTest, NothingIsWrittenWhenThereIsNothingToWrite) {
    const int32_t copy = DrawFrameCopy();
    const int32_t wrongFormat =
        MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, 8, 8, 1, D3DFMT_R5G6B5, D3DFMT_UNKNOWN);
    struct Case {
        const char* Name;
        int32_t Texture;
        win32::RECT Rect;
        std::string File;
    };
    // Each case breaks one condition and has its own file name, so a file left by one cannot be
    // taken for another's. The empty rectangle has equal left and right edges; the outside one has
    // nothing left after clipping.
    const Case cases[] = {
        {"no texture", 9999, {0, 0, 8, 8}, Dir.Folder() + "a.tga"},
        {"16-bit pixels", wrongFormat, {0, 0, 8, 8}, Dir.Folder() + "b.tga"},
        {"empty rectangle", copy, {10, 10, 10, 20}, Dir.Folder() + "c.tga"},
        {"rectangle outside", copy, {100, 100, 200, 200}, Dir.Folder() + "d.tga"},
        {"missing folder", copy, {0, 0, 8, 8}, Dir.Folder() + "Missing/e.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(SaveTextureTGA(c.Texture, c.File, c.Rect));
        // Refusing is not enough: no empty or partial file may remain either.
        EXPECT_FALSE(std::filesystem::exists(c.File));
    }
}

} // namespace
