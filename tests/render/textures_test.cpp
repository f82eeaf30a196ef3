/*
 * The tests load small generated images or create targets through the renderer, then compare three
 * things: the texture table's entry, the log of device calls and the bytes read back from the
 * device texture. The log runs on from call to call until TakeLog empties it, so a test that wants
 * to see one step alone takes the log just before that step. An index returned by a load or a
 * target creation is a table slot and stays the handle through release, reload and device reset.
 * Device losses are played by the session, and CheckDevice carries the renderer through them.
 */
#include "render/textures.h"

#include "platform/d3d9/d3d9_names.h"
#include "render/image_readers.h"
#include "tests/render/kept_texture_cases.h"
#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/image_files.h"

#include <cstring>

using namespace d3d9;

namespace {

class Textures : public RenderFixture {
protected:
    T3D_Texture& Texture(int32_t index) {
        T3D_Texture* texture = Render->Textures.Get(index);
        EXPECT_NE(texture, nullptr);
        return *texture;
    }

    // The bytes of rows x rowBytes at the top left of a level of the device texture.
    std::vector<uint8_t> DeviceRows(const T3D_Texture& texture, UINT level, size_t rowBytes, size_t rows) {
        // The lock is read-only because the test only looks. It still goes through the device
        // interface, so tests that count Texture.LockRect lines do so before they call this.
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.Texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint8_t> bytes;
        for (size_t row = 0; row < rows; ++row) {
            // Rows are stepped by the device's pitch, which may be wider than rowBytes. For
            // block-compressed formats a row here is a row of 4x4 blocks, not of pixels.
            const auto* start =
                static_cast<const uint8_t*>(locked.pBits) + row * static_cast<size_t>(locked.Pitch);
            bytes.insert(bytes.end(), start, start + rowBytes);
        }
        texture.Texture->UnlockRect(level);
        return bytes;
    }

