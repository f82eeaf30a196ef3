// The toolkit's drawing procedures on the renderer's own sprite and font tables and its scenes' 2D lists.
#include "gui/gui_render_link.h"

#include "gui/gui_drawing.h"
#include "render/font.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/sprite.h"

namespace {

// Stops a null renderer and a negative index here, so -1 can stand for no sprite; larger indices
// are left to Sprite_Get to judge.
T3D_Sprite* SpriteOf(T3D_Render* render, int32_t index) {
    return render != nullptr && index >= 0 ? render->Sprite_Get(index) : nullptr;
}

// Same rule as SpriteOf, for the font table.
T3D_Font* FontOf(T3D_Render* render, int32_t index) {
    return render != nullptr && index >= 0 ? render->Font_Get(index) : nullptr;
}

// On false, info is left unwritten, so callers must test the result before reading it.
bool SpriteInfo(T3D_Render* render, int32_t index, TGuiSpriteInfo& info) {
    const T3D_Sprite* sprite = SpriteOf(render, index);
    if (sprite == nullptr)
        return false;
    info.Width = sprite->Width;
    info.Height = sprite->Height;
    // Texture index 0 counts as set; a negative one means no texture.
    info.HasTexture = sprite->MainTexture >= 0;
    return true;
}

// TextWidth measures in whole units, which are widened to the floats the toolkit expects. Without
// a font both outputs stay as they were.
bool TextSize(T3D_Render* render, int32_t index, const std::u16string& text, int32_t spacing,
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

// The value is passed on unshifted, so callers hand over one already in its place in the state
// word, as SpriteAdd does for the alpha mode.
void SetField(T3D_Sprite& sprite, uint64_t field, uint64_t value) {
    sprite.SetState(StateMask{field}, StateValue{value});
}

// Returns -1 without a renderer, which the other procedures here accept as no sprite. The caller
// keeps the index and gives it back through SpriteDelete.
int32_t SpriteAdd(T3D_Render* render) {
    if (render == nullptr)
        return -1;
    const int32_t index = render->Sprite_Add(0.0f, 0.0f);
    T3D_Sprite* sprite = render->Sprite_Get(index);
    sprite->Clear();
    SetField(*sprite, RenderStateField::Filter(0), 0);
    SetField(*sprite, RenderStateField::AlphaMode, uint64_t{1} << RenderStateField::AlphaModeShift);
    SetField(*sprite, RenderStateField::DestBlend, GuiBlendAlpha);
    SetField(*sprite, RenderStateField::Cull, 0x4);
    return index;
}

// The lookup comes first so that deleting -1, or an index without a sprite, does nothing.
void SpriteDelete(T3D_Render* render, int32_t index) {
    if (SpriteOf(render, index) != nullptr)
        render->Sprite_Delete(index);
}

void SpriteClear(T3D_Render* render, int32_t index) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->Clear();
}

// The two factors are independent: a negative one leaves that field alone, so a caller can change
// the source factor and keep the destination factor set by SpriteAdd.
void SpriteSetBlend(T3D_Render* render, int32_t index, int32_t source, int32_t dest) {
    T3D_Sprite* sprite = SpriteOf(render, index);
    if (sprite == nullptr)
        return;
    if (source >= 0)
        SetField(*sprite, RenderStateField::SourceBlend, static_cast<uint64_t>(source));
    if (dest >= 0)
        SetField(*sprite, RenderStateField::DestBlend, static_cast<uint64_t>(dest));
}

void SpriteScale(T3D_Render* render, int32_t index, float fx, float fy) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->ScaleQuad(0, fx, fy);
}

void SpriteSetSize(T3D_Render* render, int32_t index, float width, float height) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->SetSize(-1, width, height);
}

void SpriteSetColor(T3D_Render* render, int32_t index, uint32_t rgb) {
    if (T3D_Sprite* sprite = SpriteOf(render, index))
        sprite->SetColor(rgb, -1);
}

// The font receives the target's index rather than its pointer, so the sprite is looked up here
// first and nothing is printed when either is absent.
void Print(T3D_Render* render, int32_t fontIndex, const std::u16string& text, int32_t sprite, int32_t spacing,
           uint32_t color) {
    const T3D_Font* font = FontOf(render, fontIndex);
    if (font != nullptr && SpriteOf(render, sprite) != nullptr)
        font->Print(text, sprite, spacing, color);
}

