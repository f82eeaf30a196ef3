// What the map grid reads of the rest of the map view: the loaded landscape model tables (kinds, variants,
// building footprint flags, the bridge decks) and the footprint picture of the scene's "MAP_INDEX" pass.
// Before the models are loaded, or in a program that never loads them, the tables are empty and the
// answers are those of a map without models.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>
#include <span>

// The model groups of the landscape folders.
enum class TMapModelGroup : uint8_t {
    Buildings = 1, // kinds 1..32
    Trees = 2,     // kinds 1..13
    Objects = 3,   // kinds 1..6
};

// The footprint picture: two texels per grid unit of the map, 2560 x 2560 texels of 16-bit picking
// numbers (building index, Enter part index + 16384, object 3000 + index, 0 nothing).
class TFootprintPicture {
public:
    static constexpr int32_t Size = 2560;
    virtual ~TFootprintPicture() = default;
    // Draws the picture and makes it readable. Runs on the main thread (the grid posts it there).
    virtual void Render() = 0;
    // The texel at column u, row v; 0 outside the picture.
    virtual uint16_t Texel(int32_t u, int32_t v) const = 0;
    // The picture is no longer read.
    virtual void Release() = 0;
};

// The number of models of a kind of a group; below 0 while the model tables are not loaded (variants are
// then kept as they are).
int32_t LoadedModelCount(TMapModelGroup group, int32_t kind);
// True when the loaded model of building b has a Collision part and no Enter part.
bool BuildingCollisionOnly(int32_t building);
// The model-space vertices of the Enter part (the deck) of building b's loaded model; empty when it has
// none or the models are not loaded.
std::span<const TVector3> BridgeDeckVertices(int32_t building);

// The picture of a map without a scene: every texel 0.
TFootprintPicture& EmptyFootprintPicture();
// The map scene's footprint pass once the scene exists; the empty picture before.
TFootprintPicture& MapFootprintPicture();
