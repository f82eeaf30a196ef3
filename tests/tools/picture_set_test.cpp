// The whole picture set of the manifest, drawn into a temporary folder: every picture loads through the
// renderer's texture loading with its size and format, a second run gives the same bytes, and the coats
// are distinct and listed in number order.
#include "engine/file_utils.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tools/uigen/picture_set.h"
#include "tools/writers/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Binary mode keeps the bytes as they are on disk, which the picture reader and the byte
// comparison depend on. A file that cannot be opened gives empty text, so the failure shows up in
// the caller's check.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parsed on the first call and shared by the tests after that, so the returned reference stays
// valid for the whole run.
const std::vector<PictureLine>& Manifest() {
    static const std::vector<PictureLine> pictures = [] {
        std::vector<PictureLine> parsed;
        std::string error;
        // A non-fatal check, because the fatal kind returns without a value and cannot be used in
        // a lambda that returns one. The error text goes into the message.
        EXPECT_TRUE(ParseManifest(ReadAll(VELMORA_PICTURE_MANIFEST), parsed, error)) << error;
        return parsed;
    }();
    return pictures;
}

// The font is loaded once, on first use; SetUpTestSuite checks that it is valid before anything is
// drawn with it.
const GlyphFace& Face() {
    static const GlyphFace face(VELMORA_PICTURE_FONT);
    return face;
}

// The set is written once for the whole suite and the tests only read it, so they can run in
// whatever order. A test that needs to write uses a folder of its own.
class PictureSet : public RenderFixture {
protected:
    static void SetUpTestSuite() {
        // The folder must exist before WritePictureSet gets its path, and it has to outlive the
        // tests that read from it.
        Generated = std::make_unique<TempDir>();
        size_t files = 0, bytes = 0;
        std::string error;
        ASSERT_TRUE(Face().Valid());
        ASSERT_TRUE(WritePictureSet(Manifest(), Generated->Path(), Face(), files, bytes, error)) << error;
        // One file for each manifest line; two lines with the same output would still count twice,
        // so this compares the writer's count and not the folder's content.
        ASSERT_EQ(files, Manifest().size());
        EXPECT_LT(bytes, 10u * 1024 * 1024) << "the sample set stays small";
    }
    // Lets go of the folder when the suite ends instead of leaving it to the destruction of static
    // objects at program exit.
    static void TearDownTestSuite() { Generated.reset(); }

    // Static because googletest builds a new fixture object for each test, while the pictures are
    // shared between them.
    static std::unique_ptr<TempDir> Generated;
};

std::unique_ptr<TempDir> PictureSet::Generated;

TEST_F(PictureSet, EveryPictureLoadsThroughTheRendererWithItsSizeAndFormat) {
    // With an empty manifest the loop below would pass without checking anything.
    ASSERT_FALSE(Manifest().empty());
    for (const PictureLine& picture : Manifest()) {
        const int32_t index = Render->Texture_Load((Generated->Path() / picture.Path).string());
        const T3D_Texture* texture = Render->Textures.Get(index);
        // Stops here on a failed load, since the lines below read through the pointer.
        ASSERT_NE(texture, nullptr) << picture.Path;
        EXPECT_EQ(texture->ImageWidth, picture.Width) << picture.Path;
        EXPECT_EQ(texture->ImageHeight, picture.Height) << picture.Path;
        const d3d9::D3DFORMAT expected = picture.Format == PictureFormat::Tga32  ? d3d9::D3DFMT_A8R8G8B8
                                         : picture.Format == PictureFormat::Dxt1 ? d3d9::D3DFMT_DXT1
                                                                                 : d3d9::D3DFMT_DXT5;
        EXPECT_EQ(texture->Format, expected) << picture.Path;
        // Each texture is released before the next one loads, so the whole set is never held at
        // once.
        Render->Texture_Delete(index, true);
    }
}

