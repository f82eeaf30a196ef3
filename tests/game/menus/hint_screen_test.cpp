// A hint on a screen driven through the real window layer: the pointer enters a widget, the widget
// composes its hint, and the hint's frame pieces and text are drawn beside the cursor at their offsets.
#include "engine/game_clock.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void HintScreenHandler(int32_t code, TGUI_Window* window) {
    if (code != GUI_STATE_ACTIVE)
        return;
    window->Draw();
    RunHintCycle();
}

class HintScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install(); // resets the render glue
        // The hints' texts and pieces live on the fixture's renderer.
        MainRender = Render;
        recorded_drawing::AddScenes(2);
        // The game clock, which the hints read, runs with the frames (hint_fixture::Uninstall restores it).
        SetTickSource([] { return GuiFixture::Now; });
        CreateHintSlots(12);
    }
    void TearDown() override {
        hint_fixture::Uninstall();
        GuiFixture::TearDown();
        MainRender = nullptr;
    }
    std::string At(int32_t sprite, int32_t x, int32_t y) const {
        return "scene 2 sprite " + std::to_string(sprite) + " at (" + std::to_string(x) + ", " +
               std::to_string(y) + ") alpha -1";
    }
};

TEST_F(HintScreen, HoveringAWidgetDrawsItsFramedHintAtTheCursor) {
    TGUI_Window* window = MakeWindow(WindowNames::Tent);
    window->Scene = 2;
    TGUI_Object* sword = AddWidget(window, 7, 100, 100, 80, 40);
    sword->OnEnter = [](TGUI_Object* widget) { ShowHintTextAt(u"Hello", widget); };
    window->Handler = HintScreenHandler;
    OpenRoot(window);

    MoveTo(120, 120);
    RunFrame(); // the pointer enters: composed and appearing
    const THint& hint = HintSlots[0];
    EXPECT_EQ(hint.State, HintAppearing);
    Now += 16;
    recorded_drawing::ClearDraws();
    RunFrame();
    ASSERT_EQ(hint.State, HintShown);

    // "Hello" is 5 glyphs of 4 pixels and the margins: 32 wide, one row raised to 32 high. It stands at
    // the pointer (the renderer shows no cursor picture here, so the cursor's corner is the pointer
    // itself); the corner is 26 wide.
    ASSERT_EQ(hint.Width, 32);
    ASSERT_EQ(hint.Height, 32);
    const int32_t x = 120, y = 120, w = 32, h = 32, cw = hint_fixture::CornerWidth;
    const std::vector<std::string> frame = {
        At(hint.Background, x, y),
        At(hint.Pieces[PieceLeft], x - 8, y + 6),
        At(hint.Pieces[PieceRight], x + w - cw + 22, y + 6),
        At(hint.Pieces[PieceTop], x + 11, y - 8),
        At(hint.Pieces[PieceBottom], x + 11, y + h - 4),
        At(hint.Pieces[PieceTopLeft], x - 9, y - 9),
        At(hint.Pieces[PieceTopRight], x + w - cw + 8, y - 9),
        At(hint.Pieces[PieceBottomLeft], x - 9, y + h - 6),
        At(hint.Pieces[PieceBottomRight], x + w - cw + 8, y + h - 6),
    };
    const std::vector<std::string>& draws = recorded_drawing::Draws();
    ASSERT_GE(draws.size(), frame.size() + 1);
    EXPECT_EQ(std::vector<std::string>(draws.begin(), draws.begin() + 9), frame);
    // The text row is drawn inside the text area, after the frame.
    const TGUI_StringList& list = *hint.Lines.at(0).Text;
    EXPECT_EQ(list.X, x);
    EXPECT_EQ(hint.Lines[0].Height, list.ContentHeight() + 2 * list.VMargin);
    EXPECT_EQ(list.Y, y) << "centred in its block: (28 - 16) / 2 less the margin";
    const std::string row = "sprite " + std::to_string(list.Rows[0].Sprite) + " at";
    EXPECT_TRUE(std::any_of(draws.begin() + 9, draws.end(),
                            [&](const std::string& d) { return d.find(row) != std::string::npos; }));

    // The pointer leaves the widget: hidden at once, reset in the next frame.
    MoveTo(400, 300);
    Now += 16;
    recorded_drawing::ClearDraws();
    RunFrame();
    EXPECT_EQ(hint.State, HintDisappearing);
    EXPECT_TRUE(recorded_drawing::Draws().empty());
    Now += 16;
    RunFrame();
    EXPECT_EQ(hint.State, HintOff);
}

// The renderer's shaping of the frame pieces on real sprites: sizes at the origin, the side edges turned
// so that the edge picture's top (its outer side) faces out, the flips of the bottom edge and corners.
TEST_F(HintScreen, FramePiecesAreShapedOnTheRenderersSprites) {
    ResetHintModule(); // the renderer's own art procedures
    MainRender = Render;
    struct Case {
        THintPieceShape shape;
        float width, height;
        // Where the picture's top row (V = 0) lies: "left", "right", "top" or "bottom" side.
        const char* topSide;
        bool mirroredX;
    };
    const Case cases[] = {
        {THintPieceShape::AsDrawn, 40, 12, "top", false},
        {THintPieceShape::FlipVertical, 40, 12, "bottom", false},
        {THintPieceShape::FlipHorizontal, 40, 12, "top", true},
        {THintPieceShape::FlipBoth, 40, 12, "bottom", true},
        {THintPieceShape::TurnLeft, 12, 40, "left", false},
        {THintPieceShape::TurnRight, 12, 40, "right", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const int32_t index = Render->Sprite_Add(32, 12);
        ShapeHintPiece(index, c.shape, 40, 12, 200);
        const T3D_Sprite& sprite = *Render->Sprite_Get(index);
        EXPECT_EQ(sprite.Width, c.width);
        EXPECT_EQ(sprite.Height, c.height);
        float minX = 1e9f, minY = 1e9f;
        for (const T3D_SpriteVertex& v : sprite.Vertices) {
            minX = std::min(minX, v.X);
            minY = std::min(minY, v.Y);
            EXPECT_EQ(v.Color >> 24, 200u);
        }
        EXPECT_EQ(minX, 0.0f);
        EXPECT_EQ(minY, 0.0f);
        for (const T3D_SpriteVertex& v : sprite.Vertices) {
            const std::string side = c.topSide;
            bool onTopSide = false;
            if (side == "top")
                onTopSide = v.Y == 0.0f;
            else if (side == "bottom")
                onTopSide = v.Y == c.height;
            else if (side == "left")
                onTopSide = v.X == 0.0f;
            else
                onTopSide = v.X == c.width;
            EXPECT_EQ(v.V == 0.0f, onTopSide) << v.X << "," << v.Y;
            if (side == "top" || side == "bottom") {
                EXPECT_EQ(v.U == 0.0f, c.mirroredX ? v.X == c.width : v.X == 0.0f) << v.X << "," << v.Y;
            }
        }
        Render->Sprite_Delete(index);
    }
    MainRender = nullptr;
}

} // namespace
