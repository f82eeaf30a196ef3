// arena_view <scene.kvs> [--out file.tga] [--size WxH] [--tags text] [--game-folder F]: sets up the arena
// scene as the game's start-up does, loads a scene description, shows and hides its tagged objects and
// writes one frame of it as a TGA picture.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "game/arena/battle_effects.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_database.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"
#include "platform/win32/window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Draws one picture of the arena from the command line and exits. The main function checks the
// options first, then brings up the system, the game folder, the window and the renderer, builds
// the arena scene, loads the description into SceneInfo and applies the tags. ShowFigure may then
// add a posed unit with an effect, so it needs the arena scene and MainRender to exist already.
// The frame is saved last, and the shared scene, content and render state is released before the
// window and the system. Window messages get the default handling.
win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

// Returns the exit status 2 for a bad command line, so that callers can return it directly;
// failures after the options are read give 1.
int Usage() {
    std::fprintf(
        stderr,
        "usage: arena_view <scene.kvs> [--out file.tga] [--size WxH] [--tags text] [--figure unit type] "
        "[--game-folder folder]\n");
    return 2;
}

} // namespace

// Loads the content tables and the effect library, then stands the sample unit type of that name in the
// middle of the arena with its default equipment, half-way from "stand" into "attack", under the first
// object of the first effect. False when no unit type has the name.
static bool ShowFigure(const std::string& name) {
    LoadContentDatabase(
        {.Language = 0, .LanguageKeys = true, .ItemModels = true, .Graphics = &RenderContentGraphics()});
    LoadBattleEffects();
    int32_t type = 0;
    // Type 0 doubles as "not found", so the search starts at 1 and stops at the first match: of
    // two types with the same name the lower index wins. Entries with Index 0 are skipped.
    for (int32_t t = 1; t <= UnitTypeMax && type == 0; ++t)
        if (UnitTypes[t].Index != 0 && LowerCaseText(UnitTypes[t].Name.Str()) == LowerCaseText(name))
            type = t;
    if (type == 0)
        return false;
    // A copy, so that equipping the figure leaves the shared unit type as it was.
    TPersonage unit = UnitTypes[type];
    for (int32_t slot = 0; slot < 3; ++slot)
        unit.Item[slot] = unit.DefaultItem[slot];
    // The reference below points into this container, so it is sized first and must not be resized
    // while the figure is in use.
    BattleUnitModels[0].resize(1);
    TPersRenderAnimationData& figure = BattleUnitModels[0][0];
    LoadPersonageModel("Figure", type, figure, 33);
    InitPersRenderAnimation("ARENA", unit, figure);
    AttachPersEquipment("ARENA", unit, figure, 33, LoadEquipmentMesh);
    PlayPersAnimation(figure, "stand", 0, true);
    PlayPersAnimation(figure, "attack", 1000, true);
    PlacePersModel("ARENA", figure, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // The time 1150 is 150 past the 1000 given for "attack", which catches the figure between the
    // two poses.
    UpdatePersAnimation("ARENA", figure, 1150, 0);
    // Stays -1 until a mesh is added, and the printed line then shows -1. Effects without objects
    // are passed over.
    int32_t effect = -1;
    for (size_t e = 0; e < EffectLibrary.size() && effect < 0; ++e)
        if (!EffectLibrary[e].Objects.empty()) {
            effect = AddEffectMesh(static_cast<int32_t>(e), 0, "Effect");
            if (T3D_SceneMesh* mesh = ArenaScene()->GetMesh(effect)) {
                ShowArenaSceneMesh(mesh, true);
                mesh->World = MainRender->Mesh_Get(mesh->Mesh)->World;
            }
        }
    RefreshPasses = PreparePipe = RenderPipe = true;
    std::printf("figure %s: prefix %s, weapon %d, scene mesh %d, effect mesh %d\n", name.c_str(),
                figure.Prefix.c_str(), figure.Slots[SLOT_HP_RIGHT].Item, figure.SceneMesh, effect);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string scene = argv[1];
    std::string out = "arena_view.tga";
    std::string tags;
    std::string folder;
    std::string unitName;
    int32_t width = 960, height = 540;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an option in last place is an error, whatever its name.
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--tags") {
            tags = value;
        } else if (arg == "--figure") {
            unitName = value;
        } else if (arg == "--game-folder") {
            folder = value;
        } else if (arg == "--size") {
            // For "1280x720" the x is at 4: the width is read from "1280" and the height from
            // "720". Both must lie in 16..4096, ends included.
            const size_t x = value.find('x');
            if (x == std::string::npos)
                return Usage();
            width = TextToInt(value.substr(0, x));
            height = TextToInt(value.substr(x + 1));
            if (width < 16 || height < 16 || width > 4096 || height > 4096)
                return Usage();
        } else {
            return Usage();
        }
    }
    // Checked before anything is started, so this exit has nothing to release.
    if (!IsFilePresent(scene)) {
        std::fprintf(stderr, "arena_view: no scene file %s\n", scene.c_str());
        return 1;
    }
    SystemStartup();
    UseGameFolder(folder.empty() ? ProgramFolder : folder);
    CreateMainWindow(width, height, WindowProc, false, "arena_view");
    if (!MainWindow) {
        std::fprintf(stderr, "arena_view: no window: %s\n", win32::WindowLayerError().c_str());
        return 1;
    }
    StartRender(MainWindow, width, height, false);

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(width, height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(scene);
    // Needs the loaded objects, and comes before the count of visible ones below.
    SetArenaObjectTags(tags);

    // An unknown unit type is only reported: the frame is still written without the figure.
    if (!unitName.empty() && !ShowFigure(unitName))
        std::fprintf(stderr, "arena_view: no unit type %s\n", unitName.c_str());

    int32_t shown = 0;
    for (const TObjectInfo& o : SceneInfo.Objects)
        shown += o.Visible ? 1 : 0;
    std::printf("%s: %d objects (%d shown), hex grid %d, sun (%.0f, %.0f, %.0f)\n", scene.c_str(),
                static_cast<int>(SceneInfo.Objects.size()), shown, SceneInfo.HexFieldObject,
                SceneInfo.SunPosition.x, SceneInfo.SunPosition.y, SceneInfo.SunPosition.z);
    const bool written = SaveArenaFrame(out);
    if (written)
        std::printf("wrote %s (%dx%d)\n", out.c_str(), width, height);
    else
        std::fprintf(stderr, "arena_view: %s not written\n", out.c_str());

    // The scene, the effects and the content tables go while MainRender still exists.
    FreeBattleScene();
    ResetBattleEffects();
    ReleaseContentTables();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    ResetMainWindowModule();
    SystemShutdown();
    // A written picture is not enough for status 0: an entry in ErrorLog also makes it 1.
    return written && ErrorLog.empty() ? 0 : 1;
}
