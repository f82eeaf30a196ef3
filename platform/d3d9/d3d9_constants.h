// Constants of the Direct3D-9-shaped device layer: render and sampler states, formats, pools, usages,
// declaration types and usages, primitive types, creation flags and result codes. The numbers are the
// published ones, so values stored in files, logged or compared by the renderer mean the same thing.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace d3d9 {

using win32::BOOL;
using win32::BYTE;
using win32::DWORD;
using win32::HRESULT;
using win32::UINT;
using win32::WORD;
using ULONG = uint32_t;

using D3DCOLOR = DWORD;

// A four-character code packed as formats pack it: the first character in the lowest byte.
constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
    // Each character goes through BYTE first, because a negative char widened directly would set
    // all the higher bits and spoil the other three. 'D','X','T','1' gives 0x31545844.
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// Masks each channel to 8 bits, so a value above 255 wraps instead of spilling into its neighbour:
// 256 becomes 0. (255, 16, 32, 48) gives 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// ---- Result codes ----

constexpr HRESULT D3D_OK = 0;
// Puts a code under the Direct3D facility with bit 31 set, which marks an HRESULT as a failure.
// The code has to fit in the low 16 bits, or the OR would alter the facility. D3DERR_DEVICELOST is
// 2152, or 0x868, and so becomes 0x88760868.
constexpr HRESULT MakeD3DError(uint32_t code) {
    return static_cast<HRESULT>(0x88760000u | code);
}
// A success code although it is not zero: it has the same facility as the errors but bit 31 is
// clear, which is why it is written out and not built with MakeD3DError. A caller that compares
// with D3D_OK takes it for a failure; a test of the sign bit does not.
constexpr HRESULT D3DOK_NOAUTOGEN = 0x0876086F;

constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DError(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DError(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeD3DError(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3DError(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeD3DError(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3DError(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3DError(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3DError(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3DError(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DError(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeD3DError(2086);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DError(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DError(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DError(2151);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DError(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DError(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DError(2154);
// This code and D3DERR_WASSTILLDRAWING lie far below the 2072 to 2157 range of the others, so a
// range check on the low word would miss them. 380 gives 0x8876017C.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DError(380);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DError(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DError(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3DError(2157);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DError(540);

// The SDK version number of the interface; the renderer passes it with bit 31 set ($80000020).
constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Device types, creation and presentation ----

enum D3DDEVTYPE : uint32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_NULLREF = 4,
};

// Creation flags are single bits that are ORed together. The software, hardware and mixed vertex
// processing bits are alternatives, of which a device takes one.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

enum D3DSWAPEFFECT : uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_TWO = 2;
// The intervals are bits, not counts: three is 4 and four is 8. Don't compute one from a number of
// refreshes, and don't use one as such a number.
constexpr UINT D3DPRESENT_INTERVAL_THREE = 4;
constexpr UINT D3DPRESENT_INTERVAL_FOUR = 8;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Multisample types: 0 none, 1 non-maskable, 2 to 16 the sample count.
enum D3DMULTISAMPLE_TYPE : uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};

// ---- Formats ----

enum D3DFORMAT : uint32_t {
    // The numbers have gaps, and the four-character formats use all 32 bits, so a format cannot
    // index an array; d3d9_names.cpp finds sizes by searching a table. A format added here also
    // needs a NAME line in FormatName and, if its size matters, a row in FormatSizes.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_V8U8 = 60,
    // Depth formats are mixed with others in this range (81 is L16, a colour format), so depth
    // cannot be recognised by comparing numbers.
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_L16 = 81,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    // From here on the value is the packed code itself. Such values print as text when read byte
    // by byte from the lowest byte up.
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    // Driver formats that announce alpha-to-coverage (checked as render-target formats by the launcher).
    D3DFMT_ATOC = MakeFourCC('A', 'T', 'O', 'C'),
    // Same number as FourCC_A2M1 below, but typed as a format for format checks, while the FourCC
    // constants are plain DWORDs to be stored as render-state values.
    D3DFMT_A2M1 = MakeFourCC('A', '2', 'M', '1'),
    // A colour target that holds nothing: a pass that writes only depth draws with it as render target 0.
    D3DFMT_NULL = MakeFourCC('N', 'U', 'L', 'L'),
};

// Alpha-to-coverage switches, written into D3DRS_ADAPTIVETESS_Y and D3DRS_POINTSIZE.
constexpr DWORD FourCC_ATOC = MakeFourCC('A', 'T', 'O', 'C');
// The pair differs only in the last character, which lands in the top byte: 0x314D3241 against
// 0x304D3241.
constexpr DWORD FourCC_A2M1 = MakeFourCC('A', '2', 'M', '1');
constexpr DWORD FourCC_A2M0 = MakeFourCC('A', '2', 'M', '0');

// The values run from 0 without gaps, and PoolName uses them directly as indexes, so a new pool
// must extend that table and its bound.
enum D3DPOOL : uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Usages are separate bits that may be combined. UsageText has a table of them; a bit added only
// here is printed as a number.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
constexpr DWORD D3DUSAGE_POINTS = 0x40;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;
// The QUERY bits ask what a format can do when support is checked; they are not properties of a
// created resource.
constexpr DWORD D3DUSAGE_QUERY_FILTER = 0x20000;
constexpr DWORD D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000;
constexpr DWORD D3DUSAGE_QUERY_VERTEXTEXTURE = 0x100000;

enum D3DRESOURCETYPE : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Lock flags are bits to be tested with a mask, since one lock can carry several, such as
// NOOVERWRITE with NOSYSLOCK.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_DONOTWAIT = 0x4000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// One clear can name several targets: 0x7 covers colour, depth and stencil.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// ---- Render states ----

enum D3DRENDERSTATETYPE : uint32_t {
    // Each number is also the state's index in TRenderStateArray, so it must stay below
    // D3DRS_LIMIT; a state above 209 needs that limit raised. The gaps remain as slots that hold
    // zero by default. A new state also needs a NAME line in RenderStateName, or logs show it as
    // STATE and its number.
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_STENCILENABLE = 52,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    // Holds the bits of a float when used as a size, but also takes the A2M1 and A2M0 codes, so a
    // reader must compare with those before treating the value as a float.
    D3DRS_POINTSIZE = 154,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    // The value is a float stored bit for bit in the DWORD, as is D3DRS_DEPTHBIAS; converting it
    // as an integer would give a meaningless number.
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Y = 181,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};
// One above the highest render-state number.
constexpr uint32_t D3DRS_LIMIT = 210;

// The first two values match FALSE and TRUE, so a plain boolean can be stored in D3DRS_ZENABLE.
// USEW is the third case, which a test for nonzero does not tell from TRUE.
enum D3DZBUFFERTYPE : uint32_t {
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
    D3DZB_USEW = 2,
};

// Starts at 1, like the shade, cull, compare, blend and blend-operation enums below. Zero is none
// of their values, so a zeroed state array is not usable until SetDefaultDeviceStates has written
// these states.
enum D3DFILLMODE : uint32_t {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : uint32_t {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
};

enum D3DCULL : uint32_t {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

// CmpName finds a name at value minus one, so the order and the absence of gaps matter.
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// BlendName relies on this order in the same way, with 11 as its upper bound.
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

enum D3DBLENDOP : uint32_t {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// Mask bits for D3DRS_COLORWRITEENABLE; all four together are 0xF, the default. Red is the lowest
// bit, unlike in a D3DCOLOR, where blue is.
constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// ---- Sampler states ----

enum D3DSAMPLERSTATETYPE : uint32_t {
    // The numbers run from 1 to 11 and index the inner array of TSamplerStateArray directly, so
    // its slot 0 belongs to no state. SamplerStateName subtracts one to index its own table.
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // A float stored bit for bit; the default of 0 is also 0.0f.
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
};
// One above the highest sampler-state number.
constexpr uint32_t D3DSAMP_LIMIT = 12;
// Sampler stages of pixel shaders.
constexpr uint32_t SamplerStageCount = 16;

// Unlike the other state enums here that describe sampling, this one starts at 0, so a zeroed
// filter state is valid and means NONE.
enum D3DTEXTUREFILTERTYPE : uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

// Starts at 1, so zeroed address states are invalid and the defaults have to set all three axes.
enum D3DTEXTUREADDRESS : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};

// ---- Drawing ----

enum D3DPRIMITIVETYPE : uint32_t {
    // PrimitiveTypeName depends on these values running from 1 to 6 without gaps.
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// One byte wide, like the method and usage enums below, because a published vertex element stores
// each of these in a single byte.
enum D3DDECLTYPE : uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,
    D3DDECLTYPE_DEC3N = 14,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    // Marks the element that ends a vertex declaration; it has no data size.
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : uint8_t {
    D3DDECLMETHOD_DEFAULT = 0,
};

enum D3DDECLUSAGE : uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};

// Shader model versions as the capabilities report them.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) {
    // Packs the version as vertex shader bytecode does: 3.0 gives 0xFFFE0300. Neither part is
    // masked, so the minor number must stay below 256 or it changes the major one.
    return 0xFFFE0000u | (major << 8) | minor;
}
// The tag is 0xFFFF here, so any pixel shader version is numerically above any vertex shader
// version; compare versions only within one kind. 3.0 gives 0xFFFF0300.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}
// The mask drops the tag, so this and the minor version work for both kinds: 0xFFFE0300 shifted is
// 0xFFFE03, and its low byte is 3.
constexpr DWORD D3DSHADER_VERSION_MAJOR(DWORD version) {
    return (version >> 8) & 0xFF;
}
constexpr DWORD D3DSHADER_VERSION_MINOR(DWORD version) {
    return version & 0xFF;
}

// Constant registers the layer keeps per shader kind.
constexpr UINT VertexShaderConstantCount = 256;
// Smaller than the vertex count, so register bounds have to be checked per shader kind.
constexpr UINT PixelShaderConstantCount = 224;

} // namespace d3d9
