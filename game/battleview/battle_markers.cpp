// The battlefield: the unit models and ring markers of a battle built before the screen opens, the
// marker logic (refresh, hover, expiry) and the health bars drawn above the units.
#include "game/battleview/battle_view.h"

#include "engine/game_clock.h"
#include "engine/math_matrix.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_field.h"
#include "game/battle/unit_queries.h"
#include "game/battle/visual_timeline.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/campaign/campaign_state.h"
#include "game/core/content_module.h"
#include "game/core/unit_types.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shader_constants.h"
#include "render/vertex_formats.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

// Builds the unit models and ring markers of a battle and shows or hides the rings by changing
// mesh masks in the arena scene. PrepareBattleField sizes the per-side lists, loads the models and
// gives each unit and each cell of the field a hidden marker. RefreshMarkers then shows markers
// from the target map while an order is awaited, and otherwise from the timed visual events.
// ExpireMarkers hides those whose time is over and keeps the rest turning, while the hover
// functions switch between plain and aimed textures. The marker lists hold scene mesh indices, so
// preparation must come first, and ResetBattleMarkers drops the handles kept here.
int32_t HoveredSide = 0;
int32_t HoveredSlot = 0;
// Columns run from -3 to 3, so 0 is a real column. Row 0 is what says that no cell is hovered.
int32_t HoveredColumn = 0;
int32_t HoveredRow = 0;

