// Labels: printing into their own sprite, the width limit, alignment and blending.
#include "gui/gui_drawing.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "tests/support/fakes/gui_drawing_fake.h"

#include <gtest/gtest.h>

namespace {

using fake_gui_drawing::Made;

constexpr int32_t kFont = 3;

class GuiLabels : public testing::Test {
protected:
    void SetUp() override {
        ResetGuiModule();
        fake_gui_drawing::Install();
        // 10 pixels a glyph, no spacing, 16 high.
        fake_gui_drawing::AddFont(kFont, 10, 0, 16);
    }
    void TearDown() override {
        fake_gui_drawing::Uninstall();
        ResetGuiModule();
    }
};

} // namespace

TEST_F(GuiLabels, CreationMakesATextSpriteThatGoesWithTheLabel) {
    int32_t sprite;
    {
        TGUI_Label label(nullptr);
        sprite = label.TextSprite;
        ASSERT_NE(Made(sprite), nullptr);
        EXPECT_TRUE(Made(sprite)->Alive);
        // Mode 1, additive, is applied to the sprite at once.
        EXPECT_EQ(label.Blending, 1);
        EXPECT_EQ(Made(sprite)->SourceBlend, GuiBlendAlpha);
        EXPECT_EQ(Made(sprite)->DestBlend, GuiBlendOne);
    }
    EXPECT_FALSE(Made(sprite)->Alive);
}

TEST_F(GuiLabels, TextIsPrintedOnlyWithAFontAndTakesTheSpriteSize) {
    TGUI_Label label(nullptr);
    label.SetText(u"Hello");
    EXPECT_EQ(Made(label.TextSprite)->Prints, 0);
    EXPECT_EQ(label.Width, 0);
    label.SetFont(kFont);
    EXPECT_EQ(Made(label.TextSprite)->Text, u"Hello");
    EXPECT_EQ(label.Width, 50);
    EXPECT_EQ(label.Height, 16);
    // The same text or font again prints nothing.
    label.SetText(u"Hello");
    label.SetFont(kFont);
    EXPECT_EQ(Made(label.TextSprite)->Prints, 1);
    label.SetInterval(2);
    EXPECT_EQ(Made(label.TextSprite)->Spacing, 2);
    EXPECT_EQ(label.Width, 58);
}

TEST_F(GuiLabels, AWideTextIsSqueezedToTheMaximumWidth) {
    TGUI_Label label(nullptr);
    label.MaxWidth = 100;
    label.SetFont(kFont);
    label.SetText(u"fifteen glyphs!"); // 150 pixels
    EXPECT_EQ(label.Width, 100);
    EXPECT_EQ(label.Height, 16);
    EXPECT_FLOAT_EQ(Made(label.TextSprite)->Width, 100.0f);
    // A narrower text is left as it is.
    label.SetText(u"short");
    EXPECT_EQ(label.Width, 50);
}

TEST_F(GuiLabels, SetSizeMinusOneLimitsTheTextToTheLayoutWidth) {
    TGUI_Label label(nullptr);
    label.SetFont(kFont);
    label.Width = 80; // as the layout placed it
    label.SetSize(-1);
    EXPECT_EQ(label.MaxWidth, 80);
    label.SetText(u"0123456789ab");
    EXPECT_EQ(label.Width, 80);
}

TEST_F(GuiLabels, SetColorPrintsAgainInTheColourAndKeepsTheSize) {
    TGUI_Label label(nullptr);
    label.SetFont(kFont);
    label.SetText(u"abc");
    label.Width = 7;
    label.SetColor(0xFF112233u);
    EXPECT_EQ(Made(label.TextSprite)->PrintColor, 0xFF112233u);
    EXPECT_EQ(Made(label.TextSprite)->Prints, 2);
    EXPECT_EQ(label.Width, 7);
}

TEST_F(GuiLabels, AlignmentDecidesWhereTheTextIsDrawn) {
    struct Case {
        uint8_t align;
        const char* drawn;
    };
    const Case cases[] = {{1, "scene 0 sprite 1000 at (200, 30) alpha -1"},
                          {2, "scene 0 sprite 1000 at (175, 30) alpha -1"},
                          {3, "scene 0 sprite 1000 at (150, 30) alpha -1"}};
    TGUI_Label label(nullptr);
    label.SetFont(kFont);
    label.SetText(u"fifty"); // 50 pixels
    label.X = 200;
    label.Y = 30;
    for (const Case& c : cases) {
        fake_gui_drawing::ClearDraws();
        label.Align = c.align;
        label.Draw(0);
        ASSERT_EQ(fake_gui_drawing::Draws().size(), 1u);
        EXPECT_EQ(fake_gui_drawing::Draws()[0], c.drawn) << int(c.align);
    }
    // The hit rectangle still starts at X.
    EXPECT_EQ(label.X, 200);
}

TEST_F(GuiLabels, NothingIsDrawnWithoutFontTextOrVisibility) {
    TGUI_Label label(nullptr);
    label.Draw(0);
    label.SetText(u"x");
    label.Draw(0);
    label.SetFont(kFont);
    label.Visible = false;
    label.Draw(0);
    EXPECT_TRUE(fake_gui_drawing::Draws().empty());
}

TEST_F(GuiLabels, BlendingModesSetTheSpriteFactors) {
    struct Case {
        uint8_t mode;
        int32_t source, dest;
    };
    const Case cases[] = {{2, 2, 2}, {3, 1, 2}, {1, 2, 0}};
    TGUI_Label label(nullptr);
    for (const Case& c : cases) {
        label.SetBlending(c.mode);
        EXPECT_EQ(Made(label.TextSprite)->SourceBlend, c.source) << int(c.mode);
        EXPECT_EQ(Made(label.TextSprite)->DestBlend, c.dest) << int(c.mode);
    }
    // Other modes are only stored.
    label.SetBlending(7);
    EXPECT_EQ(label.Blending, 7);
    EXPECT_EQ(Made(label.TextSprite)->SourceBlend, 2);
}
