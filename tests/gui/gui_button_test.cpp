// Image buttons: which image shows, and the fades between them, over scripted frames.
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

namespace {

constexpr int32_t kNormal = 1;
constexpr int32_t kDown = 2;
constexpr int32_t kHover = 3;
constexpr int32_t kDisabled = 4;

class GuiButtons : public GuiFixture {
protected:
    // The button covers 40 by 20 pixels from (10, 10), so in the tests below (20, 20) lies on it
    // and (200, 200) off it. DisabledImage is left unset, which the test of the disabled button
    // relies on.
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddScenes(3);
        for (int32_t sprite : {kNormal, kDown, kHover, kDisabled})
            recorded_drawing::AddSprite(sprite, 40, 20);
        window = MakeWindow("W");
        button = std::make_unique<TGUI_Button>(Render);
        button->X = 10;
        button->Y = 10;
        button->NormalImage = kNormal;
        button->DownImage = kDown;
        button->HoverImage = kHover;
        button->EnterFade = 100;
        button->LeaveFade = 100;
        button->ClickFade = 70;
        button->DownFade = 70;
        button->Tag = 1;
        window->Children.push_back(button.get());
        OpenRoot(window);
        // The window's first draw gives the button its size.
        firstDraw = Drawn();
    }

    // What one draw of the button appends: "sprite alpha" pairs.
    std::vector<std::string> Drawn() {
        // The log is emptied first, so the result holds this one draw and nothing from earlier
        // frames.
        recorded_drawing::ClearDraws();
        button->Draw(0);
        std::vector<std::string> out;
        // The sprite number starts at index 15, the length of "scene 0 sprite ", which holds for a
        // scene number of one digit. The alpha is whatever follows the last space: "scene 0 sprite
        // 1 at (10, 10) alpha -1" becomes "1@-1".
        for (const std::string& line : recorded_drawing::Draws()) {
            // "scene 0 sprite N at (10, 10) alpha A"
            std::string sprite = line.substr(15, line.find(" at") - 15);
            out.push_back(sprite + "@" + line.substr(line.rfind(' ') + 1));
        }
        return out;
    }

    using Shown = std::vector<std::string>;
    Shown firstDraw;
    TGUI_Window* window = nullptr;
    std::unique_ptr<TGUI_Button> button;
};

} // namespace

TEST_F(GuiButtons, TheFirstDrawTakesTheSizeAndShowsTheNormalImage) {
    EXPECT_EQ(firstDraw, Shown{"1@-1"});
    EXPECT_EQ(button->Width, 40);
    EXPECT_EQ(button->Height, 20);
    EXPECT_EQ(button->Current, kNormal);
}

// The old image is drawn at full alpha and the new one over it at elapsed x 255 / duration,
// rounded down: 50 of 100 gives 127, 99 gives 252. Once the duration is reached only the new image
// is drawn. On leaving, 25 of 100 gives 63.
TEST_F(GuiButtons, EnteringFadesTheHoverImageIn) {
    Now = 1000;
    MoveTo(20, 20);
    RunFrame();
    Now = 1050;
    EXPECT_EQ(Drawn(), (Shown{"1@255", "3@127"}));
    Now = 1099;
    EXPECT_EQ(Drawn(), (Shown{"1@255", "3@252"}));
    Now = 1100;
    EXPECT_EQ(Drawn(), Shown{"3@255"});
    Now = 5000;
    MoveTo(200, 200);
    RunFrame();
    Now = 5025;
    EXPECT_EQ(Drawn(), (Shown{"3@255", "1@63"}));
}

