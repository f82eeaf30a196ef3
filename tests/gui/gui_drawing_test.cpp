// The toolkit's drawing and its text widgets on the renderer's own sprites, fonts and scenes (recording
// device).
#include "gui/gui_drawing.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/render/render_fixture.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/font_files.h"

namespace {

// Fixture for tests that need real glyph metrics. It writes a small font to a temporary directory
// and loads it through the renderer, so widths and quad counts come from the font code itself.
class GuiTextWidgets : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // A B ? with advances 5, 6 and 4, 8 high.
        dir.Write("Fonts/Ab.tga", WriteGlyphSheet(GlyphSheetFixture{64, 8, {5, 6, 4}}));
        // The description names Ab.tga, so the sheet is written before the font is loaded. The
        // returned index is what the tests pass to the widgets.
        font = Render->Font_Load(dir.Write("Fonts/Ab.ini", FontDescription("Ab.tga", "A B?")));
    }

    TempDir dir;
    // Stays -1 until SetUp has loaded the font.
    int32_t font = -1;
};

} // namespace

TEST_F(GuiTextWidgets, ALabelPrintsIntoItsOwnSpriteAndIsSqueezed) {
    TGUI_Label label(Render);
    const T3D_Sprite* sprite = Render->Sprite_Get(label.TextSprite);
    ASSERT_NE(sprite, nullptr);
    // A label owns a sprite from construction on, but the sprite has no quads until text is
    // printed into it.
    EXPECT_EQ(sprite->QuadCount(), 0);
    label.SetFont(font);
    label.SetText(u"AAAA");
    EXPECT_EQ(sprite->QuadCount(), 4);
    const T3D_Font* f = Render->Font_Get(font);
    int32_t width = 0;
    int32_t height = 0;
    f->TextWidth(u"AAAA", width, height, -1000, true);
    // The label's own width is compared with a separate measurement by the font, with one pixel
    // allowed for rounding.
    EXPECT_NEAR(label.Width, width, 1);
    EXPECT_EQ(label.Height, 8);
    label.MaxWidth = 10;
    // Six glyphs with an advance of 5 are far wider than 10, and setting the text after MaxWidth
    // is what applies the limit.
    label.SetText(u"AAAAAA");
    EXPECT_EQ(label.Width, 10);
    // The sprite is narrowed too, so the squeeze affects what is drawn and not just the size the
    // label reports.
    EXPECT_NEAR(sprite->Width, 10.0f, 0.01f);
    label.SetBlending(TTextBlending::Normal);
    // Masking with one field keeps the other state bits out of the comparison. The 64-bit constant
    // matters for the next check, because 2 shifted by 30 does not fit a signed 32-bit int.
    EXPECT_EQ(sprite->States.Value & RenderStateField::SourceBlend, uint64_t{2} << 28);
    EXPECT_EQ(sprite->States.Value & RenderStateField::DestBlend, uint64_t{2} << 30);
}

TEST_F(GuiTextWidgets, AStringListWrapsByTheFontsAdvances) {
    TGUI_StringList list(Render, 8);
    int32_t spacing = 0;
    int32_t lineHeight = 0;
    // The spacing is read from the font, so the list width below stays right whatever spacing the
    // loader gives.
    ASSERT_TRUE(GuiFontInfo(Render, font, spacing, lineHeight));
    EXPECT_EQ(lineHeight, 8);
    EXPECT_EQ(GuiGlyphAdvance(Render, font, u'B'), 6);
    // A character the font does not contain has an advance of 0.
    EXPECT_EQ(GuiGlyphAdvance(Render, font, u'z'), 0);
    // Each "A" takes its advance plus the spacing: five of them fit in 5 x (5 + spacing).
    list.Width = 5 * (5 + spacing);
    // The width holds exactly five glyphs, so this also checks that a line filling the whole width
    // still fits. The text breaks at the space, which ends up in neither row.
    list.Add_Item(u"AAAAA AAA", font, -1, TTextAlign::Left, true, 0, -1000);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Texts[0], u"AAAAA");
    EXPECT_EQ(list.Texts[1], u"AAA");
    EXPECT_EQ(Render->Sprite_Get(list.Rows[1].Sprite)->QuadCount(), 3);
    EXPECT_EQ(list.Rows[1].RowHeight, 8);
}

TEST_F(GuiTextWidgets, TextSpritesGoWithTheirWidgets) {
    int32_t sprite;
    {
        TGUI_Edit edit(Render);
        // The index is copied out because the widget is gone when it is looked up again.
        sprite = edit.TextSprite;
        EXPECT_NE(Render->Sprite_Get(sprite), nullptr);
    }
    // Destroying the edit removed its sprite, so the old index now finds nothing.
    EXPECT_EQ(Render->Sprite_Get(sprite), nullptr);
}

