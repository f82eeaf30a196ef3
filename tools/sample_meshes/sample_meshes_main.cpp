// The sample mesh generator: writes every sample mesh file into the run folder given as the only argument
// and reads each back with the game's own reader; a file that does not read back fails the build.
#include "engine/file_utils.h"
#include "render/mesh_file.h"
#include "tools/sample_meshes/sample_meshes.h"
#include "tools/writers/mesh_writer.h"

#include <cstdio>
#include <string>

namespace {

// Reads every block of the written bytes back with the game's reader.
bool ReadsBack(const std::string& bytes, const SampleMeshFile& file) {
    size_t offset = 0;
    for (size_t i = 0; i < file.Blocks.size(); ++i) {
        TMeshFileBlock block;
        size_t next = 0;
        if (!ParseMeshFileBlock(bytes, offset, block, next) || block.Name != file.Blocks[i].Name ||
            block.VertexData != file.Blocks[i].VertexData || (next == 0) != (i + 1 == file.Blocks.size()))
            return false;
        offset = next;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_meshes <run folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    for (const SampleMeshFile& file : SampleFiles()) {
        const std::string path = root + file.Path;
        const std::string bytes = WriteMeshFile(file.Blocks);
        if (!ForceDirectories(ExtractFolderPart(path)) || !WriteFileAtomic(path, bytes)) {
            std::fprintf(stderr, "sample_meshes: cannot write %s\n", path.c_str());
            return 1;
        }
        std::string written;
        if (!ReadWholeFile(path, written) || !ReadsBack(written, file)) {
            std::fprintf(stderr, "sample_meshes: %s does not read back\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
