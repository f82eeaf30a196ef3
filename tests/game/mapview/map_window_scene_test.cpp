// The map window's interface goes into the "MAP" scene when the map opens, however the map was reached:
// a saved game loaded from the main menu opens the map with no story before it to hand the scene back.
#include "game/mapview/map_screen.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <gtest/gtest.h>

namespace {

TEST(MapWindowScene, TheMapOpenedStraightFromALoadDrawsItsInterfaceIntoTheMapScene) {
    BindMainThreadJobs();
    ResetRenderDeviceModule();
    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    static int handle;
    render->InitDevice(reinterpret_cast<win32::HWND>(&handle), 320, 200, false, 1, 0, d3d9::D3DFMT_D24S8);
    MainRender = render;
    const int32_t menus = render->Scene_Add("2D");
    const int32_t map = render->Scene_Add("MAP");
    ASSERT_NE(menus, map);
    {
        TGUI_GraphicWindow window(render, WindowNames::Map);
        // Made with the menus' scene, as every window is.
        window.Scene = menus;
        TGUI_GraphicWindow* const saved = MapWindow;
        MapWindow = &window;
        MapWindowProc(GUI_STATE_OPEN, &window);
        EXPECT_EQ(window.Scene, map) << "the HUD would be drawn into a scene the map does not show";
        MapWindow = saved;
    }
    MainRender = nullptr;
    render->Destroy();
    d3d9::UninstallRecordingBackend();
}

// Quitting the game destroys the map window: the frame step frees it after its handler, so the screen's
// own pointer lets go of it there; a menu left over the map that asks for it later reaches nothing, and
// shutdown does not free it a second time.
TEST(MapWindowScene, TheDestroyedMapWindowIsNoLongerTheScreensWindow) {
    auto* window = new TGUI_GraphicWindow(nullptr, WindowNames::Map);
    window->Handler = MapWindowProc;
    TGUI_GraphicWindow* const saved = MapWindow;
    MapWindow = window;
    MapWindowProc(GUI_STATE_DESTROY, window);
    EXPECT_EQ(MapWindow, nullptr);
    DestroyMapWindow(); // nothing left to free
    delete window;
    MapWindow = saved;
}

} // namespace
