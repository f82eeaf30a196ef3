// Meshes: the import of a generated COLLADA grid of 50,176 vertices (223 x 223 quads, 298,374 corners
// before the weld), the weld alone on the same corners, the load of the same model from a ".D3D" file
// through the mesh table on the recording device, and the packing of 100,000 vertices into the terrain's
// format (a normal, eight texture coordinates and three weights each; the scenario load packs every
// terrain block so) and into the normal-mapped format.
#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/collada.h"
#include "render/d3d_check.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/vertex_formats.h"
#include "tools/writers/collada_files.h"
#include "tools/writers/mesh_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Measures four pieces of mesh work on data generated in the run. The grid is written as COLLADA
// text into a temporary folder; the import benchmark reads it in its timed loop, while the load
// benchmark imports it once untimed, saves the result as a mesh file and times the loading of
// that. The weld and packing benchmarks stay in memory and build their input before the loop. The
// load benchmark deletes the shared folder at its end, so each benchmark that needs the grid file
// writes it anew.
constexpr int Quads = 223;

std::string BenchFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_mesh_bench";
    // Creating a folder that already exists does nothing, so each caller may ask for the path,
    // even after an earlier benchmark has removed the folder.
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string WriteGridDae() {
    const std::string path = BenchFolder() + "/grid.dae";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone opens the returned path.
    std::ofstream(path, std::ios::binary) << WriteDae(GridDae("Grid", Quads, Quads));
    return path;
}

