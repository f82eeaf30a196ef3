// TGUI_ScrollBar: a horizontal or vertical bar with two arrow zones and a draggable thumb that holds a
// position from 0 to 1.
#pragma once

#include "gui/gui_object.h"

class TGUI_ScrollBar : public TGUI_Object {
public:
    explicit TGUI_ScrollBar(T3D_Render* render);

    float StartPosition = 0.0f; // Position when the current arrow press began
    int32_t StartTime = 0;      // when the current arrow press began
    int32_t PressedArrow = 0;   // 0 none, 1 first (left or top), 2 second (right or bottom)
    // The images shown (-1 becomes the normal image at drawing) and the images of each state.
    int32_t FirstArrowImage = -1;
    int32_t SecondArrowImage = -1;
    int32_t ThumbImage = -1;
    int32_t FirstArrowNormal = -1;
    int32_t FirstArrowHover = -1;
    int32_t FirstArrowDown = -1;
    int32_t SecondArrowNormal = -1;
    int32_t SecondArrowHover = -1;
    int32_t SecondArrowDown = -1;
    int32_t ThumbNormal = -1;
    int32_t ThumbHover = -1;
    int32_t ArrowSize = 0; // length of each arrow zone along the bar
    int32_t ThumbWidth = 0;
    int32_t ThumbHeight = 0;
    uint32_t Horizontal = 0; // 32-bit boolean: the bar runs left to right, else top to bottom
    float Position = 0.0f;
    bool Continuous = true; // holding an arrow moves continuously; else each press moves by Step
    float Step = 0.1f;
    float Speed = 1.0f; // change per second while an arrow is held

    // Position := value limited to 0..1; a value that is not a number gives 0.
    void SetPosition(float value);

    void MouseDown() override;
    void Click() override;
    void Hover() override;
    void MouseLeave() override;
    void Draw(int32_t scene) override;

private:
    // The pointer's GUI coordinate along the bar from its start.
    int32_t Along() const;
    int32_t Length() const;
    int32_t ThumbLength() const;
    // Length minus both arrow zones and the thumb: how far the thumb moves.
    int32_t Travel() const;
};
