#include "render/font.h"

#include "platform/win32/code_page.h"
#include "render/font_layout.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/font_files.h"
#include "tools/writers/image_files.h"

#include <algorithm>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace d3d9;

namespace {

class Fonts : public RenderFixture {
protected:
    void TearDown() override {
        win32::SetCodePage(1252);
        RenderFixture::TearDown();
    }

    // Writes name.ini and name.tga into the test folder and returns the description's path.
    std::string WriteFont(const std::string& name, const std::string& charset,
                          const GlyphSheetFixture& sheet) {
        Dir.Write("Fonts/" + name + ".tga", WriteGlyphSheet(sheet));
        return Dir.Write("Fonts/" + name + ".ini", FontDescription(name + ".tga", charset));
    }

    T3D_Font& Font(int32_t index) {
        T3D_Font* font = Render->Font_Get(index);
        EXPECT_NE(font, nullptr);
        return *font;
    }

    // The red byte of the packed texture on the device at a glyph's top-left texel.
    uint8_t PackedRed(const T3D_Font& font, char16_t c) {
        const T3D_Texture* texture = Render->Textures.Get(font.Texture);
        const T3D_SpriteVertex& corner = (*font.Glyphs)[c][0];
        const auto x = static_cast<int32_t>(corner.U * static_cast<float>(texture->Width));
        const auto y = static_cast<int32_t>(corner.V * static_cast<float>(texture->Height));
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->Texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t red = static_cast<const uint8_t*>(locked.pBits)[y * locked.Pitch + x * 4 + 2];
        texture->Texture->UnlockRect(0);
        return red;
    }

    // A font of the characters A B ? with advances 5, 6, 4 and line height 8.
    int32_t LoadAbFont() {
        return Render->Font_Load(WriteFont("Ab", "A B?", GlyphSheetFixture{64, 8, {5, 6, 4}}));
    }
};

TEST_F(Fonts, ScanFindsGlyphsBandByBandInCharsetOrder) {
    // Six glyphs on a 20-wide sheet in two bands; the space and the tab of the charset are skipped.
    GlyphSheetFixture sheet{20, 7, {5, 6, 4, 9, 3, 2}};
    const int32_t index = Render->Font_Load(WriteFont("Bands", "a b\tcdef", sheet));
    T3D_Font& font = Font(index);
    EXPECT_EQ(font.LineHeight, 7);
    EXPECT_EQ(font.Spacing, 1);
    EXPECT_EQ(font.Color, 0xFFFFFFFFu);
    EXPECT_EQ(font.State, RESOURCE_CREATED);
    EXPECT_EQ(font.FileName, "bands.ini");
    const std::u16string kept = u"abcdef";
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(font.Advance(kept[i]), sheet.Widths[i]) << i;
        EXPECT_EQ(PackedRed(font, kept[i]), i + 1) << "glyph " << i << " copied from its sheet cell";
    }
    EXPECT_EQ(font.Advances->size(), size_t{'f'} + 1);
    EXPECT_EQ(font.Advance(u' '), (5 + 6 + 4 + 9 + 3 + 2) / 6); // the average width
    EXPECT_EQ(font.Advance(u'\t'), 0);
    const T3D_GlyphQuad& b = (*font.Glyphs)[u'b'];
    EXPECT_EQ(b[2].X, 6.0f);
    EXPECT_EQ(b[2].Y, 7.0f);
    EXPECT_EQ(b[0].Color, 0xFFFFFFFFu);
}

// A charset that reaches a far sign (the trademark sign, U+2122) indexes a table of 8,483 quads, nearly a
// megabyte: the pages between the glyphs are never written, so they take no memory, and their quads read
// as zeroed ones.
TEST_F(Fonts, TheGlyphTableBetweenFarCharactersStaysUntouched) {
    const int32_t index =
        Render->Font_Load(WriteFont("Far", "ab\xE2\x84\xA2", GlyphSheetFixture{64, 4, {3, 4, 5}}));
    const T3D_GlyphTable& glyphs = *Font(index).Glyphs;
    ASSERT_EQ(glyphs.size(), size_t{0x2123});
    EXPECT_EQ(glyphs[0x2122][2].X, 5.0f);
    EXPECT_EQ(glyphs[u'b'][2].X, 4.0f);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(glyphs.data()) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(glyphs.data() + glyphs.size());
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
    const auto touched =
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
    // The page of "a" and "b" and the page of the sign, out of about 230.
    EXPECT_LE(touched, 3) << "of " << resident.size() << " pages";
    EXPECT_EQ(glyphs[0x1000][0].W, 0.0f);
    EXPECT_EQ(glyphs[0x1000][0].Color, 0u);
}

