// Fuzz target of window description reading: the bytes are a description file; loading, arranging and
// drawing it never read or write outside the element tables, whatever the lines say. Pictures, fonts
// and shaders it names do not exist, so image items fall back to sprite elements.
#include "engine/system.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

T3D_Render* FuzzRender() {
    static T3D_Render* render = [] {
        static std::shared_ptr<d3d9::RecordingSession> session = d3d9::InstallRecordingBackend();
        T3D_Render* r = T3D_Render::Create();
        static int window;
        r->InitDevice(reinterpret_cast<win32::HWND>(&window), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
        return r;
    }();
    return render;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    T3D_Render* render = FuzzRender();
    const std::string path = fuzz::WriteScratch("description.ini", data, size);
    try {
        TGUI_GraphicWindow window(render, "Fuzz");
        window.Scene = 0;
        window.SetVariable("Fonts\\", "Fonts_China\\");
        window.LoadFromFile(path, "GUI", "");
        TGUI_Object own(render);
        window.AddObject(&own, "list", pmByDescription);
        window.Arrange();
        window.SetVariableInt("list.x", 5, true);
        window.MoveTo(10, 20);
        if (!window.Children.empty())
            window.SendToBack(window.Children.back());
        window.Draw();
        window.RemoveObject(&own);
        window.Arrange();
        (void)window.GetValue("list.x");
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