namespace {

namespace F = RenderStateField;

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
constexpr int32_t PieceCount = 18;
// An end time that is never reached: ExpireMarkers keeps such a marker, and SetUnitMarker shows it
// plain instead of aimed.
constexpr int32_t NoEnd = INT32_MAX;
constexpr float MarkerHeight = 0.02f;
// The masks of the markers' meshes: a ring piece is drawn into CP_DIRECT only, a ring or the arrow by
// MAIN only. A hidden one is left out by every pass of the arena: MAIN and the depth passes leave out
// 16, CP_INDEX 16 and 64, CP_DIRECT 64.
constexpr uint32_t PieceMask = 1 | 16 | 256;
constexpr uint32_t RingMask = 1 | 8 | 64;
constexpr uint32_t HiddenMarkerMask = 16 | 64;

std::array<TFieldMarker, hexfield::CellCount> cellMarkers{};
// The ring meshes, loaded once: the 18 pieces, the ring and the arrow.
std::array<int32_t, PieceCount> pieceMeshes{};
int32_t ringMesh = -1;
int32_t arrowMesh = -1;
bool meshesLoaded = false;
// An index into the arena scene, unlike ringMesh and arrowMesh, which are mesh handles of the
// renderer.
int32_t directionArrow = -1;

std::string CommonFolder() {
    return InterfacePath + "Common\\";
}

// A handle can be set while the renderer has no such mesh, so both are tested. MainRender must not
// be null here; LoadRingMeshes checks it first.
bool PreparedMeshPresent(int32_t mesh) {
    return mesh >= 0 && MainRender->Mesh_Get(mesh) != nullptr;
}

// The ring pieces, the ring and the arrow the loading thread prepared (pieces scaled and turned to the
// field, the arrow scaled and lifted); loaded here only when no loading thread ran (the battle's own
// program and tests), by the same routine.
bool ringMeshesLoadedHere = false;
void LoadRingMeshes() {
    if (meshesLoaded || MainRender == nullptr)
        return;
    // Set before the loading, so the work is done once until ResetBattleMarkers clears the flag. A
    // call without a renderer returns earlier and leaves it clear, so a later call can still load.
    meshesLoaded = true;
    bool prepared = PreparedMeshPresent(HexCircleMesh) && PreparedMeshPresent(HexFlatArrowMesh);
    for (const int32_t piece : HexPartMeshes)
        prepared = prepared && PreparedMeshPresent(piece);
    // One absent mesh is enough to run the whole loading routine. The flag set with it tells
    // ResetBattleMarkers that the shared handles have to be dropped as well.
    if (!prepared) {
        LoadBattleFieldMeshes();
        ringMeshesLoadedHere = true;
    }
    pieceMeshes = HexPartMeshes;
    ringMesh = HexCircleMesh;
    arrowMesh = HexFlatArrowMesh;
}

// Gives nullptr for a missing scene or a negative index. The helpers below test for that, which
// lets them be called with an index of -1 and do nothing.
T3D_SceneMesh* SceneMesh(int32_t index) {
    T3D_Scene* scene = ArenaScene();
    return scene != nullptr && index >= 0 ? scene->GetMesh(index) : nullptr;
}

// Shows or hides a marker mesh through its mask. The renderer sets T3D_SceneMesh.Visible from its own
// frustum test whenever a pass is prepared again, so that flag cannot hide a mesh; the passes' exclusion
// masks can. A changed mask takes effect when the passes are prepared again.
void SetVisible(int32_t index, bool visible, uint32_t shownMask) {
    T3D_SceneMesh* mesh = SceneMesh(index);
    if (mesh == nullptr)
        return;
    const uint32_t mask = visible ? shownMask : HiddenMarkerMask;
    // ExpireMarkers comes through here for visible markers whose mask is mostly unchanged; without
    // this test each such call would have the passes prepared again.
    if (mesh->Mask != mask) {
        mesh->Mask = mask;
        RefreshPasses = PreparePipe = true;
    }
}

// The matrix is rebuilt from scratch, since scale and rotation would otherwise pile up from call
// to call. Scaling and turning come before the move so that the mesh turns about its own origin
// and not about the world's.
void MoveMesh(int32_t index, const TVector3& position, float scale, float angle) {
    if (T3D_SceneMesh* mesh = SceneMesh(index)) {
        mesh->ResetMatrix();
        if (scale != 1.0f)
            mesh->Scale(scale);
        if (angle != 0.0f)
            mesh->Rotate(1, angle);
        mesh->TranslateXYZ(position.x, position.y, position.z);
    }
}

void SetEnergy(int32_t index, float value) {
    if (T3D_SceneMesh* mesh = SceneMesh(index))
        mesh->Constants.SetVector4(CONSTANT_PIXEL, 10, "k_SREnergy", value, 0.0f, 0.0f, 0.0f, AllPasses);
}

// The rings blend with the ground: the border adds its colour by its alpha, the shadow darkens by it.
void SetRingBlend(int32_t index, bool darken, int32_t layer) {
    T3D_SceneMesh* mesh = SceneMesh(index);
    if (mesh == nullptr)
        return;
    // The ring starts hidden. The mask is written directly, so unlike SetVisible this does not ask
    // for the passes to be prepared again.
    mesh->Mask = HiddenMarkerMask;
    mesh->Layer = layer;
    mesh->SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
    // With a source alpha of 0.25 the shadow adds nothing of its own and leaves 75% of the
    // ground's colour, while the border adds a quarter of its colour to the full ground.
    mesh->SetState(StateMask{F::SourceBlend},
                   StateValue{FieldValue(darken ? TSourceBlend::Zero : TSourceBlend::SourceAlpha)});
    mesh->SetState(StateMask{F::DestBlend},
                   StateValue{FieldValue(darken ? TDestBlend::InverseSourceAlpha : TDestBlend::One)});
    // A ring that wrote depth could cut away transparent things drawn after it at nearly the same
    // height.
    mesh->SetState(StateMask{F::DepthWrite}, StateValue{FieldValue(TDepthWrite::Off)});
}

// The world position of a unit's figure and ring (x - 1).
TVector3 UnitPoint(const TPersonage& unit, float y) {
    // Reads three floats from the start of Position. The stored height is dropped for the caller's
    // y, so DrawUnitHealthBar has to read it again for itself.
    float p[3];
    std::memcpy(p, &unit.Position, sizeof p);
    return {p[0] - 1.0f, y, p[2]};
}

int32_t NowMs() {
    return BattleTimeMs();
}

// Visits the unit markers of both sides, then the cell markers. The loops span a 7 by 6 rectangle,
// and IsCellOnField drops the combinations that are not cells, before CellMarker computes an index
// from them.
template <class Fn> void ForEachMarker(Fn fn) {
    for (auto& list : BattleUnitMarkers)
        for (TFieldMarker& marker : list)
            fn(marker);
    for (int32_t c = -3; c <= 3; ++c)
        for (int32_t r = 1; r <= 6; ++r)
            if (IsCellOnField(c, r))
                fn(CellMarker(c, r));
}

// The turn queue's portrait of a unit; nullptr when it has none.
TPersSlot* QueuePortrait(int32_t side, int32_t slot) {
    for (TTurnQueueEntry& e : TurnQueue)
        if (e.Side == side && e.Slot == slot && e.Widget)
            return e.Widget.get();
    return nullptr;
}

// Clears just the given bits. RefreshMarkers passes the friend and enemy marks and HoverUnit the
// selection, so neither wipes what the other has set.
void ClearQueueMarks(uint8_t marks) {
    for (TTurnQueueEntry& e : TurnQueue)
        if (e.Widget)
            e.Widget->Flags &= static_cast<uint8_t>(~marks);
}

} // namespace