void BM_ImportColladaWithWeld(benchmark::State& state) {
    const std::string path = WriteGridDae();
    TWordArray indices;
    T3D_VertexArray vertices;
    for (auto _ : state) {
        Load_Geometry_XML(path, "Grid", MESH_TEXTURED, TANGENT_NONE, nullptr, indices, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    // Shows whether the weld did its work: 223 quads a side have 224 points a side, and 224 x 224
    // = 50,176.
    state.counters["vertices"] = static_cast<double>(vertices.size());
}

// The corners of the grid as the importer builds them before the weld.
void GridCorners(T3D_VertexArray& vertices, std::vector<TWeldKey>& keys, std::vector<uint32_t>& indices) {
    // The values depend on x and z alone, so neighbouring quads produce identical copies of a
    // shared corner, which is what lets the weld join them. The second texture coordinate runs
    // backwards, from 1 at z = 0 to 0 at z = 223.
    auto corner = [](int x, int z) {
        T3D_InputVertex v = ZeroInputVertex();
        v.Position = {static_cast<float>(x), 0, static_cast<float>(z)};
        v.Normal = {0, 1, 0};
        v.TexCoord0 = {static_cast<float>(x) / Quads, 1.0f - static_cast<float>(z) / Quads};
        return v;
    };
    for (int z = 0; z < Quads; ++z) {
        for (int x = 0; x < Quads; ++x) {
            const T3D_InputVertex a = corner(x, z), b = corner(x + 1, z), c = corner(x, z + 1),
                                  e = corner(x + 1, z + 1);
            // Both triangles share the diagonal from b to c and wind the same way, so their faces
            // point up along Y like the corners' normal.
            for (const auto& t : {std::array{a, c, b}, std::array{b, c, e}}) {
                // Read before the insert, so corner k of this triangle lies at base + k. The first
                // quad's triangles have bases 0 and 3, and the indices simply count upwards until
                // the weld.
                const auto base = static_cast<uint32_t>(vertices.size());
                vertices.insert(vertices.end(), t.begin(), t.end());
                for (uint32_t k = 0; k < 3; ++k) {
                    indices.push_back(base + k);
                    // The key starts with the corner itself, followed by the other two in winding
                    // order: for k = 1 it is t[1], t[2], t[0]. One key per vertex keeps the two
                    // lists parallel.
                    keys.push_back(WeldKey(t[k], t[(k + 1) % 3], t[(k + 2) % 3]));
                }
            }
        }
    }
}

void BM_WeldOnly(benchmark::State& state) {
    T3D_VertexArray vertices;
    std::vector<TWeldKey> keys;
    std::vector<uint32_t> indices;
    GridCorners(vertices, keys, indices);
    for (auto _ : state) {
        // Each iteration welds fresh copies, so that it starts from the full list of corners and
        // not from an earlier result. The copying stays outside the measured time.
        state.PauseTiming();
        T3D_VertexArray v = vertices;
        std::vector<TWeldKey> k = keys;
        std::vector<uint32_t> i = indices;
        state.ResumeTiming();
        WeldVertices(v, k, i);
        benchmark::DoNotOptimize(v.data());
    }
    // Counted on the untouched source list, so it gives the corners before the weld: 223 x 223 x 6
    // = 298,374.
    state.counters["corners"] = static_cast<double>(vertices.size());
}

void BM_LoadMeshFile(benchmark::State& state) {
    TWordArray indices;
    T3D_VertexArray vertices;
    Load_Geometry_XML(WriteGridDae(), "Grid", MESH_TEXTURED, TANGENT_NONE, nullptr, indices, vertices);
    const std::string path = BenchFolder() + "/grid.d3d";
    std::ofstream(path, std::ios::binary)
        << WriteMeshFile({MakeMeshBlock("Grid", MESH_TEXTURED, vertices, indices)});

    win32::SetSleepWaits(false);
    // Installed before the renderer is created and removed after it is destroyed, so the backend
    // is in place for the renderer's whole life.
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    // Its address serves as a distinct, non-null window handle. No real window stands behind it,
    // so it must not reach a call that needs one.
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
    for (auto _ : state) {
        const int32_t index = render->Mesh_Add(MESH_TEXTURED, "grid", 1);
        render->Mesh_Load(index, path, "Grid", TANGENT_NONE);
        // Deleting the mesh and taking the log are not part of a load. Doing both each time keeps
        // meshes and recorded calls from piling up over the iterations.
        state.PauseTiming();
        render->Mesh_Delete(index);
        session->TakeLog();
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
    render->Destroy();
    d3d9::UninstallRecordingBackend();
    std::filesystem::remove_all(BenchFolder());
}

} // namespace

namespace {

// Vertices as the terrain blocks make them: varied normals, texture coordinates and weights.
T3D_VertexArray PackingVertices(int count) {
    T3D_VertexArray vertices(static_cast<size_t>(count), ZeroInputVertex());
    for (int i = 0; i < count; ++i) {
        T3D_InputVertex& v = vertices[static_cast<size_t>(i)];
        // Runs from 0 to just under 100 for the 100,000 vertices, which takes the sines below
        // through many periods.
        const float a = static_cast<float>(i) * 0.001f;
        v.Position = {a, std::sin(a) * 20.0f, a * 0.5f};
        // Not of unit length: Y is fixed at 1, so the length lies between 1 and about 1.73 and is
        // never zero.
        v.Normal = {std::sin(a), 1.0f, std::cos(a * 3.0f)};
        v.Tangent = {1.0f, std::sin(a * 7.0f), 0.0f};
        v.Binormal = {0.0f, std::cos(a * 5.0f), 1.0f};
        v.TexCoord0 = {a * 0.25f, a * 0.125f};
        v.TexCoord1 = {std::fmod(a, 1.0f), std::fmod(a * 3.0f, 1.0f)};
        v.TexCoord2 = {0.5f * std::sin(a), 0.5f * std::cos(a)};
        v.TexCoord3 = {std::fmod(a * 11.0f, 1.0f), 0.25f};
        // The first two weights range from 0 up to 50 and the third stays below 1, so they do not
        // add up to 1.
        v.BoneWeights[0] = std::fmod(a * 13.0f, 50.0f);
        v.BoneWeights[1] = std::fmod(a * 17.0f, 50.0f);
        v.BoneWeights[2] = std::fmod(a, 1.0f);
        v.Color = 0xFF808080u;
    }
    return vertices;
}

void BM_PackVertices(benchmark::State& state) {
    const int32_t format = static_cast<int32_t>(state.range(0));
    const T3D_VertexArray vertices = PackingVertices(100000);
    // Holds exactly one stride per vertex, and vertex i is packed at i times the stride. The
    // buffer is allocated once, outside the timing.
    std::vector<uint8_t> out(vertices.size() * static_cast<size_t>(MeshFormatStride(format)));
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i)
            ConvertInputVertex(format, vertices[i],
                               out.data() + i * static_cast<size_t>(MeshFormatStride(format)));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
}
} // namespace

// The argument is the target format, which the benchmark reads back through range(0).
BENCHMARK(BM_PackVertices)->Arg(MESH_LANDSKAPE)->Arg(MESH_NORMALMAPPED)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ImportColladaWithWeld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshFile)->Unit(benchmark::kMillisecond);
