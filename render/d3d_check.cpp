/*
 * Checks the results of Direct3D calls and stops the program when one keeps failing. The check
 * stores the result code and clears the failure count on success; the report then reads that
 * stored code, so it has to follow a failed check before another check overwrites it. Both work on
 * two globals, and the name lookups turn numbers into text for the log and the halt message.
 */
#include "render/d3d_check.h"

#include "engine/run_log.h"
#include "engine/system.h"
#include "platform/d3d9/d3d9_constants.h"
#include "platform/d3d9/d3d9_names.h"
#include "platform/d3d9/shader_log.h"
#include "platform/win32/sleep.h"

#include <array>

int32_t LastResult = 0;
int32_t FailureCount = 0;

namespace {

// Indexed by call identifier, so the order must follow TD3DCall; a new identifier needs its name
// at the same place.
const std::array<const char*, 33> CallNames = {
    "Unknown",
    "D3D.Present",
    "D3D.GetRenderTarget",
    "D3D.GetDepthStencilSurface",
    "D3D.GetRenderTargetData",
    "D3D.CreateVertexDeclaration",
    "D3D.CreateTexture",
    "D3D.CreateDepthStencilSurface",
    "D3D.CreateOffscreenPlainSurface",
    "D3D.CreatePixelShader",
    "D3D.CreateVertexShader",
    "D3D.CreateVertexBuffer",
    "D3D.CreateIndexBuffer",
    "D3D.SetPixelShaderConstantF",
    "D3D.SetVertexShaderConstantF",
    "D3D.SetVertexShader",
    "D3D.SetPixelShader",
    "D3D.SetVertexDeclaration",
    "D3D.SetRenderTarget",
    "D3D.SetDepthStencilSurface",
    "D3D.SetStreamSource",
    "D3D.SetIndices",
    "Texture.GetSurfaceLevel",
    "Texture.SetAutoGenFilterType",
    "Texture.LockRect",
    "Texture.UnlockRect",
    "D3D.UpdateSurface",
    "VertexBuffer.Lock",
    "VertexBuffer.Unlock",
    "IndexBuffer.Lock",
    "IndexBuffer.Unlock",
    "D3D.DrawIndexedPrimitive",
    "D3D.DrawIndexedPrimitiveUP",
};

} // namespace

bool CheckD3DResult(win32::HRESULT result) {
    LastResult = result;
    // D3DOK_NOAUTOGEN counts as success because the resource is created, just without generated
    // mipmaps.
    if (result == d3d9::D3D_OK || result == d3d9::D3DOK_NOAUTOGEN) {
        FailureCount = 0;
        return true;
    }
    return false;
}

void ReportD3DError(int32_t callId) {
    EngineLog("RENDER", D3DCallName(callId) + " = " + D3DResultName(LastResult));
    win32::Sleep(5);
    ++FailureCount;
    // The count is raised first, so ten failures in a row are tolerated and the eleventh halts.
    if (FailureCount > 10) {
        std::string message = D3DCallName(callId) + ": " + D3DResultName(LastResult) + " -> DIRECT3D ERROR!";
        // A shader that does not build names its files and the driver's log, not only the result.
        const bool shaderCall = callId == D3DCALL_CREATEVERTEXSHADER || callId == D3DCALL_CREATEPIXELSHADER ||
                                callId == D3DCALL_DRAWINDEXEDPRIMITIVE ||
                                callId == D3DCALL_DRAWINDEXEDPRIMITIVEUP;
        if (shaderCall && !d3d9::LastShaderFailure().empty())
            message += "\n" + d3d9::LastShaderFailure();
        FatalError(message);
    }
}

std::string D3DCallName(int32_t callId) {
    if (callId < 0 || callId >= static_cast<int32_t>(CallNames.size()))
        return CallNames[0];
    return CallNames[static_cast<size_t>(callId)];
}

std::string D3DResultName(win32::HRESULT result) {
    // The halt message names Direct3D's own failures; anything else is an unknown failure.
    std::string name = d3d9::ResultName(result);
    // rfind from position 0 tests for the prefix only, without searching the rest of the name.
    return name.rfind("D3DERR_", 0) == 0 ? name : "D3DERR_UNKNOWN";
}

void ResetD3DCheck() {
    LastResult = 0;
    FailureCount = 0;
}
