/*
 * Checks the functions that set up the game's sprites, meshes, GUI quads, fonts and main renderer
 * by calling them and then reading the objects they leave in the renderer. Most tests write small
 * pictures, meshes or font sheets into the temporary folder, call one creating function and look
 * up the result by the index it returned. Results also land in globals such as MapGuiQuad, UIFonts
 * and MainRender, so the fixtures reset these between tests. The StartRender tests stand apart:
 * they install the recording back end themselves and let the tested function make the device.
 */
#include "render/render_glue.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "platform/win32/sleep.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tools/writers/font_files.h"
#include "tools/writers/image_files.h"
#include "tools/writers/mesh_writer.h"

#include <set>
#include <string>
#include <thread>

using namespace d3d9;

namespace {

class RenderGlueTest : public MainRenderFixture {
protected:
    // Gives a reference into the renderer, not a copy. Tests hold such references while further
    // sprites are made, so they rely on a sprite keeping its address when another is added.
    T3D_Sprite& Sprite(int32_t index) {
        T3D_Sprite* sprite = Render->Sprite_Get(index);
        EXPECT_NE(sprite, nullptr);
        return *sprite;
    }
    // The lower-case file name (without folder) of a shader or texture.
    std::string ShaderFile(int32_t shader) { return Render->Shaders.Get(shader)->FileName; }
    // An index without a texture gives "(none)", so a failed comparison prints a readable name
    // instead of reading through null.
    std::string TextureFile(int32_t texture) {
        const T3D_Texture* t = Render->Textures.Get(texture);
        return t ? t->FileName : std::string("(none)");
    }
};

// Masked bits of a render-state record.
uint64_t Bits(const TRenderState& state, uint64_t mask) {
    // A field that was never set would also read as 0 and pass a comparison with 0. Requiring its
    // mask bits first tells "set to 0" from "not set".
    EXPECT_EQ(state.Mask & mask, mask) << "field " << mask << " not defined";
    return state.Value & mask;
}

// Runs both ways of making a shader sprite, one writing the index through a reference and one
// returning it, and holds both results to the same shaders and states.
TEST_F(RenderGlueTest, ShaderSpriteBlendsWithTheSpriteShadersOfTheGuiPass) {
    GuiPassName = "GUI";
    int32_t made = -1;
    CreateShaderSprite(made);
    const int32_t index = NewShaderSprite();
    EXPECT_NE(made, index);
    for (int32_t sprite : {made, index}) {
        const T3D_Sprite& s = Sprite(sprite);
        EXPECT_EQ(ShaderFile(s.ShaderFor("GUI", SHADER_VERTEX)), "sprite_vs.bin");
        EXPECT_EQ(ShaderFile(s.ShaderFor("GUI", SHADER_PIXEL)), "sprite_ps.bin");
        EXPECT_EQ(Render->Shaders.Get(s.ShaderFor("GUI", SHADER_VERTEX))->Kind, SHADER_VERTEX);
        const struct {
            uint64_t Mask;
            uint64_t Value;
        } fields[] = {{0x300, 0},
                      {0xE000000, 0x2000000},
                      {0xC0000000, 0x80000000},
                      {0x30000000, 0x20000000},
                      {0xC, 0x4}};
        // Each value is compared in place, without shifting: the field 0xE000000 covers bits 25 to
        // 27, so 0x2000000 there is the field value 1.
        for (const auto& field : fields)
            EXPECT_EQ(Bits(s.States, field.Mask), field.Value) << "mask " << field.Mask;
        // The five masks together make 0xFE00030C. Equality, not a bit test, also fails when the
        // sprite defines a state outside these fields, which would then override more than
        // intended.
        EXPECT_EQ(s.States.Mask, 0x300u | 0xE000000u | 0xC0000000u | 0x30000000u | 0xCu);
    }
}

// Pic exists only as TGA and Icon only as DDS, so the texture name that comes back shows which
// step of the search found the file.
TEST_F(RenderGlueTest, ImageSpriteFindsItsFileOrFallsBack) {
    Dir.Write("Interface/Pic.tga", WriteSolidTga(8, 4, 0x80));
    Dir.Write("Interface/Icon.dds", WriteDds(4, 4, 1, 0x31545844)); // DXT1
    Dir.Write("Mods.v2/Banner.TGA", WriteSolidTga(2, 2, 0x80));
    const std::string root = Dir.Folder();
    const std::string folder = root + "Interface\\";
    struct Case {
        const char* Name;
        std::string File;
        std::string Shown; // file name in lower case
    };
    const Case cases[] = {
        {"no extension gets .TGA", folder + "Pic", "pic.tga"},
        {"existing file", folder + "pic.TGA", "pic.tga"},
        {"missing TGA is looked for as DDS", folder + "Icon.tga", "icon.dds"},
        {"missing DDS is looked for as TGA", folder + "Pic.dds", "pic.tga"},
        {"missing other is looked for as TGA", folder + "Pic.png", "pic.tga"},
        {"neither: the stand-in picture", folder + "Icon.png", "unknown.tga"},
        {"no file at all", folder + "Nothing", "unknown.tga"},
        {"a point in a folder name is no extension", root + "Mods.v2\\Banner", "banner.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t index = NewImageSprite(c.File, 1);
        const T3D_Sprite& sprite = Sprite(index);
        // Has to stop the test on failure, since the lines below index the first slot.
        ASSERT_EQ(sprite.Textures.size(), 1u);
        EXPECT_EQ(TextureFile(sprite.MainTexture), c.Shown);
        EXPECT_EQ(sprite.Textures[0].Stage, 0);
        EXPECT_EQ(sprite.Textures[0].Clamp, 1);
        EXPECT_EQ(ShaderFile(sprite.ShaderFor("GUI", SHADER_PIXEL)), "sprite_ps.bin");
    }
}

TEST_F(RenderGlueTest, ImageSpriteTakesTheImageSizeAndTheSlotFlag) {
    Dir.Write("Interface/Pic.tga", WriteSolidTga(8, 4, 0x80));
    // The second argument ends up as the clamp flag of the sprite's texture slot, 0 here and 1 for
    // the sprite below.
    const T3D_Sprite& wrapped = Sprite(NewImageSprite(InterfacePath + "Pic.tga", 0));
    EXPECT_EQ(wrapped.Textures[0].Clamp, 0);
    EXPECT_FLOAT_EQ(wrapped.Width, 8.0f);
    EXPECT_FLOAT_EQ(wrapped.Height, 4.0f);
    const T3D_Sprite& clamped = Sprite(NewImageSprite(InterfacePath + "Pic.tga", 1));
    EXPECT_EQ(clamped.Textures[0].Clamp, 1);
    // Clamping belongs to the sprite's slot and not to the texture. That is why two sprites with
    // different flags can share one texture, and why loading the file again must not make a second
    // one.
    EXPECT_EQ(clamped.MainTexture, wrapped.MainTexture); // one texture for one file
}

// Device objects are put off when a sprite is made away from the main thread. The test looks at
// the sprite in between, then empties the queue on its own thread and expects the objects to be
// there.
TEST_F(RenderGlueTest, ImageSpriteOnALoadingThreadLeavesTheDeviceWorkToTheMainThread) {
    Dir.Write("Interface/Pic.tga", WriteSolidTga(8, 4, 0x80));
    int32_t index = -1;
    std::thread loader([&] { index = NewImageSprite(InterfacePath + "Pic", 1); });
    // Joining before index is read makes the thread's write visible here and leaves no second
    // thread touching the renderer during the checks.
    loader.join();
    const T3D_Sprite& sprite = Sprite(index);
    const T3D_Texture& texture = *Render->Textures.Get(sprite.MainTexture);
    EXPECT_EQ(texture.Texture, nullptr);
    EXPECT_FALSE(Render->IsDeferredQueueEmpty());
    EXPECT_FLOAT_EQ(sprite.Width, 8.0f); // the image's size is known before the device texture exists

    // One call may leave work behind, so the loop asks the queue itself and not a call count
    // whether everything is done.
    while (!Render->IsDeferredQueueEmpty())
        Render->ProcessDeferred(10000000);
    EXPECT_NE(texture.Texture, nullptr);
    EXPECT_NE(Render->Shaders.Get(sprite.ShaderFor("GUI", SHADER_VERTEX))->VertexShader, nullptr);
}

// Compares a clone with its source member by member, then changes the clone to show that nothing
// in the source moves with it.
TEST_F(RenderGlueTest, CloneCopiesTheSpriteAndStaysApart) {
    Dir.Write("Interface/Pic.tga", WriteSolidTga(8, 4, 0x80));
    const int32_t source = NewImageSprite(InterfacePath + "Pic.tga", 1);
    T3D_Sprite& original = Sprite(source);
    // The extra quad and the second texture set the source apart from a newly made image sprite. A
    // clone that merely loaded the picture again would have one texture and fail the slot count
    // below.
    original.AddQuad(200, 3, 3, 10, 10, 0, 0, 1, 1);
    original.SetTextureSlot(Render->Texture_Load(InterfacePath + "Unknown.tga"), 1, true);
    original.UpdateSize();

    const int32_t copyIndex = CloneSprite(source);
    ASSERT_NE(copyIndex, source);
    T3D_Sprite& copy = Sprite(copyIndex);
    EXPECT_EQ(copy.States, original.States);
    EXPECT_EQ(copy.Indices, original.Indices);
    ASSERT_EQ(copy.Vertices.size(), original.Vertices.size());
    // The clone needs a draw array of its own with one entry per vertex, so its size is held
    // against the source's Vertices.
    EXPECT_EQ(copy.DrawVertices.size(), original.Vertices.size());
    for (size_t i = 0; i < copy.Vertices.size(); ++i) {
        EXPECT_EQ(copy.Vertices[i].X, original.Vertices[i].X);
        EXPECT_EQ(copy.Vertices[i].V, original.Vertices[i].V);
        EXPECT_EQ(copy.Vertices[i].Color, original.Vertices[i].Color);
    }
    EXPECT_EQ(copy.Width, original.Width);
    EXPECT_EQ(copy.Height, original.Height);
    ASSERT_EQ(copy.Textures.size(), 2u);
    EXPECT_EQ(copy.Textures[1].Texture, original.Textures[1].Texture);
    EXPECT_EQ(copy.Textures[1].Clamp, 1);
    EXPECT_EQ(copy.MainTexture, original.MainTexture);
    EXPECT_EQ(copy.Shaders.size(), original.Shaders.size());
    EXPECT_EQ(copy.ShaderFor("GUI", SHADER_VERTEX), original.ShaderFor("GUI", SHADER_VERTEX));
    EXPECT_EQ(copy.Render, Render);

    // Only the copy is changed from here on. If the two shared vertices or states, the source
    // would show the new size or filter: vertex 2 must still lie at 8, the width of the picture,
    // and the 0x300 field must still be 0.
    copy.SetSize(0, 50, 60);
    copy.SetState(StateMask{RenderStateField::Filter(0)},
                  StateValue{FieldValue(TTextureFilter::Anisotropic)});
    EXPECT_FLOAT_EQ(original.Vertices[2].X, 8.0f);
    EXPECT_EQ(Bits(original.States, 0x300), 0u);

    // An index that names no sprite gives -1, whether it is too large or negative.
    EXPECT_EQ(CloneSprite(12345), -1);
    EXPECT_EQ(CloneSprite(-1), -1);
}

// Lays the points out in a zigzag one unit apart, y switching between 0 and 1. Triangle(5, 4)
// gives (5,0), (6,1), (7,0) and (8,1), which the indices 0 1 2 and 1 3 2 join into two triangles.
T3D_VertexArray Triangle(float x, int32_t count = 3) {
    T3D_VertexArray vertices(static_cast<size_t>(count), ZeroInputVertex());
    for (int32_t i = 0; i < count; ++i)
        vertices[static_cast<size_t>(i)].Position = {x + static_cast<float>(i), static_cast<float>(i % 2), 0};
    return vertices;
}

// The two meshes differ in vertex count, 3 against 4, because the name alone cannot tell which one
// was read once the caller gives a name of its own.
TEST_F(RenderGlueTest, MeshFileLoadsTheFirstOrTheNamedMesh) {
    const std::string file =
        Dir.Write("Models/Hut.D3D",
                  WriteMeshFile({MakeMeshBlock("Walls", MESH_TEXTURED, Triangle(0, 3), {0, 1, 2}),
                                 MakeMeshBlock("Roof", MESH_TEXTURED, Triangle(5, 4), {0, 1, 2, 1, 3, 2})}));
    struct Case {
        const char* Name;
        std::string MeshName;
        std::string Given;
        std::string ExpectedName;
        int32_t Vertices;
    };
    // An empty mesh name picks the first mesh of the file, and an empty given name keeps the name
    // stored there. In the last case the name is "Hut" but the 3 vertices show that "Walls" was
    // read.
    const Case cases[] = {
        {"first mesh under its own name", "", "", "Walls", 3},
        {"named mesh", "Roof", "", "Roof", 4},
        {"named mesh under a given name", "Roof", "HutRoof", "HutRoof", 4},
        {"first mesh under a given name", "", "Hut", "Hut", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t index = LoadMeshFile(MESH_TEXTURED, file, c.MeshName, c.Given);
        T3D_Mesh* mesh = Render->Mesh_Get(index);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Name, c.ExpectedName);
        EXPECT_EQ(mesh->Format, MESH_TEXTURED);
        EXPECT_EQ(mesh->VertexCount, c.Vertices);
        EXPECT_EQ(mesh->KeepData, 1);
    }
}

// A scene with a "GUI" pass drawing into its own target, a "MAIN" pass and the shared quad mesh.
class GuiQuadTest : public RenderGlueTest {
protected:
    // "MAIN" is added first and so becomes pass 0, the number the draw order test sorts for. "GUI"
    // gets a 256 by 256 target, the texture the quad is expected to show.
    void AddScene(const char* name) {
        T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add(name));
        scene.AddPass("MAIN", 0, 0, 0, 0);
        scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, 256, 256);
    }
    // The quad functions depend on this exact name: without a mesh called "GUI_Quad_Mesh" they
    // return -1.
    int32_t AddQuadMesh() { return Render->Mesh_Add(MESH_SPRITE, "GUI_Quad_Mesh", 1); }
};

