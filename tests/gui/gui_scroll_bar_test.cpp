// Scroll bars: arrows, thumb dragging, continuous and stepped holds, and where the parts are drawn.
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

#include <cmath>

namespace {

// The values are the sprite numbers seen in the expected draws: 1 and 4 for the arrows at rest, 7
// for the thumb. They have to stay consecutive, as the set-up registers the images by counting
// from first to last.
enum Images : int32_t {
    kFirstNormal = 1,
    kFirstHover,
    kFirstDown,
    kSecondNormal,
    kSecondHover,
    kSecondDown,
    kThumbNormal,
    kThumbHover,
};

// A vertical bar at (100, 50), 20 wide and 200 high, arrow zones of 20 and a 20-pixel thumb: the
// thumb travels 140 pixels.
class GuiScrollBars : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddScenes(3);
        for (int32_t image = kFirstNormal; image <= kThumbHover; ++image)
            recorded_drawing::AddSprite(image, 16, 20);
        window = MakeWindow("W");
        bar = std::make_unique<TGUI_ScrollBar>(Render);
        bar->X = 100;
        bar->Y = 50;
        bar->Width = 20;
        bar->Height = 200;
        bar->ArrowSize = 20;
        bar->ThumbWidth = 16;
        bar->ThumbHeight = 20;
        bar->FirstArrowNormal = kFirstNormal;
        bar->FirstArrowHover = kFirstHover;
        bar->FirstArrowDown = kFirstDown;
        bar->SecondArrowNormal = kSecondNormal;
        bar->SecondArrowHover = kSecondHover;
        bar->SecondArrowDown = kSecondDown;
        bar->ThumbNormal = kThumbNormal;
        bar->ThumbHover = kThumbHover;
        // The window gets a plain pointer; the fixture's unique_ptr owns the bar.
        window->Children.push_back(bar.get());
        OpenRoot(window);
    }

    // Presses at (x, y) at time `at` and runs that frame.
    void PressAt(int x, int y, uint32_t at) {
        // The clock is set before the frame runs, because holding an arrow moves the bar by the
        // time passed since the last frame.
        Now = at;
        MoveTo(x, y);
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
    }
    // Lets time pass with the button and the pointer left as they are, which is how a hold is
    // played.
    void FrameAt(uint32_t at) {
        Now = at;
        RunFrame();
    }
    // Leaves the clock alone, so the release adds no further hold time.
    void ReleaseAt(int x, int y) {
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
    }

    TGUI_Window* window = nullptr;
    std::unique_ptr<TGUI_ScrollBar> bar;
};

} // namespace

