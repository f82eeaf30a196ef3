// The sample figures' equipment and effects: skinned sword, bow and shield meshes for the weapon folder
// (each a box bound to its root joint, with "stand" and "attack" clips), the humanoid written under every
// sample unit type's model name, and the mesh of the sample hit effect.
#include "render/vertex_formats.h"
#include "tools/sample_meshes/sample_meshes.h"
#include "tools/writers/mesh_writer.h"

namespace {

TMeshFileBlock SkinnedPiece(const std::string& name, TVector3 low, TVector3 high) {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendBox(vertices, indices, low, high);
    for (T3D_InputVertex& v : vertices)
        v.BoneWeights[0] = 1;
    TMeshFileBlock block = MakeMeshBlock(name, MESH_SKINNED, vertices, indices);
    block.Textures = {{name + "_d.dds", 0, 0}};
    T3D_Skin& skin = block.Skin;
    skin.BindShape = MatIdentity();
    T3D_Bone root;
    root.Name = root.NodeName = "Root";
    root.InverseBind = MatIdentity();
    skin.Bones.push_back(root);
    for (const auto& [clip, length] : {std::pair<const char*, int32_t>{"stand", 1000}, {"attack", 800}}) {
        skin.Animations.push_back({clip, length});
        T3D_BoneTrack track;
        track.Rest = MatIdentity();
        track.Times = {0.0f, static_cast<float>(length) / 1000.0f};
        track.Keys = {MatIdentity(), MatIdentity()};
        skin.Bones[0].Tracks.push_back(track);
    }
    return block;
}

} // namespace

void AppendEquipmentFiles(std::vector<SampleMeshFile>& files) {
    // The hand's hard point looks down the arm: blades and the bow run along -y from the grip.
    files.push_back({"Personages/Weapons/Sword_01.D3D",
                     {SkinnedPiece("Sword_01", {-0.03f, -0.95f, -0.015f}, {0.03f, 0.15f, 0.015f})}});
    files.push_back({"Personages/Weapons/Bow_01.D3D",
                     {SkinnedPiece("Bow_01", {-0.02f, -0.7f, -0.02f}, {0.02f, 0.7f, 0.02f})}});
    files.push_back({"Personages/Weapons/Shield_01.D3D",
                     {SkinnedPiece("Shield_01", {-0.3f, -0.35f, -0.03f}, {0.3f, 0.35f, 0.03f})}});
    // The other sample items: simple boxes of about their size.
    const struct {
        const char* Name;
        TVector3 Low, High;
    } others[] = {
        {"Helmet_01", {-0.13f, -0.05f, -0.13f}, {0.13f, 0.2f, 0.13f}},
        {"Armour_01", {-0.28f, -0.4f, -0.17f}, {0.28f, 0.4f, 0.17f}},
        {"Armour_02", {-0.28f, -0.4f, -0.17f}, {0.28f, 0.4f, 0.17f}},
        {"Robe_01", {-0.3f, -0.9f, -0.2f}, {0.3f, 0.4f, 0.2f}},
        {"Spear_01", {-0.02f, -1.6f, -0.02f}, {0.02f, 0.6f, 0.02f}},
        {"Staff_01", {-0.025f, -1.2f, -0.025f}, {0.025f, 0.5f, 0.025f}},
        {"Axe_01", {-0.12f, -0.7f, -0.02f}, {0.12f, 0.1f, 0.02f}},
        {"Mace_01", {-0.06f, -0.6f, -0.06f}, {0.06f, 0.1f, 0.06f}},
        {"Dagger_01", {-0.02f, -0.35f, -0.01f}, {0.02f, 0.08f, 0.01f}},
        {"Lance_01", {-0.04f, -2.4f, -0.04f}, {0.04f, 0.5f, 0.04f}},
        {"Horse_01", {-0.3f, 0.0f, -1.0f}, {0.3f, 1.5f, 1.0f}},
        {"Crossbow_01", {-0.3f, -0.5f, -0.03f}, {0.3f, 0.1f, 0.03f}},
        {"Halberd_01", {-0.1f, -1.8f, -0.02f}, {0.1f, 0.5f, 0.02f}},
    };
    for (const auto& piece : others)
        files.push_back({std::string("Personages/Weapons/") + piece.Name + ".D3D",
                         {SkinnedPiece(piece.Name, piece.Low, piece.High)}});
    const SampleMeshFile humanoid = HumanoidFile();
    for (const char* model :
         {"Bandit_01", "Bandit_02", "DukeArmor03", "Hunter_01", "Knight_01", "Lancer_01", "Militia_01",
          "Mystic_01", "Pilgrim_01", "Skeleton_01", "Spearman_01", "Squire_01", "Veteran_01"})
        files.push_back({std::string("Personages/") + model + ".D3D", humanoid.Blocks});
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendBox(vertices, indices, {-0.4f, 0.6f, -0.4f}, {0.4f, 1.4f, 0.4f});
    TMeshFileBlock cloud = MakeMeshBlock("Cloud", MESH_NORMALMAPPED, vertices, indices);
    cloud.Textures = {{"Drain_Cloud.tga", 0, 0}};
    files.push_back({"Effects/Drain_Cloud.D3D", {cloud}});
}
