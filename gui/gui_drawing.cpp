#include "gui/gui_drawing.h"

#include "engine/records.h"
#include "render/render_device.h"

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

// ---- Text procedures ----

namespace {

int32_t NoSpriteAdd(T3D_Render*) {
    return -1;
}
void NoSpriteOp(T3D_Render*, int32_t) {}
void NoSpriteBlend(T3D_Render*, int32_t, int32_t, int32_t) {}
void NoSpriteScale(T3D_Render*, int32_t, float, float) {}
void NoSpriteColor(T3D_Render*, int32_t, uint32_t) {}
void NoPrint(T3D_Render*, int32_t, const std::u16string&, int32_t, int32_t, uint32_t) {}
bool NoFontInfo(T3D_Render*, int32_t, int32_t&, int32_t&) {
    return false;
}
int32_t NoGlyphAdvance(T3D_Render*, int32_t, char16_t) {
    return 0;
}
void NoPushClip(T3D_Render*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
bool DeviceSize(T3D_Render* render, int32_t, const std::string&, int32_t& width, int32_t& height) {
    if (render == nullptr)
        return false;
    width = render->Width;
    height = render->Height;
    return true;
}

TGuiTextProcs WithDefaults(const TGuiTextProcs& p) {
    TGuiTextProcs r = p;
    r.SpriteAdd = p.SpriteAdd ? p.SpriteAdd : NoSpriteAdd;
    r.SpriteDelete = p.SpriteDelete ? p.SpriteDelete : NoSpriteOp;
    r.SpriteClear = p.SpriteClear ? p.SpriteClear : NoSpriteOp;
    r.SpriteSetBlend = p.SpriteSetBlend ? p.SpriteSetBlend : NoSpriteBlend;
    r.SpriteScale = p.SpriteScale ? p.SpriteScale : NoSpriteScale;
    r.SpriteSetSize = p.SpriteSetSize ? p.SpriteSetSize : NoSpriteScale;
    r.SpriteSetColor = p.SpriteSetColor ? p.SpriteSetColor : NoSpriteColor;
    r.Print = p.Print ? p.Print : NoPrint;
    r.FontInfo = p.FontInfo ? p.FontInfo : NoFontInfo;
    r.GlyphAdvance = p.GlyphAdvance ? p.GlyphAdvance : NoGlyphAdvance;
    r.PushClip = p.PushClip ? p.PushClip : NoPushClip;
    r.PopClip = p.PopClip ? p.PopClip : NoSpriteOp;
    r.PassSize = p.PassSize ? p.PassSize : DeviceSize;
    return r;
}

TGuiTextProcs textProcs = WithDefaults(TGuiTextProcs{});

} // namespace

void SetGuiTextProcs(const TGuiTextProcs& procs) {
    textProcs = WithDefaults(procs);
}

const TGuiTextProcs& GetGuiTextProcs() {
    return textProcs;
}

int32_t GuiSpriteAdd(T3D_Render* render) {
    return textProcs.SpriteAdd(render);
}

void GuiSpriteDelete(T3D_Render* render, int32_t sprite) {
    textProcs.SpriteDelete(render, sprite);
}

void GuiSpriteClear(T3D_Render* render, int32_t sprite) {
    textProcs.SpriteClear(render, sprite);
}

void GuiSpriteSetBlend(T3D_Render* render, int32_t sprite, int32_t source, int32_t dest) {
    textProcs.SpriteSetBlend(render, sprite, source, dest);
}

void GuiSpriteScale(T3D_Render* render, int32_t sprite, float fx, float fy) {
    textProcs.SpriteScale(render, sprite, fx, fy);
}

void GuiSpriteSetSize(T3D_Render* render, int32_t sprite, float width, float height) {
    textProcs.SpriteSetSize(render, sprite, width, height);
}

void GuiSpriteSetColor(T3D_Render* render, int32_t sprite, uint32_t rgb) {
    textProcs.SpriteSetColor(render, sprite, rgb);
}

void GuiPrint(T3D_Render* render, int32_t font, const std::u16string& text, int32_t sprite, int32_t spacing,
              uint32_t color) {
    textProcs.Print(render, font, text, sprite, spacing, color);
}

bool GuiFontInfo(T3D_Render* render, int32_t font, int32_t& spacing, int32_t& lineHeight) {
    return textProcs.FontInfo(render, font, spacing, lineHeight);
}

int32_t GuiGlyphAdvance(T3D_Render* render, int32_t font, char16_t c) {
    return textProcs.GlyphAdvance(render, font, c);
}

void GuiPushClip(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
    textProcs.PushClip(render, scene, left, top, right, bottom);
}

void GuiPopClip(T3D_Render* render, int32_t scene) {
    textProcs.PopClip(render, scene);
}

bool GuiPassSize(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width,
                 int32_t& height) {
    return textProcs.PassSize(render, scene, pass, width, height);
}
