/*
 * Drives the GUI toolkit from a test with made-up input and a hand-set clock. The input methods
 * only push SDL events; nothing reaches the processor until Pump takes them out as window messages
 * and dispatches them. RunFrame pumps, runs one processor frame and then the main thread jobs.
 * Window handlers and widget callbacks append to one file-wide log, which outlives a single
 * fixture and so is cleared in SetUp and emptied by TakeLog. SaveStepPicture compares the state
 * after a frame with what RunFrame noted before it, so it belongs after a RunFrame.
 */
#include "tests/support/screen_driver.h"

#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/system.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/sleep.h"
#include "platform/win32/window.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "tests/support/module_resets.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/step_pictures.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace win32;

uint32_t GuiFixture::Now = 1000;

namespace {

std::vector<std::string> eventLog;
// Keyed by window address and emptied only in SetUp and TearDown, so an entry stays when its
// window is freed.
std::map<const TGUI_Window*, std::function<void(int32_t)>> handlerActions;

// The entry is logged before the action runs, so whatever the action causes comes after it in the
// log. The window is not touched after the action returns.
void LoggingHandler(int32_t code, TGUI_Window* window) {
    eventLog.push_back(window->Name + ":" + StateCodeName(code));
    auto it = handlerActions.find(window);
    if (it != handlerActions.end() && it->second)
        it->second(code);
}

// Time stands still until a test changes Now, so whatever the processor times by this clock comes
// out the same on every run.
uint32_t TestClock(bool) {
    return GuiFixture::Now;
}

void LogWidget(TGUI_Object* sender, const char* what) {
    eventLog.push_back(std::to_string(sender->Tag) + ":" + what);
}

} // namespace

// A window of the test with a flag that its destructor clears, so that the test end frees only the
// windows the toolkit did not free.
struct GuiFixture::Tracked {
    struct Window : TGUI_Window {
        Window(T3D_Render* render, const std::string& name, bool* alive)
            : TGUI_Window(render, name), Alive(alive) {}
        ~Window() override { *Alive = false; }
        // Points at the flag in the owning Tracked, which must outlive the window. Each Tracked
        // sits on the heap behind a unique_ptr, so the address holds when the list of windows
        // grows.
        bool* Alive;
    };
    Window* window = nullptr;
    bool alive = true;
};

// A code without a name comes out as its decimal number, so the log still shows it.
std::string StateCodeName(int32_t code) {
    switch (code) {
    case GUI_STATE_ACTIVE:
        return "ACTIVE";
    case GUI_STATE_COVERED:
        return "COVERED";
    case GUI_STATE_OPEN:
        return "OPEN";
    case GUI_STATE_CLOSE:
        return "CLOSE";
    case GUI_STATE_CLOSED:
        return "CLOSED";
    case GUI_STATE_DESTROY:
        return "DESTROY";
    default:
        return std::to_string(code);
    }
}

// Defaulted here and not in the header, because destroying a unique_ptr to Tracked needs the
// complete type.
GuiFixture::GuiFixture() = default;
GuiFixture::~GuiFixture() = default;

