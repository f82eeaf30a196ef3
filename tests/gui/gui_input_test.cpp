// The window procedure: messages of the window layer into MouseState, KeyStates and TypedText, and the
// frame's handling of that state.
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"
#include "render/render_device.h"
#include "tests/support/screen_driver.h"

using namespace win32;

namespace {

// Uses the shared fixture unchanged. Tests either call RunFrame, or Pump to handle the messages
// alone and then Frame, when they check the state in between.
class GuiInput : public GuiFixture {};

// Returns a copy of one entry. Letter keys are indexed by their capital letter, as in the Win32
// virtual key codes, and the mouse buttons have entries in the same table.
TKeyState Key(int index) {
    return KeyStates[static_cast<size_t>(index)];
}

// Writes the three flags as digits in the order down, released, blocked: "100" is a held key,
// "010" one just released and "001" one that is blocked.
std::string Bytes(TKeyState key) {
    return std::to_string(key.Down) + std::to_string(key.Released) + std::to_string(key.Blocked);
}

} // namespace

TEST_F(GuiInput, KeyHeldWhileAWindowOpensIsBlockedUntilReleased) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    std::vector<std::string> seenInB;
    // Logs what B sees of the key each time its handler runs, so the list below has one entry per
    // frame B took part in.
    OnHandler(b, [&](int32_t) { seenInB.push_back(Bytes(Key('K'))); });

    KeyDown(SDL_SCANCODE_K);
    RunFrame();
    EXPECT_EQ(Bytes(Key('K')), "100");

    bool requested = false;
    OnHandler(a, [&](int32_t code) {
        // The request is made from inside a handler because one made between frames is dropped by
        // the next frame. The flag keeps it to a single request.
        if (code == GUI_STATE_ACTIVE && !requested) {
            requested = true;
            TGUI_Window::RequestState(b, GUI_STATE_OPEN);
        }
    });
    RunFrame();
    // B opens within this same frame and already sees the key as blocked, not as down.
    EXPECT_EQ(seenInB, (std::vector<std::string>{"001"}));

    // Auto-repeat of the held key does not make it down again; its release is not reported.
    KeyDown(SDL_SCANCODE_K, true);
    RunFrame();
    KeyUp(SDL_SCANCODE_K);
    RunFrame();
    // The next press works normally.
    KeyDown(SDL_SCANCODE_K);
    RunFrame();
    KeyUp(SDL_SCANCODE_K);
    RunFrame();
    // In order: B opens, the repeat arrives, the blocked key is released and shows no "010", then
    // a fresh press and its release are reported as usual.
    EXPECT_EQ(seenInB, (std::vector<std::string>{"001", "001", "000", "100", "010"}));
    // The released flag lasts for one frame and is cleared when that frame ends.
    EXPECT_EQ(Bytes(Key('K')), "000");
}

TEST_F(GuiInput, MouseButtonsHeldWhileAWindowOpensAreBlockedUntilTheirRelease) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    Press(SDL_BUTTON_LEFT, 10, 10);
    RunFrame();
    EXPECT_EQ(Bytes(Key(KeyIndexLeftButton)), "100");
    TGUI_Window* b = MakeWindow("B");
    // Opened directly, outside a frame, so the block must be in place as soon as the call returns.
    TGUI_Window::Open(b);
    EXPECT_EQ(Bytes(Key(KeyIndexLeftButton)), "001");
    Release(SDL_BUTTON_LEFT, 10, 10);
    Pump();
    // Only the messages have been handled so far. The release is noted beside the block, and the
    // frame that follows clears both.
    EXPECT_EQ(Bytes(Key(KeyIndexLeftButton)), "011");
    Processor->Frame();
    EXPECT_EQ(Bytes(Key(KeyIndexLeftButton)), "000");
}

