/*
 * Turns mouse, wheel and key input into camera movement, hero orders, game speed and pause.
 * ReadMapPicking fills MapPickRead from the picking textures; UpdateMapHoverCursor and
 * CarryOutMapClick work from that result, so it must be read before them. Camera movement sets
 * MapPickState to Settling, and until it is Valid again nothing is picked and a click waits. The
 * mouse handlers mostly record state: a left click is only marked as pending, and a drag keeps its
 * starting point in MapDragState. The hot keys share one flag, KeyStamp.
 */
#include "game/mapview/map_camera.h"

#include "engine/game_clock.h"
#include "engine/math_matrix.h"
#include "engine/records.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "game/party/info_popups.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_check_box.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <cmath>
#include <numbers>

TMapZoomAnimation MapZoom;
TMapCameraDrag MapDragState;
TMapPickRead MapPickRead;

namespace {

constexpr uint8_t CameraLogCode = 17;

float MapSizeUnits() {
    return static_cast<float>(MapInitData.MapSize);
}

void StopZoom() {
    MapZoom = {};
}

// Buildings are numbered from 1 up to and including Count, while armies start at 0.
bool ValidBuilding(int32_t b) {
    return b >= 1 && b <= MapBuildings.Count;
}

bool ValidArmy(int32_t a) {
    return a >= 0 && a < static_cast<int32_t>(MapArmies.size());
}

bool BuildingIsBridge(int32_t b) {
    return ValidBuilding(b) && MapBuildings[b].ModelType == MapPickBridgeModel;
}

// A building beyond the state table counts as open.
bool BuildingClosed(int32_t b) {
    return b >= 1 && b < static_cast<int32_t>(BuildingStates.size()) && BuildingStates[b].ClosedByEvent != 0;
}

// A building the player may point at: it has a name and is not out of play.
bool BuildingNamedAndShown(int32_t b) {
    if (!ValidBuilding(b) || b > MapBuildingTexts.Count || MapBuildingTexts[b].Title.empty())
        return false;
    return !(b < static_cast<int32_t>(BuildingStates.size()) && BuildingStates[b].OutOfPlay != 0);
}

int32_t RoundCoordinate(float v) {
    return static_cast<int32_t>(RoundToInt64(v));
}

// Gives nullptr for a point off the grid, so callers must test the result before reading the cell.
TMapCell* CellUnder(float x, float z) {
    const int32_t cx = RoundCoordinate(x), cz = RoundCoordinate(z);
    if (cx < 0 || cz < 0 || cx >= MapCellStride() || cz >= MapCellStride())
        return nullptr;
    return &MapCellAt(cx, cz);
}

// Logs the distance the zoom is heading for, not the one reached so far.
void LogCamera() {
    LogMapAction(CameraLogCode, MapZoom.Target, MapCamera.Yaw, MapCamera.Pitch);
}

// The map's controls that keys press.
enum class THudControl : int32_t { Army = 1, Journal = 2, Menu = 3, Minus = 4, Plus = 5, Pause = 7 };

// A panel may be null, so the result must be tested before use.
TGUI_Object* HudControl(THudControl control) {
    const TMapInterfacePanels& p = MapInterfacePanels;
    switch (control) {
    case THudControl::Army:
        return p.Army;
    case THudControl::Journal:
        return p.Journal;
    case THudControl::Menu:
        return p.Menu;
    case THudControl::Minus:
        return p.Minus;
    case THudControl::Plus:
        return p.Plus;
    case THudControl::Pause:
        return p.Pause;
    }
    return nullptr;
}

// The hot-key table: key code and the control it presses.
struct THotKey {
    int32_t Key;
    THudControl Control;
};
// Several keys may share a control; each key code is also the index into KeyStates.
constexpr THotKey HotKeys[] = {{win32::VK_M, THudControl::Journal},      {win32::VK_J, THudControl::Journal},
                               {win32::VK_Q, THudControl::Journal},      {win32::VK_T, THudControl::Army},
                               {win32::VK_I, THudControl::Army},         {win32::VK_G, THudControl::Army},
                               {win32::VK_SUBTRACT, THudControl::Minus}, {win32::VK_ADD, THudControl::Plus},
                               {win32::VK_ESCAPE, THudControl::Menu}};
// The screen's one key flag: set while a hot key holds its control pressed, so a second key held with it
// neither presses nor clicks another control.
bool KeyStamp = false;

} // namespace

