// The one-thread rule's check, shared by both device back ends' tests: calls from a thread other than the
// device's are refused with a message that names the call and the thread, and leave the device as it was.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gltest {

using namespace d3d9;

inline std::mutex messagesLock;
inline std::vector<std::string> messages;

inline void CollectMessage(const std::string& message) {
    std::lock_guard lock(messagesLock);
    messages.push_back(message);
}

struct ForeignCall {
    const char* Name;
    std::function<HRESULT()> Call;
};

// Runs each call on a thread named "stray loader" and checks that it was refused and reported by name;
// then the same calls work on the device's own thread.
inline void ExpectRefusedOnAnotherThread(IDirect3DDevice9* device) {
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

} // namespace gltest
