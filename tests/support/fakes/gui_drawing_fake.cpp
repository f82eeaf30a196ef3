#include "tests/support/fakes/gui_drawing_fake.h"

#include "gui/gui_drawing.h"

#include <map>

namespace fake_gui_drawing {
namespace {

std::map<int32_t, TGuiSpriteInfo> sprites;
std::map<int32_t, MadeSprite> made;
std::vector<std::string> draws;
int32_t nextMade = FirstMadeSprite;

struct Font {
    float Advance, Spacing, LineHeight;
};
std::map<int32_t, Font> fonts;

bool Measure(int32_t index, const std::u16string& text, int32_t spacing, bool countSpaces, float& width,
             float& height) {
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

bool TextSize(T3D_Render*, int32_t index, const std::u16string& text, int32_t spacing, bool countSpaces,
              float& width, float& height) {
    return Measure(index, text, spacing, countSpaces, width, height);
}

bool Info(T3D_Render*, int32_t sprite, TGuiSpriteInfo& info) {
    if (auto m = made.find(sprite); m != made.end() && m->second.Alive) {
        info = TGuiSpriteInfo{m->second.Width, m->second.Height, true};
        return true;
    }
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

MadeSprite* Live(int32_t sprite) {
    auto it = made.find(sprite);
    return it != made.end() && it->second.Alive ? &it->second : nullptr;
}

int32_t SpriteAdd(T3D_Render*) {
    made[nextMade] = MadeSprite{};
    return nextMade++;
}

void SpriteDelete(T3D_Render*, int32_t sprite) {
    if (MadeSprite* s = Live(sprite))
        s->Alive = false;
}

void SpriteClear(T3D_Render*, int32_t sprite) {
    if (MadeSprite* s = Live(sprite)) {
        s->Text.clear();
        s->Width = s->Height = 0;
    }
}

void SpriteSetBlend(T3D_Render*, int32_t sprite, int32_t source, int32_t dest) {
    if (MadeSprite* s = Live(sprite)) {
        if (source >= 0)
            s->SourceBlend = source;
        if (dest >= 0)
            s->DestBlend = dest;
    }
}

void SpriteScale(T3D_Render*, int32_t sprite, float fx, float fy) {
    if (MadeSprite* s = Live(sprite)) {
        s->Width *= fx;
        s->Height *= fy;
    }
}

void SpriteSetSize(T3D_Render*, int32_t sprite, float width, float height) {
    if (MadeSprite* s = Live(sprite)) {
        s->Width = width;
        s->Height = height;
    } else if (auto it = sprites.find(sprite); it != sprites.end()) {
        it->second.Width = width;
        it->second.Height = height;
    }
}

void SpriteSetColor(T3D_Render*, int32_t sprite, uint32_t rgb) {
    if (MadeSprite* s = Live(sprite))
        s->QuadColor = rgb;
}

void Print(T3D_Render*, int32_t font, const std::u16string& text, int32_t sprite, int32_t spacing,
           uint32_t color) {
    MadeSprite* s = Live(sprite);
    if (s == nullptr || fonts.count(font) == 0)
        return;
    s->Text = text;
    s->Font = font;
    s->Spacing = spacing;
    s->PrintColor = color;
    s->QuadColor = 0;
    ++s->Prints;
    Measure(font, text, spacing, true, s->Width, s->Height);
    if (text.empty())
        s->Height = 0;
}

bool FontInfo(T3D_Render*, int32_t index, int32_t& spacing, int32_t& lineHeight) {
    auto it = fonts.find(index);
    if (it == fonts.end())
        return false;
    spacing = static_cast<int32_t>(it->second.Spacing);
    lineHeight = static_cast<int32_t>(it->second.LineHeight);
    return true;
}

int32_t GlyphAdvance(T3D_Render*, int32_t index, char16_t c) {
    auto it = fonts.find(index);
    if (it == fonts.end() || c == 0 || c > 255)
        return 0;
    return static_cast<int32_t>(it->second.Advance);
}

void PushClip(T3D_Render*, int32_t scene, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    draws.push_back("scene " + std::to_string(scene) + " clip (" + std::to_string(left) + ", " +
                    std::to_string(top) + ", " + std::to_string(right) + ", " + std::to_string(bottom) + ")");
}

void PopClip(T3D_Render*, int32_t scene) {
    draws.push_back("scene " + std::to_string(scene) + " pop clip");
}

void Reset() {
    sprites.clear();
    made.clear();
    draws.clear();
    fonts.clear();
    nextMade = FirstMadeSprite;
}

} // namespace

void Install() {
    Reset();
    SetGuiDrawingProcs(Info, Draw, TextSize);
    TGuiTextProcs procs;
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
    procs.PushClip = PushClip;
    procs.PopClip = PopClip;
    SetGuiTextProcs(procs);
}

void Uninstall() {
    Reset();
    SetGuiDrawingProcs(nullptr, nullptr, nullptr);
    SetGuiTextProcs(TGuiTextProcs{});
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

const MadeSprite* Made(int32_t sprite) {
    auto it = made.find(sprite);
    return it != made.end() ? &it->second : nullptr;
}

int32_t MadeCount() {
    return static_cast<int32_t>(made.size());
}

} // namespace fake_gui_drawing