// Both scenes exist before either quad is made, so each function has to pick its own scene by name
// and store the slot in its own global.
TEST_F(GuiQuadTest, QuadLaysTheGuiTargetOverTheScene) {
    GuiScaled = true;
    AddScene("MAP");
    AddScene("ARENA");
    const int32_t mesh = AddQuadMesh();
    struct Case {
        const char* Scene;
        int32_t (*Create)(int32_t);
        const int32_t* Remembered;
        int32_t Order;
    };
    // The two orders differ, so a fixed mask would fail at least one case. As pass mask bits, 7 is
    // 1 + 2 + 4 and 73 is 1 + 8 + 64.
    const Case cases[] = {{"MAP", CreateMapGuiQuad, &MapGuiQuad, 7},
                          {"ARENA", CreateArenaGuiQuad, &ArenaGuiQuad, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scene);
        T3D_Scene& scene = *Render->Scene_Find(c.Scene);
        const int32_t slot = c.Create(c.Order);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(*c.Remembered, slot);
        const T3D_SceneMesh& quad = *scene.GetMesh(slot);
        EXPECT_EQ(quad.Name, "GUI_Quad_Mesh");
        EXPECT_EQ(quad.Mesh, mesh);
        // The order value is the pass mask (only the scene's MAIN pass draws the quad); the quad draws in
        // the last layer.
        EXPECT_EQ(quad.Mask, static_cast<uint32_t>(c.Order));
        // Only the low four bits are compared, and 15 is the largest value they can hold.
        EXPECT_EQ(quad.Layer & 15, 15);
        EXPECT_EQ(quad.NoCulling, 1);
        ASSERT_EQ(quad.Textures.size(), 1u);
        EXPECT_EQ(quad.Textures[0].Stage, 0);
        EXPECT_EQ(quad.Textures[0].Texture, scene.FindPass("GUI")->Target);
        // Without this line the comparison above would also pass if the pass had no target and
        // both sides were -1.
        EXPECT_GE(quad.Textures[0].Texture, 0);
        ASSERT_EQ(quad.Shaders.size(), 2u);
        // Both shaders are bound to "MAIN" alone. The quad reads the target of the "GUI" pass, so
        // it belongs to the pass that comes out on screen and not to the one that fills the
        // texture.
        for (const T3D_PassShader& shader : quad.Shaders) {
            EXPECT_EQ(shader.PassName, "MAIN");
            EXPECT_EQ(ShaderFile(shader.Shader),
                      shader.Stage == SHADER_VERTEX ? "sprite_vs.bin" : "sprite_ps.bin");
        }
        const struct {
            uint64_t Mask;
            uint64_t Value;
        } fields[] = {{0xC, 0},        {0x300, 0x200},           {0xE000000, 0x2000000},
                      {0x30000000, 0}, {0xC0000000, 0x80000000}, {0x20, 0},
                      {0x10, 0}};
        // Fields expected to be 0 must still be defined, which Bits checks. Unlike for the shader
        // sprite, the whole mask is not compared, so further states on the quad would go unnoticed
        // here.
        for (const auto& field : fields)
            EXPECT_EQ(Bits(quad.States, field.Mask), field.Value) << "mask " << field.Mask;
    }
}