// On false the outputs are untouched; callers that set them to 0 beforehand keep 0.
bool FontInfo(T3D_Render* render, int32_t index, int32_t& spacing, int32_t& lineHeight) {
    const T3D_Font* font = FontOf(render, index);
    if (font == nullptr)
        return false;
    spacing = font->Spacing;
    lineHeight = font->LineHeight;
    return true;
}

// A missing font gives 0, so text measured by advances is then only as wide as its intervals.
int32_t GlyphAdvance(T3D_Render* render, int32_t index, char16_t c) {
    const T3D_Font* font = FontOf(render, index);
    return font != nullptr ? font->Advance(c) : 0;
}

// Only the renderer is checked; scene and sprite indices go through as they are. The particle
// systems draw through this procedure too.
void SceneDrawSprite(T3D_Render* render, int32_t scene, int32_t sprite, float x, float y, int32_t alpha) {
    if (render != nullptr)
        render->Scene_DrawSprite(scene, sprite, x, y, alpha);
}

// Takes edges, not a width and height. Each push needs a matching ScenePopClip on the same scene.
void ScenePushClip(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
    if (render != nullptr)
        render->Scene_PushClip(scene, left, top, right, bottom, true);
}

void ScenePopClip(T3D_Render* render, int32_t scene) {
    if (render != nullptr)
        render->Scene_PopClip(scene);
}

// The size of the scene's pass of that name; a pass of size 0 takes the device's size.
bool ScenePassSize(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width,
                   int32_t& height) {
    // Each lookup depends on the one before, so a missing renderer, scene or pass ends in the same
    // false, with width and height unwritten.
    const T3D_Scene* s = render != nullptr && scene >= 0 ? render->Scene_Get(scene) : nullptr;
    const T3D_RenderPass* p = s != nullptr ? s->FindPass(pass) : nullptr;
    if (p == nullptr)
        return false;
    // Both sides must be positive for the pass's own size to count: a pass of 256 by 0 takes width
    // and height from the device, never a mix.
    const bool own = p->Width > 0 && p->Height > 0;
    width = own ? p->Width : render->Width;
    height = own ? p->Height : render->Height;
    return true;
}

} // namespace

// Passes the current GuiDrawSprite back in and edits a copy of the current text procedures, so the
// drawing, clipping and pass size entries of InstallRendererSceneDrawing survive. The two installs
// can therefore run in either order.
void InstallRendererGuiDrawing() {
    SetGuiDrawingProcs(SpriteInfo, GuiDrawSprite, TextSize);
    TGuiTextProcs procs = GetGuiTextProcs();
    procs.SpriteAdd = SpriteAdd;
    procs.SpriteDelete = SpriteDelete;
    procs.SpriteClear = SpriteClear;
    procs.SpriteSetBlend = SpriteSetBlend;
    procs.SpriteScale = SpriteScale;
    procs.SpriteSetSize = SpriteSetSize;
    procs.SpriteSetColor = SpriteSetColor;
    procs.Print = Print;
    procs.FontInfo = FontInfo;
    procs.GlyphAdvance = GlyphAdvance;
    SetGuiTextProcs(procs);
}

// Mirror of the install above: sprite information and text measuring are handed back unchanged,
// and only the entries that need a scene are replaced.
void InstallRendererSceneDrawing() {
    SetGuiDrawingProcs(GuiSpriteInfo, SceneDrawSprite, GuiTextSize);
    TGuiTextProcs procs = GetGuiTextProcs();
    procs.PushClip = ScenePushClip;
    procs.PopClip = ScenePopClip;
    procs.PassSize = ScenePassSize;
    SetGuiTextProcs(procs);
    SetParticleDrawProc(SceneDrawSprite);
}

// Undoes both installs at once, since a fresh TGuiTextProcs also drops the entries that each of
// them added to the other's copy.
void RemoveRendererGuiDrawing() {
    SetGuiDrawingProcs(nullptr, nullptr, nullptr);
    SetGuiTextProcs(TGuiTextProcs{});
    SetParticleDrawProc(nullptr);
}
