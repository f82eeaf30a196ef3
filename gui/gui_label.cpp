/*
 * Keeps a line of text printed in a sprite of its own, so that drawing only places the finished
 * sprite. A changed text, font or spacing goes through PrintText, which prints, squeezes to
 * MaxWidth and then takes Width and Height from the sprite. Without a font the values are only
 * stored, and SetFont prints them later.
 */
#include "gui/gui_label.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"

bool LabelBlendFactors(TTextBlending mode, int32_t& source, int32_t& dest) {
    switch (mode) {
    case TTextBlending::Additive:
        source = GuiBlendAlpha;
        dest = GuiBlendOne;
        return true;
    case TTextBlending::Normal:
        source = GuiBlendAlpha;
        dest = GuiBlendAlpha;
        return true;
    // With a zero source factor the glyphs' colour adds nothing: they darken what lies behind by
    // their alpha.
    case TTextBlending::Darkening:
        source = GuiBlendZero;
        dest = GuiBlendAlpha;
        return true;
    default:
        return false;
    }
}

void SetTextSpriteBlending(T3D_Render* render, int32_t sprite, TTextBlending& blending, TTextBlending mode) {
    if (mode == blending)
        return;
    blending = mode;
    int32_t source = 0;
    int32_t dest = 0;
    if (LabelBlendFactors(mode, source, dest))
        GuiSpriteSetBlend(render, sprite, source, dest);
}

TGUI_Label::TGUI_Label(T3D_Render* render) : TGUI_Object(render) {
    TextSprite = GuiSpriteAdd(render);
    // Blending starts additive, which SetBlending would take as unchanged: the factors are set here, so
    // the sprite never blends with whatever the device had last.
    int32_t source = 0;
    int32_t dest = 0;
    if (LabelBlendFactors(Blending, source, dest))
        GuiSpriteSetBlend(render, TextSprite, source, dest);
}

TGUI_Label::~TGUI_Label() {
    GuiSpriteDelete(Render, TextSprite);
}

void TGUI_Label::Squeeze() {
    TGuiSpriteInfo info;
    if (MaxWidth <= 0 || !GuiSpriteInfo(Render, TextSprite, info))
        return;
    // Rounded first, so a width of 100.4 passes a limit of 100; 125 under that limit is scaled by
    // 100 / 125 = 0.8, across only.
    const int64_t width = RoundToInt64(info.Width);
    if (MaxWidth < width)
        GuiSpriteScale(Render, TextSprite, static_cast<float>(MaxWidth) / info.Width, 1.0f);
}

void TGUI_Label::PrintText() {
    GuiPrint(Render, Font, Text, TextSprite, Interval, Color);
    Squeeze();
    Width = GuiSpriteWidth(Render, TextSprite);
    Height = GuiSpriteHeight(Render, TextSprite);
}

void TGUI_Label::SetText(const std::u16string& text) {
    if (text == Text)
        return;
    Text = text;
    // An empty text is printed too, which clears the old glyphs from the sprite.
    if (Font != -1)
        PrintText();
}

void TGUI_Label::SetFont(int32_t font) {
    if (font == Font)
        return;
    Font = font;
    if (!Text.empty())
        PrintText();
}

void TGUI_Label::SetInterval(int32_t interval) {
    if (interval == Interval)
        return;
    Interval = interval;
    if (!Text.empty() && Font != -1)
        PrintText();
}

void TGUI_Label::SetColor(uint32_t color) {
    Color = color;
    if (Font != -1 && !Text.empty())
        GuiPrint(Render, Font, Text, TextSprite, Interval, Color);
    // Printing rebuilt the sprite at its full width, so the limit is applied again.
    Squeeze();
}

void TGUI_Label::SetBlending(TTextBlending mode) {
    SetTextSpriteBlending(Render, TextSprite, Blending, mode);
}

void TGUI_Label::SetSize(int32_t size) {
    MaxWidth = size == -1 ? Width : size;
    if (Font != -1 && !Text.empty())
        PrintText();
}

void TGUI_Label::Draw(int32_t scene) {
    if (!Visible || Font == -1 || Text.empty())
        return;
    // With X 200 and Width 51, Left draws at 200, Centre at 175 (51 / 2 gives 25) and Right at
    // 149.
    switch (Align) {
    case TTextAlign::Left:
        DrawX = X;
        break;
    case TTextAlign::Centre:
        DrawX = X - Width / 2;
        break;
    case TTextAlign::Right:
        DrawX = X - Width;
        break;
    default:
        break;
    }
    GuiDrawSprite(Render, scene, TextSprite, static_cast<float>(DrawX), static_cast<float>(Y), -1);
}
