// The story event window in the ARENA scene: the event scene, the backdrop, the speakers' figures and one
// frame's scene work.
#include "game/mapview/event_scene.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_scene.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/core/unit_types.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_screen.h"
#include "game/party/tent_window.h"
#include "game/shell/frame_tick.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shader_constants.h"
#include "render/shaders.h"

#include <algorithm>
#include <string>

int32_t EventScreenQuad = -1;
std::vector<TPersRenderAnimationData> EventSpeakerFigures;

namespace {

// The time the scene's shaders were last given, once given.
int32_t SceneTime = 0;
bool SceneTimeShown = false;

constexpr const char* Arena = "ARENA";
constexpr int32_t EventLayer = 73;
constexpr uint32_t ArenaTextureGroup = 64;
constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// The hard-point slots a talking figure shows: its back, its head and its helmet (no weapons, shield or
// horse).
constexpr TPersHardPointSlot ShownSlots[] = {SLOT_HP_BACK, SLOT_HEAD, SLOT_HP_HEAD};

TPersRenderAnimationData* Figure(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < EventSpeakerFigures.size()
               ? &EventSpeakerFigures[static_cast<size_t>(index)]
               : nullptr;
}

void ShowSceneMesh(T3D_Scene& scene, int32_t slot, bool shown) {
    if (slot >= 0)
        ShowArenaSceneMesh(scene.GetMesh(slot), shown);
}

// The figure's passes redrawn: depth passes, MAIN and PIPE invalidated, PIPE prepared and rendered once.
void MarkArenaChanged() {
    RefreshPasses = true;
    PreparePipe = true;
    RenderPipe = true;
}

// The personage a speaker is drawn from: the hero army's leader for a hero type it has, else the unit
// type's own record.
const TPersonage* SpeakerPersonage(int32_t unitType) {
    if (unitType < -UnitTypeMax || unitType > UnitTypeMax || unitType == 0)
        return nullptr;
    if (!MapArmies.empty() && PlayerArmyIndex >= 0 &&
        static_cast<size_t>(PlayerArmyIndex) < ArmyUnits.size()) {
        const TPersonage& leader = ArmyUnit(PlayerArmyIndex, 1);
        if (leader.Index == unitType)
            return &leader;
    }
    return &UnitTypes[unitType];
}

} // namespace

int32_t CreateEventBackdrop(int32_t layer) {
    EventScreenQuad = -1;
    if (MainRender == nullptr)
        return -1;
    T3D_Scene* arena = MainRender->Scene_Find(Arena);
    T3D_Scene* flat = MainRender->Scene_Find("2D");
    T3D_Mesh* quadMesh = MainRender->Mesh_Find("GUI_Quad_Mesh");
    const T3D_RenderPass* blur = flat != nullptr ? flat->FindPass("BLUR") : nullptr;
    if (arena == nullptr || quadMesh == nullptr || blur == nullptr || blur->Target < 0)
        return -1;
    const int32_t slot = arena->AddMesh(quadMesh->Index, "Event_Backdrop");
    T3D_SceneMesh& quad = *arena->GetMesh(slot);
    // Screen positions: the quad is never culled against the camera.
    quad.NoCulling = 1;
    quad.Visible = 1;
    quad.Layer = layer;
    quad.Textures.push_back(T3D_SceneMeshTexture{blur->Target, 0, 1, 1});
    quad.SetShader(ShadersPath + "Sprite_VS.bin", "MAIN", SHADER_VERTEX);
    quad.SetShader(ShadersPath + "Sprite_PS.bin", "MAIN", SHADER_PIXEL);
    namespace F = RenderStateField;
    quad.SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::None)});
    quad.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Point)}); // pixel for pixel
    quad.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Opaque)}); // opaque
    quad.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::One)});
    quad.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::Zero)});
    quad.SetState(StateMask{F::DepthTest}, StateValue{FieldValue(TDepthTest::LessEqual)});
    quad.SetState(StateMask{F::DepthWrite}, StateValue{FieldValue(TDepthWrite::Off)});
    EventScreenQuad = slot;
    return slot;
}

void LoadEventScene() {
    // This scene replaces the camp's.
    CampSceneLoaded = false;
    FreeBattleScene();
    EventScreenQuad = -1;
    SetArenaProjection(0, 0);
    const std::string path = ArenaScenePath("Event", MapTime);
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(1, ArenaTextureGroup);
    LoadSceneInfo(path);
    CreateEventBackdrop(EventLayer);
    CreateArenaGuiQuad(EventLayer);
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(0, 0);
    ReadSceneSettings(path);
    if (T3D_Scene* scene = ArenaScene()) {
        scene->EnablePass("CP_INDEX", false);
        scene->EnablePass("CP_DIRECT", false);
    }
    TSceneInfo& s = SceneInfo;
    s.FixCamera = 0;
    s.ZoomInput = 0;
    s.Angle_X = EventCameraAngleX;
    s.Angle_Y = EventCameraAngleY;
    s.Distance = EventCameraDistance;
    s.Target_pos = {EventCameraTargetX, EventCameraTargetY, EventCameraTargetZ};
    UpdateArenaCamera(true, true);
}

