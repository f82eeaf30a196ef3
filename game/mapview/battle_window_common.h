// What the assault window and the battle-result window share: building a window of the "2D" scene from
// its description, captions from the interface texts, the per-frame services, the blur pass, the window
// sounds and the two-phase keyboard shortcuts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Window;
struct TArmyPanel;

// Windows virtual keys of the shortcuts.
inline constexpr int32_t VkSpace = 0x20;
inline constexpr int32_t VkEscape = 0x1B;

// A window of the scene "2D" built from the description file of the interface folder (the mod's copy
// when there is one), "%%" naming the language and the Chinese and Japanese font folders substituted;
// nullptr without a renderer.
TGUI_GraphicWindow* CreateBattleWindow(std::string_view name, std::string_view layout,
                                       void (*handler)(int32_t, TGUI_Window*));
void FreeBattleWindow(TGUI_GraphicWindow*& window);
// The text of that key in section "Texts" of the interface texts.
std::u16string BattleWindowText(std::string_view key);
// The label's text from the interface texts; nothing when the label is missing.
void SetInterfaceCaption(TGUI_GraphicWindow& window, std::string_view label, std::string_view key);
// The developer console's edit line added to the window (when the console exists).
void AddConsoleLine(TGUI_GraphicWindow& window);
// Switches the "BLUR" pass of the window's scene on or off (nothing when the scene has none).
void SetBlurPass(TGUI_Window* window, bool on);
// The hints, the debug overlay and the window's scene rendered.
void DrawWindowFrameServices(TGUI_Window* window);
// The window-open or window-close sound, when sound is on.
void PlayWindowSound(bool open);

// An army panel of the party kit of that style on the window; DeleteBattleArmyPanel frees it while its
// window still exists (its places leave the window first).
TArmyPanel* NewBattleArmyPanel(TGUI_GraphicWindow* window, uint8_t style);
void DeleteBattleArmyPanel(TArmyPanel*& panel);

// The screen's key flag: a shortcut pressed a button and waits for the key's release.
struct TShortcutKeys {
    bool Pressed = false;
    int32_t Which = 0; // the shortcut that pressed its button
};
// One shortcut (id not 0): the key going down while no shortcut is pressed presses the button; its
// release clicks it. Nothing while the developer console is open.
void ShortcutKey(TShortcutKeys& keys, TGUI_Button* button, int32_t key, int32_t id);
