/*
 * Turns what Direct3D 9 reports about the graphics adapters and their abilities into text for the
 * caller and the run log. Adapter names come from a temporary Direct3D object that is made and
 * released within one call, so listing them needs no renderer. Capability lines come from a
 * T3D_Render whose capability fields must already be filled, since nothing here probes the device.
 * Small lookup tables turn shader version codes and formats into text, and a value outside its
 * table adds no line.
 */
#include "render/adapter_list.h"

#include "engine/run_log.h"
#include "render/render_device.h"

#include <cstring>

using namespace d3d9;

namespace {

// A fixed-size text field of an identifier, up to its first zero byte.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte is still read within its array.
    return std::string(field, strnlen(field, N));
}

// The major version lies in the second-lowest byte and the minor in the lowest: 0xFFFE0300 is 3.0.
// A null return tells RenderCapabilityLines to leave the line out.
const char* VertexShaderLine(uint32_t version) {
    switch (version) {
    case 0xFFFE0100u:
        return " + Vertex 1.0";
    case 0xFFFE0200u:
        return " + Vertex 2.0";
    case 0xFFFE0300u:
        return " + Vertex 3.0";
    case 0xFFFE0400u:
        return " + Vertex 4.0";
    default:
        return nullptr;
    }
}

// Pixel codes carry 0xFFFF in the upper half where vertex codes carry 0xFFFE, so neither table
// recognises the other's values.
const char* PixelShaderLine(uint32_t version) {
    switch (version) {
    case 0xFFFF0100u:
        return " + Pixel 1.0";
    case 0xFFFF0101u:
        return " + Pixel 1.1";
    case 0xFFFF0102u:
        return " + Pixel 1.2";
    case 0xFFFF0103u:
        return " + Pixel 1.3";
    case 0xFFFF0104u:
        return " + Pixel 1.4";
    case 0xFFFF0200u:
        return " + Pixel 2.0";
    case 0xFFFF0300u:
        return " + Pixel 3.0";
    case 0xFFFF0400u:
        return " + Pixel 4.0";
    default:
        return nullptr;
    }
}

const char* FormatLine(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_G16R16:
        return " + G16R16";
    case D3DFMT_A16B16G16R16:
        return " + A16B16G16R16";
    case D3DFMT_R16F:
        return " + R16F";
    case D3DFMT_G16R16F:
        return " + G16R16F";
    case D3DFMT_A16B16G16R16F:
        return " + A16B16G16R16F";
    case D3DFMT_R32F:
        return " + R32F";
    case D3DFMT_G32R32F:
        return " + G32R32F";
    case D3DFMT_A32B32G32R32F:
        return " + A32B32G32R32F";
    case D3DFMT_DXT1:
        return " + DXT1";
    case D3DFMT_DXT3:
        return " + DXT3";
    case D3DFMT_DXT5:
        return " + DXT5";
    case D3DFMT_ATOC:
        return " + ATOC";
    case D3DFMT_A2M1:
        return " + A2M1";
    default:
        return nullptr;
    }
}

void AddFormats(std::vector<std::string>& lines, const std::vector<D3DFORMAT>& formats) {
    for (D3DFORMAT format : formats)
        if (const char* line = FormatLine(format))
            lines.emplace_back(line);
}

} // namespace

void ListVideoAdapters(std::vector<std::string>& list) {
    list.clear();
    IDirect3D9* direct3D = Direct3DCreate9(RenderSdkVersion);
    if (direct3D == nullptr)
        return;
    const UINT count = direct3D->GetAdapterCount();
    // Sized before the loop so that entry i belongs to adapter i, the number that the log lines
    // show too.
    list.resize(count);
    EngineLog("RENDER", "Render.AvailableVideoAdapter_GetList");
    EngineLog("RENDER", "D3D9.GetAdapterCount = " + std::to_string(count));
    for (UINT i = 0; i < count; ++i) {
        D3DADAPTER_IDENTIFIER9 identifier;
        direct3D->GetAdapterIdentifier(i, 0, &identifier);
        list[i] = FieldText(identifier.Description);
        const std::string prefix = "Adapter[" + std::to_string(i) + "].";
        EngineLog("RENDER", prefix + "Driver = " + FieldText(identifier.Driver));
        EngineLog("RENDER", prefix + "Description = " + list[i]);
        EngineLog("RENDER", prefix + "DeviceName = " + FieldText(identifier.DeviceName));
    }
    // The early return above has no object to release; once the object exists, control runs
    // through to here.
    direct3D->Release();
}

std::vector<std::string> RenderCapabilityLines(const T3D_Render& render) {
    const TRenderCapabilities& caps = render.Capabilities;
    // Headings go in even when nothing follows them, so one without " + " lines beneath it means
    // that no format known to FormatLine was reported.
    std::vector<std::string> lines{"Shaders supported:"};
    if (const char* line = VertexShaderLine(caps.VertexShaderVersion))
        lines.emplace_back(line);
    if (const char* line = PixelShaderLine(caps.PixelShaderVersion))
        lines.emplace_back(line);
    lines.push_back("Max anisotropy: " + std::to_string(render.MaxAnisotropy));
    lines.push_back("Max multisample samples: " + std::to_string(render.MaxMultiSample));
    lines.push_back("Max multisample quality: " + std::to_string(render.MultiSampleQuality));
    lines.emplace_back("Supported render-target formats:");
    AddFormats(lines, caps.RenderTargetFormats);
    lines.emplace_back("Supported compressed texture formats:");
    AddFormats(lines, caps.CompressedFormats);
    lines.emplace_back("Supported alpha-test filtering:");
    AddFormats(lines, caps.AlphaToCoverageFormats);
    return lines;
}

void LogRenderCapabilities(const T3D_Render& render) {
    EngineLog("RENDER", "Render.Create");
    for (const std::string& line : RenderCapabilityLines(render))
        EngineLog("", line, 1);
}
