// Fuzz target of the ".D3D" mesh file reader: any bytes load a block, list names and textures, or halt
// with a message, never reading outside the file. The renderer runs on the recording device.
#include "render/mesh_file.h"
#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

std::shared_ptr<d3d9::RecordingSession>& Session() {
    static std::shared_ptr<d3d9::RecordingSession> session = d3d9::InstallRecordingBackend();
    return session;
}

T3D_Render* FuzzRender() {
    static T3D_Render* render = [] {
        Session();
        T3D_Render* r = T3D_Render::Create();
        static int window;
        r->InitDevice(reinterpret_cast<win32::HWND>(&window), 64, 64, false, 1, 0, d3d9::D3DFMT_D24S8);
        return r;
    }();
    return render;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    T3D_Render* render = FuzzRender();
    const std::string path = fuzz::WriteScratch("mesh.d3d", data, size);
    // The first block's name is the one most inputs carry; "Body" reaches later blocks.
    for (const char* name : {"Body", "HexPart_R01"}) {
        const int32_t index = render->Mesh_Add(MESH_FORMAT_UNDECIDED, "fuzz", 1);
        try {
            render->Mesh_Load(index, path, name, TANGENT_NONE);
        } catch (const fuzz::Halted&) {
            ErrorLog.clear();
        }
        render->Mesh_Delete(index);
    }
    TStringArray list;
    try {
        render->Mesh_FindNames(path, list);
        if (!list.empty())
            render->Mesh_FindTexture(path, list.back(), list);
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    Session()->TakeLog(); // the call log would grow with every input
    return 0;
}
