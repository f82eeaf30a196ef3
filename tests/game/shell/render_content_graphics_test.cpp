// The content database's picture and mesh seam on the renderer.
#include "game/shell/render_content_graphics.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "render/mesh.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tools/writers/image_files.h"
#include "tools/writers/mesh_writer.h"

namespace {

// Runs the functions that RenderContentGraphics() supplies against the fixture's renderer. SetUp
// installs them with SetContentGraphics and keeps the set that was there before, which TearDown
// puts back before the renderer is torn down. Each test reaches them through ContentGraphics(), as
// their callers do, and passes the returned sprite or mesh number to later calls. The outcome is
// then read from Render itself, so a call that returns a good number but leaves the wrong state
// still fails.
class RenderContentGraphicsTest : public MainRenderFixture {
protected:
    void SetUp() override {
        MainRenderFixture::SetUp();
        // The 32 x 16 size matters: the first test expects the untouched sprite to be 32 wide,
        // taken from the picture.
        Dir.Write("Interface/Portrait.tga", WriteSolidTga(32, 16, 0x40));
        previous_ = SetContentGraphics(&RenderContentGraphics());
    }
    void TearDown() override {
        SetContentGraphics(previous_);
        MainRenderFixture::TearDown();
    }

    const TContentGraphics* previous_ = nullptr;
};

TEST_F(RenderContentGraphicsTest, SpritesAreImageSpritesSizedPlacedAndFiltered) {
    const TContentGraphics& seam = *ContentGraphics();
    seam.SetTextureDefaults(3, 2);
    const int32_t large = seam.NewImageSprite(InterfacePath + "Portrait.tga", 1);
    // The defaults count at the time of loading. Setting them back to 0 here must leave the loaded
    // texture in group 2.
    seam.SetTextureDefaults(0, 0);
    const T3D_Texture* texture = Render->Textures.Get(Render->Sprite_Get(large)->MainTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Group, 2u);
    EXPECT_EQ(texture->KeepData, 1);
    EXPECT_EQ(Render->Sprite_Get(large)->Textures[0].Clamp, 1);

    // The clone has its own size, vertices and states. The changes to it below must leave the
    // original 32 wide with its filter bits at 0.
    const int32_t small = seam.CloneSprite(large);
    seam.SetSpriteSize(small, 8, 4);
    seam.SetSpritePosition(small, 3, 5);
    seam.SetSpriteAnisotropic(small);
    const T3D_Sprite& copy = *Render->Sprite_Get(small);
    EXPECT_FLOAT_EQ(copy.Width, 8.0f);
    EXPECT_FLOAT_EQ(copy.Height, 4.0f);
    EXPECT_FLOAT_EQ(copy.Vertices[0].X, 3.0f);
    EXPECT_FLOAT_EQ(copy.Vertices[0].Y, 5.0f);
    // Bits 8 and 9 form one field, which must hold 2 (0x200); the mask keeps the other state bits
    // out of the comparison.
    EXPECT_EQ(copy.States.Value & 0x300, 0x200u);
    const T3D_Sprite& original = *Render->Sprite_Get(large);
    EXPECT_FLOAT_EQ(original.Width, 32.0f);
    EXPECT_EQ(original.States.Value & 0x300, 0u);

    // The same file gives the same texture.
    EXPECT_EQ(seam.LoadTexture(InterfacePath + "portrait.TGA"), original.MainTexture);
}

TEST_F(RenderContentGraphicsTest, MeshesComeFromTheFileAndTakeTheirTextures) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    TMeshFileBlock blade = MakeMeshBlock("Blade", MESH_SKINNED, vertices, {0, 1, 2});
    // The unnamed middle entry must come back as an empty string. If it were dropped, "sword_n"
    // would move from place 2 to place 1 in the list.
    blade.Textures = {{"sword_d", 0, 0}, {"", 0, 1}, {"sword_n", 0, 2}};
    const std::string file = Dir.Write("Weapons/Sword.D3D", WriteMeshFile({blade}));
    Dir.Write("Weapons/Sword_d.tga", WriteSolidTga(2, 2, 0x40));

