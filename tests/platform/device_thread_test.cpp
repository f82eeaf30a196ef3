// The one-thread rule on the recording device: any call from a thread other than the device's is refused,
// with a message that names the call and the thread, and leaves the device as it was.
#include "platform/d3d9/recording_device.h"
#include "tests/platform/device_thread_checks.h"

#include <gtest/gtest.h>

namespace gltest {

namespace {

TEST(RecordingDeviceThread, ACallFromAnotherThreadIsRefusedAndNamed) {
    auto session = InstallRecordingBackend();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    static int window;
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = 1;
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 32;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<win32::HWND>(&window), 0x44, &p, &device),
              D3D_OK);
    ExpectRefusedOnAnotherThread(device);
    EXPECT_TRUE(session->Faults.empty()) << session->Faults.front();
    SafeRelease(device);
    SafeRelease(d3d);
    UninstallRecordingBackend();
}

} // namespace

} // namespace gltest
