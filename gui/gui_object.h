// TGUI_Object, the base of every widget: position, flags, the event time stamps that the frame step
// keeps, eight event procedures for the screens and eight virtual operations through which the frame
// delivers pointer events. Main thread only.
#pragma once

#include "gui/gui_text_modes.h"

#include <cstdint>

class T3D_Render;
class TGUI_Object;

// An event procedure: it gets the sender only; the pointer position is read from MouseState.
using TGUI_ObjectEvent = void (*)(TGUI_Object* sender);

class TGUI_Object {
public:
    // Create: the field values below.
    explicit TGUI_Object(T3D_Render* render);
    // Destroy: frees the widget; it is not taken out of any window's list by this.
    virtual ~TGUI_Object();
    TGUI_Object(const TGUI_Object&) = delete;
    TGUI_Object& operator=(const TGUI_Object&) = delete;

    T3D_Render* Render;
    int32_t Tag = 0;
    // Set by widgets that can be pressed from the keyboard; the base does not use it.
    bool Pressed = false;
    // A widget that is not enabled is never hit.
    bool Enabled = true;
    bool Visible = true;
    // Asks for the per-pixel test after the box test.
    bool ExactHitTest = false;
    // Drawn by its window's Draw; screens clear it for widgets they draw themselves.
    bool AutoDraw = true;
    // GUI units; a Width or Height of 0 is taken from the sprite at the first draw.
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Sprite = -1;
    // Milliseconds of the processor's clock; -1 while the widget is not in that state.
    int32_t HoverStart = -1;
    int32_t HoverEnd = -1;
    int32_t ReleaseTime = -1;
    int32_t PressTime = -1;
    // nullptr is the empty procedure.
    TGUI_ObjectEvent OnClick = nullptr;
    TGUI_ObjectEvent OnMouseDown = nullptr;
    TGUI_ObjectEvent OnRightClick = nullptr;
    TGUI_ObjectEvent OnRightMouseDown = nullptr;
    TGUI_ObjectEvent OnHoldHover = nullptr;
    TGUI_ObjectEvent OnHover = nullptr;
    TGUI_ObjectEvent OnEnter = nullptr;
    TGUI_ObjectEvent OnLeave = nullptr;

    // The eight operations the frame calls; the base ones call the matching event procedure.
    virtual void MouseDown();
    virtual void Click();
    virtual void RightMouseDown();
    virtual void RightClick();
    // OnHoldHover while the left or the right button is held, otherwise OnHover.
    virtual void Hover();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Takes a zero size from the sprite, then appends the sprite at (X, Y) with its own alpha to the
    // scene's 2D list when Visible. Nothing without a sprite or a scene.
    virtual void Draw(int32_t scene);

    // True when the widget exists, is enabled and the GUI pointer lies in its box, both edges included
    // (X <= gx <= X + Width), and, with ExactHitTest, the per-pixel test accepts the point.
    static bool HitTest(const TGUI_Object* widget);

protected:
    // The per-pixel test at the offset from the widget's corner; the base accepts every point.
    bool PixelHit(int32_t x, int32_t y) const;
};
