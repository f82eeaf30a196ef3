/*
 * Drives the Win32-style window layer with synthetic SDL events and posted messages, and checks
 * what comes out on the Win32 side. The fixture registers a class, opens one shown window and
 * empties the queue, so a test begins with nothing waiting. Helpers build SDL events without a
 * window id. A test fills the id in, pushes the event, and reads the result either with
 * DrainQueue, which only collects messages, or from the list that RecordingProc fills when
 * messages are dispatched or sent. Layer state, SDL's modifier state and the code page outlive a
 * single test, so they are reset or put back explicitly.
 */
#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace win32;

namespace {

// One message reduced to the values worth comparing. The window handle is left out because
// DrainQueue checks it separately. The defaulted equality compares all three fields and lets whole
// vectors be compared in one expectation.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Message&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it to print mismatches. The
// hex manipulator stays set on a stream, so decimal is restored at the end, or later numbers in
// the same output would turn hexadecimal.
std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}"
               << std::dec;
}

// Messages that reached the window procedure, in call order. It is a global because the procedure
// is a plain function with no way to reach the fixture object.
std::vector<Message> received;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({message, wParam, lParam});
    // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so they are masked
    // off before the command is compared. Returning here keeps the command from DefWindowProc,
    // which would allow the screen saver.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_SCREENSAVE)
        return 0; // swallowed, as the game does
    return DefWindowProc(window, message, wParam, lParam);
}

// A position away from the screen origin makes client and screen coordinates differ, so a mix-up
// shows: client point (5, 6) must become (105, 56) on the screen.
constexpr int kLeft = 100;
constexpr int kTop = 50;

class WindowMessages : public ::testing::Test {
protected:
    // The table test also calls this by hand before each case, so it has to work on a layer
    // already in use. That is why it resets first instead of relying on TearDown.
    void SetUp() override {
        ResetWindowLayer();
        received.clear();
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "TestWindows";
        ASSERT_TRUE(RegisterClass(windowClass));
        // A popup without a caption has no frame, so its client area starts exactly at (kLeft,
        // kTop). The cursor and wheel expectations rest on that.
        window = CreateWindowEx(0, "TestWindows", "", WS_POPUP, kLeft, kTop, 640, 480);
        ASSERT_NE(window, nullptr) << WindowLayerError();
        ShowWindow(window, SW_SHOW);
        // SDL keeps the modifier state for the whole process, so a Ctrl set by an earlier test
        // would otherwise carry over.
        SDL_SetModState(KMOD_NONE);
        // Throws away whatever creating and showing the window queued. The recorder is cleared
        // afterwards for the same reason.
        DrainQueue();
        received.clear();
    }
    void TearDown() override { ResetWindowLayer(); }

    // Looked up on each call because a repeated SetUp makes a new window. Events are matched to
    // their window by this id.
    Uint32 Id() const { return SDL_GetWindowID(SdlWindowOf(window)); }

    // Every queued message, in order, without dispatching.
    std::vector<Message> DrainQueue() {
        std::vector<Message> out;
        MSG msg;
        // A null window and a 0 to 0 range mean no filter. Pushed SDL events surface as messages
        // here too, so draining is also what makes the layer take them in.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT belongs to the thread and not to a window, so its handle must be null.
            // EXPECT is used because ASSERT cannot return from a function with a result.
            EXPECT_EQ(msg.hwnd, msg.message == WM_QUIT ? nullptr : window);
            out.push_back({msg.message, msg.wParam, msg.lParam});
        }
        return out;
    }

    HWND window = nullptr;
};

// Only the scancode, modifiers and repeat flag are filled in; the keysym's symbol stays zero. The
// expected virtual keys therefore have to follow from the scancode.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event was zeroed, so leaving the last byte of the array untouched keeps the text
    // terminated. Longer text is cut off there.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

