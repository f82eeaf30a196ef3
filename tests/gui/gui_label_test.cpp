// Labels: printing into their own sprite, the width limit, alignment and blending.
#include "gui/gui_drawing.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

namespace {

using recorded_drawing::Color;
using recorded_drawing::DestBlend;
using recorded_drawing::SourceBlend;
using recorded_drawing::Sprite;
using recorded_drawing::Text;

constexpr int32_t kFont = 3;

// Each test gets a freshly installed recorder holding one font, so expected widths can be counted
// from the text: 10 pixels for each glyph.
class GuiLabels : public testing::Test {
protected:
    void SetUp() override {
        recorded_drawing::Install();
        // 10 pixels a glyph, no spacing, 16 high.
        recorded_drawing::AddFont(kFont, 10, 0, 16);
    }
    void TearDown() override {
        // Both calls are needed: the first takes the recorder out, the second resets the GUI
        // module's own state, so that one test's labels do not affect the next.
        recorded_drawing::Uninstall();
        ResetGuiModule();
    }
};

} // namespace

TEST_F(GuiLabels, CreationMakesATextSpriteThatGoesWithTheLabel) {
    // Declared outside the block so that the sprite's number outlives the label and can still be
    // looked up after the destructor has run.
    int32_t sprite;
    {
        TGUI_Label label(MainRender);
        sprite = label.TextSprite;
        ASSERT_NE(Sprite(sprite), nullptr);
        // Mode 1, additive, is applied to the sprite at once.
        EXPECT_EQ(label.Blending, TTextBlending::Additive);
        EXPECT_EQ(SourceBlend(sprite), GuiBlendAlpha);
        EXPECT_EQ(DestBlend(sprite), GuiBlendOne);
    }
    EXPECT_EQ(Sprite(sprite), nullptr);
}

TEST_F(GuiLabels, TextIsPrintedOnlyWithAFontAndTakesTheSpriteSize) {
    TGUI_Label label(MainRender);
    label.SetText(u"Hello");
    // Without a font there are no glyph sizes to print with, so the text is only kept; SetFont
    // below prints it.
    EXPECT_EQ(Sprite(label.TextSprite)->QuadCount(), 0);
    EXPECT_EQ(label.Width, 0);
    label.SetFont(kFont);
    EXPECT_EQ(Text(label.TextSprite), u"Hello");
    EXPECT_EQ(label.Width, 50);
    EXPECT_EQ(label.Height, 16);
    // The same text or font again prints nothing: a mark left in the sprite stays.
    const_cast<T3D_Sprite*>(Sprite(label.TextSprite))->Clear();
    // Both setters compare with what they hold. Had either printed again, the sprite just emptied
    // would have quads once more.
    label.SetText(u"Hello");
    label.SetFont(kFont);
    EXPECT_EQ(Sprite(label.TextSprite)->QuadCount(), 0);
    // Spacing 2 between the five glyphs.
    label.SetInterval(2);
    EXPECT_EQ(Text(label.TextSprite), u"Hello");
    // Each glyph takes four vertices, so index 4 * 4 is the first corner of the fifth glyph, at 4
    // * (10 + 2) = 48.
    EXPECT_EQ(Sprite(label.TextSprite)->Vertices[4 * 4].X, 48.0f);
    // Spacing counts between glyphs and not after the last: 5 * 10 + 4 * 2 = 58.
    EXPECT_EQ(label.Width, 58);
}

TEST_F(GuiLabels, AWideTextIsSqueezedToTheMaximumWidth) {
    TGUI_Label label(MainRender);
    // A plain field, so setting it prints nothing; it has to be in place before the text is
    // printed.
    label.MaxWidth = 100;
    label.SetFont(kFont);
    label.SetText(u"fifteen glyphs!"); // 150 pixels
    // Only the width is scaled, from 150 to 100; the height stays that of the font.
    EXPECT_EQ(label.Width, 100);
    EXPECT_EQ(label.Height, 16);
    EXPECT_FLOAT_EQ(Sprite(label.TextSprite)->Width, 100.0f);
    // A narrower text is left as it is.
    label.SetText(u"short");
    EXPECT_EQ(label.Width, 50);
}

