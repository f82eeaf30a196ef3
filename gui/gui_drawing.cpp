#include "gui/gui_drawing.h"

#include "engine/records.h"

namespace {

bool NoSpriteInfo(T3D_Render*, int32_t, TGuiSpriteInfo&) {
    return false;
}

void NoSpriteDraw(T3D_Render*, int32_t, int32_t, float, float, int32_t) {}

bool NoTextSize(T3D_Render*, int32_t, const std::u16string&, int32_t, bool, float&, float&) {
    return false;
}

} // namespace

TGuiSpriteInfoProc GuiSpriteInfo = NoSpriteInfo;
TGuiDrawSpriteProc GuiDrawSprite = NoSpriteDraw;
TGuiTextSizeProc GuiTextSize = NoTextSize;

void SetGuiDrawingProcs(TGuiSpriteInfoProc info, TGuiDrawSpriteProc draw, TGuiTextSizeProc textSize) {
    GuiSpriteInfo = info != nullptr ? info : NoSpriteInfo;
    GuiDrawSprite = draw != nullptr ? draw : NoSpriteDraw;
    GuiTextSize = textSize != nullptr ? textSize : NoTextSize;
}

int32_t GuiSpriteWidth(T3D_Render* render, int32_t sprite) {
    TGuiSpriteInfo info;
    return GuiSpriteInfo(render, sprite, info) ? static_cast<int32_t>(RoundToInt64(info.Width)) : 0;
}

int32_t GuiSpriteHeight(T3D_Render* render, int32_t sprite) {
    TGuiSpriteInfo info;
    return GuiSpriteInfo(render, sprite, info) ? static_cast<int32_t>(RoundToInt64(info.Height)) : 0;
}
