// Scripted frames through the main menu's stand-in: the tutorials browsed from "Btn_TopScores" and the
// credits scrolled by the clock and left with a mouse release.
#include "game/campaign/scenario_tables.h"
#include "game/menus/credits.h"
#include "game/menus/main_menu.h"
#include "game/menus/options.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/tutorials.h"
#include "game/menus/tutorials_window.h"

#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

namespace {

// Drives the tutorials window and the rolling credits the way a player reaches them, with injected
// mouse, keys and clock. The fixture builds both windows from the run folder's data and opens a
// bare menu whose two widgets lead to them. A test feeds input or moves Now, runs frames, then
// reads WindowStack and globals such as TutorialsViewer, TutorialsList and CreditsList. Because
// that state is global, it is reset both before and after a test.
class MenusScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Ids 1 to 3 are the ones handed to BuildScenarioEndWindow below, so the fonts are
        // registered before the credits are built.
        recorded_drawing::AddFont(1, 10, 0, 16);
        recorded_drawing::AddFont(2, 10, 0, 16);
        recorded_drawing::AddFont(3, 10, 0, 16);
        savedW = GuiWidth;
        savedH = GuiHeight;
        GuiWidth = 800;
        GuiHeight = 200;
        // The game clock reads the fixture's static Now, so a test passes time by adding to it
        // instead of waiting.
        GameClockProc = [](bool) { return GuiFixture::Now; };
        ResetTutorials();
        ResetCredits();
        TIniFile ini;
        // A failed ASSERT ends SetUp here; gtest then skips the test body but still runs TearDown,
        // which may find neither window built.
        ASSERT_TRUE(ini.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/tutorials.ini"));
        LoadTutorials(ini, std::string(VELMORA_RUN_FOLDER) + "/Interface/Windows/Tutorials/");
        BuildTutorialsWindow(Render);
        TIniFile credits;
        ASSERT_TRUE(credits.Load(std::string(VELMORA_RUN_FOLDER) + "/Interface/CreditsEng.txt"));
        BuildScenarioEndWindow(Render, credits, {1, 2, 3}, std::string(VELMORA_RUN_FOLDER) + "/Interface/");

        menu = MakeWindow(WindowNames::MainMenu);
        CreditsMainMenu = menu;
        // Covers x 100 to 159 and y 100 to 119, so a click at (110, 105) lands here and one at
        // (110, 145) on the credits widget.
        TGUI_Object* tutorials = AddWidget(menu, 1, 100, 100, 60, 20); // "Btn_TopScores"
        tutorials->OnClick = [](TGUI_Object*) { OpenTutorialsWindow(); };
        TGUI_Object* creditsButton = AddWidget(menu, 2, 100, 140, 60, 20);
        creditsButton->OnClick = [](TGUI_Object*) { OpenScenarioEnd(); };
        OpenRoot(menu);
        RunFrame();
    }
    void TearDown() override {
        FreeTutorialsWindow();
        FreeScenarioEndWindow();
        CreditsMainMenu = nullptr;
        ResetTutorials();
        ResetCredits();
        GuiWidth = savedW;
        GuiHeight = savedH;
        ResetSupportFolders();
        GuiFixture::TearDown();
    }
    void Click(int x, int y) {
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
    }
    // An empty stack gives nullptr, so a comparison fails cleanly instead of calling back() on an
    // empty container.
    TGUI_Window* Top() const { return WindowStack.empty() ? nullptr : WindowStack.back(); }

    TGUI_Window* menu = nullptr;
    int32_t savedW = 0, savedH = 0;
};

} // namespace

TEST_F(MenusScreen, TutorialsBrowseFromTheMenuAndEscapeReturns) {
    Click(110, 105);
    ASSERT_EQ(Top(), TutorialsWindow);
    EXPECT_TRUE(TutorialBrowseMode);
    EXPECT_EQ(TutorialsViewer.Current, 0);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(TutorialsViewer.Current, 2);
    EXPECT_EQ(Top(), TutorialsWindow);
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Top(), menu);
    EXPECT_FALSE(TutorialsViewer.Shown);
    EXPECT_EQ(TutorialsViewer.Current, -1);
    // Browsing leaves the Shown marks at 0, the value the pop-up test below takes as not yet
    // shown.
    for (const tTutorialsList& t : TutorialsList)
        EXPECT_EQ(t.Shown, 0);
}

