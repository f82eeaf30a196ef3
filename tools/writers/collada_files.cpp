/*
 * Writes a DaeDocument as COLLADA XML text, built up as one string. WriteDae emits the libraries
 * in turn and leaves geometries, skins and scene nodes to helpers, which share FloatSource for
 * their number arrays. The parts refer to each other by ids made from names, so a suffix changed
 * in one helper has to change wherever it is referenced. GridDae builds a flat grid as a document
 * that WriteDae can take.
 */
#include "tools/writers/collada_files.h"

#include <cstdio>

namespace {

std::string Numbers(const std::vector<float>& values) {
    std::string out;
    char buffer[32];
    for (size_t i = 0; i < values.size(); ++i) {
        // Nine significant digits are enough to read back the same float; 0.1f is written as
        // 0.100000001. The longest such number fits the buffer with room to spare.
        std::snprintf(buffer, sizeof buffer, "%s%.9g", i ? " " : "", static_cast<double>(values[i]));
        out += buffer;
    }
    return out;
}

std::string Ints(const std::vector<int>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? " " : "") + std::to_string(values[i]);
    return out;
}

// The array's count is in floats, the accessor's in elements: 12 values with stride 3 are 4
// elements. A stride of 0 gives 0 elements instead of a division by zero.
std::string FloatSource(const std::string& id, const std::vector<float>& values, int stride) {
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(values.size()) + "\">" + Numbers(values) +
           "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(stride ? values.size() / static_cast<size_t>(stride) : 0) + "\" stride=\"" +
           std::to_string(stride) + "\"/></technique_common></source>\n";
}

std::string Geometry(const DaeGeometry& g) {
    const std::string& n = g.Name;
    // The suffix -lib is part of the id that Skin refers to, and a node's InstanceGeometry has to
    // include it, since Node adds only the #.
    std::string out = "<geometry id=\"" + n + "-lib\" name=\"" + n + "\"><mesh>\n";
    // The two branches differ in their source names and in how indices are grouped: one p element
    // per primitive here, a single p for all triangles in the other. In both, an index triple
    // means position, normal, texture coordinate.
    if (g.UsePolygons) {
        out += FloatSource(n + "-Position", g.Positions, 3) + FloatSource(n + "-Normal0", g.Normals, 3) +
               FloatSource(n + "-UV0", g.Coords, g.CoordStride);
        out += "<vertices id=\"" + n + "-Vertex\"><input semantic=\"POSITION\" source=\"#" + n +
               "-Position\"/></vertices>\n";
        out += "<polygons material=\"" + g.Material + "\" count=\"" + std::to_string(g.Primitives.size()) +
               "\">";
        out += "<input semantic=\"VERTEX\" offset=\"0\" source=\"#" + n + "-Vertex\"/>";
        out += "<input semantic=\"NORMAL\" offset=\"1\" source=\"#" + n + "-Normal0\"/>";
        out += "<input semantic=\"TEXCOORD\" offset=\"2\" source=\"#" + n + "-UV0\"/>";
        for (const std::vector<int>& p : g.Primitives)
            out += "<p>" + Ints(p) + "</p>";
        out += "</polygons>\n";
    } else {
        out += FloatSource(n + "-positions", g.Positions, 3) + FloatSource(n + "-normals", g.Normals, 3) +
               FloatSource(n + "-map1", g.Coords, g.CoordStride);
        out += "<vertices id=\"" + n + "-vertices\"><input semantic=\"POSITION\" source=\"#" + n +
               "-positions\"/></vertices>\n";
        // The triangles element takes one index list, so the primitives are joined in order. Each
        // has to consist of whole triangles already, as nothing here splits larger polygons.
        std::vector<int> all;
        for (const std::vector<int>& p : g.Primitives)
            all.insert(all.end(), p.begin(), p.end());
        // A triangle has three corners with three indices each, so 18 integers are 2 triangles.
        out += "<triangles material=\"" + g.Material + "\" count=\"" + std::to_string(all.size() / 9) + "\">";
        out += "<input semantic=\"VERTEX\" offset=\"0\" source=\"#" + n + "-vertices\"/>";
        out += "<input semantic=\"NORMAL\" offset=\"1\" source=\"#" + n + "-normals\"/>";
        out += "<input semantic=\"TEXCOORD\" offset=\"2\" source=\"#" + n + "-map1\" set=\"0\"/>";
        out += "<p>" + Ints(all) + "</p></triangles>\n";
    }
    return out + "</mesh></geometry>\n";
}

