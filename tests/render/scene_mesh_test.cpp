#include "render/scene_mesh.h"

#include "tests/render/scene_fixture.h"
#include "tests/support/halt_catcher.h"

#include <vector>

namespace {

class SceneMeshTest : public SceneFixture {
protected:
    // A skinned mesh whose bones form a chain (bone i's parent is i - 1) and whose one animation
    // "Walk" (1000 ms) moves every bone along x by 0, 10, 20 at 0, 0.5 and 1 s; Rest is x = -1.
    int32_t AddSkinnedMesh(int32_t bones = 1, const std::vector<float>& keyX = {0, 10, 20}) {
        const int32_t index = Render->Mesh_Add(MESH_SKINNED, "Body", 1);
        T3D_Skin& skin = Render->Mesh_Get(index)->Skin;
        skin.BindShape = MatIdentity();
        skin.Animations = {{"Walk", 1000}};
        for (int32_t b = 0; b < bones; ++b) {
            T3D_Bone bone;
            bone.Name = bone.NodeName = "Bone" + std::to_string(b);
            bone.Parent = b - 1;
            bone.InverseBind = MatIdentity();
            T3D_BoneTrack track;
            track.Rest = Shift(-1, 0, 0);
            for (size_t k = 0; k < keyX.size(); ++k) {
                track.Times.push_back(0.5f * static_cast<float>(k));
                track.Keys.push_back(Shift(keyX[k], 0, 0));
            }
            bone.Tracks.push_back(track);
            skin.Bones.push_back(bone);
        }
        return index;
    }

