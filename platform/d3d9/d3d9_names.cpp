/*
 * Turns the layer's numeric constants into text for logs and answers questions about the memory
 * layout of formats. The name functions look a value up in a switch or a small table and fall back
 * to its number, so an unexpected value still shows up in a log. The size functions share one
 * table, searched by FindFormatSize, and differ only in which entries they answer with 0. Row
 * bytes and row counts are built on those answers. Nothing here keeps changing state, so calls may
 * come in any order.
 */
#include "platform/d3d9/d3d9_names.h"

#include <cstdio>

namespace d3d9 {

namespace {

std::string Number(DWORD value) {
    return std::to_string(value);
}

// Values other than 0 and 1 stay visible as numbers, so D3DZB_USEW in ZENABLE prints as "2" and
// not as TRUE.
std::string Bool(DWORD value) {
    return value == 0 ? "FALSE" : value == 1 ? "TRUE" : Number(value);
}

// The enum starts at 1, hence the shift: 4 reads names[3], "LESSEQUAL". 0 and 9 fail the bounds
// and print as numbers.
std::string CmpName(DWORD v) {
    static const char* const names[] = {"NEVER",   "LESS",     "EQUAL",        "LESSEQUAL",
                                        "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
    return v >= 1 && v <= 8 ? names[v - 1] : Number(v);
}

// Table order must follow D3DBLEND; 5 reads names[4], "SRCALPHA".
std::string BlendName(DWORD v) {
    static const char* const names[] = {"ZERO",      "ONE",          "SRCCOLOR",   "INVSRCCOLOR",
                                        "SRCALPHA",  "INVSRCALPHA",  "DESTALPHA",  "INVDESTALPHA",
                                        "DESTCOLOR", "INVDESTCOLOR", "SRCALPHASAT"};
    return v >= 1 && v <= 11 ? names[v - 1] : Number(v);
}

// Four printable characters are shown as the code they pack, first character lowest.
std::string FourCCOrNumber(DWORD v) {
    std::string text;
    // Takes the bytes from the lowest up, the order MakeFourCC packs them in: 0x434F5441 gives
    // 'ATOC'.
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((v >> (8 * i)) & 0xFF);
        // One unprintable byte makes the whole value a number. Bytes from 0x80 up are rejected
        // whether char is signed (they are negative, below 0x20) or unsigned (above 0x7E). The
        // float 1.0f, 0x3F800000, starts with a zero byte and so prints as 1065353216.
        if (c < 0x20 || c > 0x7E)
            return Number(v);
        text += c;
    }
    return "'" + text + "'";
}

std::string FilterName(DWORD v) {
    switch (v) {
    case D3DTEXF_NONE:
        return "NONE";
    case D3DTEXF_POINT:
        return "POINT";
    case D3DTEXF_LINEAR:
        return "LINEAR";
    case D3DTEXF_ANISOTROPIC:
        return "ANISOTROPIC";
    default:
        return Number(v);
    }
}

} // namespace

std::string RenderStateName(D3DRENDERSTATETYPE state) {
    switch (state) {
// Builds the case label and the text from the same word, so the two cannot drift apart. The macro
// is undefined after the switch because FormatName and ResultName define it again with other
// bodies.
#define NAME(x)                                                                                              \
    case D3DRS_##x:                                                                                          \
        return #x;
        NAME(ZENABLE)
        NAME(FILLMODE)
        NAME(SHADEMODE)
        NAME(ZWRITEENABLE)
        NAME(ALPHATESTENABLE)
        NAME(LASTPIXEL)
        NAME(SRCBLEND)
        NAME(DESTBLEND)
        NAME(CULLMODE)
        NAME(ZFUNC)
        NAME(ALPHAREF)
        NAME(ALPHAFUNC)
        NAME(DITHERENABLE)
        NAME(ALPHABLENDENABLE)
        NAME(FOGENABLE)
        NAME(SPECULARENABLE)
        NAME(STENCILENABLE)
        NAME(TEXTUREFACTOR)
        NAME(CLIPPING)
        NAME(LIGHTING)
        NAME(POINTSIZE)
        NAME(MULTISAMPLEANTIALIAS)
        NAME(MULTISAMPLEMASK)
        NAME(COLORWRITEENABLE)
        NAME(BLENDOP)
        NAME(SCISSORTESTENABLE)
        NAME(SLOPESCALEDEPTHBIAS)
        NAME(ADAPTIVETESS_X)
        NAME(ADAPTIVETESS_Y)
        NAME(ADAPTIVETESS_Z)
        NAME(ADAPTIVETESS_W)
        NAME(SRGBWRITEENABLE)
        NAME(DEPTHBIAS)
        NAME(SEPARATEALPHABLENDENABLE)
        NAME(SRCBLENDALPHA)
        NAME(DESTBLENDALPHA)
        NAME(BLENDOPALPHA)
#undef NAME
    }
    // Reached by numbers without a case, which can arrive through a cast: 40 gives "STATE40". With
    // no default label in the switch, compilers that check enum switches can report a missing
    // state.
    return "STATE" + Number(state);
}

// The state decides how the number is read, since the same value means different things: 2 is
// "LESS" for ZFUNC, "ONE" for SRCBLEND and "CW" for CULLMODE.
std::string RenderStateValueText(D3DRENDERSTATETYPE state, DWORD value) {
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SCISSORTESTENABLE:
    case D3DRS_STENCILENABLE:
    case D3DRS_FOGENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_SEPARATEALPHABLENDENABLE:
        return Bool(value);
    case D3DRS_FILLMODE:
        return value == D3DFILL_POINT       ? "POINT"
               : value == D3DFILL_WIREFRAME ? "WIREFRAME"
               : value == D3DFILL_SOLID     ? "SOLID"
                                            : Number(value);
    case D3DRS_SHADEMODE:
        return value == D3DSHADE_FLAT ? "FLAT" : value == D3DSHADE_GOURAUD ? "GOURAUD" : Number(value);
    case D3DRS_CULLMODE:
        return value == D3DCULL_NONE  ? "NONE"
               : value == D3DCULL_CW  ? "CW"
               : value == D3DCULL_CCW ? "CCW"
                                      : Number(value);
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
        return CmpName(value);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
        return BlendName(value);
    case D3DRS_BLENDOP:
    case D3DRS_BLENDOPALPHA: {
        // Indexed by value minus one, in the order of D3DBLENDOP.
        static const char* const names[] = {"ADD", "SUBTRACT", "REVSUBTRACT", "MIN", "MAX"};
        return value >= 1 && value <= 5 ? names[value - 1] : Number(value);
    }
    case D3DRS_ADAPTIVETESS_X:
    case D3DRS_ADAPTIVETESS_Y:
    case D3DRS_ADAPTIVETESS_Z:
    case D3DRS_ADAPTIVETESS_W:
    // These states can carry either a four-character switch or an ordinary number, so the text
    // depends on the bytes of the value.
    case D3DRS_POINTSIZE:
        return FourCCOrNumber(value);
    // Masks, colours and float states end here as the decimal value of their raw bits: a
    // COLORWRITEENABLE of 0xF prints as "15", and a DEPTHBIAS of 1.0f as "1065353216".
    default:
        return Number(value);
    }
}