TEST_F(GuiButtons, PressedAndDraggedOffItKeepsTheDownImageUntilTheRelease) {
    Now = 1000;
    MoveTo(20, 20);
    RunFrame();
    Now = 2000;
    Press(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    Now = 2035;
    EXPECT_EQ(Drawn(), (Shown{"3@255", "2@127"}));
    // The clock stays at 2035, halfway through the press fade, so the lone down image shows that
    // leaving with the button held ends the fade at once.
    MoveTo(200, 200);
    RunFrame();
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    // Coming back while held shows no fade either.
    MoveTo(20, 20);
    RunFrame();
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    // The pointer goes off again so that the release happens outside. The fade then runs to the
    // normal image, not the hover image, and 35 of 70 gives alpha 127.
    MoveTo(200, 200);
    RunFrame();
    Now = 3000;
    Release(SDL_BUTTON_LEFT, 200, 200);
    RunFrame();
    EXPECT_EQ(TakeLog().back(), "W:ACTIVE");
    Now = 3035;
    EXPECT_EQ(Drawn(), (Shown{"2@255", "1@127"}));
}

TEST_F(GuiButtons, AClickOverTheButtonFadesBackToTheHoverImage) {
    // The handler captures nothing, so it reaches the list through a static. A static outlives the
    // test body, hence the clear before use.
    static std::vector<std::string> clicks;
    clicks.clear();
    button->OnClick = [](TGUI_Object* sender) { clicks.push_back(std::to_string(sender->Tag)); };
    MoveTo(20, 20);
    RunFrame();
    Press(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    Now = 4000;
    Release(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    EXPECT_EQ(clicks, std::vector<std::string>{"1"});
    // Exactly 70 after the release the fade is over, so the hover image stands alone; one tick
    // earlier the down image would still be under it.
    Now = 4070;
    EXPECT_EQ(Drawn(), Shown{"3@255"});
}

TEST_F(GuiButtons, PressFromCodeHoldsTheDownImageAndReleaseFadesItBack) {
    static std::vector<std::string> events;
    events.clear();
    // Press is called from inside the button's own mouse-down handler, so the pressed state must
    // survive the mouse release that follows.
    button->OnMouseDown = [](TGUI_Object* sender) {
        events.push_back("down");
        static_cast<TGUI_Button*>(sender)->Press();
    };
    button->OnClick = [](TGUI_Object*) { events.push_back("click"); };
    button->OnEnter = [](TGUI_Object*) { events.push_back("enter"); };
    MoveTo(20, 20);
    RunFrame();
    Press(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    MoveTo(200, 200);
    RunFrame();
    MoveTo(20, 20);
    RunFrame();
    // The pointer left and came back after the click, yet "enter" is there once: a button held
    // pressed reports no new entry.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "click"}));
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    // A second press is ignored while pressed, the click still comes.
    Press(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 20, 20);
    RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "click", "click"}));
    EXPECT_EQ(Drawn(), Shown{"2@-1"});

    // The pointer still rests on the button at (20, 20), but Release from code fades to the normal
    // image and not to the hover image.
    Now = 7000;
    button->Release();
    EXPECT_FALSE(button->Pressed);
    Now = 7035;
    EXPECT_EQ(Drawn(), (Shown{"2@255", "1@127"}));
}

// The chosen tab or level of a group, chosen by the code (the window's first state, a saved option),
// looks chosen from the first frame, while the pointer comes and goes and after its window opens again.
TEST_F(GuiButtons, ShownPressedFromCodeTheButtonShowsTheDownImageAtOnceUntilReleased) {
    Now = 1000;
    // A fade would list the normal image first and the down image with an alpha from 0 to 255; the
    // single entry with -1 shows that none was started.
    button->ShowPressed();
    EXPECT_TRUE(button->Pressed);
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    MoveTo(20, 20);
    RunFrame();
    MoveTo(200, 200);
    RunFrame();
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    TGUI_Window::Close(window);
    TGUI_Window::Open(window);
    EXPECT_EQ(Drawn(), Shown{"2@-1"});
    // Shown pressed again: nothing changes.
    button->ShowPressed();
    EXPECT_EQ(Drawn(), Shown{"2@-1"});

    // Released with nothing else happened since its window opened: the normal image at once.
    button->Release();
    EXPECT_EQ(Drawn(), Shown{"1@-1"});
}

TEST_F(GuiButtons, ADisabledButtonShowsItsDisabledOrElseItsDownImageAtFullAlpha) {
    // Both images come with alpha 255, unlike the -1 of a button at rest. The first check has no
    // disabled image to use, so the down image stands in for it.
    button->Enabled = false;
    EXPECT_EQ(Drawn(), Shown{"2@255"});
    button->DisabledImage = kDisabled;
    EXPECT_EQ(Drawn(), Shown{"4@255"});
}

TEST_F(GuiButtons, AfterItsWindowOpensTheButtonShowsTheNormalImageWithoutFade) {
    Now = 1000;
    MoveTo(20, 20);
    RunFrame();
    Now = 1050;
    EXPECT_EQ(Drawn(), (Shown{"1@255", "3@127"}));
    // The window closes halfway through the hover fade. No frame runs after it opens again, so the
    // pointer at (20, 20) has not yet counted as a new entry.
    TGUI_Window::Close(window);
    TGUI_Window::Open(window);
    EXPECT_EQ(Drawn(), Shown{"1@-1"});
}

TEST_F(GuiButtons, NothingIsDrawnWithoutTheNormalAndDownImages) {
    // The normal image is still set here; losing the down image alone is enough to stop the
    // drawing.
    button->DownImage = -1;
    EXPECT_EQ(Drawn(), Shown{});
    button->DownImage = kDown;
    button->Visible = false;
    EXPECT_EQ(Drawn(), Shown{});
}

TEST_F(GuiButtons, AClockThatRanBackShowsTheStartOfTheFade) {
    Now = 1000;
    MoveTo(20, 20);
    RunFrame();
    // The clock is 100 before the start of the fade. The elapsed time is held at 0, so the alpha
    // is 0 and not a negative number.
    Now = 900;
    EXPECT_EQ(Drawn(), (Shown{"1@255", "3@0"}));
}
