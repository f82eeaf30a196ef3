// What the menu windows share: building a window from its description in the interface folder, captions
// from the interface texts, the per-frame services, the keyboard shortcuts that press a button, and the
// steps of opening and closing a menu window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Window;

// A window of the scene "2D" built from the description file of the interface folder (the mod's copy
// when there is one); nullptr without a renderer.
TGUI_GraphicWindow* CreateMenuWindow(std::string_view name, std::string_view layout,
                                     void (*handler)(int32_t, TGUI_Window*));
void FreeMenuWindow(TGUI_GraphicWindow*& window);
// The label's text from the interface texts (section "Texts"); nothing when the label is missing.
void SetCaption(TGUI_GraphicWindow* window, std::string_view label, std::string_view key);
// A caption over a button that cannot be used now is printed grey, as the button's inert picture is;
// usable again, it takes its font's own colour back. Nothing when the label is missing.
void ShowCaptionInert(TGUI_GraphicWindow* window, std::string_view label, bool inert);
// The end of a menu window's frame: the hints, the debug overlay, and its scene rendered and presented.
void MenuFrameServices(TGUI_Window* window);
// A shortcut key: going down presses the button while the flag is clear, released clicks it while set.
void WidgetKeys(TGUI_Button* button, int32_t key, bool& pressed);
// Cursor, event log and sound of a menu window's opening and closing.
void MenuWindowOpened(TGUI_Window* window);
void MenuWindowClosing(TGUI_Window* window);