// The quad comes last in its scene's draw order, after the meshes of every layer, whatever its shaders'
// and texture's numbers: the map's HUD lies over the land and the story window's panel over its backdrop.
// Its pass mask keeps it out of the map's picking passes, which would read the HUD as an object.
TEST_F(GuiQuadTest, TheQuadDrawsLastAndOnlyInTheMainPass) {
    GuiScaled = true;
    AddScene("MAP");
    const int32_t quadMesh = AddQuadMesh();
    T3D_Scene& scene = *Render->Scene_Find("MAP");
    const int32_t cpIndex = scene.AddPass("CP_INDEX", D3DFMT_R5G6B5, 0, 64, 64);
    // The map's masks: its picking pass leaves out the quad's group (32768), its main pass draws it.
    scene.Pass(cpIndex)->SetExcludeMask(0x7CEE | 32768);
    scene.FindPass("MAIN")->SetExcludeMask(0x30C0);
    // Scene meshes of every layer, made after the quad's mesh.
    std::vector<int32_t> others;
    // Fills layers 0 to 14 with the quad's own mesh under other names, leaving layer 15 to the
    // quad. Sharing the mesh means that only the layer can put the quad last.
    for (int32_t layer = 0; layer < 15; ++layer) {
        const int32_t slot = scene.AddMesh(quadMesh, "Layer" + std::to_string(layer));
        scene.GetMesh(slot)->Layer = layer;
        others.push_back(slot);
    }
    const int32_t quad = CreateMapGuiQuad(32768);
    ASSERT_GE(quad, 0);
    scene.SortForPass(0); // "MAIN", the scene's first pass
    int32_t last = -1;
    // Keys with a negative index stand for no mesh and are passed over; the last index kept is the
    // mesh drawn last.
    for (const T3D_SortKey& key : scene.SortKeys)
        if (key.Index >= 0)
            last = key.Index;
    EXPECT_EQ(last, quad);
    // A pass leaves out a mesh when their masks share a bit. The quad's 32768 is 0x8000: 0x8000 &
    // 0x30C0 is 0, so "MAIN" draws it, while the picking pass excludes 0xFCEE, which contains
    // 0x8000.
    EXPECT_EQ(scene.GetMesh(quad)->Mask & scene.FindPass("MAIN")->ExcludeMask, 0u);
    EXPECT_NE(scene.GetMesh(quad)->Mask & scene.Pass(cpIndex)->ExcludeMask, 0u);
}

