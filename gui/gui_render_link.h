// The toolkit's drawing link to the renderer: installs the renderer's sprites, fonts, scene 2D commands,
// clipping and pass sizes as the procedures of gui_drawing.h (and the scene draw of the particle
// systems). The program calls it once its renderer exists.
#pragma once

// The renderer's own sprite and font tables behind every procedure that needs no scene: sprite sizes,
// text measures, the text widgets' sprites and printing.
void InstallRendererGuiDrawing();
// The scenes' 2D lists behind drawing, clipping and pass sizes, for the toolkit and the particle systems.
void InstallRendererSceneDrawing();
// Puts the toolkit's and the particles' defaults back.
void RemoveRendererGuiDrawing();
