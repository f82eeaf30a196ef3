// The toolkit's drawing on the renderer's own sprite and font tables and its scenes' 2D lists.
#include "gui/gui_drawing.h"

#include "engine/records.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/sprite.h"

// The toolkit's blend factor numbers are the render-state word's, for the source and the destination.
static_assert(GuiBlendOne == FieldValue(TSourceBlend::One) && GuiBlendOne == FieldValue(TDestBlend::One));
// Blend numbers are written into the state word without translation, so a change in the enums has
// to stop the build here.
static_assert(GuiBlendZero == FieldValue(TSourceBlend::Zero) && GuiBlendZero == FieldValue(TDestBlend::Zero));
// The same number means source alpha in the source field and inverse source alpha in the
// destination field, so giving it for both is ordinary transparency.
static_assert(GuiBlendAlpha == FieldValue(TSourceBlend::SourceAlpha) &&
              GuiBlendAlpha == FieldValue(TDestBlend::InverseSourceAlpha));

namespace {

// A widget kept in module state may be freed after its renderer: then it leaves the renderer alone.
T3D_Render* Live(T3D_Render* render) {
    // The pointer is passed to IsLive before anything here reads through it. Null comes out as
    // null.
    return T3D_Render::IsLive(render) ? render : nullptr;
}

// One test covers a dead renderer, a negative index and a sprite that does not exist, so callers
// only compare with null. The sprite is looked up anew in each call and no pointer is kept.
T3D_Sprite* SpriteOf(T3D_Render* render, int32_t index) {
    render = Live(render);
    return render != nullptr && index >= 0 ? render->Sprite_Get(index) : nullptr;
}

T3D_Font* FontOf(T3D_Render* render, int32_t index) {
    render = Live(render);
    return render != nullptr && index >= 0 ? render->Font_Get(index) : nullptr;
}

void SetField(T3D_Sprite& sprite, uint64_t field, uint64_t value) {
    sprite.SetState(StateMask{field}, StateValue{value});
}

} // namespace

// On false, info is left as the caller had it. HasTexture lets a caller tell a sprite with a size
// but no main texture from one with an image.
bool GuiSpriteInfo(T3D_Render* render, int32_t index, TGuiSpriteInfo& info) {
    const T3D_Sprite* sprite = SpriteOf(render, index);
    if (sprite == nullptr)
        return false;
    info.Width = sprite->Width;
    info.Height = sprite->Height;
    info.HasTexture = sprite->MainTexture >= 0;
    return true;
}

void GuiDrawSprite(T3D_Render* render, int32_t scene, int32_t sprite, float x, float y, int32_t alpha) {
    if (T3D_Render* r = Live(render))
        r->Scene_DrawSprite(scene, sprite, x, y, alpha);
}