    std::string WriteTgaFile(const std::string& name, int32_t width, int32_t height, uint8_t type,
                             uint8_t depth) {
        TgaFixture tga;
        tga.Type = type;
        tga.Width = width;
        tga.Height = height;
        tga.Depth = depth;
        // Bit 5 of a TGA descriptor puts the origin at the top left, so the file's first row is
        // the picture's top row and the bytes can be compared in the order they were written.
        tga.Descriptor = 0x20;
        // Rows are packed without padding: a 3x2 image at 24 bits takes 3 * 2 * 24 / 8 = 18 bytes.
        tga.Pixels.resize(static_cast<size_t>(width * height * depth / 8));
        // Bytes count up from 1, so a pixel out of place shows at once and uploaded data differs
        // from a zero-filled texture. The largest image here, 4x4 at 32 bits, ends at 64, well
        // before the value would wrap.
        for (size_t i = 0; i < tga.Pixels.size(); ++i)
            tga.Pixels[i] = static_cast<uint8_t>(i + 1);
        return Dir.Write(name, WriteTga(tga));
    }
};

// ---- Loading files ----

TEST_F(Textures, TgaLoadsAsManagedTextureOfPowerOfTwoSizeWithItsRowsUploaded) {
    const std::string path = WriteTgaFile("Stone.tga", 3, 2, 2, 24);
    const int32_t index = Render->Texture_Load(path);
    EXPECT_EQ(index, 0);
    T3D_Texture& texture = Texture(index);
    EXPECT_EQ(texture.Format, D3DFMT_A8R8G8B8);
    // The width of 3 is rounded up to 4 for the device, while ImageWidth keeps the file's own 3.
    EXPECT_EQ(texture.Width, 4);
    EXPECT_EQ(texture.Height, 2);
    EXPECT_EQ(texture.ImageWidth, 3);
    // The entry's name is the file name in lower case, without the folder.
    EXPECT_EQ(texture.FileName, "stone.tga");
    EXPECT_EQ(texture.State, RESOURCE_CREATED);
    EXPECT_TRUE(texture.Levels.empty()); // the data is not kept by default
    EXPECT_EQ(Lines("CreateTexture"),
              std::vector<std::string>{"CreateTexture 4x2 0 AUTOGENMIPMAP A8R8G8B8 MANAGED -> Texture#1"});
    EXPECT_EQ(Lines("Texture.SetAutoGenFilterType").size(), 1u);
    // Only 12 of the 16 bytes in each row are compared, since the fourth column lies outside the
    // image. Each 24-bit pixel has gained an alpha of 255.
    EXPECT_EQ(DeviceRows(texture, 0, 12, 2),
              (std::vector<uint8_t>{1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                                    10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}));
    // The cost is that of the allocated 4x2 size at 4 bytes a pixel, 32 in all; the generated
    // mipmaps are not counted.
    EXPECT_EQ(Render->TextureBytes, 4 * 2 * 4);
    EXPECT_EQ(Render->DeviceTextureCount, 1);
}

TEST_F(Textures, GreyTgaUploadsOneBytePerPixelAsL8) {
    // Without mipmaps the texture is created with one level and no usage flags, where the default
    // is level count 0 with AUTOGENMIPMAP.
    Render->SetTextureDefaults(TEXTURE_NO_MIPMAPS, 0);
    const int32_t index = Render->Texture_Load(WriteTgaFile("grey.tga", 2, 2, 3, 8));
    EXPECT_EQ(Lines("CreateTexture"),
              std::vector<std::string>{"CreateTexture 2x2 1 0 L8 MANAGED -> Texture#1"});
    EXPECT_EQ(DeviceRows(Texture(index), 0, 2, 2), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Textures, PngLoadsAsThirtyTwoBitTexture) {
    PngFixture png;
    png.Width = 2;
    png.Height = 1;
    // Colour type 3 is a palette image: each sample is an index into the RGB triples of Palette.
    png.ColorType = 3;
    png.Palette = {10, 20, 30, 40, 50, 60};
    png.Samples = {1, 0};
    // The upper-case extension must still lead to the PNG reader.
    const int32_t index = Render->Texture_Load(Dir.Write("Icons/Coat.PNG", WritePng(png)));
    EXPECT_EQ(Texture(index).Format, D3DFMT_A8R8G8B8);
    // Sample 1 comes first and picks the second triple, 40, 50, 60. A8R8G8B8 lies in memory as
    // blue, green, red, alpha, hence 60, 50, 40, 255.
    EXPECT_EQ(DeviceRows(Texture(index), 0, 8, 1), (std::vector<uint8_t>{60, 50, 40, 255, 30, 20, 10, 255}));
}

TEST_F(Textures, NineLevelDdsUploadsEveryLevelCompressed) {
    // Nine levels are the full chain of a 256x256 image, from 256 down to 1, so nothing is left
    // for the device to generate.
    const std::string path = Dir.Write("Ground.dds", WriteDds(256, 256, 9, D3DFMT_DXT1));
    const int32_t index = Render->Texture_Load(path);
    T3D_Texture& texture = Texture(index);
    EXPECT_EQ(texture.AutoMipMaps, 0);
    EXPECT_EQ(Lines("CreateTexture"),
              std::vector<std::string>{"CreateTexture 256x256 9 0 DXT1 MANAGED -> Texture#1"});
    // One lock and one unlock per level. The counts are taken before DeviceRows adds locks of its
    // own.
    EXPECT_EQ(Lines("Texture.LockRect").size(), 9u);
    EXPECT_EQ(Lines("Texture.UnlockRect").size(), 9u);
    for (UINT level : {0u, 4u, 8u}) {
        const uint32_t size = DdsLevelBytes(256, 256, D3DFMT_DXT1, level);
        // A DXT1 block covers 4x4 pixels in 8 bytes. Level 4 is 16 pixels wide, so a row has 4
        // blocks or 32 bytes; level 8 is one pixel wide and 1 / 4 gives 0, which the max raises to
        // the one block it still needs.
        const uint32_t rowBytes = std::max(1u, (256u >> level) / 4) * 8;
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < size; ++i)
            expected.push_back(LevelFill(level, i));
        EXPECT_EQ(DeviceRows(texture, level, rowBytes, size / rowBytes), expected) << level;
    }
    // DXT1 takes half a byte a pixel, and only the top level is counted.
    EXPECT_EQ(Render->TextureBytes, 256 * 256 / 2);
}

TEST_F(Textures, LowTextureSwitchDropsTheTopLevelOfDds) {
    RenderLowTextures = true;
    const int32_t index = Render->Texture_Load(Dir.Write("Ground.dds", WriteDds(256, 256, 9, D3DFMT_DXT5)));
    EXPECT_EQ(Texture(index).Width, 128);
    EXPECT_EQ(Lines("CreateTexture"),
              std::vector<std::string>{"CreateTexture 128x128 8 0 DXT5 MANAGED -> Texture#1"});
    std::vector<uint8_t> expected;
    // The device's level 0 must hold the file's level 1. At 128 pixels wide that is 32 blocks of
    // 16 bytes, and this one row of 512 bytes is compared.
    for (uint32_t i = 0; i < 32 * 16; ++i)
        expected.push_back(LevelFill(1, i));
    EXPECT_EQ(DeviceRows(Texture(index), 0, 32 * 16, 1), expected);
}

TEST_F(Textures, DamagedOrUnknownImagesGiveATwoByTwoTextureWithNothingUploaded) {
    TgaFixture rle;
    rle.Type = 10;
    for (const std::string& name :
         {std::string("rle.tga"), std::string("cut.dds"), std::string("bad.png"), std::string("other.bmp")}) {
        // The TGA is well formed but of the run-length type 10; the other three files hold 40
        // bytes that form no valid header.
        const std::string bytes = name == "rle.tga" ? WriteTga(rle) : std::string(40, 'x');
        const int32_t index = Render->Texture_Load(Dir.Write(name, bytes));
        EXPECT_EQ(Texture(index).Width, 2) << name;
        EXPECT_EQ(Texture(index).Height, 2) << name;
        EXPECT_EQ(Texture(index).State, RESOURCE_CREATED) << name;
    }
    // Each name gets its own texture instead of sharing one placeholder. No lock in the log means
    // that no pixels were written.
    EXPECT_EQ(Lines("CreateTexture").size(), 4u);
    EXPECT_TRUE(Lines("Texture.LockRect").empty());
}

TEST_F(Textures, MissingFilesAreFatal) {
    const std::string folder = Dir.Folder();
    // Unlike a damaged file, which still yields a texture, a file that is not there stops the
    // program. The message names the reader chosen by the extension and repeats the path as it was
    // given.
    EXPECT_HALT(Render->Texture_Load(folder + "none.tga"),
                "Load_TGA(" + folder + "none.tga) -> FILE NOT FOUND!");
    EXPECT_HALT(Render->Texture_Load(folder + "none.dds"),
                "Load_DDS(" + folder + "none.dds) -> FILE NOT FOUND!");
    EXPECT_HALT(Render->Texture_Load(folder + "none.png"),
                "Load_PNG(" + folder + "none.png) -> FILE NOT FOUND!");
}

TEST_F(Textures, PathInAnotherLetterCaseFindsTheSameTexture) {
    WriteTgaFile("Units/Knight.tga", 2, 2, 2, 32);
    // The three paths differ only in slashes and letter case. A single CreateTexture line shows
    // that the later two loads are answered from the table, without a second device texture.
    const int32_t first = Render->Texture_Load(Dir.Folder() + "Units\\Knight.tga");
    const int32_t other = Render->Texture_Load(Dir.Folder() + "Units/Knight.tga");
    const int32_t second = Render->Texture_Load(Dir.Folder() + "UNITS\\KNIGHT.TGA");
    EXPECT_EQ(first, other);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Render->TextureCount(), 1);
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
}