// Each scene keeps one quad however often its screens set it up (a battle after the camp, a load of the
// same map): the quad made before is taken again. A quad that went with its scene's meshes, or a slot
// that holds another mesh by now, gives a new one.
TEST_F(GuiQuadTest, ASceneKeepsOneQuadWhateverTheNumberOfSetUps) {
    GuiScaled = true;
    AddScene("ARENA");
    const int32_t mesh = AddQuadMesh();
    T3D_Scene& scene = *Render->Scene_Find("ARENA");
    // Counts by name over all slots, because a forgotten older quad would not show in
    // ArenaGuiQuad. Deleted meshes leave empty slots, hence the null test.
    const auto quads = [&scene] {
        int32_t n = 0;
        for (int32_t i = 0; i < scene.MeshSlotCount(); ++i)
            n += scene.GetMesh(i) != nullptr && scene.GetMesh(i)->Name == "GUI_Quad_Mesh" ? 1 : 0;
        return n;
    };
    const int32_t first = CreateArenaGuiQuad(73);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CreateArenaGuiQuad(73), first);
    EXPECT_EQ(quads(), 1);
    // Setting up again must not append the texture to the quad a second time, which the slot
    // number alone would not reveal.
    ASSERT_EQ(scene.GetMesh(first)->Textures.size(), 1u) << "the texture set once";

    // Deleting the scene's meshes leaves the old slot number in ArenaGuiQuad, so from here on the
    // remembered value is stale.
    scene.DeleteMeshes(0);
    const int32_t other = scene.AddMesh(mesh, "Figure"); // takes the quad's old slot
    // The remembered slot is in use again, but by "Figure". Testing only whether the slot is
    // occupied would hand back that mesh as the quad; the function has to see that it is a
    // different one.
    const int32_t again = CreateArenaGuiQuad(73);
    EXPECT_NE(again, other);
    EXPECT_EQ(scene.GetMesh(other)->Name, "Figure");
    EXPECT_EQ(quads(), 1);
    EXPECT_EQ(ArenaGuiQuad, again);
}

