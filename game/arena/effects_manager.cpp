// The battle's effects manager: effects (mesh effects, personages, sprites over units) and the timed tasks
// that the action playback queues, carried out frame by frame against the game clock.
#include "engine/math_matrix.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_state.h"
#include "game/shell/frame_tick.h"
#include "game/shell/sound_tables.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

#include <cmath>

// Keeps a list of effects and a queue of timed tasks that name those effects by index. Once the
// clock reaches a task's time, ProcessEffectTasks lets RunTask change the named effect, then walks
// the effects to place figures, animate meshes and draw sprites from the changed state. Effects
// are not erased singly: a Release task marks one inactive, and FindIdleEffect or FindEffect hands
// it out again. A queued index therefore keeps meaning the same entry until ClearEffects or
// ResetEffectsManager empties both lists together.
TEffectsManager BattleEffects;

namespace {

// The pointer leads into m.Effects, so it must not be kept across AddEffect, which may move the
// elements. An index out of range, such as the -1 of a failed search, gives null.
TEffectInstance* EffectAt(TEffectsManager& m, int32_t e) {
    return e >= 0 && static_cast<size_t>(e) < m.Effects.size() ? &m.Effects[static_cast<size_t>(e)] : nullptr;
}

T3D_SceneMesh* ArenaMesh(int32_t index) {
    T3D_Scene* scene = ArenaScene();
    return scene && index >= 0 ? scene->GetMesh(index) : nullptr;
}

// Armies and slots count from 1, so a zero in either means no unit and is refused before
// BattleState.Unit is asked.
bool ValidUnit(int32_t army, int32_t slot) {
    return army >= 1 && army <= 2 && slot >= 1 && slot <= BattleSlotCount;
}

void RefreshArena() {
    RefreshPasses = true;
    PreparePipe = true;
}

void ShowMesh(int32_t index, bool shown) {
    ShowArenaSceneMesh(ArenaMesh(index), shown);
}

// Plays the copy of the sound that was started longest ago, so that quick repeats spread over the
// copies. With LastUse values 300, 100 and 200 the second copy is taken and stamped with now; on a
// tie the lowest index wins.
void PlaySoundEntry(int32_t entry, int32_t now) {
    if (!SoundEnabled || entry < 0 || static_cast<size_t>(entry) >= SoundEffects.size())
        return;
    auto& copies = SoundEffects[static_cast<size_t>(entry)].Copies;
    size_t pick = 0;
    for (size_t i = 1; i < copies.size(); ++i)
        if (copies[i].LastUse < copies[pick].LastUse)
            pick = i;
    copies[pick].LastUse = now;
    Sound_Play(copies[pick].Slot, true, false);
}

// Adds to the vector the part of the move that falls between the last call and this one. A task
// without duration adds its whole Vector on the first call and nothing later. A timed one just
// records its starting moment on the first call and moves from the second on.
void MoveVector(TEffectTask& task, TVector3& moved, int32_t now) {
    if (task.Duration <= 0) {
        if (!task.Started)
            moved = Vec3Add(moved, task.Vector);
    } else if (task.Started) {
        // The time is held at the end of the task so that a late frame cannot overshoot. For a
        // task at 1000 lasting 400, last updated at 1300 and run at 1500, t is 1400 and the step
        // is a quarter of Vector.
        const int32_t t = std::min(now, task.Time + task.Duration);
        const float f = static_cast<float>(t - task.LastUpdate) / static_cast<float>(task.Duration);
        moved = Vec3Add(moved, Vec3Scale(task.Vector, f));
    }
    task.Started = true;
    task.LastUpdate = now;
}

void RunTask(TEffectsManager& m, TEffectTask& task, int32_t now) {
    // A sound task's Effect is an index into SoundEffects, not into m.Effects, so it has to be
    // handled before the effect lookup below.
    if (task.Kind == TEffectTaskKind::Sound) {
        PlaySoundEntry(task.Effect, now);
        return;
    }
    TEffectInstance* e = EffectAt(m, task.Effect);
    if (!e)
        return;
    TPersRenderAnimationData* figure = EffectFigure(m, task.Effect);
    switch (task.Kind) {
    case TEffectTaskKind::MeshAnimation:
        e->AnimPlaying = true;
        e->AnimName = task.AnimText;
        // Value carries the animation's start time, which may differ from the task's own Time;
        // ProcessEffectTasks subtracts it from the clock to get the frame.
        e->AnimStart = task.Value;
        break;
    case TEffectTaskKind::PersonageAnimation:
        if (figure)
            PlayPersAnimation(*figure, task.AnimText, task.Value, task.Restart);
        break;
    case TEffectTaskKind::Attach: {
        TEffectInstance* child = EffectAt(m, task.Value);
        if (!child)
            break;
        // The link is recorded for a child of any kind, because DrawLinkedSprite finds a sprite's
        // unit through it. A mesh child must also be hung on a bone in the scene below.
        child->Link = task.Effect;
        if (child->Kind != EFFECT_MESH)
            break;
        // The parent's scene mesh depends on its kind: a personage keeps it in its figure, while a
        // mesh effect has it in Target. A sprite has none, and then the link is all that is made.
        T3D_SceneMesh* parent = e->Kind == EFFECT_PERSONAGE
                                    ? (figure ? ArenaMesh(figure->SceneMesh) : nullptr)
                                : e->Kind == EFFECT_MESH ? ArenaMesh(e->Target)
                                                         : nullptr;
        if (parent && ArenaMesh(child->Target))
            parent->AttachToBone(child->Target, task.BoneText);
        break;
    }
    case TEffectTaskKind::Detach: {
        // The child to detach is in Value, but Effect must name an existing entry too, or RunTask
        // returns before coming here.
        const TEffectInstance* child = EffectAt(m, task.Value);
        if (T3D_SceneMesh* mesh = child ? ArenaMesh(child->Target) : nullptr;
            mesh && child->Kind == EFFECT_MESH)
            mesh->DetachByName("");
        RefreshArena();
        break;
    }
    case TEffectTaskKind::DetachHardPoint:
        if (figure)
            DetachHardPoint("ARENA", *figure, task.BoneText, false);
        break;
    case TEffectTaskKind::AttachEquipment:
        if (figure && ValidUnit(e->Target, e->Unit)) {
            // The pick code packs army and slot into one number: army 2, slot 5 gives 69. Slots
            // already filled are kept, as AttachPersEquipment loads into empty ones.
            AttachPersEquipment("ARENA", BattleState.Unit(e->Target, e->Unit), *figure,
                                e->Target * 32 + e->Unit, LoadEquipmentMesh);
            if (T3D_Scene* scene = ArenaScene())
                scene->RenderPassByName("MAIN");
            RefreshArena();
        }
        break;
    case TEffectTaskKind::SetPosition:
        e->Position = task.Vector;
        break;
    case TEffectTaskKind::SetOffset:
        e->Offset = task.Vector;
        break;
    case TEffectTaskKind::AnimationPrefix:
        if (figure) {
            figure->Prefix = task.PrefixText;
            // The stored stand, idle and death indices were looked up with the old prefix. They
            // are searched again after Prefix changes, or blending would compare against the wrong
            // entries.
            SetAnimationSet("stand", "idle01", "death", TAnimationSet::Normal, *figure);
        }
        break;
    case TEffectTaskKind::Visibility:
        // A personage is hidden through its body and the pieces in its slots, leaving e->Visible
        // alone. A sprite has just the flag, which is read at the next drawing, so it needs no
        // refresh of the arena.
        if (e->Kind == EFFECT_PERSONAGE) {
            if (figure) {
                ShowMesh(figure->SceneMesh, task.Shown);
                for (const TWeaponData& slot : figure->Slots)
                    if (slot.SceneMesh > 0)
                        ShowMesh(slot.SceneMesh, task.Shown);
            }
            RefreshArena();
        } else if (e->Kind == EFFECT_MESH) {
            ShowMesh(e->Target, task.Shown);
            e->Visible = task.Shown;
            RefreshArena();
        } else {
            e->Visible = task.Shown;
        }
        break;
    case TEffectTaskKind::MovePosition:
        MoveVector(task, e->Position, now);
        break;
    case TEffectTaskKind::MoveOffset:
        MoveVector(task, e->Offset, now);
        break;
    case TEffectTaskKind::Release:
        // The entry stays in the list and becomes free for reuse; erasing it would shift the
        // indices held by queued tasks and links.
        e->Active = false;
        break;
    default:
        break;
    }
}

// Draws a sprite over the unit of the personage effect it is linked to. Position shifts the anchor
// in world units before projection, while Offset shifts the result in pixels, so Offset looks the
// same at any distance. A sprite without such an owner is not drawn.
void DrawLinkedSprite(TEffectsManager& m, const TEffectInstance& sprite) {
    const TEffectInstance* owner = EffectAt(m, sprite.Link);
    if (!owner || owner->Kind != EFFECT_PERSONAGE || !ValidUnit(owner->Target, owner->Unit))
        return;
    const TPersonage& unit = BattleState.Unit(owner->Target, owner->Unit);
    const TSceneInfo& s = SceneInfo;
    const TMatrix4 camera = MatMultiply(MatMultiply(s.CameraMatrix, s.ViewMatrix), s.ProjectionMatrix);
    const TVector4 p{unit.Position[0] - 1.0f + sprite.Position.x, unit.Position[1] + sprite.Position.y,
                     unit.Position[2] + sprite.Position.z, 1.0f};
    const TVector4 c = Vec4Transform(p, camera);
    const float w = std::fabs(c.w);
    // Written as a negated comparison so that a NaN is rejected together with zero, before the
    // divisions.
    if (!(w > 0.0f))
        return;
    // Maps the projected range -1 to 1 onto 0 to 1, with y turned over because screen rows grow
    // downwards. A point with c.x / w of 0.5 gets sx 0.75, which is column 768 on a width of 1024.
    const float sx = (c.x / w + 1.0f) / 2.0f;
    const float sy = 1.0f - (c.y / w + 1.0f) / 2.0f;
    const float sz = (c.z / w + 1.0f) / 2.0f;
    if (!(sz > 0.0f && sz < 1.0f))
        return;
    // The interface size takes precedence over the renderer's own, which serves while the former
    // is not set.
    const float width = static_cast<float>(GuiWidth > 0 ? GuiWidth : MainRender ? MainRender->Width : 0);
    const float height = static_cast<float>(GuiHeight > 0 ? GuiHeight : MainRender ? MainRender->Height : 0);
    DrawSprite(sprite.Target, static_cast<int32_t>(std::lround(width * sx + sprite.Offset.x)),
               static_cast<int32_t>(std::lround(height * sy + sprite.Offset.y)), -1);
}

} // namespace

