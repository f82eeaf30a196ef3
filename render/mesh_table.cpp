// The renderer's mesh table: adding, finding, deleting and loading meshes, the file finders, and the
// meshes' part in a device reset and in the renderer's destruction.
#include "render/mesh_table.h"
#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/collada.h"
#include "render/mesh.h"
#include "render/mesh_file.h"
#include "render/render_device.h"

// Keeps the renderer's meshes in a table of slots, where callers hold a slot index and get the
// object back through it. Adding builds the mesh inside the table's callback, because the slot
// number is needed for its Index and for the name of an unnamed mesh. A slot may be empty, so
// loops run to the table's Count and test each pointer, while MeshCount follows the live meshes
// only. Loading is left to the mesh itself, and the file finders choose a reader by extension.
// Around a device reset, ReleaseMeshesForReset must run before RestoreMeshesAfterReset, which
// relies on the marks the first one leaves.
int32_t T3D_Render::Mesh_Add(int32_t format, std::string_view name, uint8_t flag) {
    const int32_t index = _r_Meshes.AddMade(
        [&](int32_t slot) {
            auto* mesh =
                new T3D_Mesh(this, name.empty() ? IntToText(slot) : std::string(name), format, flag != 0);
            mesh->Index = slot;
            return mesh;
        },
        "T3D_Render.Mesh_Add -> MESH TABLE FULL!");
    MeshCount += 1;
    return index;
}

// Linear search in slot order with a case-sensitive compare, so of two meshes with the same name
// the one in the lower slot is returned.
T3D_Mesh* T3D_Render::Mesh_Find(std::string_view name) {
    const int32_t count = _r_Meshes.Count();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Mesh* mesh = _r_Meshes.Get(i);
        if (mesh && mesh->Name == name)
            return mesh;
    }
    return nullptr;
}

T3D_Mesh* T3D_Render::Mesh_Get(int32_t index) {
    return _r_Meshes.Get(index);
}

// Pointers obtained earlier from Mesh_Get or Mesh_Find dangle after this call. An empty slot
// returns early, which keeps MeshCount from being lowered twice for one mesh.
void T3D_Render::Mesh_Delete(int32_t index) {
    T3D_Mesh* mesh = _r_Meshes.Remove(index);
    if (!mesh)
        return;
    // Has to come before the delete, while the pointer still refers to a living mesh.
    ForgetQueued(mesh);
    delete mesh;
    MeshCount -= 1;
}

void T3D_Render::Mesh_Load(int32_t index, std::string_view file, std::string_view meshName, uint8_t flag) {
    if (index < 0 || index >= _r_Meshes.Count())
        FatalError("T3D_Render.Mesh_Load(" + IntToText(index) + "," + std::string(file) + "," +
                   std::string(meshName) + ") -> INVALID INDEX!");
    // An index within the table can still name an empty slot, hence a second check with its own
    // message.
    T3D_Mesh* mesh = _r_Meshes.Get(index);
    if (!mesh)
        FatalError("T3D_Render._r_Meshes[" + IntToText(index) + "]=NIL -> INVALID POINTER!");
    mesh->Load(file, meshName, flag);
}

void T3D_Render::Mesh_FindNames(std::string_view file, TStringArray& names) {
    const std::string ext = ExtractExtUpper(file);
    if (ext == "DAE")
        Find_Names_XML(file, names);
    else if (ext == "D3D")
        MeshFile_FindNames(file, names);
}

// A DAE file replaces the list with exactly one entry, which may be an empty string. With any
// other extension than DAE or D3D the caller's list stays as it was.
void T3D_Render::Mesh_FindTexture(std::string_view file, std::string_view meshName, TStringArray& textures) {
    const std::string ext = ExtractExtUpper(file);
    if (ext == "DAE") {
        std::string texture;
        Find_Texture_XML(file, meshName, texture);
        textures = {texture};
    } else if (ext == "D3D") {
        MeshFile_FindTexture(file, meshName, textures);
    }
}

void T3D_Render::Mesh_FindFirstTexture(std::string_view file, std::string_view meshName,
                                       std::string& texture) {
    // Starts from an empty local list, so an unknown extension or mesh name gives an empty string
    // and not a leftover of the caller's.
    TStringArray textures;
    Mesh_FindTexture(file, meshName, textures);
    texture = textures.empty() ? std::string() : textures.front();
}

// ---- Device reset and destruction ----

void T3D_Render::ReleaseMeshesForReset() {
    const int32_t count = _r_Meshes.Count();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Mesh* mesh = _r_Meshes.Get(i);
        if (mesh && mesh->State == RESOURCE_CREATED) {
            mesh->ReleaseBuffers();
            // Marks only meshes whose buffers were dropped here; those in another state are passed
            // over by the restore too.
            mesh->ReleasedByReset = 1;
        }
    }
}

void T3D_Render::RestoreMeshesAfterReset() {
    const int32_t count = _r_Meshes.Count();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Mesh* mesh = _r_Meshes.Get(i);
        if (mesh && mesh->ReleasedByReset) {
            // Cleared before the rebuild, so a later restore without a new release does not
            // rebuild the mesh again.
            mesh->ReleasedByReset = 0;
            mesh->UpdateNow(true);
        }
    }
}

void T3D_Render::DestroyMeshes() {
    for (int32_t i = _r_Meshes.Count() - 1; i >= 0; --i) {
        if (T3D_Mesh* mesh = _r_Meshes.Remove(i)) {
            delete mesh;
            MeshCount -= 1;
        }
    }
}

// ---- Free forms (mesh_table.h) ----

int32_t Mesh_Add(T3D_Render& render, int32_t format, std::string_view name, uint8_t flag) {
    return render.Mesh_Add(format, name, flag);
}

void Mesh_Load(T3D_Render& render, int32_t index, std::string_view file, std::string_view meshName,
               uint8_t flag) {
    render.Mesh_Load(index, file, meshName, flag);
}

T3D_Mesh* Mesh_Get(T3D_Render& render, int32_t index) {
    return render.Mesh_Get(index);
}

T3D_Mesh* Mesh_Find(T3D_Render& render, std::string_view name) {
    return render.Mesh_Find(name);
}

void Mesh_Delete(T3D_Render& render, int32_t index) {
    render.Mesh_Delete(index);
}

void Mesh_FindNames(T3D_Render& render, std::string_view file, TStringArray& names) {
    render.Mesh_FindNames(file, names);
}

void Mesh_FindTexture(T3D_Render& render, std::string_view file, std::string_view meshName,
                      TStringArray& textures) {
    render.Mesh_FindTexture(file, meshName, textures);
}

void Mesh_FindFirstTexture(T3D_Render& render, std::string_view file, std::string_view meshName,
                           std::string& texture) {
    render.Mesh_FindFirstTexture(file, meshName, texture);
}
