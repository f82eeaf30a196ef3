// TGUI_Button: an image button with four state images and timed fades between them.
#pragma once

#include "gui/gui_object.h"

class TGUI_Button : public TGUI_Object {
public:
    explicit TGUI_Button(T3D_Render* render);

    // Sprite indices, -1 none; times and lengths in milliseconds of the processor's clock.
    int32_t FadeFrom = -1; // drawn beneath while a fade runs
    int32_t Current = -1;  // shown; NormalImage from the first draw
    int32_t FadeStart = 0; // when the current fade began
    int32_t FadeTime = 0;  // length of the current fade; 0 no fade
    int32_t NormalImage = -1;
    int32_t DownImage = -1;
    int32_t HoverImage = -1;
    int32_t DisabledImage = -1; // DownImage stands in when -1
    int32_t EnterFade = 0;
    int32_t LeaveFade = 0;
    int32_t ClickFade = 0;
    int32_t DownFade = 0;

    // Holds the button down from code: its image stays until Release.
    void Press();
    // Lets it go; a button showing DownImage fades back to NormalImage over ClickFade.
    void Release();
    // Holds the button down from code and shows DownImage at once: the chosen one of a group of tabs or
    // levels looks chosen from the first frame, whether the pointer pressed it or the code did.
    void ShowPressed();

    void MouseDown() override;
    void Click() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Draw(int32_t scene) override;

private:
    void StartFade(int32_t from, int32_t to, int32_t length);
};