TPersRenderAnimationData* EffectFigure(const TEffectsManager& m, int32_t effect) {
    if (effect < 0 || static_cast<size_t>(effect) >= m.Effects.size())
        return nullptr;
    const TEffectInstance& e = m.Effects[static_cast<size_t>(effect)];
    return e.Kind == EFFECT_PERSONAGE ? BattleFigure(e.Target, e.Unit) : nullptr;
}

void CreateEffectsManager(TEffectsManager& m) {
    ClearEffects(m);
}

void ClearEffects(TEffectsManager& m) {
    // The sprite effects own their sprites (the floating texts and icons over units); the scene meshes
    // of the mesh effects go with the arena's meshes.
    if (MainRender != nullptr)
        for (const TEffectInstance& e : m.Effects)
            if (e.Kind == EFFECT_SPRITE && e.Target >= 0)
                MainRender->Sprite_Delete(e.Target);
    m.Effects.clear();
    // Tasks must go with the effects: a leftover one would act on whatever effect later received
    // its index.
    m.Tasks.clear();
}

// Value is stored for meshes and sprites, as the scene mesh or sprite index. For a personage it is
// dropped, and AddAttachedEffect fills in Target and Unit as army and slot.
int32_t AddEffect(TEffectsManager& m, uint8_t kind, std::string_view name, int32_t value) {
    TEffectInstance e;
    e.Kind = kind;
    e.Name = name;
    e.Active = true;
    e.Visible = true;
    if (kind == EFFECT_MESH || kind == EFFECT_SPRITE)
        e.Target = value;
    m.Effects.push_back(std::move(e));
    return static_cast<int32_t>(m.Effects.size()) - 1;
}