// Each call lacks just one condition while the others hold: first the scaling, then the scene,
// then the mesh. Each failure returns -1, and the first two also check that the remembered slot
// stays -1.
TEST_F(GuiQuadTest, NoQuadWithoutScalingSceneOrMesh) {
    AddScene("MAP");
    AddQuadMesh();
    GuiScaled = false;
    EXPECT_EQ(CreateMapGuiQuad(1), -1);
    // Refusing has to happen before anything is added, so the scene must have no slot at all.
    EXPECT_EQ(Render->Scene_Find("MAP")->MeshSlotCount(), 0);
    EXPECT_EQ(MapGuiQuad, -1);

    GuiScaled = true;
    EXPECT_EQ(CreateArenaGuiQuad(1), -1); // no "ARENA" scene
    EXPECT_EQ(ArenaGuiQuad, -1);
    Render->Mesh_Delete(Render->Mesh_Find("GUI_Quad_Mesh")->Index);
    EXPECT_EQ(CreateMapGuiQuad(1), -1); // no quad mesh
}

class FontSetTest : public RenderGlueTest {
protected:
    // Writes eleven fonts, each a glyph sheet and a description that names the sheet. The folder
    // is joined to the name as it stands and so must end in a slash.
    void WriteFontSet(const std::string& folder) {
        const GlyphSheetFixture sheet{32, 6, {3, 4, 5}};
        for (const char* name :
             {"Candara_11px_white", "Candara_13px_white", "Candara_15px_white", "Candara_17px_white",
              "Candara_19px_white", "Candara_21px_white", "Candara_23px_white", "Candara_23px_stroke",
              "Candara_25px_white", "Candara_30px_white", "Arial_9px_numbers"}) {
            Dir.Write(folder + name + ".tga", WriteGlyphSheet(sheet));
            Dir.Write(folder + name + ".ini", FontDescription(std::string(name) + ".tga", "ABC"));
        }
    }
    std::string FontFile(int32_t slot) {
        const T3D_Font* font = Render->Font_Get(UIFonts[static_cast<size_t>(slot)]);
        return font ? font->FileName : std::string("(none)");
    }
};