TEST_F(Fonts, GlyphsBeyondTheCharsetAreIgnoredAndMissingOnesHaveNone) {
    const int32_t few = Render->Font_Load(WriteFont("Few", "xy", GlyphSheetFixture{64, 4, {3, 3, 3}}));
    EXPECT_EQ(Font(few).Advance(u'y'), 3);
    EXPECT_EQ(Font(few).Advances->size(), size_t{'y'} + 1);
    const int32_t many = Render->Font_Load(WriteFont("Many", "xyz", GlyphSheetFixture{64, 4, {3, 5}}));
    EXPECT_EQ(Font(many).Advance(u'z'), 0);
    EXPECT_EQ(Font(many).Advance(u' '), 4);
}

TEST(FontLayout, PackedTextureGrowsUntilTheRowsFit) {
    struct Case {
        int32_t LineHeight;
        std::vector<int32_t> Widths;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {5, {10, 10}, 32, 8},                     // one row: y = 6 below 32 / 4
        {10, {10, 10, 10}, 32, 32},               // two rows: y = 22 is not below 32 / 2
        {9, {20, 20, 20, 20}, 64, 32},            // 20 of 64 rows; at 32 the fourth row is out
        {12, {30, 30, 30, 30, 30, 30}, 64, 64},   // three rows of 13: y = 39
        {4, std::vector<int32_t>(40, 6), 64, 32}, // 9 glyphs a row at 64
        {2, {31}, 64, 16},                        // a glyph as wide as 32 needs 64
    };
    for (const Case& c : cases) {
        std::vector<TGlyphRect> rects;
        for (int32_t w : c.Widths)
            rects.push_back(TGlyphRect{0, 0, w, c.LineHeight});
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(PackedTextureSize(rects, c.LineHeight, width, height));
        EXPECT_EQ(width, c.Width) << c.LineHeight;
        EXPECT_EQ(height, c.Height) << c.LineHeight;
    }
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(PackedTextureSize({TGlyphRect{0, 0, MaxFontTextureSize, 1}}, 1, width, height));
}

