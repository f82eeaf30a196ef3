#include "gui/gui_render_link.h"

#include "gui/gui_drawing.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/sprite.h"

namespace {

bool RendererSpriteInfo(T3D_Render* render, int32_t sprite, TGuiSpriteInfo& info) {
    const T3D_Sprite* s = render ? render->Sprite_Get(sprite) : nullptr;
    if (!s)
        return false;
    info.Width = s->Width;
    info.Height = s->Height;
    info.HasTexture = s->MainTexture >= 0;
    return true;
}

void RendererDrawSprite(T3D_Render* render, int32_t scene, int32_t sprite, float x, float y, int32_t alpha) {
    if (render)
        render->Scene_DrawSprite(scene, sprite, x, y, alpha);
}

bool RendererTextSize(T3D_Render* render, int32_t font, const std::u16string& text, int32_t spacing,
                      bool countSpaces, float& width, float& height) {
    const T3D_Font* f = render ? render->Font_Get(font) : nullptr;
    if (!f)
        return false;
    int32_t w = 0, h = 0;
    f->TextWidth(text, w, h, spacing, countSpaces);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

} // namespace

void InstallRendererGuiDrawing() {
    SetGuiDrawingProcs(RendererSpriteInfo, RendererDrawSprite, RendererTextSize);
}

void RemoveRendererGuiDrawing() {
    SetGuiDrawingProcs(nullptr, nullptr, nullptr);
}