// Does no range check: the caller must know that the cell is on the field.
TFieldMarker& CellMarker(int32_t column, int32_t row) {
    return cellMarkers[static_cast<size_t>(hexfield::CellIndex(column, row))];
}

// Sides and slots count from 1. A slot beyond the list, which PrepareBattleField sized by the
// army's unit count, gives nullptr. The pointer is valid until the lists are assigned again.
TFieldMarker* UnitMarker(int32_t side, int32_t slot) {
    if (side < 1 || side > 2 || slot < 1)
        return nullptr;
    auto& list = BattleUnitMarkers[static_cast<size_t>(side - 1)];
    return static_cast<size_t>(slot) <= list.size() ? &list[static_cast<size_t>(slot - 1)] : nullptr;
}

// Sorts an action code by the ring its unit gets. RefreshMarkers uses this in reverse, passing
// acDefense to get an enemy ring, acBlessed for a friend ring and acMelee for the active unit's.
// acAbilityCell gives None, which is why MarkCellTarget sets the kind of an empty cell itself.
TFieldMarkerKind MarkerKindOfCode(uint8_t code) {
    switch (code) {
    case acMelee:
    case acFightGroup:
    case acFightLong:
    case acShoot:
    case acShootSlow:
    case acAbilityEnemy:
    case acAbilityFriend:
    case acEnemyInstantly:
        return TFieldMarkerKind::ActiveUnit;
    case acDefense:
    case acCursed:
    case acDie:
        return TFieldMarkerKind::Enemy;
    case acBlessed:
        return TFieldMarkerKind::Friend;
    default:
        return TFieldMarkerKind::None;
    }
}

// The path is relative to the common folder and has no extension: an aimed enemy's shadow gives
// "Selections\Enemy_Aimed-darken". The active unit looks the same aimed or not. The empty result
// for None makes SetMarkerVisible leave the texture alone.
std::string MarkerTexture(TFieldMarkerKind kind, bool aimed, bool shadow) {
    std::string name;
    switch (kind) {
    case TFieldMarkerKind::Enemy:
        name = aimed ? "Enemy_Aimed" : "Enemy_can_be_Aimed";
        break;
    case TFieldMarkerKind::ActiveUnit:
        name = "Unit_Active";
        break;
    case TFieldMarkerKind::Friend:
        name = aimed ? "Friend_Aimed" : "Friend_can_be_Aimed";
        break;
    case TFieldMarkerKind::None:
    default:
        return {};
    }
    return "Selections\\" + name + (shadow ? "-darken" : "");
}

// Adds the 18 pick pieces and the two rings to the scene, all hidden. The pieces are placed at
// once; the rings are placed by SetMarkerVisible whenever they are shown.
void CreateFieldMarker(std::string_view name, const TVector3& position, int32_t pickCode,
                       TFieldMarker& marker, bool sameCode) {
    LoadRingMeshes();
    const std::string base(name);
    for (int32_t p = 0; p < PieceCount; ++p) {
        // Unless all pieces share one code, the piece number is stored above the low 11 bits. For
        // unit code 67, piece 5 gets 67 + 5 * 2048 = 10307, from which both numbers can be
        // recovered.
        const int32_t code = sameCode ? pickCode : pickCode + p * 2048;
        const int32_t mesh = AddSelectionMesh(pieceMeshes[static_cast<size_t>(p)],
                                              base + "-subhex[" + std::to_string(p) + "]", code);
        marker.Pieces[static_cast<size_t>(p)] = {mesh, code};
        SetVisible(mesh, false, PieceMask);
        MoveMesh(mesh, position, 1.0f, 0.0f);
    }
    marker.BorderMesh = AddSelectionMesh(ringMesh, base + "-border", 0);
    SetRingBlend(marker.BorderMesh, false, 4);
    marker.ShadowMesh = AddSelectionMesh(ringMesh, base + "-shadow", 0);
    SetRingBlend(marker.ShadowMesh, true, 3);
    SetEnergy(marker.ShadowMesh, 0.4f);
    marker.Kind = TFieldMarkerKind::None;
    marker.Visible = marker.Handled = marker.OutOfBattle = 0;
    marker.Position = position;
}

