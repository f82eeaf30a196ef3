// TGUI_Processor, the heart of the toolkit: the main window's procedure turns window messages into the
// input state that every screen reads (MouseState, KeyStates, TypedText), and the frame step, which
// the message loop runs whenever the queue is empty, tests the device, updates the pointer, delivers
// pointer events to the top window's widgets and calls every window on the stack with its state code.
// Main thread only.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;
class TGUI_Object;
class TGUI_Window;

// ---- Input state, one instance read by all screens and widgets ----

// Nine 32-bit values; the input recording stores them as they are.
struct TMouseState {
    int32_t X = 0;       // pointer x in client pixels
    int32_t Y = 0;       // pointer y in client pixels
    int32_t MoveX = 0;   // x movement since the previous frame
    int32_t MoveY = 0;   // y movement since the previous frame
    int32_t Wheel = 0;   // wheel movement summed over the frame, 120 a notch, signed
    float ScaleX = 1.0f; // GUI units per client pixel (set at start-up)
    float ScaleY = 1.0f; //
    int32_t GuiX = 0;    // pointer x in GUI units, rounded
    int32_t GuiY = 0;    // pointer y in GUI units, rounded
};
static_assert(sizeof(TMouseState) == 36);

// One key or button; the bytes are stored raw by the input recording.
struct TKeyState {
    uint8_t Down = 0;     // held
    uint8_t Released = 0; // released during this frame
    uint8_t Blocked = 0;  // held when a window opened: auto-repeat and release ignored until released
};
static_assert(sizeof(TKeyState) == 3);

// Entries 0..255 are the virtual keys, 256 the left and 257 the right mouse button.
constexpr int32_t KeyStateCount = 258;
constexpr int32_t KeyIndexLeftButton = 256;
constexpr int32_t KeyIndexRightButton = 257;

extern TMouseState MouseState;
extern std::array<TKeyState, KeyStateCount> KeyStates;
static_assert(sizeof(std::array<TKeyState, KeyStateCount>) == 3 * KeyStateCount);
// Characters typed since the last frame.
extern std::u16string TypedText;
// The pointer position of the previous frame (client pixels).
extern int32_t PreviousMouseX;
extern int32_t PreviousMouseY;

// Cursor state.
extern int32_t CursorSprite;     // -1 none
extern bool CursorSpriteChosen;  // the game draws its own cursor sprite
extern uint8_t DrawCursorSprite; // read by the renderer each frame
extern bool PointerOutside;      // the pointer is outside the client area; the system cursor shows

// Keyboard-focus hooks of the window stack; nullptr is the empty procedure. Reset whenever a window
// opens and whenever the top window closes.
using TGUI_Hook = void (*)();
extern TGUI_Hook TypingHook;   // each frame in which TypedText is not empty
extern TGUI_Hook NoTypingHook; // each frame in which it is empty
extern TGUI_Hook PressHook;    // when a mouse button goes down on a widget, before its MouseDown
void ResetFocusHooks();

// ---- The processor ----

struct TGUI_Request {
    TGUI_Window* Window = nullptr; // nullptr once the window was freed: the entry is skipped
    int32_t Code = 0;
};

using TGUI_ClockFunc = uint32_t (*)(bool update);
using TGUI_FrameProc = void (*)();

class TGUI_Processor {
public:
    // Create: RequestList empty, the three references none.
    explicit TGUI_Processor(std::string name);
    // The game keeps its processor to the end; a processor that goes stops being the module's.
    ~TGUI_Processor();
    TGUI_Processor(const TGUI_Processor&) = delete;
    TGUI_Processor& operator=(const TGUI_Processor&) = delete;

    T3D_Render* Render = nullptr;
    std::string Name;
    std::vector<TGUI_Request> RequestList;
    bool Windowed = true;
    // Stamps the widget events; GetGameTime until the game installs its own clock.
    TGUI_ClockFunc ClockFunc;
    // The window that receives pointer events.
    TGUI_Window* TopWindow = nullptr;
    // Once a frame before the pointer events, and once after all requests; nullptr is empty.
    TGUI_FrameProc OnFrame = nullptr;
    TGUI_FrameProc OnAfterFrame = nullptr;
    int32_t HoveredTag = 0;
    TGUI_Object* LastLeftObject = nullptr;
    TGUI_Object* HoveredObject = nullptr;

    // Another copy of the program holds the single-instance mutex of Name.
    bool IsRunning();
    // Makes this the module's processor, opens the main window (its procedure is WindowProc) and
    // starts the input state from the system pointer.
    void CreateWindow(int32_t width, int32_t height, T3D_Render* render, bool windowed);
    void SetSystemCursor(bool useSystem);
    void SetCursorSprite(int32_t sprite);
    // Opens the root window and runs the message loop until it ends.
    void Run(TGUI_Window* rootWindow);
    // The main window's procedure; it acts on the module's processor.
    static win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                                     win32::LPARAM lParam);
    // One frame.
    void Frame();
    // Windowed only: follows the system pointer, the system cursor and the cursor sprite.
    void UpdateCursor();
    void OnActivate();
    void OnDeactivate();

private:
    void PointerEvents();
    void WalkRequests();
    void ClearFrameInput();
};

// The module's processor (set by CreateWindow); nullptr before.
extern TGUI_Processor* GUIProcessor;

// The processor's clock now (ClockFunc, updating); the game clock before a processor exists. Widgets
// time their effects with it.
int32_t GuiClockNow();
// The same clock read without updating it (ClockFunc(false)).
int32_t GuiClockPeek();

// Client pixels to MouseState 0, 1 and, scaled and rounded, 7, 8.
void SetPointerPosition(int32_t x, int32_t y);

// Test support: the input state, the cursor state, the hooks and the window stack back to their
// start; GUIProcessor := nullptr (nothing is freed).
void ResetGuiModule();
