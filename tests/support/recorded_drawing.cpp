/*
 * Creates a renderer on a recording backend, or borrows the test's own, and reads back what was
 * drawn on it. Install or Attach sets the shared renderer pointer that the other functions work on
 * until Uninstall drops it. AddFont gives each glyph texture coordinates that encode its character
 * and font, and Text and Font decode them from a sprite's quads. Draws reads the commands still
 * queued in the scenes, while DrawnSprites compares vertices left by rendering, so
 * ForgetDrawnSprites has to run before the frame under test.
 */
#include "tests/support/recorded_drawing.h"

#include "engine/support_folders.h"
#include "gui/gui_drawing.h"
#include "platform/d3d9/recording_device.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/font_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace recorded_drawing {
namespace {

T3D_Render* render = nullptr;
bool owned = false;
std::unique_ptr<TempDir> fontFolder;
int32_t spriteTexture = -1;
// Install set the shader folder, which Uninstall empties again.
bool ownShaders = false;

// Glyph c of the font at index f takes the texture rectangle (c, f + 1) to (c + 1, f + 2) in 256ths, so
// that a printed quad names its character and font. Spaces print as quads without texture coordinates.
constexpr float Step = 1.0f / 256.0f;

// std::to_string writes six decimals; the zeros after the last other character go, then a bare
// point. 12.500000 becomes "12.5", and 100.000000 becomes "100." and then "100", because the point
// shields the zeros before it.
std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// A missing sprite gives 0, which a caller cannot tell from a field that holds 0.
uint64_t Field(int32_t sprite, uint64_t mask, int shift) {
    const T3D_Sprite* s = Sprite(sprite);
    return s != nullptr ? (s->States.Value & mask) >> shift : 0;
}

// Counts the zero bits below the mask's lowest set bit: 0x30 gives 4. The test for 0 keeps an
// empty mask from looping forever.
int Shift(uint64_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The interface's text sprites take their shaders from the shader folder, as in the game: without one
// set, the source tree's.
void UseSampleShaders() {
    ownShaders = ShadersPath.empty();
    if (ownShaders)
        ShadersPath = std::string(VELMORA_TEST_SOURCE) + "/../data/Interface/Shaders/";
}

} // namespace

void Install(int32_t width, int32_t height) {
    d3d9::InstallRecordingBackend();
    render = T3D_Render::Create();
    // Only the address matters: it serves as a window handle that is not null and stays valid for
    // the whole program.
    static int deviceWindow;
    render->InitDevice(reinterpret_cast<win32::HWND>(&deviceWindow), width, height, false, 1, 0,
                       d3d9::D3DFMT_D24S8);
    render->Scene_Add("2D");
    MainRender = render;
    owned = true;
    UseSampleShaders();
}

// Leaves MainRender and the backend as the caller set them; owned = false keeps Uninstall from
// destroying the renderer.
void Attach(T3D_Render* r) {
    render = r;
    owned = false;
    UseSampleShaders();
}

void Uninstall() {
    if (owned) {
        render->Destroy();
        // A test may have put another renderer in MainRender, which then stays.
        if (MainRender == render)
            MainRender = nullptr;
        d3d9::UninstallRecordingBackend();
    }
    if (ownShaders)
        ShadersPath.clear();
    ownShaders = false;
    render = nullptr;
    owned = false;
    // The texture index belongs to the renderer just dropped; -1 makes AddSprite create a new one
    // on the next.
    spriteTexture = -1;
    fontFolder.reset();
}

T3D_Render* Render() {
    return render;
}

void AddScenes(int32_t last) {
    while (render->Scene_Get(last) == nullptr)
        render->Scene_Add("2D " + std::to_string(last));
}

void AddSprite(int32_t index, float width, float height, bool hasTexture) {
    T3D_Sprite* sprite = render->Sprite_Get(index);
    if (sprite != nullptr) {
        sprite->Clear();
        sprite->AddQuad(255, width, height, 0, 0, 0, 0, 1, 1);
        sprite->UpdateSize();
    } else {
        // Slots handed out below the index are held until the loop ends, because one freed at once
        // could be handed out again. With 0 to 2 taken and index 5, the loop holds 3 and 4, gets
        // 5, then frees 3 and 4. A number above the index also ends the loop and fails the test.
        std::vector<int32_t> free;
        int32_t made = render->Sprite_Add(width, height);
        while (made < index) {
            free.push_back(made);
            made = render->Sprite_Add(width, height);
        }
        for (int32_t slot : free)
            render->Sprite_Delete(slot);
        if (made != index) {
            ADD_FAILURE() << "sprite slot " << index << " is taken";
            return;
        }
        sprite = render->Sprite_Get(index);
    }
    if (hasTexture) {
        // One small texture, made on first use, serves all sprites that ask for one.
        if (spriteTexture < 0)
            spriteTexture =
                render->Texture_CreateTarget(0, 4, 4, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
        sprite->SetTextureSlot(spriteTexture, 0, true);
    }
}

void AddFont(int32_t index, int32_t advance, int32_t spacing, int32_t lineHeight) {
    // Font 0 is loaded from real files once, as the source that further fonts are cloned from.
    if (render->Font_Get(0) == nullptr) {
        fontFolder = std::make_unique<TempDir>();
        fontFolder->Write("Fonts/Sheet.tga", WriteGlyphSheet(GlyphSheetFixture{64, 8, {5}}));
        ASSERT_EQ(render->Font_Load(fontFolder->Write("Fonts/Base.ini", FontDescription("Sheet.tga", "A"))),
                  0);
    }
    while (render->Font_Get(index) == nullptr)
        render->Font_Clone(0);
    T3D_Font* font = render->Font_Get(index);
    std::vector<int32_t> advances(256, advance);
    advances[0] = 0;
    T3D_GlyphTable glyphs(256);
    for (size_t c = 0; c < glyphs.size(); ++c) {
        // Character 'A' (65) in font 7 starts at U = 65/256 and V = 8/256. The + 1 on the index
        // keeps V above 0 even in font 0, so a glyph is never mistaken for a space. Corners 0 to 3
        // run left top, right top, right bottom, left bottom.
        const float left = static_cast<float>(c) * Step;
        const float top = static_cast<float>(index + 1) * Step;
        glyphs[c][0].U = glyphs[c][3].U = left;
        glyphs[c][1].U = glyphs[c][2].U = left + Step;
        glyphs[c][0].V = glyphs[c][1].V = top;
        glyphs[c][2].V = glyphs[c][3].V = top + Step;
    }
    // Whole new tables are assigned instead of editing the old ones, so a font still sharing those
    // keeps its measures.
    font->Advances = std::make_shared<const std::vector<int32_t>>(std::move(advances));
    font->Glyphs = std::make_shared<const T3D_GlyphTable>(std::move(glyphs));
    font->Spacing = spacing;
    font->LineHeight = lineHeight;
}

// The returned list is one static object that the next call refills, so copy it to compare two
// moments. The walk stops at the first scene index that does not exist.
const std::vector<std::string>& Draws() {
    static std::vector<std::string> draws;
    draws.clear();
    for (int32_t index = 0; render != nullptr && render->Scene_Get(index) != nullptr; ++index) {
        const T3D_Scene& scene = *render->Scene_Get(index);
        const std::string name = "scene " + std::to_string(index);
        for (int32_t i = 0; i < scene.CommandCount; ++i) {
            const T3D_2DCommand& c = scene.Commands[static_cast<size_t>(i)];
            // A sprite command carries the sprite's index in Left and its alpha in Top; other
            // kinds are printed as a clip rectangle.
            if (c.Kind == COMMAND_SPRITE)
                draws.push_back(name + " sprite " + std::to_string(c.Left) + " at (" + Number(c.X) + ", " +
                                Number(c.Y) + ") alpha " + std::to_string(c.Top));
            else
                draws.push_back(name + " clip (" + std::to_string(c.Left) + ", " + std::to_string(c.Top) +
                                ", " + std::to_string(c.Right) + ", " + std::to_string(c.Bottom) + ")");
        }
    }
    return draws;
}

void ClearDraws() {
    // Only the count is set to 0; readers must stop at CommandCount, as Draws does, and not at the
    // size of Commands.
    for (int32_t index = 0; render != nullptr && render->Scene_Get(index) != nullptr; ++index)
        render->Scene_Get(index)->CommandCount = 0;
}

void ForgetDrawnSprites() {
    for (int32_t index = 0; render != nullptr && index < render->Sprites.Count(); ++index)
        if (T3D_Sprite* sprite = render->Sprite_Get(index))
            sprite->DrawVertices.clear();
}

// The result is in sprite index order, not drawing order, and only Kind, Left, X and Y are filled;
// the alpha in Top stays 0.
std::vector<T3D_2DCommand> DrawnSprites() {
    std::vector<T3D_2DCommand> drawn;
    for (int32_t index = 0; render != nullptr && index < render->Sprites.Count(); ++index) {
        const T3D_Sprite* sprite = render->Sprite_Get(index);
        if (sprite == nullptr || sprite->DrawVertices.empty() || sprite->Vertices.empty())
            continue;
        // A pass draws the vertices moved by (x - 0.5, y - 0.5).
        T3D_2DCommand c{};
        c.Kind = COMMAND_SPRITE;
        c.Left = index;
        // With the first vertex at 0 and drawn at 99.5, this gives 99.5 - 0 + 0.5 = 100.
        c.X = sprite->DrawVertices[0].X - sprite->Vertices[0].X + 0.5f;
        c.Y = sprite->DrawVertices[0].Y - sprite->Vertices[0].Y + 0.5f;
        drawn.push_back(c);
    }
    return drawn;
}

const T3D_Sprite* Sprite(int32_t sprite) {
    return render != nullptr && sprite >= 0 ? render->Sprite_Get(sprite) : nullptr;
}

std::u16string Text(int32_t sprite) {
    std::u16string text;
    const T3D_Sprite* s = Sprite(sprite);
    if (s == nullptr)
        return text;
    for (int32_t quad = 0; quad < s->QuadCount(); ++quad) {
        const T3D_SpriteVertex& corner = s->Vertices[static_cast<size_t>(4 * quad)];
        // Both coordinates must be 0: the glyph of code 0 also has U = 0, but its V is above 0.
        if (corner.U == 0.0f && corner.V == 0.0f)
            text += u' ';
        else
            text += static_cast<char16_t>(std::lround(corner.U / Step));
    }
    return text;
}

// An empty text matches the first sprite without quads.
int32_t SpriteShowing(const std::u16string& text) {
    for (int32_t sprite = 0; render != nullptr && sprite < render->Sprites.Count(); ++sprite)
        if (Sprite(sprite) != nullptr && Text(sprite) == text)
            return sprite;
    return -1;
}

int32_t Font(int32_t sprite) {
    const T3D_Sprite* s = Sprite(sprite);
    if (s == nullptr)
        return -1;
    for (int32_t quad = 0; quad < s->QuadCount(); ++quad) {
        const T3D_SpriteVertex& corner = s->Vertices[static_cast<size_t>(4 * quad)];
        // Spaces carry no font, so the first other quad decides: V = 8/256 gives 8 - 1 = 7. A text
        // of spaces alone gives -1.
        if (corner.V != 0.0f)
            return static_cast<int32_t>(std::lround(corner.V / Step)) - 1;
    }
    return -1;
}

uint32_t Color(int32_t sprite) {
    const T3D_Sprite* s = Sprite(sprite);
    return s != nullptr && !s->Vertices.empty() ? s->Vertices[0].Color : 0;
}

int32_t SourceBlend(int32_t sprite) {
    return static_cast<int32_t>(
        Field(sprite, RenderStateField::SourceBlend, Shift(RenderStateField::SourceBlend)));
}

int32_t DestBlend(int32_t sprite) {
    return static_cast<int32_t>(
        Field(sprite, RenderStateField::DestBlend, Shift(RenderStateField::DestBlend)));
}

} // namespace recorded_drawing
