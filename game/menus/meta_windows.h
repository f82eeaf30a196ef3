// The windows the start-up builds from their layouts: TopScores_Window, Achievements_Window,
// Transfer_Window and TutorReminder_Window (top-scores, achievement, transfer and reminder rules are in
// top_scores.h, achievements.h and transfer.h).
#pragma once

#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Window;
class T3D_Render;

extern TGUI_GraphicWindow* TopScoresWindow;
extern TGUI_GraphicWindow* AchievementsWindow;
extern TGUI_GraphicWindow* TransferWindow;
extern TGUI_GraphicWindow* TutorReminderWindow;

// Each loads "<name>.ini" of the interface folder (a missing layout halts) on MainRender.
void CreateTopScoresWindow();
void CreateAchievementsWindow();
void CreateTransferWindow();
void CreateTutorReminderWindow();
// The same on a renderer, from a layout folder.
void BuildTopScoresWindow(T3D_Render* render, const char* folder);
void BuildAchievementsWindow(T3D_Render* render, const char* folder);
void BuildTransferWindow(T3D_Render* render, const char* folder);
void BuildTutorReminderWindow(T3D_Render* render, const char* folder);
void OpenTutorReminder(int32_t ignored = 0);

void TopScoresWindowProc(int32_t code, TGUI_Window* window);
void AchievementsWindowProc(int32_t code, TGUI_Window* window);
void TransferWindowProc(int32_t code, TGUI_Window* window);
void TutorReminderWindowProc(int32_t code, TGUI_Window* window);

// The shown rows' labels: the texts of rows 0..9 put into them.
void ShowTopScores();
// The achievement icons placed and pictured.
void LayoutAchievementIcons();

// The menu window of that name (Tutorials_Window, ScenarioEnd_Window, Transfer_Window,
// TutorReminder_Window, TopScores_Window, Achievements_Window) once built; nullptr otherwise.
TGUI_Window* MenuWindowByName(std::string_view name);

void FreeMetaWindows();
// The windows freed, their icons forgotten and the reminder's answer cleared (for tests).
void ResetMetaWindows();
