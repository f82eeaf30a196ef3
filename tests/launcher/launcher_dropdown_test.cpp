// The resolution list's drop-down as the screen shows it: grabbed as a picture while open, its entries
// must stand out from its background.
#include "tests/launcher/launcher_fixture.h"

#include "tools/writers/image_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

int32_t Luminance(uint32_t rgb) {
    const int32_t r = static_cast<int32_t>((rgb >> 16) & 0xFF);
    const int32_t g = static_cast<int32_t>((rgb >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>(rgb & 0xFF);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// With VELMORA_TEST_PICTURES naming a folder, the picture is kept there as a PNG file to look at.
void KeepPicture(const vcl::TsComboBox::TListPicture& picture, const std::string& name) {
    const char* folder = std::getenv("VELMORA_TEST_PICTURES");
    if (folder == nullptr || picture.Width <= 0)
        return;
    PngFixture png;
    png.Width = picture.Width;
    png.Height = picture.Height;
    for (uint32_t rgb : picture.Pixels)
        for (int shift : {16, 8, 0})
            png.Samples.push_back(static_cast<uint8_t>(rgb >> shift));
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << WritePng(png);
}

using LauncherDropDown = LauncherFixture;

} // namespace

TEST_F(LauncherDropDown, TheOpenResolutionListShowsItsEntriesReadably) {
    // A desktop theme's palette: black text on black windows and menus.
    vcl::Application::SetDesktopPalette(0x000000, 0x000000);
    WriteFolder();
    TLauncher& launcher = Start();
    launcher.Show();
    vcl::TsComboBox& box = *launcher.sComboBoxResolution;
    ASSERT_GE(box.Count(), 3);
    box.DropDown(true);
    ASSERT_TRUE(box.DroppedDown());
    const vcl::TsComboBox::TListPicture picture = box.GrabDroppedList();
    box.DropDown(false);
    KeepPicture(picture, "resolution_list.png");
    ASSERT_GT(picture.Width, 20);
    ASSERT_GT(picture.Height, 3 * 8);

    // The background is the commonest colour; the entries' text is what differs clearly from it. Each
    // entry ("1920x1080" and the like) needs a good number of such pixels.
    std::map<uint32_t, size_t> counts;
    for (uint32_t rgb : picture.Pixels)
        ++counts[rgb];
    const uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    size_t text = 0;
    for (uint32_t rgb : picture.Pixels)
        if (std::abs(Luminance(rgb) - Luminance(background)) >= 80)
            ++text;
    EXPECT_GE(text, static_cast<size_t>(box.Count()) * 20)
        << "background " << std::hex << background << ", " << std::dec << text << " text pixels";
    // Dark skin: a dark list with light text.
    EXPECT_LT(Luminance(background), 80);
    EXPECT_EQ(background, 0x1A1A1Au) << std::hex << background;
}

// The open list drops below the box: the field keeps showing the chosen size whole, whichever entry is
// chosen, instead of the list lying over it.
TEST_F(LauncherDropDown, TheOpenResolutionListLeavesTheFieldUncovered) {
    WriteFolder();
    TLauncher& launcher = Start();
    launcher.Show();
    vcl::TsComboBox& box = *launcher.sComboBoxResolution;
    ASSERT_GE(box.Count(), 3);
    for (const int32_t chosen : {0, box.Count() / 2, box.Count() - 1}) {
        box.SetItemIndex(chosen);
        box.DropDown(true);
        int32_t fieldTop = 0, fieldBottom = 0, listTop = 0, listBottom = 0;
        ASSERT_TRUE(box.DroppedListRows(fieldTop, fieldBottom, listTop, listBottom));
        box.DropDown(false);
        // The list's frame may share the field's one-pixel border line.
        EXPECT_TRUE(listTop >= fieldBottom - 1 || listBottom <= fieldTop + 1)
            << "entry " << chosen << ": field " << fieldTop << ".." << fieldBottom << ", list " << listTop
            << ".." << listBottom;
    }
}
