// The party widget kit's pictures, what it asks of the party screens and its drawing helpers.
#include "game/party/party_widgets.h"

#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/party/tent_window.h"
#include "game/shell/hint_frames.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <map>

namespace {

// Folds a missing renderer and a missing sprite into one nullptr, so the helpers below need a
// single test.
T3D_Sprite* RendererSprite(int32_t index) {
    return MainRender == nullptr ? nullptr : MainRender->Sprite_Get(index);
}

// Keys are plain paths for SharedPicture and "path@WxH" for SharedSizedPicture, so both kinds
// share one map without colliding.
std::map<std::string, int32_t> sharedPictures;
// The pulsing marks' time while a screen paces them (PartyPulseNow).
std::optional<int32_t> pulseTime;

} // namespace

int32_t PartyPicture(std::string_view path) {
    if (MainRender == nullptr)
        return -1;
    return NewImageSprite(WindowsPath + std::string(path), 1);
}

int32_t PartyNewSprite() {
    return MainRender == nullptr ? -1 : NewShaderSprite();
}

int32_t PartyCloneSprite(int32_t sprite) {
    return MainRender == nullptr ? -1 : CloneSprite(sprite);
}

// Don't pass a shared picture here: sharedPictures would keep its index and hand out the deleted
// sprite.
void PartyDeleteSprite(int32_t sprite) {
    if (RendererSprite(sprite) != nullptr)
        MainRender->Sprite_Delete(sprite);
}

void PartySetSpriteSize(int32_t index, float width, float height) {
    if (T3D_Sprite* sprite = RendererSprite(index)) {
        sprite->SetSize(0, width, height);
        sprite->UpdateSize();
    }
}

void PartySetSpriteAlpha(int32_t index, uint8_t alpha) {
    if (T3D_Sprite* sprite = RendererSprite(index))
        sprite->SetAlpha(alpha, -1);
}

void PartyShowTextureOf(int32_t dest, int32_t source, float width, float height) {
    T3D_Sprite* to = RendererSprite(dest);
    const T3D_Sprite* from = RendererSprite(source);
    if (to == nullptr)
        return;
    // A picture whose sides are not powers of two fills only part of its texture: the quad shows that
    // part, as the source sprite does, not the padding beside it.
    const T3D_Texture* texture =
        from != nullptr && from->MainTexture >= 0 ? MainRender->Textures.Get(from->MainTexture) : nullptr;
    // Example: an image 200 wide in a texture 256 wide gives uMax 200/256 = 0.78125. Unknown sizes
    // fall back to the whole texture.
    const float uMax = texture != nullptr && texture->Width > 0 && texture->ImageWidth > 0
                           ? static_cast<float>(texture->ImageWidth) / static_cast<float>(texture->Width)
                           : 1.0f;
    const float vMax = texture != nullptr && texture->Height > 0 && texture->ImageHeight > 0
                           ? static_cast<float>(texture->ImageHeight) / static_cast<float>(texture->Height)
                           : 1.0f;
    // The old quad and texture slots go first, so the same sprite can be refilled with another
    // picture. Without a source texture it keeps a quad with no texture.
    to->Clear();
    to->AddQuad(255, width, height, 0.0f, 0.0f, 0.0f, 0.0f, uMax, vMax);
    to->Textures.clear();
    to->MainTexture = -1;
    if (texture != nullptr)
        to->SetTextureSlot(from->MainTexture, 0, true);
    to->UpdateSize();
}

// On false, width and height are left untouched, so callers must initialise them or test the
// result.
bool PartySpriteSize(int32_t index, float& width, float& height) {
    T3D_Sprite* sprite = RendererSprite(index);
    if (sprite == nullptr)
        return false;
    width = sprite->Width;
    height = sprite->Height;
    return true;
}

