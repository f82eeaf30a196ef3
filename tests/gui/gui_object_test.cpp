// The widget base and the pointer events the frame delivers to the top window's widgets.
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

namespace {

// Opens one root window "W", to which each test adds its widgets. The expected events are written
// as tag and event name, such as "1:Enter".
class GuiWidgets : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddScenes(3);
        window = MakeWindow("W");
        OpenRoot(window);
        // Throws away what opening the window logged, so that a test's first look at the log shows
        // only its own frames.
        TakeLog();
    }

    // The widget events of one frame, the window's own handler calls left out.
    std::vector<std::string> WidgetEvents() {
        // Taking the log also empties it, so each call returns the events since the last one. Only
        // lines of window "W" are dropped; another window's, such as "D:ACTIVE", stay in.
        std::vector<std::string> out;
        for (std::string& line : TakeLog())
            if (line.rfind("W:", 0) != 0)
                out.push_back(std::move(line));
        return out;
    }

    using Log = std::vector<std::string>;
    TGUI_Window* window = nullptr;
};

} // namespace

TEST_F(GuiWidgets, HitTestIncludesBothEdges) {
    TGUI_Object widget(Render);
    widget.X = 10;
    widget.Y = 10;
    widget.Width = 20;
    widget.Height = 20;
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // Both ends belong to the widget, so one at 10 with a width of 20 is hit from 10 through 30,
    // which is 21 positions.
    const Case cases[] = {{10, 10, true}, {30, 30, true},  {20, 20, true}, {31, 20, false},
                          {9, 20, false}, {20, 31, false}, {20, 9, false}, {30, 10, true}};
    for (const Case& c : cases) {
        // Set directly in GUI units, without a frame and without the mouse scale.
        MouseState.GuiX = c.x;
        MouseState.GuiY = c.y;
        EXPECT_EQ(TGUI_Object::HitTest(&widget), c.hit) << c.x << ", " << c.y;
    }
    MouseState.GuiX = 20;
    MouseState.GuiY = 20;
    widget.ExactHitTest = true;
    EXPECT_TRUE(TGUI_Object::HitTest(&widget));
    widget.Enabled = false;
    EXPECT_FALSE(TGUI_Object::HitTest(&widget));
    EXPECT_FALSE(TGUI_Object::HitTest(nullptr));
}

TEST_F(GuiWidgets, HitTestUsesGuiUnits) {
    AddWidget(window, 1, 100, 100, 10, 10);
    // The pointer's 52 becomes 104 in GUI units, inside 100 to 110; unscaled it would miss the
    // widget.
    MouseState.ScaleX = 2.0f;
    MouseState.ScaleY = 2.0f;
    MoveTo(52, 52);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:Enter", "1:Hover"}));
}

TEST_F(GuiWidgets, OfOverlappingWidgetsTheEarlierInTheListIsHovered) {
    AddWidget(window, 1, 0, 0, 50, 50);
    AddWidget(window, 2, 20, 20, 50, 50);
    // Inside both widgets, which overlap from 20 to 50. The first in Children wins and the second
    // gets no event at all.
    MoveTo(30, 30);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:Enter", "1:Hover"}));
    EXPECT_EQ(Processor->HoveredObject, window->Children[0]);
    EXPECT_EQ(Processor->HoveredTag, 1);
}

TEST_F(GuiWidgets, EnterAndLeaveStampTheHoverTimes) {
    TGUI_Object* a = AddWidget(window, 1, 0, 0, 10, 10);
    TGUI_Object* b = AddWidget(window, 2, 20, 0, 10, 10);
    Now = 2000;
    MoveTo(5, 5);
    RunFrame();
    EXPECT_EQ(a->HoverStart, 2000);
    // The two times exclude each other: entering sets HoverStart and puts HoverEnd at -1, and
    // leaving does the reverse.
    EXPECT_EQ(a->HoverEnd, -1);
    Now = 2500;
    MoveTo(25, 5);
    RunFrame();
    // The log was not taken after the first frame, so its two events come first. In the second
    // frame the old widget is left before the new one is entered.
    EXPECT_EQ(WidgetEvents(), (Log{"1:Enter", "1:Hover", "1:Leave", "2:Enter", "2:Hover"}));
    EXPECT_EQ(a->HoverStart, -1);
    EXPECT_EQ(a->HoverEnd, 2500);
    EXPECT_EQ(b->HoverStart, 2500);
    EXPECT_EQ(Processor->LastLeftObject, a);
    EXPECT_EQ(Processor->HoveredObject, b);
    MoveTo(100, 100);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), Log{"2:Leave"});
    EXPECT_EQ(Processor->HoveredObject, nullptr);
    // Over empty space the object pointer is cleared, but the tag keeps the last widget's value.
    // Whether something is hovered has to be read from the pointer.
    EXPECT_EQ(Processor->HoveredTag, 2);
    EXPECT_EQ(window->HoverIndex, -1);
}