// Claims a released sprite effect by marking it active at once, so the next call cannot return it
// too. Its other fields keep what the former user left, and -1 means that none is free.
int32_t FindIdleEffect(TEffectsManager& m) {
    for (size_t i = 0; i < m.Effects.size(); ++i)
        if (m.Effects[i].Kind == EFFECT_SPRITE && !m.Effects[i].Active) {
            m.Effects[i].Active = true;
            return static_cast<int32_t>(i);
        }
    return -1;
}

// Claims a released mesh effect. The argument is compared with the Mesh number of the scene mesh,
// not with its index in the scene; -1 accepts any released mesh effect.
int32_t FindEffect(TEffectsManager& m, int32_t mesh) {
    for (size_t i = 0; i < m.Effects.size(); ++i) {
        TEffectInstance& e = m.Effects[i];
        if (e.Kind != EFFECT_MESH || e.Active)
            continue;
        if (mesh != -1) {
            const T3D_SceneMesh* sceneMesh = e.Target > 0 ? ArenaMesh(e.Target) : nullptr;
            if (!sceneMesh || sceneMesh->Mesh != mesh)
                continue;
        }
        e.Active = true;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Looks for an effect already made for this unit before adding one, so repeated calls for the same
// army and slot return the same index.
int32_t AddAttachedEffect(TEffectsManager& m, int32_t army, int32_t slot) {
    for (size_t i = 0; i < m.Effects.size(); ++i) {
        const TEffectInstance& e = m.Effects[i];
        if (e.Kind == EFFECT_PERSONAGE && e.Target == army && e.Unit == slot)
            return static_cast<int32_t>(i);
    }
    const int32_t index = AddEffect(m, EFFECT_PERSONAGE, "", 0);
    m.Effects.back().Target = army;
    m.Effects.back().Unit = slot;
    return index;
}

// The text goes to a different field by kind, as an animation name or a bone name, and is dropped
// for kinds that use neither. The flag b0 matters for personage animations alone.
void AddEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, bool /*b1*/, bool b0,
                   std::string_view text, int32_t value, int32_t effect) {
    TEffectTask t;
    t.Kind = kind;
    t.Time = time;
    t.Effect = effect;
    t.Value = value;
    if (kind == TEffectTaskKind::MeshAnimation || kind == TEffectTaskKind::PersonageAnimation)
        t.AnimText = text;
    if (kind == TEffectTaskKind::PersonageAnimation)
        t.Restart = b0;
    if (kind == TEffectTaskKind::Attach)
        t.BoneText = text;
    m.Tasks.push_back(std::move(t));
}

void AddVisibilityTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, bool visible, int32_t effect) {
    TEffectTask t;
    t.Kind = kind;
    t.Time = time;
    t.Effect = effect;
    t.Shown = visible;
    m.Tasks.push_back(std::move(t));
}

void AddNamedEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, std::string_view text,
                        int32_t effect) {
    TEffectTask t;
    t.Kind = kind;
    t.Time = time;
    t.Effect = effect;
    if (kind == TEffectTaskKind::DetachHardPoint)
        t.BoneText = text;
    if (kind == TEffectTaskKind::AnimationPrefix)
        t.PrefixText = text;
    m.Tasks.push_back(std::move(t));
}

void AddPositionedEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, int32_t duration,
                             const TVector3& vector, int32_t effect) {
    TEffectTask t;
    t.Kind = kind;
    t.Time = time;
    t.Effect = effect;
    t.Vector = vector;
    // The set kinds ignore the duration, since they write the vector in one go.
    if (kind == TEffectTaskKind::MovePosition || kind == TEffectTaskKind::MoveOffset)
        t.Duration = duration;
    m.Tasks.push_back(std::move(t));
}

// Tasks run first so that positions, animations and visibility changed now already show in this
// frame. They run in the order they were queued, not by time, so of two due tasks that set the
// same field the later queued wins. The clock is read once to give them the same moment.
void ProcessEffectTasks(TEffectsManager& m) {
    const int32_t now = GetTimeMs(true);
    // A task may queue nothing, but indices keep the loop safe if the list changes.
    for (size_t i = 0; i < m.Tasks.size(); ++i)
        if (m.Tasks[i].Time <= now)
            RunTask(m, m.Tasks[i], now);
    for (size_t i = 0; i < m.Effects.size(); ++i) {
        TEffectInstance& e = m.Effects[i];
        if (!e.Active)
            continue;
        if (e.Kind == EFFECT_PERSONAGE) {
            TPersRenderAnimationData* figure = EffectFigure(m, static_cast<int32_t>(i));
            if (figure && ValidUnit(e.Target, e.Unit)) {
                const TPersonage& unit = BattleState.Unit(e.Target, e.Unit);
                // Facing is a whole number in ten-thousandths, so 15708 becomes an angle of
                // 1.5708. The shift of -1 in x matches the one in DrawLinkedSprite, which keeps
                // sprites lined up with the figure.
                PlacePersModel("ARENA", *figure, unit.Position[0] - 1.0f + e.Position.x, e.Position.y,
                               unit.Position[2] + e.Position.z, static_cast<float>(unit.Facing) / 10000.0f,
                               1.0f);
            }
        } else if (e.Kind == EFFECT_MESH && e.AnimPlaying) {
            if (T3D_SceneMesh* mesh = ArenaMesh(e.Target))
                mesh->SetAnimation(e.AnimName, now - e.AnimStart, ANIMATION_LOOP);
        } else if (e.Kind == EFFECT_SPRITE && e.Visible) {
            DrawLinkedSprite(m, e);
        }
    }
    // Removal comes after the run, so a timed move gets its final, clamped step on the frame that
    // ends it. A task at 1000 lasting 500 goes at the first call from 1500 on, and one with no
    // duration goes in the call that ran it.
    std::erase_if(m.Tasks, [now](const TEffectTask& t) { return now >= t.Time + t.Duration; });
}

void ResetEffectsManager() {
    // The effects' sprites belong to the renderer, which goes with its own reset.
    BattleEffects = TEffectsManager{};
}