std::string SamplerStateName(D3DSAMPLERSTATETYPE state) {
    static const char* const names[] = {"ADDRESSU",    "ADDRESSV",      "ADDRESSW",   "BORDERCOLOR",
                                        "MAGFILTER",   "MINFILTER",     "MIPFILTER",  "MIPMAPLODBIAS",
                                        "MAXMIPLEVEL", "MAXANISOTROPY", "SRGBTEXTURE"};
    // State 1 reads names[0]; 0 and 12 are out of range and give "SAMP0" and "SAMP12".
    return state >= 1 && state <= 11 ? names[state - 1] : "SAMP" + Number(state);
}

std::string SamplerStateValueText(D3DSAMPLERSTATETYPE state, DWORD value) {
    switch (state) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW: {
        static const char* const names[] = {"WRAP", "MIRROR", "CLAMP", "BORDER"};
        return value >= 1 && value <= 4 ? names[value - 1] : Number(value);
    }
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        return FilterName(value);
    // Includes BORDERCOLOR and MIPMAPLODBIAS, whose colour and float bits appear as plain decimal
    // numbers.
    default:
        return Number(value);
    }
}

std::string FormatName(D3DFORMAT format) {
    switch (format) {
#define NAME(x)                                                                                              \
    case D3DFMT_##x:                                                                                         \
        return #x;
        NAME(UNKNOWN)
        NAME(R8G8B8)
        NAME(A8R8G8B8)
        NAME(X8R8G8B8)
        NAME(R5G6B5)
        NAME(X1R5G5B5)
        NAME(A1R5G5B5)
        NAME(A4R4G4B4)
        NAME(A8)
        NAME(X4R4G4B4)
        NAME(A2B10G10R10)
        NAME(A8B8G8R8)
        NAME(X8B8G8R8)
        NAME(G16R16)
        NAME(A2R10G10B10)
        NAME(A16B16G16R16)
        NAME(L8)
        NAME(A8L8)
        NAME(V8U8)
        NAME(D16_LOCKABLE)
        NAME(D32)
        NAME(D15S1)
        NAME(D24S8)
        NAME(D24X8)
        NAME(D24X4S4)
        NAME(D16)
        NAME(L16)
        NAME(D32F_LOCKABLE)
        NAME(D24FS8)
        NAME(VERTEXDATA)
        NAME(INDEX16)
        NAME(INDEX32)
        NAME(R16F)
        NAME(G16R16F)
        NAME(A16B16G16R16F)
        NAME(R32F)
        NAME(G32R32F)
        NAME(A32B32G32R32F)
        NAME(DXT1)
        NAME(DXT2)
        NAME(DXT3)
        NAME(DXT4)
        NAME(DXT5)
        NAME(ATOC)
        NAME(A2M1)
#undef NAME
    case D3DFMT_NULL:
        return "NULL";
    }
    // Also covers formats that have a size but no constant: 29 is listed in FormatSizes, yet its
    // name here is "FORMAT29".
    return "FORMAT" + Number(format);
}