TEST_F(GuiWidgets, PressThenReleaseOverTheWidgetClicksIt) {
    TGUI_Object* w = AddWidget(window, 1, 0, 0, 10, 10);
    MoveTo(5, 5);
    RunFrame();
    // Drops the Enter and Hover of the first frame, leaving only the press in the next check.
    TakeLog();
    Now = 3000;
    Press(SDL_BUTTON_LEFT, 5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:MouseDown", "1:HoldHover"}));
    EXPECT_EQ(w->PressTime, 3000);
    EXPECT_EQ(w->ReleaseTime, -1);
    // An index into Children, not the widget's tag; -1 stands for none.
    EXPECT_EQ(window->PressedIndex, 0);
    RunFrame();
    // MouseDown comes once for a press, while HoldHover is repeated on each frame the button stays
    // down over the widget.
    EXPECT_EQ(WidgetEvents(), Log{"1:HoldHover"});
    Now = 3100;
    Release(SDL_BUTTON_LEFT, 5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:Hover", "1:Click"}));
    EXPECT_EQ(w->PressTime, -1);
    EXPECT_EQ(w->ReleaseTime, 3100);
    EXPECT_EQ(window->PressedIndex, -1);
}

TEST_F(GuiWidgets, PressingOutsideThenMovingOnWhileHeldPressesTheWidget) {
    AddWidget(window, 1, 0, 0, 10, 10);
    AddWidget(window, 2, 50, 0, 10, 10);
    // Between the two widgets, so the button goes down over neither. The press is not used up: the
    // first widget reached with the button held takes it.
    Press(SDL_BUTTON_LEFT, 30, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), Log{});
    MoveTo(5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:Enter", "1:MouseDown", "1:HoldHover"}));
    // Released over another widget: the pressed one gets the click.
    MoveTo(55, 5);
    Release(SDL_BUTTON_LEFT, 55, 5);
    RunFrame();
    // The widget now under the pointer gets its hover events first; the click then goes to the one
    // that took the press.
    EXPECT_EQ(WidgetEvents(), (Log{"1:Leave", "2:Enter", "2:Hover", "1:Click"}));
}

TEST_F(GuiWidgets, ReleasingOverEmptySpaceStillClicksThePressedWidget) {
    AddWidget(window, 1, 0, 0, 10, 10);
    Press(SDL_BUTTON_LEFT, 5, 5);
    RunFrame();
    MoveTo(100, 100);
    Release(SDL_BUTTON_LEFT, 100, 100);
    RunFrame();
    // Holds the events of both frames. The click does not depend on where the release happens,
    // only on which widget was pressed.
    EXPECT_EQ(WidgetEvents(), (Log{"1:Enter", "1:MouseDown", "1:HoldHover", "1:Leave", "1:Click"}));
}

TEST_F(GuiWidgets, RightButtonPressesAndClicksApart) {
    AddWidget(window, 1, 0, 0, 10, 10);
    MoveTo(5, 5);
    RunFrame();
    TakeLog();
    Press(SDL_BUTTON_RIGHT, 5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:RightMouseDown", "1:HoldHover"}));
    // Each button keeps its own pressed index, so a right press leaves the left one at -1.
    EXPECT_EQ(window->PressedIndex, -1);
    Release(SDL_BUTTON_RIGHT, 5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), (Log{"1:Hover", "1:RightClick"}));
    EXPECT_EQ(window->RightPressedIndex, -1);
}

// On a slow frame the press and the release both arrive before the frame looks: the press counts for
// one frame and the release for the next, so the click is not lost.
TEST_F(GuiWidgets, APressReleasedBeforeTheFrameLooksStillClicksOverTwoFrames) {
    AddWidget(window, 1, 0, 0, 10, 10);
    MoveTo(5, 5);
    RunFrame();
    TakeLog();
    // The second round shows that the release put off to a later frame leaves nothing behind that
    // would disturb the next press.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press(SDL_BUTTON_LEFT, 5, 5);
        Release(SDL_BUTTON_LEFT, 5, 5);
        RunFrame();
        EXPECT_EQ(WidgetEvents(), (Log{"1:MouseDown", "1:HoldHover"}));
        RunFrame();
        EXPECT_EQ(WidgetEvents(), (Log{"1:Hover", "1:Click"}));
        RunFrame();
        EXPECT_EQ(WidgetEvents(), Log{"1:Hover"});
    }
}

TEST_F(GuiWidgets, HooksRunAroundThePointerEvents) {
    // The hooks are lambdas without captures, which can reach a static but not the local vector.
    // The pointer is valid only while this test runs.
    static std::vector<std::string>* log;
    std::vector<std::string> calls;
    log = &calls;
    AddWidget(window, 1, 0, 0, 10, 10);
    MoveTo(5, 5);
    RunFrame();
    TypingHook = [] { log->push_back("typing"); };
    NoTypingHook = [] { log->push_back("no typing"); };
    PressHook = [] { log->push_back("press"); };
    Type("q");
    Press(SDL_BUTTON_LEFT, 5, 5);
    RunFrame();
    // Nothing is typed in this frame, which calls the other typing hook. The button is still down,
    // but the press hook runs once for a press and not for each frame.
    RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"typing", "press", "no typing"}));
}

