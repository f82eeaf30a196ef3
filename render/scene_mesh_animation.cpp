// Scene meshes: posing the skeleton of a skinned mesh for one animation or a blend of two, with dual
// quaternions between keys.
#include "engine/dual_quat.h"
#include "engine/system.h"
#include "render/render_device.h"
#include "render/scene_mesh.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Which key a time shows.
constexpr int32_t KEY_WALK = 0;
constexpr int32_t KEY_FIRST = 1;
constexpr int32_t KEY_LAST = 2;

// The plain product a b (row of a with column of b).
TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) {
    // MatMultiply applies its arguments in the opposite order, so they are swapped here.
    // Product(parent, local) therefore reads as it would on paper.
    return MatMultiply(b, a);
}

// Both uses share this blend: between two keys of a track in PoseBone, and between two whole poses
// in Calc_BlendedAnimation. f is the share of the way from a to b.
TMatrix4 BlendPoses(const TMatrix4& a, const TMatrix4& b, float f) {
    return DualQuatToMat(DualQuatBlend(MatToDualQuat(a), MatToDualQuat(b), f));
}

// Two poses of a bone that differ by no more than a millionth (of a unit, of a turn's sine, or of a
// larger value's size) draw the same picture: what an animation's keys differ by in rounding alone.
bool SamePose(const TMatrix4& a, const TMatrix4& b) {
    constexpr float Tolerance = 1e-6f;
    // The allowance grows with the element of a, the earlier pose. Around 500 it is 500 * 1e-6 =
    // 0.0005, while anything up to 1 in size gets a flat 0.000001.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > Tolerance * std::max(1.0f, std::fabs(a.m[r][c])))
                return false;
    return true;
}

// The time and key choice of a mode for an animation of length length.
void ApplyMode(int32_t mode, int32_t length, int32_t& time, int32_t& keyChoice) {
    keyChoice = KEY_WALK;
    if (mode == ANIMATION_LOOP) {
        // The span is one more than the length, so that the time equal to the length is still
        // shown before wrapping. With length 1000, time 1000 stays, 1001 becomes 0 and -1 becomes
        // 1000. The sum is 64-bit because length + 1 could overflow 32 bits.
        const int64_t span = int64_t{length} + 1;
        int64_t t = int64_t{time} % span;
        if (t < 0)
            t += span;
        time = static_cast<int32_t>(t);
    } else if (time < 0 || time > length) {
        // Only a time outside the animation gets here, so inside it the hold modes walk the keys
        // like any other. The one-sided modes use their key on both sides: ANIMATION_HOLD_LAST
        // shows the last key even for a negative time. Any other mode stays with KEY_WALK.
        if (mode == ANIMATION_HOLD_ENDS)
            keyChoice = time < 0 ? KEY_FIRST : KEY_LAST;
        else if (mode == ANIMATION_HOLD_LAST)
            keyChoice = KEY_LAST;
        else if (mode == ANIMATION_HOLD_FIRST)
            keyChoice = KEY_FIRST;
    }
}

} // namespace