// The table below covers 30 slots and the grey copies add slots 5, 6 and 10, which together make
// the numbers 0 to 32 without a gap or a repeat.
TEST_F(FontSetTest, SlotsShareTheFontsOfTheirSizeAndTheGreyCopiesAreApart) {
    WriteFontSet("Interface/Common/Fonts/");
    LoadFontSet(Dir.Folder() + "Interface\\Common\\Fonts\\");

    struct Case {
        const char* File;
        std::vector<int32_t> Slots;
    };
    const Case cases[] = {
        {"candara_11px_white.ini", {23, 15}},
        {"candara_13px_white.ini", {24, 0, 12, 16}},
        {"candara_15px_white.ini", {25, 1, 13, 17}},
        {"candara_17px_white.ini", {26, 18}},
        {"candara_19px_white.ini", {27, 2, 3, 11, 19}},
        {"candara_21px_white.ini", {28, 4, 20}},
        {"candara_23px_white.ini", {29, 21}},
        {"candara_23px_stroke.ini", {30}},
        {"candara_25px_white.ini", {31, 7, 8, 9, 22}},
        {"candara_30px_white.ini", {32}},
        {"arial_9px_numbers.ini", {14}},
    };
    std::set<int32_t> loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        for (int32_t slot : c.Slots) {
            EXPECT_EQ(FontFile(slot), c.File) << "slot " << slot;
            // Equal file names would also fit a font loaded twice. Comparing the indices shows
            // that the slots of one size share a single font.
            EXPECT_EQ(UIFonts[static_cast<size_t>(slot)], UIFonts[static_cast<size_t>(c.Slots[0])]);
        }
        loaded.insert(UIFonts[static_cast<size_t>(c.Slots[0])]);
    }
    // Eleven files must give eleven different fonts; a smaller set would mean two sizes ended up
    // in the same one.
    EXPECT_EQ(loaded.size(), 11u);

    struct Copy {
        int32_t Slot;
        int32_t Source;
        uint32_t Color;
    };
    // The copies come from the 21, 23 and 25 pixel white fonts. All three have 0x8C, or 140, in
    // the lower three bytes; slots 5 and 6 have 0xA0 in the top byte, slot 10 has 0xFF.
    const Copy copies[] = {{5, 28, 0xA08C8C8Cu}, {6, 29, 0xA08C8C8Cu}, {10, 31, 0xFF8C8C8Cu}};
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.Slot);
        const int32_t index = UIFonts[static_cast<size_t>(c.Slot)];
        EXPECT_EQ(loaded.count(index), 0u);
        const T3D_Font& source = *Render->Font_Get(UIFonts[static_cast<size_t>(c.Source)]);
        EXPECT_EQ(Render->Font_Get(index)->Glyphs, source.Glyphs); // the copy shares the source's glyphs
        EXPECT_EQ(Render->Font_Get(index)->Color, c.Color);
        // The colour is set on the copy, so the source, which other slots use as well, must stay
        // white.
        EXPECT_EQ(source.Color, 0xFFFFFFFFu);
    }
    // Catches a slot that neither table names and that LoadFontSet left without a font.
    for (int32_t slot = 0; slot < UIFontCount; ++slot)
        EXPECT_GE(UIFonts[static_cast<size_t>(slot)], 0) << "slot " << slot;
}

