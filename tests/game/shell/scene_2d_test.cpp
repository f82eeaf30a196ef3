// The "2D" scene of the interface: which part of a target texture holds its picture.
#include "game/shell/scene_2d.h"

#include <gtest/gtest.h>

namespace {

TEST(Scene2DTargetCoords, PartOfTheTextureThatHoldsThePicture) {
    const struct {
        int32_t Width, Height;
        float U, V;
    } cases[] = {
        {1866, 1050, 1.0f, 1050.0f / 1866.0f}, // not a power of two: a square of the larger edge
        {1280, 720, 1.0f, 0.5625f},
        {1500, 1200, 1.0f, 0.8f},
        {600, 800, 0.75f, 1.0f},
        {1024, 512, 1.0f, 1.0f}, // powers of two keep their own size
        {256, 256, 1.0f, 1.0f},
        {0, 720, 1.0f, 1.0f}, // no picture: the whole texture
    };
    for (const auto& c : cases) {
        const TTargetCoords coords = TargetTexCoords(c.Width, c.Height);
        EXPECT_FLOAT_EQ(coords.U, c.U) << c.Width << " x " << c.Height;
        EXPECT_FLOAT_EQ(coords.V, c.V) << c.Width << " x " << c.Height;
    }
}

} // namespace
