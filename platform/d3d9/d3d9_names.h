// Names of the layer's constants for logs and messages: the published names without their prefixes
// ("CULLMODE", "CW", "A8R8G8B8"), numbers in decimal where a value has no name.
#pragma once

#include "platform/d3d9/d3d9_constants.h"

#include <string>

namespace d3d9 {

std::string RenderStateName(D3DRENDERSTATETYPE state);
// The value of a render state as the state reads it (TRUE, CW, LESSEQUAL, 'ATOC', a number).
std::string RenderStateValueText(D3DRENDERSTATETYPE state, DWORD value);
std::string SamplerStateName(D3DSAMPLERSTATETYPE state);
std::string SamplerStateValueText(D3DSAMPLERSTATETYPE state, DWORD value);
std::string FormatName(D3DFORMAT format);
std::string PoolName(D3DPOOL pool);
// Usage bits joined with "|", "0" for none.
std::string UsageText(DWORD usage);
std::string PrimitiveTypeName(D3DPRIMITIVETYPE type);
std::string MultiSampleText(D3DMULTISAMPLE_TYPE type);
// The full published name of a result code ("D3D_OK", "D3DERR_DEVICELOST", "E_OUTOFMEMORY"), or the
// code in hexadecimal.
std::string ResultName(HRESULT result);

// Pixel sizes, all answered from one table of formats:
// bits of one pixel of an uncompressed format, 0 for unknown and block-compressed formats;
uint32_t FormatBitsPerPixel(D3DFORMAT format);
// bytes of one 4x4 block of a block-compressed format (DXT1 8, DXT2 to DXT5 16), 0 for other formats;
uint32_t FormatBlockBytes(D3DFORMAT format);
// bits a pixel takes in memory, block formats included (DXT1 4, DXT2 to DXT5 8), 0 for unknown formats;
uint32_t FormatStorageBits(D3DFORMAT format);
// bytes of one pixel that a lock for reading gives, 0 for block formats, depth formats that cannot be
// locked and unknown formats.
uint32_t FormatReadBytes(D3DFORMAT format);
// Bytes of one row of a level (a row of blocks for block-compressed formats).
uint32_t FormatRowBytes(D3DFORMAT format, uint32_t width);
// Rows of a level (rows of blocks for block-compressed formats).
uint32_t FormatRowCount(D3DFORMAT format, uint32_t height);

} // namespace d3d9