// ---- Camera ----

void ClampMapCamera() {
    // A distance out of range also ends the zoom, which would otherwise push the camera past the
    // limit again on the next frame.
    TMapCamera& c = MapCamera;
    if (c.Distance > MapCameraFarthest || c.Distance < MapCameraNearest) {
        c.Distance = c.Distance > MapCameraFarthest ? MapCameraFarthest : MapCameraNearest;
        StopZoom();
        MapViewChanged = true;
    }
    if (c.Pitch > MapPitchHighest)
        c.Pitch = MapPitchHighest;
    if (c.Pitch < MapPitchLowest)
        c.Pitch = MapPitchLowest;
    // The target is a negated map position, so its range is negative too. On a map of 512 with a
    // keep-off of 20, X and Z stay between -492 and -20. TargetY is not limited.
    const float low = MapEdgeKeepOff - MapSizeUnits();
    for (float* v : {&c.TargetX, &c.TargetZ}) {
        if (*v >= -MapEdgeKeepOff)
            *v = -MapEdgeKeepOff;
        else if (*v <= low)
            *v = low;
    }
}

void ZoomMapCamera() {
    const int32_t w = MouseState.Wheel;
    if (w == 0)
        return;
    // At either limit, turning the wheel further is ignored, so no zoom starts that the clamp
    // would have to cancel.
    if ((MapCamera.Distance == MapCameraFarthest && w < 0) ||
        (MapCamera.Distance == MapCameraNearest && w > 0))
        return;
    // A positive wheel value brings the camera nearer: 120 takes 6 units off the distance.
    const float step = static_cast<float>(w) / 20.0f;
    // The product is not negative when the wheel goes on in the direction of the running zoom,
    // which is then lengthened. From 100 towards 94, a wheel of 120 gives -6 * -120 = 720, so the
    // target becomes 88 and the end moves back by 100 ms. A wheel of -120 gives -720 and starts a
    // new zoom from the current distance.
    if (MapZoom.Running && (MapZoom.Target - MapZoom.Start) * static_cast<float>(-w) >= 0) {
        MapZoom.Target -= step;
        MapZoom.EndTime += 100;
    } else {
        const int32_t now = MapInputNow();
        MapZoom.Running = true;
        MapZoom.Start = MapCamera.Distance;
        MapZoom.Target = MapCamera.Distance - step;
        MapZoom.StartTime = now;
        MapZoom.EndTime = now + 100;
    }
    if (MapZoom.Target != MapZoom.Start)
        LogCamera();
}

void AnimateMapCamera() {
    if (!MapZoom.Running)
        return;
    const int32_t now = MapInputNow();
    if (now >= MapZoom.EndTime) {
        // The zoom ends only on the call after the one that set the target distance. The last step
        // thus still counts as movement, and picking stays unsettled for it. The exact comparison
        // works because the distance was assigned from the target.
        const bool settled = MapCamera.Distance == MapZoom.Target;
        MapCamera.Distance = MapZoom.Target;
        if (settled)
            MapZoom.Running = false;
    } else {
        const int32_t span = MapZoom.EndTime - MapZoom.StartTime;
        const float t =
            span > 0 ? static_cast<float>(now - MapZoom.StartTime) / static_cast<float>(span) : 1.0f;
        // Straight interpolation: from 100 to 94, after 25 of 100 ms, the distance is 98.5.
        MapCamera.Distance = MapZoom.Start + (MapZoom.Target - MapZoom.Start) * t;
    }
    MapPickState = TMapPickState::Settling;
    ClampMapCamera();
}

// Leaves a pending click, a drag and MapPickRead alone. CarryOutMapClick relies on this: it calls
// this first and then takes the object from MapPickRead, not from the cleared MapHoverObject.
void ResetMapInput() {
    StopZoom();
    MapHoverObject = 0;
}

void StopMapCameraDrag() {
    MapDragState.Active = false;
    ClampMapCamera();
}