bool LoadSpeakerFigure(int32_t index, int32_t unitType) {
    if (index < 0 || ArenaScene() == nullptr)
        return false;
    if (static_cast<size_t>(index) >= EventSpeakerFigures.size())
        EventSpeakerFigures.resize(static_cast<size_t>(index) + 1);
    TPersRenderAnimationData& figure = EventSpeakerFigures[static_cast<size_t>(index)];
    ResetPersRenderAnimation(figure);
    const TPersonage* unit = SpeakerPersonage(unitType);
    if (unit == nullptr)
        return false;
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(1, ArenaTextureGroup);
    LoadPersonageModel("Event[" + std::to_string(index) + "]", unitType, figure, 0);
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(0, 0);
    if (figure.SceneMesh < 1)
        return false;
    InitPersRenderAnimation(Arena, *unit, figure);
    AttachPersEquipment(Arena, *unit, figure, 0, LoadEquipmentMesh);
    PlacePersModel(Arena, figure, 0.0f, 0.0f, SpeakerLoadDepth, 0.0f, 1.0f);
    figure.Prefix = "na_";
    // The dialogue's own generator: the campaign's and the battles' shared one is not touched.
    RandomizeDialogueSeed();
    const int32_t now = GetTimeMs(true);
    PlayPersAnimation(figure, "talk", now - DialogueRandom(100000), false);
    SetSpeakerFigureShown(index, false);
    MarkArenaChanged();
    return true;
}

void SetSpeakerFigureShown(int32_t index, bool shown) {
    TPersRenderAnimationData* figure = Figure(index);
    T3D_Scene* scene = ArenaScene();
    if (figure == nullptr || scene == nullptr || figure->SceneMesh < 1)
        return;
    ShowSceneMesh(*scene, figure->SceneMesh, shown);
    for (int32_t k = 0; k < PersSlotCount; ++k) {
        const bool listed =
            std::find(std::begin(ShownSlots), std::end(ShownSlots), k) != std::end(ShownSlots);
        ShowSceneMesh(*scene, figure->Slots[static_cast<size_t>(k)].SceneMesh, shown && listed);
    }
    MarkArenaChanged();
}

void PlaceSpeakerFigure(int32_t index, float lateral, float angle) {
    TPersRenderAnimationData* figure = Figure(index);
    if (figure == nullptr || figure->SceneMesh < 1)
        return;
    // The lateral position is the screen's x; the speakers stand SpeakerDepth into the scene.
    PlacePersModel(Arena, *figure, lateral, 0.0f, SpeakerDepth, angle, 1.0f);
    MarkArenaChanged();
}

void AnimateSpeakerFigure(int32_t index) {
    TPersRenderAnimationData* figure = Figure(index);
    if (figure != nullptr && figure->SceneMesh >= 1)
        UpdatePersAnimation(Arena, *figure, GetTimeMs(true), 0);
}

void FreeEventFigures() {
    for (TPersRenderAnimationData& figure : EventSpeakerFigures)
        if (figure.SceneMesh >= 1 || figure.MeshIndex >= 0)
            FreeArenaPersModel(figure);
    EventSpeakerFigures.clear();
}

void FreeEventScene() {
    FreeEventFigures();
    // The stage goes with the story: a battle that follows loads its arena over an empty scene (the battle
    // loading clears the scene only after the tent's).
    FreeBattleScene();
    SceneInfo.Objects.clear();
    EventScreenQuad = -1;
}

void PrepareEventArenaFrame() {
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr)
        return;
    const TSceneInfo& s = SceneInfo;
    // The scene's time follows the game clock where a shader of the scene reads it. Elsewhere it stays
    // where it stood: no picture depends on it, and a time new each frame would have the scene drawn
    // again each frame for nothing.
    if (!SceneTimeShown || EventSceneReadsTime())
        SceneTime = GetTimeMs(true);
    SceneTimeShown = true;
    scene->Constants.SetVector4(CONSTANT_VERTEX, 8, "_vView", s.CameraPos.x, s.CameraPos.y, s.CameraPos.z,
                                static_cast<float>(SceneTime) / 1000.0f, AllPasses);
    scene->UpdateAttachments();
    HandleArenaFrameFlags();
}

bool EventSceneReadsTime() {
    return std::any_of(SceneInfo.Objects.begin(), SceneInfo.Objects.end(), [](const TObjectInfo& o) {
        return o.Kind == OBJECT_GRASS || o.Kind == OBJECT_TREECOMA || o.Kind == OBJECT_WATER;
    });
}

void ResetEventScene() {
    SceneTime = 0;
    SceneTimeShown = false;
    EventSpeakerFigures.clear();
    EventScreenQuad = -1;
    SeedDialogueRandom(0);
}