void PartyStyleGlyph(int32_t index, int32_t quad, uint8_t alpha, float dy) {
    T3D_Sprite* sprite = RendererSprite(index);
    if (sprite == nullptr || !sprite->ValidQuad(quad))
        return;
    sprite->SetAlpha(alpha, quad);
    // A quad owns four consecutive vertices, so quad 3 starts at vertex 12. The shift starts from
    // the present corner, so repeated calls add up.
    const T3D_SpriteVertex& corner = sprite->Vertices[static_cast<size_t>(4 * quad)];
    sprite->MoveQuad(quad, corner.X, corner.Y + dy);
}

int32_t PartyNow() {
    return GuiClockPeek();
}

// The optional lets a paced time of 0 count as set.
int32_t PartyPulseNow() {
    return pulseTime ? *pulseTime : PartyNow();
}

void SetPartyPulseTime(std::optional<int32_t> time) {
    pulseTime = time;
}

// The building window is asked first, so it wins if both windows report being on top.
TPersonage* PartySelectedPersonage() {
    if (BuildingWindowOnTop())
        return BuildingSelectedPersonage();
    if (TentWindowOnTop())
        return TentCurrentPersonage();
    return nullptr;
}

bool PartyTentOnTop() {
    return TentWindowOnTop();
}

bool PartyBuildingOnTop() {
    return BuildingWindowOnTop();
}

void PartyPlaySound(int32_t slot) {
    if (SoundEnabled && slot > 0)
        Sound_Play(slot, true, false);
}

TGUI_Window* PartyPersonageInfoWindow() {
    return PersonageInfoPopup != nullptr ? PersonageInfoPopup->Window : nullptr;
}

// Alpha 0 appends no command at all, while a negative alpha is passed on to the drawing call.
void PartyDraw(const TGUI_Window* window, int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
    if (window == nullptr || sprite < 0 || alpha == 0)
        return;
    GuiDrawSprite(window->Render, window->Scene, sprite, static_cast<float>(x), static_cast<float>(y), alpha);
}

// HoverStart wins when both times are set. With top 200, 60 after entering gives 200*60/120 = 100,
// and 30 after leaving gives 200 - 50 = 150. The products are 64-bit so they can't overflow, and
// top must not be negative, because the clamp needs its lower bound below its upper one.
int32_t HoverFadeAlpha(const TGUI_Object& region, int32_t top, int32_t now) {
    int64_t alpha = 0;
    if (region.HoverStart >= 0)
        alpha = static_cast<int64_t>(top) * (static_cast<int64_t>(now) - region.HoverStart) / 120;
    else if (region.HoverEnd >= 0)
        alpha = top - static_cast<int64_t>(top) * (static_cast<int64_t>(now) - region.HoverEnd) / 120;
    return static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, top));
}

int32_t SharedPicture(std::string_view path) {
    const std::string key(path);
    auto it = sharedPictures.find(key);
    if (it != sharedPictures.end())
        return it->second;
    const int32_t sprite = PartyPicture(path);
    // A failed load is stored as -1 as well, so it is not tried again until ResetPartyWidgets.
    sharedPictures[key] = sprite;
    return sprite;
}

int32_t SharedSizedPicture(std::string_view path, int32_t width, int32_t height) {
    const std::string key = std::string(path) + "@" + std::to_string(width) + "x" + std::to_string(height);
    auto it = sharedPictures.find(key);
    if (it != sharedPictures.end())
        return it->second;
    // The copy takes the new size, so the shared original keeps its own for its other users.
    const int32_t sprite = PartyCloneSprite(SharedPicture(path));
    if (sprite >= 0)
        PartySetSpriteSize(sprite, static_cast<float>(width), static_cast<float>(height));
    sharedPictures[key] = sprite;
    return sprite;
}

std::u16string PartyText(std::string_view key) {
    return InterfaceText("Texts", key);
}

// Only the indices are dropped; the sprites themselves are not deleted from the renderer.
void ResetPartyWidgets() {
    sharedPictures.clear();
    pulseTime.reset();
}