// StartRender on the recording device, without the fixture's renderer.
class StartRenderTest : public testing::Test {
protected:
    // The back end has to be in place before StartRender runs, since that is where the device gets
    // created.
    void SetUp() override {
        win32::SetSleepWaits(false);
        Session = d3d9::InstallRecordingBackend();
    }
    void TearDown() override {
        // A test may have destroyed its renderer and reset the globals already, so null is normal
        // here. Destroying comes before the fault check so that errors made while releasing are
        // counted too, and before the reset, which would lose the pointer.
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        EXPECT_EQ(Session->Faults, std::vector<std::string>{});
        d3d9::UninstallRecordingBackend();
        ResetD3DCheck();
        ResetSystemModule();
    }
    std::shared_ptr<d3d9::RecordingSession> Session;
    int Window = 0;
};

// The device offers the types 2 and 4, so 4 shows that the highest was taken and not the first.
// With the setting off, the offer must make no difference.
TEST_F(StartRenderTest, DeviceTakesTheHighestMultisampleOnlyWithAntiAliasing) {
    Session->MultiSampleTypes = {{2, 1}, {4, 1}};
    struct Case {
        const char* Name;
        bool AntiAliasing;
        bool FullScreen;
        D3DMULTISAMPLE_TYPE Expected;
    };
    const Case cases[] = {{"anti-aliasing on", true, false, static_cast<D3DMULTISAMPLE_TYPE>(4)},
                          {"anti-aliasing off", false, false, D3DMULTISAMPLE_NONE},
                          {"full screen, on", true, true, static_cast<D3DMULTISAMPLE_TYPE>(4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The setting is a global and not an argument, so it must be set before StartRender is
        // called.
        AntiAliasing = c.AntiAliasing;
        EXPECT_TRUE(StartRender(reinterpret_cast<win32::HWND>(&Window), 640, 480, c.FullScreen));
        ASSERT_NE(MainRender, nullptr);
        EXPECT_TRUE(MainRenderExists);
        const D3DPRESENT_PARAMETERS& p = Session->Device()->Parameters();
        EXPECT_EQ(p.MultiSampleType, c.Expected);
        EXPECT_EQ(p.BackBufferWidth, 640u);
        EXPECT_EQ(p.BackBufferHeight, 480u);
        EXPECT_EQ(p.Windowed, c.FullScreen ? 0 : 1);
        EXPECT_EQ(p.PresentationInterval, 1u);
        EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
        EXPECT_EQ(p.hDeviceWindow, reinterpret_cast<win32::HWND>(&Window));
        // StartRender keeps a renderer that already exists. Each case therefore destroys its own
        // and clears the globals, or the next one would not start from nothing.
        MainRender->Destroy();
        ResetRenderGlue();
    }
}

// StartRender must still give the existing renderer its device, but without creating a second
// renderer.
TEST_F(StartRenderTest, AnExistingRendererIsKept) {
    T3D_Render* created = T3D_Render::Create();
    MainRender = created;
    MainRenderExists = true;
    // Empties the log after Create, so that the lines counted below come from StartRender alone:
    // no Direct3DCreate9 and exactly one CreateDevice.
    Session->TakeLog();
    StartRender(reinterpret_cast<win32::HWND>(&Window), 320, 200, false);
    EXPECT_EQ(MainRender, created);
    EXPECT_TRUE(Session->LogLinesStartingWith("Direct3DCreate9").empty());
    EXPECT_EQ(Session->LogLinesStartingWith("CreateDevice").size(), 1u);
}

} // namespace
