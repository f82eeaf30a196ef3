// TGUI_Edit: a one-line text entry that takes the keyboard when clicked, through the processor's
// focus hooks.
#pragma once

#include "gui/gui_object.h"

#include <string>

class TGUI_Edit : public TGUI_Object {
public:
    // Makes the edit's text sprite (text states, source blend source alpha).
    explicit TGUI_Edit(T3D_Render* render);
    // Gives up the focus when it holds it; the text sprite goes with it.
    ~TGUI_Edit() override;

    std::u16string SavedText; // restored by a cancel; replaced by an accepted text
    bool CaretShown = false;  // a "|" is appended to the printed text
    int32_t TextSprite = -1;
    int32_t Font = -1; // nothing is drawn without one
    TTextBlending Blending = TTextBlending::None;
    uint32_t Color = 0;        // 0: the font's colour
    int32_t Interval = -1000;  // pixels between glyphs when printing; -1000: the font's spacing
    int32_t BlinkPeriod = 500; // each caret phase in ms
    int32_t Margin = 0;        // left margin of left-aligned text; kept free on each side when typing
    std::u16string Text;
    TTextAlign Align = TTextAlign::Centre; // Centre: centred in the widget; other values: at X + Margin
    bool RevertOnLoss = true;              // losing the focus by a press elsewhere restores SavedText
    TGUI_ObjectEvent OnAccept = nullptr;   // called with nullptr when Return accepts a non-empty text

    int32_t GetFont() const { return Font; }
    void SetFont(int32_t font) { Font = font; }
    void SetColor(uint32_t color) { Color = color; }
    // As TGUI_Label::SetBlending, on the text sprite.
    void SetBlending(TTextBlending mode);
    // The edit holds the focus and the three hooks are its own.
    bool IsFocused() const;

    // Takes the focus (the holder gives it up first), then OnClick.
    void Click() override;
    void Draw(int32_t scene) override;
};

// The edit holding the focus, nullptr when none.
extern TGUI_Edit* FocusedEdit;

// The edit's hooks.
void EditTypingHook();
void EditKeyHook();
void EditFocusLossHook();

// Test support: no edit and no string list hold the focus.
void ResetTextWidgetFocus();
