// The campaign map's landscape resources: the shared terrain, water and forest textures, and every
// building, tree and object model, loaded once through the content picture seam (ContentGraphics) and
// recorded per model kind; plus the on-demand map figures of the unit types.
//
// Scenarios name models by kind and variant; the model of (kind, variant) is the kind's first model
// + variant, valid while the variant is below the kind's count. Models are numbered from 1 per group.
#pragma once

#include "engine/math_vector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TPlantType : uint8_t { ptTrunk = 0, ptFoliage = 1, ptGrass = 2 };

struct TModelKind {
    int32_t First = 0; // number of the kind's first model in the group's list
    int32_t Count = 0; // models of the kind, 0 when none
};

// One loaded model: the renderer mesh of each part in file order; tree models keep each part's plant
// type, building models whether they hold a Collision part and no Enter part, and the model-space vertices
// of their Enter part (the walkable area; a bridge's deck), the first such part of a file of several parts.
struct TMapModel {
    std::vector<int32_t> Meshes;
    std::vector<TPlantType> PlantTypes;
    bool CollisionOnly = false;
    std::vector<TVector3> EnterVertices;
};

struct TModelGroup {
    std::vector<TModelKind> Kinds; // by kind, entry 0 unused
    int32_t Total = 0;
    std::vector<TMapModel> Models; // by model number, entry 0 unused

    // Models of the kind; 0 for a kind outside the table.
    int32_t Count(int32_t kind) const;
    // The model of (kind, variant); nullptr when the kind or the variant is out of range.
    const TMapModel* Model(int32_t kind, int32_t variant) const;
    void Clear(int32_t kindCount);
};

// The file name prefixes of the kinds, by kind number (entry 0 empty).
extern const std::array<std::string_view, 33> BuildingKindNames;
extern const std::array<std::string_view, 14> TreeKindNames;
extern const std::array<std::string_view, 7> ObjectKindNames;

extern TModelGroup BuildingModels;
extern TModelGroup TreeModels;
extern TModelGroup ObjectModels;

// The shared textures, in loading order; their file names under LandscapePath (".DDS" appended).
constexpr int32_t LandscapeTextureCount = 10;
extern const std::array<std::string_view, LandscapeTextureCount> LandscapeTextureNames;
// Texture indices of the seam, by the order above (-1 before loading).
extern std::array<int32_t, LandscapeTextureCount> LandscapeTextures;
// The full game path of a shared texture by its name ("LandTextures_n" -> LandscapePath + ... + ".DDS").
std::string LandscapeTextureFile(std::string_view name);

// Per unit type (entry 0 unused), the mesh of the first part of its map figure; -1 until loaded.
extern std::vector<int32_t> UnitMapModels;

// Whether text contains part, both compared in lower case.
bool NameContains(std::string_view part, std::string_view text);

// The names (without folder) of the files matching prefixPath + "*.d3d", in ascending ordinal order
// (upper and lower case distinct).
std::vector<std::string> ListModelFiles(std::string_view prefixPath);

// Model loading modes.
constexpr int32_t MapModelBuilding = 0;
constexpr int32_t MapModelObject = 1;
constexpr int32_t MapModelTree = 2;
constexpr int32_t MapModelUnit = 10;

// Loads every part of folder + fileName as a mesh of the seam (format 3 static, 5 skinned, 8 tree),
// with its textures; false, with nothing loaded, when the file does not exist or the seam is missing.
bool LoadMapModel(std::string_view folder, std::string_view fileName, int32_t format,
                  std::string_view texturePrefix, int32_t mode, TMapModel& model);

// Loads the shared textures and every model kind; progress (when given) runs after six of the textures
// and after each kind. Sizes UnitMapModels to the unit types.
void LoadLandscapeResources(const std::function<void()>& progress);

// Loads the map figure of the unit type (its MapFigureType's model file from PersonagesPath, with its
// MapTexturePrefix) once; the type's ModelHandle and its UnitMapModels entry become the first part's
// mesh. False when the type names no model or the file is missing.
bool LoadUnitMapModel(int32_t unitType);

// Empties the tables (tests, the next start-up).
void ResetLandscapeResources();