// Coordinates are relative to the window, and state is the mask of the buttons held during the
// move, such as SDL_BUTTON_LMASK.
SDL_Event Motion(int x, int y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// SDL's button event has no mask of the other held buttons. The MK_ flags expected for a press or
// release therefore depend on the presses and releases that came before it.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A flipped direction tells that y has the opposite sign, so one notch with SDL_MOUSEWHEEL_FLIPPED
// is expected as -120 instead of 120.
SDL_Event Wheel(int y, Uint32 direction, int mouseX, int mouseY) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.mouseX = mouseX;
    e.wheel.mouseY = mouseY;
    return e;
}

SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// The expected list is the complete queue after the events, so an empty list asserts that they
// produce no message at all.
struct EventCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Message> expected;
};

// Key data may have bit 31 set. Going through an unsigned 32-bit value means that a wider LPARAM
// is zero-extended, so 0xC01E0001 does not turn negative there.
LPARAM Lp(uint32_t value) {
    return static_cast<LPARAM>(value);
}

} // namespace

// A box belongs to the program's shown window (the window manager keeps it above that one), never to a
// hidden helper window; with nothing shown it stands alone.
TEST_F(WindowMessages, AMessageBoxBelongsToTheShownWindow) {
    EXPECT_EQ(MessageBoxParent(), SdlWindowOf(window));
    ShowWindow(window, SW_HIDE);
    // Created without WS_VISIBLE, so it stays hidden until ShowWindow, and neither window
    // qualifies as a parent yet.
    HWND other = CreateWindowEx(0, "TestWindows", "", WS_POPUP, 0, 0, 320, 200);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MessageBoxParent(), nullptr);
    ShowWindow(other, SW_SHOW);
    EXPECT_EQ(MessageBoxParent(), SdlWindowOf(other));
    DestroyWindow(other);
    // The fixture's window still exists but is hidden, so null here proves that it is not picked
    // as a fallback.
    EXPECT_EQ(MessageBoxParent(), nullptr);
}

TEST_F(WindowMessages, SdlEventsArriveAsWindowMessagesWithWin32Parameters) {
    // Key lParams hold the repeat count in the low 16 bits, the scan code in bits 16 to 23, and
    // flags above: bit 24 extended key, bit 29 Alt held, bit 30 key was down before, bit 31
    // release. So 0xC01E0001 is scan code 0x1E released, 0x414D0001 is extended 0x4D repeating,
    // and 0x203E0001 is 0x3E with Alt. Wheel messages carry 120 per notch in the high word of
    // wParam, so two notches back give -240.
    const std::vector<EventCase> cases = {
        {"letter down and up",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A)},
         {{WM_KEYDOWN, 'A', Lp(0x001E0001)}, {WM_KEYUP, 'A', Lp(0xC01E0001)}}},
        {"auto-repeat of an extended key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, KMOD_NONE, 1)},
         {{WM_KEYDOWN, VK_RIGHT, Lp(0x414D0001)}}},
        {"console key", {Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE)}, {{WM_KEYDOWN, VK_OEM_3, Lp(0x00290001)}}},
        {"digit row zero", {Key(SDL_KEYDOWN, SDL_SCANCODE_0)}, {{WM_KEYDOWN, '0', Lp(0x000B0001)}}},
        {"F11 for screenshots", {Key(SDL_KEYUP, SDL_SCANCODE_F11)}, {{WM_KEYUP, 0x7A, Lp(0xC0570001)}}},
        {"keypad with num lock",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_KP_5, KMOD_NUM)},
         {{WM_KEYDOWN, 0x65, Lp(0x004C0001)}}},
        {"keypad without num lock",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8)},
         {{WM_KEYDOWN, VK_UP, Lp(0x00480001)}}},
        {"right control is the extended control",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL)},
         {{WM_KEYDOWN, VK_CONTROL, Lp(0x011D0001)}}},
        {"alt combination is a system key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT)},
         {{WM_SYSKEYDOWN, 0x73, Lp(0x203E0001)}}},
        {"AltGr (control and alt) is a normal key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL)},
         {{WM_KEYDOWN, 'Q', Lp(0x00100001)}}},
        {"F10 is a system key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_F10)},
         {{WM_SYSKEYDOWN, 0x79, Lp(0x00440001)}}},
        {"key without virtual key", {Key(SDL_KEYDOWN, SDL_SCANCODE_POWER)}, {}},
        {"mouse move with the left button held",
         {Motion(10, 20, SDL_BUTTON_LMASK)},
         {{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20)}}},
        {"consecutive moves leave the newest position",
         {Motion(1, 2, 0), Motion(3, 4, 0), Motion(5, 6, 0)},
         {{WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)}}},
        {"moves apart from other input and with other buttons stay",
         {Motion(1, 2, 0), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2), Motion(3, 4, SDL_BUTTON_LMASK),
          Motion(5, 6, 0)},
         {{WM_MOUSEMOVE, 0, MAKELPARAM(1, 2)},
          {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 4)},
          {WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)}}},
        {"both buttons down and up",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 4),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 639, 479)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2)},
          {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(3, 4)},
          {WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(5, 6)},
          {WM_RBUTTONUP, 0, MAKELPARAM(639, 479)}}},
        {"wheel notches at the pointer in screen coordinates",
         {Wheel(1, SDL_MOUSEWHEEL_NORMAL, 5, 6), Wheel(-2, SDL_MOUSEWHEEL_NORMAL, 7, 8)},
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(kLeft + 5, kTop + 6)},
          {WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(kLeft + 7, kTop + 8)}}},
        {"flipped wheel",
         {Wheel(1, SDL_MOUSEWHEEL_FLIPPED, 0, 0)},
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(kLeft, kTop)}}},
        {"horizontal wheel only", {Wheel(0, SDL_MOUSEWHEEL_NORMAL, 0, 0)}, {}},
        {"focus gained",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}, {WM_SYSCOMMAND, SC_SCREENSAVE, 0}}},
        {"focus lost",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
         {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_KILLFOCUS, 0, 0}}},
        {"close button", {WindowEvent(SDL_WINDOWEVENT_CLOSE)}, {{WM_CLOSE, 0, 0}}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case keeps state from leaking. The case with moves around a left
        // press never releases the button, which would otherwise add MK_LBUTTON to the next case.
        // Id() must be read after this call.
        SetUp();
        // Copied by value because the table is const and the window id is known only now.
        for (SDL_Event e : c.events) {
            e.window.windowID = Id(); // the same field in every event kind used here
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
                e.key.windowID = Id();
            // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative
            // value on failure.
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        EXPECT_EQ(DrainQueue(), c.expected);
    }
}

