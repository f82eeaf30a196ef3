// Personage figures in any render scene: the weapon animation prefix, the animation sets, equipment on
// the hard points, starting and blending animations on the body and every piece at once, and placement.
#include "game/arena/arena_models.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/vertex_formats.h"

#include <algorithm>

// Keeps a figure's body and the pieces in its slots animated and placed together.
// InitPersRenderAnimation picks the prefix and animation set and empties the slots, then
// AttachPersEquipment loads items into free slots and reads their animation lists.
// PlayPersAnimation records which entry is current, which came before and when each started;
// UpdatePersAnimation turns that into poses, and PlacePersModel sets the matrices. The order of
// these names is the slot numbering: DetachHardPoint uses a name's position as the index into
// Slots, so it must agree with the SLOT_ constants.
const std::array<const char*, PersSlotCount> PersSlotNames = {"HP_right", "HP_left",  "HP_back", "HP_shield",
                                                              "Head",     "HP_horse", "HP_head"};

namespace {

// Item main types.
constexpr int32_t TypeSword = 0;
constexpr int32_t TypeAxe = 1;
constexpr int32_t TypeCrowbill = 2;
constexpr int32_t TypeMace = 3;
constexpr int32_t TypeDagger = 4;
constexpr int32_t TypePitchfork = 6;
constexpr int32_t TypeSpear = 7;
constexpr int32_t TypeLongSword = 8;
constexpr int32_t TypeHalberd = 9;
constexpr int32_t TypeHammer = 10;
constexpr int32_t TypePike = 11;
constexpr int32_t TypeLance = 12;
constexpr int32_t TypeSpectral = 13;
constexpr int32_t TypeBow = 15;
constexpr int32_t TypeArbalet = 16;
constexpr int32_t TypeStaff = 19;
constexpr int32_t TypeWand = 20;
constexpr int32_t TypeBook = 21;
constexpr int32_t TypeArrow = 22;
constexpr int32_t TypeShield = Ord(TItemType::Shield);
// Lies outside the type ranges tested below, so a missing item fails IsOneHanded and
// IsLeftHandWeapon without a check of its own.
constexpr int32_t NoType = -1;

// Items count from 1. Zero stands for an empty place in a unit's equipment and gives null, as does
// a number above ItemMax.
const TItems* ItemAt(int32_t item) {
    return item >= 1 && item <= ItemMax ? &Items[item] : nullptr;
}

int32_t MainTypeOf(int32_t item) {
    const TItems* it = ItemAt(item);
    return it ? it->MainType : NoType;
}

// An item that has a model; 0 otherwise.
int32_t Modelled(int32_t item) {
    const TItems* it = ItemAt(item);
    return it && it->Mesh >= 0 ? item : 0;
}

// Accepts types 0 to 4, 8 and 10. Long swords and hammers are included although
// GetWeaponAnimPrefix first gives them the two-handed prefix, so a pair of them can still become a
// double-weapon figure.
bool IsOneHanded(int32_t type) {
    return (type >= TypeSword && type <= TypeDagger) || type == TypeLongSword || type == TypeHammer;
}

// These weapons are held in the left hand even though they are the unit's first item, which leaves
// the right slot empty.
bool IsLeftHandWeapon(int32_t type) {
    return type == TypeBow || type == TypeStaff || type == TypeBook;
}

T3D_Scene* SceneNamed(std::string_view name) {
    return MainRender && !name.empty() ? MainRender->Scene_Find(name) : nullptr;
}

T3D_SceneMesh* SceneMeshOf(T3D_Scene* scene, int32_t index) {
    return scene && index >= 0 ? scene->GetMesh(index) : nullptr;
}

bool IsSkinned(const T3D_SceneMesh* mesh) {
    const T3D_Mesh* m = mesh ? mesh->GetMesh() : nullptr;
    return m && m->Format == MESH_SKINNED;
}

// Words count from 1 as in the callers: 1 and 2 are the hands, 3 the helmet and 13 the horse.
int32_t ItemWord(const TPersonage& unit, int32_t word) {
    return unit.Item[word - 1];
}

// The material scale is a percentage, so a scale of 1.0 with 120 gives 1.2. Values below 1 count
// as not set and leave the scale as it is.
float ScaleFactor(float scale, int32_t materialScale) {
    if (materialScale < 1 || materialScale == 100)
        return scale;
    return scale * static_cast<float>(materialScale) / 100.0f;
}

void PlaceMesh(T3D_SceneMesh* mesh, float x, float y, float z, float angle, float scale) {
    if (!mesh)
        return;
    // The matrix is built anew on each call, or scaling and turning would pile up from frame to
    // frame. The move comes last so that the mesh turns about its own origin and not about the
    // scene's.
    mesh->ResetMatrix();
    mesh->Scale(scale);
    mesh->Rotate(1, angle);
    mesh->TranslateXYZ(x, y, z);
}

// Gives null while nothing has been started, since Current is then -1.
const TAnimData* CurrentOf(const TAllAnimData& list) {
    return list.Current >= 0 && static_cast<size_t>(list.Current) < list.List.size()
               ? &list.List[static_cast<size_t>(list.Current)]
               : nullptr;
}

const TAnimData* EntryOf(const TAllAnimData& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.List.size()
               ? &list.List[static_cast<size_t>(index)]
               : nullptr;
}

// Loads an item through the loader into a slot; attaches it to the bone of the body when one is named.
void LoadIntoSlot(T3D_Scene* scene, TPersRenderAnimationData& figure, int32_t slot, int32_t item,
                  const char* bone, const std::string& meshName, int32_t pickCode, TEquipmentLoader loader) {
    const TItems* it = ItemAt(item);
    if (!it || it->Mesh < 0 || !loader)
        return;
    TWeaponData& s = figure.Slots[static_cast<size_t>(slot)];
    s.SceneMesh = loader(item, it->Mesh, pickCode, meshName);
    s.Item = item;
    // Without a bone the piece stays free in the scene, and PlacePersModel has to move it along
    // with the body.
    if (bone)
        if (T3D_SceneMesh* body = SceneMeshOf(scene, figure.SceneMesh); body && s.SceneMesh >= 0)
            body->AttachToBone(s.SceneMesh, bone);
}

// Poses one piece to follow the body. It blends when the body does, so the two do not drift apart
// during a change, but the piece's own list supplies the animations and start times. Meshes that
// are not skinned are left alone.
void UpdateHardPointAnimation(T3D_Scene* scene, TWeaponData& slot, int32_t index, bool bodyBlends,
                              int32_t previousMode, int32_t time, uint8_t playMode) {
    T3D_SceneMesh* mesh = SceneMeshOf(scene, slot.SceneMesh);
    if (!IsSkinned(mesh))
        return;
    const TAnimData* current = slot.HasAnimations ? CurrentOf(slot.Animations) : nullptr;
    if (!current) {
        mesh->Calc_Animation(-1, 0, ANIMATION_LOOP);
        return;
    }
    const int32_t elapsed = time - current->Start;
    // Shield, back and helmet pieces switch at once to the current animation, even while the body
    // blends.
    const bool mayBlend =
        index == SLOT_HP_RIGHT || index == SLOT_HP_LEFT || index == SLOT_HP_HORSE || index == SLOT_HP_HEAD;
    const TAnimData* previous = EntryOf(slot.Animations, slot.Animations.Previous);
    // Previous can equal Current when StartListAnimation fell back to the entry already playing;
    // blending an animation with itself is avoided here.
    if (bodyBlends && mayBlend && elapsed < AnimationBlendMs && previous &&
        slot.Animations.Previous != slot.Animations.Current) {
        // The weight grows from 0 towards 1 over AnimationBlendMs, so a quarter of the way in it
        // is 0.25. The previous animation keeps running on its own start time meanwhile.
        mesh->Calc_BlendedAnimation(previous->Index, current->Index, time - previous->Start, elapsed,
                                    previousMode, playMode, static_cast<float>(elapsed) / AnimationBlendMs);
    } else {
        mesh->Calc_Animation(current->Index, elapsed, playMode);
    }
}

} // namespace

