#include "bench/bench_window.h"

#include "engine/system.h"

#include <cstdlib>
#include <filesystem>

win32::LRESULT BenchWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                               win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

std::string BenchRunFolder() {
    if (const char* folder = std::getenv("VELMORA_RUN_FOLDER"))
        return std::string(folder) + "/";
    const std::filesystem::path program = ProgramFolder.empty()
                                              ? std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                              : std::filesystem::path(ProgramFolder);
    return (program / ".." / "run").lexically_normal().string() + "/";
}
