// The map scene "MAP": its passes (shadow depth, the two picking passes, the footprint pass, the early
// depth pass, the GUI pass, the main pass and the pipeline pass), their shared constants and the
// readable copies of the picking and footprint targets; the set-up of every scene mesh the map adds
// (draw group, picking number, shaders, states); and the footprint picture drawn through "MAP_INDEX".
#pragma once

#include "engine/math_matrix.h"
#include "game/mapview/map_view_seams.h"

#include <cstdint>
#include <string_view>

// Draw groups of the map's scene meshes (the passes exclude groups by mask).
namespace MapGroup {
constexpr uint32_t Building = 1;
constexpr uint32_t Tree = 2;
constexpr uint32_t Grass = 4;
constexpr uint32_t Terrain = 8;
constexpr uint32_t Army = 16;
constexpr uint32_t Object = 32;
constexpr uint32_t Grid11 = 64;
constexpr uint32_t Grid12 = 128;
constexpr uint32_t Kind9 = 512;
constexpr uint32_t Enter = 4096;
constexpr uint32_t Collision = 8192;
constexpr uint32_t RouteArrow = 16384;
// The interface's composite quad (CreateMapGuiQuad): a group of its own, which only "MAIN" (and "PIPE",
// which prepares for it) draws. The "GUI" pass renders the texture the quad shows and leaves it out.
constexpr uint32_t GuiQuad = 32768;
} // namespace MapGroup

// Kinds of CreateMapSceneObject.
enum TMapObjectKind : int32_t {
    mokBuilding = 0,
    mokObject = 1,
    mokTrunk = 2,
    mokFoliage = 3,
    mokTrunk2 = 4,
    mokGrass = 5,
    mokLand = 6,
    mokHill = 7,
    mokWater = 8,
    mokKind9 = 9,
    mokArmy = 10,
    mokGrid11 = 11,
    mokGrid12 = 12,
    mokGrid13 = 13,
    mokGrid14 = 14,
    mokRouteArrow = 15,
};

// The map's shared matrices (written by the map's drawing).
extern TMatrix4 MapCameraView, MapCameraSecond, MapCameraProjection, MapInverseCameraView;
extern TMatrix4 MapLightView, MapLightProjection, MapShadowMatrix;
// Clip space to texel positions of a 1024 target.
extern TMatrix4 ProjPixel;
extern float MapTimeValue;

// The scene's index, its targets and readable copies (-1 before InitMapRenderer).
extern int32_t MapScene;
extern int32_t CpXyzTarget, CpIndexTarget, MapIndexTarget;
extern int32_t CpXyzReadback, CpIndexReadback, MapIndexReadback, MapBackdropTarget, MapPreviewTarget;
class T3D_Scene;

// The map view's size and its rectangle on the screen (left, top, right, bottom).
extern int32_t MapViewWidth, MapViewHeight;
extern int32_t MapViewRect[4];

// The folder the map's shaders come from: the landscape shader folder, which the start-up has turned into
// its "WithoutShadows\" subfolder when shadows are off.
std::string MapShaderFolder();

void InitMapRenderer(int32_t viewWidth, int32_t viewHeight);
void SetMapViewport(int32_t viewWidth, int32_t viewHeight);
void InvalidateMapPasses();
// Puts the scene's buildings, objects and trees before the terrain they stand on in the drawing order, so
// that the terrain hidden behind them fails the depth test instead of being shaded first and covered
// after. Only opaque meshes that write depth change places, and only among one another: a run of them
// between two blended or flat-lying meshes (grass, route arrows, grids, figures, the interface quad)
// keeps its place, so the picture stays the same. The interface quad is kept after every other key: a
// mesh added once the quad is in the scene (the hero's route, a figure) takes a key behind it, and what the
// pass draws after that quad does not show. True when the order changed (the passes must be prepared
// again).
bool OrderMapOccludersFirst(T3D_Scene& scene);
// Configures the scene mesh of the scene for its kind; number is the building, object, army or block
// number used for the picking number; passName "" means "MAIN".
void CreateMapSceneObject(std::string_view sceneName, int32_t sceneMesh, int32_t kind,
                          std::string_view passName, int32_t number);
// The picking number a kind writes (0: none) and its class value.
int32_t MapPickingNumber(int32_t kind, bool enterPart, int32_t number);
uint8_t MapObjectClass(int32_t kind, bool enterPart, bool collisionPart, bool bridge);

// The projection of "MAP_INDEX": world x to texel 2x and world z to texel 2(n - z) of its target.
TMatrix4 MapIndexProjection(int32_t n);
// Draws the footprint pass of the scene and copies its target into the readable copy (main thread).
void RenderMapIndex();

// The footprint picture over "MAP_INDEX" and its readable copy, for the map grid.
TFootprintPicture& MapIndexPicture();

// Forgets the scene's numbers (tests; the renderer owns the scene).
void ResetMapRenderer();