void UpdateMapSoundListener() {
    if (!SoundEnabled)
        return;
    const TMatrix4& m = MapInverseCameraView;
    // The listener sits at the camera, which in view space lies Distance along Y from the point
    // looked at; the inverse view matrix brings both points into the world.
    const TVector3 position = Vec3Transform(Vec3Make(0, MapCamera.Distance, 0), m);
    const TVector3 origin = Vec3Transform(Vec3Make(0, 0, 0), m);
    const TVector3 forward = Vec3Normalize(Vec3Sub(origin, position));
    const TVector3 vertical = Vec3Make(0, 1, 0);
    // Takes the part along forward out of the vertical, so that up stands at a right angle to the
    // view. For forward (0.6, -0.8, 0) this leaves (0.48, 0.36, 0), which normalizes to (0.8, 0.6,
    // 0).
    const TVector3 up = Vec3Normalize(Vec3Sub(vertical, Vec3Scale(forward, Vec3Dot(forward, vertical))));
    Sound_SetListener(position, forward, up);
}

TMapViewSaveState GetMapViewState() {
    TMapViewSaveState s;
    s.TargetX = MapCamera.TargetX;
    s.TargetY = MapCamera.TargetY;
    s.TargetZ = MapCamera.TargetZ;
    s.Distance = MapCamera.Distance;
    s.Yaw = MapCamera.Yaw;
    s.Pitch = MapCamera.Pitch;
    s.FieldOfView = MapCamera.FieldOfView;
    return s;
}

// A running zoom or drag holds start values of the previous view and would overwrite the restored
// one, so both are dropped. The values are taken as given, without applying the camera's limits.
void SetMapViewState(const TMapViewSaveState& s) {
    MapCamera.TargetX = s.TargetX;
    MapCamera.TargetY = s.TargetY;
    MapCamera.TargetZ = s.TargetZ;
    MapCamera.Distance = s.Distance;
    MapCamera.Yaw = s.Yaw;
    MapCamera.Pitch = s.Pitch;
    MapCamera.FieldOfView = s.FieldOfView;
    StopZoom();
    MapDragState.Active = false;
    MapViewChanged = true;
    MapPickState = TMapPickState::Settling;
}

// ---- Input object ----

bool MapMouseEnabled() {
    // Of the handlers here only the left button asks this; turning the camera and opening pop-ups
    // stay possible while the hero cannot be ordered.
    return HeroControlEnabled && !MapInputLocked;
}

bool HeroArmyWalks() {
    if (ArmyPathTrackers.empty())
        return false;
    // Reached only with a filled tracker table, since ArmyTracker needs an entry for the hero.
    const TPF_Tracker& t = ArmyTracker(PlayerArmyIndex);
    return t.KeyPointCount > 0 && !t.KeyPoints.empty();
}

void MapLeftMouseDown(TGUI_Object*) {
    if (!MapMouseEnabled())
        return;
    // While the hero walks, a click stops him and is not taken as a new order. If he is in a
    // building closed by an event he walks on, and the click is still used up. Building 0 counts
    // as open.
    if (HeroArmyWalks()) {
        const int32_t b = MapArmies.empty() ? 0 : MapArmy(PlayerArmyIndex).Building;
        if (!BuildingClosed(b))
            StopHeroArmy(false);
        return;
    }
    // The target is not known yet; CarryOutMapClick acts once the picking is valid.
    MapClickPending = TMapClick::Pending;
}

// Keeps the pointer and the angles at the start of the drag. MapDrag works out each new angle from
// these, so small movements add up without drift.
void BeginCameraDrag() {
    MapDragState.Active = true;
    MapPickState = TMapPickState::Settling;
    MapDragState.AnchorX = MouseState.X;
    MapDragState.AnchorY = MouseState.Y;
    MapDragState.StartYaw = MapCamera.Yaw;
    MapDragState.StartPitch = MapCamera.Pitch;
}

void MapRightMouseDown(TGUI_Object*) {
    // On an army or a named building the right button opens its pop-up at the pointer (GUI units).
    const int32_t id = MapHoverObject;
    if (id != 0 && !HeroArmyWalks()) {
        // Object numbers share one range: 1 to 2999 are buildings, and numbers above
        // MapPickArmyBase and below 9000 are armies, offset by that base.
        if (id > MapPickArmyBase && id < 9000) {
            ShowArmyInfo("MAP", MouseState.GuiX, MouseState.GuiY, id - MapPickArmyBase);
            return;
        }
        // The pop-up takes the building as a map object number: minus its index.
        if (id >= 1 && id < 3000 && BuildingNamedAndShown(id)) {
            ShowBuildingInfo("MAP", MouseState.GuiX, MouseState.GuiY, -id);
            return;
        }
    }
    BeginCameraDrag();
}

