/*
 * Drives the army figures on the "MAP" scene and brings the camera to the hero. The figure
 * functions look their army up in MapArmyRenders by a bounds-checked number; for an unknown number
 * the queries answer false or None and the commands do nothing. The animation is kept as a name in
 * that record, which ArmyFigureAnimation translates back into the enum. The pass functions look
 * the scene up anew on each call and do nothing without a renderer or scene.
 */
#include "game/mapview/map_army_figures.h"

#include "engine/game_clock.h"
#include "game/arena/arena_models.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/event_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_picking.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/story_list_limits.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/party/army_panel.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"

#include <string_view>

namespace {

constexpr std::string_view SceneName = "MAP";

// The pointer leads into MapArmyRenders itself, so callers change the shared record, not a copy.
TMapArmyGameRender* Figure(int32_t army) {
    if (army < 0 || static_cast<size_t>(army) >= MapArmyRenders.size())
        return nullptr;
    return &MapArmyRenders[static_cast<size_t>(army)];
}

T3D_Scene* MapSceneOrNull() {
    return MainRender != nullptr ? MainRender->Scene_Find(SceneName) : nullptr;
}

} // namespace

bool ArmyModelRefreshDue(int32_t army) {
    const TMapArmyGameRender* r = Figure(army);
    return r != nullptr && r->UpdatePending != 0;
}

bool ArmyModelLoaded(int32_t army) {
    const TMapArmyGameRender* r = Figure(army);
    return r != nullptr && r->Anim.SceneMesh >= 1;
}

bool ArmyModelShown(int32_t army) {
    const TMapArmyGameRender* r = Figure(army);
    return r != nullptr && r->Visible != 0;
}

void PlaceArmyFigure(int32_t army, float facing) {
    TMapArmyGameRender* r = Figure(army);
    // Figure has only checked the render table; the army table is a separate one and needs its own
    // bound.
    if (r == nullptr || static_cast<size_t>(army) >= MapArmies.size())
        return;
    const TMapArmy& a = MapArmies[static_cast<size_t>(army)];
    PlacePersModel(SceneName, r->Anim, a.X, a.Y, a.Z, facing, MapModelScales.Army);
}

TArmyAnimation ArmyFigureAnimation(int32_t army) {
    const TMapArmyGameRender* r = Figure(army);
    if (r == nullptr)
        return TArmyAnimation::None;
    return r->AnimationName == "walk"    ? TArmyAnimation::Walk
           : r->AnimationName == "relax" ? TArmyAnimation::Relax
                                         : TArmyAnimation::None;
}

// None does not stop a figure: the request is dropped and the current animation stays. Asking for
// the animation already playing is not filtered out, so it is started again from the present game
// time.
void PlayArmyFigureAnimation(int32_t army, TArmyAnimation animation) {
    TMapArmyGameRender* r = Figure(army);
    if (r == nullptr || animation == TArmyAnimation::None)
        return;
    r->AnimationName = animation == TArmyAnimation::Walk ? "walk" : "relax";
    PlayPersAnimation(r->Anim, r->AnimationName, static_cast<int32_t>(GetGameTime(true)), false);
}

void AdvanceArmyFigureAnimation(int32_t army, int32_t time) {
    TMapArmyGameRender* r = Figure(army);
    if (r != nullptr && r->Anim.SceneMesh >= 1)
        UpdatePersAnimation(SceneName, r->Anim, time, 0);
}

void RenderMapMainPass() {
    if (T3D_Scene* scene = MapSceneOrNull())
        scene->RenderPassByName("MAIN");
}

void UpdateMapAttachments() {
    if (T3D_Scene* scene = MapSceneOrNull())
        scene->UpdateAttachments();
}

void PrepareMapPipePass() {
    if (T3D_Scene* scene = MapSceneOrNull())
        if (T3D_RenderPass* pipe = scene->FindPass("PIPE"))
            pipe->Prepare();
}

// The camera target holds negated map coordinates, so a hero at X 100 gives TargetX -100.
// ClampMapCamera must follow the assignment: near the map's edge it pulls the target inward, and
// the hero is then not exactly in the centre. ResetMapInput ends a running zoom, which would
// otherwise go on changing the distance.
void FocusMapOnHero() {
    if (MapArmies.empty())
        return;
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    MapCamera.TargetX = -hero.X;
    MapCamera.TargetY = -hero.Y;
    MapCamera.TargetZ = -hero.Z;
    ClampMapCamera();
    MapViewChanged = true;
    SetCurrentBuilding(hero.Building);
    HeroTargetBuilding = hero.Building;
    ResetMapInput();
    StopHeroArmy(false);
    BuildNamePlates();
}