// Both numbers count from 1: army 1, slot 1 is the first figure of the first list. A slot past the
// end of the list gives null.
TPersRenderAnimationData* BattleFigure(int32_t army, int32_t slot) {
    if (army < 1 || army > 2 || slot < 1)
        return nullptr;
    auto& list = BattleUnitModels[static_cast<size_t>(army - 1)];
    return static_cast<size_t>(slot) <= list.size() ? &list[static_cast<size_t>(slot - 1)] : nullptr;
}

// Chooses the prefix in three steps: weapons with a stance of their own, then a shield or the
// remaining weapon types, then a pair of one-handed weapons. A sword gives sword_, with a shield
// other than a pavise shield_, and with a dagger double_. An empty first hand gives na_ whatever
// the second holds.
std::string GetWeaponAnimPrefix(int32_t firstItem, int32_t secondItem) {
    std::string prefix = "na_";
    if (firstItem == 0)
        return prefix;
    const int32_t a = MainTypeOf(firstItem);
    switch (a) {
    case TypeLance:
        prefix = "horse_";
        break;
    case TypePitchfork:
    case TypeSpear:
        prefix = "spear_";
        break;
    case TypeHalberd:
        prefix = "halberd_";
        break;
    case TypePike:
        prefix = "pike_";
        break;
    case TypeLongSword:
    case TypeHammer:
    case TypeSpectral:
        prefix = "2hsword_";
        break;
    default:
        break;
    }
    // Here na_ means that the first switch made no choice. A long sword keeps 2hsword_ even when a
    // shield is in the second hand, because it does not get this far.
    if (prefix == "na_") {
        const TItems* b = ItemAt(secondItem);
        // A pavise is hung on the back, so it does not change the stance and the weapon decides: a
        // crossbow with a pavise still gives crossbow_.
        if (b && b->MainType == TypeShield && static_cast<TShieldKind>(b->SubType) != TShieldKind::Pavise) {
            prefix = "shield_";
        } else {
            switch (a) {
            case TypeSword:
                prefix = "sword_";
                break;
            case TypeAxe:
            case TypeCrowbill:
            case TypeMace:
                prefix = "blunt_";
                break;
            case TypeBow:
                prefix = "bow_";
                break;
            case TypeArbalet:
                prefix = "crossbow_";
                break;
            case TypeStaff:
                prefix = "staff_";
                break;
            case TypeWand:
                prefix = "rod_";
                break;
            case TypeBook:
                prefix = "book_";
                break;
            default:
                break;
            }
        }
    }
    // Comes last because it overrides the earlier choices: a long sword with a sword changes from
    // 2hsword_ to double_.
    if (secondItem != 0 && IsOneHanded(a) && IsOneHanded(MainTypeOf(secondItem)))
        prefix = "double_";
    return prefix;
}