// Applies visibility, aim and, on request, textures to one marker. Kind must be set before a call
// that shows it, because hiding resets it to None. TMarkerAim::Keep leaves Aimed as it was.
void SetMarkerVisible(TFieldMarker& marker, uint8_t visible, bool applyTextures, TMarkerAim aim) {
    marker.Visible = visible;
    if (aim == TMarkerAim::Aimed)
        marker.Aimed = 1;
    else if (aim == TMarkerAim::Plain)
        marker.Aimed = 0;
    SetVisible(marker.BorderMesh, visible != 0, RingMask);
    SetVisible(marker.ShadowMesh, visible != 0, RingMask);
    // A unit out of battle can still show its rings, but its pick pieces stay hidden.
    for (const TFieldMarkerPiece& piece : marker.Pieces)
        SetVisible(piece.Mesh, visible != 0 && marker.OutOfBattle == 0, PieceMask);
    if (visible != 0) {
        // The angle grows by 1 every 2000 ms of battle time. The rings turn only because
        // ExpireMarkers calls this again for visible markers.
        const float angle = static_cast<float>(NowMs()) / 2000.0f;
        MoveMesh(marker.BorderMesh, marker.Position, 0.8f, angle);
        MoveMesh(marker.ShadowMesh, marker.Position, 0.8f, angle);
        // Those repeated calls pass false, so textures and energy are set only when the kind or
        // the aim may have changed.
        if (applyTextures) {
            const std::string border = MarkerTexture(marker.Kind, marker.Aimed != 0, false);
            const std::string shadow = MarkerTexture(marker.Kind, marker.Aimed != 0, true);
            if (T3D_SceneMesh* mesh = SceneMesh(marker.BorderMesh); mesh != nullptr && !border.empty())
                mesh->SetTexture(CommonFolder() + border + ".DDS", 0, 1);
            if (T3D_SceneMesh* mesh = SceneMesh(marker.ShadowMesh); mesh != nullptr && !shadow.empty())
                mesh->SetTexture(CommonFolder() + shadow + ".DDS", 0, 1);
            SetEnergy(marker.BorderMesh, marker.Kind == TFieldMarkerKind::Enemy ? 1.0f : 0.6f);
        }
    } else {
        marker.Kind = TFieldMarkerKind::None;
    }
}

// A code that maps to None hides the marker and leaves its stored position and end time as they
// were. Otherwise the marker is moved to where the unit stands now.
void SetUnitMarker(uint8_t code, int32_t side, int32_t slot, int32_t until, TFieldMarker& marker) {
    const TFieldMarkerKind kind = MarkerKindOfCode(code);
    marker.Kind = kind;
    const uint8_t visible = kind != TFieldMarkerKind::None ? 1 : 0;
    if (visible != 0) {
        marker.Handled = 1;
        marker.Until = until;
        marker.Position = UnitPoint(BattleState.Unit(side, slot), MarkerHeight);
        // The unit's portrait in the turn queue carries the friend or the enemy mark.
        if (TPersSlot* portrait = QueuePortrait(side, slot);
            portrait != nullptr && (kind == TFieldMarkerKind::Enemy || kind == TFieldMarkerKind::Friend))
            portrait->Flags |= kind == TFieldMarkerKind::Friend ? PersSlotBattleMark2 : PersSlotBattleMark1;
    }
    // A ring without an end marks a possible target or the acting unit and is plain; one with an
    // end time belongs to a visual event and is drawn aimed.
    SetMarkerVisible(marker, visible, true, until == NoEnd ? TMarkerAim::Plain : TMarkerAim::Aimed);
    // SetMarkerVisible moves only the rings, so the pick pieces have to be brought to the unit
    // here.
    for (const TFieldMarkerPiece& piece : marker.Pieces)
        MoveMesh(piece.Mesh, marker.Position, 1.0f, 0.0f);
}

