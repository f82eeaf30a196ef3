// Freeing a screen's window safely.
#pragma once

class TGUI_Window;

// The start of freeing a screen's window: requests still waiting for it are dropped and, when it is open,
// it is closed (its close step runs). The screen then frees what the window holds and deletes it.
void RetireWindow(TGUI_Window* window);
