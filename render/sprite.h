// Sprites: batches of textured, coloured quads in the sprite's own pixel space, drawn with one indexed
// call. Every picture of the interface is a sprite; fonts write their glyph runs into one. The renderer
// owns sprites in its table (T3D_Render::Sprite_Add, Sprite_Get, Sprite_Delete); callers keep the index.
// A sprite has no screen position: a scene's draw command gives it one at draw time.
//
// Positions and sizes are pixels (x to the right, y downwards), texture coordinates singles, alpha a
// byte. Quad k owns vertices 4k..4k+3 (corners top-left, top-right, bottom-right, bottom-left) and
// indices 6k..6k+5. An operation on a quad that does not exist changes no vertex.
#pragma once

#include "render/render_state.h"
#include "render/shader_constants.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class T3D_Render;

// The sprite vertex: pre-transformed position, texture coordinate, ARGB colour (28 bytes).
struct T3D_SpriteVertex {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;
    float U = 0.0f;
    float V = 0.0f;
    uint32_t Color = 0xFFFFFFFFu;
};
static_assert(sizeof(T3D_SpriteVertex) == 28);
static_assert(offsetof(T3D_SpriteVertex, U) == 16 && offsetof(T3D_SpriteVertex, Color) == 24);

using T3D_VertexArray_Sprite = std::vector<T3D_SpriteVertex>;
using TWordArray = std::vector<uint16_t>;

// A texture bound to a sampler stage; Clamp 1 clamps U and V, 0 wraps.
struct T3D_TextureSlot {
    int32_t Texture = -1;
    uint8_t Clamp = 0;
    int32_t Stage = 0;
};

// The shader a sprite uses in a render pass; Stage 1 vertex shader, 0 pixel shader.
struct T3D_PassShader {
    std::string PassName;
    int32_t Shader = -1;
    uint8_t Stage = 0;
};

// 16-bit indices address 65,536 vertices: no sprite holds more quads.
constexpr int32_t MaxSpriteQuads = 16384;

class T3D_Sprite {
public:
    // One quad at (0, 0) of the size, texture rectangle (0, 0)-(1, 1), opaque white.
    T3D_Sprite(float width, float height);
    T3D_Sprite(const T3D_Sprite&) = delete;
    T3D_Sprite& operator=(const T3D_Sprite&) = delete;

    int32_t QuadCount() const { return static_cast<int32_t>(Vertices.size() / 4); }
    // True when 4 x quad + 3 is below the vertex count.
    bool ValidQuad(int32_t quad) const;

    void Clear();
    // Appends a white quad of that alpha at (x, y); refused (false) when the sprite is full.
    bool AddQuad(uint8_t alpha, float width, float height, float x, float y, float ul, float vt, float ur,
                 float vb);
    // Rebuilds a quad at the origin; alpha 255 keeps its colours, any other alpha replaces theirs.
    void SetQuad(uint8_t alpha, int32_t quad, float width, float height, float ul, float vt, float ur,
                 float vb);
    void MoveQuad(int32_t quad, float x, float y);
    // Moves every vertex so that vertex 0 lies at (x, y); the size is not recomputed.
    void SetPosition(float x, float y);
    // A quad of 0 or more (or the only quad) gets that size; a negative quad scales the whole sprite.
    void SetSize(int32_t quad, float width, float height);
    // Quad 0 scales the whole sprite about vertex 0; another quad about its own corner 0.
    void ScaleQuad(int32_t quad, float fx, float fy);
    // Resizes a quad keeping the texels per pixel: more or less of the texture shows.
    void StretchQuad(int32_t quad, float width, float height);
    // Turns every whole quad about (cx, cy) by angle radians (clockwise on screen); size kept.
    void Rotate(float cx, float cy, float angle);
    // A quarter turn of quad 0 about its top-left corner (clockwise when counterclockwise is false).
    void RotateQuarter(bool counterclockwise);
    void Mirror(bool horizontal, bool vertical);
    void MirrorQuad(bool horizontal, bool vertical, int32_t quad);
    void SetQuadUV(int32_t quad, float ul, float vt, float ur, float vb);
    // A rectangle of the main texture in texture pixels; the quad becomes width x height pixels.
    void SetQuadTexRect(int32_t width, int32_t height, int32_t left, int32_t top, int32_t quad);
    // Frame number frame of a grid of equal frames on the main texture, row by row.
    void SetQuadFrame(int32_t frameWidth, int32_t frameHeight, int32_t frame, int32_t quad);
    // Quad -1 means every vertex.
    void SetAlpha(uint8_t alpha, int32_t quad);
    // rgb is 0xRRGGBB; the alpha bytes are kept. Quad -1 means every vertex.
    void SetColor(uint32_t rgb, int32_t quad);
    // Binds a texture to a stage (the Clamp flag is set only for a new stage); stage 0 is the main one.
    void SetTextureSlot(int32_t texture, int32_t stage, bool clamp);
    // Loads the file into the renderer's textures and binds it; returns the texture index.
    int32_t SetTextureSlotFile(std::string_view fileName, int32_t stage, bool clamp);
    // Binds the texture (wrapping) and fits the sprite to its image; -1 fits to the main texture.
    void SetTexture(int32_t texture, int32_t stage);
    void SetTextureFile(std::string_view fileName, int32_t stage);
    // stage 1 vertex shader, 0 pixel shader; one entry per pass name and stage.
    void SetShader(std::string_view fileName, std::string_view passName, uint8_t stage);
    void SetState(StateMask mask, StateValue value);
    // Width and Height := the extent of the vertex positions (0 without vertices).
    void UpdateSize();

    // What a render pass does before it draws a command of this sprite: DrawVertices := Vertices moved
    // by (x - 0.5, y - 0.5), their alpha replaced when alpha is 0 or more.
    void PrepareDrawVertices(float x, float y, int32_t alpha);
    // The shader of a pass and stage, -1 when none.
    int32_t ShaderFor(std::string_view passName, uint8_t stage) const;

    T3D_Render* Render = nullptr;
    TRenderState States;
    TWordArray Indices;
    T3D_VertexArray_Sprite Vertices;
    T3D_VertexArray_Sprite DrawVertices;
    float Width = 0.0f;
    float Height = 0.0f;
    std::vector<T3D_TextureSlot> Textures;
    int32_t MainTexture = -1;
    T3D_ShaderConstant Constants;
    std::vector<T3D_PassShader> Shaders;

private:
    // The six indices of the quad whose corner 0 is vertex firstVertex.
    void AppendQuadIndices(size_t firstVertex);
    // Corner c (0..3) of quad q.
    T3D_SpriteVertex& Corner(int32_t quad, int32_t corner) {
        return Vertices[static_cast<size_t>(4 * quad + corner)];
    }
    // The main texture's allocated size; false without a main texture of a size.
    bool MainTextureSize(int32_t& width, int32_t& height) const;
};
