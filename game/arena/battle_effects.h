// Battle effects: the effect library read from the effect description files ("Effects\*.kvs", one
// effect per file) with the render meshes of their objects, and the effects manager that runs the timed
// tasks of a battle's choreography (animations, attachments, moves, visibility, sounds) frame by frame.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPersRenderAnimationData;

// Alpha modes of an effect object.
enum TEffectAlpha : int32_t {
    EFFECT_ALPHA_NONE = 0,
    EFFECT_ALPHA_TEST = 1,
    EFFECT_ALPHA_BLEND = 2,
    EFFECT_ALPHA_LINEAR_ADD = 3,
};

struct TEffectObject {
    int32_t MeshIndex = -1;
    int32_t AnimationDelay = 0;
    std::string Animation;
    int32_t TransparencyShowFrom = 0;
    int32_t TransparencyShowTo = 0;
    int32_t TransparencyHideFrom = 0;
    int32_t TransparencyHideTo = 0;
    std::string TextureModification;
    int32_t TextureShowFrom = 0;
    int32_t TextureHideFrom = 0;
    int32_t TextureShowTo = 0;
    int32_t TextureHideTo = 0;
    int32_t BorderHardPercent = 0;
    int32_t GlowBorder = 0;
    int32_t GlowBorderStrength = 0;
    int32_t LightSource = 0;
    int32_t LightSourcePercent = 0;
    int32_t LightSourceColor = 0;
    int32_t LightDropShadow = 0;
    int32_t LightSourceStrength = 0;
    int32_t TextureAnimationGridCol = 0;
    int32_t TextureAnimationGridRow = 0;
    int32_t TextureAnimationFrequency = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    int32_t Scale = 100;
    int32_t Ambient = 0;
    int32_t Occlusion = 0;
    int32_t Gamma = 0;
    int32_t Specular = 0;
    int32_t Normal = 0;
    int32_t RotateG = 0;
    int32_t RotateV = 0;
    int32_t Alpha = EFFECT_ALPHA_NONE;
    int32_t Sides = 0; // 0 convex, 1 two sided, 2 concave
    uint8_t Shadow = 0;
    int32_t Colorization_Color = 0xFFFFFF;
    TVector4 ColorVector{}; // filled when a scene mesh is made from the object
    int32_t Colorization_Strength = 0;
};

struct TEffectDefinition {
    std::string Name;
    int32_t SoundEntry = 0;
    std::vector<TEffectObject> Objects;
    int32_t TargetTexture = -1;
    int32_t TextureShowFrom = 0;
    int32_t TextureHideFrom = 0;
    int32_t TextureShowTo = 0;
    int32_t TextureHideTo = 0;
    int32_t BorderHardPercent = 0;
    int32_t GlowBorder = 0;
    int32_t GlowBorderStrength = 0;
};

extern std::vector<TEffectDefinition> EffectLibrary;

// Reads every file that EffectFileNames lists (in that order) into EffectLibrary, then links the spells
// to their effects by name. Runs on the loading thread; the renderer queues the device work.
void LoadBattleEffects();
// Clears EffectLibrary (without touching the renderer) and the alpha mode carried between files.
void ResetBattleEffects();
// The last library entry of that name (lower case), -1 when none.
int32_t FindBattleEffect(std::string_view name);
// Points the shell's effect entries (count, names, sound indices) at EffectLibrary.
void InstallEffectLibraryServices();

// ---- Effects manager ----

enum TEffectKind : uint8_t {
    EFFECT_MESH = 1,
    EFFECT_PERSONAGE = 2,
    EFFECT_SPRITE = 3,
};

struct TEffectInstance {
    uint8_t Kind = 0;
    std::string Name;
    bool Active = false;
    bool Visible = false;
    int32_t Link = -1;
    TVector3 Position{};
    TVector3 Offset{};
    bool AnimPlaying = false;
    std::string AnimName;
    int32_t AnimStart = 0;
    int32_t Target = 0; // mesh: scene mesh in ARENA; sprite: its sprite; personage: its army (1 or 2)
    int32_t Unit = 0;   // personage: unit slot 1..15
    // The personage's figure is looked up from (Target, Unit) when used (BattleFigure): the battle's
    // figure lists grow when a unit is summoned.
};

// What an effect task does to its effect (one byte); other values do nothing.
enum class TEffectTaskKind : uint8_t {
    None = 0,
    MeshAnimation = 1,      // a mesh effect plays AnimText from Value
    PersonageAnimation = 2, // the figure plays AnimText
    Attach = 3,             // effect Value is linked to the effect (a mesh to the bone BoneText)
    Detach = 5,             // effect Value's mesh is detached
    DetachHardPoint = 7,
    AttachEquipment = 9, // the unit's equipment is attached to its figure again
    SetPosition = 10,
    SetOffset = 11,
    AnimationPrefix = 12,
    Sound = 13, // Effect is a sound entry
    Visibility = 14,
    MovePosition = 15,
    MoveOffset = 16,
    Release = 17, // the effect becomes inactive
};

struct TEffectTask {
    TEffectTaskKind Kind = TEffectTaskKind::None;
    int32_t Time = 0;
    int32_t Duration = 0;
    int32_t LastUpdate = 0;
    bool Started = false; // a moving task has been processed once
    std::string PrefixText;
    std::string BoneText;
    std::string AnimText;
    int32_t Effect = 0;
    int32_t Value = 0;    // kinds 1, 2, 3, 5
    TVector3 Vector{};    // kinds 10, 11, 15, 16
    bool Restart = false; // kind 2
    bool Shown = false;   // kind 14
};

struct TEffectsManager {
    std::vector<TEffectInstance> Effects;
    std::vector<TEffectTask> Tasks;
};

extern TEffectsManager BattleEffects;

// The manager emptied.
void ResetEffectsManager();

void CreateEffectsManager(TEffectsManager& m);
int32_t AddEffect(TEffectsManager& m, uint8_t kind, std::string_view name, int32_t value);
int32_t FindIdleEffect(TEffectsManager& m);
int32_t FindEffect(TEffectsManager& m, int32_t mesh);
int32_t AddAttachedEffect(TEffectsManager& m, int32_t army, int32_t slot);
void AddEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, bool b1, bool b0,
                   std::string_view text, int32_t value, int32_t effect);
void AddVisibilityTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, bool visible, int32_t effect);
void AddNamedEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, std::string_view text,
                        int32_t effect);
void AddPositionedEffectTask(TEffectsManager& m, TEffectTaskKind kind, int32_t time, int32_t duration,
                             const TVector3& vector, int32_t effect);
// Runs the tasks that are due at the game time now (GetTimeMs) and places the effects for this frame.
void ProcessEffectTasks(TEffectsManager& m);
// Empties both lists; the sprites of the sprite effects are deleted from MainRender.
void ClearEffects(TEffectsManager& m);

// The effect's figure: the battle figure of a personage effect, nullptr otherwise.
TPersRenderAnimationData* EffectFigure(const TEffectsManager& m, int32_t effect);
