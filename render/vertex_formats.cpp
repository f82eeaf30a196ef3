/*
 * Maps a vertex format number from 1 to 10 to its vertex size and Direct3D 9 element declaration.
 * MakeLayout expands short lists of offset, type and usage into full declarations while the
 * program starts, and VertexFormatLayout hands out references into the finished table. The name
 * table and the layout table share one order, format number minus one, so a format added or moved
 * in one has to move in the other and in the header's constants.
 */
#include "render/vertex_formats.h"

#include "engine/system.h"
#include "engine/text.h"

#include <initializer_list>

using namespace d3d9;

// Too few names would still compile and leave empty ones at the end, so a larger VertexFormatCount
// needs a new name here as well.
const std::array<std::string_view, VertexFormatCount> VertexFormatNames = {
    "MESH_GRID",   "MESH_TEXTURED", "MESH_NORMALMAPPED", "MESH_LANDSKAPE", "MESH_SKINNED",
    "MESH_SPRITE", "MESH_WATER",    "MESH_TREECOMA",     "MESH_GRASS",     "MESH_PARTICLE"};

namespace {

// One element without stream and method, which MakeLayout fills in alike for the whole table. It
// stays an aggregate so that the braced lists below can set its fields in order.
struct ElementSpec {
    WORD Offset;
    D3DDECLTYPE Type;
    D3DDECLUSAGE Usage;
    // May be left out of the braces. Two elements of one usage need different indices, like the
    // two TEXCOORD elements of the eighth layout.
    BYTE UsageIndex = 0;
};

// The size is taken as given, not computed, so it must equal the last offset plus the size of the
// last element: 20 + 4 = 24 for the second layout.
TVertexFormatLayout MakeLayout(uint32_t size, std::initializer_list<ElementSpec> specs) {
    TVertexFormatLayout layout;
    layout.VertexSize = size;
    for (const ElementSpec& s : specs)
        layout.Elements[layout.ElementCount++] =
            D3DVERTEXELEMENT9{0, s.Offset, s.Type, D3DDECLMETHOD_DEFAULT, s.Usage, s.UsageIndex};
    // ElementCount is not raised here, so it leaves out the end marker. The longest list, the
    // fifth, has eight elements and fills the nine slots together with the marker.
    layout.Elements[layout.ElementCount] = D3DDECL_END();
    return layout;
}

const std::array<TVertexFormatLayout, VertexFormatCount> Layouts = {
    MakeLayout(
        16, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION}, {12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(24, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
                    {20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(32, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
                    {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
                    {24, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
                    {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(40, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_BINORMAL},
                    {24, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TEXCOORD},
                    {32, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
                    {36, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BLENDWEIGHT}}),
    MakeLayout(40, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
                    {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
                    {24, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
                    {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR},
                    {32, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES},
                    {36, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BLENDWEIGHT}}),
    MakeLayout(28, {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT},
                    {16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
                    {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(24, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
                    {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT}}),
    MakeLayout(32, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
                    // The second pair is stored unsigned (TexCoord1 x 3276.7 up to 65,534), so it is
                    // declared apart as unsigned normalised shorts, the second texture coordinate.
                    {20, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
                    {24, D3DDECLTYPE_USHORT2N, D3DDECLUSAGE_TEXCOORD, 1},
                    {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(28, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
                    {20, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
                    {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
    MakeLayout(28, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
                    {16, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TEXCOORD},
                    {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}),
};

} // namespace

const TVertexFormatLayout& VertexFormatLayout(int32_t format) {
    // Checked before the subtraction below, which would turn format 0 into a huge unsigned index.
    // Formats 1 and 10 reach indices 0 and 9.
    if (format < 1 || format > VertexFormatCount)
        FatalError("VertexFormatLayout(" + IntToText(format) + ") -> INVALID INDEX!");
    return Layouts[static_cast<size_t>(format - 1)];
}