// Writes the bone's pose with its parent's already applied, so the parent must have been posed
// first in the same pass; PoseSkeleton sees to that order. BonePose must already have one entry
// for each bone.
void T3D_SceneMesh::PoseBone(const T3D_Mesh& mesh, int32_t bone, int32_t animation, int32_t time,
                             int32_t keyChoice, bool interpolate) {
    const T3D_Bone& b = mesh.Skin.Bones[static_cast<size_t>(bone)];
    TMatrix4& pose = BonePose[static_cast<size_t>(bone)];
    // The identity stays when the animation is -1 or the bone has no track for it, which puts the
    // bone exactly on its parent.
    pose = MatIdentity();
    if (animation >= 0 && static_cast<size_t>(animation) < b.Tracks.size()) {
        const T3D_BoneTrack& track = b.Tracks[static_cast<size_t>(animation)];
        pose = track.Rest;
        // Keys and times are separate arrays; the shorter one sets the limit, so neither is read
        // past its end.
        const size_t keys = std::min(track.Keys.size(), track.Times.size());
        if (keys > 0) {
            if (keyChoice == KEY_FIRST) {
                pose = track.Keys.front();
            } else if (keyChoice == KEY_LAST) {
                pose = track.Keys[keys - 1];
            } else {
                // Key times are multiplied by 1000 to match the unit of time. For keys at 0 and
                // 0.5 and time 250, ti is 0 and next is 500, so the blend factor is 250 / 500 =
                // 0.5.
                const double t = time;
                for (size_t i = 0; i < keys; ++i) {
                    const double ti = double{track.Times[i]} * 1000.0;
                    // Only the first key can stop the walk here, because the loop goes past a key
                    // only when the following one lies before t. A time at or before the first key
                    // thus leaves the track's Rest pose.
                    if (!(t > ti))
                        break;
                    // Taken before looking at the next key, so a time past the last key ends the
                    // loop with the last key's pose.
                    pose = track.Keys[i];
                    if (i + 1 < keys) {
                        const double next = double{track.Times[i + 1]} * 1000.0;
                        if (next >= t) {
                            // Here ti < t <= next, so the divisor is above 0 even if two keys
                            // share a time. Without interpolation the earlier key holds, also at
                            // the exact time of the next one.
                            if (interpolate)
                                pose = BlendPoses(track.Keys[i], track.Keys[i + 1],
                                                  static_cast<float>((t - ti) / (next - ti)));
                            break;
                        }
                    }
                }
            }
        }
    }
    // Only a bone without a parent hangs on AttachBone; its children inherit the attachment
    // through their parent's pose. A parent index beyond the bone table gets neither transform.
    if (b.Parent >= 0 && static_cast<size_t>(b.Parent) < BonePose.size())
        pose = Product(BonePose[static_cast<size_t>(b.Parent)], pose);
    else if (b.Parent < 0 && AttachBone)
        pose = Product(MatMultiply(AttachOffset, *AttachBone), pose);
}

void T3D_SceneMesh::PoseSkeleton(const T3D_Mesh& mesh, int32_t animation, int32_t time, int32_t mode,
                                 bool interpolate) {
    const std::vector<T3D_Bone>& bones = mesh.Skin.Bones;
    // The arrays are reset only when the bone count changes. Otherwise the old poses remain, and a
    // bone that cannot be reached from the root keeps its last one.
    if (BonePose.size() != bones.size()) {
        BonePose.assign(bones.size(), MatIdentity());
        BoneSkin.assign(bones.size(), MatIdentity());
    }
    if (bones.empty())
        return;
    const bool animate = animation >= 0 && static_cast<size_t>(animation) < mesh.Skin.Animations.size();
    int32_t keyChoice = KEY_WALK;
    // ApplyMode changes the local time and keyChoice once for the whole skeleton, so the bones all
    // agree on the moment shown. Without a valid animation the index becomes -1, and PoseBone then
    // ignores the time.
    if (animate)
        ApplyMode(mode, mesh.Skin.Animations[static_cast<size_t>(animation)].Length, time, keyChoice);
    else
        animation = -1;
    // The root first, then every bone after its parent, children in bone order (depth first). Each
    // bone is posed once, so a damaged hierarchy cannot loop.
    // Work lists of the thread, kept between calls so that posing allocates nothing once warm.
    thread_local std::vector<uint8_t> posed;
    thread_local std::vector<int32_t> pending;
    posed.assign(bones.size(), 0);
    const int32_t root =
        mesh.Skin.Root >= 0 && static_cast<size_t>(mesh.Skin.Root) < bones.size() ? mesh.Skin.Root : 0;
    pending.assign(1, root);
    while (!pending.empty()) {
        const int32_t b = pending.back();
        pending.pop_back();
        if (posed[static_cast<size_t>(b)])
            continue;
        posed[static_cast<size_t>(b)] = 1;
        PoseBone(mesh, b, animation, time, keyChoice, interpolate);
        // Children are pushed from the highest index down, so that the lowest is popped first. If
        // bones 2 and 5 hang on bone 0, the list becomes 5, 2; bone 2 and its descendants are
        // posed before bone 5.
        for (size_t c = bones.size(); c-- > 0;)
            if (bones[c].Parent == b && !posed[c])
                pending.push_back(static_cast<int32_t>(c));
    }
}

