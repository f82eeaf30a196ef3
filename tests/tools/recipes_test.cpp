// The recipes: each draws something, each variant its own picture, and labels and colours show.
#include "tools/uigen/picture_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

const GlyphFace& Face() {
    static const GlyphFace face(VELMORA_PICTURE_FONT);
    return face;
}

PictureLine Line(std::string_view recipe, std::string_view variant, std::string label = "",
                 std::vector<Rgba> colors = {}) {
    PictureLine line;
    line.Width = 48;
    line.Height = 40;
    line.Recipe = recipe;
    line.Variant = variant;
    line.Label = std::move(label);
    line.Colors = std::move(colors);
    // A recipe that needs colours gets a red and a blue.
    while (line.Colors.size() < 2)
        line.Colors.push_back(line.Colors.empty() ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 1, 1});
    return line;
}

std::vector<uint8_t> Pixels(const PictureLine& line) {
    return DrawPicture(line, Face()).ToImage().Pixels;
}

int VisiblePixels(const std::vector<uint8_t>& pixels) {
    int visible = 0;
    for (size_t i = 3; i < pixels.size(); i += 4)
        visible += pixels[i] > 0 ? 1 : 0;
    return visible;
}

TEST(PictureRecipes, EveryRecipeDrawsAndEveryVariantDiffers) {
    ASSERT_TRUE(Face().Valid());
    for (const RecipeInfo& recipe : Recipes()) {
        std::vector<std::string_view> variants = recipe.Variants;
        if (variants.empty())
            variants.push_back("");
        std::map<std::vector<uint8_t>, std::string_view> drawn;
        for (const std::string_view variant : variants) {
            const auto pixels = Pixels(Line(recipe.Name, variant, "7"));
            if (recipe.Name == "clear")
                EXPECT_EQ(VisiblePixels(pixels), 0);
            else
                EXPECT_GT(VisiblePixels(pixels), 48 * 40 / 10) << recipe.Name << ":" << variant;
            const auto [at, added] = drawn.emplace(pixels, variant);
            EXPECT_TRUE(added) << recipe.Name << ":" << variant << " draws as " << at->second;
        }
    }
}

TEST(PictureRecipes, LabelsAndColoursChangeThePicture) {
    struct Case {
        std::string_view Recipe, Variant;
    };
    // Recipes that draw their label, and recipes whose first colour shows.
    const Case labelled[] = {{"glyph", "circle"},  {"coat", ""},   {"portrait", ""}, {"background", ""},
                             {"button", "normal"}, {"cursor", ""}, {"panel", ""},    {"slot", "plain"}};
    for (const Case& c : labelled) {
        EXPECT_NE(Pixels(Line(c.Recipe, c.Variant, "A")), Pixels(Line(c.Recipe, c.Variant, "B")))
            << c.Recipe << " draws its label";
        EXPECT_NE(Pixels(Line(c.Recipe, c.Variant, "A", {Rgba{1, 0, 0, 1}})),
                  Pixels(Line(c.Recipe, c.Variant, "A", {Rgba{0, 1, 0, 1}})))
            << c.Recipe << " uses its first colour";
    }
}

