/*
 * Checks that the GUI's drawing functions, once linked to the renderer, answer from real sprites
 * and leave commands in a real scene. The link is installed after the renderer fixture is set up
 * and removed before it is torn down.
 */
#include "gui/gui_render_link.h"

#include "gui/gui_drawing.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/render/render_fixture.h"

namespace {

class GuiRenderLinkTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        InstallRendererGuiDrawing();
    }
    void TearDown() override {
        RemoveRendererGuiDrawing();
        RenderFixture::TearDown();
    }
};

TEST_F(GuiRenderLinkTest, SpritesAndDrawCommandsReachTheRenderer) {
    const int32_t scene = Render->Scene_Add("2D");
    const int32_t sprite = Render->Sprite_Add(40.4f, 19.6f);
    // Sizes are rounded to the nearest pixel, not cut: 40.4 gives 40 and 19.6 gives 20.
    EXPECT_EQ(GuiSpriteWidth(Render, sprite), 40);
    EXPECT_EQ(GuiSpriteHeight(Render, sprite), 20);
    TGuiSpriteInfo info;
    ASSERT_TRUE(GuiSpriteInfo(Render, sprite, info));
    EXPECT_FALSE(info.HasTexture);
    EXPECT_FALSE(GuiSpriteInfo(Render, sprite + 1, info));

    GuiDrawSprite(Render, scene, sprite, 3, 4, 200);
    GuiDrawSprite(Render, scene, sprite + 1, 3, 4, 200); // no such sprite
    const T3D_Scene& s = *Render->Scene_Get(scene);
    // One command for two calls: drawing the missing sprite adds nothing.
    ASSERT_EQ(s.CommandCount, 1);
    // A sprite command carries the sprite's number in Left and the alpha in Top.
    EXPECT_EQ(s.Commands[0].Left, sprite);
    EXPECT_EQ(s.Commands[0].Top, 200);

    float width = 0, height = 0;
    EXPECT_FALSE(GuiTextSize(Render, 0, u"no fonts", -1000, true, width, height));
}

} // namespace
