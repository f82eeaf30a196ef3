/*
 * Turns pointer events into a position from 0 to 1 and draws the bar from it. MouseDown notes
 * which arrow was pressed; while a button stays down, Hover drags the thumb or, with Continuous,
 * moves the position by elapsed time. Click and MouseLeave end the press. Hover and Draw place the
 * thumb by the same formula, so the hover test matches what is on screen.
 */
#include "gui/gui_scroll_bar.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Rounded(long double value) {
    return static_cast<int32_t>(RoundToInt64(value));
}

bool AnyButtonDown() {
    return KeyStates[KeyIndexLeftButton].Down != 0 || KeyStates[KeyIndexRightButton].Down != 0;
}

} // namespace

TGUI_ScrollBar::TGUI_ScrollBar(T3D_Render* render) : TGUI_Object(render) {}

int32_t TGUI_ScrollBar::Along() const {
    return Horizontal != 0 ? MouseState.GuiX - X : MouseState.GuiY - Y;
}

int32_t TGUI_ScrollBar::Length() const {
    return Horizontal != 0 ? Width : Height;
}

int32_t TGUI_ScrollBar::ThumbLength() const {
    return Horizontal != 0 ? ThumbWidth : ThumbHeight;
}

// A bar of 200 with arrows of 20 and a thumb of 40 leaves 120. A short bar can give 0 or less,
// which Hover checks before dividing.
int32_t TGUI_ScrollBar::Travel() const {
    return Length() - 2 * ArrowSize - ThumbLength();
}

void TGUI_ScrollBar::SetPosition(float value) {
    // NaN is caught first because its comparisons are all false, so std::clamp would let it
    // through.
    Position = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void TGUI_ScrollBar::MouseDown() {
    const int32_t along = Along();
    // With length 200 and arrows of 20, 0 to 19 is the first arrow, 181 upwards the second, and 20
    // to 180 the track.
    if (along < ArrowSize) {
        PressedArrow = 1;
        FirstArrowImage = FirstArrowDown;
        if (Continuous) {
            // Only the starting point is stored here; Hover does the moving while the button is
            // held.
            StartTime = GuiClockNow();
            StartPosition = Position;
        } else {
            SetPosition(Position - Step);
        }
    } else if (along > Length() - ArrowSize) {
        PressedArrow = 2;
        SecondArrowImage = SecondArrowDown;
        if (Continuous) {
            StartTime = GuiClockNow();
            StartPosition = Position;
        } else {
            SetPosition(Position + Step);
        }
    }
    TGUI_Object::MouseDown();
}

// The arrow's pressed image is left in place; the next Hover replaces it once PressedArrow is 0.
void TGUI_ScrollBar::Click() {
    PressedArrow = 0;
    TGUI_Object::Click();
}

void TGUI_ScrollBar::MouseLeave() {
    PressedArrow = 0;
    FirstArrowImage = FirstArrowNormal;
    SecondArrowImage = SecondArrowNormal;
    ThumbImage = ThumbNormal;
    TGUI_Object::MouseLeave();
}

void TGUI_ScrollBar::Hover() {
    const int32_t along = Along();
    const int32_t length = Length();
    const int32_t travel = Travel();
    if (along < ArrowSize || along > length - ArrowSize) {
        ThumbImage = ThumbNormal;
        // During a press the arrow images stay as they are, so the pressed image is not
        // overwritten by the hover one.
        if (PressedArrow == 0) {
            FirstArrowImage = along < ArrowSize ? FirstArrowHover : FirstArrowNormal;
            SecondArrowImage = along > length - ArrowSize ? SecondArrowHover : SecondArrowNormal;
        }
    } else {
        // Sliding from an arrow onto the track cancels the arrow press, and the rest of the hold
        // acts as a drag.
        PressedArrow = 0;
        FirstArrowImage = FirstArrowNormal;
        SecondArrowImage = SecondArrowNormal;
        const int32_t thumbStart = ArrowSize + Rounded(static_cast<long double>(Position) * travel);
        const bool overThumb = along >= thumbStart && along <= thumbStart + ThumbLength();
        ThumbImage = overThumb ? ThumbHover : ThumbNormal;
    }
    if (!AnyButtonDown()) {
        if (OnHover != nullptr)
            OnHover(this);
        return;
    }
    if (PressedArrow == 0) {
        // Dragging. A thumb as long as the track has nowhere to go: the position stays at 0.
        if (travel <= 0) {
            Position = 0.0f;
        } else {
            // Centres the thumb on the pointer, wherever on the track the press fell. With arrows
            // of 20, a thumb of 40 and travel 120, a pointer at 100 gives 60, so Position is 0.5.
            const int32_t g = std::clamp(along - ArrowSize - ThumbLength() / 2, 0, travel);
            Position = static_cast<float>(g) / static_cast<float>(travel);
        }
    } else if (Continuous) {
        // Measured from the start of the press, not added up per call, so the rate does not depend
        // on how often Hover runs. Speed 0.5 after 400 ms moves 0.2.
        const float d = static_cast<float>(GuiClockNow() - StartTime) * Speed / 1000.0f;
        const float moved = PressedArrow == 1 ? StartPosition - d : StartPosition + d;
        Position = std::clamp(moved, 0.0f, 1.0f);
    }
    if (OnHoldHover != nullptr)
        OnHoldHover(this);
}

void TGUI_ScrollBar::Draw(int32_t scene) {
    // All three normal images are required; if one is missing, the background is not drawn either.
    if (!Visible || scene < 0 || FirstArrowNormal < 0 || SecondArrowNormal < 0 || ThumbNormal < 0)
        return;
    if (FirstArrowImage == -1)
        FirstArrowImage = FirstArrowNormal;
    if (SecondArrowImage == -1)
        SecondArrowImage = SecondArrowNormal;
    if (ThumbImage == -1)
        ThumbImage = ThumbNormal;
    auto draw = [&](int32_t sprite, int32_t x, int32_t y) {
        GuiDrawSprite(Render, scene, sprite, static_cast<float>(x), static_cast<float>(y), -1);
    };
    if (Sprite != -1)
        draw(Sprite, X, Y);
    if (Horizontal != 0) {
        // The first arrow's height sets the row for both arrows.
        const int32_t y = Y + (Height - GuiSpriteHeight(Render, FirstArrowImage)) / 2;
        draw(FirstArrowImage, X, y);
        draw(SecondArrowImage, X + Width - GuiSpriteWidth(Render, SecondArrowImage), y);
        // A disabled bar shows its arrows but no thumb.
        if (Enabled)
            draw(ThumbImage,
                 X + ArrowSize +
                     Rounded(static_cast<long double>(Width - 2 * ArrowSize - ThumbWidth) * Position),
                 Y + (Height - ThumbHeight) / 2);
    } else {
        const int32_t x = X + (Width - GuiSpriteWidth(Render, FirstArrowImage)) / 2;
        draw(FirstArrowImage, x, Y);
        draw(SecondArrowImage, x, Y + Height - GuiSpriteHeight(Render, SecondArrowImage));
        if (Enabled)
            draw(ThumbImage, X + (Width - ThumbWidth) / 2,
                 Y + ArrowSize +
                     Rounded(static_cast<long double>(Position) * (Height - 2 * ArrowSize - ThumbHeight)));
    }
}
