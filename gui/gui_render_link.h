// The toolkit's drawing link to the renderer: installs the renderer's sprite sizes, scene 2D commands
// and font measures as the procedures of gui_drawing.h. The program calls it once its renderer exists.
#pragma once

// Installs the renderer's procedures; RemoveRendererGuiDrawing puts the toolkit's defaults back.
void InstallRendererGuiDrawing();
void RemoveRendererGuiDrawing();