TEST_F(GuiLabels, SetSizeMinusOneLimitsTheTextToTheLayoutWidth) {
    TGUI_Label label(MainRender);
    label.SetFont(kFont);
    // The order matters: SetSize(-1) takes the present Width as the limit, and printing a text
    // overwrites Width.
    label.Width = 80; // as the layout placed it
    label.SetSize(-1);
    EXPECT_EQ(label.MaxWidth, 80);
    label.SetText(u"0123456789ab");
    // Twelve glyphs would take 120 pixels, which the limit holds to 80.
    EXPECT_EQ(label.Width, 80);
}

TEST_F(GuiLabels, SetColorPrintsAgainInTheColourAndKeepsTheSize) {
    TGUI_Label label(MainRender);
    label.SetFont(kFont);
    label.SetText(u"abc");
    // A mark, not a real width: three glyphs measure 30. If SetColor stored the size when it
    // prints again, the 7 would be lost.
    label.Width = 7;
    label.SetColor(0xFF112233u);
    EXPECT_EQ(Color(label.TextSprite), 0xFF112233u);
    EXPECT_EQ(Text(label.TextSprite), u"abc");
    EXPECT_EQ(label.Width, 7);
}

TEST_F(GuiLabels, AlignmentDecidesWhereTheTextIsDrawn) {
    // `drawn` is the end of the recorded line; the part before it holds the sprite's number, known
    // only at run time.
    struct Case {
        TTextAlign align;
        const char* drawn;
    };
    // With X at 200 and a text 50 wide, the left edge is 200, 200 - 25 = 175 or 200 - 50 = 150.
    const Case cases[] = {{TTextAlign::Left, "at (200, 30) alpha -1"},
                          {TTextAlign::Centre, "at (175, 30) alpha -1"},
                          {TTextAlign::Right, "at (150, 30) alpha -1"}};
    TGUI_Label label(MainRender);
    label.SetFont(kFont);
    label.SetText(u"fifty"); // 50 pixels
    label.X = 200;
    label.Y = 30;
    for (const Case& c : cases) {
        recorded_drawing::ClearDraws();
        label.Align = c.align;
        label.Draw(0);
        // An assertion rather than an expectation, because the next check reads the first entry.
        ASSERT_EQ(recorded_drawing::Draws().size(), 1u);
        EXPECT_EQ(recorded_drawing::Draws()[0],
                  "scene 0 sprite " + std::to_string(label.TextSprite) + " " + c.drawn)
            << int(c.align);
    }
    // The hit rectangle still starts at X.
    EXPECT_EQ(label.X, 200);
}

TEST_F(GuiLabels, NothingIsDrawnWithoutFontTextOrVisibility) {
    TGUI_Label label(MainRender);
    // Three draws, each lacking something else: first both text and font, then the font, and last
    // only visibility.
    label.Draw(0);
    label.SetText(u"x");
    label.Draw(0);
    label.SetFont(kFont);
    label.Visible = false;
    label.Draw(0);
    EXPECT_TRUE(recorded_drawing::Draws().empty());
}

TEST_F(GuiLabels, BlendingModesSetTheSpriteFactors) {
    struct Case {
        TTextBlending mode;
        int32_t source, dest;
    };
    const Case cases[] = {{TTextBlending::Normal, GuiBlendAlpha, GuiBlendAlpha},
                          {TTextBlending::Darkening, GuiBlendZero, GuiBlendAlpha},
                          {TTextBlending::Additive, GuiBlendAlpha, GuiBlendOne}};
    // One label goes through all the modes, so each call has to replace the factors left by the
    // one before.
    TGUI_Label label(MainRender);
    for (const Case& c : cases) {
        label.SetBlending(c.mode);
        EXPECT_EQ(SourceBlend(label.TextSprite), c.source) << int(c.mode);
        EXPECT_EQ(DestBlend(label.TextSprite), c.dest) << int(c.mode);
    }
    // Other modes are only stored.
    label.SetBlending(static_cast<TTextBlending>(7));
    EXPECT_EQ(label.Blending, static_cast<TTextBlending>(7));
    // The loop ended on Additive, so the source factor it set must still be there after the
    // unknown mode.
    EXPECT_EQ(SourceBlend(label.TextSprite), 2);
}
