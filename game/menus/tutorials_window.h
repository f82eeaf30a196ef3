// Tutorials_Window, built in code over the viewer's rules (tutorials.h).
#pragma once

#include <cstdint>
#include <string>

class T3D_Render;
class TGUI_Window;

extern TGUI_Window* TutorialsWindow;

// Loads the tutorials file and builds the window on MainRender (the start-up's creation step).
void CreateTutorialsWindow();
// Builds the window over the loaded list on a renderer.
void BuildTutorialsWindow(T3D_Render* render);
void TutorialsWindowProc(int32_t code, TGUI_Window* window);
// The window and its widgets freed (test support and shutdown).
void FreeTutorialsWindow();
// The viewer's window freed (for tests).
void ResetTutorialsWindow();

// What the viewer's rules (tutorials.h) do with the built window: whether it is the active window, the
// requests to open and close it, the page image (empty: none) in the browse or the pop-up layout, and the
// title list's selected item.
bool TutorialsViewerActive();
void RequestTutorialsViewerOpen();
void RequestTutorialsViewerClose();
void ShowTutorialsPageImage(const std::string& imagePath, bool browse);
void ReleaseTutorialsPage();
int32_t TutorialsSelectedItem();
void SelectTutorialsItem(int32_t item);