// Refills the list from the mesh and stops what was playing by setting Current and Previous to -1.
// With a negative mesh index the list is not touched at all; with a mesh that has no animations
// the old entries stay but false is returned.
bool LoadModelAnimations(std::string_view sceneName, int32_t sceneMesh, TAllAnimData& list) {
    if (sceneMesh < 0)
        return false;
    list.Current = -1;
    list.Previous = -1;
    const T3D_SceneMesh* mesh = SceneMeshOf(SceneNamed(sceneName), sceneMesh);
    const T3D_Mesh* m = mesh ? mesh->GetMesh() : nullptr;
    if (!m || m->Skin.Animations.empty())
        return false;
    list.List.clear();
    for (size_t i = 0; i < m->Skin.Animations.size(); ++i) {
        const T3D_AnimationInfo& a = m->Skin.Animations[i];
        // The position in the mesh is stored with the entry, since the calls that compute a pose
        // take that number and not the name.
        list.List.push_back({a.Name, static_cast<int32_t>(i), a.Length, 0, 0});
    }
    return true;
}

// Searches from the end, so of several entries with one name the last is found. StartListAnimation
// searches from the front.
int32_t FindAnimation(const TAllAnimData& list, std::string_view name) {
    for (size_t i = list.List.size(); i-- > 0;)
        if (list.List[i].Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Looks the names up with the figure's prefix but stores them without it. Prefix and Body must be
// filled before the call; a name that is not in the list leaves its index at -1.
void SetAnimationSet(std::string_view stand, std::string_view idle, std::string_view death,
                     TAnimationSet setKind, TPersRenderAnimationData& figure) {
    figure.StandIndex = FindAnimation(figure.Body, figure.Prefix + std::string(stand));
    figure.IdleIndex = FindAnimation(figure.Body, figure.Prefix + std::string(idle));
    figure.DeathIndex = FindAnimation(figure.Body, figure.Prefix + std::string(death));
    figure.StandName = stand;
    figure.IdleName = idle;
    figure.DeathName = death;
    figure.SetKind = setKind;
}

// The order matters: the sets are searched by prefix in the body's list, so both have to be ready
// first.
void InitPersRenderAnimation(std::string_view sceneName, const TPersonage& unit,
                             TPersRenderAnimationData& figure) {
    figure.Prefix = GetWeaponAnimPrefix(ItemWord(unit, 1), ItemWord(unit, 2));
    // A list that is already loaded is kept, so calling this again does not interrupt the body's
    // animation. ResetPersRenderAnimation empties the list to force a new load.
    if (figure.Body.List.empty())
        LoadModelAnimations(sceneName, figure.SceneMesh, figure.Body);
    // None marks that no special set has been chosen yet; the pike branch replaces it, and
    // otherwise the usual set follows.
    figure.SetKind = TAnimationSet::None;
    if (unit.UnitBonus[2] == static_cast<uint8_t>(TBonusType::bPike)) {
        if (unit.PikeReady)
            SetAnimationSet("stand", "idle01", "death", TAnimationSet::ReadyPike, figure);
        else
            SetAnimationSet("stand_far", "idle01_far", "death_far", TAnimationSet::Normal, figure);
    }
    if (figure.SetKind == TAnimationSet::None)
        SetAnimationSet("stand", "idle01", "death", TAnimationSet::Normal, figure);
    for (TWeaponData& slot : figure.Slots) {
        // Marks the slot free for AttachPersEquipment. The mesh itself is not removed from the
        // scene, just its index forgotten.
        slot.SceneMesh = -1;
        slot.HasAnimations = false;
    }
}

// Works out which item each slot should hold and compares it with what is recorded, without
// changing the figure.
bool IsPersEquipmentCurrent(const TPersonage& unit, const TPersRenderAnimationData& figure) {
    // An item without a model counts as 0, because LoadIntoSlot leaves the slot empty for it.
    const int32_t w1 = Modelled(ItemWord(unit, 1));
    const int32_t w2 = Modelled(ItemWord(unit, 2));
    const int32_t t1 = w1 ? MainTypeOf(w1) : NoType;
    // The second-hand item is expected only where AttachPersEquipment would hang it: with a free hand (and a
    // quiver only with a bow); otherwise a pike with a shield would never count as current.
    const int32_t handType = ItemWord(unit, 1) == 0 ? 0 : MainTypeOf(ItemWord(unit, 1));
    // Types 6 to 11 and 13 occupy both hands. A lance, type 12, leaves the second hand free.
    const bool freeHand = !(handType >= TypePitchfork && handType <= TypePike) && handType != TypeSpectral;
    const int32_t t2 = w2 && freeHand ? MainTypeOf(w2) : NoType;
    auto holds = [&](int32_t slot, int32_t item) {
        return figure.Slots[static_cast<size_t>(slot)].Item == item;
    };
    const int32_t horse = ItemWord(unit, 13);
    const bool arrows = t2 == TypeArrow && handType == TypeBow;
    // With arrows and a bow the back slot must hold the quiver if the unit uses one, and is not
    // checked if it does not. In other cases it must be empty.
    const bool backOk = arrows ? (!unit.UseQuiver || holds(SLOT_HP_BACK, w2)) : holds(SLOT_HP_BACK, 0);
    // A bow, staff or book is expected on the left with the right slot empty. A sword and a dagger
    // are expected as right and left.
    return holds(SLOT_HP_RIGHT, IsLeftHandWeapon(t1) ? 0 : w1) &&
           holds(SLOT_HP_LEFT, IsOneHanded(t2)        ? w2
                               : IsLeftHandWeapon(t1) ? w1
                                                      : 0) &&
           holds(SLOT_HP_SHIELD, t2 == TypeShield ? w2 : 0) && backOk &&
           holds(SLOT_HP_HORSE, horse >= 1 && unit.Mounted ? Modelled(horse) : 0) &&
           holds(SLOT_HP_HEAD, Modelled(unit.ReplaceHead)) && holds(SLOT_HEAD, Modelled(ItemWord(unit, 3)));
}

// Fills the slots that are free and leaves the others as they are, so a changed item appears only
// after its old piece has been detached. The body should be in the scene already, because pieces
// are hung on its bones and named after it.
void AttachPersEquipment(std::string_view sceneName, const TPersonage& unit, TPersRenderAnimationData& figure,
                         int32_t pickCode, TEquipmentLoader loader) {
    T3D_Scene* scene = SceneNamed(sceneName);
    const T3D_SceneMesh* body = SceneMeshOf(scene, figure.SceneMesh);
    const std::string bodyName = body ? body->Name : std::string();
    auto freeSlot = [&](int32_t slot) { return figure.Slots[static_cast<size_t>(slot)].SceneMesh < 0; };

    const int32_t weapon = ItemWord(unit, 1);
    const int32_t weaponType = MainTypeOf(weapon);
    // The first item goes to one hand by type, and this is done before the second item, which may
    // want the same left slot.
    if (IsLeftHandWeapon(weaponType)) {
        if (freeSlot(SLOT_HP_LEFT))
            LoadIntoSlot(scene, figure, SLOT_HP_LEFT, weapon, "HP_left", "Weapon1_of_" + bodyName, pickCode,
                         loader);
    } else if (freeSlot(SLOT_HP_RIGHT)) {
        LoadIntoSlot(scene, figure, SLOT_HP_RIGHT, weapon, "HP_right", "Weapon1_of_" + bodyName, pickCode,
                     loader);
    }
    if (freeSlot(SLOT_HEAD))
        LoadIntoSlot(scene, figure, SLOT_HEAD, ItemWord(unit, 3), "Head", "Helmet_of_" + bodyName, pickCode,
                     loader);
    // The replacement head and the horse get no bone: they are separate skinned figures with
    // animations of their own, placed beside the body by PlacePersModel.
    if (unit.ReplaceHead != 0 && freeSlot(SLOT_HP_HEAD))
        LoadIntoSlot(scene, figure, SLOT_HP_HEAD, unit.ReplaceHead, nullptr, "Head_of_" + bodyName, pickCode,
                     loader);
    if (unit.Mounted && freeSlot(SLOT_HP_HORSE))
        LoadIntoSlot(scene, figure, SLOT_HP_HORSE, ItemWord(unit, 13), nullptr, "Horse_of_" + bodyName,
                     pickCode, loader);
    // An empty hand or unknown item becomes 0, which is outside the two-handed types, so the
    // second item can still be hung.
    const int32_t handType = weapon == 0 || weaponType == NoType ? 0 : weaponType;
    const bool freeHand = !(handType >= TypePitchfork && handType <= TypePike) && handType != TypeSpectral;
    const int32_t second = ItemWord(unit, 2);
    const int32_t secondType = MainTypeOf(second);
    if (freeHand) {
        const std::string name = "Weapon2_of_" + bodyName;
        if (secondType == TypeShield) {
            if (freeSlot(SLOT_HP_SHIELD)) {
                // A pavise hangs on the back bone but is kept in the shield slot. The back slot
                // thus stays for the quiver, and IsPersEquipmentCurrent looks for every shield in
                // one place.
                const char* bone = static_cast<TShieldKind>(ItemAt(second)->SubType) == TShieldKind::Pavise
                                       ? "HP_back"
                                       : "HP_shield";
                LoadIntoSlot(scene, figure, SLOT_HP_SHIELD, second, bone, name, pickCode, loader);
            }
        } else if (IsOneHanded(secondType)) {
            if (freeSlot(SLOT_HP_LEFT))
                LoadIntoSlot(scene, figure, SLOT_HP_LEFT, second, "HP_left", name, pickCode, loader);
        } else if (secondType == TypeArrow && handType == TypeBow && unit.UseQuiver &&
                   freeSlot(SLOT_HP_BACK)) {
            LoadIntoSlot(scene, figure, SLOT_HP_BACK, second, "HP_back", name, pickCode, loader);
        }
    }
    for (int32_t k = 0; k < PersSlotCount; ++k) {
        TWeaponData& slot = figure.Slots[static_cast<size_t>(k)];
        // The horse and the head load their list when it is empty, so a later call does not break
        // off their running animation. The other slots are read again and stand still until the
        // next PlayPersAnimation.
        if (k == SLOT_HP_HORSE || k == SLOT_HP_HEAD) {
            if (slot.Animations.List.empty())
                slot.HasAnimations = LoadModelAnimations(sceneName, slot.SceneMesh, slot.Animations);
        } else {
            slot.HasAnimations = LoadModelAnimations(sceneName, slot.SceneMesh, slot.Animations);
        }
        // The head's animations carry the figure's prefix like the body's, while the other pieces
        // use plain names. PlayPersAnimation follows the same rule.
        const std::string stand = k == SLOT_HP_HEAD ? figure.Prefix + "stand" : std::string("stand");
        slot.StandIndex = slot.HasAnimations ? FindAnimation(slot.Animations, stand) : -1;
    }
}

// Clears the records alone. A mesh that should leave the scene has to be detached or deleted
// before, since its index is lost here.
void ClearHardPointSlot(TWeaponData& slot) {
    slot.Item = 0;
    slot.SceneMesh = -1;
    slot.HasAnimations = false;
    slot.StandIndex = -1;
    slot.Animations.List.clear();
    slot.Animations.Current = -1;
    slot.Animations.Previous = -1;
}

// With erase the piece is deleted from the scene; without it the piece is taken off the body and
// remains in the scene. An unknown hard point name changes nothing.
void DetachHardPoint(std::string_view sceneName, TPersRenderAnimationData& figure, std::string_view hardPoint,
                     bool erase) {
    const auto it = std::find(PersSlotNames.begin(), PersSlotNames.end(), hardPoint);
    if (it == PersSlotNames.end())
        return;
    TWeaponData& slot = figure.Slots[static_cast<size_t>(it - PersSlotNames.begin())];
    if (slot.SceneMesh >= 0) {
        T3D_Scene* scene = SceneNamed(sceneName);
        if (erase) {
            if (scene && scene->GetMesh(slot.SceneMesh))
                scene->DeleteMesh(slot.SceneMesh);
        } else if (T3D_SceneMesh* body = SceneMeshOf(scene, figure.SceneMesh);
                   body && scene->GetMesh(slot.SceneMesh)) {
            body->Detach(slot.SceneMesh);
        }
    }
    // Done even when the scene or the mesh was not found, so that the slot is free for the next
    // AttachPersEquipment.
    ClearHardPointSlot(slot);
}

void DetachAllHardPoints(std::string_view sceneName, TPersRenderAnimationData& figure, bool erase) {
    for (const char* name : PersSlotNames)
        DetachHardPoint(sceneName, figure, name, erase);
}

// Returns the figure to an unused state without touching the scene. DetachAllHardPoints must run
// before it if the pieces are to be removed, because their indices are forgotten here.
void ResetPersRenderAnimation(TPersRenderAnimationData& figure) {
    for (TWeaponData& slot : figure.Slots)
        ClearHardPointSlot(slot);
    figure.UnitType = 0;
    figure.MeshIndex = figure.SceneMesh = -1;
    figure.StandIndex = figure.IdleIndex = figure.DeathIndex = -1;
    figure.SetKind = TAnimationSet::Unset;
    figure.Body.Current = figure.Body.Previous = -1;
    figure.Prefix.clear();
    figure.StandName.clear();
    figure.IdleName.clear();
    figure.DeathName.clear();
    figure.Body.List.clear();
}

// Takes the name without the prefix and returns 0 when the body has no such animation.
int32_t GetAnimationLength(const TPersRenderAnimationData& figure, std::string_view name) {
    const TAnimData* a = EntryOf(figure.Body, FindAnimation(figure.Body, figure.Prefix + std::string(name)));
    return a ? a->Length : 0;
}

// Makes the named entry current and remembers the one it replaces for blending. Returns true when
// the name was found; with a valid fallback the list still starts that entry, but the result stays
// false.
bool StartListAnimation(TAllAnimData& list, std::string_view name, int32_t fallback, int32_t time,
                        bool restart) {
    const TAnimData* current = CurrentOf(list);
    // False when another animation was already started at this same moment. If A is playing and B
    // and then C are started at 500, the second call leaves Previous at A, so the blend goes from
    // what was on screen and not from B, which was not shown.
    const bool fresh = list.Previous == -1 || !current || current->Start != time;
    for (size_t i = 0; i < list.List.size(); ++i) {
        TAnimData& a = list.List[i];
        if (a.Name != name)
            continue;
        const auto index = static_cast<int32_t>(i);
        if (index != list.Current) {
            if (fresh)
                list.Previous = list.Current;
            list.Current = index;
            // The animation already playing keeps its start time unless a restart is asked for, so
            // repeated requests do not throw it back to its first frame.
            a.Start = time;
        } else if (restart) {
            a.Start = time;
            // A restart has nothing to blend from, so the previous entry is dropped.
            if (fresh)
                list.Previous = -1;
        }
        a.End = a.Length + time;
        return true;
    }
    if (fallback >= 0 && static_cast<size_t>(fallback) < list.List.size()) {
        if (fresh)
            list.Previous = list.Current;
        list.Current = fallback;
        list.List[static_cast<size_t>(fallback)].Start = time;
    }
    return false;
}

// The body decides: if it lacks the animation, the pieces are left as they were and 0 is returned.
// Otherwise the result is the length of the body's animation.
int32_t PlayPersAnimation(TPersRenderAnimationData& figure, std::string_view name, int32_t time,
                          bool restart) {
    if (!StartListAnimation(figure.Body, figure.Prefix + std::string(name), -1, time, restart))
        return 0;
    for (int32_t k = 0; k < PersSlotCount; ++k) {
        TWeaponData& slot = figure.Slots[static_cast<size_t>(k)];
        if (!slot.HasAnimations)
            continue;
        const std::string own = k == SLOT_HP_HEAD ? figure.Prefix + std::string(name) : std::string(name);
        // A piece without this animation falls back to its stand, so it does not stay in the pose
        // of an earlier action.
        StartListAnimation(slot.Animations, own, slot.StandIndex, time, restart);
    }
    // Current is certain to be valid here, as the start on the body succeeded above.
    return CurrentOf(figure.Body)->Length;
}

// Computes the poses for the given time from the state left by StartListAnimation. The body goes
// first because its decision to blend, and the mode of its previous animation, are handed on to
// the pieces.
void UpdatePersAnimation(std::string_view sceneName, TPersRenderAnimationData& figure, int32_t time,
                         uint8_t playMode) {
    if (figure.SceneMesh < 1)
        return;
    T3D_Scene* scene = SceneNamed(sceneName);
    T3D_SceneMesh* body = SceneMeshOf(scene, figure.SceneMesh);
    bool blends = false;
    int32_t previousMode = ANIMATION_HOLD_LAST;
    const TAllAnimData& b = figure.Body;
    if (const TAnimData* current = CurrentOf(b); current && IsSkinned(body)) {
        const int32_t elapsed = time - current->Start;
        const TAnimData* previous = EntryOf(b, b.Previous);
        // A stand goes on looping while it fades out; any other animation holds its last frame, or
        // it would start over in the middle of the blend.
        previousMode = b.Previous == figure.StandIndex ? ANIMATION_LOOP : ANIMATION_HOLD_LAST;
        // There is no blending out of the death animation, so a figure that leaves it switches at
        // once.
        blends = elapsed < AnimationBlendMs && previous && b.Previous != b.Current &&
                 b.Previous != figure.DeathIndex;
        if (blends)
            body->Calc_BlendedAnimation(previous->Index, current->Index, time - previous->Start, elapsed,
                                        previousMode, playMode,
                                        static_cast<float>(elapsed) / AnimationBlendMs);
        else
            body->Calc_Animation(current->Index, elapsed, playMode);
    }
    for (int32_t k = 0; k < PersSlotCount; ++k)
        UpdateHardPointAnimation(scene, figure.Slots[static_cast<size_t>(k)], k, blends, previousMode, time,
                                 playMode);
}

// Places the body together with the pieces that do not hang on its bones. A figure without a scene
// mesh is skipped.
void PlacePersModel(std::string_view sceneName, TPersRenderAnimationData& figure, float x, float y, float z,
                    float angle, float scale) {
    if (figure.SceneMesh < 1)
        return;
    T3D_Scene* scene = SceneNamed(sceneName);
    // The table of unit types is indexed with negative numbers too, hence the check on both sides.
    // A type outside it gives 0, which ScaleFactor treats as no scaling.
    const int32_t typeScale = figure.UnitType >= -UnitTypeMax && figure.UnitType <= UnitTypeMax
                                  ? UnitTypes[figure.UnitType].Material.Scale
                                  : 0;
    PlaceMesh(SceneMeshOf(scene, figure.SceneMesh), x, y, z, angle, ScaleFactor(scale, typeScale));
    // Head and horse were loaded without a bone and must be given the body's position and angle.
    // The pieces in the other slots are attached and follow the body. The size comes from the
    // item's own material scale, not from the unit type.
    for (int32_t k : {SLOT_HP_HEAD, SLOT_HP_HORSE}) {
        const TWeaponData& slot = figure.Slots[static_cast<size_t>(k)];
        const TItems* item = ItemAt(slot.Item);
        PlaceMesh(SceneMeshOf(scene, slot.SceneMesh), x, y, z, angle,
                  ScaleFactor(scale, item ? item->Material.Scale : 0));
    }
}
