#include "gui/gui_window.h"

#include "engine/main_window.h"
#include "engine/records.h"
#include "gui/gui_drawing.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/window_retire.h"

#include <algorithm>

std::vector<TGUI_Window*> WindowStack;

namespace {

// Every window not yet freed, so that freeing one can drop the references others hold to it.
std::vector<TGUI_Window*> liveWindows;

bool IsLiveWindow(const TGUI_Window* window) {
    return std::find(liveWindows.begin(), liveWindows.end(), window) != liveWindows.end();
}

bool OnStack(const TGUI_Window* window) {
    return std::find(WindowStack.begin(), WindowStack.end(), window) != WindowStack.end();
}

void SetAllIndices(TGUI_Window* window, int32_t value) {
    window->PressedIndex = value;
    window->RightPressedIndex = value;
    window->PrevHoverIndex = value;
    window->HoverIndex = value;
}

// Applies f to each of the four indices.
template <typename F> void ForEachIndex(TGUI_Window* window, F f) {
    for (int32_t* index :
         {&window->PressedIndex, &window->RightPressedIndex, &window->PrevHoverIndex, &window->HoverIndex})
        *index = f(*index);
}

// A freed window is named by nothing any more: requests still waiting for it are skipped, windows it
// owned have no owner, and it is no longer the top window.
void ForgetWindow(TGUI_Window* window) {
    std::erase(liveWindows, window);
    std::erase(WindowStack, window);
    for (TGUI_Window* other : liveWindows)
        if (other->Owner == window)
            other->Owner = nullptr;
    if (GUIProcessor == nullptr)
        return;
    for (TGUI_Request& request : GUIProcessor->RequestList)
        if (request.Window == window)
            request.Window = nullptr;
    if (GUIProcessor->TopWindow == window)
        GUIProcessor->TopWindow = nullptr;
}

} // namespace

TGUI_Window::TGUI_Window(T3D_Render* render, std::string name)
    : Render(render), Name(std::move(name)), Handler(DefaultHandler) {
    liveWindows.push_back(this);
}

TGUI_Window::~TGUI_Window() {
    ForgetWindow(this);
}

int32_t TGUI_Window::RequestState(TGUI_Window* window, int32_t code) {
    // A window already freed is no longer asked for anything: a screen that kept its pointer cannot reach
    // freed memory through the frame step.
    if (GUIProcessor == nullptr || (window != nullptr && !IsLiveWindow(window)))
        return -1;
    GUIProcessor->RequestList.push_back({window, code});
    return static_cast<int32_t>(GUIProcessor->RequestList.size()) - 1;
}

void TGUI_Window::ResetHoverTimes() {
    for (TGUI_Object* child : Children) {
        if (child != nullptr) {
            child->HoverStart = -1;
            child->HoverEnd = -1;
        }
    }
}

void TGUI_Window::Open(TGUI_Window* window) {
    if (window == nullptr)
        return;
    ResetFocusHooks();
    if (GUIProcessor != nullptr) {
        GUIProcessor->LastLeftObject = nullptr;
        GUIProcessor->HoveredObject = nullptr;
    }
    for (TKeyState& key : KeyStates) {
        if (key.Down != 0) {
            key.Down = 0;
            key.Released = 0;
            key.Blocked = 1;
        }
    }
    TypedText.clear();
    window->IsOpen = true;
    TGuiSpriteInfo info;
    if (window->Background >= 0 && GuiSpriteInfo(window->Render, window->Background, info) &&
        info.HasTexture) {
        if (window->Width == 0)
            window->Width = static_cast<int32_t>(RoundToInt64(info.Width));
        if (window->Height == 0)
            window->Height = static_cast<int32_t>(RoundToInt64(info.Height));
    }
    PreviousMouseX = MouseState.X;
    PreviousMouseY = MouseState.Y;
    if (GUIProcessor != nullptr && GUIProcessor->TopWindow != window) {
        SetAllIndices(window, -1);
        // A window left on top after it closed owns nothing: the window opened next stands alone, as the
        // root does, so that freeing it ends the program as freeing the root does.
        TGUI_Window* top = GUIProcessor->TopWindow;
        window->Owner = top != nullptr && top->IsOpen ? top : nullptr;
        GUIProcessor->TopWindow = window;
        if (window->Owner != nullptr && window->Owner->State == GUI_STATE_ACTIVE)
            window->Owner->State = GUI_STATE_COVERED;
    }
    // A window is on the stack once: opening an open window again leaves it where it is.
    if (!OnStack(window))
        WindowStack.push_back(window);
    for (TGUI_Window* open : WindowStack) {
        open->PrevHoverIndex = -1;
        open->HoverIndex = -1;
        open->ResetHoverTimes();
    }
}