TEST_F(Fonts, TextWidthSumsAdvancesAndSpacing) {
    T3D_Font& font = Font(LoadAbFont());
    struct Case {
        std::u16string Text;
        int32_t Spacing;
        bool CountSpaces;
        int32_t Width, Spaces;
    };
    const Case cases[] = {
        {u"AB", 1, false, 12, 0},
        {u"A B", 1, false, 12, 1},
        {u"A B", 1, true, 12 + 5, 1}, // the space's advance is the average (5 + 6 + 4) / 3
        {u"AB", FontSpacingDefault, false, 12, 0},
        {u"AB", 0, false, 11, 0},
        {u"AxB", 2, false, 15, 0}, // a character without a glyph adds no advance
        {std::u16string(1, char16_t{0x4000}), 1, false, 0, 0},
        {u"", 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t width = -1;
        int32_t height = -1;
        EXPECT_EQ(font.TextWidth(c.Text, width, height, c.Spacing, c.CountSpaces), c.Spaces);
        EXPECT_EQ(width, c.Width) << c.Text.size() << " spacing " << c.Spacing;
        EXPECT_EQ(height, 8);
    }
}

TEST_F(Fonts, PrintWritesOneQuadPerCharacterWithQuestionMarksForMissingGlyphs) {
    T3D_Font& font = Font(LoadAbFont());
    const int32_t sprite = Render->Sprite_Add(1, 1);
    font.Print(u"A B\nA", sprite, FontSpacingDefault, 0);
    const T3D_Sprite& s = *Render->Sprite_Get(sprite);
    ASSERT_EQ(s.QuadCount(), 5);
    // Pens: A at 0, space at 6 (no spacing after a space), B at 11, "?" at 18, A at 23.
    const float lefts[] = {0, 6, 11, 18, 23};
    const float widths[] = {5, 5, 6, 4, 5};
    for (int32_t q = 0; q < 5; ++q) {
        EXPECT_EQ(s.Vertices[4 * q].X, lefts[q]) << q;
        EXPECT_EQ(s.Vertices[4 * q + 2].X, lefts[q] + widths[q]) << q;
        EXPECT_EQ(s.Vertices[4 * q + 2].Y, 8.0f) << q;
    }
    const T3D_GlyphQuad& question = (*font.Glyphs)[u'?'];
    EXPECT_EQ(s.Vertices[12].U, question[0].U);
    EXPECT_EQ(s.Vertices[14].V, question[2].V);
    EXPECT_EQ(s.Vertices[6].U, 0.0f); // the space has no texture rectangle
    EXPECT_EQ(s.Vertices[0].Color, 0xFFFFFFFFu);
    ASSERT_EQ(s.Textures.size(), 1u);
    EXPECT_EQ(s.MainTexture, font.Texture);
    EXPECT_EQ(s.Textures[0].Clamp, 1);

    // Spacing 0 lets glyphs touch; a colour paints every byte; an empty text leaves an empty sprite.
    font.Print(u"AB", sprite, 0, 0x80102030u);
    EXPECT_EQ(s.Vertices[4].X, 5.0f);
    EXPECT_EQ(s.Vertices[7].Color, 0x80102030u);
    font.Print(u"", sprite, 0, 0);
    EXPECT_TRUE(s.Vertices.empty());
    font.Print(u"A", 99, 0, 0); // no such sprite: nothing
}

TEST_F(Fonts, WithoutAQuestionMarkMissingGlyphsDrawNothing) {
    T3D_Font& font = Font(Render->Font_Load(WriteFont("NoQ", "AB", GlyphSheetFixture{64, 8, {5, 6}})));
    const int32_t sprite = Render->Sprite_Add(1, 1);
    font.Print(u"AxB", sprite, 1, 0);
    const T3D_Sprite& s = *Render->Sprite_Get(sprite);
    ASSERT_EQ(s.QuadCount(), 2);
    EXPECT_EQ(s.Vertices[4].X, 6.0f);
}

TEST_F(Fonts, PrintAnsiReadsTheActiveCodePage) {
    // U+0410 (Cyrillic A) and U+00C0 (A grave) are both byte 0xC0, in 1251 and 1252.
    T3D_Font& font =
        Font(Render->Font_Load(WriteFont("Pages", "\xD0\x90\xC3\x80", GlyphSheetFixture{64, 8, {7, 3}})));
    const int32_t sprite = Render->Sprite_Add(1, 1);
    const struct {
        int Page;
        float Width;
    } cases[] = {{1251, 7}, {1252, 3}};
    for (const auto& c : cases) {
        win32::SetCodePage(c.Page);
        font.PrintAnsi("\xC0", sprite, 1, 0);
        EXPECT_EQ(Render->Sprite_Get(sprite)->Width, c.Width) << c.Page;
    }
}

TEST_F(Fonts, CloneSharesGlyphsButKeepsItsOwnColour) {
    const int32_t source = LoadAbFont();
    const int32_t clone = Render->Font_Clone(source);
    EXPECT_EQ(clone, source + 1);
    T3D_Font& copy = Font(clone);
    T3D_Font& original = Font(source);
    EXPECT_EQ(copy.Glyphs, original.Glyphs);
    EXPECT_EQ(copy.Texture, original.Texture);
    EXPECT_EQ(copy.LineHeight, 8);
    EXPECT_EQ(copy.State, RESOURCE_CREATED);
    EXPECT_TRUE(copy.FileName.empty());
    copy.SetColor(140, 140, 140);
    copy.SetAlpha(160);
    EXPECT_EQ(copy.Color, 0xA08C8C8Cu);
    EXPECT_EQ(original.Color, 0xFFFFFFFFu);
    const int32_t sprite = Render->Sprite_Add(1, 1);
    copy.Print(u"A", sprite, FontSpacingDefault, 0);
    EXPECT_EQ(Render->Sprite_Get(sprite)->Vertices[0].Color, 0xA08C8C8Cu);
    original.Print(u"A", sprite, FontSpacingDefault, 0);
    EXPECT_EQ(Render->Sprite_Get(sprite)->Vertices[0].Color, 0xFFFFFFFFu);
    EXPECT_EQ(Render->Font_Clone(42), -1);
}

TEST_F(Fonts, LoadingTheSameFileAgainGivesTheSameIndex) {
    const int32_t first = LoadAbFont();
    EXPECT_EQ(Render->Font_Load(Dir.Folder() + "FONTS/ab.INI"), first);
    EXPECT_EQ(Render->Fonts.Count(), 1);
    const T3D_Texture* texture = Render->Textures.Get(Font(first).Texture);
    EXPECT_EQ(texture->Width, 32);
    EXPECT_EQ(texture->Height, 16); // one row of 8: y = 9 is not below 32 / 4
    EXPECT_EQ(texture->ImageWidth, 32);
    EXPECT_EQ(texture->State, RESOURCE_CREATED);
}

TEST_F(Fonts, DeferredLoadingQueuesTheGlyphTextureWithItsPackedImage) {
    const std::string path = WriteFont("Later", "AB", GlyphSheetFixture{64, 8, {5, 6}});
    // Once with deferral switched on, once from a loader thread.
    for (int way = 0; way < 2; ++way) {
        int32_t index = -1;
        if (way == 0) {
            Render->BeginDeferredLoading();
            index = Render->Font_Load(path);
            Render->EndDeferredLoading();
        } else {
            // Another spelling of the folder, so that the font is loaded anew.
            std::thread loader([&] { index = Render->Font_Load(Dir.Folder() + "Fonts/../Fonts/Later.ini"); });
            loader.join();
        }
        T3D_Texture* texture = Render->Textures.Get(Font(index).Texture);
        EXPECT_NE(texture->State, RESOURCE_CREATED) << way;
        EXPECT_EQ(Font(index).State, RESOURCE_CREATED) << way;
        Render->ProcessDeferred(100000000);
        EXPECT_TRUE(Render->IsDeferredQueueEmpty()) << way;
        ASSERT_EQ(texture->State, RESOURCE_CREATED) << way;
        // The device texture holds the packed glyphs: B's cell starts at column 6 of row 0.
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->Texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[6 * 4 + 2], 2) << way;
        texture->Texture->UnlockRect(0);
    }
}

