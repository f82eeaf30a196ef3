// The sample humanoid: a figure of boxes, each bound whole to one of eleven bones, with the hard
// points the game attaches equipment to (HP_right, HP_left, HP_back, HP_shield, Head) and short
// keyframed clips for the bare-handed, sword and bow prefixes.
#include "render/vertex_formats.h"
#include "tools/sample_meshes/sample_meshes.h"
#include "tools/writers/mesh_writer.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

struct BoneSpec {
    const char* Name;
    int32_t Parent;
    TVector3 Offset; // from the parent's joint
};

enum Bone { Root, Spine, Head, ArmR, ArmL, HandR, HandL, Back, Shield, LegR, LegL, BoneCount };

const BoneSpec Bones[BoneCount] = {
    {"Root", -1, {0, 1.0f, 0}},
    {"Spine", Root, {0, 0.4f, 0}},
    {"Head", Spine, {0, 0.45f, 0}},
    {"Arm_R", Spine, {-0.35f, 0.35f, 0}},
    {"Arm_L", Spine, {0.35f, 0.35f, 0}},
    {"HP_right", ArmR, {0, -0.7f, 0.1f}},
    {"HP_left", ArmL, {0, -0.7f, 0.1f}},
    {"HP_back", Spine, {0, 0.1f, -0.2f}},
    {"HP_shield", ArmL, {0.1f, -0.35f, 0.1f}},
    {"Leg_R", Root, {-0.15f, 0, 0}},
    {"Leg_L", Root, {0.15f, 0, 0}},
};

TVector3 JointPosition(int bone) {
    TVector3 p{0, 0, 0};
    for (int b = bone; b >= 0; b = Bones[b].Parent)
        p = Vec3Add(p, Bones[b].Offset);
    return p;
}

// Turns of one bone at a moment of a clip, radians about x, y and z.
struct Turn {
    float X = 0, Y = 0, Z = 0;
};
using Pose = std::function<Turn(int bone, float phase)>;

struct Clip {
    const char* Name;
    int32_t Length; // milliseconds
    Pose Turns;
};

float Wave(float phase, float cycles = 1) {
    return std::sin(2 * std::numbers::pi_v<float> * cycles * phase);
}

// Up and back again over the clip.
float Swing(float phase) {
    return std::sin(std::numbers::pi_v<float> * phase);
}

std::vector<Clip> Clips() {
    return {
        {"stand", 1000, [](int, float) { return Turn{}; }},
        {"idle01", 2000,
         [](int b, float t) {
             return b == Spine ? Turn{0, 0, 0.05f * Wave(t)} : Turn{};
         }},
        {"walk", 1000,
         [](int b, float t) {
             if (b == LegR || b == ArmL)
                 return Turn{0.5f * Wave(t), 0, 0};
             if (b == LegL || b == ArmR)
                 return Turn{-0.5f * Wave(t), 0, 0};
             return Turn{};
         }},
        {"attack", 800,
         [](int b, float t) {
             return b == ArmR ? Turn{-1.6f * Swing(t), 0, 0} : Turn{};
         }},
        {"attack_far", 1000,
         [](int b, float t) {
             return b == ArmR || b == ArmL ? Turn{-1.2f * Swing(t), 0, 0} : Turn{};
         }},
        {"wound", 600,
         [](int b, float t) {
             return b == Spine ? Turn{0.4f * Swing(t), 0, 0} : Turn{};
         }},
        {"defend", 800,
         [](int b, float t) {
             return b == ArmL ? Turn{-1.2f * Swing(t), 0, 0} : Turn{};
         }},
        {"death", 1500,
         [](int b, float t) {
             return b == Root ? Turn{-1.5f * t, 0, 0} : Turn{};
         }},
        {"relax", 2000,
         [](int b, float t) {
             return b == ArmR   ? Turn{0, 0, -0.1f * Swing(t)}
                    : b == ArmL ? Turn{0, 0, 0.1f * Swing(t)}
                                : Turn{};
         }},
        {"talk", 1500,
         [](int b, float t) {
             return b == Head ? Turn{0, 0.3f * Wave(t, 2), 0} : Turn{};
         }},
    };
}

