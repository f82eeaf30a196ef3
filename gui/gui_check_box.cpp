/*
 * Runs a toggle that measures itself anew in Draw. Click turns Ticked over, and Draw sets the
 * clickable size from the off image and the words, then picks one image from Ticked, Enabled and
 * PressTime.
 */
#include "gui/gui_check_box.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"

#include <algorithm>

TGUI_CheckBox::TGUI_CheckBox(T3D_Render* render) : TGUI_Object(render) {}

void TGUI_CheckBox::Click() {
    // Turned over before the base handler, so OnClick already sees the new state.
    Ticked = !Ticked;
    TGUI_Object::Click();
}

void TGUI_CheckBox::Draw(int32_t scene) {
    if (!Visible || scene == -1 || OffImage == -1 || OffDownImage == -1 || OnImage == -1 || OnDownImage == -1)
        return;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    if (Font != -1 && !GuiTextSize(Render, Font, Text, -1000, true, textWidth, textHeight)) {
        textWidth = 0.0f;
        textHeight = 0.0f;
    }
    // Measured from OffImage in both states, so ticking does not change the area. A box 16 wide
    // with text 40.6 and gap 4 becomes 61 wide.
    Width = static_cast<int32_t>(RoundToInt64(GuiSpriteWidth(Render, OffImage) + textWidth + Gap));
    Height = std::max(GuiSpriteHeight(Render, OffImage), static_cast<int32_t>(RoundToInt64(textHeight)));
    int32_t image;
    if (Enabled) {
        const bool down = PressTime > 0;
        image = Ticked ? (down ? OnDownImage : OnImage) : (down ? OffDownImage : OffImage);
    } else if (Ticked) {
        image = OnDisabledImage != -1 ? OnDisabledImage : OnDownImage;
    } else {
        image = OffDisabledImage != -1 ? OffDisabledImage : OffDownImage;
    }
    GuiDrawSprite(Render, scene, image, static_cast<float>(X), static_cast<float>(Y), -1);
}