// The packed glyphs live on the device alone: no copy stays in memory after the upload, and a reset
// reads them back before the device texture goes.
TEST_F(Fonts, GlyphTextureKeepsNoCopyAndSurvivesADeviceReset) {
    T3D_Font& font = Font(LoadAbFont());
    EXPECT_TRUE(Render->Textures.Get(font.Texture)->Levels.empty());
    Session->LoseDevice(2);
    EXPECT_FALSE(Render->CheckDevice());
    EXPECT_TRUE(Render->CheckDevice());
    T3D_Texture* texture = Render->Textures.Get(font.Texture);
    ASSERT_EQ(texture->State, RESOURCE_CREATED);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->Texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[2], 1); // A's first texel
    texture->Texture->UnlockRect(0);
    EXPECT_TRUE(texture->Levels.empty());
}

TEST_F(Fonts, UnusableFilesEndTheProgramNamingThem) {
    const std::string missing = Dir.Folder() + "Fonts/Missing.ini";
    EXPECT_HALT(Render->Font_Load(missing), "TIniFile.Load(" + missing + ") -> FILE NOT FOUND!");

    const std::string noSheet = Dir.Write("Fonts/NoSheet.ini", FontDescription("Gone.tga", "A"));
    EXPECT_HALT(Render->Font_Load(noSheet), "T3D_Font.Load(" + noSheet + ") -> GLYPH SHEET " + Dir.Folder() +
                                                "Fonts/Gone.tga NOT FOUND!");
    // A damaged description that names no sheet: the stop names the description, not only its folder.
    const std::string unnamed = Dir.Write("Fonts/Unnamed.ini", "[Font]\r\nCharset=A\r\n");
    EXPECT_HALT(Render->Font_Load(unnamed),
                "T3D_Font.Load(" + unnamed + ") -> NO GLYPH SHEET NAMED (Texture)!");

    const std::string empty = WriteFont("Empty", "AB", GlyphSheetFixture{16, 4, {}});
    EXPECT_HALT(Render->Font_Load(empty),
                "T3D_Font.Load(" + empty + ") -> NO GLYPHS IN " + Dir.Folder() + "Fonts/Empty.tga!");

    const std::string noCharset = WriteFont("NoCharset", " \t", GlyphSheetFixture{16, 4, {3}});
    EXPECT_HALT(Render->Font_Load(noCharset),
                "T3D_Font.Load(" + noCharset + ") -> NO GLYPHS IN " + Dir.Folder() + "Fonts/NoCharset.tga!");

    TgaFixture grey;
    grey.Type = 3;
    grey.Depth = 8;
    grey.Pixels = {255};
    Dir.Write("Fonts/Grey.tga", WriteTga(grey));
    const std::string greyFont = Dir.Write("Fonts/Grey.ini", FontDescription("Grey.tga", "A"));
    EXPECT_HALT(Render->Font_Load(greyFont), "T3D_Font.Load(" + greyFont + ") -> GLYPH SHEET " +
                                                 Dir.Folder() + "Fonts/Grey.tga HAS NO ALPHA CHANNEL!");
}

} // namespace