void EndCameraDrag(TGUI_Object*) {
    MapDragState.Active = false;
}

void MapDrag(TGUI_Object* sender) {
    if (MapDragState.Active) {
        // Both directions divide by the screen width, so the turn per pixel does not depend on the
        // aspect ratio. At a width of 1600, moving 400 pixels right lowers the yaw by 1 radian,
        // and moving 400 down raises the pitch by a quarter of pi.
        const float width = static_cast<float>(ScreenWidth > 0 ? ScreenWidth : 1);
        const float yaw =
            MapDragState.StartYaw - 4.0f * static_cast<float>(MouseState.X - MapDragState.AnchorX) / width;
        const float pitch =
            MapDragState.StartPitch +
            std::numbers::pi_v<float> * static_cast<float>(MouseState.Y - MapDragState.AnchorY) / width;
        const bool changed = yaw != MapCamera.Yaw || pitch != MapCamera.Pitch;
        MapCamera.Yaw = yaw;
        MapCamera.Pitch = pitch;
        if (changed) {
            MapPickState = TMapPickState::Settling;
            LogMapAction(CameraLogCode, MapCamera.Distance, MapCamera.Yaw, MapCamera.Pitch);
        }
    }
    // Runs with or without a drag: it handles the wheel and clamps the pitch just set, which may
    // lie beyond the limits.
    MapHover(sender);
}

void MapHover(TGUI_Object*) {
    ZoomMapCamera();
    ClampMapCamera();
}

// ---- Picking, cursor and click ----

void ReadMapPicking() {
    // Cleared before any return, so a failed reading leaves neither object nor ground from an
    // earlier frame. MapHoverObject is written only at the end and keeps its old value on an early
    // return.
    MapPickRead = {};
    CursorKind = TCursorKind::Normal;
    if (MapPickState != TMapPickState::Valid)
        return;
    const int32_t sw = ScreenWidth > 0 ? ScreenWidth : 1, sh = ScreenHeight > 0 ? ScreenHeight : 1;
    // Scales the pointer from screen pixels to texels: with 256 texels across a width of 1024,
    // pixel 512 reads texel 128.
    const int64_t px = static_cast<int64_t>(MouseState.X) * MapPickingTexels / sw;
    const int64_t py = static_cast<int64_t>(MouseState.Y) * MapPickingTexels / sh;
    if (px < 0 || py < 0 || px >= MapPickingTexels || py >= MapPickingTexels || MainRender == nullptr)
        return;
    const auto x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
    uint8_t index[16] = {};
    MainRender->Texture_ReadPixel(CpIndexReadback, x, y, index);
    // The number is stored low byte first: the bytes 0x39 and 0x05 give 1337.
    int32_t id = index[0] | (index[1] << 8);
    // A bridge counts as ground, so that pointing at it yields the spot on it rather than the
    // building.
    if (id >= 1 && id < 3000 && BuildingIsBridge(id))
        id = 0;
    if (id == 0) {
        uint8_t bytes[16] = {};
        MainRender->Texture_ReadPixel(CpXyzReadback, x, y, bytes);
        uint16_t words[4] = {};
        for (int k = 0; k < 4; ++k)
            words[k] = static_cast<uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        // The fourth word marks whether the texel holds a ground point at all; the other three are
        // coordinates, where 65535 stands for 1024 map units.
        if (words[3] > 0) {
            MapPickRead.HasGround = true;
            MapPickRead.Ground.X = static_cast<float>(words[0]) * 1024.0f / 65535.0f;
            MapPickRead.Ground.Y = static_cast<float>(words[1]) * 1024.0f / 65535.0f;
            MapPickRead.Ground.Z = static_cast<float>(words[2]) * 1024.0f / 65535.0f;
            TMapWorldPoint p = MapPickRead.Ground;
            // The copy is written back only if the test accepts it; a rejected point stays as read
            // and selects no covering building.
            if (IsInsideMapArea(p)) {
                MapPickRead.Ground = p;
                if (const TMapCell* cell = CellUnder(p.X, p.Z)) {
                    // Ground that belongs to a building selects the building, even where the
                    // pointer misses its model.
                    const int32_t cover = cell->CoverBuilding;
                    if (cover != 0 && !BuildingIsBridge(cover))
                        id = cover;
                }
            }
        }
    }
    if (id == 0 && MapPickRead.HasGround) {
        const TMapCell* cell = CellUnder(MapPickRead.Ground.X, MapPickRead.Ground.Z);
        // A path cost of 0 means the cell cannot be walked on, the same test by which
        // CarryOutMapClick refuses a ground goal.
        if (cell != nullptr && cell->PathCost == 0)
            CursorKind = TCursorKind::Blocked;
    }
    MapPickRead.Id = id;
    MapHoverObject = id;
}

