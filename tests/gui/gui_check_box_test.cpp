// Check boxes: the clickable area over the words, toggling, and the image of each state.
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

namespace {

// The values run from 1 to 6 without a gap, which lets SetUp add a sprite for each with one loop.
enum Images : int32_t { kOff = 1, kOffDown, kOffDisabled, kOn, kOnDown, kOnDisabled };
constexpr int32_t kFont = 0;

class GuiCheckBoxes : public GuiFixture {
protected:
    // The two disabled images are not set here; the test of the states sets or removes them for
    // each case.
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddScenes(3);
        for (int32_t image = kOff; image <= kOnDisabled; ++image)
            recorded_drawing::AddSprite(image, 20, 20);
        // Ten glyphs of 6 pixels without spacing: 60 pixels of words, 14 high.
        recorded_drawing::AddFont(kFont, 6, 0, 14);
        window = MakeWindow("W");
        box = std::make_unique<TGUI_CheckBox>(Render);
        box->X = 100;
        box->Y = 100;
        box->OffImage = kOff;
        box->OffDownImage = kOffDown;
        box->OnImage = kOn;
        box->OnDownImage = kOnDown;
        box->Text = u"Music on !";
        box->Font = kFont;
        box->Gap = 6;
        window->Children.push_back(box.get());
        OpenRoot(window);
    }

    // Returns -1 unless the draw recorded exactly one line, so a check box that drew nothing and
    // one that drew something besides its image both fail a comparison with a real sprite number.
    int32_t DrawnImage() {
        recorded_drawing::ClearDraws();
        box->Draw(0);
        if (recorded_drawing::Draws().size() != 1)
            return -1;
        const std::string& line = recorded_drawing::Draws()[0];
        return std::stoi(line.substr(15, line.find(" at") - 15));
    }

    TGUI_Window* window = nullptr;
    std::unique_ptr<TGUI_CheckBox> box;
};

} // namespace

TEST_F(GuiCheckBoxes, TheWordsWidenTheClickableArea) {
    static int clicks;
    clicks = 0;
    box->OnClick = [](TGUI_Object*) { ++clicks; };
    // This draw also measures the box, so it has to come before the click: the width is 20 of
    // image + 6 of gap + 60 of words = 86, which reaches from x 100 to 186 and takes in the click
    // at 180.
    EXPECT_EQ(DrawnImage(), kOff);
    EXPECT_EQ(box->Width, 86);
    EXPECT_EQ(box->Height, 20);
    // A click on the words, past the box image.
    MoveTo(180, 110);
    Press(SDL_BUTTON_LEFT, 180, 110);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 180, 110);
    RunFrame();
    EXPECT_TRUE(box->Ticked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(DrawnImage(), kOn);
}

TEST_F(GuiCheckBoxes, WithoutAFontOnlyTheGapWidensTheBox) {
    box->Font = -1;
    // Called for the measuring alone. The gap counts even when no words can be measured: 20 + 6 =
    // 26.
    DrawnImage();
    EXPECT_EQ(box->Width, 26);
    EXPECT_EQ(box->Height, 20);
}

TEST_F(GuiCheckBoxes, EachStateShowsItsImage) {
    struct Case {
        bool ticked, enabled, pressed, disabledImages;
        int32_t image;
    };
    // In the last two rows the box is disabled and has no disabled images, so it falls back to the
    // down image of its ticked state, whether pressed or not.
    const Case cases[] = {
        {false, true, false, true, kOff},          {true, true, false, true, kOn},
        {false, true, true, true, kOffDown},       {true, true, true, true, kOnDown},
        {false, false, false, true, kOffDisabled}, {true, false, false, true, kOnDisabled},
        {false, false, false, false, kOffDown},    {true, false, true, false, kOnDown},
    };
    for (const Case& c : cases) {
        box->Ticked = c.ticked;
        box->Enabled = c.enabled;
        // A press time of -1 means not pressed; 500 is just some time that is not negative.
        box->PressTime = c.pressed ? 500 : -1;
        box->OffDisabledImage = c.disabledImages ? kOffDisabled : -1;
        box->OnDisabledImage = c.disabledImages ? kOnDisabled : -1;
        EXPECT_EQ(DrawnImage(), c.image) << c.ticked << c.enabled << c.pressed << c.disabledImages;
    }
}

TEST_F(GuiCheckBoxes, NothingIsDrawnWhileAnImageOfTheFourIsMissing) {
    // The box is off and not pressed, so the missing image is not even the one it would show. It
    // still draws nothing and takes no size.
    box->OnDownImage = -1;
    EXPECT_EQ(DrawnImage(), -1);
    EXPECT_EQ(box->Width, 0);
}