void MarkCellTarget(uint8_t code, int32_t column, int32_t row) {
    // The field holds 0 for an empty cell, a positive slot for side 1 and a negative one for side
    // 2: -3 is slot 3 of side 2.
    const int32_t v = BattleState.Field[static_cast<size_t>(hexfield::CellIndex(column, row))];
    if (v != 0) {
        const int32_t side = v > 0 ? 1 : 2;
        const int32_t slot = v > 0 ? v : -v;
        if (TFieldMarker* marker = UnitMarker(side, slot))
            SetUnitMarker(code, side, slot, NoEnd, *marker);
        return;
    }
    if (code != acAbilityCell)
        return;
    TFieldMarker& marker = CellMarker(column, row);
    marker.Kind = TFieldMarkerKind::Friend;
    marker.Handled = 1;
    marker.Until = NoEnd;
    SetMarkerVisible(marker, 1, true, TMarkerAim::Plain);
}

// Handled is set so that the closing sweep of RefreshMarkers passes over a marker already dealt
// with.
void HideMarker(TFieldMarker& marker) {
    SetMarkerVisible(marker, 0, false, TMarkerAim::Plain);
    marker.Handled = 1;
    marker.Until = 0;
}

void RefreshMarkers() {
    ClearQueueMarks(PersSlotBattleMark1 | PersSlotBattleMark2);
    if (BattleTurnState == TBattleTurnState::AwaitsOrder) {
        // Everything is hidden first, so marks of the previous order do not survive where the new
        // target map has none.
        ForEachMarker([](TFieldMarker& marker) { HideMarker(marker); });
        for (int32_t c = -3; c <= 3; ++c)
            for (int32_t r = 1; r <= 6; ++r) {
                if (!IsCellOnField(c, r))
                    continue;
                const uint8_t t = BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(c, r))];
                if (t == acMelee || t == acShoot || t == acAbilityEnemy || t == acEnemyInstantly)
                    MarkCellTarget(acDefense, c, r);
                else if (t == acAbilityFriend)
                    MarkCellTarget(acBlessed, c, r);
                else if (t == acAbilityCell)
                    MarkCellTarget(acAbilityCell, c, r);
            }
        // Done after the targets, so the acting unit ends with the active ring even if its own
        // cell was also marked as a target.
        if (TFieldMarker* own = UnitMarker(OrderArmy, OrderUnit))
            SetUnitMarker(acMelee, OrderArmy, OrderUnit, NoEnd, *own);
        return;
    }
    // The flags are cleared, each live event sets its unit's flag again, and the sweep at the end
    // hides visible markers left without one. That also removes the cell markers of the order
    // phase.
    ForEachMarker([](TFieldMarker& marker) { marker.Handled = 0; });
    const int32_t now = NowMs();
    // Entries count from 1, and the count is capped at the queue's size. When several live events
    // name the same unit, the last one decides its ring.
    for (int32_t k = 1; k <= std::min(BattleState.VisualCount, VisualQueueSize); ++k) {
        const TVisualEvent& event = BattleState.VisualEntry(k);
        if (!GameTimeAfter(event.EndTime, now))
            continue;
        if (TFieldMarker* marker = UnitMarker(event.Army, event.Unit))
            SetUnitMarker(event.Kind, event.Army, event.Unit, event.EndTime, *marker);
    }
    ForEachMarker([](TFieldMarker& marker) {
        if (marker.Handled == 0 && marker.Visible != 0)
            HideMarker(marker);
    });
}

// Returns true if at least one marker ran out in this call. The others are shown again with their
// aim kept, which advances their rotation.
bool ExpireMarkers() {
    bool expired = false;
    const int32_t now = NowMs();
    ForEachMarker([&](TFieldMarker& marker) {
        if (marker.Visible == 0)
            return;
        const bool shown = marker.Until == NoEnd || GameTimeAfter(marker.Until, now);
        if (!shown)
            expired = true;
        SetMarkerVisible(marker, shown ? 1 : 0, false, TMarkerAim::Keep);
    });
    return expired;
}

