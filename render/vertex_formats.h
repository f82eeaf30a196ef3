// The ten vertex formats that every mesh and sprite draws with: their names, elements and sizes.
#pragma once

#include "platform/d3d9/d3d9_types.h"

#include <array>
#include <cstdint>
#include <string_view>

constexpr int32_t MESH_GRID = 1;
constexpr int32_t MESH_TEXTURED = 2;
constexpr int32_t MESH_NORMALMAPPED = 3;
constexpr int32_t MESH_LANDSKAPE = 4;
constexpr int32_t MESH_SKINNED = 5;
constexpr int32_t MESH_SPRITE = 6;
constexpr int32_t MESH_WATER = 7;
constexpr int32_t MESH_TREECOMA = 8;
constexpr int32_t MESH_GRASS = 9;
constexpr int32_t MESH_PARTICLE = 10;
constexpr int32_t VertexFormatCount = 10;

// The names of the formats in format order (index 0 is format 1).
extern const std::array<std::string_view, VertexFormatCount> VertexFormatNames;

// Elements of one format, ended by D3DDECL_END (at most 9 elements and the end).
struct TVertexFormatLayout {
    uint32_t VertexSize = 0;
    uint32_t ElementCount = 0; // without the end element
    std::array<d3d9::D3DVERTEXELEMENT9, 9> Elements{};
};

// The layout of format 1..10; halts with an invalid-index message for any other number.
const TVertexFormatLayout& VertexFormatLayout(int32_t format);
