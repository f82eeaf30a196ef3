/*
 * Checks sprite geometry, colours and draw preparation on standalone sprites, then sprite tables,
 * textures and shaders with a renderer. A sprite is a row of quads, each with four vertices in the
 * order top left, top right, bottom right, bottom left, and six indices. Shaping operations change
 * Vertices and mostly measure Width and Height again, while PrepareDrawVertices derives
 * DrawVertices from them without touching the originals. Texture operations need the renderer,
 * since texture coordinates depend on the allocated size and not on the image size.
 */
#include "render/sprite.h"

#include "render/shaders.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tools/writers/image_files.h"

#include <numbers>
#include <vector>

namespace {

// Position and texture coordinate of one vertex.
struct Corner {
    float X, Y, U, V;
    // Compares the floats exactly, so expected values are ones a binary float can hold, such as
    // 100/128 = 0.78125. Rotated positions are compared with a tolerance instead.
    friend bool operator==(const Corner&, const Corner&) = default;
};

// Lets a failed comparison print readable corners.
std::ostream& operator<<(std::ostream& out, const Corner& c) {
    return out << "(" << c.X << "," << c.Y << " uv " << c.U << "," << c.V << ")";
}

std::vector<Corner> Corners(const T3D_Sprite& s) {
    std::vector<Corner> corners;
    for (const T3D_SpriteVertex& v : s.Vertices)
        corners.push_back(Corner{v.X, v.Y, v.U, v.V});
    return corners;
}

std::vector<uint32_t> Colors(const T3D_Sprite& s) {
    std::vector<uint32_t> colors;
    for (const T3D_SpriteVertex& v : s.Vertices)
        colors.push_back(v.Color);
    return colors;
}

// Two quads: 10 x 5 at the origin (full texture) and 4 x 2 at (20, 10) with uv (0.5, 0.5)-(1, 1).
#define TWO_QUADS(s)                                                                                         \
    T3D_Sprite s(10, 5);                                                                                     \
    s.AddQuad(128, 4, 2, 20, 10, 0.5f, 0.5f, 1, 1)

TEST(Sprite, NewSpriteIsOneOpaqueWhiteQuad) {
    T3D_Sprite s(10, 5);
    EXPECT_EQ(Corners(s), (std::vector<Corner>{{0, 0, 0, 0}, {10, 0, 1, 0}, {10, 5, 1, 1}, {0, 5, 0, 1}}));
    EXPECT_EQ(Colors(s), std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // Two triangles, 0-2-1 and 0-3-2, share the diagonal from the top left to the bottom right
    // corner.
    EXPECT_EQ(s.Indices, (TWordArray{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(s.DrawVertices.size(), 4u);
    EXPECT_EQ(s.Vertices[2].Z, 0.0f);
    EXPECT_EQ(s.Vertices[2].W, 1.0f);
    EXPECT_EQ(s.MainTexture, -1);
    EXPECT_EQ(s.Constants.Tag, CONSTANT_TAG_OBJECT);
    EXPECT_EQ(s.Width, 10.0f);
}

TEST(Sprite, AddQuadAppendsTheIndexPatternAndGrowsTheSize) {
    TWO_QUADS(s);
    s.AddQuad(255, 1, 1, -3, 0, 0, 0, 1, 1);
    EXPECT_EQ(s.QuadCount(), 3);
    // The third quad starts at vertex 4 * 2 = 8 and index 6 * 2 = 12, so its indices are the basic
    // pattern plus 8.
    EXPECT_EQ(TWordArray(s.Indices.begin() + 12, s.Indices.end()), (TWordArray{8, 10, 9, 8, 11, 10}));
    // Alpha 128 is 0x80 in the top byte, above a white colour.
    EXPECT_EQ(s.Vertices[4].Color, 0x80FFFFFFu);
    // The size is the extent over all quads, so a quad left of the origin widens the sprite: 24 -
    // (-3) = 27.
    EXPECT_EQ(s.Width, 27.0f); // -3 .. 24
    EXPECT_EQ(s.Height, 12.0f);
    EXPECT_EQ(s.DrawVertices.size(), 12u);
}

TEST(Sprite, QuadsBeyondSixteenBitIndicesAreRefused) {
    T3D_Sprite s(1, 1);
    // All but the last quad laid out at once (each AddQuad measures the whole sprite).
    const size_t quads = MaxSpriteQuads - 1;
    // The three arrays must stay in step at four vertices, four draw vertices and six indices per
    // quad, because AddQuad continues from their sizes.
    s.Vertices.resize(4 * quads);
    s.DrawVertices.resize(4 * quads);
    s.Indices.resize(6 * quads);
    ASSERT_TRUE(s.AddQuad(255, 1, 1, 0, 0, 0, 0, 1, 1));
    // The last index of a quad is its first vertex plus 2, so the last quad starts at 65532 and
    // its highest vertex is 65535, the largest 16-bit index.
    EXPECT_EQ(s.Indices.back(), 65534);
    // A refused quad returns false and leaves vertices and indices as they were.
    EXPECT_FALSE(s.AddQuad(255, 1, 1, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(s.QuadCount(), MaxSpriteQuads);
    EXPECT_EQ(s.Indices.size(), size_t{6} * MaxSpriteQuads);
}

TEST(Sprite, ShapingOperationsGiveExactVertices) {
    struct Case {
        const char* Label;
        void (*Apply)(T3D_Sprite&);
        std::vector<Corner> Quad1; // the second quad's corners after the operation
        // Size of the whole sprite, so it also reflects the first quad: moving the second one to
        // (1, 2) puts it inside the 10 x 5 quad and the size shrinks to that.
        float Width, Height;
    };
    // SetSize takes -1 for the whole sprite, ScaleQuad takes 0. Scaling 24 x 12 to 12 x 6 halves
    // positions too, so the corner (20, 10) goes to (10, 5). StretchQuad changes UV with the size:
    // 4 to 2 wide halves the U span from 0.5 to 0.25, and 2 to 4 high doubles the V span from 0.5
    // to 1. SetPosition shifts both quads by (-1, 1), so the size stays 24 x 12.
    const Case cases[] = {
        {"SetQuad rebuilds at the origin",
         [](T3D_Sprite& s) { s.SetQuad(255, 1, 6, 3, 0, 0, 0.5f, 0.25f); },
         {{0, 0, 0, 0}, {6, 0, 0.5f, 0}, {6, 3, 0.5f, 0.25f}, {0, 3, 0, 0.25f}},
         10,
         5},
        {"MoveQuad",
         [](T3D_Sprite& s) { s.MoveQuad(1, 1, 2); },
         {{1, 2, 0.5f, 0.5f}, {5, 2, 1, 0.5f}, {5, 4, 1, 1}, {1, 4, 0.5f, 1}},
         10,
         5},
        {"SetPosition moves every vertex by vertex 0",
         [](T3D_Sprite& s) { s.SetPosition(-1, 1); },
         {{19, 11, 0.5f, 0.5f}, {23, 11, 1, 0.5f}, {23, 13, 1, 1}, {19, 13, 0.5f, 1}},
         24,
         12},
        {"SetSize of a quad",
         [](T3D_Sprite& s) { s.SetSize(1, 8, 1); },
         {{20, 10, 0.5f, 0.5f}, {28, 10, 1, 0.5f}, {28, 11, 1, 1}, {20, 11, 0.5f, 1}},
         28,
         11},
        {"SetSize -1 scales the whole sprite",
         [](T3D_Sprite& s) { s.SetSize(-1, 12, 6); },
         {{10, 5, 0.5f, 0.5f}, {12, 5, 1, 0.5f}, {12, 6, 1, 1}, {10, 6, 0.5f, 1}},
         12,
         6},
        {"ScaleQuad 0 scales the whole sprite",
         [](T3D_Sprite& s) { s.ScaleQuad(0, 0.5f, 2); },
         {{10, 20, 0.5f, 0.5f}, {12, 20, 1, 0.5f}, {12, 24, 1, 1}, {10, 24, 0.5f, 1}},
         12,
         24},
        {"ScaleQuad of another quad",
         [](T3D_Sprite& s) { s.ScaleQuad(1, 2, 0.5f); },
         {{20, 10, 0.5f, 0.5f}, {28, 10, 1, 0.5f}, {28, 11, 1, 1}, {20, 11, 0.5f, 1}},
         28,
         11},
        {"StretchQuad keeps the texel scale",
         [](T3D_Sprite& s) { s.StretchQuad(1, 2, 4); },
         {{20, 10, 0.5f, 0.5f}, {22, 10, 0.75f, 0.5f}, {22, 14, 0.75f, 1.5f}, {20, 14, 0.5f, 1.5f}},
         22,
         14},
        {"MirrorQuad swaps U and V",
         [](T3D_Sprite& s) { s.MirrorQuad(true, true, 1); },
         {{20, 10, 1, 1}, {24, 10, 0.5f, 1}, {24, 12, 0.5f, 0.5f}, {20, 12, 1, 0.5f}},
         24,
         12},
        {"SetQuadUV",
         [](T3D_Sprite& s) { s.SetQuadUV(1, 0, 0.25f, 0.5f, 0.75f); },
         {{20, 10, 0, 0.25f}, {24, 10, 0.5f, 0.25f}, {24, 12, 0.5f, 0.75f}, {20, 12, 0, 0.75f}},
         24,
         12},
        {"an operation on a missing quad changes nothing",
         [](T3D_Sprite& s) { s.MoveQuad(2, 9, 9); },
         {{20, 10, 0.5f, 0.5f}, {24, 10, 1, 0.5f}, {24, 12, 1, 1}, {20, 12, 0.5f, 1}},
         24,
         12},
    };
    for (const Case& c : cases) {
        // A new sprite for each case, since the operation changes it in place.
        TWO_QUADS(s);
        c.Apply(s);
        const std::vector<Corner> all = Corners(s);
        EXPECT_EQ(std::vector<Corner>(all.begin() + 4, all.end()), c.Quad1) << c.Label;
        EXPECT_EQ(s.Width, c.Width) << c.Label;
        EXPECT_EQ(s.Height, c.Height) << c.Label;
    }
}

// With Y pointing down, a quarter turn maps (x, y) to (-y, x): (10, 4) becomes (-4, 10).
TEST(Sprite, RotateTurnsClockwiseOnScreen) {
    T3D_Sprite s(10, 4);
    s.Rotate(0, 0, static_cast<float>(std::numbers::pi / 2));
    const std::vector<Corner> expected{{0, 0, 0, 0}, {0, 10, 1, 0}, {-4, 10, 1, 1}, {-4, 0, 0, 1}};
    const std::vector<Corner> actual = Corners(s);
    for (size_t i = 0; i < 4; ++i) {
        // The float value of pi / 2 has no cosine of exactly zero, so positions carry a tiny
        // error; texture coordinates are not turned and must match exactly.
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-5) << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-5) << i;
        EXPECT_EQ(actual[i].U, expected[i].U) << i;
    }
    EXPECT_EQ(s.Width, 10.0f); // not recomputed
}

TEST(Sprite, QuarterTurnsKeepTheTopLeftCornerAndFourRestoreTheLayout) {
    T3D_Sprite s(10, 4);
    // Moves the quad off the origin, so that keeping the top left corner differs from turning
    // about (0, 0).
    s.MoveQuad(0, 3, 2);
    s.SetColor(0x112233, -1);
    // Marks one vertex, to show that whole records change places and not just their positions.
    s.Vertices[0].Color = 0xFF000001u;
    const std::vector<Corner> start = Corners(s);
    s.RotateQuarter(false);
    // Clockwise: 4 wide, 10 high; the image's bottom-left corner comes to the top left.
    EXPECT_EQ(Corners(s), (std::vector<Corner>{{3, 2, 0, 1}, {7, 2, 0, 0}, {7, 12, 1, 0}, {3, 12, 1, 1}}));
    EXPECT_EQ(s.Vertices[1].Color, 0xFF000001u); // the records move with their corners
    EXPECT_EQ(s.Width, 4.0f);
    EXPECT_EQ(s.Height, 10.0f);
    s.RotateQuarter(false);
    // After two turns the size is 10 x 4 again, but the image stands upside down: the top left
    // corner shows UV (1, 1).
    EXPECT_EQ(Corners(s), (std::vector<Corner>{{3, 2, 1, 1}, {13, 2, 0, 1}, {13, 6, 0, 0}, {3, 6, 1, 0}}));
    s.RotateQuarter(false);
    s.RotateQuarter(false);
    EXPECT_EQ(Corners(s), start);
    // A counterclockwise turn followed by a clockwise one cancels out.
    s.RotateQuarter(true);
    s.RotateQuarter(false);
    EXPECT_EQ(Corners(s), start);
}

// The loose ninth vertex belongs to no complete quad. Mirroring and rotating have to skip it, so
// its X stays 7 after a half turn that would otherwise make it -7.
TEST(Sprite, MirrorAndRotateReachOnlyWholeQuads) {
    TWO_QUADS(s);
    s.Vertices.push_back(T3D_SpriteVertex{}); // a partly built quad at the end
    s.Vertices.back().X = 7;
    s.Mirror(true, false);
    EXPECT_EQ(s.Vertices[0].U, 1.0f);
    // Mirroring swaps U within each quad's own range: 0.5 to 1 becomes 1 to 0.5, not 0.
    EXPECT_EQ(s.Vertices[5].U, 0.5f);
    s.Rotate(0, 0, static_cast<float>(std::numbers::pi));
    EXPECT_NEAR(s.Vertices[1].X, -10.0f, 1e-5);
    EXPECT_EQ(s.Vertices[8].X, 7.0f);
}

// A colour is alpha in the top byte and RGB in the lower 24 bits. SetColor keeps the first and
// SetAlpha keeps the second.
TEST(Sprite, AlphaAndColourChangeTheirBytesOnly) {
    TWO_QUADS(s);
    s.SetColor(0x123456, 1);
    EXPECT_EQ(s.Vertices[4].Color, 0x80123456u);
    EXPECT_EQ(s.Vertices[0].Color, 0xFFFFFFFFu);
    s.SetAlpha(0x40, 0);
    EXPECT_EQ(s.Vertices[3].Color, 0x40FFFFFFu);
    s.SetQuad(255, 1, 4, 2, 0, 0, 1, 1);
    EXPECT_EQ(s.Vertices[5].Color, 0x80123456u); // alpha 255 keeps the colours
    // An alpha other than 255 replaces the top byte only, and the RGB from the earlier SetColor
    // remains.
    s.SetQuad(7, 1, 4, 2, 0, 0, 1, 1);
    EXPECT_EQ(s.Vertices[5].Color, 0x07123456u);
    // -1 reaches every vertex, also those of a partly built quad.
    s.Vertices.push_back(T3D_SpriteVertex{});
    s.SetColor(0xABCDEF, -1);
    s.SetAlpha(9, -1);
    EXPECT_EQ(Colors(s), std::vector<uint32_t>(9, 0x09ABCDEFu));
}

TEST(Sprite, DrawVerticesTakeTheCommandOffsetAndAlpha) {
    T3D_Sprite s(2, 2);
    s.SetAlpha(100, -1);
    s.PrepareDrawVertices(10, 20, -1);
    // The right edge at 2 plus the offset 10 gives 12, less half a pixel: Direct3D 9 places pixel
    // centres on whole coordinates, so the shift lines texels up with pixels.
    EXPECT_EQ(s.DrawVertices[2].X, 11.5f);
    EXPECT_EQ(s.DrawVertices[2].Y, 21.5f);
    // A command alpha of -1 keeps the sprite's own alpha, here 100 = 0x64.
    EXPECT_EQ(s.DrawVertices[2].Color, 0x64FFFFFFu);
    // Alpha 0 is a real value, fully transparent, and not a sign for "unset". The sprite's own
    // vertices keep 0x64, so preparing again starts from unchanged data.
    s.PrepareDrawVertices(0, 0, 0);
    EXPECT_EQ(s.DrawVertices[0].Color, 0x00FFFFFFu);
    EXPECT_EQ(s.Vertices[0].Color, 0x64FFFFFFu);
}

TEST(Sprite, ClearEmptiesEverything) {
    TWO_QUADS(s);
    s.Clear();
    EXPECT_TRUE(s.Vertices.empty());
    EXPECT_TRUE(s.Indices.empty());
    EXPECT_TRUE(s.DrawVertices.empty());
    EXPECT_EQ(s.Width, 0.0f);
    // Both operations normally start from vertex 0, so an empty sprite has to be handled before
    // they read it.
    s.SetPosition(5, 5);
    s.RotateQuarter(false);
    EXPECT_TRUE(s.Vertices.empty());
}

// ---- With the renderer: textures, shaders, the table ----

class Sprites : public RenderFixture {
protected:
    // Gets a sprite the test has just added and reports a null result as a test failure.
    T3D_Sprite& Sprite(int32_t index) {
        T3D_Sprite* sprite = Render->Sprite_Get(index);
        EXPECT_NE(sprite, nullptr);
        return *sprite;
    }
    // A DEFAULT texture of the image size, allocated at the next powers of two.
    int32_t TextureOf(int32_t width, int32_t height) {
        // The gap between image and allocated size, such as 100 x 60 in 128 x 64, is what the
        // texture tests measure.
        return Render->Texture_CreateTarget(TEXTURE_DEFAULT, width, height, 1, d3d9::D3DFMT_A8R8G8B8,
                                            d3d9::D3DFMT_UNKNOWN);
    }
};

TEST_F(Sprites, TableReusesTheFirstEmptySlotAndTrimsTheEnd) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Render->Sprite_Add(1, 1), i);
    Render->Sprite_Delete(3);
    EXPECT_EQ(Render->Sprite_Get(3), nullptr);
    // Index 3 is filled again before the table grows to a sixth slot.
    EXPECT_EQ(Render->Sprite_Add(2, 2), 3);
    EXPECT_EQ(Sprite(3).Render, Render);
    Render->Sprite_Delete(3);
    Render->Sprite_Delete(4);
    // Deleting 4 leaves slots 3 and 4 empty at the end, and both are trimmed, so the count falls
    // from 5 to 3.
    EXPECT_EQ(Render->Sprites.Count(), 3);
    // An index past the end is ignored on delete, and a negative one yields null on lookup.
    Render->Sprite_Delete(17);
    EXPECT_EQ(Render->Sprite_Get(-1), nullptr);
}

TEST_F(Sprites, FramesAndTextureRectanglesUseTheAllocatedSize) {
    const int32_t index = Render->Sprite_Add(0, 0);
    T3D_Sprite& s = Sprite(index);
    s.SetQuadFrame(32, 32, 5, 0); // no main texture: nothing
    EXPECT_EQ(s.Vertices[1].U, 1.0f);
    s.SetTextureSlot(TextureOf(100, 60), 0, true); // allocated 128 x 64
    EXPECT_EQ(s.Textures[0].Clamp, 1);
    // The allocated width 128 holds 128 / 32 = 4 frames per row, so frame 5 is column 1, row 1: U
    // runs from 32/128 = 0.25 to 0.5 and V from 32/64 = 0.5 to 1. Counting from the image width
    // 100 would give 3 columns and another frame.
    s.SetQuadFrame(32, 32, 5, 0);
    EXPECT_EQ(Corners(s),
              (std::vector<Corner>{
                  {0, 0, 0.25f, 0.5f}, {32, 0, 0.5f, 0.5f}, {32, 32, 0.5f, 1}, {0, 32, 0.25f, 1}}));
    s.SetQuadTexRect(16, 8, 64, 0, 3); // no such quad: only the size is set
    EXPECT_EQ(s.Width, 16.0f);
    // The corner keeps the 32 of the frame set before, although Width now says 16.
    EXPECT_EQ(s.Vertices[1].X, 32.0f);
    s.SetQuadFrame(256, 32, 0, 0); // wider than the texture: no column, nothing changes
    EXPECT_EQ(s.Vertices[1].X, 32.0f);
}

TEST_F(Sprites, SetTextureFitsTheSpriteToTheImage) {
    const int32_t texture = TextureOf(100, 60);
    T3D_Sprite& one = Sprite(Render->Sprite_Add(0, 0));
    one.SetColor(0x010203, -1);
    // The quad takes the image size 100 x 60 in pixels, and its UV stops at 100/128 and 60/64,
    // where the image ends inside the allocation.
    one.SetTexture(texture, 0);
    EXPECT_EQ(Corners(one), (std::vector<Corner>{{0, 0, 0, 0},
                                                 {100, 0, 100.0f / 128, 0},
                                                 {100, 60, 100.0f / 128, 60.0f / 64},
                                                 {0, 60, 0, 60.0f / 64}}));
    EXPECT_EQ(one.Vertices[0].Color, 0xFF010203u);
    EXPECT_EQ(one.Textures[0].Clamp, 0);
    EXPECT_EQ(one.MainTexture, texture);

    // Several quads laid out from the origin are spread over the image.
    T3D_Sprite& two = Sprite(Render->Sprite_Add(5, 5));
    two.AddQuad(255, 5, 5, 5, 0, 0, 0, 1, 1);
    two.SetTextureSlot(texture, 0, false);
    // Index -1 uses the texture already in the slot. The two quads cover 10 x 5 together, so X is
    // scaled by 10 and the seam between them moves from 5 to 50.
    two.SetTexture(-1, 0);
    EXPECT_EQ(two.Vertices[5].X, 100.0f);
    EXPECT_EQ(two.Vertices[5].U, 100.0f / 128);
    EXPECT_EQ(two.Vertices[1].X, 50.0f);
    EXPECT_EQ(two.Width, 100.0f);
    EXPECT_EQ(two.Height, 60.0f);

    T3D_Sprite& none = Sprite(Render->Sprite_Add(3, 3));
    // With -1 and no texture in the slot there is no image to fit, so the layout stays at 3 x 3.
    none.SetTexture(-1, 0);
    EXPECT_EQ(none.Vertices[2].X, 3.0f);
}

TEST_F(Sprites, TextureFileIsLoadedOnceAndFitsTheSprite) {
    TgaFixture tga;
    tga.Width = 20;
    tga.Height = 10;
    // Four bytes for each of the 20 x 10 pixels.
    tga.Pixels.assign(20 * 10 * 4, 0x7F);
    const std::string path = Dir.Write("Interface/Icon.tga", WriteTga(tga));
    T3D_Sprite& s = Sprite(Render->Sprite_Add(0, 0));
    s.SetTextureFile(path, 0);
    // Loading the same path again returns the index the sprite already uses, so the table still
    // holds a single texture.
    EXPECT_EQ(s.MainTexture, Render->Texture_Load(path));
    EXPECT_EQ(Render->TextureCount(), 1);
    EXPECT_EQ(s.Width, 20.0f);
    // A 20 x 10 image is allocated at 32 x 16, the next powers of two.
    EXPECT_EQ(s.Vertices[2].U, 20.0f / 32);
    EXPECT_EQ(s.Vertices[2].V, 10.0f / 16);
    // A second stage keeps the main texture and the layout.
    EXPECT_EQ(s.SetTextureSlotFile(path, 1, true), s.MainTexture);
    ASSERT_EQ(s.Textures.size(), 2u);
    EXPECT_EQ(s.Textures[1].Stage, 1);
    EXPECT_EQ(s.Textures[1].Clamp, 1);
    s.SetTextureSlot(s.MainTexture, 1, false); // an existing slot keeps its Clamp flag
    EXPECT_EQ(s.Textures[1].Clamp, 1);
}

TEST_F(Sprites, ShaderPerPassAndStageKeepsOneEntry) {
    const std::string first = Dir.Write("First_VS.bin", "void main() {}");
    const std::string second = Dir.Write("Second_VS.bin", "void main() {}");
    const std::string pixel = Dir.Write("Sprite_PS.bin", "void main() {}");
    T3D_Sprite& s = Sprite(Render->Sprite_Add(1, 1));
    s.SetShader(first, "GUI", SHADER_VERTEX);
    s.SetShader(second, "GUI", SHADER_VERTEX);
    s.SetShader(pixel, "GUI", SHADER_PIXEL);
    s.SetShader(first, "MAIN", SHADER_VERTEX);
    // The second "GUI" vertex shader replaces the first, so four calls leave three entries: one
    // each for "GUI" vertex, "GUI" pixel and "MAIN" vertex.
    ASSERT_EQ(s.Shaders.size(), 3u);
    // Shader_Load gives the existing index for a loaded file, which makes it usable as the
    // expected value.
    EXPECT_EQ(s.ShaderFor("GUI", SHADER_VERTEX), Render->Shader_Load(second, SHADER_VERTEX));
    EXPECT_EQ(s.ShaderFor("GUI", SHADER_PIXEL), Render->Shader_Load(pixel, SHADER_PIXEL));
    // A pass without an entry answers -1 and does not fall back to another pass.
    EXPECT_EQ(s.ShaderFor("MAP", SHADER_VERTEX), -1);
    s.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::Clockwise)});
    EXPECT_EQ(s.States.Mask, RenderStateField::Cull);
    EXPECT_EQ(s.States.Value, 0x4u);
}

} // namespace
