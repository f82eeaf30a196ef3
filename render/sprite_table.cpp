// The sprite's textures, shaders and states, and the renderer's sprite table.
#include "render/render_device.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>

// ---- Textures, shaders, states ----

bool T3D_Sprite::MainTextureSize(int32_t& width, int32_t& height) const {
    // Both outputs are written only on success, so after a false result the caller's width and
    // height are unchanged. They receive the allocated size, not the image size that SetTexture
    // lays the vertices out by.
    const T3D_Texture* texture = Render && MainTexture >= 0 ? Render->Textures.Get(MainTexture) : nullptr;
    if (!texture || texture->Width <= 0 || texture->Height <= 0)
        return false;
    width = texture->Width;
    height = texture->Height;
    return true;
}

// Each stage has one slot. The clamp flag is stored when the slot is first added; a later call for
// the same stage swaps the texture and leaves the flag as it was.
void T3D_Sprite::SetTextureSlot(int32_t texture, int32_t stage, bool clamp) {
    auto slot = std::find_if(Textures.begin(), Textures.end(),
                             [stage](const T3D_TextureSlot& s) { return s.Stage == stage; });
    if (slot != Textures.end())
        slot->Texture = texture;
    else
        Textures.push_back(T3D_TextureSlot{texture, static_cast<uint8_t>(clamp ? 1 : 0), stage});
    if (stage == 0)
        MainTexture = texture;
}

int32_t T3D_Sprite::SetTextureSlotFile(std::string_view fileName, int32_t stage, bool clamp) {
    const int32_t texture = Render->Texture_Load(fileName);
    SetTextureSlot(texture, stage, clamp);
    return texture;
}

// An index of 0 or more is bound to the stage and the vertices are then fitted to its image. With
// -1 no slot changes and only the fitting runs, against MainTexture.
void T3D_Sprite::SetTexture(int32_t texture, int32_t stage) {
    if (texture >= 0)
        SetTextureSlot(texture, stage, false);
    if (texture == -1)
        texture = MainTexture;
    const T3D_Texture* t = texture >= 0 && Render ? Render->Textures.Get(texture) : nullptr;
    if (!t || t->Width <= 0 || t->Height <= 0)
        return;
    const float imageWidth = static_cast<float>(t->ImageWidth);
    const float imageHeight = static_cast<float>(t->ImageHeight);
    // The image fills just part of the power-of-two texture, so the coordinates end at its edge:
    // 100 texels of image in a width of 128 give uMax 0.78125.
    const float uMax = imageWidth / static_cast<float>(t->Width);
    const float vMax = imageHeight / static_cast<float>(t->Height);
    // Four vertices are taken as a quad in the order (0,0), (width,0), (width,height), (0,height);
    // their previous positions are overwritten.
    if (Vertices.size() == 4) {
        T3D_SpriteVertex* v = Vertices.data();
        v[0].X = v[3].X = v[0].Y = v[1].Y = 0.0f;
        v[1].X = v[2].X = imageWidth;
        v[2].Y = v[3].Y = imageHeight;
        v[0].U = v[3].U = v[0].V = v[1].V = 0.0f;
        v[1].U = v[2].U = uMax;
        v[2].V = v[3].V = vMax;
    } else {
        float minX = 1000000.0f, minY = 1000000.0f;
        float maxX = -1000000.0f, maxY = -1000000.0f;
        for (const T3D_SpriteVertex& v : Vertices) {
            minX = std::min(minX, v.X);
            maxX = std::max(maxX, v.X);
            minY = std::min(minY, v.Y);
            maxY = std::max(maxY, v.Y);
        }
        // The layout is spread over the image by its largest X and Y; a layout without extent in a
        // direction shows the image's first texel column or row there.
        for (T3D_SpriteVertex& v : Vertices) {
            const float x = v.X - minX;
            const float y = v.Y - minY;
            // With X running from 0 to 50 and an image of 100 in a texture of 128, a vertex at 25
            // gets U 0.78125 * 25 / 50 = 0.390625 and X 50. The zero tests keep the divisions
            // defined.
            v.U = maxX != 0.0f ? uMax * x / maxX : 0.0f;
            v.V = maxY != 0.0f ? vMax * y / maxY : 0.0f;
            v.X = maxX != 0.0f ? x * imageWidth / maxX : x;
            v.Y = maxY != 0.0f ? y * imageHeight / maxY : y;
        }
    }
    UpdateSize();
}

void T3D_Sprite::SetTextureFile(std::string_view fileName, int32_t stage) {
    SetTexture(SetTextureSlotFile(fileName, stage, false), stage);
}

void T3D_Sprite::SetShader(std::string_view fileName, std::string_view passName, uint8_t stage) {
    const int32_t shader = Render->Shader_Load(fileName, stage);
    // A pass name and stage together identify one entry, so setting a pair again replaces its
    // shader and ShaderFor has a single match to find.
    for (T3D_PassShader& entry : Shaders) {
        if (entry.PassName == passName && entry.Stage == stage) {
            entry.Shader = shader;
            return;
        }
    }
    Shaders.push_back(T3D_PassShader{std::string(passName), shader, stage});
}

int32_t T3D_Sprite::ShaderFor(std::string_view passName, uint8_t stage) const {
    for (const T3D_PassShader& entry : Shaders)
        if (entry.PassName == passName && entry.Stage == stage)
            return entry.Shader;
    return -1;
}

void T3D_Sprite::SetState(StateMask mask, StateValue value) {
    SetStateBits(States, mask, value);
}

// ---- The sprite table ----

int32_t T3D_Render::Sprite_Add(float width, float height) {
    auto* sprite = new T3D_Sprite(width, height);
    sprite->Render = this;
    return Sprites.Add(sprite, "T3D_Render.Sprite_Add -> SPRITE TABLE FULL!");
}

T3D_Sprite* T3D_Render::Sprite_Get(int32_t index) const {
    return Sprites.Get(index);
}

void T3D_Render::Sprite_Delete(int32_t index) {
    // The sprite was allocated by Sprite_Add and the table holds a plain pointer, so removal and
    // delete belong together.
    delete Sprites.Remove(index);
}

void T3D_Render::DestroySprites() {
    // Going from the last index down, a removal cannot disturb the indices still to be visited.
    for (int32_t i = Sprites.Count() - 1; i >= 0; --i)
        delete Sprites.Remove(i);
}
