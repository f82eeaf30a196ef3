#include "gui/gui_processor.h"

#include "engine/frame_pacer.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/records.h"
#include "gui/gui_drawing.h"
#include "gui/gui_edit.h"
#include "gui/gui_object.h"
#include "gui/gui_window.h"
#include "platform/win32/code_page.h"
#include "platform/win32/window.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"

using namespace win32;

TMouseState MouseState;
std::array<TKeyState, KeyStateCount> KeyStates{};
std::u16string TypedText;
int32_t PreviousMouseX = 0;
int32_t PreviousMouseY = 0;

int32_t CursorSprite = -1;
bool CursorSpriteChosen = false;
uint8_t DrawCursorSprite = 0;
bool PointerOutside = true;

TGUI_Hook TypingHook = nullptr;
TGUI_Hook NoTypingHook = nullptr;
TGUI_Hook PressHook = nullptr;

TGUI_Processor* GUIProcessor = nullptr;

namespace {

void RunHook(TGUI_Hook hook) {
    if (hook != nullptr)
        hook();
}

void RunFrameProc(TGUI_FrameProc proc) {
    if (proc != nullptr)
        proc();
}

// The message loop takes a plain procedure.
void FrameOfModuleProcessor() {
    if (GUIProcessor != nullptr)
        GUIProcessor->Frame();
}

int32_t ScaleToGui(int32_t pixels, float scale) {
    return static_cast<int32_t>(RoundToInt64(static_cast<long double>(pixels) * scale));
}

// Pointer update of the mouse messages: the client position in the low and high words of lParam,
// both read as unsigned 16-bit values.
void PointerFromLParam(LPARAM lParam) {
    SetPointerPosition(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
}

// The system pointer in client coordinates of the main window.
POINT ClientPointer() {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(GetMainWindow(), &point);
    return point;
}

// Frames sample the input state once each, so a press and release that both arrive between two frames
// would never be seen. A press is latched until a frame has seen it: a release that comes before is
// held back and handed to the next frame, so the key counts as down for one frame and as released in
// the next. (Kept beside KeyStates, whose three bytes an entry are stored raw.)
std::array<uint8_t, KeyStateCount> PressUnseen{};
std::array<uint8_t, KeyStateCount> ReleaseHeld{};

void PressEntry(size_t entry) {
    TKeyState& key = KeyStates[entry];
    if (key.Down == 0)
        PressUnseen[entry] = 1;
    key.Down = 1;
    key.Released = 0;
    ReleaseHeld[entry] = 0;
}

// released: the value the Released byte takes.
void ReleaseEntry(size_t entry, uint8_t released) {
    TKeyState& key = KeyStates[entry];
    if (PressUnseen[entry] != 0 && released != 0) {
        ReleaseHeld[entry] = 1;
        return;
    }
    key.Down = 0;
    key.Released = released;
}

// Forgets the presses that no frame has seen yet; with handOnHeldReleases the releases held back for
// them become the entries' releases (the frame step's end does this), else they are dropped.
void ClearInputLatches(bool handOnHeldReleases) {
    for (size_t i = 0; i < KeyStates.size(); ++i) {
        if (handOnHeldReleases && ReleaseHeld[i] != 0 && KeyStates[i].Down != 0) {
            KeyStates[i].Down = 0;
            KeyStates[i].Released = 1;
        }
        PressUnseen[i] = 0;
        ReleaseHeld[i] = 0;
    }
}

void ButtonDown(int32_t entry, LPARAM lParam) {
    PressEntry(static_cast<size_t>(entry));
    PointerFromLParam(lParam);
}

void ButtonUp(int32_t entry, LPARAM lParam) {
    ReleaseEntry(static_cast<size_t>(entry), 1);
    PointerFromLParam(lParam);
}

void CallHandler(TGUI_Window* window, int32_t code) {
    if (window->Handler != nullptr)
        window->Handler(code, window);
}

} // namespace

void ResetFocusHooks() {
    TypingHook = nullptr;
    NoTypingHook = nullptr;
    PressHook = nullptr;
}

int32_t GuiClockNow() {
    uint32_t now = GUIProcessor != nullptr && GUIProcessor->ClockFunc != nullptr
                       ? GUIProcessor->ClockFunc(true)
                       : GetGameTime(true);
    return static_cast<int32_t>(now);
}

int32_t GuiClockPeek() {
    uint32_t now = GUIProcessor != nullptr && GUIProcessor->ClockFunc != nullptr
                       ? GUIProcessor->ClockFunc(false)
                       : GetGameTime(false);
    return static_cast<int32_t>(now);
}

void SetPointerPosition(int32_t x, int32_t y) {
    MouseState.X = x;
    MouseState.Y = y;
    MouseState.GuiX = ScaleToGui(x, MouseState.ScaleX);
    MouseState.GuiY = ScaleToGui(y, MouseState.ScaleY);
}

TGUI_Processor::TGUI_Processor(std::string name) : Name(std::move(name)), ClockFunc(GetGameTime) {}

TGUI_Processor::~TGUI_Processor() {
    if (GUIProcessor == this)
        GUIProcessor = nullptr;
}

bool TGUI_Processor::IsRunning() {
    return IsAlreadyRunning(Name);
}

void TGUI_Processor::CreateWindow(int32_t width, int32_t height, T3D_Render* render, bool windowed) {
    GUIProcessor = this;
    Render = render;
    Windowed = windowed;
    CreateMainWindow(width, height, WindowProc, !windowed, Name);
    POINT point = ClientPointer();
    SetPointerPosition(point.x, point.y);
    PreviousMouseX = MouseState.X;
    PreviousMouseY = MouseState.Y;
    PointerOutside = true;
    CursorSpriteChosen = false;
    DrawCursorSprite = 0;
    KeyStates.fill(TKeyState{});
    ClearInputLatches(false);
    TypedText.clear();
}

void TGUI_Processor::SetSystemCursor(bool useSystem) {
    ShowCursor(useSystem);
    const uint8_t drawSprite = useSystem ? 0 : 1;
    if (Windowed) {
        UpdateCursor();
        if (CursorSprite >= 0) {
            CursorSpriteChosen = !useSystem;
            DrawCursorSprite = PointerOutside ? 0 : drawSprite;
        }
    } else if (CursorSprite >= 0) {
        CursorSpriteChosen = !useSystem;
        DrawCursorSprite = drawSprite;
    }
}

void TGUI_Processor::SetCursorSprite(int32_t sprite) {
    CursorSpriteChosen = true;
    CursorSprite = sprite;
    if (Render != nullptr)
        Render->SetCursor(sprite, &MouseState.GuiX, &MouseState.GuiY, &DrawCursorSprite);
    if (Windowed) {
        UpdateCursor();
    } else {
        ShowCursor(false);
        DrawCursorSprite = 1;
    }
}

void TGUI_Processor::Run(TGUI_Window* rootWindow) {
    WindowStack.clear();
    TGUI_Window::Open(rootWindow);
    if (rootWindow != nullptr) {
        CallHandler(rootWindow, GUI_STATE_OPEN);
        rootWindow->State = GUI_STATE_ACTIVE;
    }
    PreviousMouseX = MouseState.X;
    PreviousMouseY = MouseState.Y;
    // Frames at the display's rate; work queued for the main thread does not wait for the next one.
    const int32_t refresh = Render != nullptr ? static_cast<int32_t>(Render->DisplayMode.RefreshRate) : 0;
    SetFramePacing(FrameRateForRefresh(refresh), [] { return PendingMainThreadJobs() > 0; });
    RunMessageLoop(FrameOfModuleProcessor, 200);
    SetFramePacing(0, nullptr);
}

LRESULT TGUI_Processor::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TGUI_Processor* processor = GUIProcessor;
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        if (processor != nullptr) {
            if (wParam == WA_INACTIVE)
                processor->OnDeactivate();
            else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE)
                processor->OnActivate();
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_SETFOCUS:
        if (processor != nullptr)
            processor->OnActivate();
        return DefWindowProc(window, message, wParam, lParam);
    case WM_KILLFOCUS:
        if (processor != nullptr)
            processor->OnDeactivate();
        return DefWindowProc(window, message, wParam, lParam);
    // Key messages name a virtual key, 0..255; the mouse entries are not theirs.
    case WM_KEYDOWN:
        if (wParam < 256 && KeyStates[wParam].Blocked == 0)
            PressEntry(wParam);
        return 0;
    case WM_KEYUP:
        if (wParam < 256) {
            const uint8_t released = KeyStates[wParam].Blocked != 0 ? 0 : 1;
            KeyStates[wParam].Blocked = 0;
            ReleaseEntry(wParam, released);
        }
        return 0;
    case WM_CHAR:
        // An 8-bit window: the character is a byte of the active code page.
        if (wParam >= 32 && wParam <= 255)
            TypedText.push_back(CodePageCharToWide(static_cast<unsigned char>(wParam)));
        return 0;
    case WM_PAINT:
        // Uncovered while the game does not draw (the window is not active): the last frame is shown
        // again, as the system keeps a window's picture. While it draws, the next frame is presented
        // even when its picture did not change.
        if (processor != nullptr && processor->Render != nullptr) {
            processor->Render->PresentWanted = true;
            if (LoopInactive && processor->Render->Device != nullptr &&
                processor->Render->DeviceState == DEVICE_READY)
                processor->Render->Device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        PointerFromLParam(lParam);
        return 0;
    case WM_LBUTTONDOWN:
        ButtonDown(KeyIndexLeftButton, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        ButtonDown(KeyIndexRightButton, lParam);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(KeyIndexLeftButton, lParam);
        return 0;
    case WM_RBUTTONUP:
        ButtonUp(KeyIndexRightButton, lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel message carries the pointer in screen coordinates.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &point);
        SetPointerPosition(point.x, point.y);
        MouseState.Wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void TGUI_Processor::OnDeactivate() {
    PauseGameTime();
    LoopActive = false;
    LoopInactive = true;
}

void TGUI_Processor::OnActivate() {
    if (LoopInactive)
        ResumeGameTime();
    LoopActive = true;
    LoopInactive = false;
}

void TGUI_Processor::UpdateCursor() {
    if (!Windowed)
        return;
    POINT point = ClientPointer();
    if (IsPointInClient(point)) {
        if (PointerOutside && CursorSpriteChosen) {
            ShowCursor(false);
            DrawCursorSprite = 1;
        }
        PointerOutside = false;
    } else {
        if (!PointerOutside) {
            ShowCursor(true);
            if (CursorSpriteChosen)
                DrawCursorSprite = 0;
        }
        PointerOutside = true;
    }
    SetPointerPosition(point.x, point.y);
}

void TGUI_Processor::Frame() {
    // A lost device or one being reset skips the frame; the input waits for the next one.
    if (Render != nullptr && !Render->CheckDevice())
        return;
    UpdateCursor();
    RunFrameProc(OnFrame);
    RequestList.clear();
    for (TGUI_Window* window : WindowStack)
        RequestList.push_back({window, window->State});
    PointerEvents();
    WalkRequests();
    RunFrameProc(OnAfterFrame);
    ClearFrameInput();
}

void TGUI_Processor::PointerEvents() {
    TGUI_Window* top = TopWindow;
    if (top == nullptr)
        return;
    MouseState.MoveX = MouseState.X - PreviousMouseX;
    MouseState.MoveY = MouseState.Y - PreviousMouseY;
    if (top->State != GUI_STATE_ACTIVE || !top->IsOpen || top->Children.empty())
        return;

    top->HoverIndex = -1;
    RunHook(TypedText.empty() ? NoTypingHook : TypingHook);
    for (size_t i = 0; i < top->Children.size(); ++i) {
        if (TGUI_Object::HitTest(top->Children[i])) {
            top->HoverIndex = static_cast<int32_t>(i);
            break;
        }
    }

    if (top->HoverIndex != top->PrevHoverIndex) {
        if (TGUI_Object* left = top->GetChild(top->PrevHoverIndex); left != nullptr) {
            LastLeftObject = left;
            left->HoverStart = -1;
            left->HoverEnd = static_cast<int32_t>(ClockFunc(true));
            left->MouseLeave();
        }
        TGUI_Object* entered = top->GetChild(top->HoverIndex);
        if (entered == nullptr) {
            HoveredObject = nullptr;
        } else {
            HoveredTag = entered->Tag;
            HoveredObject = entered;
            entered->HoverStart = static_cast<int32_t>(ClockFunc(true));
            entered->HoverEnd = -1;
            entered->MouseEnter();
        }
        top->PrevHoverIndex = top->HoverIndex;
    }

    if (TGUI_Object* hovered = top->GetChild(top->HoverIndex); hovered != nullptr) {
        if (KeyStates[KeyIndexLeftButton].Down != 0 && top->PressedIndex == -1) {
            top->PressedIndex = top->HoverIndex;
            RunHook(PressHook);
            hovered->ReleaseTime = -1;
            hovered->PressTime = static_cast<int32_t>(ClockFunc(true));
            hovered->MouseDown();
        }
        if (KeyStates[KeyIndexRightButton].Down != 0 && top->RightPressedIndex == -1) {
            top->RightPressedIndex = top->HoverIndex;
            RunHook(PressHook);
            hovered->RightMouseDown();
        }
        hovered->Hover();
    }

    if (KeyStates[KeyIndexLeftButton].Released != 0 && top->PressedIndex != -1) {
        TGUI_Object* pressed = top->GetChild(top->PressedIndex);
        top->PressedIndex = -1;
        if (pressed != nullptr) {
            pressed->ReleaseTime = static_cast<int32_t>(ClockFunc(true));
            pressed->PressTime = -1;
            pressed->Click();
        }
    }
    if (KeyStates[KeyIndexRightButton].Released != 0 && top->RightPressedIndex != -1) {
        TGUI_Object* pressed = top->GetChild(top->RightPressedIndex);
        top->RightPressedIndex = -1;
        if (pressed != nullptr)
            pressed->RightClick();
    }
}

void TGUI_Processor::WalkRequests() {
    // The length is read again after every entry: requests appended by handlers run in this frame.
    for (size_t i = 0; i < RequestList.size(); ++i) {
        const TGUI_Request request = RequestList[i];
        TGUI_Window* window = request.Window;
        if (window == nullptr)
            continue; // freed earlier in this frame
        switch (request.Code) {
        case GUI_STATE_OPEN:
            TGUI_Window::Open(window);
            CallHandler(window, request.Code);
            window->State = GUI_STATE_ACTIVE;
            break;
        case GUI_STATE_CLOSE:
            CallHandler(window, request.Code);
            TGUI_Window::Close(window);
            window->State = GUI_STATE_CLOSED;
            break;
        case GUI_STATE_DESTROY:
            CallHandler(window, request.Code);
            TGUI_Window::Free(window);
            break;
        case GUI_STATE_CLOSED:
            break;
        default:
            CallHandler(window, request.Code);
            window->State = request.Code;
            break;
        }
    }
}

void TGUI_Processor::ClearFrameInput() {
    TypedText.clear();
    for (TKeyState& key : KeyStates)
        if (key.Released != 0)
            key = TKeyState{};
    ClearInputLatches(true);
    PreviousMouseX = MouseState.X;
    PreviousMouseY = MouseState.Y;
    MouseState.Wheel = 0;
}

void ResetGuiModule() {
    MouseState = TMouseState{};
    KeyStates.fill(TKeyState{});
    ClearInputLatches(false);
    TypedText.clear();
    PreviousMouseX = 0;
    PreviousMouseY = 0;
    CursorSprite = -1;
    CursorSpriteChosen = false;
    DrawCursorSprite = 0;
    PointerOutside = true;
    ResetFocusHooks();
    ResetWindowStack();
    ResetTextWidgetFocus();
    GUIProcessor = nullptr;
}
