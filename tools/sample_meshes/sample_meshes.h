// The sample meshes of the game's data set, written as ".D3D" files by the tests' mesh writer.
#pragma once

#include "render/mesh_file.h"

#include <string>
#include <vector>

// One mesh file of the sample set: its path below the run folder and its blocks.
struct SampleMeshFile {
    std::string Path;
    std::vector<TMeshFileBlock> Blocks;
};

// Every sample mesh file, as the generator writes it into the run folder.
std::vector<SampleMeshFile> SampleFiles();

// Helpers shared by the generators.
T3D_InputVertex SampleVertex(TVector3 position, TVector3 normal, TVector2 coord);
// Appends an axis-aligned box (24 vertices, 36 indices, normals outwards) to the arrays.
void AppendBox(T3D_VertexArray& vertices, TWordArray& indices, TVector3 low, TVector3 high);

// Appends the arena meshes: the hex grid of the battle field and copies of the ground and the buildings
// (already in files) in the arena folders.
void AppendArenaFiles(std::vector<SampleMeshFile>& files);
// Skinned weapons, the humanoid under every sample unit type's model name, the sample effect's mesh.
void AppendEquipmentFiles(std::vector<SampleMeshFile>& files);

// The skinned humanoid: ten bones and keyframed clips for three weapon prefixes.
SampleMeshFile HumanoidFile();
