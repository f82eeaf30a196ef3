/*
 * Runs an image button whose changes of state are shown as fades between two sprites. The mouse
 * handlers choose the pair of images and start a fade, then call the base handler; Draw works out
 * the blend from the clock on each frame. Pressed holds the image down from code and keeps the
 * handlers from replacing it.
 */
#include "gui/gui_button.h"

#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"

#include <algorithm>

TGUI_Button::TGUI_Button(T3D_Render* render) : TGUI_Object(render) {}

void TGUI_Button::StartFade(int32_t from, int32_t to, int32_t length) {
    FadeFrom = from;
    // Current takes the target image at once; FadeFrom only lies beneath it until the fade is
    // over. A length of 0 shows the target without a blend.
    Current = to;
    FadeTime = length;
    FadeStart = GuiClockNow();
}

void TGUI_Button::Press() {
    Pressed = true;
}

void TGUI_Button::Release() {
    Pressed = false;
    if (Current == DownImage)
        StartFade(DownImage, NormalImage, ClickFade);
}

void TGUI_Button::ShowPressed() {
    Press();
    if (DownImage != -1 && Current != DownImage)
        StartFade(Current != -1 ? Current : NormalImage, DownImage, 0);
}

void TGUI_Button::MouseDown() {
    if (!Visible || Pressed)
        return;
    StartFade(HoverStart < 1 ? NormalImage : HoverImage, DownImage, DownFade);
    TGUI_Object::MouseDown();
}

void TGUI_Button::Click() {
    // A held button still passes the click on; only its fade is skipped. The fade starts before
    // the base handler, so an image set by OnClick, for example through ShowPressed, comes last.
    if (!Visible)
        return;
    // HoverEnd is -1 while the pointer is over the button.
    if (!Pressed)
        StartFade(DownImage, HoverEnd < 1 ? HoverImage : NormalImage, ClickFade);
    TGUI_Object::Click();
}

void TGUI_Button::MouseEnter() {
    if (!Visible || Pressed)
        return;
    if (PressTime < 0)
        StartFade(NormalImage, HoverImage, EnterFade);
    else
        FadeTime = 0;
    TGUI_Object::MouseEnter();
}

void TGUI_Button::MouseLeave() {
    if (!Visible)
        return;
    // Stops a running fade even when no new one follows, so a held button shows Current in full.
    FadeTime = 0;
    if (!Pressed && PressTime < 0)
        StartFade(HoverImage, NormalImage, LeaveFade);
    TGUI_Object::MouseLeave();
}

void TGUI_Button::Draw(int32_t scene) {
    if (!Visible || scene == -1 || NormalImage == -1 || DownImage == -1)
        return;
    // Filled in only while 0, so a size set by the owner is kept and a later change of NormalImage
    // does not resize the button.
    if (Width == 0)
        Width = GuiSpriteWidth(Render, NormalImage);
    if (Height == 0)
        Height = GuiSpriteHeight(Render, NormalImage);
    if (Current == -1)
        Current = NormalImage;
    const float x = static_cast<float>(X);
    const float y = static_cast<float>(Y);
    if (!Enabled) {
        GuiDrawSprite(Render, scene, DisabledImage != -1 ? DisabledImage : DownImage, x, y, 255);
        return;
    }
    // Nothing happened since the window opened.
    if (HoverStart == -1 && HoverEnd == -1 && !Pressed) {
        Current = NormalImage;
        FadeTime = 0;
    }
    if (FadeTime > 0 && FadeFrom != -1) {
        // A clock that ran back shows the fade's start.
        const int64_t elapsed = std::max<int64_t>(0, int64_t{GuiClockNow()} - FadeStart);
        // With FadeTime 200 and 50 ms elapsed, alpha is 63. FadeTime is not cleared when a fade
        // ends, so elapsed keeps growing; 64 bits keep the product from overflowing after a few
        // hours.
        const int64_t alpha = elapsed * 255 / FadeTime;
        if (alpha < 255) {
            GuiDrawSprite(Render, scene, FadeFrom, x, y, 255);
            GuiDrawSprite(Render, scene, Current, x, y, static_cast<int32_t>(alpha));
        } else {
            GuiDrawSprite(Render, scene, Current, x, y, 255);
        }
        return;
    }
    GuiDrawSprite(Render, scene, Current, x, y, -1);
}
