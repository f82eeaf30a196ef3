// The sample meshes the generator writes into the run folder: their vertices are packed as the packing
// worked out wholly in long double packs them, so the stored files are byte for byte those of that
// arithmetic.
#include "tools/sample_meshes/sample_meshes.h"

#include "render/vertex_formats.h"
#include "tests/support/extended_packing.h"
#include "tools/writers/mesh_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

std::map<int32_t, int> vertexCounts;
int differing = 0;

void Compare(int32_t format, const T3D_InputVertex& vertex, const uint8_t* packed) {
    std::vector<uint8_t> expected(static_cast<size_t>(MeshFormatStride(format)));
    ConvertInputVertexExtended(format, vertex, expected.data());
    ++vertexCounts[format];
    if (std::memcmp(expected.data(), packed, expected.size()) != 0 && ++differing <= 5)
        ADD_FAILURE() << "a vertex of format " << format << " is packed otherwise";
}

TEST(SampleMeshes, EveryVertexIsPackedAsInExtendedPrecision) {
    vertexCounts.clear();
    differing = 0;
    MeshBlockVertexObserver = Compare;
    const std::vector<SampleMeshFile> files = SampleFiles();
    MeshBlockVertexObserver = nullptr;
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(differing, 0);
    // Every format the set uses was packed.
    for (int32_t format : {MESH_TEXTURED, MESH_NORMALMAPPED, MESH_SKINNED, MESH_TREECOMA, MESH_GRASS})
        EXPECT_GT(vertexCounts[format], 0) << "format " << format;
}

} // namespace