void GuiFixture::SetUp() {
    ResetSystemModule();
    ResetGameClock();
    ResetMainWindowModule();
    ResetWindowLayer();
    ResetGuiModule();
    SetCodePage(1252);
    eventLog.clear();
    handlerActions.clear();
    Now = 1000;
    win32::SetSleepWaits(false);
    // The recording backend goes in before the renderer is created, so the device that InitDevice
    // makes is a recording one.
    Session = d3d9::InstallRecordingBackend();
    Render = T3D_Render::Create();
    // Only its address is used, as a non-null window handle: the processor's real window does not
    // exist yet.
    static int deviceWindow;
    Render->InitDevice(reinterpret_cast<HWND>(&deviceWindow), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
    recorded_drawing::Attach(Render);
    // The process id keeps the names apart when several test processes run at once.
    Processor = std::make_unique<TGUI_Processor>("Gui Test " + std::to_string(getpid()));
    Processor->CreateWindow(640, 480, Render, true);
    // A fatal failure here leaves SetUp at once and Google Test skips the test body, but TearDown
    // still runs.
    ASSERT_NE(GetMainWindow(), nullptr) << WindowLayerError();
    Processor->ClockFunc = TestClock;
    SDL_SetModState(KMOD_NONE);
    // Dispatches what creating the window queued and throws away the log of it, so a test starts
    // with an empty log.
    Pump();
    TakeLog();
}

// Takes things down roughly in the reverse order of SetUp. A window the toolkit already freed has
// cleared its flag and is skipped, which prevents a double delete.
void GuiFixture::TearDown() {
    for (auto& tracked : windows)
        if (tracked->alive)
            delete tracked->window;
    windows.clear();
    // The windows went first, so none of their Children lists is left pointing at a freed widget.
    widgets.clear();
    // What the screens left open lives on this renderer: it goes before the renderer does.
    ResetAllModules();
    ResetGuiModule();
    Processor.reset();
    ResetMainWindowModule();
    ResetWindowLayer();
    SetCodePage(1252);
    recorded_drawing::Uninstall();
    if (Render != nullptr)
        Render->Destroy();
    d3d9::UninstallRecordingBackend();
    handlerActions.clear();
    ResetGameClock();
    ResetSystemModule();
}

uint32_t GuiFixture::WindowId() const {
    return SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
}

void GuiFixture::MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    // The held buttons travel with the motion, so a MoveTo between Press and Release reads as a
    // drag.
    e.motion.state = buttons;
    SDL_PushEvent(&e);
}

