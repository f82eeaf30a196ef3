// The hero's route on the map: a chain of translucent orange arrow pieces on the ground, one every 2.5
// map units from the army to the goal, built from the army's path tracker into the mesh "ArmyPath"
// (copies of the "Way_Arrow" template), trimmed behind the walking army and hidden when it stops; and
// the test of the playable map area.
#pragma once

#include "engine/path_finder.h"
#include "game/shell/map_screen_flags.h"

#include <cstdint>
#include <vector>

class T3D_Mesh;

// The geometry of a mesh as the route display copies it: vertices of Stride bytes (x, y, z first, the
// colour at byte 28) and 16-bit indices.
struct TArmyPathGeometry {
    int32_t Stride = 0;
    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
    int32_t PrimitiveCount = 0;
    std::vector<uint16_t> Indices;
    std::vector<uint8_t> VertexData;
};
TArmyPathGeometry GeometryOf(const T3D_Mesh& mesh);

// One arrow piece: its centre on the ground and its direction (cos, sin) in the ground plane.
struct TArmyPathPiece {
    float X = 0, Z = 0;
    float Cos = 0, Sin = 0;
};

struct TVisualArmyPath {
    int32_t Mesh = -1;
    int32_t SceneObject = -1;
    int32_t IndicesPerPiece = 0;
    int32_t CurrentPiece = -1;
    std::vector<TArmyPathPiece> Pieces;
    // The drawn index range of the mesh (start, count), set by the build and the progress.
    int32_t DrawStart = 0, DrawCount = 0;
};

inline constexpr float ArmyPathSpacing = 2.5f;
inline constexpr float ArmyPathScale = 2.0f;
inline constexpr float ArmyPathHeight = 0.3f;
inline constexpr uint32_t ArmyPathColour = 0x50FF7800u;
inline constexpr int32_t ArmyPathLookAhead = 4;

// The map screen's route display of the hero, and the "Way_Arrow" template's mesh index (-1 none).
extern TVisualArmyPath HeroRoutePath;
extern int32_t ArmyRouteTemplateMesh;

// The pieces along the path points (x, z): none when the length rounds to 0 pieces.
std::vector<TArmyPathPiece> ArmyPathPieces(const std::vector<TMapWorldPoint>& points);
// The route mesh's vertices and indices: one copy of the template per piece, turned to the piece's
// direction, placed on the ground (groundHeight at x, z) + 0.3 in the route colour. A chain stops at the
// last piece whose vertices still fit 16-bit indices; returns the pieces built.
int32_t FillArmyPathMesh(const TArmyPathGeometry& templateMesh, const std::vector<TArmyPathPiece>& pieces,
                         float (*groundHeight)(float x, float z), TArmyPathGeometry& route);
// The piece nearest (x, z) among the current one and the look-ahead beyond it.
int32_t NearestArmyPathPiece(const TVisualArmyPath& path, float x, float z);

void InitArmyPathMesh(TVisualArmyPath& path);
// The loading thread's step: the template "Way_Arrow" (part "Pass_arrow" of "Common\Way_Arrow.D3D" in the
// interface folder, vertex format 3), then the empty route mesh of HeroRoutePath.
void LoadArmyRouteMesh();
void BuildArmyPath(TVisualArmyPath& path, int32_t army, int32_t templateMesh);
void UpdateArmyPathProgress(TVisualArmyPath& path, int32_t army);
void HideArmyPath(TVisualArmyPath& path);
// True when 128 < x < map size - 128 and 128 < z < map size - 128; y := 0 in every case.
bool IsInsideMapArea(TMapWorldPoint& point);

// The hero's route display and the template forgotten (tests, a new renderer).
void ResetArmyRouteDisplay();
