/*
 * Turns the landscape grid and the map's trees into merged meshes, one 64-point block at a time.
 * For terrain, a texture combination is picked for the triangles first; the block is then walked
 * by sub-block, triangles go to the water, plain or hill geometry, and vertices are shared through
 * a two-row cache. The result is merged further and handed to the renderer. For plants, the trees
 * are first sorted into lists by 16-point block, and their model parts are then appended by plant
 * type. The terrain mesh lists must be sized by BuildTerrainMeshes before a single block can be
 * given its meshes.
 */
#include "game/mapview/terrain_meshes.h"

#include "game/mapview/map_lighting.h"

#include "engine/math_matrix.h"
#include "game/campaign/campaign_seams.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// The entries interleave the bits of the index: bits 1 and 3 give the x part, bits 0 and 2 the z
// part. Index 6 (binary 0110) is therefore {1, 2}. Any aligned group of four entries covers a
// 32-point square. Terrain and plant geometry both store their ranges in this order, so
// SubStart[s] means the same square in both.
const std::array<std::array<int32_t, 2>, 16> SubBlockOrder = {{{0, 0},
                                                               {0, 1},
                                                               {1, 0},
                                                               {1, 1},
                                                               {0, 2},
                                                               {0, 3},
                                                               {1, 2},
                                                               {1, 3},
                                                               {2, 0},
                                                               {2, 1},
                                                               {3, 0},
                                                               {3, 1},
                                                               {2, 2},
                                                               {2, 3},
                                                               {3, 2},
                                                               {3, 3}}};

std::vector<int32_t> WaterMeshes, PlainMeshes, HillMeshes;
std::vector<int32_t> FoliageMeshes, TrunkMeshes, GrassMeshes;

