// A framed hint drawn for real: the hint frames on the OpenGL device through the interface pass with the
// game's sprite shaders and the 15-pixel interface font. The frame's pictures are the sample art of the
// run folder when it holds them, else small drawn stand-ins. The frame is saved as "hint_frame.tga" in
// the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

using namespace d3d9;

namespace {

// Power-of-two sizes, so that the pass target is the screen itself.
constexpr int32_t ScreenWidth = 256;
constexpr int32_t ScreenHeight = 128;
constexpr uint32_t Background = 0x0000FFu;
constexpr uint8_t Gold[4] = {0x40, 0xB0, 0xE0, 0xFF}; // blue, green, red, alpha

uint32_t HintTestClock = 1000;

constexpr uint8_t Black[4] = {0, 0, 0, 0xFF};

// A 32-bit picture whose pixels are the colour where the predicate holds and clear elsewhere.
template <class Inside>
std::string Picture(int32_t width, int32_t height, const uint8_t* color, Inside inside) {
    TgaFixture tga;
    tga.Width = width;
    tga.Height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int i = 0; i < 4; ++i)
                tga.Pixels.push_back(inside(x, y) ? color[i] : 0);
    return WriteTga(tga);
}

// True when the run folder's interface art holds the frame's edge picture (in any case and format).
bool SampleFrameArt() {
    const std::filesystem::path folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/Windows/Common";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().stem().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "littleframe_line")
            return true;
    }
    return false;
}

class HintGl : public GlInterfaceTest {
protected:
    HintGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "hint gl") {}
    void SetUp() override {
        ResetHintModule();
        ResetHintTexts();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        SampleArt = SampleFrameArt();
        if (!SampleArt) {
            // Stand-ins: a band across the edge picture, an L of the same band in the corner.
            Art.Write("Windows/Common/LittleFrame_line.tga",
                      Picture(32, 12, Gold, [](int32_t, int32_t y) { return y >= 3 && y <= 8; }));
            Art.Write("Windows/Common/LittleFrame_corner.tga",
                      Picture(20, 20, Gold, [](int32_t x, int32_t y) {
                          return (y >= 3 && y <= 8 && x <= 16) || (x >= 11 && x <= 16 && y >= 3);
                      }));
            Art.Write("Windows/Common/Black.tga",
                      Picture(4, 4, Black, [](int32_t, int32_t) { return true; }));
            WindowsPath = Art.Folder() + "Windows\\";
        }
        HintTestClock = 1000;
        previousTicks = SetTickSource([] { return HintTestClock; });
        ResetGameClock();
    }
    void TearDown() override {
        window.Children.clear();
        processor.TopWindow = nullptr;
        ResetHintModule();
        ResetHintTexts();
        SetTickSource(previousTicks);
        ResetGameClock();
        GlInterfaceTest::TearDown();
    }

    TempDir Art;
    TickSource previousTicks = nullptr;
    bool SampleArt = false;
    TGUI_Window window{nullptr, WindowNames::Tent};
    TGUI_Object owner{nullptr};
};

TEST_F(HintGl, AFramedHintIsDrawnAtTheCursorAndSavedAsAPicture) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);

    // The fixture's first sprite keeps every hint picture off index 0 (which a line block reads as none).
    CreateHintSlots(12);
    window.Scene = scene.Index;
    owner.X = 150;
    owner.Y = 80;
    owner.Width = 40;
    owner.Height = 20;
    window.Children = {&owner};
    processor.TopWindow = &window;
    window.HoverIndex = 0;
    MouseState.GuiX = 30;
    MouseState.GuiY = 30;

    ShowHintTextAt(u"A framed hint", &owner);
    RunHintCycle();
    HintTestClock += 20;
    RunHintCycle();
    const THint& hint = HintSlots[0];
    ASSERT_EQ(hint.State, HintShown);
    ASSERT_GT(hint.Width, 40);
    // No cursor picture: the text area starts at the pointer.
    ASSERT_EQ(hint.X, 30);
    ASSERT_EQ(hint.Y, 30);
    scene.Render(false);

    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    // The stand-in edges are gold; the sample art's need only differ from the clear colour.
    auto gold = [this](uint32_t rgb) {
        if (SampleArt)
            return rgb != Background;
        return (rgb >> 16 & 0xFF) > 0x80 && (rgb >> 8 & 0xFF) > 0x60 && (rgb & 0xFF) < 0x80;
    };

    EXPECT_EQ(at(2, 2), Background);
    EXPECT_EQ(at(ScreenWidth - 3, ScreenHeight - 3), Background);
    // The top edge across the middle of the hint, the left edge down its middle.
    EXPECT_TRUE(gold(at(30 + hint.Width / 2, 30 - 8 + 5))) << std::hex << at(30 + hint.Width / 2, 30 - 8 + 5);
    EXPECT_TRUE(gold(at(30 + hint.Width / 2, 30 + hint.Height - 4 + 5)));
    // Inside the text area, left of the text: the ground hides the clear colour entirely.
    const uint32_t inside = at(33, 30 + hint.Height / 2);
    EXPECT_LT(inside & 0xFF, 0x08u) << std::hex << inside;
    // The frame is closed: walking round the middle of its band (three pixels out from the text area) meets
    // no pixel of the clear colour, corners and joins included.
    if (SampleArt) {
        const int32_t left = 30 - 3, top = 30 - 3, right = 30 + hint.Width + 2, bottom = 30 + hint.Height + 2;
        for (int32_t x = left; x <= right; ++x) {
            EXPECT_NE(at(x, top), Background) << "top band at x " << x;
            EXPECT_NE(at(x, bottom), Background) << "bottom band at x " << x;
        }
        for (int32_t y = top; y <= bottom; ++y) {
            EXPECT_NE(at(left, y), Background) << "left band at y " << y;
            EXPECT_NE(at(right, y), Background) << "right band at y " << y;
        }
    }
    // The text is printed in pale yellow inside the text area, clear of the frame's bands.
    int ink = 0;
    for (int32_t x = 31; x < 30 + hint.Width - 2; ++x) {
        for (int32_t y = 32; y < 30 + hint.Height - 6; ++y) {
            const uint32_t c = at(x, y);
            if ((c >> 16 & 0xFF) > 0x90 && (c >> 8 & 0xFF) > 0x90)
                ++ink;
        }
    }
    EXPECT_GT(ink, 10);

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "hint_frame.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("hint_frame.tga"));
}

} // namespace
