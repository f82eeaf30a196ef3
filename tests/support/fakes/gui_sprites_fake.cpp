#include "tests/support/fakes/gui_sprites_fake.h"

#include "gui/gui_sprites.h"

#include <map>

namespace fake_gui_sprites {
namespace {

std::map<int32_t, TGuiSpriteInfo> sprites;
std::vector<std::string> draws;

bool Info(T3D_Render*, int32_t sprite, TGuiSpriteInfo& info) {
    auto it = sprites.find(sprite);
    if (it == sprites.end())
        return false;
    info = it->second;
    return true;
}

std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

void Draw(T3D_Render*, int32_t scene, int32_t sprite, float x, float y, int32_t alpha) {
    draws.push_back("scene " + std::to_string(scene) + " sprite " + std::to_string(sprite) + " at (" +
                    Number(x) + ", " + Number(y) + ") alpha " + std::to_string(alpha));
}

} // namespace

void Install() {
    sprites.clear();
    draws.clear();
    SetGuiSpriteProcs(Info, Draw);
}

void Uninstall() {
    sprites.clear();
    draws.clear();
    SetGuiSpriteProcs(nullptr, nullptr);
}

void AddSprite(int32_t index, float width, float height, bool hasTexture) {
    sprites[index] = TGuiSpriteInfo{width, height, hasTexture};
}

const std::vector<std::string>& Draws() {
    return draws;
}

void ClearDraws() {
    draws.clear();
}

} // namespace fake_gui_sprites