TEST_F(WindowMessages, TypedCharactersArriveAsBytesOfTheActiveCodePage) {
    struct Case {
        int codePage;
        const char* utf8;
        std::vector<WPARAM> characters;
    };
    // The same character may map differently by page, or not at all: C3 A9 is 0xE9 in 1252 but has
    // no place in 1251. The 0xFF row also shows that bytes must arrive unsigned, as 255 and not as
    // a sign-extended -1.
    const Case cases[] = {
        {1252, "a\xC3\xA9\xE2\x82\xAC", {'a', 0xE9, 0x80}},
        {1251, "\xD0\x96\xD1\x8F\xD1\x96", {0xC6, 0xFF, 0xB3}},
        // A letter the page lacks is not typed at all; a typed '?' stays one.
        {1251, "\xC3\xA9", {}},
        {1252, "\xD0\x96?\xD1\x8F", {'?'}},
        {1252, "\xF0\x9F\x98\x80z", {'z'}},
    };
    // The page is changed for each case and outlives the test, so the one in force before is put
    // back at the end.
    const int previousPage = ActiveCodePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        SetCodePage(c.codePage);
        SDL_Event e = Text(c.utf8);
        e.text.windowID = Id();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // One WM_CHAR is expected per character, not per UTF-8 byte. Its lParam is just a repeat
        // count of 1, since text input names no key.
        std::vector<Message> expected;
        for (WPARAM character : c.characters)
            expected.push_back({WM_CHAR, character, 1});
        EXPECT_EQ(DrainQueue(), expected);
    }
    SetCodePage(previousPage);
}