void UpdateMapHoverCursor() {
    const int32_t id = MapPickRead.Id;
    if (id > MapPickArmyBase && id < 9000) {
        const int32_t a = id - MapPickArmyBase;
        if (ValidArmy(a))
            CursorKind =
                GetRelation(PlayerArmyIndex, a, false) < 0 ? TCursorKind::Hostile : TCursorKind::FriendlyArmy;
    } else if (id >= 1 && id < 3000 && BuildingNamedAndShown(id)) {
        // GetRelation takes a building as a negative number, an army as a positive one; a result
        // below 0 means hostile.
        CursorKind = GetRelation(PlayerArmyIndex, -id, false) < 0 ? TCursorKind::Hostile
                                                                  : TCursorKind::FriendlyBuilding;
    }
}

void CarryOutMapClick() {
    if (MapClickPending == TMapClick::None)
        return;
    ResetMapInput();
    // Returns with MapClickPending still set, so a click made while the camera moves is carried
    // out once the picking is valid.
    if (MapPickState != TMapPickState::Valid)
        return;
    // The old pursuit must end before HeroTargetArmy is cleared, as that number finds the relation
    // entry. A click that leads to no route drops the old target all the same.
    if (HeroTargetArmy > 0 && !RelationMatrix.empty() && ValidArmy(HeroTargetArmy))
        ArmyRelation(PlayerArmyIndex, HeroTargetArmy).Pursuing = 0;
    HeroTargetArmy = 0;
    HeroTargetBuilding = 0;

    const int32_t id = MapPickRead.Id;
    TMapWorldPoint goal;
    bool haveGoal = false, refused = false, objectGoal = false;
    int32_t building = 0;
    if (id > MapPickArmyBase && id < 9000 && ValidArmy(id - MapPickArmyBase)) {
        const TMapArmy& a = MapArmy(id - MapPickArmyBase);
        HeroTargetArmy = id - MapPickArmyBase;
        goal = {a.X, 0, a.Z};
        haveGoal = objectGoal = true;
    } else if (id >= 1 && id < 3000 && ValidBuilding(id)) {
        const TMapBuilding& b = MapBuildings[id];
        goal = {b.X, 0, b.Z};
        haveGoal = true;
        if (BuildingIsBridge(id)) {
            // A bridge is a place to walk to, not a target: without objectGoal its cell must be
            // passable like open ground.
            HeroTargetBuilding = 0;
        } else {
            HeroTargetBuilding = id;
            building = id;
            objectGoal = true;
            // A closed building stays recorded as the hero's target, but no route is planned to
            // it.
            refused = BuildingClosed(id);
        }
    } else if (MapPickRead.HasGround) {
        goal = MapPickRead.Ground;
        haveGoal = true;
    }
    if (haveGoal && !refused && IsInsideMapArea(goal)) {
        HeroTargetPoint = goal;
        HeroTargetCell.Column = static_cast<int16_t>(RoundCoordinate(goal.X));
        HeroTargetCell.Row = static_cast<int16_t>(RoundCoordinate(goal.Z));
        const bool standsInIt =
            building != 0 && !MapArmies.empty() && MapArmy(PlayerArmyIndex).Building == building;
        const TMapCell* cell = CellUnder(goal.X, goal.Z);
        // An army or building is a valid goal even on a cell that cannot be walked on; bare ground
        // needs a path cost other than 0. No route is planned to the building the hero already
        // stands in.
        if (!standsInIt && (objectGoal || (cell != nullptr && cell->PathCost != 0))) {
            if (PlanHeroRoute({HeroTargetCell, HeroTargetArmy})) {
                RestartHeroWalk();
                BuildArmyPath(HeroRoutePath, PlayerArmyIndex, ArmyRouteTemplateMesh);
            } else {
                HideArmyPath(HeroRoutePath);
            }
        }
    }
    MapClickPending = TMapClick::None;
}

