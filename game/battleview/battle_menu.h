// The battle menu "BattleMenu_Window" over the battle: load a game, options, exit to the main menu and
// continue; the restart button is shown disabled.
#pragma once

#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Window;

extern TGUI_GraphicWindow* BattleMenu_Window;

// Builds the window once from its layout (the shell's screen table calls it at start-up).
void CreateBattleMenuWindow();
void FreeBattleMenuWindow();
// The battle screen's menu button, Esc and F7: the menu opens over the battle.
void ShowBattleMenu(TGUI_Object* sender = nullptr);
void BattleMenuProc(int32_t code, TGUI_Window* window);
// The arena's current picture, without the interface, rendered into the blur source of the "2D" scene.
void RenderBlurredBackground();
// The texture the arena's picture behind the menu is rendered into (-1 before the first time): the one
// the "BLUR" pass already reads when it is a render target, else one made for it.
extern int32_t ArenaBlurSource;
// The menu's state back to the start; its window and blur target go with the window stack and renderer.
void ResetBattleMenu();

namespace ArenaDraw {
// The ARENA pass draws into the texture (-1: the screen again), with the target's correction.
void SetPassTarget(std::string_view passName, int32_t target);
} // namespace ArenaDraw

// The buttons' actions.
void ContinueClick(TGUI_Object* sender = nullptr);
void OptionsClick(TGUI_Object* sender = nullptr);
void LoadGameClick(TGUI_Object* sender = nullptr);
void ExitToMenuClick(TGUI_Object* sender = nullptr);
