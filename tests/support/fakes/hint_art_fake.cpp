#include "tests/support/fakes/hint_art_fake.h"

#include "engine/render_settings.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "render/render_glue.h"
#include "tests/support/recorded_drawing.h"

namespace fake_hint_art {

uint32_t Now = 1000;
std::map<std::string, std::u16string> Texts;

namespace {

std::map<int32_t, std::string> pictures;
std::map<int32_t, std::string> shapes;
int32_t nextSprite = 500;
bool ownRenderer = false;

int32_t Picture(std::string_view name) {
    const int32_t sprite = nextSprite++;
    pictures[sprite] = std::string(name);
    float w = IconSize, h = IconSize;
    if (name == "LittleFrame_line") {
        w = LineLength;
        h = 12;
    } else if (name == "LittleFrame_corner") {
        w = CornerWidth;
        h = CornerHeight;
    } else if (name == "Black.DDS") {
        w = h = 4;
    }
    recorded_drawing::AddSprite(sprite, w, h);
    return sprite;
}

const char* ShapeName(THintPieceShape shape) {
    switch (shape) {
    case THintPieceShape::AsDrawn:
        return "AsDrawn";
    case THintPieceShape::FlipVertical:
        return "FlipVertical";
    case THintPieceShape::FlipHorizontal:
        return "FlipHorizontal";
    case THintPieceShape::FlipBoth:
        return "FlipBoth";
    case THintPieceShape::TurnLeft:
        return "TurnLeft";
    case THintPieceShape::TurnRight:
        return "TurnRight";
    }
    return "?";
}

void Shape(int32_t sprite, THintPieceShape shape, float length, float thickness, uint8_t alpha) {
    std::string text = ShapeName(shape);
    if (length > 0) {
        const bool turned = shape == THintPieceShape::TurnLeft || shape == THintPieceShape::TurnRight;
        recorded_drawing::AddSprite(sprite, turned ? thickness : length, turned ? length : thickness);
        text += " " + std::to_string(static_cast<int>(length)) + "x" +
                std::to_string(static_cast<int>(thickness));
    }
    if (alpha != 255)
        text += " alpha " + std::to_string(alpha);
    shapes[sprite] = text;
}

uint32_t Clock(bool) {
    return Now;
}

std::u16string Text(std::string_view section, std::string_view key) {
    auto it = Texts.find(std::string(section) + "/" + std::string(key));
    if (it != Texts.end())
        return it->second;
    return u"<" + std::u16string(key.begin(), key.end()) + u">";
}

} // namespace

void Install() {
    ResetHintModule();
    ResetHintTexts();
    ResetRenderGlue();
    ResetRenderSettings();
    // A test on a renderer of its own keeps it; others get one on the recording device.
    ownRenderer = recorded_drawing::Render() == nullptr;
    if (ownRenderer)
        recorded_drawing::Install();
    recorded_drawing::AddFont(Font, GlyphAdvance, 0, LineHeight);
    UIFonts[25] = Font;
    GuiWidth = 640;
    GuiHeight = 480;
    pictures.clear();
    shapes.clear();
    Texts.clear();
    nextSprite = 500;
    Now = 1000;
    HintArt = THintArt{Picture, Shape};
    HintClock = Clock;
    InterfaceText = Text;
}

void Uninstall() {
    ResetHintModule();
    ResetHintTexts();
    if (ownRenderer)
        recorded_drawing::Uninstall();
    ownRenderer = false;
    ResetRenderGlue();
    ResetRenderSettings();
}

std::string PictureOf(int32_t sprite) {
    auto it = pictures.find(sprite);
    return it == pictures.end() ? std::string() : it->second;
}

std::string ShapeOf(int32_t sprite) {
    auto it = shapes.find(sprite);
    return it == shapes.end() ? std::string() : it->second;
}

} // namespace fake_hint_art
