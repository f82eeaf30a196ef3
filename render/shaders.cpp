/*
 * Keeps each shader file's bytes in memory so that its device shader can be built again after a
 * device reset without reading the disk. Shader_Load finds the file in the table or claims a slot,
 * fills Code, then asks for the device shader, which is built at once or queued with the renderer.
 * ReleaseShadersForReset and RestoreShadersAfterReset work as a pair through ReleasedByReset, so a
 * shader that had no device object before the reset gets none from the restore.
 */
#include "render/shaders.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "platform/d3d9/shader_log.h"
#include "render/d3d_check.h"
#include "render/render_device.h"

using namespace d3d9;

T3D_Shader::T3D_Shader(T3D_Render* render, int32_t kind)
    : T3D_UniversalResource(render, true), Kind(kind == SHADER_VERTEX ? SHADER_VERTEX : SHADER_PIXEL) {}

void T3D_Shader::Load(std::string_view path) {
    SetFile(path);
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("T3D_Shader.Load(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    // No device builds a shader of no code: the file is named here rather than by the device's refusal.
    if (bytes.empty())
        FatalError("T3D_Shader.Load(" + ResolvePath(path) + ") -> EMPTY FILE!");
    Code = std::move(bytes);
    // Counted from Code, since bytes has been moved from and its content is no longer defined.
    FileSize = static_cast<int32_t>(Code.size());
}

void T3D_Shader::CreateDeviceObject(bool force) {
    if (Render->CreationDeferred()) {
        Render->QueueCreation(DEFERRED_SHADER, FileSize, this);
        return;
    }
    CreateNow(force);
}

void T3D_Shader::CreateNow(bool force) {
    if (State == RESOURCE_CREATED) {
        // A second creation without force (a shader queued twice) keeps the shader it has.
        if (!force)
            return;
        // The code must survive this release, because the creation below reads it.
        ReleaseDeviceObject(false);
    }
    IDirect3DDevice9* device = Render->Device;
    const auto size = static_cast<UINT>(Code.size());
    // The device names the file in its report when the shader does not build.
    d3d9::SetShaderSourceName(Folder + FileName);
    if (Kind == SHADER_VERTEX) {
        GuardedD3DCall(D3DCALL_CREATEVERTEXSHADER, [&] {
            // Releasing inside the call means that a repeated run cannot overwrite a pointer that
            // still holds a shader.
            SafeRelease(VertexShader);
            return device->CreateVertexShader(Code.data(), size, &VertexShader);
        });
    } else {
        GuardedD3DCall(D3DCALL_CREATEPIXELSHADER, [&] {
            SafeRelease(PixelShader);
            return device->CreatePixelShader(Code.data(), size, &PixelShader);
        });
    }
    d3d9::SetShaderSourceName({});
    State = RESOURCE_CREATED;
}

void T3D_Shader::ReleaseDeviceObject(bool dropCode) {
    if (State == RESOURCE_CREATED) {
        SafeRelease(VertexShader);
        SafeRelease(PixelShader);
    }
    // Swapping with an empty string gives the memory back, where clear() could keep the capacity.
    // Nothing can be built from this object afterwards unless Load runs again.
    if (dropCode)
        std::string().swap(Code);
    State = RESOURCE_RELEASED;
}

// ---- Shader table ----

int32_t T3D_Render::Shader_Load(std::string_view path, int32_t kind) {
    std::string folder;
    std::string fileName;
    SplitResourcePath(path, folder, fileName);
    T3D_Shader* shader = nullptr;
    bool created = false;
    // Only the second lambda sets shader, so it stays null when the file is already in the table.
    // Such a file keeps the kind it was first loaded with; the kind asked for now is not compared.
    const int32_t slot = Shaders.FindOrClaim(
        [&](const T3D_Shader& s) { return s.IsFile(folder, fileName); },
        [&](int32_t index) {
            shader = new T3D_Shader(this, kind);
            shader->Index = index;
            shader->Folder = folder;
            shader->FileName = fileName;
            return shader;
        },
        "T3D_Render.Shader_Load(" + std::string(path) + ") -> SHADER TABLE FULL!", created);
    if (!created)
        return slot;
    shader->Load(path);
    shader->CreateDeviceObject(true);
    return slot;
}

// ---- Device reset and destruction ----

void T3D_Render::ReleaseShadersForReset() {
    const int32_t count = ShaderCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Shader* shader = Shaders.Get(i);
        if (shader && shader->State == RESOURCE_CREATED) {
            shader->ReleaseDeviceObject(false);
            shader->ReleasedByReset = 1;
        }
    }
}

void T3D_Render::RestoreShadersAfterReset() {
    const int32_t count = ShaderCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Shader* shader = Shaders.Get(i);
        if (shader && shader->ReleasedByReset) {
            shader->ReleasedByReset = 0;
            shader->CreateNow(true);
        }
    }
}

void T3D_Render::DestroyShaders() {
    const int32_t count = ShaderCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Shader* shader = Shaders.Take(i);
        if (shader) {
            // The destructor releases nothing, so the device shader has to go before the delete.
            shader->ReleaseDeviceObject(true);
            delete shader;
        }
    }
}
