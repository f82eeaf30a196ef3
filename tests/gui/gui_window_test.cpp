// Window requests, the window stack and the state codes, as the frame step carries them out.
#include "engine/main_window.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/window.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

using namespace win32;

namespace {

// Drives windows through the frame step and checks which state codes their handlers receive, in
// what order, and what the window stack looks like afterwards. A handler asks for a change with
// RequestState; the frame first calls the handlers of the open windows, from the bottom of the
// stack up, and then carries out the requests in the order they were made. RequestFrom sets up
// such requests, and TakeLog returns the calls as "name:code" and empties the log, so tests call
// it to drop the steps they do not check. WindowStack, TopWindow and each window's Owner and State
// have to agree after every change.
class GuiWindows : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddScenes(3);
    }
    // Requests code for target once, from the next handler call of window with GUI_STATE_ACTIVE.
    void RequestFrom(TGUI_Window* window, std::vector<std::pair<TGUI_Window*, int32_t>> requests) {
        // The flag is held by shared_ptr because the handler runs long after this function has
        // returned, and because a lambda's by-value captures are const while the pointed-to flag
        // can still be cleared.
        auto pending = std::make_shared<bool>(true);
        OnHandler(window, [pending, requests](int32_t code) {
            if (code != GUI_STATE_ACTIVE || !*pending)
                return;
            *pending = false;
            for (const auto& [target, request] : requests)
                TGUI_Window::RequestState(target, request);
        });
    }

    using Log = std::vector<std::string>;
};

// Removes messages as it looks and stops at the first quit or close, so it changes the queue: a
// second call reports only what lies behind that message or came later.
bool QuitOrCloseQueued() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT || msg.message == WM_CLOSE)
            return true;
    }
    return false;
}

} // namespace

TEST_F(GuiWindows, AnOpenedWindowGetsOpenOnceThenActiveEachFrame) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    // The opening itself calls the handler only with OPEN; the first ACTIVE waits for the next
    // frame.
    EXPECT_EQ(TakeLog(), Log{"A:OPEN"});
    RunFrame();
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "A:ACTIVE"}));
    EXPECT_EQ(Processor->TopWindow, a);
    EXPECT_EQ(a->Owner, nullptr);
}

TEST_F(GuiWindows, AWindowOpenedOverAnotherCoversItUntilItCloses) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    TakeLog();
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    // The request is carried out after the handlers have run, so B gets OPEN in this frame and its
    // first ACTIVE in the next one.
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "B:OPEN"}));
    EXPECT_EQ(b->Owner, a);
    EXPECT_EQ(Processor->TopWindow, b);
    RunFrame();
    RunFrame();
    // The covered window is still called in each frame, ahead of the one above it, but with
    // COVERED in place of ACTIVE.
    EXPECT_EQ(TakeLog(), (Log{"A:COVERED", "B:ACTIVE", "A:COVERED", "B:ACTIVE"}));

    RequestFrom(b, {{b, GUI_STATE_CLOSE}});
    RunFrame();
    // A still gets COVERED in the frame that closes B, because the close comes after the handlers.
    // Its state is ACTIVE by the end of the frame, and its handler hears of it in the next.
    EXPECT_EQ(TakeLog(), (Log{"A:COVERED", "B:ACTIVE", "B:CLOSE"}));
    EXPECT_EQ(Processor->TopWindow, a);
    EXPECT_EQ(a->State, GUI_STATE_ACTIVE);
    EXPECT_EQ(b->State, GUI_STATE_CLOSED);
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{a});
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{"A:ACTIVE"});
}

TEST_F(GuiWindows, AScreenChangeClosesTheCurrentAndOpensTheNextInTheSameFrame) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    TakeLog();
    // The order matters: A has left the stack by the time B opens, so B gets no owner. Opened
    // first, B would lie over A and be owned by it, as in the test above.
    RequestFrom(a, {{a, GUI_STATE_CLOSE}, {b, GUI_STATE_OPEN}});
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "A:CLOSE", "B:OPEN"}));
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{b});
    EXPECT_EQ(Processor->TopWindow, b);
    EXPECT_EQ(b->Owner, nullptr);
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{"B:ACTIVE"});
}

