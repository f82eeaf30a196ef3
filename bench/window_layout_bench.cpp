// Window descriptions: loading a 300-element description (150 buttons whose images are 150 pictures by
// reference, one texture file), and arranging it, where every element's position depends on the one
// before it.
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "tools/writers/image_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Each pair is one picture and one button, so 150 pairs make the 300 elements.
constexpr int Pairs = 150;

// Builds the files, the backend and the renderer in its constructor and takes them down in its
// destructor, so both benchmarks start alike and neither times this work.
struct Setup {
    std::filesystem::path Folder;
    std::shared_ptr<d3d9::RecordingSession> Session;
    T3D_Render* Render = nullptr;

    Setup() {
        Folder = std::filesystem::temp_directory_path() / "velmora_layout_bench";
        std::filesystem::create_directories(Folder);
        TgaFixture tga;
        tga.Width = 64;
        tga.Height = 32;
        tga.Pixels.assign(64 * 32 * 4, 0x80);
        std::ofstream(Folder / "Pic.tga", std::ios::binary) << WriteTga(tga);
        std::string text = "[Bench]\nmain: window\n";
        for (int i = 0; i < Pairs; ++i) {
            const std::string n = std::to_string(i);
            // Button 0 is placed from the window "main" and button i from button i - 1, so the
            // last position needs all those before it.
            const std::string previous = i == 0 ? "main" : "b" + std::to_string(i - 1);
            text += "p" + n + ": sprite\np" + n + ".file = Pic.tga\n";
            // The button's three images are the name of the picture element above, not a file
            // name, so loading has to resolve references.
            text += "b" + n + ": button\nb" + n + ".file = p" + n + ", p" + n + ", p" + n + "\n";
            // On the 1500 wide screen, a previous element 64 wide gives a step of (1500 - 64) /
            // 300, a little under 5.
            text += "b" + n + ".x = " + previous + ".x + (screen.width - " + previous + ".width) / 300\n";
            text += "b" + n + ".y = " + previous + ".y + b" + n + ".height / 4 + gap\n";
        }
        // The gap comes after all the lines that use it, so their value cannot be settled while
        // reading from top to bottom.
        text += "layout.gap = 2\n";
        std::ofstream(Folder / "Bench.ini", std::ios::binary) << text;
        win32::SetSleepWaits(false);
        Session = d3d9::InstallRecordingBackend();
        Render = T3D_Render::Create();
        static int window;
        Render->InitDevice(reinterpret_cast<win32::HWND>(&window), 1500, 1050, false, 1, 0,
                           d3d9::D3DFMT_D24S8);
    }
    ~Setup() {
        // The renderer is destroyed first, while the backend is still installed, and the files are
        // removed last.
        Render->Destroy();
        d3d9::UninstallRecordingBackend();
        std::filesystem::remove_all(Folder);
    }
};

void LoadDescription300(benchmark::State& state) {
    // Declared before the window, so the window is destroyed first, while the renderer it was
    // given still exists.
    Setup setup;
    TGUI_GraphicWindow window(setup.Render, "Bench");
    const std::string path = (setup.Folder / "Bench.ini").string();
    for (auto _ : state) {
        window.LoadFromFile(path, "GUI", "");
        benchmark::DoNotOptimize(window.Children.data());
    }
    state.counters["elements"] = static_cast<double>(window.Children.size() + window.SpriteElements.size());
}

void ArrangeDescription300(benchmark::State& state) {
    Setup setup;
    TGUI_GraphicWindow window(setup.Render, "Bench");
    window.LoadFromFile((setup.Folder / "Bench.ini").string(), "GUI", "");
    // Replaces the 2 from the file before timing starts; the loop then measures Arrange alone,
    // without reading or parsing.
    window.SetVariableInt("gap", 3, true);
    for (auto _ : state) {
        window.Arrange();
        benchmark::DoNotOptimize(window.Children.back()->Y);
    }
}

} // namespace

BENCHMARK(LoadDescription300)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrangeDescription300)->Unit(benchmark::kMillisecond);