namespace {

// The drawing helpers need only a renderer, so this fixture has no windows and loads no font.
class GuiDrawingTest : public RenderFixture {};

TEST_F(GuiDrawingTest, SpritesAndDrawCommandsReachTheRenderer) {
    const int32_t scene = Render->Scene_Add("2D");
    // The fractions check rounding to the nearest integer: 40.4 gives 40, which rules out rounding
    // up, and 19.6 gives 20, which rules out truncation.
    const int32_t sprite = Render->Sprite_Add(40.4f, 19.6f);
    EXPECT_EQ(GuiSpriteWidth(Render, sprite), 40);
    EXPECT_EQ(GuiSpriteHeight(Render, sprite), 20);
    TGuiSpriteInfo info;
    ASSERT_TRUE(GuiSpriteInfo(Render, sprite, info));
    EXPECT_FALSE(info.HasTexture);
    // One past the only sprite added is an index that does not exist, and the query reports that
    // by returning false.
    EXPECT_FALSE(GuiSpriteInfo(Render, sprite + 1, info));

    GuiDrawSprite(Render, scene, sprite, 3, 4, 200);
    GuiDrawSprite(Render, scene, sprite + 1, 3, 4, 200); // no such sprite
    const T3D_Scene& s = *Render->Scene_Get(scene);
    // Only the first draw left a command. The assertion also guards the indexing below.
    ASSERT_EQ(s.CommandCount, 1);
    // A sprite command reuses the rectangle fields: Left carries the sprite index and Top the last
    // argument of the draw call.
    EXPECT_EQ(s.Commands[0].Left, sprite);
    EXPECT_EQ(s.Commands[0].Top, 200);

    float width = 0, height = 0;
    // Index 0 is not a valid font here, so measuring fails instead of returning a size.
    EXPECT_FALSE(GuiTextSize(Render, 0, u"no fonts", -1000, true, width, height));
}

TEST_F(GuiDrawingTest, ClipsAndPassSizesComeFromTheScene) {
    const int32_t scene = Render->Scene_Add("2D");
    Render->Scene_Get(scene)->AddPass("Map", 0, 0, 320, 200);
    // A pass of size 0 by 0 stands for the whole render area, which is why the checks below expect
    // the renderer's own width and height.
    Render->Scene_Get(scene)->AddPass("Screen", 0, 0, 0, 0);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GuiPassSize(Render, scene, "Map", width, height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    ASSERT_TRUE(GuiPassSize(Render, scene, "Screen", width, height));
    EXPECT_EQ(width, Render->Width);
    EXPECT_EQ(height, Render->Height);
    EXPECT_FALSE(GuiPassSize(Render, scene, "None", width, height));

    GuiPushClip(Render, scene, 10, 10, 10, 50);
    // Popping does not take the pushed command away. It appends a second clip command, since the
    // scene plays its commands in order.
    GuiPopClip(Render, scene);
    const T3D_Scene& s = *Render->Scene_Get(scene);
    ASSERT_EQ(s.CommandCount, 2);
    EXPECT_EQ(s.Commands[0].Kind, COMMAND_CLIP);
    EXPECT_EQ(s.Commands[1].Kind, COMMAND_CLIP);
}

TEST_F(GuiDrawingTest, AWidgetFreedAfterItsRendererLeavesItAlone) {
    // A second renderer on the same device, destroyed while a label made on it still holds its sprite,
    // as the widgets kept in module state outlive the game's renderer at the end.
    T3D_Render* other = T3D_Render::Create();
    // Just the address of this variable is used, as a window handle distinct from the fixture's.
    static int window;
    other->InitDevice(reinterpret_cast<win32::HWND>(&window), 64, 64, false, 1, 0, d3d9::D3DFMT_D24S8);
    // Held by pointer so that the test can destroy the label at a chosen moment, after its
    // renderer.
    auto label = std::make_unique<TGUI_Label>(other);
    ASSERT_GE(label->TextSprite, 0);
    const int32_t scene = other->Scene_Add("2D");
    EXPECT_TRUE(T3D_Render::IsLive(other));
    other->Destroy();
    EXPECT_FALSE(T3D_Render::IsLive(other));
    // From here on the pointer is dangling. The helpers have to check that the renderer is live
    // before they read through it, and they answer with -1, no drawing or false.
    EXPECT_EQ(GuiSpriteAdd(other), -1);
    GuiDrawSprite(other, scene, label->TextSprite, 0, 0, -1);
    TGuiSpriteInfo info;
    EXPECT_FALSE(GuiSpriteInfo(other, label->TextSprite, info));
    // The label's destructor still holds a sprite index and the old renderer pointer, and must not
    // use them on the destroyed renderer.
    label.reset();
    // The live renderer is untouched.
    EXPECT_TRUE(T3D_Render::IsLive(Render));
    EXPECT_GE(GuiSpriteAdd(Render), 0);
}

} // namespace