// Needs no window, as the lookup takes only a scancode. Left and right modifiers share the generic
// code (either Ctrl is 0x11), and keypad digits give their num lock codes. The last loop starts at
// -1 and includes SDL_NUM_SCANCODES, so values just outside the valid range must also yield a code
// below 256.
TEST(VirtualKeys, KeysCarryThePublishedVirtualKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        UINT virtualKey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 0x41},
        {SDL_SCANCODE_Z, 0x5A},
        {SDL_SCANCODE_1, 0x31},
        {SDL_SCANCODE_9, 0x39},
        {SDL_SCANCODE_0, 0x30},
        {SDL_SCANCODE_F1, 0x70},
        {SDL_SCANCODE_F10, 0x79},
        {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_F13, 0x7C},
        {SDL_SCANCODE_F24, 0x87},
        {SDL_SCANCODE_KP_0, 0x60},
        {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
        {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
        {SDL_SCANCODE_SCROLLLOCK, 0x91},
        {SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDL_SCANCODE_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, 0xBC},
        {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_PERIOD, 0xBE},
        {SDL_SCANCODE_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, 0xDE},
        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
        {SDL_SCANCODE_LSHIFT, 0x10},
        {SDL_SCANCODE_RCTRL, 0x11},
        {SDL_SCANCODE_LALT, 0x12},
        {SDL_SCANCODE_PAUSE, 0x13},
        {SDL_SCANCODE_CAPSLOCK, 0x14},
        {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_SPACE, 0x20},
        {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDL_SCANCODE_END, 0x23},
        {SDL_SCANCODE_HOME, 0x24},
        {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_PRINTSCREEN, 0x2C},
        {SDL_SCANCODE_INSERT, 0x2D},
        {SDL_SCANCODE_DELETE, 0x2E},
        {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_RGUI, 0x5C},
        {SDL_SCANCODE_APPLICATION, 0x5D},
        {SDL_SCANCODE_AC_BACK, 0xA6},
        {SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
        {SDL_SCANCODE_AC_HOME, 0xAC},
        {SDL_SCANCODE_MUTE, 0xAD},
        {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
        {SDL_SCANCODE_VOLUMEUP, 0xAF},
        {SDL_SCANCODE_AUDIONEXT, 0xB0},
        {SDL_SCANCODE_AUDIOPREV, 0xB1},
        {SDL_SCANCODE_AUDIOSTOP, 0xB2},
        {SDL_SCANCODE_AUDIOPLAY, 0xB3},
        {SDL_SCANCODE_MAIL, 0xB4},
        {SDL_SCANCODE_MEDIASELECT, 0xB5},
        {SDL_SCANCODE_CALCULATOR, 0xB7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFromScancode(c.scancode).virtualKey, c.virtualKey) << SDL_GetScancodeName(c.scancode);
    // Every key fits the 256 entries of the key states.
    for (int code = -1; code <= SDL_NUM_SCANCODES; ++code)
        EXPECT_LT(KeyFromScancode(code).virtualKey, 256u) << code;
}

// SDL_QUIT names no window, yet it must arrive as WM_CLOSE for the program's window and not as
// WM_QUIT, so the window procedure still decides what closing does.
TEST_F(WindowMessages, ProgramQuitRequestClosesTheWindow) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_EQ(DrainQueue(), (std::vector<Message>{{WM_CLOSE, 0, 0}}));
}

// Only control characters come from TranslateMessage. Printable ones arrive through SDL text
// input, so a plain 'C' must add nothing here or it would be typed twice. With Ctrl, 'C' (0x43)
// becomes 3, its low five bits.
TEST_F(WindowMessages, TranslateAddsTheCharactersOfControlKeys) {
    struct Case {
        UINT virtualKey;
        SDL_Keymod mod;
        std::vector<Message> expected;
    };
    const Case cases[] = {
        {VK_RETURN, KMOD_NONE, {{WM_CHAR, 13, 0x1C0001}}},
        {VK_BACK, KMOD_NONE, {{WM_CHAR, 8, 0x1C0001}}},
        {VK_ESCAPE, KMOD_NONE, {{WM_CHAR, 27, 0x1C0001}}},
        {VK_TAB, KMOD_NONE, {{WM_CHAR, 9, 0x1C0001}}},
        {'C', KMOD_LCTRL, {{WM_CHAR, 3, 0x1C0001}}},
        {'C', KMOD_NONE, {}},
        {VK_F1, KMOD_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        // Posting a message bypasses SDL's keyboard events, so the modifier has to be set in SDL's
        // own state.
        SDL_SetModState(c.mod);
        // The same lParam is used for each key because the resulting WM_CHAR must carry it over
        // unchanged.
        PostMessage(window, WM_KEYDOWN, c.virtualKey, 0x1C0001);
        // A marker already waiting behind the key. The character must be inserted ahead of it:
        // after translation the queue reads WM_CHAR, WM_USER, so the marker has to be last.
        PostMessage(window, WM_USER, 0, 0);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        TranslateMessage(&msg);
        std::vector<Message> rest = DrainQueue();
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), (Message{WM_USER, 0, 0}));
        rest.pop_back();
        EXPECT_EQ(rest, c.expected);
    }
    SDL_SetModState(KMOD_NONE);
}

TEST_F(WindowMessages, QuitMessageComesAfterQueuedMessagesAndOnlyOnce) {
    // Posted first but expected last: the quit request waits until the queue is empty. It must
    // also be handed out only once, or the loop in DrainQueue would not end. The exit code 3
    // travels in wParam.
    PostQuitMessage(3);
    PostMessage(window, WM_USER + 1, 0, 0);
    EXPECT_EQ(DrainQueue(), (std::vector<Message>{{WM_USER + 1, 0, 0}, {WM_QUIT, 3, 0}}));
}

TEST_F(WindowMessages, PeekFiltersByRangeAndCanLeaveTheMessage) {
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(window, WM_KEYDOWN, 'A', 0);
    MSG msg;
    // The range includes both ends and skips the older WM_USER + 1 without removing it. As this
    // peek leaves the key message in place, the next one finds it again, and the third finds
    // nothing.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(DrainQueue(), (std::vector<Message>{{WM_USER + 1, 0, 0}}));
}

TEST_F(WindowMessages, CloseThroughTheDefaultProcedureDestroysTheWindowAndItsMessages) {
    PostMessage(window, WM_CLOSE, 0, 0);
    PostMessage(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // RecordingProc passes WM_CLOSE to DefWindowProc, which destroys the window. WM_DESTROY is
    // delivered during that call, not queued, so both are recorded by the time this returns.
    DispatchMessage(&msg);
    EXPECT_EQ(received, (std::vector<Message>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    EXPECT_FALSE(IsWindow(window));
    // The WM_USER posted before the close went away with its window, so no message can be
    // dispatched to a dead handle.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
}

TEST_F(WindowMessages, ScreenSaverStaysOffOnlyWhileTheCommandIsSwallowed) {
    // DrainQueue only collects messages, so they are sent to the window by hand. The procedure
    // then runs at once, and the screen saver setting can be checked right after the call.
    auto focus = [this](Uint8 event) {
        SDL_Event e = WindowEvent(event);
        e.window.windowID = Id();
        SDL_PushEvent(&e);
        for (const Message& m : DrainQueue())
            SendMessage(window, m.message, m.wParam, m.lParam);
    };
    // Gaining focus queues WM_SYSCOMMAND with SC_SCREENSAVE last. RecordingProc swallows it, and
    // that refusal is what keeps the screen saver off.
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // A window that lets the default procedure have the command allows the screen saver.
    DefWindowProc(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Only the active window is asked.
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // The setting belongs to the whole process and was just switched on, so it is left off for
    // later tests.
    SDL_DisableScreenSaver();
}

TEST_F(WindowMessages, SdlWindowAndLayerWindowFindEachOther) {
    SDL_Window* sdl = SdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(WindowOfSdl(sdl), window);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
    DestroyWindow(window);
    // A destroyed window's handle must look up to null, not to the SDL window that went with it.
    EXPECT_EQ(SdlWindowOf(window), nullptr);
}

TEST_F(WindowMessages, CursorFollowsTheDisplayCountAndTheEvents) {
    // ShowCursor returns a running count that starts at 0, and the cursor is visible while the
    // count is 0 or more. Hiding gives -1 and showing brings it back to 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    SDL_Event e = Motion(30, 40, 0);
    e.motion.windowID = Id();
    SDL_PushEvent(&e);
    // The result is ignored; draining is what makes the layer process the motion and update the
    // cursor position.
    DrainQueue();
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, kLeft + 30);
    EXPECT_EQ(point.y, kTop + 40);
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 40);
}

// Hovering: the pointer moves with no button held, and every position the window's motion events give
// is the cursor position, on every video driver (on X as well, where the server's own pointer may be
// elsewhere until a button goes down). A press then lands where the pointer is.
TEST_F(WindowMessages, CursorFollowsMotionWithoutAButton) {
    // The last point lies on the right edge of the 640-wide client area, whose columns run from 0
    // to 639.
    const POINT moves[] = {{30, 40}, {200, 300}, {639, 1}};
    for (const POINT& at : moves) {
        SDL_Event e = Motion(at.x, at.y, 0);
        e.motion.windowID = Id();
        SDL_PushEvent(&e);
        DrainQueue();
        POINT point;
        ASSERT_TRUE(GetCursorPos(&point));
        EXPECT_EQ(point.x, kLeft + at.x);
        EXPECT_EQ(point.y, kTop + at.y);
    }
    // No motion precedes this press, and the pointer was last at (639, 1), so the button event's
    // own coordinates must move the cursor.
    SDL_Event press = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    press.button.windowID = Id();
    SDL_PushEvent(&press);
    DrainQueue();
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, kLeft + 10);
    EXPECT_EQ(point.y, kTop + 20);
}

TEST_F(WindowMessages, CaptionedFrameAddsUpToTheClientArea) {
    constexpr DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Given as the wanted client area in screen coordinates: 300 wide and 200 high at (200, 100).
    // The call grows it to the outer frame. The checks then go the other way and expect a window
    // created with that outer size to have the original client area.
    RECT rect{200, 100, 500, 300};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, style, false, WS_EX_OVERLAPPEDWINDOW));
    EXPECT_LT(rect.left, 200);
    EXPECT_LT(rect.top, 100);
    HWND captioned = CreateWindowEx(WS_EX_OVERLAPPEDWINDOW, "TestWindows", "Captioned", style, rect.left,
                                    rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ASSERT_NE(captioned, nullptr);
    // The client rectangle starts at (0, 0), so its right and bottom are the width and height,
    // while the window rectangle is in screen coordinates.
    RECT client, outer;
    GetClientRect(captioned, &client);
    GetWindowRect(captioned, &outer);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(outer.left, rect.left);
    EXPECT_EQ(outer.top, rect.top);
    EXPECT_EQ(outer.right, rect.right);
    EXPECT_EQ(outer.bottom, rect.bottom);
    POINT origin{0, 0};
    ClientToScreen(captioned, &origin);
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 100);
    // The style has a caption but no sizing border, so the SDL window must be neither borderless
    // nor resizable.
    Uint32 flags = SDL_GetWindowFlags(SdlWindowOf(captioned));
    EXPECT_EQ(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE), 0u);
}

TEST_F(WindowMessages, ClassCursorIsKeptPerClass) {
    EXPECT_EQ(GetClassCursor("TestWindows"), nullptr) << "the standard arrow until one is set";
    // A null cursor is a valid value for a registered class, so this succeeds, while an unknown
    // class name is refused even for null.
    EXPECT_TRUE(SetClassCursor("TestWindows", nullptr));
    EXPECT_FALSE(SetClassCursor("NoSuchClass", nullptr));
    // Cursor images are plain names of the program's folder; anything else, or a missing file, is none.
    for (const char* name : {"", "../cursor", "a/b", "no_such_cursor_image"})
        EXPECT_EQ(LoadCursor(name, 0, 0), nullptr) << name;
    // Succeeds although the fixture's window of this class still exists. A later query for the
    // removed class gives null.
    ASSERT_TRUE(UnregisterClass("TestWindows"));
    EXPECT_EQ(GetClassCursor("TestWindows"), nullptr);
}