// Taps shorter than a frame: the frame sees the key down once, the next one sees it released. Before
// each frame: D press, U release, R auto-repeat. A held key's release is not delayed by its repeats.
TEST_F(GuiInput, AKeyTapBetweenTwoFramesIsDownForOneFrameAndReleasedInTheNext) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    // Each case lists the input given before each of three frames and the key state the window
    // sees in each of them.
    const struct {
        std::vector<std::string> before;
        std::vector<std::string> seen;
    } cases[] = {
        {{"DU", "", ""}, {"100", "010", "000"}},
        {{"DUDU", "", ""}, {"100", "010", "000"}},
        {{"D", "RU", ""}, {"100", "010", "000"}},
        {{"D", "", "U"}, {"100", "100", "010"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before[0] + "," + c.before[1] + "," + c.before[2]);
        std::vector<std::string> seen;
        for (const std::string& input : c.before) {
            for (char event : input) {
                if (event == 'U')
                    KeyUp(SDL_SCANCODE_K);
                else
                    KeyDown(SDL_SCANCODE_K, event == 'R');
            }
            OnHandler(a, [&](int32_t) { seen.push_back(Bytes(Key('K'))); });
            RunFrame();
        }
        EXPECT_EQ(seen, c.seen);
        // Also ensures that the next case starts from a key at rest.
        EXPECT_EQ(Bytes(Key('K')), "000");
    }
}

TEST_F(GuiInput, WheelNotchesAddUpAndClearEachFrame) {
    static int32_t seen;
    // A value the wheel cannot have here, so a frame procedure that was never called would not
    // pass for a wheel at rest.
    seen = -1;
    Processor->OnFrame = [] { seen = MouseState.Wheel; };
    Wheel(1, 30, 40);
    Wheel(2, 30, 40);
    Wheel(-1, 30, 40);
    Pump();
    // The message carries screen coordinates; the pointer update takes them back to the client area.
    EXPECT_EQ(MouseState.X, 30);
    EXPECT_EQ(MouseState.Y, 40);
    Processor->Frame();
    // The notches add up with their sign: 1 + 2 - 1 leaves two.
    EXPECT_EQ(seen, 2 * WHEEL_DELTA);
    EXPECT_EQ(MouseState.Wheel, 0);
    RunFrame();
    // The second frame gets no wheel input and sees 0, so a notch is never reported twice.
    EXPECT_EQ(seen, 0);
}

TEST_F(GuiInput, TypedCharactersBelow32AreDropped) {
    Type("ab");
    KeyDown(SDL_SCANCODE_RETURN);    // WM_CHAR 13
    KeyDown(SDL_SCANCODE_BACKSPACE); // WM_CHAR 8
    Type(" c");
    // Posted directly to test the edge of the range: 31 is dropped, while the space typed above,
    // character 32, is kept.
    PostMessage(GetMainWindow(), WM_CHAR, 31, 1);
    Pump();
    EXPECT_EQ(TypedText, u"ab c");
    Processor->Frame();
    // Typed text lasts for one frame, so whatever wants it has to read it during that frame.
    EXPECT_EQ(TypedText, u"");
}

TEST_F(GuiInput, TypedCharactersComeInTheActiveCodePage) {
    SetCodePage(1251);
    // Both letters exist in code page 1251, so each must come out as one UTF-16 character and not
    // as its two UTF-8 bytes.
    Type("\xD0\x96\xD0\xB8"); // Cyrillic capital Zhe, small i (UTF-8)
    Pump();
    EXPECT_EQ(TypedText, u"\u0416\u0438");
}

TEST_F(GuiInput, MessagesOutsideTheTablesChangeNothing) {
    // 256 is the first value past a table of 256 keys. The last is the largest WPARAM, which would
    // turn into -1 if it were narrowed to a signed index.
    const WPARAM values[] = {256, 257, 300, 0xFFFF, ~WPARAM{0}};
    for (WPARAM value : values) {
        PostMessage(GetMainWindow(), WM_KEYDOWN, value, 0);
        PostMessage(GetMainWindow(), WM_KEYUP, value, 0);
        PostMessage(GetMainWindow(), WM_CHAR, value, 1);
    }
    // A button is held while the key-up messages are sent again, because its state shares the
    // table with the keys and a number past the keys must not release it.
    Press(SDL_BUTTON_LEFT, 5, 5);
    for (WPARAM value : values)
        PostMessage(GetMainWindow(), WM_KEYUP, value, 0);
    Pump();
    EXPECT_EQ(Bytes(Key(KeyIndexLeftButton)), "100");
    EXPECT_EQ(Bytes(Key(KeyIndexRightButton)), "000");
    // The keys proper are checked one by one, since a value cut down to 8 bits would land on one
    // of them: 300 would become 44.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(Bytes(Key(i)), "000") << i;
    EXPECT_EQ(TypedText, u"");
}