    const TContentGraphics& seam = *ContentGraphics();
    EXPECT_EQ(seam.MeshNames(file), (std::vector<std::string>{"Blade"}));
    EXPECT_EQ(seam.MeshNames(Dir.Folder() + "Weapons\\Missing.D3D"), std::vector<std::string>{});
    EXPECT_EQ(seam.MeshTextureFiles(file, "Blade"), (std::vector<std::string>{"sword_d", "", "sword_n"}));
    EXPECT_EQ(seam.MeshTextureFiles(Dir.Folder() + "Missing.D3D", "Blade"), std::vector<std::string>{});

    // The mesh keeps the name given here; loading the block "Blade" into it must not rename it.
    const int32_t mesh = seam.AddMesh(MESH_SKINNED, "IID[1] Sword");
    seam.LoadMesh(mesh, file, "Blade", 2);
    seam.SetMeshTexture(mesh, 0, Dir.Folder() + "Weapons\\Sword_d.tga");
    const T3D_Mesh& loaded = *Render->Mesh_Get(mesh);
    EXPECT_EQ(loaded.Name, "IID[1] Sword");
    EXPECT_EQ(loaded.KeepData, 1);
    EXPECT_EQ(loaded.VertexCount, 3);
    bool textured = false;
    // The slot is searched for by its stage, so the test does not depend on the order of the
    // slots. A negative texture number counts as no texture.
    for (const T3D_MeshTexture& slot : loaded.Textures)
        if (slot.Stage == 0 && slot.Texture >= 0)
            textured = Render->Textures.Get(slot.Texture)->FileName == "sword_d.tga";
    EXPECT_TRUE(textured);
}

// The positions in the mesh's memory, as the file gave them, whatever else each vertex holds.
TEST_F(RenderContentGraphicsTest, MeshVerticesAreThePositionsOfTheLoadedMesh) {
    T3D_VertexArray vertices(4, ZeroInputVertex());
    const TVector3 positions[] = {{-1, 0.5f, -4}, {1, 0.5f, -4}, {-1, 2.25f, 4}, {1, 2.25f, 4}};
    for (size_t k = 0; k < vertices.size(); ++k) {
        vertices[k].Position = positions[k];
        vertices[k].Normal = {0, 1, 0};
    }
    // "Enter" has six indices over four vertices, so a result of 4 shows that each vertex is
    // returned once and not once per index.
    const std::string file =
        Dir.Write("Landscape/Buildings/Bridge01.D3D",
                  WriteMeshFile({MakeMeshBlock("Body", MESH_NORMALMAPPED, vertices, {0, 1, 2}),
                                 MakeMeshBlock("Enter", MESH_NORMALMAPPED, vertices, {0, 1, 2, 2, 1, 3})}));
    const TContentGraphics& seam = *ContentGraphics();
    const int32_t mesh = seam.AddMesh(MESH_NORMALMAPPED, "Bridge01-1 Enter");
    EXPECT_TRUE(seam.MeshVertices(mesh).empty()) << "nothing loaded yet";
    seam.LoadMesh(mesh, file, "Enter", 1);
    const std::vector<TVector3> kept = seam.MeshVertices(mesh);
    // This must stop the test on a mismatch, since the loop runs to the size of the result and
    // would read past the four expected positions.
    ASSERT_EQ(kept.size(), 4u);
    for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_FLOAT_EQ(kept[k].x, positions[k].x);
        EXPECT_FLOAT_EQ(kept[k].y, positions[k].y);
        EXPECT_FLOAT_EQ(kept[k].z, positions[k].z);
    }
    EXPECT_TRUE(seam.MeshVertices(mesh + 1).empty()) << "no such mesh";
    EXPECT_TRUE(seam.MeshVertices(-1).empty());
}

} // namespace
