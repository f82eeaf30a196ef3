/*
 * Loads shader files through the renderer and checks the table entry, the device shader made from
 * it and the log of device calls. Vertex and pixel shaders share one table, and a file already
 * loaded gives back its existing index. The code kept in each entry lets a device reset rebuild
 * the shaders under the same indices. Missing files, empty files and a full table end in a halt
 * whose message names the path.
 */
#include "render/shaders.h"

#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"

using namespace d3d9;

namespace {

// This text and PixelText differ in length, so the sizes in the device log also show which one was
// passed.
const std::string VertexText =
    "layout(location = 0) in vec4 Position;\nvoid main() { gl_Position = Position; }\n";
const std::string PixelText = "out vec4 Colour;\nvoid main() { Colour = vec4(1.0); }\n";

class Shaders : public RenderFixture {};

// Asks for the size with a null buffer first, then fetches that many bytes. It is a template
// because both shader interfaces offer GetFunction with the same signature.
template <typename Shader> std::string FunctionOf(Shader* shader) {
    UINT size = 0;
    shader->GetFunction(nullptr, &size);
    std::string code(size, '\0');
    shader->GetFunction(code.data(), &size);
    return code;
}

TEST_F(Shaders, LoadCreatesTheDeviceShaderFromTheWholeFile) {
    const int32_t vs = Render->Shader_Load(Dir.Write("Shaders/Sprite_VS.bin", VertexText), SHADER_VERTEX);
    const int32_t ps = Render->Shader_Load(Dir.Write("Shaders/Sprite_PS.bin", PixelText), SHADER_PIXEL);
    EXPECT_EQ(vs, 0);
    EXPECT_EQ(ps, 1);
    EXPECT_EQ(Render->ShaderCount(), 2);
    const T3D_Shader& vertex = *Render->Shaders.Get(vs);
    const T3D_Shader& pixel = *Render->Shaders.Get(ps);
    EXPECT_EQ(vertex.FileSize, static_cast<int32_t>(VertexText.size()));
    EXPECT_EQ(vertex.Code, VertexText);
    // An entry holds a device shader of its own kind only; the pointer of the other kind stays
    // null.
    EXPECT_EQ(vertex.PixelShader, nullptr);
    EXPECT_EQ(pixel.VertexShader, nullptr);
    EXPECT_EQ(FunctionOf(vertex.VertexShader), VertexText);
    EXPECT_EQ(FunctionOf(pixel.PixelShader), PixelText);
    // Compares the complete log, so an extra or reordered device call would fail here too.
    EXPECT_EQ(Session->TakeLog(),
              (std::vector<std::string>{
                  "CreateVertexShader " + std::to_string(VertexText.size()) + " -> VertexShader#1",
                  "CreatePixelShader " + std::to_string(PixelText.size()) + " -> PixelShader#1"}));
}

TEST_F(Shaders, SameFileInAnotherCaseIsTheSameShaderWhateverTheKind) {
    Dir.Write("Shaders/Water_PS.bin", PixelText);
    const int32_t first = Render->Shader_Load(Dir.Folder() + "Shaders\\Water_PS.bin", SHADER_PIXEL);
    // Letter case and slash direction both differ, yet the path finds the same entry. The kind is
    // not part of the lookup: asking for a vertex shader returns the pixel shader already loaded.
    EXPECT_EQ(Render->Shader_Load(Dir.Folder() + "SHADERS/water_ps.BIN", SHADER_VERTEX), first);
    EXPECT_EQ(Lines("CreatePixelShader").size(), 1u);
    EXPECT_TRUE(Lines("CreateVertexShader").empty());
}

TEST_F(Shaders, MissingOrEmptyFileIsFatalNamingIt) {
    const std::string path = Dir.Folder() + "None_VS.bin";
    EXPECT_HALT(Render->Shader_Load(path, SHADER_VERTEX), "T3D_Shader.Load(" + path + ") -> FILE NOT FOUND!");
    // An existing file of zero bytes gets a message of its own, different from that of a missing
    // file.
    const std::string empty = Dir.Write("Shaders/DepthClear_PS.bin", "");
    EXPECT_HALT(Render->Shader_Load(empty, SHADER_PIXEL), "T3D_Shader.Load(" + empty + ") -> EMPTY FILE!");
}

TEST_F(Shaders, ResetRecreatesEveryShaderFromItsKeptCode) {
    const int32_t vs = Render->Shader_Load(Dir.Write("A_VS.bin", VertexText), SHADER_VERTEX);
    Render->Shader_Load(Dir.Write("A_PS.bin", PixelText), SHADER_PIXEL);
    Session->LoseDevice(2);
    EXPECT_FALSE(Render->CheckDevice());
    // Drops the original creations, so what follows holds only the calls of the check that resets
    // the device.
    Session->TakeLog();
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Lines("CreateVertexShader"),
              std::vector<std::string>{"CreateVertexShader " + std::to_string(VertexText.size()) +
                                       " -> VertexShader#2"});
    EXPECT_EQ(Lines("CreatePixelShader").size(), 1u);
    EXPECT_EQ(Lines("Release VertexShader#1").size(), 1u);
    // The index from before the reset still works; only the device object behind it was replaced.
    EXPECT_EQ(FunctionOf(Render->Shaders.Get(vs)->VertexShader), VertexText);
}

TEST_F(Shaders, FullTableEndsTheProgramWithItsMessage) {
    // The names must differ, because a repeated path would return the old index and never fill the
    // table.
    for (int32_t i = 0; i < MaxShaders; ++i)
        Dir.Write("s" + std::to_string(i) + "_PS.bin", "x");
    Render->BeginDeferredLoading();
    for (int32_t i = 0; i < MaxShaders; ++i)
        ASSERT_EQ(Render->Shader_Load(Dir.Folder() + "s" + std::to_string(i) + "_PS.bin", SHADER_PIXEL), i);
    // The extra file does exist, so the halt can only come from the full table and not from a
    // missing file.
    const std::string path = Dir.Write("last_PS.bin", "x");
    EXPECT_HALT(Render->Shader_Load(path, SHADER_PIXEL),
                "T3D_Render.Shader_Load(" + path + ") -> SHADER TABLE FULL!");
    Render->EndDeferredLoading();
}

} // namespace
