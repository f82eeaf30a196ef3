// The picture manifest: what a line holds and which lines are refused, with their line numbers.
#include "tools/uigen/picture_set.h"

#include <gtest/gtest.h>

namespace {

// One text covers three formats, comments, a blank line and a CRLF ending, so the test also shows
// that skipping a line does not upset the ones after it.
TEST(PictureManifest, ReadsEveryFieldAndSkipsCommentsAndBlankLines) {
    const std::string text = "# the set\n"
                             "\n"
                             "Interface/Windows/Common/Button_Hover.tga 160 40 TGA button:hover "
                             "5C452B,2B1F14FF,EDC76B Main menu \r\n"
                             "  # indented comment\n"
                             "Interface/Common/Icons/Coats/Coat07.DDS 54 54 DXT5 coat 1A3C8C,F0D040 7\n"
                             "Models/Ground_n.dds 64 32 DXT1 normal -\n";
    std::vector<PictureLine> pictures;
    std::string error;
    ASSERT_TRUE(ParseManifest(text, pictures, error)) << error;
    // Stops the test on a wrong count, since pictures[0] to pictures[2] are read below.
    ASSERT_EQ(pictures.size(), 3u);
    const PictureLine& button = pictures[0];
    // Line numbers start at 1 and count the skipped comment and blank line.
    EXPECT_EQ(button.Line, 3);
    EXPECT_EQ(button.Path, "Interface/Windows/Common/Button_Hover.tga");
    EXPECT_EQ(button.Width, 160);
    EXPECT_EQ(button.Height, 40);
    EXPECT_EQ(button.Format, PictureFormat::Tga32);
    // "button:hover" is split at the colon into recipe and variant.
    EXPECT_EQ(button.Recipe, "button");
    EXPECT_EQ(button.Variant, "hover");
    ASSERT_EQ(button.Colors.size(), 3u);
    // Each pair of hex digits is one channel over 255: 5C is 92, about 0.361.
    EXPECT_FLOAT_EQ(button.Colors[0].R, 0x5C / 255.0f);
    // Six digits give no alpha, so the colour is opaque; the second colour spells its alpha out as
    // FF.
    EXPECT_FLOAT_EQ(button.Colors[0].A, 1.0f);
    EXPECT_FLOAT_EQ(button.Colors[1].B, 0x14 / 255.0f);
    // The label is the rest of the line: its inner space stays, the trailing space and carriage
    // return go.
    EXPECT_EQ(button.Label, "Main menu");
    EXPECT_EQ(pictures[1].Format, PictureFormat::Dxt5);
    EXPECT_EQ(pictures[1].Label, "7");
    EXPECT_EQ(pictures[2].Format, PictureFormat::Dxt1);
    // A "-" in the colours' place means none.
    EXPECT_TRUE(pictures[2].Colors.empty());
    EXPECT_EQ(pictures[2].Label, "");
}

TEST(PictureManifest, RefusesBadLinesNamingTheLine) {
    struct Case {
        std::string Line;
        // A fragment of the expected message, not the whole of it.
        std::string Error;
    };
    // Sizes fail on both sides of 1 to 4096 (0 and 5000), and 1234567 fails because seven digits
    // are neither RRGGBB nor RRGGBBAA.
    const Case cases[] = {
        {"A/b.tga 16 16 TGA fill", "needs path, width, height, format, recipe and colours"},
        {"A/b.tga 0 16 TGA fill 000000", "size must be two whole numbers from 1 to 4096"},
        {"A/b.tga 16 5000 TGA fill 000000", "size must be"},
        {"A/b.tga 16 x TGA fill 000000", "size must be"},
        {"A/b.tga 16 16 PNG fill 000000", "unknown format \"PNG\""},
        {"A/b.dds 16 16 TGA fill 000000", "extension does not fit the format"},
        {"A/b.tga 16 16 DXT1 fill 000000", "extension does not fit the format"},
        {"/A/b.tga 16 16 TGA fill 000000", "must be relative"},
        {"A\\b.tga 16 16 TGA fill 000000", "must be relative"},
        {"A/../../b.tga 16 16 TGA fill 000000", "\"..\" part"},
        {"A//b.tga 16 16 TGA fill 000000", "empty"},
        {"A/b.tga 16 16 TGA paint 000000", "unknown recipe \"paint\""},
        {"A/b.tga 16 16 TGA button:pressed -", "has no variant \"pressed\""},
        {"A/b.tga 16 16 TGA glyph -", "has no variant \"\""},
        {"A/b.tga 16 16 TGA fill:red 000000", "has no variant \"red\""},
        {"A/b.tga 16 16 TGA fill 00000G", "bad colour \"00000G\""},
        {"A/b.tga 16 16 TGA fill 1234567", "bad colour"},
        {"A/b.tga 16 16 TGA coat 102030 5", "needs 2 colours"},
        {"A/b.tga 16 16 TGA fill -", "needs 1 colours"},
    };
    for (const Case& c : cases) {
        std::vector<PictureLine> pictures;
        std::string error;
        // The bad line comes third, after a comment and a valid entry, so the reported number must
        // count both.
        EXPECT_FALSE(ParseManifest("# first\nA/ok.tga 4 4 TGA clear -\n" + c.Line + "\n", pictures, error))
            << c.Line;
        // rfind from position 0 can match only at the start, so this checks the message's prefix.
        EXPECT_EQ(error.rfind("manifest line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Line << " -> " << error;
    }
}

// The two sizes differ, so the path alone makes the lines duplicates.
TEST(PictureManifest, RefusesASecondLineForTheSameFileInAnyLetterCase) {
    std::vector<PictureLine> pictures;
    std::string error;
    EXPECT_FALSE(
        ParseManifest("Interface/A.tga 4 4 TGA clear -\ninterface/a.TGA 8 8 TGA clear -\n", pictures, error));
    // The later line is the one refused, quoted in its own spelling.
    EXPECT_EQ(error, "manifest line 2: \"interface/a.TGA\" is already in the manifest");
}

} // namespace
