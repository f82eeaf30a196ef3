// The scene "2D" that the screens draw their interface into, and the shared screen quad that lays a
// GUI picture over the map and arena scenes.
//
// Passes of "2D", in drawing order:
// - "BLUR": a window-sized target holding a blurred picture of its source (the map picture behind a
//   dialog). It is switched off until a screen switches it on for a frame; its target keeps the picture.
// - "GUI" (when GuiScaled): a GuiWidth x GuiHeight target. It starts from the blurred picture and draws
//   the scene's 2D list (the windows, widgets and the cursor) in GUI units.
// - "MAIN": the back buffer; it shows the GUI target scaled to the window (without GuiScaled it shows
//   the blurred picture and draws the 2D list itself).
#pragma once

#include <cstdint>

class T3D_Render;
class T3D_RenderPass;
class T3D_Scene;

// The share of a render target's texture that a picture of width x height fills: a target that is not
// a power of two in both directions has a square texture of the larger edge, the picture at its top left.
struct TTargetCoords {
    float U = 1;
    float V = 1;
};
TTargetCoords TargetTexCoords(int32_t width, int32_t height);
// The share of an interface ("GUI") pass's target that its picture fills: all of it, the targets being
// made at the interface space's size (PassTargetSize::AsShown).
inline constexpr TTargetCoords GuiTargetCoords{1.0f, 1.0f};

// The texture size for a picture of width x height that the "BLUR" pass or a screen quad reads with
// TargetTexCoords: padded as the passes' own targets are (a square of the larger edge unless both edges are
// powers of two), so that the quad's texture co-ordinates take exactly the picture. A target made at the
// window's own size was read with the share of a square and showed its top part stretched.
void ScreenCopyTargetSize(int32_t width, int32_t height, int32_t& targetWidth, int32_t& targetHeight);

// The pass's screen quad over the target's top-left width x height pixels (pixel centres), showing the
// top-left u x v of its stage-0 texture.
void SetPassScreenQuad(T3D_RenderPass& pass, int32_t width, int32_t height, TTargetCoords coords);

// Creates the scene "2D" with its passes for a window of that size, using GuiScaled, GuiWidth,
// GuiHeight and LandscapeShadersPath. The scene constants "Source_Size" (the window width) and
// "Blur_Radius" (1.2) are set. blurSource, when not -1, is the texture the "BLUR" pass blurs (the map
// scene's colour target, which the dialogs over the map and the arena draw their picture into). Returns
// the scene's index.
int32_t Create2DScene(T3D_Render& render, int32_t screenWidth, int32_t screenHeight, int32_t blurSource = -1);

// The texture the scene's "BLUR" pass blurs; -1 when it has none.
int32_t BlurSourceTexture(const T3D_Scene& scene);

// The shared mesh "GUI_Quad_Mesh" (sprite vertices): the window's pixel centres at the far plane (depth 1),
// showing the share TargetTexCoords gives for GuiWidth x GuiHeight (the event window lays the blurred
// picture of the window with it). Also makes its twin at the near plane (depth 0), GuiQuadNearMeshName,
// the mesh the scenes' GUI quads show, which shows the whole interface target (GuiTargetCoords). Returns
// the far mesh's index.
int32_t CreateGuiQuadMesh(T3D_Render& render, int32_t screenWidth, int32_t screenHeight);