TEST_F(Textures, ReleasedTextureIsReturnedUnchangedByLoad) {
    const std::string path = WriteTgaFile("a.tga", 2, 2, 2, 32);
    const int32_t index = Render->Texture_Load(path);
    Render->Texture_Delete(index, false);
    EXPECT_EQ(Texture(index).State, RESOURCE_RELEASED);
    EXPECT_EQ(Render->DeviceTextureCount, 0);
    // Drops the lines of the first load, so that the empty CreateTexture list below speaks for the
    // second load alone.
    Session->TakeLog();
    // The name is still in the table, so the load returns its index and does not bring the device
    // texture back. Reloading is a separate step, as Texture_ReloadGroup shows.
    EXPECT_EQ(Render->Texture_Load(path), index);
    EXPECT_EQ(Texture(index).State, RESOURCE_RELEASED);
    EXPECT_TRUE(Lines("CreateTexture").empty());
}

TEST_F(Textures, DeleteWithFreeEmptiesTheSlotForTheNextTexture) {
    const int32_t a = Render->Texture_Load(WriteTgaFile("a.tga", 2, 2, 2, 32));
    const int32_t b = Render->Texture_Load(WriteTgaFile("b.tga", 4, 4, 2, 32));
    Render->Texture_Delete(a, true);
    EXPECT_EQ(Render->Textures.Get(a), nullptr);
    // The freed slot still counts: TextureCount stays at 2 while the bytes fall to the 64 of b
    // alone.
    EXPECT_EQ(Render->TextureCount(), 2);
    EXPECT_EQ(Render->TextureBytes, 4 * 4 * 4);
    Render->Texture_Delete(a, true);  // an empty slot is ignored
    Render->Texture_Delete(-1, true); // so are indices outside
    Render->Texture_Delete(99, false);
    // The next load takes the freed slot 0, and b keeps its index and its entry, so indices held
    // elsewhere stay valid.
    EXPECT_EQ(Render->Texture_Load(WriteTgaFile("c.tga", 2, 2, 2, 32)), a);
    EXPECT_EQ(Texture(b).FileName, "b.tga");
}