TEST_F(GuiScrollBars, SetPositionKeepsToZeroThroughOne) {
    const struct {
        float value, expected;
    } cases[] = {{0.4f, 0.4f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases) {
        bar->SetPosition(c.value);
        EXPECT_EQ(bar->Position, c.expected) << c.value;
    }
}

TEST_F(GuiScrollBars, TheThumbIsDrawnAtItsPositionAlongTheTravel) {
    struct Case {
        const char* name;
        bool horizontal;
        float position;
        bool enabled;
        std::vector<std::string> draws;
    };
    // The vertical thumb starts at 50 + 20 + position * 140, which is 140 in the middle and 210 at
    // the end. Parts 16 wide are centred in the 20 of the bar, hence x = 102.
    const Case cases[] = {
        {"vertical, middle",
         false,
         0.5f,
         true,
         {"scene 0 sprite 1 at (102, 50) alpha -1", "scene 0 sprite 4 at (102, 230) alpha -1",
          "scene 0 sprite 7 at (102, 140) alpha -1"}},
        {"vertical, end",
         false,
         1.0f,
         true,
         {"scene 0 sprite 1 at (102, 50) alpha -1", "scene 0 sprite 4 at (102, 230) alpha -1",
          "scene 0 sprite 7 at (102, 210) alpha -1"}},
        {"disabled shows no thumb",
         false,
         0.5f,
         false,
         {"scene 0 sprite 1 at (102, 50) alpha -1", "scene 0 sprite 4 at (102, 230) alpha -1"}},
        // 200 wide, 20 high: the arrows are 16 wide and 20 high, the thumb 16 x 20.
        {"horizontal, a quarter",
         true,
         0.25f,
         true,
         {"scene 0 sprite 1 at (100, 50) alpha -1", "scene 0 sprite 4 at (284, 50) alpha -1",
          "scene 0 sprite 7 at (156, 50) alpha -1"}},
    };
    for (const Case& c : cases) {
        // Nothing switches the bar back, so the horizontal case has to stay last. Its travel still
        // counts arrow zones of 20: 200 - 40 - 16 = 144, and a quarter puts the thumb at 100 + 20
        // + 36 = 156. The second arrow is set by its image width, at 300 - 16 = 284.
        if (c.horizontal) {
            bar->Horizontal = 1;
            bar->Width = 200;
            bar->Height = 20;
        }
        bar->Position = c.position;
        bar->Enabled = c.enabled;
        recorded_drawing::ClearDraws();
        bar->Draw(0);
        EXPECT_EQ(recorded_drawing::Draws(), c.draws) << c.name;
    }
}

TEST_F(GuiScrollBars, HoldingTheSecondArrowMovesContinuouslyAndStopsAtOne) {
    bar->Position = 0.2f;
    PressAt(110, 240, 1000);
    EXPECT_EQ(bar->PressedArrow, 2);
    EXPECT_EQ(bar->SecondArrowImage, kSecondDown);
    // The frame of the press only starts the hold; movement comes from the time that passes
    // afterwards.
    EXPECT_FLOAT_EQ(bar->Position, 0.2f);
    FrameAt(1300);
    // A thousandth of the range for each millisecond: 300 ms add 0.3. The next 1200 ms would lead
    // to 1.7 and are held at 1.
    EXPECT_FLOAT_EQ(bar->Position, 0.5f);
    FrameAt(2500);
    EXPECT_EQ(bar->Position, 1.0f);
    ReleaseAt(110, 240);
    EXPECT_EQ(bar->PressedArrow, 0);
}

TEST_F(GuiScrollBars, HoldingTheFirstArrowMovesBackAndStopsAtZero) {
    bar->Position = 0.2f;
    // 5 along the bar, inside the first arrow's zone of 20.
    PressAt(110, 55, 1000);
    EXPECT_EQ(bar->FirstArrowImage, kFirstDown);
    FrameAt(1100);
    EXPECT_NEAR(bar->Position, 0.1f, 1e-6);
    FrameAt(1500);
    EXPECT_EQ(bar->Position, 0.0f);
}

TEST_F(GuiScrollBars, WithoutContinuousEachArrowPressMovesOneStep) {
    bar->Continuous = false;
    bar->Position = 0.85f;
    PressAt(110, 240, 1000);
    FrameAt(5000);
    // One step is 0.1 for each press, however long it is held: four seconds still give 0.95.
    EXPECT_FLOAT_EQ(bar->Position, 0.95f);
    ReleaseAt(110, 240);
    PressAt(110, 240, 6000);
    ReleaseAt(110, 240);
    // The second step would reach 1.05 and is cut to 1, so the step back below starts from there
    // and gives 0.9.
    EXPECT_EQ(bar->Position, 1.0f);
    PressAt(110, 55, 7000);
    ReleaseAt(110, 55);
    EXPECT_FLOAT_EQ(bar->Position, 0.9f);
}

TEST_F(GuiScrollBars, DraggingOnTheTrackPlacesTheThumbUnderThePointer) {
    // Pointer y 160 is 110 along: the thumb's middle there puts its start 80 into the travel of 140.
    PressAt(110, 160, 1000);
    // 110 less half the thumb, 10, less the arrow zone, 20, is 80.
    EXPECT_FLOAT_EQ(bar->Position, 80.0f / 140.0f);
    MoveTo(110, 220); // 170 along: past the travel's end
    RunFrame();
    EXPECT_EQ(bar->Position, 1.0f);
    // Over an arrow zone the drag goes on; it starts no arrow action.
    MoveTo(110, 60);
    RunFrame();
    EXPECT_EQ(bar->PressedArrow, 0);
    // 10 along would put the thumb's start at 10 - 10 - 20 = -20, which is held at 0.
    EXPECT_EQ(bar->Position, 0.0f);
}

TEST_F(GuiScrollBars, PressingAnArrowAndSlidingOntoTheTrackTurnsIntoDragging) {
    bar->Position = 0.2f;
    // 190 along, in the second arrow's zone, so this begins as an arrow action.
    PressAt(110, 240, 1000);
    Now = 1100;
    MoveTo(110, 230); // 180 along: the thumb's start 150 is past the travel's end
    RunFrame();
    // Leaving the zone with the button held ends the arrow action for good, and the same frame
    // already places the thumb.
    EXPECT_EQ(bar->PressedArrow, 0);
    EXPECT_EQ(bar->Position, 1.0f);
}

TEST_F(GuiScrollBars, ABarWithoutTravelKeepsPositionZeroWhenDragged) {
    bar->ThumbHeight = 160; // 200 - 2 x 20 - 160 = 0
    bar->Position = 0.0f;
    // The position is a share of the travel, so with a travel of 0 there is nothing to divide by
    // and the drag must leave it at 0.
    PressAt(110, 150, 1000);
    EXPECT_EQ(bar->Position, 0.0f);
    // Changed while the button is still held, so the same drag goes on with a thumb larger than
    // the room between the arrows.
    bar->ThumbHeight = 180; // a travel of -20
    MoveTo(110, 140);
    RunFrame();
    EXPECT_EQ(bar->Position, 0.0f);
    EXPECT_FALSE(std::isnan(bar->Position));
}

TEST_F(GuiScrollBars, HoverLightsTheArrowOrTheThumbUnderThePointer) {
    // 20 for the arrow zone plus half of the 140 travel gives the start of 90.
    bar->Position = 0.5f; // thumb from 90 to 110 along
    MoveTo(110, 55);
    RunFrame();
    EXPECT_EQ(bar->FirstArrowImage, kFirstHover);
    EXPECT_EQ(bar->SecondArrowImage, kSecondNormal);
    MoveTo(110, 140); // 90 along: the thumb's first pixel
    RunFrame();
    EXPECT_EQ(bar->FirstArrowImage, kFirstNormal);
    EXPECT_EQ(bar->ThumbImage, kThumbHover);
    MoveTo(110, 161); // 111 along: just past it
    RunFrame();
    EXPECT_EQ(bar->ThumbImage, kThumbNormal);
    // 195 along, past the 180 at which the second arrow's zone begins.
    MoveTo(110, 245);
    RunFrame();
    EXPECT_EQ(bar->SecondArrowImage, kSecondHover);
    // Far outside the bar: with nothing under the pointer the lit arrow has to go back to its
    // normal image.
    MoveTo(300, 300);
    RunFrame();
    EXPECT_EQ(bar->SecondArrowImage, kSecondNormal);
    EXPECT_EQ(bar->ThumbImage, kThumbNormal);
}
