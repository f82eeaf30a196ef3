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

    const int32_t Width;
    const int32_t Height;
};

// A renderer of the test's own (not the game's main one) with its device on the window.
class GlRenderTest : public GlWindowTest {
protected:
    explicit GlRenderTest(int32_t width = 64, int32_t height = 48) : GlWindowTest(width, height) {}
    void SetUp() override;
    void TearDown() override;

    T3D_Render* Render = nullptr;
};

// Draws one draw command of the sprite at once, the way the interface pass draws it: its states, no
// depth test, its "GUI" shaders and its textures with their address modes.
void DrawSpriteNow(T3D_Render& render, T3D_Sprite& sprite, float x, float y, int32_t alpha);