void GuiFixture::Press(uint8_t button, int x, int y) {
    // SDL_BUTTON turns a button number into a mask bit: left (1) gives 1 and right (3) gives 4, so
    // both held make 5.
    buttons |= SDL_BUTTON(button);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void GuiFixture::Release(uint8_t button, int x, int y) {
    // Clears this button's bit alone: releasing left while right is held takes 5 to 4.
    buttons &= ~SDL_BUTTON(button);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Positive notches turn the wheel away from the user, as SDL counts them.
void GuiFixture::Wheel(int notches, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    SDL_PushEvent(&e);
}

// Fills in the scancode alone; the key symbol and modifiers stay zero. No text event is pushed
// with it, so characters are sent through Type.
void GuiFixture::KeyDown(SDL_Scancode code, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void GuiFixture::KeyUp(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void GuiFixture::Type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    // Cuts the text to the event's fixed buffer and ends it with a zero, so a long string has to
    // be split over several calls.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    SDL_PushEvent(&e);
}

bool GuiFixture::Pump() {
    bool quit = false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message is noted, not dispatched, and the loop goes on, so the queue is
            // empty on return either way.
            quit = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return quit;
}

void GuiFixture::ClickCentre(const TGUI_Object& widget) {
    // Worked out before any frame runs, so press and release hit the same point even if the widget
    // moves, and a widget freed by a handler is not read again. Halves round down: X 100 and Width
    // 25 give 112.
    const int x = widget.X + widget.Width / 2, y = widget.Y + widget.Height / 2;
    MoveTo(x, y);
    RunFrame();
    Press(SDL_BUTTON_LEFT, x, y);
    RunFrame();
    Release(SDL_BUTTON_LEFT, x, y);
    RunFrame();
}

void GuiFixture::RunFrame() {
    // Noted before Pump, because dispatching input can already open or close windows. The top
    // window is later only compared by address, never followed, so it may be freed during the
    // frame.
    presentsBeforeFrame = Session->PresentCount;
    topBeforeFrame = WindowStack.empty() ? nullptr : WindowStack.back();
    Pump();
    Processor->Frame();
    // As the game's frame does: the jobs that loader threads handed to the main thread run here.
    DrainMainThreadJobs();
}

TGUI_Window* GuiFixture::MakeWindow(const std::string& name) {
    auto tracked = std::make_unique<Tracked>();
    tracked->window = new Tracked::Window(Render, name, &tracked->alive);
    tracked->window->Handler = LoggingHandler;
    TGUI_Window* window = tracked->window;
    windows.push_back(std::move(tracked));
    return window;
}

// Clearing the stack frees no window; it only makes this one the root. State is written after the
// handler returns, so an OPEN action must not free the window, and any state it sets is
// overwritten. Setting it directly logs no ACTIVE entry.
void GuiFixture::OpenRoot(TGUI_Window* window) {
    WindowStack.clear();
    TGUI_Window::Open(window);
    window->Handler(GUI_STATE_OPEN, window);
    window->State = GUI_STATE_ACTIVE;
}

// Compares addresses and reads the flag in Tracked, so it can be asked about a freed window. One
// that MakeWindow did not make gives false.
bool GuiFixture::IsAlive(const TGUI_Window* window) const {
    for (const auto& tracked : windows)
        if (tracked->window == window)
            return tracked->alive;
    return false;
}

TGUI_Object* GuiFixture::AddWidget(TGUI_Window* window, int32_t tag, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    auto widget = std::make_unique<TGUI_Object>(Render);
    widget->Tag = tag;
    widget->X = x;
    widget->Y = y;
    widget->Width = width;
    widget->Height = height;
    widget->OnClick = [](TGUI_Object* s) { LogWidget(s, "Click"); };
    widget->OnMouseDown = [](TGUI_Object* s) { LogWidget(s, "MouseDown"); };
    widget->OnRightClick = [](TGUI_Object* s) { LogWidget(s, "RightClick"); };
    widget->OnRightMouseDown = [](TGUI_Object* s) { LogWidget(s, "RightMouseDown"); };
    widget->OnHoldHover = [](TGUI_Object* s) { LogWidget(s, "HoldHover"); };
    widget->OnHover = [](TGUI_Object* s) { LogWidget(s, "Hover"); };
    widget->OnEnter = [](TGUI_Object* s) { LogWidget(s, "Enter"); };
    widget->OnLeave = [](TGUI_Object* s) { LogWidget(s, "Leave"); };
    window->Children.push_back(widget.get());
    widgets.push_back(std::move(widget));
    // The move above left the local pointer empty, so the result is read back from the list.
    return window->Children.back();
}

// The action stays in place for later codes too. A second call for the window replaces it, and an
// empty function turns it off. It works only while the window keeps the logging handler.
void GuiFixture::OnHandler(TGUI_Window* window, std::function<void(int32_t)> action) {
    handlerActions[window] = std::move(action);
}

std::vector<std::string> GuiFixture::TakeLog() {
    std::vector<std::string> out;
    out.swap(eventLog);
    return out;
}

void GuiFixture::SaveStepPicture(const std::string& name) {
    std::string folder = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    // The cast to unsigned char matters: tolower is undefined for a negative char.
    for (char& c : folder)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A frame in which another screen came on top presented the screen before it: no picture then, and a
    // notice that says so. A screen that stayed on top and presented nothing in a whole frame is never
    // seen by the player: that fails.
    const TGUI_Window* top = WindowStack.empty() ? nullptr : WindowStack.back();
    // Any change of the top window counts, also a close that leaves none. It is tested before the
    // present count, so such a frame is a notice and not a failure.
    if (top != topBeforeFrame) {
        std::printf("[ picture  ] %s NOT SAVED: another screen came on top in the last frame (%s)\n",
                    name.c_str(), top == nullptr ? "none" : top->Name.c_str());
        std::fflush(stdout);
        RecordProperty("picture_" + name, "not presented");
        return;
    }
    if (Session->PresentCount == presentsBeforeFrame) {
        ADD_FAILURE() << "picture " << name << ": the screen on top ("
                      << (top == nullptr ? "none" : top->Name) << ") presented nothing in the last frame";
        return;
    }
    ::SaveStepPicture(*Session, folder, name);
}