TEST_F(Textures, GroupsAreReleasedAndReloadedByMask) {
    // The defaults apply to textures made after the call, not to those already in the table. The
    // second argument is the group, a bit that the group calls match against their mask.
    Render->SetTextureDefaults(TEXTURE_KEEP_DATA | TEXTURE_NO_MIPMAPS, 2);
    const int32_t icon = Render->Texture_Load(WriteTgaFile("icon.tga", 2, 1, 2, 32));
    Render->SetTextureDefaults(0, 32);
    const int32_t map = Render->Texture_Load(WriteTgaFile("map.tga", 2, 1, 2, 32));
    Render->SetTextureDefaults(0, 64);
    const int32_t battle = Render->Texture_Load(WriteTgaFile("battle.tga", 2, 1, 2, 32));
    Render->SetTextureDefaults(0, 0);

    // The mask 2 | 32 catches the icon and the map but not the battle texture in group 64. With
    // false the entries stay in the table as released.
    Render->Texture_DeleteGroup(2 | 32, false);
    EXPECT_EQ(Texture(icon).State, RESOURCE_RELEASED);
    EXPECT_EQ(Texture(map).State, RESOURCE_RELEASED);
    EXPECT_EQ(Texture(battle).State, RESOURCE_CREATED);
    EXPECT_EQ(Render->DeviceTextureCount, 1);

    Session->TakeLog();
    // The map is released too, but its bit 32 is not in the mask 2, so it stays as it is and only
    // one texture is created.
    Render->Texture_ReloadGroup(2);
    EXPECT_EQ(Texture(icon).State, RESOURCE_CREATED);
    EXPECT_EQ(Texture(map).State, RESOURCE_RELEASED);
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);
    // The icon kept its pixels and uploads them again.
    EXPECT_EQ(DeviceRows(Texture(icon), 0, 8, 1), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // With true the matching slot is emptied, while the released map outside the mask keeps its
    // entry.
    Render->Texture_DeleteGroup(64, true);
    EXPECT_EQ(Render->Textures.Get(battle), nullptr);
    EXPECT_NE(Render->Textures.Get(map), nullptr);
}

TEST_F(Textures, KeptPixelsStayOnTheDeviceAloneAndComeBackAfterAReleaseOrAReset) {
    // The shared checks receive the reset as a callback. After LoseDevice(2) the first CheckDevice
    // still finds the device lost, and the second one resets it and restores the textures.
    CheckKeptTexturesComeBack(*Render, Dir, [&] {
        Session->LoseDevice(2);
        EXPECT_FALSE(Render->CheckDevice());
        EXPECT_TRUE(Render->CheckDevice());
    });
}