TEST_F(GuiInput, PointerIsScaledToGuiUnitsRoundingHalvesToEven) {
    MouseState.ScaleX = 0.5f;
    MouseState.ScaleY = 0.5f;
    MoveTo(5, 7);
    Pump();
    EXPECT_EQ(MouseState.X, 5);
    EXPECT_EQ(MouseState.Y, 7);
    // The two halves together settle the rule: rounding up would give 3 here, and truncating would
    // give 3 for the 3.5 below.
    EXPECT_EQ(MouseState.GuiX, 2); // 2.5
    EXPECT_EQ(MouseState.GuiY, 4); // 3.5
}

TEST_F(GuiInput, MovementIsMeasuredFromThePreviousFrame) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    MoveTo(100, 100);
    RunFrame();
    MoveTo(130, 90);
    // Only the position at the time of the frame counts. From (100, 100) to (110, 80) is 10 and
    // -20, and the stop at (130, 90) leaves no trace.
    MoveTo(110, 80);
    RunFrame();
    EXPECT_EQ(MouseState.MoveX, 10);
    EXPECT_EQ(MouseState.MoveY, -20);
}

TEST_F(GuiInput, ActivationPausesAndResumesTheGameClock) {
    HWND window = GetMainWindow();
    // SendMessage calls the window procedure at once, so the results can be checked without
    // pumping.
    SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(GameTimePaused());
    EXPECT_FALSE(LoopActive);
    // Activity is kept in two separate flags, so both are checked after each change.
    EXPECT_TRUE(LoopInactive);
    // A minimised activation (high word set) changes nothing.
    SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    EXPECT_TRUE(GameTimePaused());
    SendMessage(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_FALSE(GameTimePaused());
    EXPECT_TRUE(LoopActive);
    EXPECT_FALSE(LoopInactive);
    // Losing and regaining the keyboard focus pauses and resumes the clock just as activation
    // does.
    SendMessage(window, WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(GameTimePaused());
    SendMessage(window, WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(GameTimePaused());
}

// While the window is not active the game draws no frames; a part of the window that is uncovered then
// shows the last frame again instead of staying black. While active, the frames do the drawing.
TEST_F(GuiInput, AnUncoveredInactiveWindowShowsItsLastFrameAgain) {
    TGUI_Window* a = MakeWindow("A");
    OpenRoot(a);
    RunFrame();
    // Queues an expose event for the main window, so that it takes the usual way through the
    // window layer when messages are pumped.
    auto expose = [] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
        SDL_PushEvent(&e);
    };
    // Presents are counted from here, because the frame above has already made its own.
    const uint64_t active = Session->PresentCount;
    expose();
    Pump();
    EXPECT_EQ(Session->PresentCount, active) << "an active window draws in its frames";
    SendMessage(GetMainWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
    ASSERT_TRUE(LoopInactive);
    const uint64_t before = Session->PresentCount;
    expose();
    Pump();
    // Exactly one present is added although no frame ran in between.
    EXPECT_EQ(Session->PresentCount, before + 1);
    // Makes the window active again, which also resumes the game clock.
    SendMessage(GetMainWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
}

TEST_F(GuiInput, AFrameSkippedByTheDeviceTestKeepsInputAndRequestsForTheNext) {
    TGUI_Window* a = MakeWindow("A");
    TGUI_Window* b = MakeWindow("B");
    OpenRoot(a);
    std::vector<int32_t> wheelInA;
    OnHandler(a, [&](int32_t) { wheelInA.push_back(MouseState.Wheel); });
    // Now serves as a counter of frame procedure calls here, not as a time.
    Processor->OnFrame = [] { ++GuiFixture::Now; };
    RunFrame();
    // Discards what has been logged so far, so that the checks below see only the later frames.
    TakeLog();
    const uint32_t frameCalls = Now;
    // Between frames: this request is dropped by the next frame that runs.
    TGUI_Window::RequestState(b, GUI_STATE_OPEN);
    // The device is reported lost for the next frame, which is skipped, and is usable again for
    // the one after it.
    Session->LoseDevice(2);
    Wheel(1, 10, 10);
    Type("x");
    RunFrame();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
    // No window handler and no frame procedure ran, and the checks below show that the wheel and
    // the typed text were not cleared either.
    EXPECT_EQ(Now, frameCalls);
    EXPECT_EQ(MouseState.Wheel, WHEEL_DELTA);
    EXPECT_EQ(TypedText, u"x");
    RunFrame();
    // B is missing, so the request made between the frames was dropped and only A ran.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"A:ACTIVE"});
    // The input that arrived before the skipped frame reaches A one frame later and is cleared
    // after that.
    EXPECT_EQ(wheelInA.back(), WHEEL_DELTA);
    EXPECT_EQ(MouseState.Wheel, 0);
    EXPECT_EQ(TypedText, u"");
}

TEST_F(GuiInput, WithoutAWindowTheFrameStillCallsBothFrameProcedures) {
    // Static because the frame procedures capture nothing, and cleared because a static would keep
    // entries if the test were repeated.
    static std::vector<std::string> calls;
    calls.clear();
    Processor->OnFrame = [] { calls.push_back("frame"); };
    Processor->OnAfterFrame = [] { calls.push_back("after"); };
    RunFrame();
    // No window was opened, and the order is still the frame procedure first and the other one
    // after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "after"}));
}

TEST_F(GuiInput, TheCursorSpriteIsDrawnOnlyWhileThePointerIsInside) {
    MoveTo(50, 50);
    Pump();
    Processor->SetCursorSprite(5);
    EXPECT_EQ(Render->CursorSprite, 5);
    // The renderer is given the addresses of the pointer position and of the visibility flag, so
    // later changes to them take effect without another call.
    EXPECT_EQ(Render->CursorX, &MouseState.GuiX);
    EXPECT_EQ(Render->CursorY, &MouseState.GuiY);
    EXPECT_EQ(Render->CursorVisible, &DrawCursorSprite);
    EXPECT_TRUE(CursorSpriteChosen);
    EXPECT_FALSE(PointerOutside);
    EXPECT_EQ(DrawCursorSprite, 1);
    // The system cursor is hidden while the sprite stands in for it, so the two are not shown
    // together.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // The window layer places a pointer that left the window just outside its client area.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
    SDL_PushEvent(&leave);
    RunFrame();
    EXPECT_TRUE(PointerOutside);
    EXPECT_EQ(DrawCursorSprite, 0);
    // Outside the window the system cursor comes back and the sprite goes.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(MouseState.X, -1);

    MoveTo(60, 60);
    RunFrame();
    // Coming back is enough to show the sprite again; it does not have to be set a second time.
    EXPECT_EQ(DrawCursorSprite, 1);
    Processor->SetSystemCursor(true);
    // Unlike leaving the window, asking for the system cursor also clears the choice, so moving
    // the pointer would not bring the sprite back.
    EXPECT_FALSE(CursorSpriteChosen);
    EXPECT_EQ(DrawCursorSprite, 0);
    // Turning the system cursor off returns to the sprite set earlier.
    Processor->SetSystemCursor(false);
    EXPECT_TRUE(CursorSpriteChosen);
    EXPECT_EQ(DrawCursorSprite, 1);
}

TEST_F(GuiInput, InFullScreenTheCursorSpriteIsDrawnWhereverThePointerIs) {
    // Must be set before the sprite is chosen, because that call decides at once whether the
    // sprite is drawn.
    Processor->Windowed = false;
    Processor->SetCursorSprite(2);
    EXPECT_EQ(DrawCursorSprite, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Processor->SetSystemCursor(true);
    // An explicit request for the system cursor still takes the sprite away in full screen.
    EXPECT_EQ(DrawCursorSprite, 0);
    EXPECT_FALSE(CursorSpriteChosen);
}