void HoverUnit(int32_t side, int32_t slot) {
    // Nothing is redone while the same unit stays hovered, so the textures are set only on a
    // change.
    const bool changed = side != HoveredSide || slot != HoveredSlot;
    if (HoveredSide > 0 && HoveredSlot > 0 && changed) {
        // The current visibility is passed back in: hovering changes the aim but never reveals a
        // hidden marker.
        if (TFieldMarker* old = UnitMarker(HoveredSide, HoveredSlot))
            SetMarkerVisible(*old, old->Visible, true, TMarkerAim::Plain);
        ClearQueueMarks(PersSlotSelected);
    }
    if (side > 0 && slot > 0 && changed) {
        if (TFieldMarker* marker = UnitMarker(side, slot))
            SetMarkerVisible(*marker, marker->Visible, true, TMarkerAim::Aimed);
        if (TPersSlot* portrait = QueuePortrait(side, slot))
            portrait->Flags |= PersSlotSelected; // the hover highlight
    }
    HoveredSide = side;
    HoveredSlot = slot;
}

void HoverCell(int32_t column, int32_t row) {
    const bool changed = column != HoveredColumn || row != HoveredRow;
    // The row alone tells whether a cell was hovered, and the field test guards the unchecked
    // CellMarker.
    if (HoveredRow > 0 && changed && IsCellOnField(HoveredColumn, HoveredRow)) {
        TFieldMarker& old = CellMarker(HoveredColumn, HoveredRow);
        SetMarkerVisible(old, old.Visible, true, TMarkerAim::Plain);
    }
    if (row > 0 && changed && IsCellOnField(column, row)) {
        TFieldMarker& marker = CellMarker(column, row);
        SetMarkerVisible(marker, marker.Visible, true, TMarkerAim::Aimed);
    }
    HoveredColumn = column;
    HoveredRow = row;
}

void RemoveUnitFromPicking(TPersRenderAnimationData& model, TFieldMarker& marker) {
    if (T3D_SceneMesh* body = SceneMesh(model.SceneMesh))
        body->Mask = 10;
    for (const TWeaponData& slot : model.Slots)
        if (T3D_SceneMesh* mesh = SceneMesh(slot.SceneMesh))
            mesh->Mask = 10;
    // Keeps later SetMarkerVisible calls from bringing the pick pieces back; the rings are not
    // affected.
    marker.OutOfBattle = 1;
    for (const TFieldMarkerPiece& piece : marker.Pieces)
        SetVisible(piece.Mesh, false, PieceMask);
}

void LoadBattleUnitModel(std::string_view name, int32_t side, int32_t slot, TFieldMarker& marker,
                         TPersRenderAnimationData& model) {
    const TPersonage& unit = BattleState.Unit(side, slot);
    // Side 2, slot 3 gives 67. Slots must stay below 32 for the two parts not to overlap, and the
    // model, its equipment and the marker's pieces are all built on this code.
    const int32_t code = side * 32 + slot;
    LoadPersonageModel(name, unit.Index, model, code);
    InitPersRenderAnimation("ARENA", unit, model);
    AttachPersEquipment("ARENA", unit, model, code, LoadEquipmentMesh);
    const TVector3 point = UnitPoint(unit, 0.0f);
    // Facing is stored in ten-thousandths: 15708 becomes an angle of 1.5708.
    PlacePersModel("ARENA", model, point.x, 0.0f, point.z, static_cast<float>(unit.Facing) / 10000.0f, 1.0f);
    CreateFieldMarker(name, UnitPoint(unit, MarkerHeight), code, marker, false);
    const std::string folder = InterfacePath + "Windows\\Battle\\";
    const char* bars[5] = {"HealthBar2", "HealthBar2_Red", "HealthBar2_Gray", "ManaBar_Blue",
                           "HealthBar2_Gray"};
    // The order of the names is the order in which DrawUnitHealthBar passes the sprites on.
    // Without a renderer they are -1.
    for (size_t k = 0; k < 5; ++k)
        marker.BarSprites[k] = MainRender != nullptr ? NewImageSprite(folder + bars[k] + ".TGA", 1) : -1;
}