    T3D_SceneMesh& Body() { return *Scene->GetMesh(Scene->AddMesh(AddSkinnedMesh(), "Body")); }
};

TEST(SceneMeshSize, PowersOfTwoFromTwoTo16384) {
    for (int32_t p = 2; p <= 16384; p *= 2)
        EXPECT_TRUE(IsPowerOfTwoSize(p)) << p;
    for (int32_t n : {-2, 0, 1, 3, 12, 1000, 32768})
        EXPECT_FALSE(IsPowerOfTwoSize(n)) << n;
}

TEST_F(SceneMeshTest, AnimationModesChooseTimeAndKey) {
    T3D_SceneMesh& body = Body();
    ASSERT_EQ(body.BonePose.size(), 1u);
    struct Case {
        int32_t Time, Mode;
        float X;
    } cases[] = {
        {1001, ANIMATION_LOOP, -1},      // wraps to 0: before the first key, Rest
        {1251, ANIMATION_LOOP, 5},       // wraps to 250
        {500, ANIMATION_LOOP, 10},       // the second key's time blends with f = 1
        {250, ANIMATION_HOLD_ENDS, 5},   // inside: interpolated
        {-5, ANIMATION_HOLD_ENDS, 0},    // first key
        {1200, ANIMATION_HOLD_ENDS, 20}, // last key
        {-5, ANIMATION_HOLD_LAST, 20},   {1010, ANIMATION_HOLD_FIRST, 0},
    };
    for (const Case& c : cases) {
        body.Calc_Animation(0, c.Time, c.Mode);
        EXPECT_NEAR(TranslationOf(body.BonePose[0]).x, c.X, 1e-4) << c.Time << " mode " << c.Mode;
        EXPECT_NEAR(TranslationOf(body.BoneSkin[0]).x, c.X, 1e-4);
    }
    body.Interpolate = 0;
    body.Calc_Animation(0, 250, ANIMATION_HOLD_ENDS);
    EXPECT_NEAR(TranslationOf(body.BonePose[0]).x, 0, 1e-6);
    body.SetAnimation("Walk", 750, ANIMATION_LOOP);
    EXPECT_NEAR(TranslationOf(body.BonePose[0]).x, 10, 1e-6);
    // An animation the skin lacks gives the identity pose.
    body.SetAnimation("Run", 750, ANIMATION_LOOP);
    EXPECT_EQ(TranslationOf(body.BonePose[0]).x, 0.0f);
}

TEST_F(SceneMeshTest, ChildBonesFollowTheirParentsAndTheSkinAppliesBindMatrices) {
    const int32_t mesh = AddSkinnedMesh(3);
    T3D_Skin& skin = Render->Mesh_Get(mesh)->Skin;
    skin.BindShape = Shift(0, 0, 3);
    skin.Bones[2].InverseBind = Shift(0, -7, 0);
    T3D_SceneMesh& body = *Scene->GetMesh(Scene->AddMesh(mesh, "Body"));
    body.Calc_Animation(0, 750, ANIMATION_LOOP); // 15 per bone
    EXPECT_NEAR(TranslationOf(body.BonePose[1]).x, 30, 1e-3);
    EXPECT_NEAR(TranslationOf(body.BonePose[2]).x, 45, 1e-3);
    const TVector3 skin2 = TranslationOf(body.BoneSkin[2]);
    EXPECT_NEAR(skin2.x, 45, 1e-3);
    EXPECT_NEAR(skin2.y, -7, 1e-5);
    EXPECT_NEAR(skin2.z, 3, 1e-5);
}

// A figure whose animation holds still, though its keys differ in rounding alone (a talking figure's
// keys that all come out as its rest pose), keeps its pose and skin bit for bit, so that the passes that
// draw it find their inputs unchanged and are not drawn again; where the animation really moves, the
// pose follows it.
TEST_F(SceneMeshTest, KeysThatDifferInRoundingAloneLeaveThePoseAsItWas) {
    T3D_SceneMesh& body = *Scene->GetMesh(Scene->AddMesh(AddSkinnedMesh(2, {2, 2.000001f, 4}), "Body"));
    const auto bits = [&] {
        std::vector<float> all;
        for (const std::vector<TMatrix4>* table : {&body.BonePose, &body.BoneSkin})
            for (const TMatrix4& m : *table)
                all.insert(all.end(), &m.m[0][0], &m.m[0][0] + 16);
        return all;
    };
    body.Calc_Animation(0, 60, ANIMATION_LOOP);
    const std::vector<float> still = bits();
    ASSERT_EQ(still.size(), 64u);
    for (int32_t time : {125, 250, 375, 500}) {
        body.Calc_Animation(0, time, ANIMATION_LOOP);
        EXPECT_EQ(bits(), still) << time << " ms";
        body.Calc_BlendedAnimation(0, 0, time, time - 100, ANIMATION_LOOP, ANIMATION_LOOP, 0.5f);
        EXPECT_EQ(bits(), still) << time << " ms, blended";
    }
    body.Calc_Animation(0, 750, ANIMATION_LOOP);
    EXPECT_NEAR(TranslationOf(body.BonePose[0]).x, 3, 1e-4);
    EXPECT_NEAR(TranslationOf(body.BonePose[1]).x, 6, 1e-4);
    EXPECT_NEAR(TranslationOf(body.BoneSkin[1]).x, 6, 1e-4);
}

TEST_F(SceneMeshTest, AnimatingAMeshThatIsNotSkinnedHalts) {
    const int32_t slot = Scene->AddMesh(AddMesh(MESH_TEXTURED), "Rock");
    T3D_SceneMesh& rock = *Scene->GetMesh(slot);
    EXPECT_HALT(rock.Calc_Animation(0, 0, 0), "T3D_SceneMesh(Rock).Calc_Animation -> NOT SKINNED MESH!");
    EXPECT_HALT(rock.Calc_BlendedAnimation(0, 0, 0, 0, 0, 0, 0.5f),
                "T3D_SceneMesh(Rock).Calc_BlendedAnimation -> NOT SKINNED MESH!");
}

TEST_F(SceneMeshTest, BlendedAnimationBlendsEveryBoneOfALargeSkin) {
    // More bones than the 128 the blend was once limited to.
    const int32_t mesh = AddSkinnedMesh(130, {0, 0, 0});
    T3D_Skin& skin = Render->Mesh_Get(mesh)->Skin;
    skin.Animations.push_back({"Stand", 1000});
    for (T3D_Bone& bone : skin.Bones) {
        T3D_BoneTrack track = bone.Tracks[0];
        for (TMatrix4& key : track.Keys)
            key = Shift(8, 0, 0);
        bone.Tracks.push_back(track);
    }
    T3D_SceneMesh& body = *Scene->GetMesh(Scene->AddMesh(mesh, "Body"));
    body.Calc_BlendedAnimation(0, 1, 600, 600, ANIMATION_LOOP, ANIMATION_LOOP, 0.25f);
    // A chain: bone b stands at 8 (b + 1) in "Stand" and at 0 in "Walk".
    for (size_t b : {size_t{0}, size_t{127}, size_t{129}})
        EXPECT_NEAR(TranslationOf(body.BonePose[b]).x, 2.0f * static_cast<float>(b + 1), 1e-2) << b;
    // Only one valid animation: its pose stays.
    body.Calc_BlendedAnimation(-1, 1, 0, 600, 0, 0, 0.25f);
    EXPECT_NEAR(TranslationOf(body.BonePose[129]).x, 1040, 1e-2);
    // Neither valid: the pose is kept.
    body.Calc_BlendedAnimation(5, 7, 0, 600, 0, 0, 0.25f);
    EXPECT_NEAR(TranslationOf(body.BonePose[129]).x, 1040, 1e-2);
}

TEST_F(SceneMeshTest, SwordFollowsTheHandBoneAfterTheHierarchyUpdate) {
    const int32_t bodyMesh = AddSkinnedMesh(2);
    Render->Mesh_Get(bodyMesh)->Skin.Bones[1].NodeName = "Hand";
    Render->Mesh_Get(bodyMesh)->Skin.BindShape = Shift(0, 0, 1);
    T3D_SceneMesh& body = *Scene->GetMesh(Scene->AddMesh(bodyMesh, "Body"));
    const int32_t swordSlot = Scene->AddMesh(AddMesh(), "Sword");
    T3D_SceneMesh& sword = *Scene->GetMesh(swordSlot);
    body.TranslateXYZ(100, 0, 0);
    body.Calc_Animation(0, 500, ANIMATION_LOOP); // hand bone: 10 + 10
    body.AttachToBoneOf("Sword", "Hand");
    EXPECT_EQ(sword.AttachBone, &body.BonePose[1]);
    Scene->UpdateAttachments();
    const TVector3 at = TranslationOf(sword.ParentMatrix);
    EXPECT_NEAR(at.x, 120, 1e-3);
    EXPECT_NEAR(at.z, 1, 1e-5);
    // The hand moves on: the sword follows at the next update.
    body.Calc_Animation(0, 1000, ANIMATION_HOLD_ENDS);
    Scene->UpdateAttachments();
    EXPECT_NEAR(TranslationOf(sword.ParentMatrix).x, 140, 1e-3);

    body.DetachByName("Sword");
    EXPECT_EQ(sword.AttachBone, nullptr);
    EXPECT_EQ(TranslationOf(sword.ParentMatrix).x, 0.0f);
    EXPECT_TRUE(Scene->AttachRoots.empty());
    EXPECT_TRUE(Scene->AttachNodes.empty());
}

TEST_F(SceneMeshTest, AttachingWithoutABoneFollowsTheParentThroughAChain) {
    const int32_t a = Scene->AddMesh(AddMesh(), "A");
    const int32_t b = Scene->AddMesh(AddMesh(), "B");
    const int32_t c = Scene->AddMesh(AddMesh(), "C");
    Scene->GetMesh(a)->TranslateXYZ(1, 0, 0);
    Scene->GetMesh(b)->TranslateXYZ(0, 2, 0);
    // C under B first (B becomes a root), then B under A: A takes B's place among the roots.
    Scene->GetMesh(b)->AttachToBone(c, "");
    EXPECT_EQ(Scene->AttachRoots, std::vector<int32_t>{Scene->NodeOf(b)});
    Scene->GetMesh(a)->AttachToBone(b, "NoSuchBone");
    EXPECT_EQ(Scene->AttachRoots, std::vector<int32_t>{Scene->NodeOf(a)});
    Scene->UpdateAttachments();
    const TVector3 at = TranslationOf(Scene->GetMesh(c)->ParentMatrix);
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.y, 2);