// The labelled slots of the manifest: the wells of the equipment places, each with its word.
std::vector<PictureLine> LabelledSlots() {
    std::ifstream in(VELMORA_PICTURE_MANIFEST, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<PictureLine> all, slots;
    std::string error;
    EXPECT_TRUE(ParseManifest(text.str(), all, error)) << error;
    for (const PictureLine& line : all)
        if (line.Recipe == "slot" && !line.Label.empty())
            slots.push_back(line);
    return slots;
}

// The box of the pixels that the label changes; empty (Right < Left) when it changes none.
struct Box {
    int32_t Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};
Box LabelBox(PictureLine line) {
    const auto with = DrawPicture(line, Face()).ToImage();
    line.Label.clear();
    const auto without = DrawPicture(line, Face()).ToImage();
    Box box;
    for (int32_t y = 0; y < with.Height; ++y)
        for (int32_t x = 0; x < with.Width; ++x)
            if (std::memcmp(with.At(x, y), without.At(x, y), 4) != 0) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

TEST(PictureRecipes, SlotWordsStayInsideTheirFrames) {
    const auto slots = LabelledSlots();
    ASSERT_GE(slots.size(), 10u);
    for (const PictureLine& slot : slots) {
        const Box box = LabelBox(slot);
        ASSERT_GE(box.Right, box.Left) << slot.Path << " shows its word";
        // The frame and its light line take the outer six pixels (and more on wider slots).
        const int32_t frame = 6;
        EXPECT_GE(box.Left, frame) << slot.Path;
        EXPECT_LT(box.Right, slot.Width - frame) << slot.Path;
        EXPECT_GE(box.Top, frame) << slot.Path;
        EXPECT_LT(box.Bottom, slot.Height - frame) << slot.Path;
    }
}

TEST(PictureRecipes, SlotWordsHaveOneLetterSizeWhateverTheSlot) {
    // A capital drawn on a small and on a large slot stands equally tall.
    std::map<int32_t, int32_t> heights;
    for (const int32_t side : {70, 96}) {
        PictureLine line = Line("slot", "plain", "H");
        line.Width = line.Height = side;
        const Box box = LabelBox(line);
        heights[side] = box.Bottom - box.Top;
    }
    EXPECT_GT(heights[70], 6);
    EXPECT_EQ(heights[70], heights[96]);
    // No word of the manifest is shrunk to fit: each row fits inside its slot at the common size.
    for (const PictureLine& slot : LabelledSlots()) {
        const SlotWord word = LayOutSlotWord(Face(), slot.Label, slot.Width, slot.Height);
        EXPECT_EQ(word.PixelSize, SlotWordPixelSize);
        ASSERT_FALSE(word.Rows.empty()) << slot.Label;
        for (const std::string& row : word.Rows)
            EXPECT_LE(Face().TextWidth(row, word.PixelSize), word.MaxWidth) << slot.Path << ": " << row;
    }
}

TEST(PictureRecipes, CoatsOfOneColourPairDifferByNumber) {
    // The number picks the division of the field, so two coats of the same colours still differ apart from
    // their numbers: the field outside the central roundel differs too.
    const auto a = DrawPicture(Line("coat", "", "1"), Face()).ToImage();
    const auto b = DrawPicture(Line("coat", "", "2"), Face()).ToImage();
    int differing = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x) {
            const float dx = static_cast<float>(x) - 24, dy = static_cast<float>(y) - 20;
            if (dx * dx + dy * dy > 12 * 12 && std::memcmp(a.At(x, y), b.At(x, y), 4) != 0)
                ++differing;
        }
    EXPECT_GT(differing, 100);
}

TEST(PictureRecipes, FlatNormalMapPointsStraightUp) {
    PictureLine plain = Line("normal", "");
    plain.Colors.clear();
    const auto flat = DrawPicture(plain, Face()).ToImage();
    for (int32_t y = 0; y < flat.Height; y += 7)
        for (int32_t x = 0; x < flat.Width; x += 7)
            EXPECT_EQ(std::vector<uint8_t>(flat.At(x, y), flat.At(x, y) + 4),
                      (std::vector<uint8_t>{128, 128, 255, 255}));
}

// The two parts of a panel drawn one under the other leave no gap between them: every pixel of the upper
// part's last row and of the lower part's first row is opaque between the side outlines, while the
// panel's outer corners (the upper part's top and the lower part's bottom) are rounded off.
// A selection marker with a number as label leaves that many columns clear on each side (the tutorials'
// list draws its marker from the list's left edge and clips the list's 5-pixel margin), and draws within.
TEST(PictureRecipes, ASelectionLeavesItsSideColumnsClear) {
    PictureLine line = Line("selection", "", "8");
    line.Width = 256;
    line.Height = 24;
    const auto image = DrawPicture(line, Face()).ToImage();
    for (int32_t y = 0; y < image.Height; ++y)
        for (const int32_t x : {0, 5, 7, image.Width - 8, image.Width - 1})
            EXPECT_EQ(image.At(x, y)[3], 0) << x << ", " << y;
    int32_t seen = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        seen += image.At(9, y)[3] > 0 ? 1 : 0;
    EXPECT_GT(seen, image.Height / 2) << "the marker's left edge stands just inside the clear columns";
}

TEST(PictureRecipes, PanelPartsJoinWithoutAGap) {
    const auto upper = DrawPicture(Line("panelpart", "upper"), Face()).ToImage();
    const auto lower = DrawPicture(Line("panelpart", "lower"), Face()).ToImage();
    for (int32_t x = 3; x < upper.Width - 3; ++x) {
        EXPECT_EQ(upper.At(x, upper.Height - 1)[3], 255) << "the upper part's bottom row at " << x;
        EXPECT_EQ(lower.At(x, 0)[3], 255) << "the lower part's top row at " << x;
    }
    for (const int32_t x : {0, upper.Width - 1}) {
        EXPECT_EQ(upper.At(x, 0)[3], 0) << "the upper part's top corner at " << x;
        EXPECT_EQ(lower.At(x, lower.Height - 1)[3], 0) << "the lower part's bottom corner at " << x;
    }
    // The upper part closes along its bottom: its last row is the outline's colour, not the fill's.
    const auto fill = upper.At(upper.Width / 2, upper.Height / 2);
    const auto edge = upper.At(upper.Width / 2, upper.Height - 1);
    EXPECT_NE(std::vector<uint8_t>(fill, fill + 3), std::vector<uint8_t>(edge, edge + 3));
}

// A lower part's label leaves that many rows clear at its top, where the foot of the upper part drawn
// under it shows; the lower part starts whole on the next row.
TEST(PictureRecipes, ALowerPanelPartLeavesItsLabelsRowsClear) {
    const auto lower = DrawPicture(Line("panelpart", "lower", "12"), Face()).ToImage();
    ASSERT_GT(lower.Height, 13);
    for (int32_t x = 3; x < lower.Width - 3; ++x) {
        for (int32_t y = 0; y < 12; ++y)
            ASSERT_EQ(lower.At(x, y)[3], 0) << x << ", " << y;
        EXPECT_EQ(lower.At(x, 12)[3], 255) << "the lower part's first row at " << x;
    }
}

} // namespace
