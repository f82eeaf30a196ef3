// Shaders: one vertex or pixel shader file held in memory for the renderer's lifetime, and its device
// shader. The files (names ending in "_VS.bin" and "_PS.bin") hold the text the device layer compiles.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "render/resource_tables.h"

#include <cstdint>
#include <string>
#include <string_view>

enum TShaderKind : uint8_t {
    SHADER_PIXEL = 0,
    SHADER_VERTEX = 1,
};

class T3D_Shader : public T3D_UniversalResource {
public:
    // Create: kind 1 vertex shader, 0 pixel shader; the code is always kept.
    T3D_Shader(T3D_Render* render, int32_t kind);
    // Destroy. The device shader must have been released.
    ~T3D_Shader() = default;

    // Reads the whole file into Code; a missing file ends the program.
    void Load(std::string_view path);
    // Creates the device shader from Code (again when force); queued when creation is deferred or the
    // caller is not the main thread.
    void CreateDeviceObject(bool force);
    void ReleaseDeviceObject(bool dropCode);

    uint8_t Kind = SHADER_PIXEL;
    std::string Code; // the whole file, FileSize bytes
    d3d9::IDirect3DVertexShader9* VertexShader = nullptr;
    d3d9::IDirect3DPixelShader9* PixelShader = nullptr;

private:
    friend class T3D_Render;
    void CreateNow(bool force);

    uint8_t ReleasedByReset = 0;
};