TEST_F(GuiWidgets, OnlyTheActiveTopWindowGetsPointerEvents) {
    AddWidget(window, 1, 0, 0, 10, 10);
    TGUI_Window* dialog = MakeWindow("D");
    AddWidget(dialog, 2, 100, 100, 10, 10);
    TGUI_Window::Open(dialog);
    // Set by hand, since the pointer events go to the top window only while it is active.
    dialog->State = GUI_STATE_ACTIVE;
    MoveTo(5, 5);
    Press(SDL_BUTTON_LEFT, 5, 5);
    RunFrame();
    // The pointer is over widget 1 of the window below, which still gets nothing.
    EXPECT_EQ(WidgetEvents(), (Log{"D:ACTIVE"}));
    Release(SDL_BUTTON_LEFT, 5, 5);
    MoveTo(105, 105);
    RunFrame();
    // No click appears on the release, because the press had reached no widget. The dialog's
    // widgets get their events before its own handler runs.
    EXPECT_EQ(WidgetEvents(), (Log{"2:Enter", "2:Hover", "D:ACTIVE"}));
}

TEST_F(GuiWidgets, ADisabledWidgetIsDrawnButNeverHovered) {
    recorded_drawing::AddSprite(7, 10, 10);
    TGUI_Object* w = AddWidget(window, 1, 0, 0, 10, 10);
    w->Sprite = 7;
    w->Enabled = false;
    window->Scene = 0;
    MoveTo(5, 5);
    RunFrame();
    EXPECT_EQ(WidgetEvents(), Log{});
    window->Draw();
    EXPECT_EQ(recorded_drawing::Draws(), std::vector<std::string>{"scene 0 sprite 7 at (0, 0) alpha -1"});
}

TEST_F(GuiWidgets, AZeroSizeIsTakenFromTheSpriteAtTheFirstDrawEvenWhenHidden) {
    recorded_drawing::AddSprite(3, 64, 32);
    TGUI_Object widget(Render);
    widget.Sprite = 3;
    widget.Visible = false;
    // A negative scene ends the draw before the sprite is measured, so the size stays 0.
    widget.Draw(-1);
    EXPECT_EQ(widget.Width, 0);
    // The size is taken before visibility is looked at, so a hidden widget gets 64 x 32 although
    // nothing is drawn.
    widget.Draw(2);
    EXPECT_EQ(widget.Width, 64);
    EXPECT_EQ(widget.Height, 32);
    EXPECT_EQ(recorded_drawing::Draws(), std::vector<std::string>{});
    widget.Visible = true;
    widget.X = 4;
    widget.Draw(2);
    EXPECT_EQ(recorded_drawing::Draws(), std::vector<std::string>{"scene 2 sprite 3 at (4, 0) alpha -1"});
}
