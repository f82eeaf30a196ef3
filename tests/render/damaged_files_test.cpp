// Damaged data files of the renderer's readers (shaders, meshes, textures), each emptied and cut to half
// its length: a file is either taken (what is left of it) or the program stops with a message that names
// the file.
#include "render/mesh.h"
#include "render/mesh_file.h"
#include "render/shaders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/mesh_writer.h"

#include <functional>

namespace {

class DamagedRenderFiles : public RenderFixture {};

struct Reader {
    const char* Kind;
    std::string File; // below the fixture's folder
    std::string Whole;
    // Takes the renderer as an argument because the test replaces it after every load.
    std::function<void(T3D_Render&, const std::string&)> Load;
};

// Each reader gets an empty file first and then the cut one at the same path. A load that returns
// normally passes; a halt passes only if its log holds the full path.
TEST_F(DamagedRenderFiles, AStopOverAnEmptyOrCutFileNamesIt) {
    T3D_VertexArray triangle(3, ZeroInputVertex());
    triangle[1].Position = {1, 0, 0};
    triangle[2].Position = {0, 1, 0};
    const std::string mesh = WriteMeshFile({MakeMeshBlock("Body", MESH_TEXTURED, triangle, {0, 1, 2})});
    const Reader readers[] = {
        {"pixel shader", "Shaders/DepthClear_PS.bin",
         "out vec4 Colour;\nvoid main() { Colour = vec4(1.0); }\n",
         [](T3D_Render& r, const std::string& path) { r.Shader_Load(path, SHADER_PIXEL); }},
        {"vertex shader", "Shaders/DepthClear_VS.bin",
         "layout(location = 0) in vec4 Position;\nvoid main() { gl_Position = Position; }\n",
         [](T3D_Render& r, const std::string& path) { r.Shader_Load(path, SHADER_VERTEX); }},
        {"mesh", "Models/House.D3D", mesh,
         [](T3D_Render& r, const std::string& path) {
             // The mesh is added first because Mesh_Load fills an existing index.
             r.Mesh_Load(r.Mesh_Add(MESH_TEXTURED, "m", 1), path, "Body", TANGENT_NONE);
         }},
        {"mesh names", "Models/Tower.D3D", mesh,
         [](T3D_Render& r, const std::string& path) {
             TStringArray names;
             r.Mesh_FindNames(path, names);
         }},
        {"TGA texture", "Textures/Ground.tga", WriteSolidTga(8, 8, 0x40),
         [](T3D_Render& r, const std::string& path) { r.Texture_Load(path); }},
        {"DDS texture", "Textures/Ground_d.DDS", WriteDds(8, 8, 2, d3d9::D3DFMT_DXT5),
         [](T3D_Render& r, const std::string& path) { r.Texture_Load(path); }},
    };
    for (const Reader& reader : readers)
        for (const bool empty : {true, false}) {
            SCOPED_TRACE(std::string(reader.Kind) + (empty ? " emptied" : " cut"));
            // Integer division rounds down, so 101 bytes would be cut to 50. The returned path
            // serves both the load and the search in the log.
            const std::string path = Dir.Write(
                reader.File, empty ? std::string() : reader.Whole.substr(0, reader.Whole.size() / 2));
            try {
                reader.Load(*Render, path);
            } catch (const HaltException& e) {
                EXPECT_NE(e.Log.find(path), std::string::npos) << e.Log;
            }
            // A halt leaves the load by an exception, perhaps with a resource half built. A new
            // renderer keeps that state, and anything already loaded under this path, out of the
            // next round.
            Render->Destroy();
            Render = T3D_Render::Create();
            // Static because the renderer outlives this loop body, and the handle made from the
            // address must stay valid until the fixture is done with it. Only a distinct address
            // that is not null is needed, so the value is never set.
            static int window;
            Render->InitDevice(reinterpret_cast<win32::HWND>(&window), 800, 600, false, 1, 0,
                               d3d9::D3DFMT_D24S8);
            ResetSystemModule();
        }
}

} // namespace
