// TGUI_CheckBox: a two-state image toggle whose clickable area reaches over its words.
#pragma once

#include "gui/gui_object.h"

#include <string>

class TGUI_CheckBox : public TGUI_Object {
public:
    explicit TGUI_CheckBox(T3D_Render* render);

    // Sprite indices, -1 none. The off image's size is the box size.
    int32_t OffImage = -1;
    int32_t OffDownImage = -1; // also off and disabled when OffDisabledImage is -1
    int32_t OffDisabledImage = -1;
    int32_t OnImage = -1;
    int32_t OnDownImage = -1; // also on and disabled when OnDisabledImage is -1
    int32_t OnDisabledImage = -1;
    // Words measured to widen the clickable area; the box does not draw them.
    std::u16string Text;
    int32_t Gap = 0; // between the box image and the measured text
    int32_t Font = -1;
    // The box is on. Setting it from code does not call Click; callers that want OnClick call Click.
    bool Ticked = false;

    // Turns the box over, then OnClick.
    void Click() override;
    // Sizes the box to the image and the words, then draws the image of its state.
    void Draw(int32_t scene) override;
};