std::string PoolName(D3DPOOL pool) {
    static const char* const names[] = {"DEFAULT", "MANAGED", "SYSTEMMEM", "SCRATCH"};
    // The enum is unsigned and starts at 0, so the upper bound is the only check needed and the
    // value is the index.
    return pool <= 3 ? names[pool] : "POOL" + Number(pool);
}

std::string UsageText(DWORD usage) {
    static const struct {
        DWORD Bit;
        const char* Name;
    } bits[] = {{D3DUSAGE_RENDERTARGET, "RENDERTARGET"},
                {D3DUSAGE_DEPTHSTENCIL, "DEPTHSTENCIL"},
                {D3DUSAGE_WRITEONLY, "WRITEONLY"},
                {D3DUSAGE_SOFTWAREPROCESSING, "SOFTWAREPROCESSING"},
                {D3DUSAGE_DONOTCLIP, "DONOTCLIP"},
                {D3DUSAGE_POINTS, "POINTS"},
                {D3DUSAGE_DYNAMIC, "DYNAMIC"},
                {D3DUSAGE_AUTOGENMIPMAP, "AUTOGENMIPMAP"},
                {D3DUSAGE_QUERY_FILTER, "QUERY_FILTER"},
                {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, "QUERY_POSTPIXELSHADER_BLENDING"},
                {D3DUSAGE_QUERY_VERTEXTEXTURE, "QUERY_VERTEXTEXTURE"}};
    // Without this, no bit would match and the text would come out empty.
    if (usage == 0)
        return "0";
    std::string text;
    // Collects the bits that no table row has claimed, so unknown flags are not lost from the log.
    DWORD rest = usage;
    for (const auto& b : bits) {
        if (usage & b.Bit) {
            // Names appear in table order, whatever order the caller combined them in: 0x201 gives
            // "RENDERTARGET|DYNAMIC". The separator is added only once there is text before it.
            text += (text.empty() ? "" : "|") + std::string(b.Name);
            rest &= ~b.Bit;
        }
    }
    // The leftover bits are printed together as one decimal number: 0x204 gives "DYNAMIC|4".
    if (rest != 0)
        text += (text.empty() ? "" : "|") + Number(rest);
    return text;
}

std::string PrimitiveTypeName(D3DPRIMITIVETYPE type) {
    static const char* const names[] = {"POINTLIST",    "LINELIST",      "LINESTRIP",
                                        "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN"};
    return type >= 1 && type <= 6 ? names[type - 1] : "PT" + Number(type);
}

// Prints the raw type, so "MS4" is four samples, while "MS0" is none and "MS1" is the non-maskable
// type, not one sample.
std::string MultiSampleText(D3DMULTISAMPLE_TYPE type) {
    return "MS" + Number(type);
}

