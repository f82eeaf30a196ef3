/*
 * Holds the two sprite procedures the toolkit calls through. They start as defaults that do
 * nothing, and nullptr restores those, so calls need no null check.
 */
#include "gui/gui_sprites.h"

namespace {

bool NoSpriteInfo(T3D_Render*, int32_t, TGuiSpriteInfo&) {
    return false;
}

void NoSpriteDraw(T3D_Render*, int32_t, int32_t, float, float, int32_t) {}

} // namespace

TGuiSpriteInfoProc GuiSpriteInfo = NoSpriteInfo;
TGuiDrawSpriteProc GuiDrawSprite = NoSpriteDraw;

void SetGuiSpriteProcs(TGuiSpriteInfoProc info, TGuiDrawSpriteProc draw) {
    GuiSpriteInfo = info != nullptr ? info : NoSpriteInfo;
    GuiDrawSprite = draw != nullptr ? draw : NoSpriteDraw;
}
