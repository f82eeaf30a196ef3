/*
 * Types text into an edit through three processor hooks: one takes typed characters, one blinks
 * the caret and handles Backspace, Escape and Return, and one answers a mouse press. The hooks are
 * plain functions and reach their edit through FocusedEdit. Click first runs the press hook
 * already installed, so that the former holder settles its text, then installs its own. Escape, an
 * accepted text and a press elsewhere give up the focus and leave Text and SavedText equal.
 */
#include "gui/gui_edit.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "platform/win32/virtual_keys.h"

TGUI_Edit* FocusedEdit = nullptr;

namespace {

// FocusedEdit is null afterwards, so a caller that still needs the edit keeps its own pointer.
void ReleaseEditFocus() {
    ResetFocusHooks();
    FocusedEdit = nullptr;
}

int32_t Rounded(float value) {
    return static_cast<int32_t>(RoundToInt64(value));
}

} // namespace

TGUI_Edit::TGUI_Edit(T3D_Render* render) : TGUI_Object(render) {
    TextSprite = GuiSpriteAdd(render);
    GuiSpriteSetBlend(render, TextSprite, GuiBlendAlpha, GuiBlendAlpha);
}

TGUI_Edit::~TGUI_Edit() {
    if (FocusedEdit == this) {
        // The hooks may belong to another widget by now; they are reset only while all three are
        // still the edit's.
        if (IsFocused())
            ResetFocusHooks();
        FocusedEdit = nullptr;
    }
    GuiSpriteDelete(Render, TextSprite);
}

void TGUI_Edit::SetBlending(TTextBlending mode) {
    SetTextSpriteBlending(Render, TextSprite, Blending, mode);
}

bool TGUI_Edit::IsFocused() const {
    return FocusedEdit == this && TypingHook == EditTypingHook && NoTypingHook == EditKeyHook &&
           PressHook == EditFocusLossHook;
}

void TGUI_Edit::Click() {
    if (FocusedEdit != this) {
        if (PressHook != nullptr)
            PressHook();
        // Taken only on gaining the focus: a second click must not make half-typed text the one
        // that Escape restores.
        SavedText = Text;
        CaretShown = true;
    }
    // Set after PressHook has run, because EditFocusLossHook ends by clearing the focus.
    FocusedEdit = this;
    TypingHook = EditTypingHook;
    NoTypingHook = EditKeyHook;
    PressHook = EditFocusLossHook;
    TGUI_Object::Click();
}

void EditFocusLossHook() {
    TGUI_Edit* edit = FocusedEdit;
    // A press on the edit that has the keyboard is no loss: it keeps the focus and what was typed.
    if (edit != nullptr && edit->IsFocused() && GUIProcessor != nullptr &&
        GUIProcessor->HoveredObject == edit)
        return;
    if (edit != nullptr) {
        edit->CaretShown = false;
        if (edit->RevertOnLoss)
            edit->Text = edit->SavedText;
        else
            edit->SavedText = edit->Text;
    }
    ReleaseEditFocus();
}

void EditTypingHook() {
    TGUI_Edit* edit = FocusedEdit;
    if (edit == nullptr || !edit->Visible)
        return;
    // Every typed character is measured on its own: the first that does not fit is dropped with the rest
    // of the frame's typing. A full edit keeps the keyboard: further keys are swallowed, not passed on to
    // the window's buttons.
    const std::u16string typed = TypedText;
    for (char16_t c : typed) {
        if (edit->Font == -1)
            continue;
        edit->Text.push_back(c);
        float width = 0.0f;
        float height = 0.0f;
        GuiTextSize(edit->Render, edit->Font, edit->Text, -1000, true, width, height);
        // Width 100 with Margin 5 leaves 90: a text of 90 fits, one of 91 loses its last
        // character.
        if (static_cast<float>(edit->Width - 2 * edit->Margin) < width) {
            edit->Text.pop_back();
            return;
        }
    }
}

void EditKeyHook() {
    TGUI_Edit* edit = FocusedEdit;
    if (edit == nullptr || !edit->Visible)
        return;
    // Phase 0 shows the caret. With a period of 500, 1200 ms after ReleaseTime gives 1200 / 500 =
    // 2, an even number, so it shows; at 700 ms it is hidden.
    int32_t phase = 1;
    if (edit->ReleaseTime >= 1) {
        // A period of 0 or less would divide by zero: the caret then stays shown.
        phase = edit->BlinkPeriod > 0 ? ((GuiClockNow() - edit->ReleaseTime) / edit->BlinkPeriod) & 1 : 0;
    }
    edit->CaretShown = phase == 0;

    if (KeyStates[win32::VK_BACK].Released != 0) {
        if (!edit->Text.empty())
            edit->Text.pop_back();
    } else if (KeyStates[win32::VK_ESCAPE].Down != 0) {
        edit->CaretShown = false;
        edit->Text = edit->SavedText;
        ReleaseEditFocus();
    } else if (KeyStates[win32::VK_RETURN].Down != 0 && !edit->Text.empty()) {
        edit->CaretShown = false;
        edit->SavedText = edit->Text;
        ReleaseEditFocus();
        // Called after the focus is released, so a handler can give the focus to another widget
        // without this hook taking it away again.
        if (edit->OnAccept != nullptr)
            edit->OnAccept(nullptr);
    }
}

void TGUI_Edit::Draw(int32_t scene) {
    if (!Visible || scene == -1 || Font == -1)
        return;
    if (Sprite != -1) {
        if (Width == 0)
            Width = GuiSpriteWidth(Render, Sprite);
        if (Height == 0)
            Height = GuiSpriteHeight(Render, Sprite);
    }
    float tw = 0.0f;
    float th = 0.0f;
    // Measured without the caret, so a centred text does not shift as the caret blinks.
    GuiTextSize(Render, Font, Text, -1000, true, tw, th);
    const int32_t textWidth = Rounded(tw);
    const int32_t textHeight = Rounded(th);
    const int32_t textX = Align == TTextAlign::Centre ? X + (Width - textWidth) / 2 : X + Margin;
    if (Height < textHeight)
        Height = textHeight;
    if (Sprite != -1)
        GuiDrawSprite(Render, scene, Sprite, static_cast<float>(X), static_cast<float>(Y), -1);
    const std::u16string printed = CaretShown ? Text + u"|" : Text;
    if (printed.empty())
        return;
    GuiPrint(Render, Font, printed, TextSprite, Interval, Color);
    GuiDrawSprite(Render, scene, TextSprite, static_cast<float>(textX),
                  static_cast<float>(Y + (Height - textHeight) / 2), -1);
}

void ResetTextWidgetFocus() {
    FocusedEdit = nullptr;
    FocusedList = nullptr;
    ListKeyTime = 0;
}
