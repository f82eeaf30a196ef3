// A writer of small COLLADA documents for the importer's tests, its fuzz corpus and its benchmark. The
// documents have the shape the importer reads: sources named "<geometry>-positions", "-normals",
// "-map1" under triangles (or "-Position", "-Normal0", "-UV0" under polygons), one skin controller,
// one visual scene and one animation element holding every channel.
#pragma once

#include <string>
#include <vector>

struct DaeGeometry {
    std::string Name;
    std::vector<float> Positions; // three per position
    std::vector<float> Normals;   // three per normal
    std::vector<float> Coords;    // CoordStride per entry
    int CoordStride = 2;
    // Triangles: one list of (position, normal, coordinate) triples; polygons: one list per polygon.
    bool UsePolygons = false;
    std::vector<std::vector<int>> Primitives;
    std::string Material; // the material attribute of the primitive element
};

struct DaeSkin {
    std::string Geometry;
    std::vector<float> BindShape; // 16 numbers; identity when empty
    std::vector<std::string> Joints;
    std::vector<float> BindPoses; // 16 per joint
    std::vector<float> Weights;
    std::vector<int> VertexCounts; // influences per position
    std::vector<int> Pairs;        // (joint, weight index) pairs
};

struct DaeNode {
    std::string Name;
    std::string Sid;
    std::vector<float> Matrix;    // 16 numbers, none when empty
    std::string InstanceGeometry; // url without "#"
    std::string BoundMaterial;    // target of its instance_material
    std::vector<DaeNode> Children;
};

struct DaeChannel {
    std::string NodeName;
    std::vector<float> Times;
    std::vector<float> Keys; // 16 per time
};

struct DaeMaterial {
    std::string Id;
    std::string Name;
    std::string EffectId;
    std::string ImageId;
    std::string InitFrom;
    bool Blinn = false;
};

struct DaeDocument {
    std::string UpAxis = "Y_UP";
    std::vector<DaeGeometry> Geometries;
    std::vector<DaeSkin> Skins;
    std::vector<DaeNode> Scene;
    std::vector<DaeChannel> Channels;
    std::vector<DaeMaterial> Materials;
};

std::string WriteDae(const DaeDocument& document);

// A grid of quadsX x quadsZ quads in the XZ plane, normals up, texture coordinates spread over the
// grid: (quadsX + 1) x (quadsZ + 1) vertices after the weld. For the benchmark and large-input tests.
DaeDocument GridDae(const std::string& name, int quadsX, int quadsZ);
