// The render and sampler states a device starts with and returns to after a reset; both back ends use
// them.
#pragma once

#include "platform/d3d9/d3d9_constants.h"
#include "platform/d3d9/d3d9_types.h"

#include <array>

namespace d3d9 {

using TRenderStateArray = std::array<DWORD, D3DRS_LIMIT>;
using TSamplerStateArray = std::array<std::array<DWORD, D3DSAMP_LIMIT>, SamplerStageCount>;

// Direct3D's documented defaults; depth testing is on when the device has an automatic depth buffer.
void SetDefaultDeviceStates(TRenderStateArray& renderStates, TSamplerStateArray& samplerStates,
                            bool autoDepth);

} // namespace d3d9
