// The battle log's panel in scripted frames on the recording device: the switch expands and collapses
// it, and lines written while it is collapsed show once it is open.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_view.h"
#include "gui/gui_check_box.h"
#include "gui/gui_console.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A battle window with the log's panel is run through scripted frames, and the switch is clicked
// as a player would do it. The window's handler draws the log text on each active frame, so the
// tests see the panel as it stands after a real frame. Size, paths and globals are set before the
// window opens and put back afterwards.
class BattleLogPanelTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetBattleView();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        ShadersPath = InterfacePath + "Shaders/";
        savedWidth = GuiWidth;
        savedHeight = GuiHeight;
        // The panel is placed from the bottom of the screen, so a fixed height of 480 gives fixed
        // positions.
        GuiWidth = 640;
        GuiHeight = 480;
        window = new TGUI_GraphicWindow(Render, WindowNames::Battle);
        window->Handler = [](int32_t code, TGUI_Window* w) {
            if (code != GUI_STATE_ACTIVE)
                return;
            DrawBattleLogText(BattleLog);
            w->Draw();
        };
        // InitBattleLogWindow is given only the log, so the global window is set before the call.
        Battle_Window = window;
        InitBattleLogWindow(BattleLog);
        // Clicking needs the switch. A failure here ends SetUp before the window is opened, which
        // is why TearDown asks IsOpen before closing.
        ASSERT_NE(BattleLog.Switch, nullptr);
        OpenRoot(window);
        RunFrame();
    }
    void TearDown() override {
        if (window->IsOpen)
            TGUI_Window::Close(window);
        delete window;
        FreeBattleLogWindow(BattleLog);
        Battle_Window = nullptr;
        GuiWidth = savedWidth;
        GuiHeight = savedHeight;
        ResetBattleView();
        ResetSupportFolders();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    void ClickSwitch() {
        // The position is read anew for each click, and four pixels in from the corner lies inside
        // the switch.
        const int x = BattleLog.Switch->X + 4;
        const int y = BattleLog.Switch->Y + 4;
        MoveTo(x, y);
        RunFrame();
        Press(1, x, y);
        RunFrame();
        Release(1, x, y);
        RunFrame();
    }

    TGUI_GraphicWindow* window = nullptr;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(BattleLogPanelTest, TheSwitchExpandsAndCollapsesThePanel) {
    EXPECT_EQ(BattleLogTop, 480 - 45);
    EXPECT_FALSE(BattleLog.Paper->Visible);
    EXPECT_FALSE(BattleLog.BottomScroll->Visible);

    ClickSwitch();
    EXPECT_TRUE(BattleLog.Switch->Ticked);
    // Expanded, the top rises from 435 to 145. The parts hang from it: the paper at 165, the text
    // at 170 and the bottom scroll at 410.
    EXPECT_EQ(BattleLogTop, 480 - 335);
    EXPECT_TRUE(BattleLog.Paper->Visible);
    EXPECT_EQ(BattleLog.Paper->Y, 480 - 335 + 20);
    EXPECT_EQ(BattleLog.Text->Y, 480 - 335 + 25);
    EXPECT_EQ(BattleLog.BottomScroll->Y, 480 - 335 + 265);

    ClickSwitch();
    EXPECT_FALSE(BattleLog.Switch->Ticked);
    EXPECT_EQ(BattleLogTop, 480 - 45);
    EXPECT_FALSE(BattleLog.Paper->Visible);
}

TEST_F(BattleLogPanelTest, LinesWrittenWhileCollapsedAreKept) {
    static const TBattleState blank{};
    BattleState = blank;
    BattleState.Army(1).UnitCount = 1;
    BattleState.Unit(1, 1).Name.Assign("Archer");
    TActionStep step;
    step.Side = 1;
    step.Slot = 1;
    step.Kind = acDefense;
    // The loss of 3 hits gives the line something to report.
    step.Change.HealthDelta = -3;
    AddPendingLogStep(step, 900);
    // A step is written as soon as the time reaches its due time, so 900 is enough here.
    WriteDueLogLines(900);
    ASSERT_FALSE(BattleLog.Text->Lines.empty());
    EXPECT_FALSE(BattleLog.Text->Lines[0].empty());
    ClickSwitch();
    EXPECT_TRUE(BattleLog.Paper->Visible);
    EXPECT_FALSE(BattleLog.Text->Lines[0].empty());
}

} // namespace
