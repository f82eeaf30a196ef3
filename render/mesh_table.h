// The mesh table as other subsystems reach it (the content database, the loaders of the screens): the
// operations of T3D_Render on its meshes as free functions, so that a caller needs neither the
// renderer's device headers nor the mesh object's. They forward to the members of the same names
// (render_device.h); the mesh object itself is render/mesh.h.
#pragma once

#include "engine/text.h"
#include "render/vertex_formats.h"

#include <cstdint>
#include <string>
#include <string_view>

class T3D_Render;
class T3D_Mesh;

// A new mesh of the vertex format (MESH_GRID .. MESH_PARTICLE, or MESH_FORMAT_UNDECIDED of mesh.h:
// decided by the file) in the first empty slot; an empty name becomes the slot number. flag 1 keeps the
// data in memory (every mesh of the game does). Returns the table index.
int32_t Mesh_Add(T3D_Render& render, int32_t format, std::string_view name, uint8_t flag);
// Loads geometry meshName of file (".D3D" block or ".DAE" geometry) into the mesh at index; flag is the
// tangent mode of a COLLADA import. Halts on an invalid index, an empty slot or a missing file.
void Mesh_Load(T3D_Render& render, int32_t index, std::string_view file, std::string_view meshName,
               uint8_t flag);
// nullptr for an index outside the table or an empty slot.
T3D_Mesh* Mesh_Get(T3D_Render& render, int32_t index);
// The first mesh of exactly that name, nullptr when none.
T3D_Mesh* Mesh_Find(T3D_Render& render, std::string_view name);
void Mesh_Delete(T3D_Render& render, int32_t index);
// Block names of a ".D3D" file, geometry names of a ".DAE" file.
void Mesh_FindNames(T3D_Render& render, std::string_view file, TStringArray& names);
// Texture names of a mesh of the file, by stage (".D3D") or one (".DAE").
void Mesh_FindTexture(T3D_Render& render, std::string_view file, std::string_view meshName,
                      TStringArray& textures);
void Mesh_FindFirstTexture(T3D_Render& render, std::string_view file, std::string_view meshName,
                           std::string& texture);