TEST_F(GuiWindows, RequestsFromTheFrameProceduresAreDiscarded) {
    // Static so that the lambdas below can reach it without a capture.
    static TGUI_Window* target;
    TGUI_Window* a = MakeWindow("A");
    target = MakeWindow("B");
    OpenRoot(a);
    TakeLog();
    Processor->OnAfterFrame = [] { TGUI_Window::RequestState(target, GUI_STATE_OPEN); };
    Processor->OnFrame = [] { TGUI_Window::RequestState(target, GUI_STATE_DESTROY); };
    // Two frames are run, so that a request kept over from the end of the first would show up in
    // the second.
    RunFrame();
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "A:ACTIVE"}));
    EXPECT_FALSE(target->IsOpen);
    EXPECT_TRUE(IsAlive(target));
}

TEST_F(GuiWindows, ClosingAWindowThatIsNotOpenOnlyCallsItsHandler) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    TakeLog();
    RequestFrom(a, {{b, GUI_STATE_CLOSE}});
    RunFrame();
    // B's handler is called although B was never open, while the stack, the top window and A stay
    // as they were.
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "B:CLOSE"}));
    EXPECT_EQ(b->State, GUI_STATE_CLOSED);
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{a});
    EXPECT_EQ(Processor->TopWindow, a);
}

TEST_F(GuiWindows, ClosingTheTopWindowAfterItsOwnerClosedLeavesNoWindowActive) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    // The owner closes first, so when B closes there is no window beneath it to make active. The
    // stack ends up empty while TopWindow still points to B, now without an owner.
    RequestFrom(b, {{a, GUI_STATE_CLOSE}, {b, GUI_STATE_CLOSE}});
    RunFrame();
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{});
    EXPECT_EQ(Processor->TopWindow, b);
    EXPECT_EQ(b->Owner, nullptr);
    // The next window opens normally, owned by no window: the closed one left on top owns nothing.
    TGUI_Window* c = MakeWindow("C");
    // Opened directly and not by request, since no open window is left whose handler could make
    // one.
    TGUI_Window::Open(c);
    EXPECT_EQ(Processor->TopWindow, c);
    EXPECT_EQ(c->Owner, nullptr);
}

// A screen change through a passing window (a loading screen: the screen closes, the loading window
// opens over it and closes, the next screen opens): the next screen stands alone, so destroying it ends
// the program as destroying the first screen does.
TEST_F(GuiWindows, TheScreenOpenedAfterAPassingWindowEndsTheProgramWhenDestroyed) {
    TGUI_Window* menu = MakeWindow("Menu");
    TGUI_Window* loading = MakeWindow("Loading");
    TGUI_Window* map = MakeWindow("Map");
    OpenRoot(menu);
    RequestFrom(menu, {{menu, GUI_STATE_CLOSE}, {loading, GUI_STATE_OPEN}});
    RunFrame();
    // Loading closes before Map opens, so Map starts on an empty stack and gets no owner. That is
    // what sets it apart from a dialog, whose destruction leaves the program running.
    RequestFrom(loading, {{loading, GUI_STATE_CLOSE}, {map, GUI_STATE_OPEN}});
    RunFrame();
    ASSERT_EQ(WindowStack, std::vector<TGUI_Window*>{map});
    EXPECT_EQ(map->Owner, nullptr);
    // Takes out messages that are already queued, up to a first quit or close, before the destroy
    // whose message is checked below.
    QuitOrCloseQueued();
    RequestFrom(map, {{map, GUI_STATE_CLOSE}, {map, GUI_STATE_DESTROY}});
    RunFrame();
    EXPECT_FALSE(IsAlive(map));
    EXPECT_TRUE(QuitOrCloseQueued());
}

// A screen that keeps the pointer of a window freed earlier and asks it for a state later reaches
// nothing: the request is not taken, and the frame calls no handler through freed memory.
TEST_F(GuiWindows, ARequestForAWindowFreedInAnEarlierFrameIsNotTaken) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    // B is closed and freed within one frame, so the pointer b is stale from here on. Below it is
    // used only as a value to look up, never to reach the window.
    RequestFrom(b, {{b, GUI_STATE_CLOSE}, {b, GUI_STATE_DESTROY}});
    RunFrame();
    ASSERT_FALSE(IsAlive(b));
    TakeLog();
    RequestFrom(a, {{b, GUI_STATE_DESTROY}});
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{"A:ACTIVE"});
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{a});
    // -1 is the answer for a request that is not taken; the refusal comes at once and not when the
    // frame carries requests out.
    EXPECT_EQ(TGUI_Window::RequestState(b, GUI_STATE_OPEN), -1);
}

