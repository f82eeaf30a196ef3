// The game window on the real chain (the offscreen video driver), and a renderer with the OpenGL
// device on it, for the tests that draw for real. The modules the chain touches are reset before the
// window opens and after it closes; the window is titled after the test suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

class T3D_Render;
class T3D_Sprite;

class GlWindowTest : public testing::Test {
protected:
    GlWindowTest(int32_t width, int32_t height) : Width(width), Height(height) {}
    void SetUp() override;
    void TearDown() override;

    // As the game's start-up does: the main renderer on the window at its size, without anti-aliasing,
    // with the interface of the game folder (paths, the interface fonts).
    void StartInterfaceRender(const std::string& gameFolder);

    const int32_t Width;
    const int32_t Height;
};

// A renderer of the test's own (not the game's main one) with its device on the window.
class GlRenderTest : public GlWindowTest {
protected:
    explicit GlRenderTest(int32_t width = 64, int32_t height = 48) : GlWindowTest(width, height) {}
    void SetUp() override;
    void TearDown() override;

    // Starts a scene drawn into a fresh render target of the window's size, cleared to the colour, with
    // no depth buffer. Call through ASSERT_NO_FATAL_FAILURE.
    void BeginTargetDraw(uint32_t clearColor);
    // Ends the scene, copies the target into the readable texture Copy and makes the back buffer the
    // render target again. Call through ASSERT_NO_FATAL_FAILURE.
    void EndTargetDraw();

    T3D_Render* Render = nullptr;
    int32_t Target = -1;
    int32_t Copy = -1;
};

// The colour of a pixel of a readable texture as 0xRRGGBB.
uint32_t ReadRgb(T3D_Render& render, int32_t texture, int32_t x, int32_t y);

// Draws one draw command of the sprite at once, the way the interface pass draws it: its states, no
// depth test, its "GUI" shaders and its textures with their address modes.
void DrawSpriteNow(T3D_Render& render, T3D_Sprite& sprite, float x, float y, int32_t alpha);
