// The map's picking snapshot on the device side: the copy of the two picking targets ("CP_INDEX" and
// "CP_XYZ") into their readable textures after the worker rendered them, and the reads of one texel of
// each copy (the map camera's picking read, map_camera.h, reads them the same way).
#pragma once

#include <cstdint>

// Both picking targets copied into their readable textures (frame step 4; main thread). Nothing before
// the map renderer exists.
void CopyPickingTargets();
// The picking number at a texel of the readable "CP_INDEX" copy (0 outside or without a copy).
uint16_t PickingNumberAt(int32_t x, int32_t y);
// The four words at a texel of the readable "CP_XYZ" copy: x, y, z scaled by 65535/1024 and a fourth
// word that is not 0 where geometry was drawn; false outside or without a copy.
bool PickingGroundAt(int32_t x, int32_t y, uint16_t words[4]);
// The picking texel under a world point seen by the map camera (the matrices of the map's drawing);
// false when the point lies outside the view.
bool PickingTexelOf(float x, float y, float z, int32_t& u, int32_t& v);