// Draws the set again into a second folder and compares file by file, so a recipe that depends on
// time, unseeded chance or leftovers of an earlier drawing fails here.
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
        // The first folder contains the second, yet 77 names are expected from each, so the
        // listing must not include the coats of the subfolder.
        ListFiles((Generated->Path() / folder).string() + "Coat*.DDS", listed, false);
        ASSERT_EQ(listed.size(), 77u) << folder;
        // Keyed by the decoded pixels, so two coats that look the same collapse into one entry and
        // the final count drops below 77.
        std::set<std::vector<uint8_t>> distinct;
        for (size_t n = 0; n < listed.size(); ++n) {
            char name[32];
            // Two digits give Coat00.DDS to Coat76.DDS, names of equal length whose alphabetical
            // order is also their number order. Comparing by position finds a gap as well as a
            // wrong order.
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
    // One picture is smaller than a cell and the other larger, so both ways of fitting are tried.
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
    // Asks for the exact colour, so the sample points must lie inside the picture, away from edges
    // where scaling could blend it with the sheet.
    auto isRed = [&](int32_t x, int32_t y) { return sheet.At(x, y)[0] == 255 && sheet.At(x, y)[2] == 0; };
    auto isBlue = [&](int32_t x, int32_t y) { return sheet.At(x, y)[2] == 255 && sheet.At(x, y)[0] == 0; };
    // Cells are 128 pixels wide, so 64, 64 is the middle of the first and 192, 64 the middle of
    // the second. The point at 132, 4 lies just inside the second cell's corner, where the margin
    // must show.
    EXPECT_TRUE(isRed(64, 64));
    EXPECT_TRUE(isBlue(128 + 64, 64)) << "a large picture is scaled into its cell";
    EXPECT_FALSE(isBlue(128 + 4, 4)) << "and keeps a margin";
    EXPECT_FALSE(isRed(256 + 64, 64));
    // The caption under the first cell holds light letters.
    bool caption = false;
    // The strip directly below the first cell. Only green is tested, since the pictures were
    // painted with red or blue, so a high value there comes from the letters.
    for (int32_t y = 128; y < 142; ++y)
        for (int32_t x = 0; x < 128; ++x)
            caption = caption || sheet.At(x, y)[1] > 200;
    EXPECT_TRUE(caption);
}

// A picture that cannot be read is reported with its path, but the image is still returned;
// callers that use fixed coordinates check its size first.
RgbaImage GeneratedPicture(const std::filesystem::path& folder, const std::string& path) {
    RgbaImage image;
    PictureFormat format;
    EXPECT_TRUE(ReadPicture(ReadAll(folder / path), image, format)) << path;
    return image;
}

TEST_F(PictureSet, TheDialogPanelCoversWhatLiesBehindIt) {
    const RgbaImage panel = GeneratedPicture(Generated->Path(), "Interface/Windows/Common/Panel.dds");
    // Also keeps the loops from passing unnoticed on an image that was not read.
    ASSERT_EQ(panel.Width, 256);
    // Inside its rounded rim every pixel is opaque, so the menu's buttons do not show through a dialog.
    for (int32_t y = 16; y < panel.Height - 16; ++y)
        for (int32_t x = 16; x < panel.Width - 16; ++x)
            ASSERT_EQ(panel.At(x, y)[3], 255) << x << "," << y;
}

TEST_F(PictureSet, MenuBackgroundsCarryNoWordWhereTheMenuStands) {
    // The backgrounds' colours stay dim; light letters of a title would be far brighter.
    int backgrounds = 0;
    for (const PictureLine& picture : Manifest()) {
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        if (picture.Recipe != "background" || picture.Path.rfind("Interface/Common/Images/", 0) != 0)
            continue;
        ++backgrounds;
        const RgbaImage image = GeneratedPicture(Generated->Path(), picture.Path);
        int bright = 0;
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x) {
                const uint8_t* p = image.At(x, y);
                // Takes the brightest channel, so a strongly coloured letter counts like a white
                // one. The limit is 200, and a channel of exactly 200 still passes.
                bright += std::max({p[0], p[1], p[2]}) > 0xC8 ? 1 : 0;
            }
        EXPECT_EQ(bright, 0) << picture.Path;
    }
    // Fails when a renamed recipe or folder makes the filter above skip the backgrounds.
    EXPECT_GE(backgrounds, 23);
}

