// Personages, their equipment, effect meshes and selection meshes in a render scene: the figure record
// with its animation lists and hard-point slots, loading and freeing the arena meshes, choosing the
// weapon animation set, attaching equipment to bones, playing and blending animations, placing figures;
// and the battle's unit-model and unit-marker lists that FreeBattleScene empties.
#pragma once

#include "game/shell/idle_clock.h"

#include "engine/math_vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPersonage;

// One animation of a mesh.
struct TAnimData {
    std::string Name;
    int32_t Index = 0;  // position in the mesh's animation list
    int32_t Length = 0; // ms
    int32_t Start = 0;
    int32_t End = 0;
};

// The animations of one mesh and which of them plays.
struct TAllAnimData {
    std::vector<TAnimData> List;
    int32_t Current = -1;
    int32_t Previous = -1;
};

// One hard-point slot of a figure.
struct TWeaponData {
    int32_t Item = 0;
    int32_t SceneMesh = -1;
    bool HasAnimations = false;
    int32_t StandIndex = -1;
    TAllAnimData Animations;
};

// The slots in their fixed order.
enum TPersHardPointSlot : int32_t {
    SLOT_HP_RIGHT = 0,
    SLOT_HP_LEFT,
    SLOT_HP_BACK,
    SLOT_HP_SHIELD,
    SLOT_HEAD,
    SLOT_HP_HORSE,
    SLOT_HP_HEAD,
    PersSlotCount
};
extern const std::array<const char*, PersSlotCount> PersSlotNames;

// One figure: a skinned body with equipment on its hard points.
// The animation set a figure plays: the normal set (for a pike, the far-held one), the set of a pike held
// ready; Unset after a reset, None while a model is being set up.
enum class TAnimationSet : int32_t { Unset = -1, None = 0, Normal = 1, ReadyPike = 2 };

struct TPersRenderAnimationData {
    int32_t UnitType = 0;
    int32_t MeshIndex = -1;
    int32_t SceneMesh = -1; // below 1: no model to update or place
    std::string Prefix;
    int32_t StandIndex = -1;
    std::string StandName;
    int32_t IdleIndex = -1;
    std::string IdleName;
    int32_t DeathIndex = -1;
    std::string DeathName;
    TAnimationSet SetKind = TAnimationSet::Unset;
    std::array<TWeaponData, PersSlotCount> Slots;
    TAllAnimData Body;
};

// A ring marker of a unit or a cell on the battle field.
struct TFieldMarkerPiece {
    int32_t Mesh = -1;
    int32_t PickCode = 0;
};
// The ring a field marker shows (one byte).
enum class TFieldMarkerKind : uint8_t {
    None = 0,
    Enemy = 1,
    ActiveUnit = 2,
    Friend = 3,
};
struct TFieldMarker {
    TFieldMarkerKind Kind = TFieldMarkerKind::None;
    uint8_t Visible = 0;
    uint8_t Handled = 0;
    uint8_t Aimed = 0;
    int32_t Until = 0;
    TVector3 Position{};
    int32_t BorderMesh = -1;
    int32_t ShadowMesh = -1;
    std::array<TFieldMarkerPiece, 18> Pieces{};
    std::array<int32_t, 5> BarSprites{-1, -1, -1, -1, -1}; // units only; -1 none
    // Units only: the unit fell or fled. Its rings may still show while it falls; its pieces stay out of
    // the pick pass.
    uint8_t OutOfBattle = 0;
};

// The battle's figures and unit markers per army (index 0 army 1), element k - 1 for slot k. The battle
// screen fills them; FreeBattleScene empties them.
extern std::array<std::vector<TPersRenderAnimationData>, 2> BattleUnitModels;
extern std::array<std::vector<TFieldMarker>, 2> BattleUnitMarkers;
// Both sides' models and markers forgotten.
void ResetBattleUnitModels();

// The figure of a battle unit, nullptr when the army or slot has none. Never keep the pointer: a list
// grows when a unit is summoned.
TPersRenderAnimationData* BattleFigure(int32_t army, int32_t slot);

// ---- Arena meshes ----

// Loads (or shares) the unit type's body mesh and adds its scene mesh to ARENA under the name.
void LoadPersonageModel(std::string_view name, int32_t unitType, TPersRenderAnimationData& figure,
                        int32_t pickCode);
// A scene mesh in ARENA for an item's render mesh; the equipment loader of the battle. -1 when not made.
int32_t LoadEquipmentMesh(int32_t item, int32_t mesh, int32_t pickCode, std::string_view name);
// A hidden scene mesh in ARENA for object `object` of effect `effect` of EffectLibrary; -1 when the
// effect or object does not exist.
int32_t AddEffectMesh(int32_t effect, int32_t object, std::string_view name);
int32_t AddSelectionMesh(int32_t mesh, std::string_view name, int32_t pickCode);
void FreeArenaPersModel(TPersRenderAnimationData& figure);
void FreeBattleScene();

// ---- Personage models ----

using TEquipmentLoader = int32_t (*)(int32_t item, int32_t itemMesh, int32_t pickCode, std::string_view name);

std::string GetWeaponAnimPrefix(int32_t firstItem, int32_t secondItem);
bool LoadModelAnimations(std::string_view sceneName, int32_t sceneMesh, TAllAnimData& list);
int32_t FindAnimation(const TAllAnimData& list, std::string_view name);
void SetAnimationSet(std::string_view stand, std::string_view idle, std::string_view death,
                     TAnimationSet setKind, TPersRenderAnimationData& figure);
void InitPersRenderAnimation(std::string_view sceneName, const TPersonage& unit,
                             TPersRenderAnimationData& figure);
bool IsPersEquipmentCurrent(const TPersonage& unit, const TPersRenderAnimationData& figure);
void AttachPersEquipment(std::string_view sceneName, const TPersonage& unit, TPersRenderAnimationData& figure,
                         int32_t pickCode, TEquipmentLoader loader);
void ClearHardPointSlot(TWeaponData& slot);
void DetachHardPoint(std::string_view sceneName, TPersRenderAnimationData& figure, std::string_view hardPoint,
                     bool erase);
void DetachAllHardPoints(std::string_view sceneName, TPersRenderAnimationData& figure, bool erase);
void ResetPersRenderAnimation(TPersRenderAnimationData& figure);
// 0 when the body has no animation of prefix + name.
int32_t GetAnimationLength(const TPersRenderAnimationData& figure, std::string_view name);
// Starts name in one list (see PlayPersAnimation); true when the list has it.
bool StartListAnimation(TAllAnimData& list, std::string_view name, int32_t fallback, int32_t time,
                        bool restart);
int32_t PlayPersAnimation(TPersRenderAnimationData& figure, std::string_view name, int32_t time,
                          bool restart);
void UpdatePersAnimation(std::string_view sceneName, TPersRenderAnimationData& figure, int32_t time,
                         uint8_t playMode);
void PlacePersModel(std::string_view sceneName, TPersRenderAnimationData& figure, float x, float y, float z,
                    float angle, float scale);

// Cross-fade time of two animations, ms.
constexpr int32_t AnimationBlendMs = 300;
