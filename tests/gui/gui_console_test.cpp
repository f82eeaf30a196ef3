// The console text pane: pieces written, rewritten in place and removed; drawing of the last lines.
#include "gui/gui_console.h"
#include "gui/gui_processor.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

namespace {

using recorded_drawing::Sprite;

constexpr int32_t kBold = 1;
constexpr int32_t kRegular = 2;

class GuiConsole : public testing::Test {
protected:
    // The two fonts differ in advance, 8 against 6, so a piece's width tells which font it was
    // laid out with.
    void SetUp() override {
        recorded_drawing::Install();
        recorded_drawing::AddScenes(4);
        recorded_drawing::AddFont(kBold, 8, 0, 11);
        recorded_drawing::AddFont(kRegular, 6, 0, 11); // lines of 13 pixels
    }
    void TearDown() override {
        recorded_drawing::Uninstall();
        ResetGuiModule();
    }

    static std::vector<std::u16string> Texts(const TGUI_ConsoleHelper::TLine& line) {
        std::vector<std::u16string> out;
        for (const auto& piece : line)
            out.push_back(piece.Text);
        return out;
    }
};

} // namespace

TEST_F(GuiConsole, ANewPaneHasOneEmptyLineAndDrawsNothing) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    EXPECT_EQ(pane.LineHeight, 13);
    ASSERT_EQ(pane.Lines.size(), 1u);
    EXPECT_TRUE(pane.Lines[0].empty());
    pane.Width = 200;
    pane.Height = 100;
    // The pane sets its clip rectangle before drawing and sets all four values to -1 afterwards,
    // even with nothing to draw. The argument 4 is the scene that both entries go to.
    pane.Render(4);
    EXPECT_EQ(recorded_drawing::Draws(),
              (std::vector<std::string>{"scene 4 clip (0, 0, 200, 100)", "scene 4 clip (-1, -1, -1, -1)"}));
}

TEST_F(GuiConsole, ALineRewrittenInPlaceLosesThePiecesAfterTheCursor) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.WriteText(u"A", 0xFFFF0000u);
    pane.Write(u"B", true, 0xFF00FF00u);
    pane.Width = 100;
    pane.Height = 100;
    // Drawing gives the pieces their sprites, so the pane has to be rendered before the number of
    // B's sprite can be read.
    pane.Render(0);
    const int32_t spriteB = pane.Lines[0][1].Sprite;
    // Piece -1 places the cursor before the first piece. Writing A again then matches the piece
    // already there, and NewLine cuts off what follows it, here B together with its sprite.
    pane.SetPosition(0, -1);
    pane.WriteText(u"A", 0xFFFF0000u);
    pane.NewLine();
    EXPECT_EQ(Texts(pane.Lines[0]), std::vector<std::u16string>{u"A"});
    EXPECT_EQ(Sprite(spriteB), nullptr);
    EXPECT_EQ(pane.LineCursor, 1);
}

TEST_F(GuiConsole, NewLineAfterNewLineKeepsThePiecesOfAnEarlierPass) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.WriteText(u"first", 0);
    pane.NewLine();
    pane.WriteText(u"second", 0);
    pane.WriteText(u"more", 0);
    pane.NewLine();
    pane.SetPosition(0, -1);
    pane.NewLine();
    pane.NewLine();
    EXPECT_EQ(Texts(pane.Lines[0]), std::vector<std::u16string>{u"first"});
    EXPECT_EQ(Texts(pane.Lines[1]), (std::vector<std::u16string>{u"second", u"more"}));
    EXPECT_EQ(pane.LineCursor, 2);
}

TEST_F(GuiConsole, TheSameTextInTheSameFontKeepsItsOldColour) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.WriteText(u"x", 0xFF0000FFu);
    pane.SetPosition(0, -1);
    // The text and font match the piece under the cursor, so that piece is kept as it is and the
    // white passed here is ignored.
    pane.WriteText(u"x", 0xFFFFFFFFu);
    EXPECT_EQ(pane.Lines[0][0].Colour, 0xFF0000FFu);
    // In the other font it is a new piece with the new colour.
    pane.SetPosition(0, -1);
    pane.Write(u"x", true, 0xFFFFFFFFu);
    EXPECT_EQ(pane.Lines[0][0].Colour, 0xFFFFFFFFu);
    EXPECT_EQ(pane.Lines[0][0].Font, kBold);
}