// ---- Targets ----

struct TargetCase {
    // Also serves as the test's name in GoogleTest, so it must be unique and made of letters and
    // digits without spaces.
    const char* Name;
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    int32_t Levels;
    D3DFORMAT Format;
    // Leads to a depth surface only for render targets: the first default case passes D24S8 and
    // expects no such surface.
    D3DFORMAT Depth;
    // Flags handed to SetTextureDefaults before the target is made.
    uint32_t Flags;
    // The slot index is appended to form the entry's name, so slot 1 with DEFAULT_ gives
    // DEFAULT_1.
    const char* Prefix;
    int32_t AllocatedWidth;
    int32_t AllocatedHeight;
    // The whole device log of the creation, in order; a call too many fails the case as much as
    // one missing. Texture numbers start at #2 because the file loaded first has taken #1.
    std::vector<std::string> Calls;
};

// GoogleTest finds this by argument type and prints the case's name in place of a dump of its
// bytes.
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.Name;
}

// Joins the helpers of Textures with a parameter, so that one test body runs for each target case.
class TextureTargets : public Textures, public testing::WithParamInterface<TargetCase> {};

TEST_P(TextureTargets, CreateTheKindsDeviceObjectsUnderItsName) {
    const TargetCase& c = GetParam();
    Render->SetTextureDefaults(c.Flags, 8);
    // With slot 0 taken, the index 1 in the name and the return value cannot be mistaken for a
    // default of zero.
    Render->Texture_Load(WriteTgaFile("first.tga", 2, 2, 2, 32)); // takes slot 0
    Session->TakeLog();
    const int32_t index =
        Render->Texture_CreateTarget(c.Kind, c.Width, c.Height, c.Levels, c.Format, c.Depth);
    EXPECT_EQ(index, 1);
    T3D_Texture& texture = Texture(index);
    EXPECT_EQ(texture.FileName, std::string(c.Prefix) + "1");
    EXPECT_EQ(texture.Width, c.AllocatedWidth);
    EXPECT_EQ(texture.Height, c.AllocatedHeight);
    EXPECT_EQ(texture.Group, 8u);
    EXPECT_EQ(texture.IsRenderTarget, c.Kind == TEXTURE_RENDERTARGET);
    EXPECT_EQ(texture.IsOffscreen, c.Kind == TEXTURE_OFFSCREEN);
    EXPECT_EQ(Session->TakeLog(), c.Calls);
}