std::string Identity() {
    return "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
}

std::string Skin(const DaeSkin& s) {
    // Has to equal the Name of a DaeGeometry, because the skin's source is this name with the -lib
    // that Geometry appends.
    const std::string& g = s.Geometry;
    std::string out = "<controller id=\"" + g + "-skin\"><skin source=\"#" + g + "-lib\">";
    out += "<bind_shape_matrix>" + (s.BindShape.empty() ? Identity() : Numbers(s.BindShape)) +
           "</bind_shape_matrix>\n";
    // The names are separated by blanks in the Name_array, so a joint name with a blank in it
    // would be read as two.
    std::string names;
    for (size_t i = 0; i < s.Joints.size(); ++i)
        names += (i ? " " : "") + s.Joints[i];
    out += "<source id=\"" + g + "-skin-joints\"><Name_array id=\"" + g + "-skin-joints-array\" count=\"" +
           std::to_string(s.Joints.size()) + "\">" + names + "</Name_array></source>\n";
    // One matrix of 16 floats per joint, in the order of Joints, and a plain list of weights that
    // the pairs below index.
    out +=
        FloatSource(g + "-skin-bind_poses", s.BindPoses, 16) + FloatSource(g + "-skin-weights", s.Weights, 1);
    out += "<joints><input semantic=\"JOINT\" source=\"#" + g + "-skin-joints\"/></joints>";
    out += "<vertex_weights count=\"" + std::to_string(s.VertexCounts.size()) + "\">";
    out += "<input semantic=\"JOINT\" source=\"#" + g + "-skin-joints\" offset=\"0\"/>";
    out += "<input semantic=\"WEIGHT\" source=\"#" + g + "-skin-weights\" offset=\"1\"/>";
    // The counts say how many influences each vertex has, and Pairs holds a joint index and a
    // weight index for each: counts 2 and 1 need 6 integers.
    out += "<vcount>" + Ints(s.VertexCounts) + "</vcount><v>" + Ints(s.Pairs) + "</v></vertex_weights>";
    return out + "</skin></controller>\n";
}

std::string Node(const DaeNode& n) {
    std::string out = "<node name=\"" + n.Name + "\"";
    // A Sid is what makes a node a joint; without one the type is left out and the node is an
    // ordinary one.
    if (!n.Sid.empty())
        out += " sid=\"" + n.Sid + "\" type=\"JOINT\"";
    out += ">";
    // Without a matrix the element is omitted, which leaves the node with no transform of its own.
    if (!n.Matrix.empty())
        out += "<matrix>" + Numbers(n.Matrix) + "</matrix>";
    if (!n.InstanceGeometry.empty()) {
        out += "<instance_geometry url=\"#" + n.InstanceGeometry + "\">";
        // The symbol is fixed as m and is matched with the material attribute of the geometry's
        // primitives, so a geometry bound here needs m as its Material.
        if (!n.BoundMaterial.empty())
            out += "<bind_material><technique_common><instance_material symbol=\"m\" target=\"#" +
                   n.BoundMaterial + "\"/></technique_common></bind_material>";
        out += "</instance_geometry>";
    }
    // Children are written inside their parent's element, so they inherit its transform; the
    // recursion goes as deep as the tree.
    for (const DaeNode& child : n.Children)
        out += Node(child);
    return out + "</node>\n";
}

} // namespace