TEST_F(GuiWindows, DestroyingADialogFreesItWithoutEndingTheProgram) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    TakeLog();
    RequestFrom(b, {{b, GUI_STATE_DESTROY}});
    RunFrame();
    // Destroying an open window does not send CLOSE first: DESTROY is the only further code B
    // gets.
    EXPECT_EQ(TakeLog(), (Log{"A:COVERED", "B:ACTIVE", "B:DESTROY"}));
    EXPECT_FALSE(IsAlive(b));
    // B had an owner, so A takes over as the top window and becomes active, and no quit is posted.
    EXPECT_EQ(Processor->TopWindow, a);
    EXPECT_EQ(a->State, GUI_STATE_ACTIVE);
    EXPECT_FALSE(QuitOrCloseQueued());
}

TEST_F(GuiWindows, DestroyingADialogWhoseOwnerClosedDoesNotEndTheProgram) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    // With A closed first, B is the last window on the stack when it is destroyed, much like a
    // root window, yet the program must go on. TopWindow becomes null here, since the window it
    // pointed to is freed.
    RequestFrom(b, {{a, GUI_STATE_CLOSE}, {b, GUI_STATE_DESTROY}});
    RunFrame();
    EXPECT_FALSE(IsAlive(b));
    EXPECT_EQ(Processor->TopWindow, nullptr);
    EXPECT_FALSE(QuitOrCloseQueued());
}

TEST_F(GuiWindows, ARequestNamingAWindowFreedEarlierInTheFrameIsSkipped) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    RequestFrom(a, {{b, GUI_STATE_OPEN}});
    RunFrame();
    TakeLog();
    // All four requests are made while B is alive, so they are accepted. The window has to be
    // looked up again as each is carried out, because the first one frees it before the other
    // three have their turn.
    RequestFrom(b,
                {{b, GUI_STATE_DESTROY}, {b, GUI_STATE_ACTIVE}, {b, GUI_STATE_CLOSE}, {b, GUI_STATE_OPEN}});
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A:COVERED", "B:ACTIVE", "B:DESTROY"}));
    EXPECT_FALSE(IsAlive(b));
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{a});
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{"A:ACTIVE"});
}

TEST_F(GuiWindows, OpeningAnOpenWindowAgainKeepsItOnceOnTheStack) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    RequestFrom(a, {{a, GUI_STATE_OPEN}});
    RunFrame();
    // A second entry for the same window would call its handler twice in each frame, which the log
    // below would show.
    EXPECT_EQ(WindowStack, std::vector<TGUI_Window*>{a});
    TakeLog();
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{"A:ACTIVE"});
}

TEST_F(GuiWindows, DestroyingTheRootWindowEndsTheProgram) {
    TGUI_Window* root = MakeWindow("Root");
    auto frames = std::make_shared<int>(0);
    OnHandler(root, [root, frames](int32_t code) {
        // The count goes up only on ACTIVE, because the right side of && is skipped for other
        // codes. The third such call asks for the destruction.
        if (code == GUI_STATE_ACTIVE && ++*frames == 3)
            TGUI_Window::RequestState(root, GUI_STATE_DESTROY);
        // Run returns only when the loop ends, so this limit turns an endless loop into a failed
        // test.
        if (*frames > 100)
            throw std::runtime_error("the loop did not end");
    });
    Processor->Run(root);
    EXPECT_EQ(*frames, 3);
    EXPECT_FALSE(IsAlive(root));
    // Destroying the root takes the main window with it, and the log's last entry shows that no
    // handler is called after DESTROY.
    EXPECT_FALSE(IsWindow(GetMainWindow()));
    std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Root:OPEN");
    EXPECT_EQ(log.back(), "Root:DESTROY");
}

TEST_F(GuiWindows, OpenTakesAZeroSizeFromATexturedBackground) {
    // The last argument says whether the sprite has a texture. Sprite 4 has one, so the zero width
    // is taken from it and 200.4 becomes 200, while the height of 10 was already set and stays.
    // Sprite 5 has none, so both sizes of B remain 0.
    recorded_drawing::AddSprite(4, 200.4f, 99.5f, true);
    recorded_drawing::AddSprite(5, 64, 64, false);
    TGUI_Window* a = MakeWindow("A");
    a->Background = 4;
    a->Height = 10;
    TGUI_Window::Open(a);
    EXPECT_EQ(a->Width, 200);
    EXPECT_EQ(a->Height, 10);
    TGUI_Window* b = MakeWindow("B");
    b->Background = 5;
    TGUI_Window::Open(b);
    EXPECT_EQ(b->Width, 0);
    EXPECT_EQ(b->Height, 0);
}

