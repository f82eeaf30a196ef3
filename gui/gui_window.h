// TGUI_Window, a screen of the game, the window stack and the six state codes. Screens never call each
// other's handlers: they append (window, code) requests with RequestState, and the frame step carries
// them out and calls each handler with its code. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class T3D_Render;
class TGUI_Object;
class TGUI_Window;

// Window state codes.
constexpr int32_t GUI_STATE_ACTIVE = 0x10000001;  // the top window, called every frame
constexpr int32_t GUI_STATE_COVERED = 0x10000002; // another window was opened over it
constexpr int32_t GUI_STATE_OPEN = 0x10000003;    // request to open; handler called once, after the push
constexpr int32_t GUI_STATE_CLOSE = 0x10000004;   // request to close; handler called once, before the pop
constexpr int32_t GUI_STATE_CLOSED = 0x10000005;  // off the stack; its handler is not called
constexpr int32_t GUI_STATE_DESTROY = 0x10000006; // request to free; handler called once, then freed

using TGUI_WindowHandler = void (*)(int32_t code, TGUI_Window* window);

// The open windows, bottom first.
extern std::vector<TGUI_Window*> WindowStack;

class TGUI_Window {
public:
    // Create: no children, Background and Scene -1, Visible, not open, no owner, the default handler
    // (which draws the window for every code). Windows are made with new; freeing one is Free's.
    TGUI_Window(T3D_Render* render, std::string name);
    virtual ~TGUI_Window();
    TGUI_Window(const TGUI_Window&) = delete;
    TGUI_Window& operator=(const TGUI_Window&) = delete;

    T3D_Render* Render;
    // Hit-test and draw order; entries may be nullptr.
    std::vector<TGUI_Object*> Children;
    std::string Name;
    int32_t State = 0;
    bool IsOpen = false;
    // Indices into Children, -1 none; 0 until the window first opens.
    int32_t PressedIndex = 0;
    int32_t RightPressedIndex = 0;
    int32_t PrevHoverIndex = 0;
    int32_t HoverIndex = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Visible = true;
    int32_t Background = -1; // sprite index
    int32_t Scene = -1;      // the scene whose 2D list the window draws into; -1 draws nothing
    // The top window when this one opened.
    TGUI_Window* Owner = nullptr;
    // The screen's own record, left untouched by the toolkit.
    void* Data = nullptr;
    TGUI_WindowHandler Handler;

    // Appends {window, code} to the processor's RequestList and returns its position. Honoured only
    // when appended during a frame's widget events or handler calls. A window already freed is not
    // appended (-1).
    static int32_t RequestState(TGUI_Window* window, int32_t code);
    // The stack operations of the open and close requests.
    static void Open(TGUI_Window* window);
    static void Close(TGUI_Window* window);
    // Closes the window when open; a window without owner posts WM_CLOSE to the main window, which ends
    // the program after the frame; then the window is freed (its widgets are not).
    static void Free(TGUI_Window* window);

    // nullptr for an index outside the list.
    TGUI_Object* GetChild(int32_t index) const;

    // Background at (X, Y), then every existing child with AutoDraw; nothing when not Visible or
    // without a scene.
    virtual void Draw();
    // Moves the child to the end (front) or the start (back) of the list; while the window is active
    // the four indices keep naming the same widgets.
    virtual void BringToFront(TGUI_Object* widget);
    virtual void SendToBack(TGUI_Object* widget);

    // The handler every window starts with.
    static void DefaultHandler(int32_t code, TGUI_Window* window);

private:
    void ResetHoverTimes();
};

// Test support: empties the stack and forgets the live windows (nothing is freed).
// The live window of that name (the first created when several share it), nullptr when none exists.
TGUI_Window* FindWindowByName(std::string_view name);
// Asks the live window of that name for a state change (GUI_STATE_OPEN, GUI_STATE_CLOSE ...); false when
// no window has that name.
bool RequestWindowByName(std::string_view name, int32_t code);
void ResetWindowStack();