// How each prefix holds its arms on top of the clip.
Turn PrefixTurn(const std::string& prefix, int bone) {
    if (prefix == "sword_" && bone == ArmR)
        return {-0.3f, 0, 0};
    if (prefix == "bow_" && bone == ArmL)
        return {-0.5f, 0, 0};
    return {};
}

TMatrix4 LocalMatrix(int bone, Turn turn) {
    TMatrix4 m = MatMultiply(MatRotationX(turn.X), MatRotationY(turn.Y));
    m = MatMultiply(m, MatRotationZ(turn.Z));
    return MatMultiply(m, MatTranslationVec(Bones[bone].Offset));
}

// The boxes of the figure and the bone each one follows.
struct Part {
    int BoneIndex;
    TVector3 Low, High;
};

const Part Parts[] = {
    {Spine, {-0.25f, 1.0f, -0.15f}, {0.25f, 1.8f, 0.15f}},
    {Head, {-0.12f, 1.82f, -0.12f}, {0.12f, 2.1f, 0.12f}},
    {ArmR, {-0.45f, 1.05f, -0.07f}, {-0.3f, 1.78f, 0.07f}},
    {ArmL, {0.3f, 1.05f, -0.07f}, {0.45f, 1.78f, 0.07f}},
    {LegR, {-0.25f, 0, -0.1f}, {-0.05f, 1.0f, 0.1f}},
    {LegL, {0.05f, 0, -0.1f}, {0.25f, 1.0f, 0.1f}},
};

} // namespace

SampleMeshFile HumanoidFile() {
    T3D_VertexArray vertices;
    TWordArray indices;
    for (const Part& part : Parts) {
        const size_t first = vertices.size();
        AppendBox(vertices, indices, part.Low, part.High);
        for (size_t v = first; v < vertices.size(); ++v) {
            vertices[v].BoneIndices[0] = static_cast<uint8_t>(part.BoneIndex);
            vertices[v].BoneWeights[0] = 1;
        }
    }
    TMeshFileBlock block = MakeMeshBlock("Humanoid", MESH_SKINNED, vertices, indices);
    block.Textures = {{"Humanoid_d.dds", 0, 0}};
    T3D_Skin& skin = block.Skin;
    skin.Root = Root;
    skin.BindShape = MatIdentity();
    for (int b = 0; b < BoneCount; ++b) {
        T3D_Bone bone;
        bone.Name = Bones[b].Name;
        bone.NodeName = Bones[b].Name;
        bone.Parent = Bones[b].Parent;
        bone.InverseBind = MatTranslationVec(Vec3Scale(JointPosition(b), -1));
        skin.Bones.push_back(bone);
    }
    constexpr int Keys = 5;
    // Every prefix the sample items can give (GetWeaponAnimPrefix): bare hands, one-handed weapons with a
    // shield or a second blade, blunt weapons, bows, crossbows, staves, spears, halberds and lances.
    for (const std::string prefix : {"na_", "sword_", "shield_", "double_", "blunt_", "bow_", "crossbow_",
                                     "staff_", "spear_", "halberd_", "horse_"}) {
        for (const Clip& clip : Clips()) {
            skin.Animations.push_back({prefix + clip.Name, clip.Length});
            for (int b = 0; b < BoneCount; ++b) {
                T3D_BoneTrack track;
                track.Rest = LocalMatrix(b, {});
                const Turn base = PrefixTurn(prefix, b);
                for (int k = 0; k < Keys; ++k) {
                    const float phase = static_cast<float>(k) / (Keys - 1);
                    const Turn t = clip.Turns(b, phase);
                    track.Times.push_back(phase * static_cast<float>(clip.Length) / 1000.0f);
                    track.Keys.push_back(LocalMatrix(b, {base.X + t.X, base.Y + t.Y, base.Z + t.Z}));
                }
                skin.Bones[static_cast<size_t>(b)].Tracks.push_back(track);
            }
        }
    }
    return {"Personages/Humanoid.D3D", {block}};
}