TEST_F(PictureSet, EachHeroCardShowsAFigureOfItsOwnInEveryState) {
    std::vector<std::vector<uint8_t>> cards;
    for (const char* hero : {"Knight", "Baroness", "Mystic"})
        for (const char* state : {"Normal", "Hover", "Down"}) {
            const RgbaImage card =
                GeneratedPicture(Generated->Path(),
                                 std::string("Interface/Windows/Common/Hero_") + hero + "_" + state + ".dds");
            ASSERT_EQ(card.Width, 180) << hero << state;
            ASSERT_EQ(card.Height, 220) << hero << state;
            // A dark head in the middle against a lighter ground beside it.
            auto light = [&](int32_t x, int32_t y) {
                const uint8_t* p = card.At(x, y);
                return p[0] + p[1] + p[2];
            };
            EXPECT_LT(light(90, 79) + 60, light(20, 40)) << hero << state;
            cards.push_back(card.Pixels);
        }
    // Sorting brings equal cards together, and unique then returns an earlier position than the
    // end if even two of the nine match.
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(std::unique(cards.begin(), cards.end()), cards.end()) << "every card and state differs";
}

TEST_F(PictureSet, UnitPortraitsLookTheSameMirroredAsTheBattlesRightPanelShowsThem) {
    int portraits = 0;
    for (const PictureLine& picture : Manifest()) {
        // Portraits labelled with a question mark are left out, because that sign is not
        // symmetric.
        if (picture.Recipe != "portrait" || picture.Label == "?" ||
            picture.Path.rfind("Interface/Common/Icons/Personages/", 0) != 0)
            continue;
        ++portraits;
        const RgbaImage image = GeneratedPicture(Generated->Path(), picture.Path);
        // Counts pixel pairs, not channels. Multiplied by 200 it must stay below the pixel count,
        // which is half a percent: a 64 by 64 picture has 4096 pixels, so 20 pairs pass (4000) and
        // 21 fail (4200).
        int differing = 0;
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width / 2; ++x) {
                const uint8_t* a = image.At(x, y);
                // The partner of column 0 is the last column; in a picture of odd width the middle
                // column is its own partner and is not visited.
                const uint8_t* b = image.At(image.Width - 1 - x, y);
                for (int k = 0; k < 3; ++k)
                    if (std::abs(a[k] - b[k]) > 40) {
                        ++differing;
                        // One differing channel is enough; without leaving the loop the same pair
                        // could count up to three times.
                        break;
                    }
            }
        // A word on the picture would read backwards; the figure and its ground are symmetric.
        EXPECT_LT(differing * 200, image.Width * image.Height) << picture.Path;
    }
    EXPECT_GE(portraits, 10);
}

TEST_F(PictureSet, TheBattlePanelsAreLightWhereTheirBlackNumbersStand) {
    for (const char* panel : {"slot_unit_large_01.DDS", "slot_unit_large_02.DDS"}) {
        const RgbaImage image =
            GeneratedPicture(Generated->Path(), std::string("Interface/Windows/Battle/") + panel);
        ASSERT_EQ(image.Width, 140);
        // The health and attack numbers print at y 151 (font height about 19), x 38 and 98 from the edge.
        for (int32_t y = 151; y < 170; ++y)
            for (int32_t x = 30; x < 120; ++x) {
                const uint8_t* p = image.At(x, y);
                // The mean must be above 144. The division drops the remainder, so the three
                // channels have to add up to at least 435.
                ASSERT_GT((p[0] + p[1] + p[2]) / 3, 0x90) << panel << " " << x << "," << y;
            }
    }
}

} // namespace