void RetireWindow(TGUI_Window* window) {
    if (GUIProcessor != nullptr)
        for (TGUI_Request& request : GUIProcessor->RequestList)
            if (request.Window == window)
                request.Window = nullptr;
    if (window->IsOpen)
        TGUI_Window::Close(window);
}

void TGUI_Window::Close(TGUI_Window* window) {
    if (window == nullptr || !window->IsOpen)
        return;
    window->IsOpen = false;
    for (TGUI_Window* open : WindowStack) {
        SetAllIndices(open, -1);
        open->ResetHoverTimes();
    }
    std::erase(WindowStack, window);
    if (GUIProcessor == nullptr || GUIProcessor->TopWindow != window)
        return;
    GUIProcessor->LastLeftObject = nullptr;
    GUIProcessor->HoveredObject = nullptr;
    if (window->Owner == nullptr) {
        GUIProcessor->TopWindow = nullptr;
    } else if (window->Owner->State != GUI_STATE_CLOSED) {
        GUIProcessor->TopWindow = window->Owner;
    } else {
        // No window gets pointer events until the next one opens.
        window->Owner = nullptr;
    }
    TGUI_Window* top = GUIProcessor->TopWindow;
    if (top != nullptr && top->State == GUI_STATE_COVERED)
        top->State = GUI_STATE_ACTIVE;
    ResetFocusHooks();
}

void TGUI_Window::Free(TGUI_Window* window) {
    if (window == nullptr)
        return;
    // The root window is the one opened without owner; closing a window whose owner already closed
    // also leaves it without owner, which must not end the program.
    const bool root = window->Owner == nullptr;
    if (window->IsOpen)
        Close(window);
    if (root)
        win32::PostMessage(GetMainWindow(), win32::WM_CLOSE, 0, 0);
    delete window;
}

TGUI_Object* TGUI_Window::GetChild(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= Children.size())
        return nullptr;
    return Children[static_cast<size_t>(index)];
}

void TGUI_Window::Draw() {
    if (!Visible || Scene == -1)
        return;
    if (Background >= 0)
        GuiDrawSprite(Render, Scene, Background, static_cast<float>(X), static_cast<float>(Y), -1);
    // By index: a child's Draw may not change the list, but a stale iterator would be worse.
    for (size_t i = 0; i < Children.size(); ++i) {
        TGUI_Object* child = Children[i];
        if (child != nullptr && child->AutoDraw)
            child->Draw(Scene);
    }
}

void TGUI_Window::BringToFront(TGUI_Object* widget) {
    auto it = widget != nullptr ? std::find(Children.begin(), Children.end(), widget) : Children.end();
    if (it == Children.end())
        return;
    const int32_t i = static_cast<int32_t>(it - Children.begin());
    const int32_t n = static_cast<int32_t>(Children.size());
    std::rotate(it, it + 1, Children.end());
    if (State != GUI_STATE_ACTIVE)
        return;
    ForEachIndex(this, [i, n](int32_t index) { return index == i ? n - 1 : index > i ? index - 1 : index; });
}

void TGUI_Window::SendToBack(TGUI_Object* widget) {
    auto it = widget != nullptr ? std::find(Children.begin(), Children.end(), widget) : Children.end();
    if (it == Children.end())
        return;
    const int32_t i = static_cast<int32_t>(it - Children.begin());
    std::rotate(Children.begin(), it, it + 1);
    if (State != GUI_STATE_ACTIVE)
        return;
    ForEachIndex(this, [i](int32_t index) {
        return index == i ? 0 : (index >= 0 && index < i) ? index + 1 : index;
    });
}

void TGUI_Window::DefaultHandler(int32_t, TGUI_Window* window) {
    window->Draw();
}

TGUI_Window* FindWindowByName(std::string_view name) {
    for (TGUI_Window* window : liveWindows)
        if (window != nullptr && window->Name == name)
            return window;
    return nullptr;
}

bool RequestWindowByName(std::string_view name, int32_t code) {
    TGUI_Window* window = FindWindowByName(name);
    if (window == nullptr)
        return false;
    TGUI_Window::RequestState(window, code);
    return true;
}

void ResetWindowStack() {
    WindowStack.clear();
    liveWindows.clear();
}