// Codes are matched exactly, not by facility or sign. Two names with the same number would not
// compile as cases of one switch, so a code added here must be distinct.
std::string ResultName(HRESULT result) {
    switch (result) {
    case D3D_OK:
        return "D3D_OK";
    case D3DOK_NOAUTOGEN:
        return "D3DOK_NOAUTOGEN";
#define NAME(x)                                                                                              \
    case x:                                                                                                  \
        return #x;
        NAME(D3DERR_WRONGTEXTUREFORMAT)
        NAME(D3DERR_UNSUPPORTEDCOLOROPERATION)
        NAME(D3DERR_UNSUPPORTEDCOLORARG)
        NAME(D3DERR_UNSUPPORTEDALPHAOPERATION)
        NAME(D3DERR_UNSUPPORTEDALPHAARG)
        NAME(D3DERR_TOOMANYOPERATIONS)
        NAME(D3DERR_CONFLICTINGTEXTUREFILTER)
        NAME(D3DERR_UNSUPPORTEDFACTORVALUE)
        NAME(D3DERR_CONFLICTINGRENDERSTATE)
        NAME(D3DERR_UNSUPPORTEDTEXTUREFILTER)
        NAME(D3DERR_CONFLICTINGTEXTUREPALETTE)
        NAME(D3DERR_DRIVERINTERNALERROR)
        NAME(D3DERR_NOTFOUND)
        NAME(D3DERR_MOREDATA)
        NAME(D3DERR_DEVICELOST)
        NAME(D3DERR_DEVICENOTRESET)
        NAME(D3DERR_NOTAVAILABLE)
        NAME(D3DERR_OUTOFVIDEOMEMORY)
        NAME(D3DERR_INVALIDDEVICE)
        NAME(D3DERR_INVALIDCALL)
        NAME(D3DERR_DRIVERINVALIDCALL)
        NAME(D3DERR_WASSTILLDRAWING)
#undef NAME
    case win32::E_FAIL:
        return "E_FAIL";
    case win32::E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    case win32::E_INVALIDARG:
        return "E_INVALIDARG";
    case win32::E_NOTIMPL:
        return "E_NOTIMPL";
    default:
        break;
    }
    // "0x", eight digits and the terminator take 11 bytes, so 16 are enough. The cast gives %X the
    // unsigned argument it expects, as error codes have the top bit set.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

namespace {

// The one table of pixel sizes. Bits: bits of one pixel (block formats: their average, 4 or 8); Block:
// bytes of a 4x4 block of a block-compressed format, else 0; Lockable: a program may lock it to read
// its pixels (depth formats only in their lockable forms).
struct FormatSize {
    // A plain number and not a D3DFORMAT, because some rows describe formats for which the enum
    // has no constant.
    uint32_t Format;
    // One byte is enough for the largest entry, 128.
    uint8_t Bits;
    uint8_t Block;
    bool Lockable;
};

// Rows may stand in any order, but each format should appear once, since the search stops at the
// first match. In a block row the two sizes must agree: DXT1 has 16 pixels of 4 bits, which is 8
// bytes, and DXT5 has 16 of 8 bits, which is 16 bytes. UNKNOWN, VERTEXDATA, ATOC, A2M1 and NULL
// have no row, so their sizes are all 0.
constexpr FormatSize FormatSizes[] = {
    {D3DFMT_A8, 8, 0, true},
    {D3DFMT_L8, 8, 0, true},
    {D3DFMT_R5G6B5, 16, 0, true},
    {D3DFMT_X1R5G5B5, 16, 0, true},
    {D3DFMT_A1R5G5B5, 16, 0, true},
    {D3DFMT_A4R4G4B4, 16, 0, true},
    {29, 16, 0, true}, // A8R3G3B2
    {D3DFMT_X4R4G4B4, 16, 0, true},
    {D3DFMT_A8L8, 16, 0, true},
    {D3DFMT_V8U8, 16, 0, true},
    {61, 16, 0, true}, // L6V5U5
    {D3DFMT_D16_LOCKABLE, 16, 0, true},
    {D3DFMT_D16, 16, 0, false},
    {D3DFMT_D15S1, 16, 0, false},
    {D3DFMT_L16, 16, 0, true},
    {D3DFMT_R16F, 16, 0, true},
    {D3DFMT_INDEX16, 16, 0, true},
    {D3DFMT_R8G8B8, 24, 0, true},
    {D3DFMT_A8R8G8B8, 32, 0, true},
    {D3DFMT_X8R8G8B8, 32, 0, true},
    {D3DFMT_A2B10G10R10, 32, 0, true},
    {D3DFMT_A8B8G8R8, 32, 0, true},
    {D3DFMT_X8B8G8R8, 32, 0, true},
    {D3DFMT_G16R16, 32, 0, true},
    {D3DFMT_A2R10G10B10, 32, 0, true},
    {62, 32, 0, true}, // X8L8V8U8
    {63, 32, 0, true}, // Q8W8V8U8
    {64, 32, 0, true}, // V16U16
    {67, 32, 0, true}, // A2W10V10U10
    {68, 32, 0, true},
    {69, 32, 0, true},
    {D3DFMT_D32, 32, 0, false},
    {D3DFMT_D24S8, 32, 0, false},
    {D3DFMT_D24X8, 32, 0, false},
    {D3DFMT_D24X4S4, 32, 0, false},
    {D3DFMT_D32F_LOCKABLE, 32, 0, true},
    {D3DFMT_D24FS8, 32, 0, false},
    {D3DFMT_G16R16F, 32, 0, true},
    {D3DFMT_R32F, 32, 0, true},
    {D3DFMT_INDEX32, 32, 0, true},
    {D3DFMT_A16B16G16R16, 64, 0, true},
    {D3DFMT_A16B16G16R16F, 64, 0, true},
    {D3DFMT_G32R32F, 64, 0, true},
    {D3DFMT_A32B32G32R32F, 128, 0, true},
    {D3DFMT_DXT1, 4, 8, false},
    {D3DFMT_DXT2, 8, 16, false},
    {D3DFMT_DXT3, 8, 16, false},
    {D3DFMT_DXT4, 8, 16, false},
    {D3DFMT_DXT5, 8, 16, false},
};

// The result points into the constant table, so it stays valid and nobody frees it. It is null for
// a format without a row, which each caller turns into 0.
const FormatSize* FindFormatSize(D3DFORMAT format) {
    for (const FormatSize& entry : FormatSizes)
        if (entry.Format == static_cast<uint32_t>(format))
            return &entry;
    return nullptr;
}

} // namespace

uint32_t FormatBitsPerPixel(D3DFORMAT format) {
    const FormatSize* size = FindFormatSize(format);
    // Block formats give 0 because a single pixel of theirs has no address of its own; their
    // average is available from FormatStorageBits.
    return size && size->Block == 0 ? size->Bits : 0;
}

uint32_t FormatBlockBytes(D3DFORMAT format) {
    const FormatSize* size = FindFormatSize(format);
    // 0 means either uncompressed or unknown, so it does not prove that the format has a pixel
    // size.
    return size ? size->Block : 0;
}

uint32_t FormatStorageBits(D3DFORMAT format) {
    const FormatSize* size = FindFormatSize(format);
    // Keeps the average for block formats, which suits estimates of memory use but not the exact
    // size of a small level: a 1x1 DXT1 level still takes a whole 8-byte block.
    return size ? size->Bits : 0;
}

uint32_t FormatReadBytes(D3DFORMAT format) {
    const FormatSize* size = FindFormatSize(format);
    // D16_LOCKABLE gives 2 and D16 gives 0, though both have 16 bits. The division is exact
    // because uncompressed rows have whole bytes per pixel.
    return size && size->Lockable && size->Block == 0 ? size->Bits / 8u : 0;
}

// Gives the tightly packed length, with no padding for alignment. A DXT1 row 5 pixels wide needs
// (5 + 3) / 4 = 2 blocks, or 16 bytes, and a width of 1 still takes one block.
uint32_t FormatRowBytes(D3DFORMAT format, uint32_t width) {
    if (uint32_t block = FormatBlockBytes(format))
        return ((width + 3) / 4) * block;
    // Adding 7 rounds up to whole bytes: 10 pixels of R5G6B5 are 160 bits, so 167 / 8 gives 20. An
    // unknown format has 0 bits and gives 7 / 8 = 0.
    return (width * FormatBitsPerPixel(format) + 7) / 8;
}

uint32_t FormatRowCount(D3DFORMAT format, uint32_t height) {
    // Rounds up as the width does, so a DXT level 6 pixels high has 2 rows of blocks. An unknown
    // format returns its height, but its rows are 0 bytes long, so the product of the two is still
    // 0.
    return FormatBlockBytes(format) ? (height + 3) / 4 : height;
}

} // namespace d3d9