// ---- Speed and pause ----

void SetGameSpeed(float factor) {
    if (factor < 0.5f)
        factor = 0.5f;
    if (factor > 4.0f)
        factor = 4.0f;
    MapSpeedFactor = factor;
    MapSpeedStep = RoundToInt64(80.0L / factor * 10000.0L);
    if (MapInterfacePanels.Speed != nullptr)
        MapInterfacePanels.Speed->SetText(NarrowToWide(FloatToText(factor, -1)));
}

void SetMapPause(bool paused) {
    MapPaused = paused;
    TMapInterfacePanels& p = MapInterfacePanels;
    // The sprites are looked up in the render of the panel's window, or in MainRender while there
    // is no window.
    T3D_Render* render = p.Window != nullptr ? p.Window->Render : MainRender;
    T3D_Sprite* shadow = render != nullptr ? render->Sprite_Get(p.PauseShadow) : nullptr;
    T3D_Sprite* sprite = render != nullptr ? render->Sprite_Get(p.PauseSprite) : nullptr;
    if (paused) {
        if (shadow != nullptr)
            shadow->SetPosition(0, 0);
        // Centred in the GUI space, where every overlay position lies.
        if (sprite != nullptr)
            sprite->SetPosition(
                static_cast<float>(RoundToInt64((static_cast<long double>(GuiWidth) - sprite->Width) / 2.0L)),
                0);
    } else {
        // The overlays are not hidden when play resumes but moved to Y -100.
        if (shadow != nullptr)
            shadow->SetPosition(0, -100);
        if (sprite != nullptr)
            sprite->SetPosition(0, -100);
    }
    // Go and Pause always get opposite ticks, so the two buttons agree with MapPaused however the
    // pause was set.
    if (p.Go != nullptr)
        p.Go->Ticked = !paused;
    if (p.Pause != nullptr)
        p.Pause->Ticked = paused;
}

// ---- Hot keys ----

void RunMapHotKeys() {
    if (MapInputLocked)
        return;
    // The first key down presses its control and sets the screen's flag; its release clicks it once.
    bool& stamp = KeyStamp;
    for (const THotKey& k : HotKeys) {
        TGUI_Object* control = HudControl(k.Control);
        if (control == nullptr)
            continue;
        const TKeyState& key = KeyStates[static_cast<size_t>(k.Key)];
        if (!stamp && key.Down != 0 && key.Blocked == 0)
            PressWidgetByKey(*control, stamp);
        else if (stamp && key.Released != 0)
            ReleaseWidgetByKey(*control, stamp);
    }
    // Space stands outside the table because it toggles its control through helpers of its own,
    // yet it shares the flag and so cannot start while another hot key is held.
    if (TGUI_Object* pause = HudControl(THudControl::Pause)) {
        const TKeyState& key = KeyStates[win32::VK_SPACE];
        if (!stamp && key.Down != 0 && key.Blocked == 0)
            ToggleWindowStamped(*pause, stamp);
        else if (stamp && key.Released != 0)
            StampWindowHidden(*pause, stamp);
    }
}

// The zoom's start and end times and its progress all use this clock, so they can be compared
// directly.
int32_t MapInputNow() {
    return static_cast<int32_t>(GetGameTime(true));
}

// Stays true for as long as Space is held with the flag clear, not just in the frame of the press.
bool SpaceWentDown() {
    return KeyStates[win32::VK_SPACE].Down != 0 && !KeyStamp;
}

void ClearMapHotKeyStamp() {
    KeyStamp = false;
}

// The camera's position and a pending click are not part of this reset.
void ResetMapCameraInput() {
    MapZoom = {};
    MapDragState = {};
    MapPickRead = {};
    ClearMapHotKeyStamp();
}