    // Deleting the middle one detaches it; the parent is left without children and is freed.
    Scene->DeleteMesh(b);
    EXPECT_TRUE(Scene->AttachRoots.empty());
    EXPECT_EQ(Scene->GetMesh(c)->ParentMatrix.m[1][3], 0.0f);
}

TEST_F(SceneMeshTest, ARootAttachedUnderARootFollowsItsParentInTheSameUpdate) {
    const int32_t horse = Scene->AddMesh(AddMesh(), "Horse");
    const int32_t saddle = Scene->AddMesh(AddMesh(), "Saddle");
    const int32_t rider = Scene->AddMesh(AddMesh(), "Rider");
    const int32_t weapon = Scene->AddMesh(AddMesh(), "Weapon");
    // The rider becomes a root before the horse does; then both stay roots and the rider is the
    // horse's child.
    Scene->GetMesh(rider)->AttachToBone(weapon, "");
    Scene->GetMesh(horse)->AttachToBone(saddle, "");
    Scene->GetMesh(horse)->AttachToBone(rider, "");
    Scene->GetMesh(rider)->TranslateXYZ(0, 2, 0);
    for (float x : {10.0f, 25.0f, 40.0f}) {
        SCOPED_TRACE(x);
        Scene->GetMesh(horse)->World = MatIdentity();
        Scene->GetMesh(horse)->TranslateXYZ(x, 0, 0);
        Scene->UpdateAttachments();
        const TVector3 riderAt = TranslationOf(Scene->GetMesh(rider)->ParentMatrix);
        const TVector3 weaponAt = TranslationOf(Scene->GetMesh(weapon)->ParentMatrix);
        EXPECT_FLOAT_EQ(riderAt.x, x);
        EXPECT_FLOAT_EQ(weaponAt.x, x);
        EXPECT_FLOAT_EQ(weaponAt.y, 2);
    }
}

