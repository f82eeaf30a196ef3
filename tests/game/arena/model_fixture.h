// Figures on the arena scene of the recording device: skinned mesh files with named bones and clips,
// unit types and items in the content tables, and a recording equipment loader.
#pragma once

#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/arena/battle_effects.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "render/mesh.h"
#include "tests/game/arena/arena_fixture.h"

#include <string>
#include <utility>
#include <vector>

// One clip: its name, length in ms and the x offset it gives bone 1 at every key.
struct TestClip {
    std::string Name;
    int32_t Length = 1000;
    float BoneX = 0.0f;
};

// A skinned block: bone 0 "Root", then the named bones as its children; every clip poses bone 1 at
// (BoneX, 0, 0) from the root.
inline TMeshFileBlock SkinnedBlock(const std::string& name, const std::vector<std::string>& bones,
                                   const std::vector<TestClip>& clips) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[0].Position = {0, 0, 0};
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    for (T3D_InputVertex& v : vertices) {
        v.BoneIndices[0] = 0;
        v.BoneWeights[0] = 1;
    }
    TMeshFileBlock block = MakeMeshBlock(name, MESH_SKINNED, vertices, {0, 1, 2});
    T3D_Skin& skin = block.Skin;
    skin.BindShape = MatIdentity();
    std::vector<std::string> names = {"Root"};
    names.insert(names.end(), bones.begin(), bones.end());
    for (size_t b = 0; b < names.size(); ++b) {
        T3D_Bone bone;
        bone.Name = bone.NodeName = names[b];
        bone.Parent = b == 0 ? -1 : 0;
        bone.InverseBind = MatIdentity();
        skin.Bones.push_back(bone);
    }
    for (const TestClip& clip : clips) {
        skin.Animations.push_back({clip.Name, clip.Length});
        for (size_t b = 0; b < names.size(); ++b) {
            T3D_BoneTrack track;
            track.Rest = MatIdentity();
            const TMatrix4 key = b == 1 ? MatTranslation(clip.BoneX, 0, 0) : MatIdentity();
            track.Times = {0.0f, static_cast<float>(clip.Length) / 1000.0f};
            track.Keys = {key, key};
            skin.Bones[b].Tracks.push_back(track);
        }
    }
    return block;
}

class ModelFixture : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        ResetContentModule();
        ResetBattleEffects();
        for (auto& list : BattleUnitModels)
            list.clear();
        for (auto& list : BattleUnitMarkers)
            list.clear();
        Dir.Write("Arenas/Shaders/Over_PS.bin", "// shader\n");
        PersonagesPath = GamePath + "Personages\\";
        WeaponsPath = PersonagesPath + "Weapons\\";
        Loaded.clear();
        // Slot 0 of ARENA holds a scene object in every battle; figures never get it.
        const int32_t ground = Render->Mesh_Add(MESH_NORMALMAPPED, "Ground", 1);
        Scene().AddMesh(ground, "Ground");
    }
    void TearDown() override {
        for (auto& list : BattleUnitModels)
            list.clear();
        for (auto& list : BattleUnitMarkers)
            list.clear();
        ResetBattleEffects();
        ResetContentModule();
        ArenaFixture::TearDown();
    }

    // A unit type whose model is Personages/<model>.D3D.
    TPersonage& MakeUnitType(int32_t type, const std::string& model, uint8_t kind = 0) {
        TPersonage& t = UnitTypes[type];
        t.Index = type;
        t.FileName = model + ".D3D";
        t.Kind = kind;
        t.ModelHandle = -1;
        t.ModelHandle2 = -1;
        return t;
    }

    // An item of the main type with a model mesh (-1 none).
    static TItems& MakeItem(int32_t item, uint8_t mainType, int32_t subType = 0, int32_t mesh = 7) {
        TItems& it = Items[item];
        it.MainType = mainType;
        it.SubType = subType;
        it.Mesh = mesh;
        return it;
    }

    // A render mesh loaded from a skinned block written to the relative path.
    int32_t LoadSkinnedMesh(const std::string& relative, const TMeshFileBlock& block) {
        const std::string file = Dir.Write(relative, WriteMeshFile({block}));
        const int32_t mesh = Render->Mesh_Add(MESH_SKINNED, block.Name, 1);
        Render->Mesh_Load(mesh, file, block.Name, TANGENT_RADIAL);
        return mesh;
    }

    // What the recording loader was given: item, item mesh, pick code, scene-mesh name.
    struct LoadCall {
        int32_t Item;
        int32_t Mesh;
        int32_t Code;
        std::string Name;
    };
    static inline std::vector<LoadCall> Loaded;
    // Returns 100 + the number of calls before.
    static int32_t RecordingLoader(int32_t item, int32_t mesh, int32_t code, std::string_view name) {
        Loaded.push_back({item, mesh, code, std::string(name)});
        return 100 + static_cast<int32_t>(Loaded.size()) - 1;
    }
};
