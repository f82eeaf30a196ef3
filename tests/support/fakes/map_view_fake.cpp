#include "tests/support/fakes/map_view_fake.h"

void HandMadePicture::Point(int32_t n, int32_t x, int32_t z, uint16_t t00, uint16_t t01, uint16_t t10,
                            uint16_t t11) {
    const int32_t u = 2 * x, v = 2 * (n - z);
    Texels[{u, v}] = t00;
    Texels[{u, v + 1}] = t01;
    Texels[{u + 1, v}] = t10;
    Texels[{u + 1, v + 1}] = t11;
}

void HandMadePicture::Render() {
    ++Renders;
    RenderThread = std::this_thread::get_id();
    if (OnRender != nullptr)
        OnRender();
}

uint16_t HandMadePicture::Texel(int32_t u, int32_t v) const {
    const auto found = Texels.find({u, v});
    return found == Texels.end() ? 0 : found->second;
}

void HandMadePicture::Release() {
    ++Releases;
    ReleaseThread = std::this_thread::get_id();
}
