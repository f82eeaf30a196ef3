// The arena meshes of the sample set: the battle field's hex grid in the interface folder, and copies of
// the ground and the two buildings in each arena folder. The arena culls clockwise faces of convex
// objects, so the copies are wound the other way round from the map's models.
#include "tools/sample_meshes/sample_meshes.h"

#include "render/vertex_formats.h"
#include "tools/writers/mesh_writer.h"

#include <cmath>
#include <numbers>

namespace {

// The cell centres of the battle field (columns -3..3, the rows on the field) in world space.
constexpr float CellStep = 2.05f;

bool OnField(int x, int y) {
    const int ax = std::abs(x);
    if (ax == 0)
        return y >= 1 && y <= 6;
    if (ax == 1)
        return y >= 1 && y <= 5;
    if (ax == 2)
        return y >= 2 && y <= 5;
    return y >= 2 && y <= 4;
}

TVector3 CellCentre(int x, int y) {
    const float o = (std::abs(x) % 2 == 1) ? 0.25f : -0.25f;
    return {(static_cast<float>(y) - 3.0f + o) * CellStep, 0.03f,
            static_cast<float>(x) * CellStep * std::cos(std::numbers::pi_v<float> / 6)};
}

// One hexagon per cell: a fan of six triangles whose texture coordinates lay the hexagon's bounding
// square over the whole texture, so that HEX_grid.DDS draws the outline of one cell.
TMeshFileBlock HexBattlefield() {
    const float radius = CellStep / (2.0f * std::cos(std::numbers::pi_v<float> / 6));
    T3D_VertexArray vertices;
    TWordArray indices;
    for (int x = -3; x <= 3; ++x) {
        for (int y = 1; y <= 6; ++y) {
            if (!OnField(x, y))
                continue;
            const TVector3 c = CellCentre(x, y);
            const auto base = static_cast<uint16_t>(vertices.size());
            vertices.push_back(SampleVertex(c, {0, 1, 0}, {0.5f, 0.5f}));
            for (int k = 0; k < 6; ++k) {
                const float angle =
                    std::numbers::pi_v<float> / 6 + static_cast<float>(k) * std::numbers::pi_v<float> / 3;
                const float dx = std::cos(angle), dz = std::sin(angle);
                vertices.push_back(SampleVertex({c.x + radius * dx, c.y, c.z + radius * dz}, {0, 1, 0},
                                                {0.5f + 0.5f * dx, 0.5f - 0.5f * dz}));
            }
            for (int k = 0; k < 6; ++k) {
                // Wound as the arena copies below: (v1 - v0) x (v2 - v0) points down.
                indices.push_back(base);
                indices.push_back(static_cast<uint16_t>(base + 1 + k));
                indices.push_back(static_cast<uint16_t>(base + 1 + (k + 1) % 6));
            }
        }
    }
    for (T3D_InputVertex& v : vertices) {
        v.Tangent = {1, 0, 0};
        v.Binormal = {0, 0, -1};
    }
    TMeshFileBlock block = MakeMeshBlock("HexBattlefield", MESH_NORMALMAPPED, vertices, indices);
    block.Textures = {{"HEX_grid.DDS", 0, 0}};
    return block;
}

SampleMeshFile Rewound(const SampleMeshFile& model, const std::string& path) {
    SampleMeshFile copy{path, model.Blocks};
    for (TMeshFileBlock& block : copy.Blocks)
        for (size_t i = 0; i + 2 < block.Indices.size(); i += 3)
            std::swap(block.Indices[i + 1], block.Indices[i + 2]);
    return copy;
}

} // namespace

void AppendArenaFiles(std::vector<SampleMeshFile>& files) {
    files.push_back({"Interface/Common/HexBattlefield6x7.d3d", {HexBattlefield()}});
    const std::vector<SampleMeshFile> models = files;
    for (const SampleMeshFile& model : models) {
        std::string name;
        if (model.Path == "Models/Ground.D3D")
            name = "Ground.D3D";
        else if (model.Path == "Models/Buildings/House.D3D")
            name = "House.D3D";
        else if (model.Path == "Models/Buildings/Tower.D3D")
            name = "Tower.D3D";
        else
            continue;
        for (const char* folder : {"Arenas/Plain/", "Arenas/Castle/"})
            files.push_back(Rewound(model, folder + name));
        // The story event scene stands its speakers on a patch of the ground, the camp its member.
        if (name == "Ground.D3D")
            for (const char* folder : {"Arenas/Event/", "Arenas/Tent/"})
                files.push_back(Rewound(model, folder + name));
    }
}