// A box from (x0, y0, z0) to (x1, y1, z1) in the corner order of the mesh boxes.
T3D_MeshBox Box(float x0, float y0, float z0, float x1, float y1, float z1, int32_t start = 0,
                int32_t count = 3) {
    T3D_MeshBox box;
    const TVector3 corners[8] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x1, y1, z0},
                                 {x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1}, {x0, y1, z1}};
    std::copy(std::begin(corners), std::end(corners), box.Corners);
    box.Start = start;
    box.Count = count;
    return box;
}

TEST(SceneMeshBoxTest, ClassifiesBoxesAgainstTheRectangle) {
    // With the identity as view-projection, x and y -1..1 span the viewport and z 0..1 maps to 0.5..1.
    const TMatrix4 m = MatIdentity();
    struct Case {
        const char* What;
        T3D_MeshBox Box;
        uint8_t Kind;
    } cases[] = {
        {"inside", Box(-0.5f, -0.5f, 0, 0.5f, 0.5f, 0.5f), DRAW_RANGE_DRAWN},
        {"one side out", Box(0.5f, -0.5f, 0, 1.5f, 0.5f, 0.5f), DRAW_RANGE_PARTLY},
        {"left of the view", Box(-3, -0.5f, 0, -2, 0.5f, 0.5f), DRAW_RANGE_HIDDEN},
        {"behind the camera", Box(-0.5f, -0.5f, -5, 0.5f, 0.5f, -3), DRAW_RANGE_HIDDEN},
        {"beyond the far plane", Box(-0.5f, -0.5f, 2, 0.5f, 0.5f, 3), DRAW_RANGE_HIDDEN},
        {"enclosing the view", Box(-3, -3, 0, 3, 3, 0.5f), DRAW_RANGE_PARTLY},
        {"a bar across", Box(-3, -0.1f, 0, 3, 0.1f, 0.5f), DRAW_RANGE_PARTLY},
        {"a bar above", Box(-3, 2, 0, 3, 3, 0.5f), DRAW_RANGE_HIDDEN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneMeshBoxTest(c.Box, m, 0, 0, 1, 1), c.Kind) << c.What;
    // A rectangle that is a part of the viewport: the right half.
    EXPECT_EQ(SceneMeshBoxTest(Box(-0.9f, -0.5f, 0, -0.1f, 0.5f, 0.5f), m, 0.5f, 0, 1, 1), DRAW_RANGE_HIDDEN);
}

TEST_F(SceneMeshTest, DrawRangesMergeAndSkipHiddenBoxes) {
    const int32_t mesh = AddMesh(MESH_TEXTURED, 900);
    T3D_Mesh& m = *Render->Mesh_Get(mesh);
    m.Boxes = {Box(-0.5f, -0.5f, 0, 0, 0, 0.5f, 0, 300), Box(0, 0, 0, 0.5f, 0.5f, 0.5f, 300, 300),
               Box(-0.5f, -0.5f, -5, 0.5f, 0.5f, -3, 600, 300)};
    T3D_SceneMesh& s = *Scene->GetMesh(Scene->AddMesh(mesh, "Ground"));
    s.UpdateDrawRanges("VIEWPROJ", 0, 0, 1, 1);
    EXPECT_EQ(s.Visible, 0); // no such constant: nothing drawn
    EXPECT_TRUE(s.DrawRanges.empty());

    s.Constants.Constants[static_cast<size_t>(s.Constants.DeclareMatrix(CONSTANT_VERTEX, -1, "VIEWPROJ", 1))]
        .Value = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    s.UpdateDrawRanges("VIEWPROJ", 0, 0, 1, 1);
    EXPECT_EQ(s.Visible, 1);
    EXPECT_EQ(s.DrawRanges,
              (T3D_BoundInfo{
                  {DRAW_RANGE_DRAWN, 0, 600}, {DRAW_RANGE_HIDDEN, 300, 0}, {DRAW_RANGE_HIDDEN, 600, 300}}));

    s.NoCulling = 1;
    s.UpdateDrawRanges("VIEWPROJ", 0, 0, 1, 1);
    EXPECT_EQ(s.DrawRanges.size(), 3u);
    EXPECT_EQ(s.DrawRanges[2], (T3D_BoundPart{DRAW_RANGE_DRAWN, 600, 300}));
}

} // namespace

