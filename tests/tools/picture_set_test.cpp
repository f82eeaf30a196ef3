// The whole picture set of the manifest, drawn into a temporary folder: every picture loads through the
// renderer's texture loading with its size and format, a second run gives the same bytes, and the coats
// are distinct and listed in number order.
#include "engine/file_utils.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tests/support/picture_files.h"
#include "tools/uigen/picture_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::vector<PictureLine>& Manifest() {
    static const std::vector<PictureLine> pictures = [] {
        std::vector<PictureLine> parsed;
        std::string error;
        EXPECT_TRUE(ParseManifest(ReadAll(VELMORA_PICTURE_MANIFEST), parsed, error)) << error;
        return parsed;
    }();
    return pictures;
}

const GlyphFace& Face() {
    static const GlyphFace face(VELMORA_PICTURE_FONT);
    return face;
}

class PictureSet : public RenderFixture {
protected:
    static void SetUpTestSuite() {
        Generated = std::make_unique<TempDir>();
        size_t files = 0, bytes = 0;
        std::string error;
        ASSERT_TRUE(Face().Valid());
        ASSERT_TRUE(WritePictureSet(Manifest(), Generated->Path(), Face(), files, bytes, error)) << error;
        ASSERT_EQ(files, Manifest().size());
        EXPECT_LT(bytes, 10u * 1024 * 1024) << "the sample set stays small";
    }
    static void TearDownTestSuite() { Generated.reset(); }

    static std::unique_ptr<TempDir> Generated;
};

std::unique_ptr<TempDir> PictureSet::Generated;

TEST_F(PictureSet, EveryPictureLoadsThroughTheRendererWithItsSizeAndFormat) {
    ASSERT_FALSE(Manifest().empty());
    for (const PictureLine& picture : Manifest()) {
        const int32_t index = Render->Texture_Load((Generated->Path() / picture.Path).string());
        const T3D_Texture* texture = Render->Textures.Get(index);
        ASSERT_NE(texture, nullptr) << picture.Path;
        EXPECT_EQ(texture->ImageWidth, picture.Width) << picture.Path;
        EXPECT_EQ(texture->ImageHeight, picture.Height) << picture.Path;
        const d3d9::D3DFORMAT expected = picture.Format == PictureFormat::Tga32  ? d3d9::D3DFMT_A8R8G8B8
                                         : picture.Format == PictureFormat::Dxt1 ? d3d9::D3DFMT_DXT1
                                                                                 : d3d9::D3DFMT_DXT5;
        EXPECT_EQ(texture->Format, expected) << picture.Path;
        Render->Texture_Delete(index, true);
    }
}

TEST_F(PictureSet, ASecondRunWritesTheSameBytes) {
    TempDir again;
    size_t files = 0, bytes = 0;
    std::string error;
    ASSERT_TRUE(WritePictureSet(Manifest(), again.Path(), Face(), files, bytes, error)) << error;
    for (const PictureLine& picture : Manifest())
        ASSERT_EQ(ReadAll(again.Path() / picture.Path), ReadAll(Generated->Path() / picture.Path))
            << picture.Path;
}

TEST_F(PictureSet, SeventySevenDistinctCoatsInBothSizesListInNumberOrder) {
    for (const std::string folder : {"Interface/Common/Icons/Coats/", "Interface/Common/Icons/Coats/32/"}) {
        TStringArray listed;
        ListFiles((Generated->Path() / folder).string() + "Coat*.DDS", listed, false);
        ASSERT_EQ(listed.size(), 77u) << folder;
        std::set<std::vector<uint8_t>> distinct;
        for (size_t n = 0; n < listed.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Coat%02zu.DDS", n);
            EXPECT_EQ(listed[n], name);
            RgbaImage image;
            PictureFormat format;
            ASSERT_TRUE(ReadPicture(ReadAll(Generated->Path() / folder / listed[n]), image, format));
            distinct.insert(image.Pixels);
        }
        EXPECT_EQ(distinct.size(), 77u) << folder;
    }
}

TEST_F(PictureSet, ContactSheetShowsEveryPictureInItsCell) {
    // A red and a blue picture: their cells carry their colours, the rest of the sheet neither.
    std::vector<std::pair<std::string, RgbaImage>> pictures(2);
    pictures[0] = {"red.tga", RgbaImage(40, 20)};
    pictures[1] = {"blue.dds", RgbaImage(300, 300)};
    for (auto& [name, image] : pictures)
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x) {
                uint8_t* p = image.At(x, y);
                p[0] = name == "red.tga" ? 255 : 0;
                p[2] = name == "red.tga" ? 0 : 255;
                p[3] = 255;
            }
    const RgbaImage sheet = ContactSheet(pictures, Face());
    ASSERT_GT(sheet.Width, 256);
    auto isRed = [&](int32_t x, int32_t y) { return sheet.At(x, y)[0] == 255 && sheet.At(x, y)[2] == 0; };
    auto isBlue = [&](int32_t x, int32_t y) { return sheet.At(x, y)[2] == 255 && sheet.At(x, y)[0] == 0; };
    EXPECT_TRUE(isRed(64, 64));
    EXPECT_TRUE(isBlue(128 + 64, 64)) << "a large picture is scaled into its cell";
    EXPECT_FALSE(isBlue(128 + 4, 4)) << "and keeps a margin";
    EXPECT_FALSE(isRed(256 + 64, 64));
    // The caption under the first cell holds light letters.
    bool caption = false;
    for (int32_t y = 128; y < 142; ++y)
        for (int32_t x = 0; x < 128; ++x)
            caption = caption || sheet.At(x, y)[1] > 200;
    EXPECT_TRUE(caption);
}

} // namespace
