/*
 * Passes pointer events on to the procedures stored in a widget, and decides whether the pointer
 * is on it. The processor's frame step runs HitTest over the top window's children, takes the
 * first hit and calls the virtual operations on it. Draw fills in a missing size, so a widget left
 * at size 0 covers a single point until then.
 */
#include "gui/gui_object.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"

namespace {

void Fire(TGUI_ObjectEvent event, TGUI_Object* sender) {
    if (event != nullptr)
        event(sender);
}

} // namespace

TGUI_Object::TGUI_Object(T3D_Render* render) : Render(render) {}

TGUI_Object::~TGUI_Object() {
    // The processor keeps the widgets the pointer last entered and left; a freed one is forgotten.
    if (GUIProcessor != nullptr) {
        if (GUIProcessor->HoveredObject == this)
            GUIProcessor->HoveredObject = nullptr;
        if (GUIProcessor->LastLeftObject == this)
            GUIProcessor->LastLeftObject = nullptr;
    }
}

void TGUI_Object::MouseDown() {
    Fire(OnMouseDown, this);
}

// The processor calls this on the widget that took the press, even if the pointer has since moved
// off it.
void TGUI_Object::Click() {
    Fire(OnClick, this);
}

void TGUI_Object::RightMouseDown() {
    Fire(OnRightMouseDown, this);
}

void TGUI_Object::RightClick() {
    Fire(OnRightClick, this);
}

void TGUI_Object::Hover() {
    // Down is already 0 in the frame that sees the release, so OnHover can run just before
    // OnClick.
    if (KeyStates[KeyIndexLeftButton].Down != 0 || KeyStates[KeyIndexRightButton].Down != 0)
        Fire(OnHoldHover, this);
    else
        Fire(OnHover, this);
}

void TGUI_Object::MouseEnter() {
    Fire(OnEnter, this);
}

void TGUI_Object::MouseLeave() {
    Fire(OnLeave, this);
}

void TGUI_Object::Draw(int32_t scene) {
    if (Sprite == -1 || scene == -1)
        return;
    TGuiSpriteInfo info;
    if (GuiSpriteInfo(Render, Sprite, info)) {
        // Done before the Visible test, so a hidden widget gets its size too.
        if (Width == 0)
            Width = static_cast<int32_t>(RoundToInt64(info.Width));
        if (Height == 0)
            Height = static_cast<int32_t>(RoundToInt64(info.Height));
    }
    if (Visible)
        GuiDrawSprite(Render, scene, Sprite, static_cast<float>(X), static_cast<float>(Y), -1);
}

bool TGUI_Object::HitTest(const TGUI_Object* widget) {
    // Visible plays no part: a hidden widget is still hit while Enabled.
    if (widget == nullptr || !widget->Enabled)
        return false;
    // 64-bit sums: a widget near the end of the range still has its far edge.
    const int64_t gx = MouseState.GuiX;
    const int64_t gy = MouseState.GuiY;
    // With X = 10 and Width = 20, gx from 10 to 30 passes.
    if (gx < widget->X || gx > int64_t{widget->X} + widget->Width)
        return false;
    if (gy < widget->Y || gy > int64_t{widget->Y} + widget->Height)
        return false;
    if (!widget->ExactHitTest)
        return true;
    // The box test leaves offsets between 0 and the size, so the casts lose nothing.
    return widget->PixelHit(static_cast<int32_t>(gx - widget->X), static_cast<int32_t>(gy - widget->Y));
}

bool TGUI_Object::PixelHit(int32_t, int32_t) const {
    return true;
}
