// arena_view <scene.kvs> [--out file.tga] [--size WxH] [--tags text] [--game-folder F]: sets up the arena
// scene as the game's start-up does, loads a scene description, shows and hides its tagged objects and
// writes one frame of it as a TGA picture.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "platform/win32/window.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

int Usage() {
    std::fprintf(stderr, "usage: arena_view <scene.kvs> [--out file.tga] [--size WxH] [--tags text] "
                         "[--game-folder folder]\n");
    return 2;
}

void SetGameFolder(const std::string& folder) {
    GamePath = folder;
    if (!GamePath.empty() && GamePath.back() != '/' && GamePath.back() != '\\')
        GamePath += "/";
    LandscapePath = GamePath + "Landscape\\";
    LandscapeShadersPath = LandscapePath + "Shaders\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    InterfacePath = GamePath + "Interface\\";
    ShadersPath = InterfacePath + "Shaders\\";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string scene = argv[1];
    std::string out = "arena_view.tga";
    std::string tags;
    std::string folder;
    int32_t width = 960, height = 540;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--tags") {
            tags = value;
        } else if (arg == "--game-folder") {
            folder = value;
        } else if (arg == "--size") {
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
    if (!IsFilePresent(scene)) {
        std::fprintf(stderr, "arena_view: no scene file %s\n", scene.c_str());
        return 1;
    }
    SystemStartup();
    SetGameFolder(folder.empty() ? ProgramFolder : folder);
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
    SetArenaObjectTags(tags);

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

    for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
        RemoveSceneObject(static_cast<int32_t>(i));
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    ResetMainWindowModule();
    SystemShutdown();
    return written && ErrorLog.empty() ? 0 : 1;
}