// Puts back the earlier matrix, bit for bit, where a bone has moved by no more than SamePose
// allows. The kept matrix is also what the next call compares with, so a very slow movement adds
// up until it passes the tolerance instead of being lost.
void T3D_SceneMesh::KeepStillBones(const std::vector<TMatrix4>& before) {
    if (before.size() != BonePose.size())
        return;
    for (size_t i = 0; i < BonePose.size(); ++i)
        if (SamePose(before[i], BonePose[i]))
            BonePose[i] = before[i];
}

// In plain product order each skin matrix is pose * inverse bind * bind shape. It must run after
// KeepStillBones, so that a bone whose pose was kept gets its skin matrix from the kept pose.
void T3D_SceneMesh::FillSkin(const T3D_Mesh& mesh) {
    for (size_t i = 0; i < BoneSkin.size() && i < mesh.Skin.Bones.size(); ++i)
        BoneSkin[i] =
            MatMultiply(mesh.Skin.BindShape, MatMultiply(mesh.Skin.Bones[i].InverseBind, BonePose[i]));
}

void T3D_SceneMesh::SetAnimation(std::string_view animationName, int32_t time, int32_t mode) {
    int32_t animation = -1;
    if (const T3D_Mesh* mesh = GetMesh()) {
        const std::vector<T3D_AnimationInfo>& animations = mesh->Skin.Animations;
        // Searched from the end, so the last of several animations with the same name wins. An
        // unknown name passes -1 on, which still poses the skeleton, with the identity for every
        // bone it reaches.
        for (size_t i = animations.size(); i-- > 0;) {
            if (animations[i].Name == animationName) {
                animation = static_cast<int32_t>(i);
                break;
            }
        }
    }
    Calc_Animation(animation, time, mode);
}

void T3D_SceneMesh::Calc_Animation(int32_t animation, int32_t time, int32_t mode) {
    const T3D_Mesh* mesh = GetMesh();
    if (!mesh || mesh->Format != MESH_SKINNED)
        FatalError("T3D_SceneMesh(" + Name + ").Calc_Animation -> NOT SKINNED MESH!");
    thread_local std::vector<TMatrix4> before;
    // Copied first because PoseSkeleton overwrites BonePose in place. The buffer belongs to the
    // thread and keeps its capacity between calls.
    before = BonePose;
    PoseSkeleton(*mesh, animation, time, mode, Interpolate != 0);
    KeepStillBones(before);
    FillSkin(*mesh);
}

void T3D_SceneMesh::Calc_BlendedAnimation(int32_t animationA, int32_t animationB, int32_t timeA,
                                          int32_t timeB, int32_t modeA, int32_t modeB, float weight) {
    const T3D_Mesh* mesh = GetMesh();
    if (!mesh || mesh->Format != MESH_SKINNED)
        FatalError("T3D_SceneMesh(" + Name + ").Calc_BlendedAnimation -> NOT SKINNED MESH!");
    thread_local std::vector<TMatrix4> before;
    before = BonePose;
    const size_t count = mesh->Skin.Animations.size();
    if (count == 0) {
        PoseSkeleton(*mesh, -1, 0, 0, false);
    } else {
        // With one valid animation, that one shows alone and weight has no effect. With neither
        // valid, PoseSkeleton is not called and the previous pose stays.
        const bool validA = animationA >= 0 && static_cast<size_t>(animationA) < count;
        const bool validB = animationB >= 0 && static_cast<size_t>(animationB) < count;
        // The first pose is kept aside whole, whatever the number of bones.
        thread_local std::vector<TMatrix4> poseA;
        if (validA) {
            // Keys are interpolated here whatever Interpolate says; Calc_Animation is the one that
            // follows it.
            PoseSkeleton(*mesh, animationA, timeA, modeA, true);
            poseA = BonePose;
        }
        if (validB)
            PoseSkeleton(*mesh, animationB, timeB, modeB, true);
        // The blend works on finished poses, parents already included, bone by bone. weight runs
        // from the first animation's pose towards the second's.
        if (validA && validB)
            for (size_t i = 0; i < BonePose.size() && i < poseA.size(); ++i)
                BonePose[i] = BlendPoses(poseA[i], BonePose[i], weight);
    }
    KeepStillBones(before);
    FillSkin(*mesh);
}