std::string WriteDae(const DaeDocument& d) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">\n";
    out += "<asset><up_axis>" + d.UpAxis + "</up_axis></asset>\n";
    out += "<library_images>";
    for (const DaeMaterial& m : d.Materials)
        out += "<image id=\"" + m.ImageId + "\"><init_from>" + m.InitFrom + "</init_from></image>";
    out += "</library_images>\n<library_materials>";
    // A texture is reached in steps: the material names the effect by EffectId, and the effect
    // names the image by ImageId. All three entries come from the same DaeMaterial.
    for (const DaeMaterial& m : d.Materials)
        out += "<material id=\"" + m.Id + "\" name=\"" + m.Name + "\"><instance_effect url=\"#" + m.EffectId +
               "\"/></material>";
    out += "</library_materials>\n<library_effects>";
    for (const DaeMaterial& m : d.Materials) {
        const std::string shader = m.Blinn ? "blinn" : "lambert";
        out += "<effect id=\"" + m.EffectId + "\"><profile_COMMON><technique sid=\"common\"><" + shader +
               "><diffuse><texture texture=\"" + m.ImageId + "-sampler\" texcoord=\"UV0\"/></diffuse></" +
               shader + "></technique></profile_COMMON></effect>";
    }
    out += "</library_effects>\n<library_geometries>\n";
    for (const DaeGeometry& g : d.Geometries)
        out += Geometry(g);
    out += "</library_geometries>\n";
    // Controllers and animations are optional, and their libraries are left out entirely when
    // there are none.
    if (!d.Skins.empty()) {
        out += "<library_controllers>\n";
        for (const DaeSkin& s : d.Skins)
            out += Skin(s);
        out += "</library_controllers>\n";
    }
    if (!d.Channels.empty()) {
        out += "<library_animations><animation id=\"all\">\n";
        for (const DaeChannel& c : d.Channels) {
            // Times holds one float per key and Keys one matrix of 16, so 2 keys need 2 and 32
            // floats; nothing here compares the two lengths.
            out += FloatSource(c.NodeName + "_matrix-input", c.Times, 1);
            out += FloatSource(c.NodeName + "_matrix-output", c.Keys, 16);
        }
        out += "</animation></library_animations>\n";
    }
    out += "<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">\n";
    for (const DaeNode& n : d.Scene)
        out += Node(n);
    out += "</visual_scene></library_visual_scenes>\n</COLLADA>\n";
    return out;
}

DaeDocument GridDae(const std::string& name, int quadsX, int quadsZ) {
    DaeGeometry g;
    g.Name = name;
    // Both ends are included, as a row of quads has one more vertex than quads: 2 x 1 quads give 3
    // x 2 = 6 vertices. The coordinates run from 0 to 1 over the grid, which needs both counts to
    // be at least 1.
    for (int z = 0; z <= quadsZ; ++z) {
        for (int x = 0; x <= quadsX; ++x) {
            g.Positions.insert(g.Positions.end(), {static_cast<float>(x), 0.0f, static_cast<float>(z)});
            g.Coords.insert(g.Coords.end(), {static_cast<float>(x) / static_cast<float>(quadsX),
                                             static_cast<float>(z) / static_cast<float>(quadsZ)});
        }
    }
    // The grid is flat, so a single upward normal serves all corners; that is why the middle index
    // of each triple is 0.
    g.Normals = {0, 1, 0};
    std::vector<int> all;
    const int row = quadsX + 1;
    for (int z = 0; z < quadsZ; ++z) {
        for (int x = 0; x < quadsX; ++x) {
            // With quadsX 2 a row has 3 vertices, so the quad at x 1, z 0 has a = 1, b = 2, c = 4,
            // e = 5.
            const int a = z * row + x, b = a + 1, c = a + row, e = c + 1;
            // Two triangles that share the edge from b to c, both wound counter-clockwise seen
            // from above, in agreement with the normal. Position and coordinate use the same index
            // because they were added together.
            for (int corner : {a, c, b, b, c, e})
                all.insert(all.end(), {corner, 0, corner});
        }
    }
    g.Primitives.push_back(std::move(all));
    DaeDocument d;
    d.Geometries.push_back(std::move(g));
    return d;
}