namespace {

TEST_F(SceneMeshTest, CollectingConstantsFollowsEveryChangeOfWhatTheProductsRead) {
    T3D_SceneMesh& s = *Scene->GetMesh(Scene->AddMesh(AddMesh(), "A"));
    TMatrix4 projection = Shift(0, 0, 5);
    TMatrix4 other = Shift(0, 7, 0);
    s.Constants.DeclareMatrix(CONSTANT_VERTEX, 0, "VIEWPROJ", 1);
    s.Constants.BindSource("VIEWPROJ", "WORLD");
    s.Constants.BindMatrix("VIEWPROJ", &projection);
    Scene->ViewMatrix = MatIdentity();
    auto viewProj = [&] {
        const std::array<float, 16>& v = s.Constants.Find("VIEWPROJ")->Value;
        return TVector3{v[3], v[7], v[11]};
    };
    s.CollectConstants();
    EXPECT_EQ(viewProj().z, 5.0f);
    s.TranslateXYZ(2, 0, 0); // a bound matrix changes
    s.CollectConstants();
    EXPECT_EQ(viewProj().x, 2.0f);
    Scene->ViewMatrix = Shift(0, 0, 1); // the scene's view, bound to "WORLD"
    s.CollectConstants();
    EXPECT_EQ(viewProj().z, 6.0f);
    // The same number of bindings, another one bound.
    s.Constants.DeclareMatrix(CONSTANT_VERTEX, 0, "VIEWPROJ", 1);
    s.Constants.BindSource("VIEWPROJ", "WORLD");
    s.Constants.BindMatrix("VIEWPROJ", &other);
    s.CollectConstants();
    EXPECT_EQ(viewProj().y, 7.0f);
    EXPECT_EQ(viewProj().z, 1.0f);
}

} // namespace

namespace {

TEST_F(SceneMeshTest, SkinnedChildOfASkinnedParentFollowsTheBoneThroughItsRootBone) {
    const int32_t bodyMesh = AddSkinnedMesh(2);
    Render->Mesh_Get(bodyMesh)->Skin.Bones[1].NodeName = "Hand";
    T3D_SceneMesh& body = *Scene->GetMesh(Scene->AddMesh(bodyMesh, "Body"));
    T3D_SceneMesh& armour = *Scene->GetMesh(Scene->AddMesh(AddSkinnedMesh(1, {1, 1, 1}), "Armour"));
    body.TranslateXYZ(100, 0, 0);
    body.Calc_Animation(0, 500, ANIMATION_LOOP); // hand bone at 20
    body.AttachToBone(armour.Index, "Hand");
    Scene->UpdateAttachments();
    // Both have bones: the parent matrix is the body's placement only ...
    EXPECT_FLOAT_EQ(TranslationOf(armour.ParentMatrix).x, 100);
    // ... and the armour's root bone follows the hand when it is posed.
    armour.Calc_Animation(0, 500, ANIMATION_LOOP);
    EXPECT_NEAR(TranslationOf(armour.BonePose[0]).x, 21, 1e-4);
}

} // namespace
