#include "tests/support/gl_window_fixture.h"

#include "engine/main_window.h"
#include "engine/system.h"
#include "render/d3d_check.h"
#include "render/render_device.h"

using namespace d3d9;

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

void GlWindowTest::SetUp() {
    ResetSystemModule();
    ResetD3DCheck();
    ResetRenderDeviceModule();
    ResetMainWindowModule();
    const char* title = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    CreateMainWindow(Width, Height, WindowProc, false, title);
    ASSERT_NE(MainWindow, nullptr);
}

void GlWindowTest::TearDown() {
    ResetMainWindowModule();
    ResetD3DCheck();
    ResetSystemModule();
}

void GlRenderTest::SetUp() {
    GlWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    Render = T3D_Render::Create();
    Render->InitDevice(MainWindow, Width, Height, false, 0, 0, D3DFMT_D24S8);
}

void GlRenderTest::TearDown() {
    if (Render)
        Render->Destroy();
    GlWindowTest::TearDown();
}
