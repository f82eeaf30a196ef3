// Drawing on the OpenGL back end: where sprites and meshes land, and the render states that decide it.
#include "tests/platform/gl_device_fixture.h"

#include <cstring>
#include <functional>

namespace gltest {

namespace {

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;
constexpr uint32_t Blue = 0xFF0000FF;

// Counts pixels of a target that differ from expected(x, y), and reports the first.
::testing::AssertionResult PixelsAre(const std::vector<uint32_t>& pixels, UINT width,
                                     const std::function<uint32_t(UINT, UINT)>& expected, int tolerance = 2) {
    for (size_t i = 0; i < pixels.size(); ++i) {
        UINT x = UINT(i % width);
        UINT y = UINT(i / width);
        if (!Near(pixels[i], expected(x, y), tolerance))
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                 << pixels[i] << ", expected " << expected(x, y);
    }
    return ::testing::AssertionSuccess();
}

bool Inside(UINT x, UINT y, UINT left, UINT top, UINT right, UINT bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

} // namespace

// A sprite placed at whole pixels minus half a pixel (as the render pass places them) covers exactly
// its pixels, top rows at the top, in a target texture and in the back buffer alike.
TEST_F(GLDeviceTest, SpriteAtWholePixelsCoversExactlyItsPixels) {
    IDirect3DSurface9* targetSurface = nullptr;
    ASSERT_NE(MakeTarget(Size, Size, D3DFMT_A8R8G8B8, &targetSurface), nullptr);
    UseSpriteShaders(false);
    for (IDirect3DSurface9* target : {targetSurface, BackBuffer}) {
        SCOPED_TRACE(target == BackBuffer ? "back buffer" : "target texture");
        ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
        auto quad = Quad(3 - 0.5f, 5 - 0.5f, 4, 2, Red);
        auto lower = Quad(10 - 0.5f, 20 - 0.5f, 1, 1, Green);
        quad.insert(quad.end(), lower.begin(), lower.end());
        ASSERT_EQ(DrawSprite(quad), D3D_OK);
        EXPECT_TRUE(PixelsAre(ReadTarget(target), Size, [](UINT x, UINT y) {
            return Inside(x, y, 3, 5, 7, 7) ? Red : Inside(x, y, 10, 20, 11, 21) ? Green : Black;
        }));
    }
}

} // namespace gltest
