// The one-thread rule: both device back ends refuse any call from a thread other than the device's, with
// a message that names the call and the thread, and leave the device as it was.
#include "platform/d3d9/device_thread.h"
#include "platform/d3d9/recording_device.h"
#include "tests/platform/gl_device_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gltest {

namespace {

std::mutex messagesLock;
std::vector<std::string> messages;

void CollectMessage(const std::string& message) {
    std::lock_guard lock(messagesLock);
    messages.push_back(message);
}

struct ForeignCall {
    const char* Name;
    std::function<HRESULT()> Call;
};

// Runs each call on a thread named "stray loader" and checks that it was refused and reported by name;
// then the same calls work on the device's own thread.
void ExpectRefusedOnAnotherThread(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    IDirect3DTexture9* made = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(1));
    D3DLOCKED_RECT locked{};
    void* bytes = nullptr;
    const uint16_t indices[3] = {0, 1, 2};
    const float corners[3 * 7] = {};
    const std::vector<ForeignCall> calls = {
        {"CreateTexture",
         [&] { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr); }},
        {"SetRenderState", [&] { return device->SetRenderState(D3DRS_ZENABLE, 0); }},
        {"SetTexture", [&] { return device->SetTexture(0, texture); }},
        {"Clear", [&] { return device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
        {"BeginScene", [&] { return device->BeginScene(); }},
        {"DrawIndexedPrimitiveUP",
         [&] {
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16,
                                                   corners, 28);
         }},
        {"LockRect", [&] { return texture->LockRect(0, &locked, nullptr, 0); }},
        {"Lock", [&] { return vertices->Lock(0, 0, &bytes, 0); }},
        {"Present", [&] { return device->Present(nullptr, nullptr, nullptr, nullptr); }},
        {"Release", [&] { return texture->Release() == 0 ? D3DERR_INVALIDCALL : D3D_OK; }},
    };
    const DeviceThreadFaultProc previous = SetDeviceThreadFaultProc(CollectMessage);
    messages.clear();
    std::vector<HRESULT> results;
    std::thread stray([&] {
        NameCurrentThread("stray loader");
        for (const ForeignCall& call : calls)
            results.push_back(call.Call());
    });
    stray.join();
    SetDeviceThreadFaultProc(previous);

    ASSERT_EQ(results.size(), calls.size());
    ASSERT_EQ(messages.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].Name);
        if (std::string(calls[i].Name) != "Release") {
            EXPECT_EQ(results[i], D3DERR_INVALIDCALL);
        }
        EXPECT_NE(messages[i].find(std::string("Device call ") + calls[i].Name + " refused"),
                  std::string::npos)
            << messages[i];
        EXPECT_NE(messages[i].find("'stray loader'"), std::string::npos) << messages[i];
    }
    EXPECT_EQ(made, nullptr) << "a refused creation leaves no object in its output";
    // Nothing happened: the texture still lives and is not locked.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(vertices->Release(), 0u);
}

TEST_F(GLDeviceTest, ACallFromAnotherThreadIsRefusedAndNamed) {
    ExpectRefusedOnAnotherThread(Device);
}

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
