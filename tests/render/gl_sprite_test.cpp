// A printed word drawn on the OpenGL device through the game's own sprite shaders.
#include "render/font.h"
#include "render/render_device.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/font_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace d3d9;

namespace {

std::string ShaderFile(const char* name) {
    return (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Interface/Shaders" / name)
        .string();
}

class GlSpriteTest : public GlRenderTest {
protected:
    TempDir Dir;
};

TEST_F(GlSpriteTest, PrintedWordShowsItsInkWhereItsGlyphsLie) {
    // Glyphs are solid blocks: "I" 3 wide, "W" 7 wide, both 6 high.
    Dir.Write("Block.tga", WriteGlyphSheet(GlyphSheetFixture{32, 6, {3, 7}}));
    const int32_t fontIndex = Render->Font_Load(Dir.Write("Block.ini", FontDescription("Block.tga", "IW")));
    T3D_Font& font = *Render->Font_Get(fontIndex);

    const int32_t spriteIndex = Render->Sprite_Add(0, 0);
    T3D_Sprite& sprite = *Render->Sprite_Get(spriteIndex);
    sprite.SetShader(ShaderFile("Sprite_VS.bin"), "GUI", SHADER_VERTEX);
    sprite.SetShader(ShaderFile("Sprite_PS.bin"), "GUI", SHADER_PIXEL);
    // The interface sprite states: point filter, blending by source alpha, clockwise culling.
    sprite.SetState(StateMask{RenderStateField::Filter(0)}, StateValue{FieldValue(TTextureFilter::Point)});
    sprite.SetState(StateMask{RenderStateField::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
    sprite.SetState(StateMask{RenderStateField::SourceBlend},
                    StateValue{FieldValue(TSourceBlend::SourceAlpha)});
    sprite.SetState(StateMask{RenderStateField::DestBlend},
                    StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
    sprite.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::Clockwise)});
    font.Print(u"WIW", spriteIndex, 2, 0xFF40FF80u);
    ASSERT_EQ(sprite.QuadCount(), 3);

    ASSERT_NO_FATAL_FAILURE(BeginTargetDraw(0xFF000000u));
    DrawSpriteNow(*Render, sprite, 10, 20, -1);
    ASSERT_NO_FATAL_FAILURE(EndTargetDraw());

    // W covers x 10..16, I 19..21, W 24..30 (spacing 2), rows 20..25; the gaps and the rows around stay
    // black. Ink is the glyph's texel tinted by the colour: blue EE x 0x80, green DD x 0xFF, red ~0.
    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*Render, Copy, x, y); };
    auto inked = [&](int32_t x, int32_t y) { return pixel(x, y) != 0; };
    for (int32_t y : {19, 20, 25, 26}) {
        const bool row = y >= 20 && y <= 25;
        for (int32_t x = 8; x < 33; ++x) {
            const bool column = (x >= 10 && x <= 16) || (x >= 19 && x <= 21) || (x >= 24 && x <= 30);
            EXPECT_EQ(inked(x, y), row && column) << "pixel " << x << "," << y;
        }
    }
    const uint32_t ink = pixel(12, 22);
    EXPECT_NEAR(static_cast<int>(ink >> 8 & 0xFF), 0xDD, 2);
    EXPECT_NEAR(static_cast<int>(ink & 0xFF), 0xEE * 0x80 / 0xFF, 2);
    EXPECT_LE(static_cast<int>(ink >> 16 & 0xFF), 2);
    ASSERT_EQ(Render->Device->SetRenderTarget(0, Render->BackBuffer), D3D_OK);
}

} // namespace
