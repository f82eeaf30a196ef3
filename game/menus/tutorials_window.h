// Tutorials_Window, built in code over the viewer's rules (tutorials.h).
#pragma once

#include <cstdint>

class T3D_Render;
class TGUI_Window;

extern TGUI_Window* TutorialsWindow;

// Loads the tutorials file and builds the window on MainRender (the start-up's creation step).
void CreateTutorialsWindow();
// Builds the window over the loaded list on a renderer and connects TutorialsScreen to it.
void BuildTutorialsWindow(T3D_Render* render);
void TutorialsWindowProc(int32_t code, TGUI_Window* window);
// The window and its widgets freed (test support and shutdown).
void FreeTutorialsWindow();