// Default textures are rounded up to powers of two with a least side of 2, so 100x60 becomes
// 128x64 and 1x3 becomes 2x4. Asking for 3 levels moves the texture from the managed to the
// default pool. Render targets and offscreen surfaces keep the size asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureTargets,
    testing::Values(TargetCase{"DefaultRoundsToPowersOfTwo",
                               TEXTURE_DEFAULT,
                               100,
                               60,
                               1,
                               D3DFMT_A8R8G8B8,
                               D3DFMT_D24S8,
                               0,
                               "DEFAULT_",
                               128,
                               64,
                               {"CreateTexture 128x64 0 AUTOGENMIPMAP A8R8G8B8 MANAGED -> Texture#2",
                                "Texture.SetAutoGenFilterType Texture#2 ANISOTROPIC"}},
                    TargetCase{"DefaultWithoutMipMaps",
                               TEXTURE_DEFAULT,
                               1,
                               3,
                               1,
                               D3DFMT_R5G6B5,
                               D3DFMT_UNKNOWN,
                               TEXTURE_NO_MIPMAPS,
                               "DEFAULT_",
                               2,
                               4,
                               {"CreateTexture 2x4 1 0 R5G6B5 MANAGED -> Texture#2"}},
                    TargetCase{"DefaultWithLevelsLivesInTheDefaultPool",
                               TEXTURE_DEFAULT,
                               64,
                               64,
                               3,
                               D3DFMT_A8R8G8B8,
                               D3DFMT_UNKNOWN,
                               0,
                               "DEFAULT_",
                               64,
                               64,
                               {"CreateTexture 64x64 3 0 A8R8G8B8 DEFAULT -> Texture#2"}},
                    TargetCase{"RenderTargetKeepsItsSize",
                               TEXTURE_RENDERTARGET,
                               100,
                               60,
                               1,
                               D3DFMT_A8R8G8B8,
                               D3DFMT_D24S8,
                               0,
                               "RENDERTARGET_",
                               100,
                               60,
                               {"CreateTexture 100x60 1 RENDERTARGET A8R8G8B8 DEFAULT -> Texture#2",
                                "Texture.GetSurfaceLevel Texture#2 0 -> Texture#2.Level0",
                                "CreateDepthStencilSurface 100x60 D24S8 MS0 0 1 -> DepthSurface#1"}},
                    TargetCase{"RenderTargetWithoutDepth",
                               TEXTURE_RENDERTARGET,
                               32,
                               32,
                               1,
                               D3DFMT_R32F,
                               D3DFMT_UNKNOWN,
                               0,
                               "RENDERTARGET_",
                               32,
                               32,
                               {"CreateTexture 32x32 1 RENDERTARGET R32F DEFAULT -> Texture#2",
                                "Texture.GetSurfaceLevel Texture#2 0 -> Texture#2.Level0"}},
                    TargetCase{"OffscreenInSystemMemory",
                               TEXTURE_OFFSCREEN,
                               100,
                               60,
                               1,
                               D3DFMT_R5G6B5,
                               D3DFMT_UNKNOWN,
                               0,
                               "OFFSCREEN_",
                               100,
                               60,
                               {"CreateOffscreenPlainSurface 100x60 R5G6B5 SYSTEMMEM -> Surface#1"}}),
    [](const testing::TestParamInfo<TargetCase>& p) { return std::string(p.param.Name); });

TEST_F(Textures, UnknownTargetKindGivesNone) {
    // A refused kind returns -1 and takes no slot.
    EXPECT_EQ(Render->Texture_CreateTarget(3, 8, 8, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN), -1);
    EXPECT_EQ(Render->TextureCount(), 0);
}

TEST_F(Textures, CopiedTargetPixelsAreReadBackOneAtATime) {
    const int32_t target =
        Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, 4, 2, 1, D3DFMT_R5G6B5, D3DFMT_D24S8);
    // The copy has the target's size and format, as GetRenderTargetData requires of its system
    // memory destination.
    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 4, 2, 1, D3DFMT_R5G6B5, D3DFMT_UNKNOWN);
    Session->TakeLog();
    Render->Texture_CopyTarget(target, copy);
    EXPECT_EQ(Session->TakeLog(), std::vector<std::string>{"GetRenderTargetData Texture#1.Level0 Surface#1"});
    Render->Texture_CopyTarget(copy, target); // the wrong way round does nothing
    Render->Texture_CopyTarget(target, 77);
    EXPECT_TRUE(Session->TakeLog().empty());

    // Put known texels into the copy, as a rendered picture would be.
    IDirect3DSurface9* surface = Texture(copy).OffscreenSurface;
    D3DLOCKED_RECT locked{};
    // ASSERT stops the test here, since the lines below write through the pointer the lock gives.
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    // Row 1 begins one pitch after the start, so row1[3] is the pixel at x 3, y 1.
    auto* row1 = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    row1[3] = 0xBEEF;
    surface->UnlockRect();
    // Removes the test's own lock, so that the log check below sees only the one made by
    // Texture_ReadPixel.
    Session->TakeLog();

    // Sixteen bytes hold the largest pixel in the format table, A32B32G32R32F.
    uint8_t bytes[16] = {};
    Render->Texture_ReadPixel(copy, 3, 1, bytes);
    uint16_t value = 0;
    std::memcpy(&value, bytes, 2);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(bytes[2], 0); // two bytes for R5G6B5
    // Only the single pixel is locked: left 3, top 1, right 4, bottom 2, with 16 being
    // D3DLOCK_READONLY.
    EXPECT_EQ(Lines("Surface.LockRect"), std::vector<std::string>{"Surface.LockRect Surface#1 3,1,4,2 16"});

    // A refused read must leave the caller's buffer as it was. The copy is 4 wide, so x 4 is the
    // first column outside.
    uint8_t untouched[4] = {9, 9, 9, 9};
    Render->Texture_ReadPixel(copy, 4, 0, untouched);   // outside
    Render->Texture_ReadPixel(target, 0, 0, untouched); // not an offscreen texture
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(Textures, FullTableEndsTheProgramWithItsMessage) {
    Render->BeginDeferredLoading(); // queued, so no device objects are made for the many targets
    // Each target takes the next free slot, so the returned index equals i until the table is
    // full.
    for (int32_t i = 0; i < MaxTextures; ++i)
        ASSERT_EQ(Render->Texture_CreateTarget(TEXTURE_DEFAULT, 2, 2, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN), i);
    EXPECT_HALT(Render->Texture_CreateTarget(TEXTURE_DEFAULT, 2, 2, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN),
                "T3D_Render.Texture_CreateTarget -> TEXTURE TABLE FULL!");
    // A file that exists and has a new name, so the load can fail neither on a missing file nor
    // find an entry to return; it has to ask for a slot.
    const std::string path = WriteTgaFile("late.tga", 2, 2, 2, 32);
    EXPECT_HALT(Render->Texture_Load(path), "T3D_Render.Texture_Load(" + path + ") -> TEXTURE TABLE FULL!");
    EXPECT_EQ(Render->TextureCount(), MaxTextures);
    Render->EndDeferredLoading();
}