TEST_F(MenusScreen, CreditsScrollByTheClockAndAMouseReleaseLeaves) {
    Click(110, 145);
    ASSERT_EQ(Top(), ScenarioEndWindow);
    ASSERT_NE(CreditsList, nullptr);
    // Tied to the sample credits text: a row added or removed above this one shifts the index.
    EXPECT_EQ(CreditsList->Texts[41], u"Velmora Tarn");
    Now += 1500;
    RunFrame();
    // 100 pixels in 1500 ms makes 15 ms a pixel.
    EXPECT_EQ(CreditsList->ScrollOffset, 100);
    // They roll on past the list's scroll range until the last row has left the top of the list.
    const int32_t end = CreditsList->ContentHeight();
    // Without this the later offset would not prove that the roll passes the normal scroll limit.
    ASSERT_GT(end, CreditsList->MaxScroll);
    // 100 pixels are already scrolled, so with a content height of 1000 this adds 910 pixels of
    // time and lands on 1010, which is end + 10.
    Now += static_cast<uint32_t>(end - 100 + 10) * CreditsPixelMs;
    RunFrame();
    EXPECT_EQ(CreditsList->ScrollOffset, end + 10);
    EXPECT_LT(CreditsList->Rows[static_cast<size_t>(CreditsList->Count - 1)].TopY,
              static_cast<float>(CreditsList->ScrollOffset));
    // This point lies off both menu widgets, so the click cannot open another window from the
    // menu.
    Click(400, 100);
    EXPECT_EQ(Top(), menu);
    // Reopening starts from below again.
    Click(110, 145);
    ASSERT_EQ(Top(), ScenarioEndWindow);
    RunFrame();
    // Now keeps the time added above, so an offset of 0 shows that the roll is timed from the
    // reopening.
    EXPECT_EQ(CreditsList->ScrollOffset, 0);
}

// The credits screen is the picture, the candle and the rolling credits: no text of its own stands there,
// while the credits roll or once they have rolled by, and a click still leaves it then.
TEST_F(MenusScreen, TheCreditsScreenShowsOnlyTheCreditsAndAClickLeavesAfterThem) {
    Click(110, 145);
    ASSERT_EQ(Top(), ScenarioEndWindow);
    auto* described = dynamic_cast<TGUI_GraphicWindow*>(ScenarioEndWindow);
    ASSERT_NE(described, nullptr);
    // Counts direct child labels that are both visible and non-empty; hidden or blank labels are
    // allowed.
    const auto shownTexts = [described] {
        int32_t shown = 0;
        for (const TGUI_Object* child : described->Children)
            if (const auto* label = dynamic_cast<const TGUI_Label*>(child))
                shown += label->Visible && !label->Text.empty() ? 1 : 0;
        return shown;
    };
    Now += 1500;
    RunFrame();
    EXPECT_EQ(shownTexts(), 0);
    Now += static_cast<uint32_t>(CreditsList->ContentHeight() + 1) * CreditsPixelMs;
    RunFrame();
    EXPECT_EQ(shownTexts(), 0) << "the credits have rolled by";
    Click(400, 100);
    EXPECT_EQ(Top(), menu);
}

TEST_F(MenusScreen, TheSampleCampTutorialPopsUpOnceThroughItsThreePages) {
    ASSERT_EQ(TutorialsList.size(), 5u);
    EXPECT_EQ(TutorialsList[0].Image, "Tent_1_eng.DDS");
    EXPECT_EQ(TutorialsList[3].Image, "Tutorial_01.DDS");
    // A game of the tutorial scenario with the option on, away from the main menu.
    MapStoryHeader.IsTutorial = 1;
    UseTutorialOption = 1;
    MenuScreenOpen = false;
    // The camp's window opens over the menu, and asks for its tutorial.
    TGUI_Window* tent = MakeWindow(WindowNames::Tent);
    OnHandler(tent, [](int32_t code) {
        if (code == GUI_STATE_OPEN)
            ShowTutorialForEvent(-1, false);
    });
    // The two guards stop the request from repeating while the tent is open or after the first
    // tutorial has been shown.
    OnHandler(menu, [tent](int32_t code) {
        if (code == GUI_STATE_ACTIVE && !tent->IsOpen && TutorialsList[0].Shown == 0)
            TGUI_Window::RequestState(tent, GUI_STATE_OPEN);
    });
    RunFrame();
    RunFrame();
    ASSERT_EQ(Top(), TutorialsWindow);
    EXPECT_FALSE(TutorialBrowseMode);
    std::vector<int32_t> pages;
    // Escape on the second page only turns to the next one here, unlike in browse mode where it
    // closes the window: Space goes 0 to 1, Escape 1 to 2, and Space then closes. The limit of 5
    // ends the loop if the window never closes.
    for (int i = 0; i < 5 && Top() == TutorialsWindow; ++i) {
        pages.push_back(TutorialsViewer.Current);
        Tap(i == 1 ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_SPACE);
    }
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Top(), tent);
    // The same request again must open nothing, since its pages have been shown.
    ShowTutorialForEvent(-1, false);
    RunFrame();
    EXPECT_EQ(Top(), tent);
}
