// TGUI_Label: one line of bitmap-font text printed into a sprite of its own.
#pragma once

#include "gui/gui_object.h"

#include <string>

class TGUI_Label : public TGUI_Object {
public:
    // Makes the label's sprite (text states) with the additive blend factors.
    explicit TGUI_Label(T3D_Render* render);
    // The label's sprite goes with it.
    ~TGUI_Label() override;

    int32_t DrawX = 0; // x at which the text was last drawn
    std::u16string Text;
    int32_t TextSprite = -1;
    int32_t Font = -1; // nothing is printed without one
    TTextBlending Blending = TTextBlending::Additive;
    uint32_t Color = 0;                    // 0: the font's colour
    int32_t Interval = -1000;              // pixels between glyphs; -1000: the font's spacing
    TTextAlign Align = TTextAlign::Centre; // Left: text starts at X; Centre: centred on X; Right: ends at X
    int32_t MaxWidth = 0;                  // a wider text is squeezed to this; 0 no limit

    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return Text; }
    void SetFont(int32_t font);
    int32_t GetFont() const { return Font; }
    // Prints again in the colour; the size stays.
    void SetColor(uint32_t color);
    void SetInterval(int32_t interval);
    // The mode's blend factors (TTextBlending); other modes are only stored.
    void SetBlending(TTextBlending mode);
    // The width limit: -1 takes the label's current (layout) width, 0 or more is the limit itself; the
    // text is printed again under it.
    void SetSize(int32_t size);

    void Draw(int32_t scene) override;

private:
    void PrintText();
    void Squeeze();
};

// The blend factors of a text sprite for a label blending mode; false for modes without factors.
bool LabelBlendFactors(TTextBlending mode, int32_t& source, int32_t& dest);
// Changes the blending mode of a text sprite: blending takes the mode and the sprite the mode's blend
// factors; nothing changes when the mode is the current one.
void SetTextSpriteBlending(T3D_Render* render, int32_t sprite, TTextBlending& blending, TTextBlending mode);
