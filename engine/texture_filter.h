// The texture filter modes of a sampler stage, as the render-state word's filter fields hold them
// (render/render_state.h) and as the start-up hands them to the scenes (render_settings.h).
#pragma once

#include <cstdint>

enum class TTextureFilter : uint8_t {
    Point = 0,
    Linear = 1,
    Anisotropic = 2,
};