TEST_F(GuiConsole, SetPositionLimitsTheCursors) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.WriteText(u"a", 0);
    pane.WriteText(u"b", 0);
    pane.NewLine();
    const struct {
        int32_t line, piece, lineCursor, pieceCursor;
    } cases[] = {{-5, 0, 0, 0}, {9, 0, 1, -1}, {0, 7, 0, 1}, {0, -1, 0, -1}};
    for (const auto& c : cases) {
        pane.SetPosition(c.line, c.piece);
        EXPECT_EQ(pane.LineCursor, c.lineCursor);
        EXPECT_EQ(pane.PieceCursor, c.pieceCursor);
    }
}

TEST_F(GuiConsole, TwelveLinesOfThirteenPixelsShowInAPaneOf150) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.X = 10;
    pane.Y = 20;
    pane.Width = 300;
    pane.Height = 150;
    for (int i = 0; i < 20; ++i) {
        pane.WriteText(u"line", 0xFF808080u);
        pane.NewLine();
    }
    // 21 lines: the last is empty.
    pane.Render(0);
    const auto& draws = recorded_drawing::Draws();
    ASSERT_EQ(draws.size(), 2u + 11u);
    // Lines 9 to 20 are drawn; the first of them at 20 + 150 - 12 x 13 = 14, clipped at 20.
    EXPECT_EQ(draws[1],
              "scene 0 sprite " + std::to_string(pane.Lines[9][0].Sprite) + " at (10, 14) alpha -1");
    EXPECT_EQ(draws[11],
              "scene 0 sprite " + std::to_string(pane.Lines[19][0].Sprite) + " at (10, 144) alpha -1");
    EXPECT_EQ(pane.Lines[8][0].Sprite, -1);
    const int32_t piece = pane.Lines[19][0].Sprite;
    EXPECT_EQ(recorded_drawing::Text(piece), u"line");
    EXPECT_EQ(recorded_drawing::Font(piece), kRegular);
    // The font's own spacing (none): the glyphs 6 pixels apart.
    EXPECT_EQ(Sprite(piece)->Vertices[4 * 3].X, 18.0f);
    // Printed in the font's colour, then tinted: the alpha stays.
    EXPECT_EQ(recorded_drawing::Color(piece), 0xFF808080u);
}

TEST_F(GuiConsole, PiecesOfALineFollowEachOtherByTheirWidth) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.Width = 300;
    pane.Height = 13;
    pane.WriteText(u"abc", 0);
    pane.Write(u"de", true, 0);
    pane.Render(0);
    const auto& draws = recorded_drawing::Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[1], "scene 0 sprite " + std::to_string(pane.Lines[0][0].Sprite) + " at (0, 0) alpha -1");
    // The second piece starts where the first ends: three regular glyphs of 6 pixels make 18. The
    // bold advance of 8 would have given 24.
    EXPECT_EQ(draws[2], "scene 0 sprite " + std::to_string(pane.Lines[0][1].Sprite) + " at (18, 0) alpha -1");
}

TEST_F(GuiConsole, ClearDeletesEverySpriteAndLeavesOneLine) {
    TGUI_ConsoleHelper pane(MainRender, kBold, kRegular);
    pane.WriteText(u"a", 0);
    pane.Height = 50;
    pane.Render(0);
    // The number is taken before Clear, which empties the lines it is read from.
    const int32_t sprite = pane.Lines[0][0].Sprite;
    pane.Clear();
    EXPECT_EQ(Sprite(sprite), nullptr);
    ASSERT_EQ(pane.Lines.size(), 1u);
    EXPECT_TRUE(pane.Lines[0].empty());
    EXPECT_EQ(pane.LineCursor, 0);
    EXPECT_EQ(pane.PieceCursor, -1);
}