// ---- Device reset ----

TEST_F(Textures, ResetReleasesAndRecreatesExactlyTheTexturesThatHadDeviceObjects) {
    // The textures are set up to cover each state a reset can meet: pixels kept, pixels dropped,
    // released, three objects of other kinds or pools, and one still queued.
    Render->SetTextureDefaults(TEXTURE_KEEP_DATA | TEXTURE_NO_MIPMAPS, 1);
    const int32_t kept = Render->Texture_Load(WriteTgaFile("kept.tga", 2, 1, 2, 32));
    Render->SetTextureDefaults(0, 2);
    const int32_t plain = Render->Texture_Load(WriteTgaFile("plain.tga", 2, 1, 2, 32));
    const int32_t released = Render->Texture_Load(WriteTgaFile("released.tga", 2, 1, 2, 32));
    Render->Texture_Delete(released, false);
    const int32_t target =
        Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, 16, 16, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    const int32_t offscreen =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 16, 16, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    const int32_t pooled =
        Render->Texture_CreateTarget(TEXTURE_DEFAULT, 16, 16, 2, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    Render->BeginDeferredLoading();
    // Loaded while loading is deferred, so its file has been read but it has no device texture
    // yet.
    const int32_t queued = Render->Texture_Load(WriteTgaFile("queued.tga", 2, 1, 2, 32));
    Render->EndDeferredLoading();
    const int32_t bytesBefore = Render->TextureBytes;
    const int32_t countBefore = Render->DeviceTextureCount;
    // The five are kept, plain, target, offscreen and pooled; the released and the queued texture
    // own nothing on the device.
    EXPECT_EQ(countBefore, 5);

    Session->LoseDevice(2);
    EXPECT_FALSE(Render->CheckDevice()); // lost
    // Leaves only the calls of the reset and the restoring in the log for the counts below.
    Session->TakeLog();
    EXPECT_TRUE(Render->CheckDevice());                     // released, reset, restored
    EXPECT_EQ(Session->Faults, std::vector<std::string>{}); // nothing of the default pool survived the reset

    for (int32_t index : {kept, plain, target, offscreen, pooled})
        EXPECT_EQ(Texture(index).State, RESOURCE_CREATED) << index;
    EXPECT_EQ(Texture(released).State, RESOURCE_RELEASED);
    EXPECT_EQ(Texture(queued).State, RESOURCE_FILE_READ);
    // Four textures come back through CreateTexture: kept, plain, target and pooled. The offscreen
    // one has its own call, and the depth surface belongs to the target.
    EXPECT_EQ(Lines("CreateTexture").size(), 4u);
    EXPECT_EQ(Lines("CreateOffscreenPlainSurface").size(), 1u);
    EXPECT_EQ(Lines("CreateDepthStencilSurface").size(), 1u);
    EXPECT_EQ(Render->TextureBytes, bytesBefore);
    EXPECT_EQ(Render->DeviceTextureCount, countBefore);
    // Kept pixels are uploaded again; the texture whose data was dropped comes back empty.
    EXPECT_EQ(DeviceRows(Texture(kept), 0, 8, 1), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(DeviceRows(Texture(plain), 0, 8, 1), std::vector<uint8_t>(8, 0));

    // The queued texture was not lost in the reset: processing the queue still creates it.
    Render->ProcessDeferred(10'000'000);
    EXPECT_EQ(Texture(queued).State, RESOURCE_CREATED);
}

TEST_F(Textures, FailingResetReleasesNothingTwice) {
    Render->Texture_Load(WriteTgaFile("a.tga", 2, 1, 2, 32));
    Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, 8, 8, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    Session->LoseDevice(2);
    EXPECT_FALSE(Render->CheckDevice());
    // This reset fails after the textures have been released, so the next CheckDevice starts with
    // nothing to release.
    Session->FailCall("Reset", D3DERR_DEVICELOST);
    EXPECT_FALSE(Render->CheckDevice());
    // A second release of the same textures would take the count below 0. The final check brings
    // both back, which shows that the failed attempt did not forget which ones to restore.
    EXPECT_EQ(Render->DeviceTextureCount, 0);
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceTextureCount, 2);
}

} // namespace

