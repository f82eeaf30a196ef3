// Fuzz target of the COLLADA importer: any text imports a geometry with its skin and an animation,
// lists names and finds a texture, or halts with a message; no read outside the document's arrays.
#include "render/collada.h"
#include "engine/system.h"
#include "render/vertex_formats.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string path = fuzz::WriteScratch("model.dae", data, size);
    // The first byte picks the format and the tangent mode, so every pass is reached.
    const uint8_t pick = size > 0 ? data[0] : 0;
    const int32_t formats[4] = {MESH_NORMALMAPPED, MESH_SKINNED, MESH_TREECOMA, MESH_GRASS};
    const int32_t format = formats[pick % 4];
    const uint8_t mode = static_cast<uint8_t>((pick / 4) % 6);
    try {
        TStringArray names;
        Find_Names_XML(path, names);
        names.push_back("Body");
        T3D_Skin skin;
        TWordArray indices;
        T3D_VertexArray vertices;
        for (const std::string& name : names) {
            Load_Geometry_XML(path, name, format, mode, &skin, indices, vertices);
            for (uint16_t index : indices)
                if (index >= vertices.size())
                    __builtin_trap();
            std::string texture;
            Find_Texture_XML(path, name, texture);
        }
        Load_Animation_XML(path, "clip", skin);
        for (const T3D_Bone& bone : skin.Bones)
            if (bone.Tracks.size() != skin.Animations.size() ||
                bone.Parent >= static_cast<int32_t>(skin.Bones.size()))
                __builtin_trap();
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