void PrepareBattleField() {
    ClearBattleLog();
    RebuildTurnQueue();
    for (int32_t side = 1; side <= 2; ++side) {
        // Both lists get their final size before anything is loaded, so the references taken in
        // the next loop stay valid.
        const auto count =
            static_cast<size_t>(std::clamp(BattleState.Army(side).UnitCount, 0, BattleSlotCount));
        BattleUnitModels[static_cast<size_t>(side - 1)].assign(count, {});
        BattleUnitMarkers[static_cast<size_t>(side - 1)].assign(count, {});
    }
    for (int32_t side = 1; side <= 2; ++side) {
        // The names follow the player's view, not the side number: the player's units are
        // "Hero[...]" even on side 2.
        const char* prefix = side == ScreenOwnSide ? "Hero[" : "Enemy[";
        auto& models = BattleUnitModels[static_cast<size_t>(side - 1)];
        auto& markers = BattleUnitMarkers[static_cast<size_t>(side - 1)];
        for (size_t k = 0; k < models.size(); ++k) {
            const auto slot = static_cast<int32_t>(k + 1);
            LoadBattleUnitModel(prefix + std::to_string(slot) + "]", side, slot, markers[k], models[k]);
        }
    }
    for (int32_t c = -3; c <= 3; ++c)
        for (int32_t r = 1; r <= 6; ++r) {
            if (!IsCellOnField(c, r))
                continue;
            TFieldMarker& marker = CellMarker(c, r);
            marker = {};
            const TWorldPoint world = CellToWorld(c, r);
            // All pieces of a cell share one code, with the column shifted by 3 to stay
            // non-negative. Column -1, row 4 gives 2 * 2048 + RingCellSide * 32 + 4.
            CreateFieldMarker("HexCell[" + std::to_string(r) + "][" + std::to_string(c) + "]",
                              {world.X - 1.0f, MarkerHeight, world.Z}, (c + 3) * 2048 + RingCellSide * 32 + r,
                              marker, true);
        }
    MarkerRefreshState = TMarkerRefreshState::EventsPending;
    const int32_t now = GetTimeMs(true);
    RandomizeSeed();
    // Each animation is started at a random moment up to 2.5 seconds back, so the units do not
    // move in step.
    for (auto& models : BattleUnitModels)
        for (TPersRenderAnimationData& model : models)
            PlayPersAnimation(model, "stand", now - RandomInt(2500), true);
    // Normally does nothing, as creating the markers has already loaded the meshes.
    LoadRingMeshes();
    directionArrow = AddSelectionMesh(arrowMesh, "Direction_Arrow", 0);
    SetRingBlend(directionArrow, false, 4);
    if (T3D_SceneMesh* arrow = SceneMesh(directionArrow))
        arrow->SetTexture(CommonFolder() + "Selections\\Arrow.DDS", 0, 1);
    SetEnergy(directionArrow, 1.0f);
    // Every draw runs on the main thread: the loader hands the PIPE render to it.
    RunOnMainThread([] {
        if (T3D_Scene* scene = ArenaScene()) {
            scene->RenderPassByName("PIPE");
            scene->EnablePass("CP_INDEX", false);
            scene->EnablePass("CP_DIRECT", false);
        }
    });
    LogWindowEvent(WindowNames::Battle, GUI_STATE_OPEN);
}

// On false, x and y are left untouched and the caller must not draw.
bool ProjectHeadPoint(const TVector3& point, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    const TMatrix4 viewProjection =
        MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix), SceneInfo.ProjectionMatrix);
    const TVector4 p = Vec4Transform({point.x, point.y, point.z, 1.0f}, viewProjection);
    const float w = std::fabs(p.w);
    // A point on the camera's plane has no screen position.
    if (w < 1e-6f)
        return false;
    // Maps -1..1 to 0..1 and flips y, because screen rows grow downwards. At a width of 1024, p.x
    // / w = 0.5 gives 0.75, so 768, and x becomes 736 after the shift of 32 to the left.
    const float sx = (p.x / w + 1.0f) / 2.0f;
    const float sy = 1.0f - (p.y / w + 1.0f) / 2.0f;
    const float sz = (p.z / w + 1.0f) / 2.0f;
    // Written as a negated test so that a NaN depth is rejected too.
    if (!(sz > 0.0f && sz < 1.0f))
        return false;
    x = static_cast<int32_t>(std::nearbyint(static_cast<float>(width) * sx)) - 32;
    y = static_cast<int32_t>(std::nearbyint(static_cast<float>(height) * sy - 4.0f));
    return true;
}