// The font measures in whole pixels and the result is handed on as floats. Without the font both
// outputs keep their old values.
bool GuiTextSize(T3D_Render* render, int32_t index, const std::u16string& text, int32_t spacing,
                 bool countSpaces, float& width, float& height) {
    const T3D_Font* font = FontOf(render, index);
    if (font == nullptr)
        return false;
    int32_t w = 0;
    int32_t h = 0;
    font->TextWidth(text, w, h, spacing, countSpaces);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

// A missing sprite counts as 0 wide, so callers can add up widths without testing first.
int32_t GuiSpriteWidth(T3D_Render* render, int32_t sprite) {
    TGuiSpriteInfo info;
    return GuiSpriteInfo(render, sprite, info) ? static_cast<int32_t>(RoundToInt64(info.Width)) : 0;
}

int32_t GuiSpriteHeight(T3D_Render* render, int32_t sprite) {
    TGuiSpriteInfo info;
    return GuiSpriteInfo(render, sprite, info) ? static_cast<int32_t>(RoundToInt64(info.Height)) : 0;
}

// Returns -1 without a live renderer, and the other sprite functions here accept that index and do
// nothing. The caller owns the new sprite and frees it with GuiSpriteDelete.
int32_t GuiSpriteAdd(T3D_Render* render) {
    render = Live(render);
    if (render == nullptr)
        return -1;
    const int32_t index = render->Sprite_Add(0.0f, 0.0f);
    T3D_Sprite* sprite = render->Sprite_Get(index);
    // Cleared first, so that clearing cannot undo the states set below. The source blend factor is
    // not set here; GuiSpriteSetBlend does that.
    sprite->Clear();
    SetField(*sprite, RenderStateField::Filter(0), FieldValue(TTextureFilter::Point));
    SetField(*sprite, RenderStateField::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
    SetField(*sprite, RenderStateField::DestBlend, GuiBlendAlpha);
    SetField(*sprite, RenderStateField::Cull, FieldValue(TCullMode::Clockwise));
    return index;
}

void GuiSpriteDelete(T3D_Render* render, int32_t index) {
    // A sprite found here also proves that the renderer is alive, so the caller's pointer can be
    // used directly.
    if (SpriteOf(render, index) != nullptr)
        render->Sprite_Delete(index);
}

void GuiSpriteClear(T3D_Render* render, int32_t index) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->Clear();
}

// A negative factor leaves its side alone: source -1 with destination GuiBlendOne changes only the
// destination.
void GuiSpriteSetBlend(T3D_Render* render, int32_t index, int32_t source, int32_t dest) {
    T3D_Sprite* sprite = SpriteOf(render, index);
    if (sprite == nullptr)
        return;
    if (source >= 0)
        SetField(*sprite, RenderStateField::SourceBlend, static_cast<uint64_t>(source));
    if (dest >= 0)
        SetField(*sprite, RenderStateField::DestBlend, static_cast<uint64_t>(dest));
}

void GuiSpriteScale(T3D_Render* render, int32_t index, float fx, float fy) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->ScaleQuad(0, fx, fy);
}

void GuiSpriteSetSize(T3D_Render* render, int32_t index, float width, float height) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->SetSize(-1, width, height);
}

void GuiSpriteSetColor(T3D_Render* render, int32_t index, uint32_t rgb) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->SetColor(rgb, -1);
}

// The text is printed into the sprite and appears on screen only when that sprite is drawn. If the
// font or the sprite is missing, the sprite keeps what it held.
void GuiPrint(T3D_Render* render, int32_t fontIndex, const std::u16string& text, int32_t sprite,
              int32_t spacing, uint32_t color) {
    const T3D_Font* font = FontOf(render, fontIndex);
    if (font != nullptr && SpriteOf(render, sprite) != nullptr)
        font->Print(text, sprite, spacing, color);
}

// The outputs are written only when the font exists, so a caller may preset defaults.
bool GuiFontInfo(T3D_Render* render, int32_t index, int32_t& spacing, int32_t& lineHeight) {
    const T3D_Font* font = FontOf(render, index);
    if (font == nullptr)
        return false;
    spacing = font->Spacing;
    lineHeight = font->LineHeight;
    return true;
}

int32_t GuiGlyphAdvance(T3D_Render* render, int32_t index, char16_t c) {
    const T3D_Font* font = FontOf(render, index);
    return font != nullptr ? font->Advance(c) : 0;
}

// The rectangle is given by its edges, not its size: x 10 and width 100 are passed as 10 and 110.
// Pair each push with a GuiPopClip on the same scene, or later drawing stays clipped.
void GuiPushClip(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
    if (T3D_Render* r = Live(render))
        r->Scene_PushClip(scene, left, top, right, bottom, true);
}

void GuiPopClip(T3D_Render* render, int32_t scene) {
    if (T3D_Render* r = Live(render))
        r->Scene_PopClip(scene);
}

// Needs both the scene and a pass of that name in it; otherwise it returns false and leaves the
// outputs alone.
bool GuiPassSize(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width,
                 int32_t& height) {
    render = Live(render);
    const T3D_Scene* s = render != nullptr && scene >= 0 ? render->Scene_Get(scene) : nullptr;
    const T3D_RenderPass* p = s != nullptr ? s->FindPass(pass) : nullptr;
    if (p == nullptr)
        return false;
    // The pass's own size counts only when both sides are positive. A pass of 512 by 0 gets the
    // renderer's width and height, never a mix of the two.
    const bool own = p->Width > 0 && p->Height > 0;
    width = own ? p->Width : render->Width;
    height = own ? p->Height : render->Height;
    return true;
}
