#include "tests/support/fakes/gui_drawing_fake.h"

#include "gui/gui_drawing.h"

#include <map>

namespace fake_gui_drawing {
namespace {

std::map<int32_t, TGuiSpriteInfo> sprites;
std::vector<std::string> draws;

struct Font {
    float Advance, Spacing, LineHeight;
};
std::map<int32_t, Font> fonts;

bool TextSize(T3D_Render*, int32_t index, const std::u16string& text, int32_t spacing, bool countSpaces,
              float& width, float& height) {
    auto it = fonts.find(index);
    if (it == fonts.end())
        return false;
    const Font& font = it->second;
    const float gap = spacing == -1000 ? font.Spacing : static_cast<float>(spacing);
    float spaces = 0;
    for (char16_t c : text)
        spaces += c == u' ' ? 1 : 0;
    const float glyphs = static_cast<float>(text.size()) - (countSpaces ? 0 : spaces);
    width = text.empty() ? 0 : glyphs * font.Advance + gap * (static_cast<float>(text.size()) - spaces - 1);
    height = font.LineHeight;
    return true;
}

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
    fonts.clear();
    SetGuiDrawingProcs(Info, Draw, TextSize);
}

void Uninstall() {
    sprites.clear();
    draws.clear();
    fonts.clear();
    SetGuiDrawingProcs(nullptr, nullptr, nullptr);
}

void AddFont(int32_t index, float advance, float spacing, float lineHeight) {
    fonts[index] = Font{advance, spacing, lineHeight};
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

} // namespace fake_gui_drawing