float HealthBarHeight(const TPersonage& unit) {
    // A unit on horseback (Mounted, the battle's own flag) carries its bar higher.
    float h = unit.Mounted != 0 ? 2.7f : 1.8f;
    const int32_t type = unit.Index;
    // UnitTypes also takes negative indices, so the range is checked on both sides. A scale of 150
    // lifts the bar of a unit on foot from 1.8 to 2.7; a scale of 0 or less leaves the height
    // unchanged.
    if (type >= -UnitTypeMax && type <= UnitTypeMax) {
        const int32_t scale = UnitTypes[type].Material.Scale;
        if (scale > 0 && scale != 100)
            h = h * static_cast<float>(scale) / 100.0f;
    }
    return h;
}

// Returns -1 when there is no picture: a negative or unknown owner, or a coat outside the icon
// list, where 0 also counts as none. Armies use the Medium icon and garrisons the Source one;
// owner MapArmyCount + 3 reads building 3.
int32_t OwnerCoatPicture(int32_t owner) {
    // Field armies are 0..MapArmyCount; a larger index is a building's garrison (index - MapArmyCount).
    if (owner >= 0 && owner <= MapArmyCount) {
        if (static_cast<size_t>(owner) >= MapArmies.size())
            return -1;
        const int32_t coat = MapArmies[static_cast<size_t>(owner)].Coat;
        return coat >= 1 && static_cast<size_t>(coat) < CoatIcons.size()
                   ? CoatIcons[static_cast<size_t>(coat)].Medium
                   : -1;
    }
    if (owner < 0)
        return -1;
    const int32_t building = owner - MapArmyCount;
    if (static_cast<size_t>(building) >= BuildingStates.size())
        return -1;
    const int32_t coat = BuildingStates[static_cast<size_t>(building)].Coat;
    return coat >= 1 && static_cast<size_t>(coat) < CoatIcons.size()
               ? CoatIcons[static_cast<size_t>(coat)].Source
               : -1;
}

void DrawUnitHealthBar(const TPersonage& unit, const TFieldMarker& marker, int32_t side) {
    if (unit.CurHits <= 0)
        return;
    const float h = HealthBarHeight(unit);
    const TVector3 head = UnitPoint(unit, 0.0f);
    int32_t x = 0;
    int32_t y = 0;
    float p[3];
    std::memcpy(p, &unit.Position, sizeof p);
    // The bar hangs above the unit's real height, taken from p[1], with 0.2 to spare. A point that
    // cannot be projected means neither bar nor coat is drawn.
    if (!ProjectHeadPoint({head.x, p[1] + h + 0.2f, head.z}, GuiWidth, GuiHeight, x, y))
        return;
    DrawHealthBar(3, unit, marker.BarSprites[0], marker.BarSprites[1], marker.BarSprites[2], x, y, 200,
                  marker.BarSprites[3], marker.BarSprites[4]);
    const int32_t picture = OwnerCoatPicture(BattleState.Army(side).Owner);
    if (picture >= 0)
        DrawSprite(picture, x - 22, y - 8, 200);
}

// Forgets indices and handles without removing meshes from the scene. Clearing meshesLoaded makes
// the next battle fetch the handles again.
void ResetBattleMarkers() {
    cellMarkers = {};
    pieceMeshes = {};
    ringMesh = arrowMesh = directionArrow = -1;
    meshesLoaded = false;
    // Meshes the battle loaded for want of the loading thread's belong to the renderer being reset.
    if (ringMeshesLoadedHere) {
        // With the shared handles at -1, the next LoadRingMeshes finds nothing prepared and loads
        // again. Handles from the loading thread are kept.
        HexCircleMesh = HexFlatArrowMesh = -1;
        HexPartMeshes.fill(-1);
        ringMeshesLoadedHere = false;
    }
    HoveredSide = HoveredSlot = HoveredColumn = HoveredRow = 0;
}

// Returns true only when the arrow appeared or vanished. Moving or turning an arrow that is
// already shown gives false, as does a missing arrow.
bool ShowDirectionArrow(bool shown, float angle, const TCellPos& cell) {
    T3D_SceneMesh* arrow = SceneMesh(directionArrow);
    if (arrow == nullptr)
        return false;
    // Must be read before SetVisible changes the mask, which is the only record of whether the
    // arrow is shown.
    const bool was = arrow->Mask != HiddenMarkerMask;
    if (shown) {
        const TWorldPoint world = CellToWorld(cell.X, cell.Y);
        MoveMesh(directionArrow, {world.X - 1.0f, world.Y + 0.05f, world.Z}, 1.0f, angle);
    }
    SetVisible(directionArrow, shown, RingMask);
    return was != shown;
}
