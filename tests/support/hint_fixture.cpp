/*
 * Sets up what a hint test draws on and reads a drawn frame piece back as text. Install clears the
 * hint and render modules, uses the test's renderer or brings up its own, then puts in the
 * pictures, the font and a tick source that returns Now, so a test moves time by changing Now.
 * Uninstall relies on two values Install remembered, ownRenderer and previousTicks. ShapeOf
 * compares where the picture's corners lie in the texture with where the quad shows them.
 */
#include "tests/support/hint_fixture.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/recorded_drawing.h"

#include <algorithm>
#include <cmath>

namespace hint_fixture {

uint32_t Now = 1000;

namespace {

bool ownRenderer = false;
TickSource previousTicks = nullptr;

uint32_t Ticks() {
    return Now;
}

// The corner of the quad's bounding box where a vertex lies: bit 1 right, bit 2 bottom.
int CornerOf(const T3D_SpriteVertex& v, float left, float top, float right, float bottom) {
    // The nearer edge decides, so small rounding in a position does no harm, and a tie counts as
    // left or top. Between 0 and 32, an X of 31.9 is right.
    const bool atRight = std::fabs(v.X - right) < std::fabs(v.X - left);
    const bool atBottom = std::fabs(v.Y - bottom) < std::fabs(v.Y - top);
    (void)top;
    return (atRight ? 1 : 0) | (atBottom ? 2 : 0);
}

} // namespace

void Install() {
    ResetHintModule();
    ResetHintTexts();
    ResetRenderGlue();
    ResetRenderSettings();
    // A test on a renderer of its own keeps it; others get one on the recording device.
    ownRenderer = recorded_drawing::Render() == nullptr;
    if (ownRenderer)
        recorded_drawing::Install();
    // The first sprite, as the game's start-up makes it: index 0 stands for no picture.
    if (recorded_drawing::Render()->Sprites.Count() == 0)
        recorded_drawing::Render()->Sprite_Add(1, 1);
    interface_pictures::Use();
    recorded_drawing::AddFont(Font, GlyphAdvance, 0, LineHeight);
    UIFonts[25] = Font;
    GuiWidth = 640;
    GuiHeight = 480;
    Now = 1000;
    // When the replaced source is already Ticks, after an Install with no Uninstall between, the
    // source remembered earlier is kept, so that Uninstall does not put Ticks back.
    const TickSource previous = SetTickSource(Ticks);
    if (previous != Ticks)
        previousTicks = previous;
    ResetGameClock();
}

void Uninstall() {
    ResetHintModule();
    ResetHintTexts();
    if (ownRenderer)
        recorded_drawing::Uninstall();
    ownRenderer = false;
    SetTickSource(previousTicks);
    previousTicks = nullptr;
    ResetGameClock();
    ResetRenderGlue();
    ResetRenderSettings();
    ResetSupportFolders();
}

std::string ShapeOf(int32_t index) {
    const T3D_Sprite* sprite = recorded_drawing::Sprite(index);
    if (sprite == nullptr || sprite->Vertices.size() < 4)
        return {};
    const T3D_SpriteVertex* v = sprite->Vertices.data();
    float left = v[0].X, right = v[0].X, top = v[0].Y, bottom = v[0].Y;
    float uMin = v[0].U, vMin = v[0].V;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, v[i].X);
        right = std::max(right, v[i].X);
        top = std::min(top, v[i].Y);
        bottom = std::max(bottom, v[i].Y);
        uMin = std::min(uMin, v[i].U);
        vMin = std::min(vMin, v[i].V);
    }
    // The picture's top-left and top-right corners, and where the quad shows them.
    int topLeft = -1, topRight = -1, bottomLeft = -1;
    for (int i = 0; i < 4; ++i) {
        // Exact comparison works because uMin and vMin are copies of values among these four. A
        // quad with the same U throughout finds no top-right vertex and gives "?".
        const bool uLeft = v[i].U == uMin, vTop = v[i].V == vMin;
        if (uLeft && vTop)
            topLeft = i;
        else if (!uLeft && vTop)
            topRight = i;
        else if (uLeft && !vTop)
            bottomLeft = i;
    }
    if (topLeft < 0 || topRight < 0 || bottomLeft < 0)
        return "?";
    const int tl = CornerOf(v[topLeft], left, top, right, bottom);
    const int tr = CornerOf(v[topRight], left, top, right, bottom);
    std::string shape = "?";
    // With tl 2 and tr 0 the picture's top edge runs up the left side of the box, a quarter turn
    // to the left.
    if (tl == 0 && tr == 1)
        shape = "AsDrawn";
    else if (tl == 1 && tr == 0)
        shape = "FlipHorizontal";
    else if (tl == 2 && tr == 3)
        shape = "FlipVertical";
    else if (tl == 3 && tr == 2)
        shape = "FlipBoth";
    else if (tl == 2 && tr == 0)
        shape = "TurnLeft";
    else if (tl == 1 && tr == 3)
        shape = "TurnRight";
    const auto distance = [&](int a, int b) {
        return static_cast<int>(std::lround(std::hypot(v[a].X - v[b].X, v[a].Y - v[b].Y)));
    };
    // Measured along the picture's own edges, so a turn does not swap them: a 32 x 12 line turned
    // left covers 12 x 32 on screen, yet gives 32 and 12 and no size suffix.
    const int length = distance(topLeft, topRight);
    const int thickness = distance(topLeft, bottomLeft);
    const T3D_Texture* texture =
        sprite->MainTexture >= 0 ? recorded_drawing::Render()->Textures.Get(sprite->MainTexture) : nullptr;
    if (texture == nullptr || length != texture->ImageWidth || thickness != texture->ImageHeight)
        shape += " " + std::to_string(length) + "x" + std::to_string(thickness);
    // The top byte of the colour: 0x80FFFFFF gives 128.
    const uint32_t alpha = v[0].Color >> 24;
    if (alpha != 255)
        shape += " alpha " + std::to_string(alpha);
    return shape;
}

} // namespace hint_fixture