namespace {

// These number the mesh names. They go up for each block meshed, even when the block has no
// triangles of that kind, so after a full build the number in a name equals the block number.
int32_t waterCounter = 0, plainCounter = 0, hillCounter = 0;

// A vector of length zero comes back unchanged, which avoids a division by zero.
TVector3 Normalised(const TVector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? TVector3{v.x / length, v.y / length, v.z / length} : v;
}

TVector3 Cross(const TVector3& a, const TVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Corner {
    int32_t X, Z;
};

// T holds up to four texture numbers from 1 to 16, with 0 for an unused layer, and Key packs them
// into one number. Two triangles with the same Key can share land vertices within a sub-block.
struct Triangle {
    Corner C[3];
    std::array<int32_t, 4> T{};
    int32_t Key = 0;
};

// The two triangles of the quad (x, z) by its split.
void QuadTriangles(int32_t x, int32_t z, Triangle (&t)[2]) {
    const int32_t split = ChooseQuadDiagonal(x, z);
    if (split == 1 || split == 4) {
        t[0].C[0] = {x, z}, t[0].C[1] = {x + 1, z}, t[0].C[2] = {x, z + 1};
        t[1].C[0] = {x + 1, z + 1}, t[1].C[1] = {x, z + 1}, t[1].C[2] = {x + 1, z};
    } else {
        t[0].C[0] = {x, z}, t[0].C[1] = {x + 1, z}, t[0].C[2] = {x + 1, z + 1};
        t[1].C[0] = {x + 1, z + 1}, t[1].C[1] = {x, z + 1}, t[1].C[2] = {x, z};
    }
}

// Up to four textures by their summed corner weights, largest first (lowest number among equals).
void ChooseTextures(Triangle& t) {
    // Entry 0 stays unused, so that best == 0 can mean that no texture is left.
    int32_t sums[17] = {};
    for (const Corner& c : t.C) {
        const TLandscapeVertex& v = LandscapeAt(c.X, c.Z);
        for (int32_t k = 1; k <= 16; ++k)
            sums[k] += v.TextureWeights[k - 1];
    }
    for (int32_t layer = 0; layer < 4; ++layer) {
        int32_t best = 0;
        for (int32_t k = 1; k <= 16; ++k)
            if (sums[k] > 0 && (best == 0 || sums[k] > sums[best]))
                best = k;
        t.T[static_cast<size_t>(layer)] = best;
        // The chosen sum is cleared so that the next layer finds the next largest one.
        if (best != 0)
            sums[best] = 0;
    }
    t.Key = TextureKey(t.T);
}

// Builds the geometry of one block in two passes. The keys of the whole block must be known before
// the first vertex is made, because their number sets the size of the vertex cache.
class BlockBuilder {
public:
    BlockBuilder(int32_t block, TTerrainBlockGeometry& out) : out_(out) {
        // Blocks are numbered from 1, with z running fastest. With Blocks64 = 4, block 6 gives 5 /
        // 4 = 1 and 5 % 4 = 1, so it starts at (64, 64).
        x0_ = ((block - 1) / Blocks64) * 64;
        z0_ = ((block - 1) % Blocks64) * 64;
        n_ = GridSize();
    }

    void Run() {
        // Triangles and their keys, then the slots of the keys in ascending order.
        keys_.clear();
        // Room for 16 sub-blocks of 17 x 17 points, which is what plain land with a single texture
        // combination needs. More combinations make the list grow. The indices have room for two
        // triangles in every quad of the block.
        out_.Plain.Vertices.reserve(16 * 17 * 17);
        out_.Plain.Indices.reserve(64 * 64 * 6);
        for (int32_t z = 0; z < 64; ++z)
            for (int32_t x = 0; x < 64; ++x) {
                Triangle* t = &tris_[static_cast<size_t>(z * 64 + x) * 2];
                // Quads outside the map leave their places in tris_ untouched, possibly still
                // holding triangles of an earlier block. The second pass must therefore repeat
                // this test before it reads them. A quad inside the map also reads the points at x
                // + 1 and z + 1, up to n_ itself.
                if (!InMap(x0_ + x, z0_ + z))
                    continue;
                Triangle pair[2];
                QuadTriangles(x0_ + x, z0_ + z, pair);
                for (int32_t i = 0; i < 2; ++i) {
                    ChooseTextures(pair[i]);
                    t[i] = pair[i];
                    keys_.push_back(pair[i].Key);
                }
            }
        // Sorted and without duplicates, the keys can be searched by SlotOf, and a key's position
        // becomes its slot.
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
        slots_ = static_cast<int32_t>(keys_.size());
        out_.SlotCount = slots_;
        // Two rows of 17 points, each point with one slot for water (0), then slots_ for plain
        // land and slots_ for hills. Three keys give 7 entries per point: 0 for water, 1 to 3
        // plain, 4 to 6 hill. The assignment also sets the stamps back to 0.
        cache_.assign(static_cast<size_t>(2 * 17 * (2 * slots_ + 1)), CacheEntry{});
        for (size_t s = 0; s < SubBlockOrder.size(); ++s) {
            sx_ = x0_ + SubBlockOrder[s][0] * 16;
            sz_ = z0_ + SubBlockOrder[s][1] * 16;
            TMergedGeometry* meshes[3] = {&out_.Water, &out_.Plain, &out_.Hill};
            // The range starts are taken before the sub-block adds anything, and the counts after
            // it, so a sub-block without triangles gets an empty range.
            for (TMergedGeometry* m : meshes)
                m->SubStart[s] = static_cast<int32_t>(m->Indices.size());
            // Both rows are emptied because columns count from the sub-block's own corner and land
            // texture coordinates do too. A vertex left from the previous sub-block would be found
            // under the same column but belong to another point.
            ClearRow(0);
            ClearRow(1);
            for (int32_t z = sz_; z < sz_ + 16; ++z) {
                for (int32_t x = sx_; x < sx_ + 16; ++x) {
                    if (!InMap(x, z))
                        continue;
                    for (int32_t i = 0; i < 2; ++i) {
                        const Triangle& t = tris_[static_cast<size_t>((z - z0_) * 64 + (x - x0_)) * 2 + i];
                        // Water goes first because its answer decides about the land. A triangle
                        // wholly below the water gets only a water triangle, one wholly above it
                        // only land, and one that crosses the surface gets both.
                        if (Emit(true, t))
                            Emit(false, t);
                    }
                }
                // The points of row z are finished and their cache row is next needed for z + 2,
                // while the points of z + 1 stay for the next row of quads. After z = 16 the even
                // row is emptied, row 17 is reused, and row 18 fills the even one.
                ClearRow(z & 1);
            }
            for (TMergedGeometry* m : meshes)
                m->SubCount[s] = static_cast<int32_t>(m->Indices.size()) - m->SubStart[s];
        }
    }

private:
    bool InMap(int32_t x, int32_t z) const { return x >= 0 && z >= 0 && x < n_ && z < n_; }

    // A cache row is cleared by moving on its stamp: entries of an older stamp count as empty.
    void ClearRow(int32_t parity) { ++rowStamp_[parity]; }

    struct CacheEntry {
        uint32_t Stamp = 0;
        int32_t Vertex = -1;
    };

    // The parity of Z picks one of the two rows and the column runs from 0 to 16. This works only
    // for points of the quad row in progress, and only while sx_ is the start of the current
    // sub-block.
    CacheEntry& CacheAt(const Corner& c, int32_t slot) {
        const int32_t column = c.X - sx_;
        return cache_[static_cast<size_t>(((c.Z & 1) * 17 + column) * (2 * slots_ + 1) + slot)];
    }

    // The key was collected in the first pass, so the search finds it exactly. Counting starts at
    // 1 because slot 0 belongs to water: with keys {5, 22, 411}, key 411 has slot 3.
    int32_t SlotOf(int32_t key) const {
        return static_cast<int32_t>(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin()) + 1;
    }

    // The part common to water and land vertices. The bone weight fields carry plant values here
    // rather than bone data.
    T3D_InputVertex BaseVertex(const Corner& c) const {
        const TMapCell& cell = GridCell(c.X, c.Z);
        const TLandscapeVertex& land = LandscapeAt(c.X, c.Z);
        T3D_InputVertex v = ZeroInputVertex();
        v.Position = {static_cast<float>(c.X), cell.Height, static_cast<float>(c.Z)};
        // The plant value goes into the alpha byte over white: 128 gives 0x80FFFFFF.
        v.Color = (static_cast<uint32_t>(land.PlantValue) << 24) | 0x00FFFFFFu;
        v.BoneWeights[0] = 0;
        // A PlantValue2 of 51 gives 2.0 here and the square root of 0.2, about 0.447, in the next
        // field.
        v.BoneWeights[1] = static_cast<float>(land.PlantValue2) * 10.0f / 255.0f;
        v.BoneWeights[2] = std::sqrt(static_cast<float>(land.PlantValue2) / 255.0f);
        // Unique for a point as long as x stays below 1024; point (5, 3) gets 3077.
        v.Id = c.Z * 1024 + c.X;
        return v;
    }

    T3D_InputVertex WaterVertex(const Corner& c) const {
        const TMapCell& cell = GridCell(c.X, c.Z);
        T3D_InputVertex v = BaseVertex(c);
        // The ground height from BaseVertex is replaced by the water level, and the ground height
        // is passed on in Extra[0] instead.
        v.Position.y = cell.WaterLevel;
        // Taken from map coordinates, so the pattern runs on across sub-block and block borders
        // and advances by one whole texture every 16 points.
        v.TexCoord0 = {static_cast<float>(c.X) / 16.0f, static_cast<float>(c.Z) / 16.0f};
        // A ground height of 3 units, above or below zero, gives 255, and 1.5 gives 127.
        v.Extra[0] =
            static_cast<uint8_t>(static_cast<int64_t>(std::fabs(cell.Height) * 255.0f / 3.0f) & 0xFF);
        v.Extra[1] = 0;
        v.Extra[2] = 128;
        v.Extra[3] = 0;
        v.Normal = {0, 1, 0};
        return v;
    }

    // Depends on the triangle as well as the point: the texture coordinates and weights follow the
    // order of the triangle's textures. That is why the cache keeps a separate vertex per texture
    // combination.
    T3D_InputVertex LandVertex(const Corner& c, const Triangle& t) const {
        const TMapCell& cell = GridCell(c.X, c.Z);
        const TLandscapeVertex& land = LandscapeAt(c.X, c.Z);
        T3D_InputVertex v = BaseVertex(c);
        v.Normal = Normalised({cell.Normal[0], cell.Normal[1], cell.Normal[2]});
        TVector2* pairs[4] = {&v.TexCoord0, &v.TexCoord1, &v.TexCoord2, &v.TexCoord3};
        int32_t weights[4] = {};
        int32_t sum = 0;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t tk = t.T[static_cast<size_t>(k)];
            if (tk <= 0)
                continue;
            // The textures lie in a 4 x 4 sheet, numbered from 1 along u. Within its tile the
            // coordinate runs from 6/512 to 506/512, which keeps it off the neighbouring tiles.
            // Texture 6 is in column 1, so u goes from about 0.253 to 0.497 across a sub-block.
            const float u =
                ((static_cast<float>(c.X - sx_) / 16.0f) * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f +
                static_cast<float>((tk - 1) % 4) * 0.25f;
            // Here the coordinate falls as z grows, and the row of the sheet comes from the
            // whole-number division of tk - 1 by 4.
            const float w =
                ((1.0f - static_cast<float>(c.Z - sz_) / 16.0f) * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f +
                static_cast<float>((tk - 1) / 4) * 0.25f;
            *pairs[k] = {u, w};
            weights[k] = land.TextureWeights[tk - 1];
            sum += weights[k];
        }
        // The weights are rescaled because textures beyond the chosen four are dropped: 100 and 50
        // become 170 and 85. Division rounds down, so the sum can end slightly under 255. A point
        // with none of the triangle's textures has sum 0 and keeps zero weights.
        for (int32_t k = 0; k < 4; ++k)
            v.Extra[k] = static_cast<uint8_t>(sum > 0 ? weights[k] * 255 / sum : weights[k]);
        return v;
    }

    // Adds the triangle to the water mesh, or to the plain or hill mesh. The return value matters
    // only for water: it tells whether some corner is at or above the water level, so that land
    // has to be drawn too.
    bool Emit(bool water, const Triangle& t) {
        const TMapCell* cells[3];
        for (int32_t i = 0; i < 3; ++i)
            cells[i] = &GridCell(t.C[i].X, t.C[i].Z);
        TMergedGeometry* mesh = nullptr;
        int32_t slot = 0;
        bool answer = false;
        bool hill = false;
        if (water) {
            bool allAbove = true;
            for (const TMapCell* c : cells) {
                allAbove = allAbove && c->Height > c->WaterLevel;
                answer = answer || c->Height >= c->WaterLevel;
            }
            // Nothing of the water surface would show here, so no water triangle is made, but the
            // true answer still calls for the land.
            if (allAbove)
                return answer;
            mesh = &out_.Water;
        } else {
            // One corner of a cliff kind is enough to move the whole triangle to the hill mesh.
            for (const Corner& c : t.C)
                hill = hill || IsCliffKind(GridTerrainKind(LandscapeAt(c.X, c.Z)));
            // Hill slots lie above the plain ones, since a point shared by both meshes needs a
            // vertex number in each of them.
            slot = SlotOf(t.Key) + (hill ? slots_ : 0);
            mesh = hill ? &out_.Hill : &out_.Plain;
        }
        TVector3 faceNormal{0, 1, 0};
        bool faceDone = false;
        for (int32_t i = 0; i < 3; ++i) {
            const Corner& c = t.C[i];
            // A ridge point of a hill takes the normal of the triangle's face instead of the
            // smooth grid normal, which gives a hard edge. Its vertex fits only this triangle, so
            // it is neither looked up nor stored in the cache.
            const bool ridge = hill && cells[i]->Ridge != 0;
            CacheEntry& cached = CacheAt(c, slot);
            const uint32_t stamp = rowStamp_[c.Z & 1];
            int32_t number = cached.Stamp == stamp ? cached.Vertex : -1;
            if (number < 0 || ridge) {
                T3D_InputVertex v = water ? WaterVertex(c) : LandVertex(c, t);
                if (ridge) {
                    // The face normal is worked out at most once per triangle, however many of its
                    // corners are ridge points.
                    if (!faceDone) {
                        TVector3 p[3];
                        for (int32_t j = 0; j < 3; ++j)
                            p[j] = {static_cast<float>(t.C[j].X), cells[j]->Height,
                                    static_cast<float>(t.C[j].Z)};
                        const TVector3 a = Normalised({p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z});
                        const TVector3 b = Normalised({p[1].x - p[2].x, p[1].y - p[2].y, p[1].z - p[2].z});
                        faceNormal = Normalised(Cross(a, b));
                        faceDone = true;
                    }
                    v.Normal = faceNormal;
                }
                number = static_cast<int32_t>(mesh->Vertices.size());
                mesh->Vertices.push_back(v);
                if (!ridge)
                    cached = CacheEntry{stamp, number};
            }
            mesh->Indices.push_back(static_cast<uint16_t>(number));
        }
        return answer;
    }

    TTerrainBlockGeometry& out_;
    int32_t x0_ = 0, z0_ = 0, n_ = 0, sx_ = 0, sz_ = 0, slots_ = 0;
    // Working storage kept from block to block of the thread.
    static inline thread_local std::vector<Triangle> tris_ = std::vector<Triangle>(64 * 64 * 2);
    static inline thread_local std::vector<int32_t> keys_;
    static inline thread_local std::vector<CacheEntry> cache_;
    // Starting at 1 keeps them above the 0 of a fresh cache entry, so a new cache reads as empty.
    uint32_t rowStamp_[2] = {1, 1};
};

void Progress() {
    if (CampaignView.AdvanceLoadProgress)
        CampaignView.AdvanceLoadProgress();
}

// Creates a mesh of the geometry with its textures and sub-block ranges; always made, geometry only
// when there are triangles. The mesh keeps its memory copy: the sub-block bounds are computed from it
// after the import, and the device buffers are rebuilt from it after a device reset.
int32_t CreateMesh(int32_t format, const std::string& name, const TMergedGeometry& g,
                   const std::vector<std::pair<int32_t, std::string>>& textures) {
    if (MainRender == nullptr)
        return 0;
    const int32_t index = MainRender->Mesh_Add(format, name, 1);
    T3D_Mesh* mesh = MainRender->Mesh_Get(index);
    if (mesh == nullptr)
        return index;
    for (const auto& [stage, file] : textures)
        mesh->SetTexture(LandscapeTextureFile(file), stage, 0);
    if (!g.Indices.empty()) {
        mesh->ImportGeometry(g.Vertices, g.Indices);
        // Ranges without triangles are skipped, so the mesh can have fewer than 16 declared
        // ranges. The others are declared in the order of SubBlockOrder.
        for (size_t s = 0; s < 16; ++s)
            if (g.SubCount[s] > 0)
                mesh->CalcBounds(g.SubStart[s], g.SubCount[s]);
    }
    return index;
}

} // namespace

// Reads the four numbers as digits in base 17. As each is between 0 and 16, different combinations
// never share a key, and the largest possible key is 83520.
int32_t TextureKey(const std::array<int32_t, 4>& t) {
    return t[0] + 17 * t[1] + 289 * t[2] + 4913 * t[3];
}

// Gives the unmerged triangles; a block number out of range gives empty geometry with no slots.
TTerrainBlockGeometry BuildTerrainBlockGeometry(int32_t block) {
    TTerrainBlockGeometry out;
    if (block < 1 || block > Blocks64Squared)
        return out;
    BlockBuilder(block, out).Run();
    return out;
}

void BuildTerrainBlockMesh(int32_t block) {
    TTerrainBlockGeometry g = BuildTerrainBlockGeometry(block);
    // Without this test an index past the list would be written. It also covers empty lists, as
    // after ResetTerrainMeshes.
    if (block < 1 || block >= static_cast<int32_t>(WaterMeshes.size()))
        return;
    // The grid's own data (heights, picking, the minimap, routes) is untouched: only the drawn meshes
    // are merged.
    MergeEvenTerrain(g);
    Progress();
    const size_t at = static_cast<size_t>(block);
    WaterMeshes[at] = CreateMesh(MESH_WATER, "WaterCell" + std::to_string(++waterCounter), g.Water,
                                 {{0, "WaterRipple1_n"}, {1, "WaterRipple2_n"}, {2, "WaterSky"}});
    PlainMeshes[at] = CreateMesh(MESH_LANDSKAPE, "PlainCell" + std::to_string(++plainCounter), g.Plain,
                                 {{0, "LandTextures"}, {2, "LandTextures_n"}});
    HillMeshes[at] = CreateMesh(MESH_LANDSKAPE, "HillCell" + std::to_string(++hillCounter), g.Hill,
                                {{0, "HillTextures"}, {2, "HillTextures_n"}});
    Progress();
}

// Sets the lists to 0 and restarts the name numbers before the first block, because the per-block
// function stores into the lists and does not size them.
void BuildTerrainMeshes() {
    const size_t size = static_cast<size_t>(Blocks64Squared) + 1;
    WaterMeshes.assign(size, 0);
    PlainMeshes.assign(size, 0);
    HillMeshes.assign(size, 0);
    waterCounter = plainCounter = hillCounter = 0;
    for (int32_t b = 1; b <= Blocks64Squared; ++b)
        BuildTerrainBlockMesh(b);
}

float DefTreeScale() {
    return MapModelScales.Tree;
}

namespace {

// The values are copied out of packed vertex bytes, which need not be aligned for a float or a
// 16-bit number. Reading through a cast pointer would not be valid there.
float GetF(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
int16_t GetS16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint16_t GetU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

// False means only that the part did not fit. A missing renderer, an empty part or a format other
// than the three handled here adds nothing and still returns true.
bool AppendPlantPart(int32_t partMesh, uint32_t colour, T3D_VertexArray& vertices, TWordArray& indices,
                     float scale, float angle, float x, float y, float z) {
    T3D_Mesh* part = MainRender != nullptr ? MainRender->Mesh_Get(partMesh) : nullptr;
    if (part == nullptr || part->VertexCount <= 0 || part->VertexData.empty())
        return true;
    const int32_t format = part->Format;
    const size_t stride = static_cast<size_t>(MeshFormatStride(format));
    if (stride == 0 || (format != MESH_NORMALMAPPED && format != MESH_TREECOMA && format != MESH_GRASS))
        return true;
    const size_t base = vertices.size();
    // The indices are 16-bit, so 65535 is the highest vertex they can name. After 65,000 vertices
    // a part of 536 still fits and one of 537 does not. The test stands before the first push, so
    // a refused part leaves both lists as they were.
    if (base + static_cast<size_t>(part->VertexCount) > 65536)
        return false;
    const float c = std::cos(angle), s = std::sin(angle);
    // A turn about the y axis: at a quarter turn, (1, 0, 0) becomes (0, 0, -1). Directions are
    // turned but not scaled or moved, and are normalised after unpacking.
    auto turn = [&](const TVector3& v) { return TVector3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; };
    auto direction = [&](const uint8_t* p) { return Normalised(turn(UnpackNormal(p[0], p[1], p[2]))); };
    for (int32_t i = 0; i < part->VertexCount; ++i) {
        const uint8_t* src = part->VertexData.data() + static_cast<size_t>(i) * stride;
        const TVector3 local{GetF(src), GetF(src + 4), GetF(src + 8)};
        const TVector3 turned = turn({local.x * scale, local.y * scale, local.z * scale});
        T3D_InputVertex v = ZeroInputVertex();
        v.Position = {turned.x + x, turned.y + y, turned.z + z};
        v.Color = colour;
        // The formats differ in what follows the 12 position bytes, so the offsets below must
        // agree with the packed layout of each format. Texture coordinates are signed 16-bit
        // numbers, with 4096 standing for 1.0.
        if (format == MESH_NORMALMAPPED) {
            v.Normal = direction(src + 12);
            v.Tangent = direction(src + 16);
            v.Binormal = direction(src + 20);
            v.TexCoord0 = {GetS16(src + 24) / 4096.0f, GetS16(src + 26) / 4096.0f};
        } else if (format == MESH_TREECOMA) {
            v.Normal = direction(src + 12);
            v.Binormal = direction(src + 16);
            v.TexCoord0 = {GetS16(src + 20) / 4096.0f, GetS16(src + 22) / 4096.0f};
            // The second pair is unsigned and multiplied by the tree's scale like the position:
            // 32767 gives 10 at scale 1 and 20 at scale 2.
            v.TexCoord1 = {scale * GetU16(src + 24) / 3276.7f, scale * GetU16(src + 26) / 3276.7f};
            std::memcpy(v.Extra, src + 28, 4);
        } else {
            // Grass vertices in this height band, measured before scaling, are set on the ground
            // below them and raised by their unscaled height, so the grass follows a slope.
            // Vertices outside the band keep the position from the scaled model.
            if (local.y > 0.3f && local.y < 0.8f) {
                const TVector3 ground = GetGroundPoint(v.Position, true);
                v.Position = {ground.x, ground.y + local.y, ground.z};
            }
            v.Normal = direction(src + 12);
            v.Binormal = direction(src + 16);
            v.TexCoord0 = {GetS16(src + 20) / 4096.0f, GetS16(src + 22) / 4096.0f};
            // The fourth bytes of the packed normal and binormal, which the direction unpacking
            // does not use, are carried over here.
            v.Extra[0] = src[15];
            v.Extra[1] = src[19];
        }
        vertices.push_back(v);
    }
    // The part's own indices count from 0, so they are moved on by the number of vertices already
    // in the list.
    for (int32_t i = 0; i < part->IndexCount && static_cast<size_t>(i) < part->Indices.size(); ++i)
        indices.push_back(static_cast<uint16_t>(base + part->Indices[static_cast<size_t>(i)]));
    return true;
}

namespace {

// Tree numbers by 16-point block, entry 0 unused. Filled only for the time of a build:
// PlantGeometry finds no trees when FillTreeLists has not run before it.
std::vector<std::vector<int32_t>> treesByBlock16;

void FillTreeLists() {
    treesByBlock16.assign(static_cast<size_t>(Blocks16Squared) + 1, {});
    for (int32_t i = 1; i <= MapTrees.Count; ++i) {
        // A tree whose block number is out of range is put into no list and so is not drawn.
        const int32_t b = MapTrees[i].Block;
        if (b >= 1 && b <= Blocks16Squared)
            treesByBlock16[static_cast<size_t>(b)].push_back(i);
    }
}

// Goes through the block once per plant type, so one tree's foliage, trunk and grass parts end up
// in three separate geometries. The order of types must match the arrays in BuildPlantMeshes.
std::array<TMergedGeometry, 3> PlantGeometry(int32_t block) {
    std::array<TMergedGeometry, 3> out;
    if (block < 1 || block > Blocks64Squared)
        return out;
    const int32_t x0 = ((block - 1) / Blocks64) * 64;
    const int32_t z0 = ((block - 1) % Blocks64) * 64;
    const TPlantType types[3] = {ptFoliage, ptTrunk, ptGrass};
    for (size_t k = 0; k < 3; ++k) {
        TMergedGeometry& g = out[k];
        // One message per plant type and block is enough. Later parts are still tried after a
        // refusal, since a smaller one may fit.
        bool reported = false;
        for (size_t s = 0; s < 16; ++s) {
            g.SubStart[s] = static_cast<int32_t>(g.Indices.size());
            const float sx = static_cast<float>(x0 + SubBlockOrder[s][0] * 16);
            const float sz = static_cast<float>(z0 + SubBlockOrder[s][1] * 16);
            // The index is asked for at the middle of the sub-block, well away from the borders to
            // its neighbours.
            const int32_t b16 = GetBlock16Index(sx + 8, sz + 8);
            if (b16 >= 1 && static_cast<size_t>(b16) < treesByBlock16.size())
                for (int32_t i : treesByBlock16[static_cast<size_t>(b16)]) {
                    const TMapTree& tree = MapTrees[i];
                    // A tree of an unknown kind or without models adds nothing.
                    const TMapModel* model = TreeModels.Model(tree.TreeType, tree.Variant);
                    if (model == nullptr)
                        continue;
                    // Part meshes and their plant types are parallel lists, so the loop ends with
                    // the shorter one.
                    for (size_t p = 0; p < model->Meshes.size() && p < model->PlantTypes.size(); ++p) {
                        if (model->PlantTypes[p] != types[k])
                            continue;
                        if (!AppendPlantPart(model->Meshes[p], static_cast<uint32_t>(tree.MeshArg),
                                             g.Vertices, g.Indices, tree.Scale * DefTreeScale(), tree.Yaw,
                                             tree.X, tree.Y, tree.Z) &&
                            !reported) {
                            std::fprintf(stderr,
                                         "Plant mesh of block %d: parts past 65535 vertices left out\n",
                                         block);
                            reported = true;
                        }
                    }
                }
            g.SubCount[s] = static_cast<int32_t>(g.Indices.size()) - g.SubStart[s];
        }
    }
    return out;
}

} // namespace

// Fills and clears the shared tree lists itself, which costs a pass over the map's trees per call.
// BuildPlantMeshes fills them once for its whole run instead.
std::array<TMergedGeometry, 3> BuildPlantBlockGeometry(int32_t block) {
    FillTreeLists();
    std::array<TMergedGeometry, 3> out = PlantGeometry(block);
    treesByBlock16.clear();
    return out;
}

void BuildPlantMeshes() {
    const size_t size = static_cast<size_t>(Blocks16Squared) + 1;
    FoliageMeshes.assign(size, 0);
    TrunkMeshes.assign(size, 0);
    GrassMeshes.assign(size, 0);
    FillTreeLists();
    // The three arrays go together by position: foliage, trunk, grass.
    const char* names[3] = {"PlantFoliage", "PlantTrunk", "PlantGrass"};
    const int32_t formats[3] = {MESH_TREECOMA, MESH_NORMALMAPPED, MESH_GRASS};
    std::vector<int32_t>* lists[3] = {&FoliageMeshes, &TrunkMeshes, &GrassMeshes};
    for (int32_t b = 1; b <= Blocks64Squared; ++b) {
        const std::array<TMergedGeometry, 3> g = PlantGeometry(b);
        const int32_t x0 = ((b - 1) / Blocks64) * 64;
        const int32_t z0 = ((b - 1) % Blocks64) * 64;
        // The number in the mesh name is that of the 16-point block around (x0 + 56, z0 + 56), the
        // middle of the last sub-block. It is not the index b under which the mesh is listed.
        const int32_t last = GetBlock16Index(static_cast<float>(x0 + 56), static_cast<float>(z0 + 56));
        for (size_t k = 0; k < 3; ++k) {
            // Unlike terrain, a block without plants of a type gets no mesh and its entry stays 0.
            if (!g[k].Vertices.empty() && static_cast<size_t>(b) < size)
                (*lists[k])[static_cast<size_t>(b)] =
                    CreateMesh(formats[k], names[k] + std::to_string(last), g[k],
                               {{0, "ForestTexture_d"}, {2, "ForestTexture_n"}});
            // Called for empty types too, so the progress takes three steps per block whatever
            // grows there.
            Progress();
        }
    }
    treesByBlock16.clear();
}

// Leaves the lists with no entries at all, so they have to be sized by a full build before they
// are indexed again.
void ResetTerrainMeshes() {
    WaterMeshes.clear();
    PlainMeshes.clear();
    HillMeshes.clear();
    FoliageMeshes.clear();
    TrunkMeshes.clear();
    GrassMeshes.clear();
    waterCounter = plainCounter = hillCounter = 0;
    treesByBlock16.clear();
}