// One format table answers the device layer's pixel sizes, the texture costs and the read-back sizes.
TEST(TextureFormatSizes, ComeFromOneTable) {
    const struct {
        D3DFORMAT Format;
        // Compressed formats count their average: a DXT1 block of 8 bytes over 16 pixels is 64 /
        // 16 = 4 bits, and a DXT5 block of 16 bytes gives 8.
        int32_t Bits;      // TextureFormatBits
        // Zero where a single pixel cannot be read back: depth formats that are not lockable,
        // compressed blocks and unknown formats.
        int32_t ReadBytes; // ReadPixelBytes
        // Bytes of one 4x4 block, or 0 for a format that is not block-compressed.
        uint32_t Block;    // FormatBlockBytes
    } cases[] = {
        {D3DFMT_A8R8G8B8, 32, 4, 0},
        {D3DFMT_X8R8G8B8, 32, 4, 0},
        {D3DFMT_R5G6B5, 16, 2, 0},
        {D3DFMT_A8L8, 16, 2, 0},
        {D3DFMT_L8, 8, 1, 0},
        {D3DFMT_A16B16G16R16F, 64, 8, 0},
        {D3DFMT_A32B32G32R32F, 128, 16, 0},
        {static_cast<D3DFORMAT>(62), 32, 4, 0},
        {D3DFMT_D16_LOCKABLE, 16, 2, 0},
        {D3DFMT_D32F_LOCKABLE, 32, 4, 0},
        {D3DFMT_D24S8, 32, 0, 0},
        {D3DFMT_D16, 16, 0, 0},
        {D3DFMT_D32, 32, 0, 0},
        {D3DFMT_DXT1, 4, 0, 8},
        {D3DFMT_DXT3, 8, 0, 16},
        {D3DFMT_DXT5, 8, 0, 16},
        {D3DFMT_UNKNOWN, 0, 0, 0},
        {static_cast<D3DFORMAT>(12345), 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Adds the format's number to a failure message, since all rows share the same checks.
        SCOPED_TRACE(static_cast<uint32_t>(c.Format));
        EXPECT_EQ(TextureFormatBits(c.Format), c.Bits);
        EXPECT_EQ(ReadPixelBytes(c.Format), c.ReadBytes);
        EXPECT_EQ(FormatBlockBytes(c.Format), c.Block);
        // Compressed formats have no size per pixel at the device layer and give 0 there, although
        // TextureFormatBits reports their average.
        EXPECT_EQ(FormatBitsPerPixel(c.Format), c.Block == 0 ? static_cast<uint32_t>(c.Bits) : 0u);
    }
}