TEST_F(GuiWindows, OpenAndCloseResetTheFocusHooksAndHoverTimes) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Object* w = AddWidget(a, 1, 0, 0, 10, 10);
    OpenRoot(a);
    // These are set to values other than -1, so that the checks below can tell a reset from an
    // untouched field. The widget belongs to A, the window being covered, not to the one being
    // opened.
    w->HoverStart = 5;
    w->HoverEnd = 6;
    TypingHook = NoTypingHook = PressHook = [] {};
    TypedText = u"typed";
    TGUI_Window* b = MakeWindow("B");
    TGUI_Window::Open(b);
    EXPECT_EQ(TypingHook, nullptr);
    EXPECT_EQ(NoTypingHook, nullptr);
    EXPECT_EQ(PressHook, nullptr);
    EXPECT_EQ(TypedText, u"");
    EXPECT_EQ(w->HoverStart, -1);
    EXPECT_EQ(w->HoverEnd, -1);
    EXPECT_EQ(a->HoverIndex, -1);
    // Opening B has already cleared the hook, so it is set once more to see that Close clears it
    // too.
    PressHook = [] {};
    TGUI_Window::Close(b);
    EXPECT_EQ(PressHook, nullptr);
}

TEST_F(GuiWindows, DrawPutsTheBackgroundThenTheAutoDrawnChildrenIntoTheScene) {
    recorded_drawing::AddSprite(1, 100, 100);
    recorded_drawing::AddSprite(2, 10, 10);
    TGUI_Window* a = MakeWindow("A");
    a->X = 5;
    a->Y = 6;
    a->Background = 1;
    TGUI_Object* shown = AddWidget(a, 1, 20, 30, 10, 10);
    shown->Sprite = 2;
    // A null entry among the children has to be skipped by the drawing, and the widgets after it
    // still have to be looked at.
    a->Children.push_back(nullptr);
    TGUI_Object* selfDrawn = AddWidget(a, 2, 40, 50, 10, 10);
    selfDrawn->Sprite = 2;
    selfDrawn->AutoDraw = false;
    TGUI_Object* hidden = AddWidget(a, 3, 60, 70, 10, 10);
    hidden->Sprite = 2;
    hidden->Visible = false;

    // No scene has been given to the window yet, so nothing at all is drawn, not even the
    // background.
    a->Draw();
    EXPECT_EQ(recorded_drawing::Draws(), std::vector<std::string>{});
    a->Scene = 3;
    a->Draw();
    // Children are drawn at their own coordinates: the widget stays at (20, 30) and is not moved
    // by the window's (5, 6). The one with AutoDraw off and the invisible one leave no entry.
    EXPECT_EQ(recorded_drawing::Draws(), (std::vector<std::string>{"scene 3 sprite 1 at (5, 6) alpha -1",
                                                                   "scene 3 sprite 2 at (20, 30) alpha -1"}));
    recorded_drawing::ClearDraws();
    a->Visible = false;
    a->Draw();
    EXPECT_EQ(recorded_drawing::Draws(), std::vector<std::string>{});
}

TEST_F(GuiWindows, GetChildAnswersNoneOutsideTheList) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Object* w = AddWidget(a, 1, 0, 0, 1, 1);
    EXPECT_EQ(a->GetChild(0), w);
    EXPECT_EQ(a->GetChild(-1), nullptr);
    EXPECT_EQ(a->GetChild(1), nullptr);
}

TEST_F(GuiWindows, BringToFrontAndSendToBackKeepTheIndicesOnTheirWidgetsWhileActive) {
    struct Case {
        const char* name;
        bool front;                  // BringToFront, else SendToBack
        int32_t moved;               // index of the widget moved
        int32_t state;               // the window's state
        std::vector<int32_t> before; // pressed, right-pressed, previous hover, hover
        std::vector<int32_t> after;
        std::vector<int32_t> order; // tags after the move
    };
    // In the first case widget 1 goes to the end and the order becomes 0, 2, 3, 1. The pressed
    // index follows its widget from 1 to 3, the right-pressed one drops from 3 to 2, 0 lies before
    // the gap and stays, and -1, meaning none, is never shifted. To the back the shift goes the
    // other way: moving widget 2 turns 2 into 0, 0 into 1 and 1 into 2, while 3 stays.
    const Case cases[] = {
        {"front, active", true, 1, GUI_STATE_ACTIVE, {1, 3, 0, -1}, {3, 2, 0, -1}, {0, 2, 3, 1}},
        {"front of the last", true, 3, GUI_STATE_ACTIVE, {3, 2, -1, 0}, {3, 2, -1, 0}, {0, 1, 2, 3}},
        {"front, covered keeps indices",
         true,
         1,
         GUI_STATE_COVERED,
         {1, 3, 0, -1},
         {1, 3, 0, -1},
         {0, 2, 3, 1}},
        {"back, active", false, 2, GUI_STATE_ACTIVE, {2, 0, 3, 1}, {0, 1, 3, 2}, {2, 0, 1, 3}},
        {"back, nothing pressed",
         false,
         3,
         GUI_STATE_ACTIVE,
         {-1, -1, -1, -1},
         {-1, -1, -1, -1},
         {3, 0, 1, 2}},
        {"back, covered keeps indices",
         false,
         2,
         GUI_STATE_COVERED,
         {2, 0, 3, 1},
         {2, 0, 3, 1},
         {2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        TGUI_Window* a = MakeWindow("A");
        // Each tag equals the widget's starting index, so the tags read back afterwards show the
        // new order directly.
        for (int32_t tag = 0; tag < 4; ++tag)
            AddWidget(a, tag, 0, 0, 1, 1);
        a->State = c.state;
        a->PressedIndex = c.before[0];
        a->RightPressedIndex = c.before[1];
        a->PrevHoverIndex = c.before[2];
        a->HoverIndex = c.before[3];
        TGUI_Object* moved = a->Children[static_cast<size_t>(c.moved)];
        if (c.front)
            a->BringToFront(moved);
        else
            a->SendToBack(moved);
        std::vector<int32_t> order;
        for (TGUI_Object* child : a->Children)
            order.push_back(child->Tag);
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(
            (std::vector<int32_t>{a->PressedIndex, a->RightPressedIndex, a->PrevHoverIndex, a->HoverIndex}),
            c.after)
            << c.name;
    }
}

TEST_F(GuiWindows, MovingAWidgetThatIsNotAChildChangesNothing) {
    TGUI_Window* a = MakeWindow("A");
    AddWidget(a, 0, 0, 0, 1, 1);
    TGUI_Window* b = MakeWindow("B");
    TGUI_Object* stranger = AddWidget(b, 9, 0, 0, 1, 1);
    // The null entry gives SendToBack(nullptr) something it could match by mistake. Moving it to
    // the front would put the widget at index 1 and shift the pressed index with it.
    a->Children.push_back(nullptr);
    a->State = GUI_STATE_ACTIVE;
    a->PressedIndex = 0;
    a->BringToFront(stranger);
    a->SendToBack(nullptr);
    EXPECT_EQ(a->Children.size(), 2u);
    EXPECT_EQ(a->Children[1], nullptr);
    EXPECT_EQ(a->PressedIndex, 0);
}

TEST_F(GuiWindows, TheMainWindowsCloseButtonEndsTheRun) {
    TGUI_Window* root = MakeWindow("Root");
    auto frames = std::make_shared<int>(0);
    // The event has to name the main window by its SDL id, which is fetched here while that window
    // certainly exists.
    const uint32_t id = SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
    OnHandler(root, [frames, id](int32_t code) {
        if (code == GUI_STATE_ACTIVE && ++*frames == 2) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = id;
            // SDL copies the event into its queue, so the local may go out of scope.
            SDL_PushEvent(&e);
        }
        if (*frames > 100)
            throw std::runtime_error("the loop did not end");
    });
    Processor->Run(root);
    // The close button takes effect before another ACTIVE call, so the count stays at 2. Unlike a
    // destroy request, it removes the main window but leaves the root window object alive.
    EXPECT_EQ(*frames, 2);
    EXPECT_FALSE(IsWindow(GetMainWindow()));
    EXPECT_TRUE(IsAlive(root));
}

TEST_F(GuiWindows, AWindowThatIsNotOpenIsReachedByItsName) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    TakeLog();
    EXPECT_EQ(FindWindowByName("B"), b);
    EXPECT_EQ(FindWindowByName("C"), nullptr);
    // A name that no window has is refused at once and makes no request, so A's next frame is not
    // affected.
    EXPECT_FALSE(RequestWindowByName("C", GUI_STATE_OPEN));
    auto pending = std::make_shared<bool>(true);
    OnHandler(a, [pending](int32_t code) {
        if (code == GUI_STATE_ACTIVE && *pending) {
            *pending = false;
            // Made from inside a handler, because that is where requests are taken up; those from
            // the frame procedures are discarded. The flag keeps it to a single request.
            EXPECT_TRUE(RequestWindowByName("B", GUI_STATE_OPEN));
        }
    });
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A:ACTIVE", "B:OPEN"}));
    EXPECT_EQ(Processor->TopWindow, b);
}
