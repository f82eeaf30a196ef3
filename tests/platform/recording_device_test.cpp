/*
 * Drives the recording Direct3D 9 device, which stands in for a real one and keeps a log of calls,
 * a list of faults and the bound state in a session. Each test makes calls through the ordinary
 * interfaces and then reads the session to see what was noted. Refused calls return an error code,
 * while misuse is added to the fault list, and some calls do one without the other. Faults stay in
 * the list until a test clears them, so a comparison with the whole list covers all calls since
 * the last clearing.
 */
#include "platform/d3d9/recording_device.h"
#include "tests/platform/depth_texture_cases.h"
#include "tests/support/heap_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace d3d9;

namespace {

// Gives each test a fresh session and a windowed device with a 64x32 back buffer and a depth
// surface. The sizes matter to tests that compare against the back buffer.
class RecordingDevice : public testing::Test {
protected:
    void SetUp() override {
        // The backend goes in before Direct3DCreate9, so that the objects made from here on report
        // to this session.
        Session = InstallRecordingBackend();
        D3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(D3D, nullptr);
        // Only the address serves, as a window handle that is not null; no window is opened.
        static int window;
        D3DPRESENT_PARAMETERS p;
        p.Windowed = 1;
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 32;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(
            D3D->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<win32::HWND>(&window), 0x44, &p, &Device),
            D3D_OK);
        // Kept for the tests that call Reset with the parameters the device was made with.
        Params = p;
        // Drops the lines written while the device was made, so that a test's log begins with its
        // own calls.
        Session->TakeLog();
    }
    void TearDown() override {
        // Released in the reverse order of creation, and before the backend they belong to is
        // removed.
        SafeRelease(Device);
        SafeRelease(D3D);
        UninstallRecordingBackend();
    }

    std::shared_ptr<RecordingSession> Session;
    IDirect3D9* D3D = nullptr;
    IDirect3DDevice9* Device = nullptr;
    D3DPRESENT_PARAMETERS Params;
};

TEST_F(RecordingDevice, InjectedFailureReturnsResultOnceAndClearsOutput) {
    Session->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    // A pointer that is not null and is never followed: finding null afterwards proves that the
    // failed call cleared it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(&Session);
    EXPECT_EQ(Device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    // The injected failure is used up by one call, so the same call now succeeds. The failed one
    // took no number either: this texture is the first.
    EXPECT_EQ(Device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    EXPECT_EQ(Session->TakeLog(), (std::vector<std::string>{
                                      "CreateTexture 16x16 1 0 A8R8G8B8 MANAGED -> D3DERR_OUTOFVIDEOMEMORY",
                                      "CreateTexture 16x16 1 0 A8R8G8B8 MANAGED -> Texture#1",
                                  }));
    texture->Release();
}

TEST_F(RecordingDevice, DepthTexturesAndTargetsWithoutStorage) {
    CheckDepthTexturesAndTargetsWithoutStorage(*Device, [&] { Device->SetDepthStencilSurface(nullptr); });
}

TEST_F(RecordingDevice, ReleaseTooManyIsAFaultNotACrash) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(Device->CreateVertexBuffer(112, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    // The count is already 0. The call can be made only because the session keeps the freed
    // object, and it adds a fault instead of touching released memory.
    buffer->Release();
    EXPECT_EQ(Session->Faults, std::vector<std::string>{"Release of freed VertexBuffer#1"});
}

// A freed object stays in the session for the fault reports, without its contents: a session that makes
// and frees the buffers and textures of many maps does not keep them all.
TEST_F(RecordingDevice, FreedObjectsGiveBackTheirContents) {
    // 8 MiB, which the texture below matches with 1024 x 2048 pixels of 4 bytes each, so one pair
    // of bounds fits all three kinds.
    constexpr UINT Size = 8u << 20;
    const std::vector<std::pair<const char*, std::function<IUnknown*()>>> makers = {
        {"vertex buffer",
         [this]() -> IUnknown* {
             IDirect3DVertexBuffer9* b = nullptr;
             EXPECT_EQ(Device->CreateVertexBuffer(Size, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
             return b;
         }},
        {"index buffer",
         [this]() -> IUnknown* {
             IDirect3DIndexBuffer9* b = nullptr;
             EXPECT_EQ(Device->CreateIndexBuffer(Size, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b, nullptr),
                       D3D_OK);
             return b;
         }},
        {"texture",
         [this]() -> IUnknown* {
             IDirect3DTexture9* t = nullptr;
             EXPECT_EQ(Device->CreateTexture(1024, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
                       D3D_OK);
             // Locking the level makes sure its memory is there when the heap is measured, even
             // for a texture that allocates its contents only when they are asked for.
             D3DLOCKED_RECT locked{};
             EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
             t->UnlockRect(0);
             return t;
         }},
    };
    for (const auto& [kind, make] : makers) {
        // Measured anew for each kind, so what an earlier object left behind does not count
        // against the next.
        const size_t before = LiveHeapBytes();
        IUnknown* object = make();
        ASSERT_NE(object, nullptr) << kind;
        EXPECT_GE(LiveHeapBytes(), before + Size) << kind << " holds its contents while it lives";
        EXPECT_EQ(object->Release(), 0u);
        // A mebibyte of slack, an eighth of the contents, leaves room for the small record that
        // remains of the freed object.
        EXPECT_LT(LiveHeapBytes(), before + Size / 8) << kind << " freed";
    }
    EXPECT_EQ(Session->Faults, std::vector<std::string>{});
}

TEST_F(RecordingDevice, ResetRefusedWhileDefaultPoolObjectsOrTargetReferencesLive) {
    // GetRenderTarget hands out a reference of its own, and that reference is what makes the first
    // Reset fail.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(Device->GetRenderTarget(0, &backBuffer), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);

    // The managed texture is alive too, but the fault names the back buffer alone.
    EXPECT_EQ(Device->Reset(&Params), D3DERR_INVALIDCALL);
    EXPECT_EQ(Session->Faults, std::vector<std::string>{"Reset while alive: BackBuffer"});
    Session->Faults.clear();
    backBuffer->Release();
    EXPECT_EQ(Device->Reset(&Params), D3D_OK) << "managed textures survive a reset";
    managed->Release();
}

TEST_F(RecordingDevice, LostDeviceReportsLostThenNotResetUntilReset) {
    // With 1, the first TestCooperativeLevel still reports the device lost and the second reports
    // that it can be reset. Present in between fails as lost, and only a successful Reset brings
    // the device back.
    Session->LoseDevice(1);
    EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Device->Reset(&Params), D3D_OK);
    EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);
}

// A draw whose pixel shader reads the texture it draws into is listed, whichever stage holds it; a stage
// the shader does not read ("S10" is not "S1") may keep it bound.
TEST_F(RecordingDevice, ADrawThatSamplesItsOwnTargetIsAFault) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(Device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    const char vertexCode[] = "void main() {}";
    ASSERT_EQ(Device->CreateVertexShader(vertexCode, sizeof vertexCode, &vs), D3D_OK);
    Device->SetVertexDeclaration(decl);
    Device->SetVertexShader(vs);
    // Fetched before the target changes, so that the back buffer can be set again at the end.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(Device->GetRenderTarget(0, &back), D3D_OK);
    Device->SetRenderTarget(0, surface);
    const uint16_t indices[] = {0, 1, 2};
    const float vertices[12] = {};
    struct Case {
        const char* Code;
        DWORD Stage;
        bool Fault;
    };
    // Stage is where the target is bound, and the code names the samplers it reads. In the second
    // case the target sits at stage 1 and the code reads S1 and S0, so the fault names stage 1; in
    // the last it sits at stage 3, which the code does not read.
    const Case cases[] = {
        {"void main() { outColor = texture(S0, vUv); }", 0, true},
        {"void main() { outColor = texture(S1, vUv) * texture(S0, vUv); }", 1, true},
        {"void main() { outColor = texture(S10, vUv); }", 1, false},
        {"void main() { outColor = texture(S0, vUv); }", 3, false},
    };
    Device->BeginScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(Device->CreatePixelShader(c.Code, sizeof(char) * (std::strlen(c.Code) + 1), &ps), D3D_OK);
        Device->SetPixelShader(ps);
        // Every stage is set in each round, so the target is never left bound where an earlier
        // case put it.
        for (DWORD stage = 0; stage < 16; ++stage)
            Device->SetTexture(stage, stage == c.Stage ? target : nullptr);
        // The draw succeeds even when it samples its own target: the misuse shows in the fault
        // list, not in the result.
        EXPECT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16,
                                                 vertices, 16),
                  D3D_OK);
        EXPECT_EQ(Session->Faults, c.Fault
                                       ? std::vector<std::string>{"DrawIndexedPrimitiveUP samples its render "
                                                                  "target Texture#1 at stage " +
                                                                  std::to_string(c.Stage)}
                                       : std::vector<std::string>{});
        Session->Faults.clear();
        Device->SetPixelShader(nullptr);
        ps->Release();
    }
    Device->EndScene();
    // The target is taken off the stages and replaced by the back buffer before its references are
    // given up.
    for (DWORD stage = 0; stage < 16; ++stage)
        Device->SetTexture(stage, nullptr);
    Device->SetRenderTarget(0, back);
    for (IUnknown* object : std::initializer_list<IUnknown*>{back, surface, target, vs, decl})
        object->Release();
}

TEST_F(RecordingDevice, UserPointerDrawUnbindsStreamAndIndices) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                          D3DDECL_END()};
    const char code[] = "void main() {}";
    // Sized for the draws below: 64 bytes are four vertices of 16, and the index buffer's 12 bytes
    // are six 16-bit indices, enough for two triangles.
    ASSERT_EQ(Device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(Device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    ASSERT_EQ(Device->CreateVertexShader(code, sizeof code, &vs), D3D_OK);
    ASSERT_EQ(Device->CreatePixelShader(code, sizeof code, &ps), D3D_OK);
    ASSERT_EQ(Device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    Device->SetStreamSource(0, vb, 0, 16);
    Device->SetIndices(ib);
    Device->SetVertexDeclaration(decl);
    Device->SetVertexShader(vs);
    Device->SetPixelShader(ps);

    // Everything the draw needs is bound; only BeginScene is missing, and the same call succeeds
    // after it.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "outside a scene";
    Device->BeginScene();
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    const uint16_t indices[] = {0, 1, 2};
    const float vertices[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(
        Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices, 16),
        D3D_OK);
    // Three vertices of 16 bytes are copied, 48 in all, which is the whole array of 12 floats.
    EXPECT_EQ(Session->Device()->LastUserVertices().size(), sizeof vertices);
    EXPECT_EQ(Session->Device()->BoundStream(0), nullptr);
    EXPECT_EQ(Session->Device()->BoundIndices(), nullptr);
    // The same draw worked before the user-pointer draw, which cleared stream 0 and the indices.
    // The caller must bind both again; the fault names the stream, which is checked first.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    Device->EndScene();
    EXPECT_EQ(Session->Faults, (std::vector<std::string>{"DrawIndexedPrimitive outside a scene",
                                                         "DrawIndexedPrimitive without stream 0"}));
    Session->Faults.clear();
    for (IUnknown* object : std::initializer_list<IUnknown*>{vb, ib, vs, ps, decl})
        object->Release();
    // No call unbound the declaration: giving up its last reference took it off the device, so no
    // stale pointer stays bound.
    EXPECT_EQ(Session->Device()->BoundDeclaration(), nullptr) << "a freed object is unbound";
}

// Sends one pixel the whole way round: written into a system-memory surface, uploaded to the
// render target, read back into a second surface and compared there.
TEST_F(RecordingDevice, RenderTargetDataReachesOffscreenSurface) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(Device->CreateTexture(4, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface9* upload = nullptr;
    IDirect3DSurface9* offscreen = nullptr;
    ASSERT_EQ(Device->CreateOffscreenPlainSurface(4, 2, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &upload, nullptr),
              D3D_OK);
    ASSERT_EQ(
        Device->CreateOffscreenPlainSurface(4, 2, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &offscreen, nullptr),
        D3D_OK);

    D3DLOCKED_RECT locked;
    ASSERT_EQ(upload->LockRect(&locked, nullptr, 0), D3D_OK);
    // Four pixels of 2 bytes make a row of 8 bytes without padding. Index 5 below is therefore one
    // row of four pixels plus one column.
    EXPECT_EQ(locked.Pitch, 8);
    static_cast<uint16_t*>(locked.pBits)[5] = 0xBEEF; // row 1, column 1
    EXPECT_EQ(upload->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    upload->UnlockRect();

    ASSERT_EQ(Device->UpdateSurface(upload, nullptr, level, nullptr), D3D_OK);
    ASSERT_EQ(Device->GetRenderTargetData(level, offscreen), D3D_OK);
    // Right and bottom lie outside the rectangle, so it covers the single pixel at column 1, row
    // 1. The locked pointer then starts at that pixel and needs no offset.
    const RECT pixel{1, 1, 2, 2};
    ASSERT_EQ(offscreen->LockRect(&locked, &pixel, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(locked.pBits), 0xBEEF);
    offscreen->UnlockRect();
    // The copy goes only from a render target to system memory; with the surfaces exchanged it is
    // refused.
    EXPECT_EQ(Device->GetRenderTargetData(offscreen, level), D3DERR_INVALIDCALL) << "wrong direction";

    for (IUnknown* object : std::initializer_list<IUnknown*>{level, target, upload, offscreen})
        object->Release();
}

// A scissor rectangle set for one target does not cut the clears and draws of the next: setting a first
// target resets it to the whole target, as the GL device does.
TEST_F(RecordingDevice, ANewTargetResetsTheScissorRectangleToTheWholeTarget) {
    IDirect3DSurface9* screen = nullptr;
    ASSERT_EQ(Device->GetRenderTarget(0, &screen), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(Device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    const RECT small{1, 1, 3, 3};
    RECT now{};
    // Goes to the small target and back to the screen, so the rectangle has to grow as well as
    // shrink. It is set to the small one again each round, because the change of target replaced
    // it.
    for (IDirect3DSurface9* surface : {level, screen}) {
        ASSERT_EQ(Device->SetScissorRect(&small), D3D_OK);
        ASSERT_EQ(Device->SetRenderTarget(0, surface), D3D_OK);
        Device->GetScissorRect(&now);
        // The whole target is 16x8 for the texture and 64x32 for the back buffer made in SetUp.
        const LONG width = surface == level ? 16 : 64, height = surface == level ? 8 : 32;
        EXPECT_EQ(now.left, 0);
        EXPECT_EQ(now.top, 0);
        EXPECT_EQ(now.right, width);
        EXPECT_EQ(now.bottom, height);
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{level, target, screen})
        object->Release();
}

} // namespace

namespace {

// With the log switched off, calls still check their arguments, change state and report faults; only
// the lines are left out. Switched on again, the lines come back in their usual form.
TEST_F(RecordingDevice, LoggingOffKeepsStateAndFaultsButWritesNoLines) {
    IDirect3DVertexBuffer9* kept = nullptr;
    IDirect3DVertexBuffer9* freed = nullptr;
    ASSERT_EQ(Device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &kept, nullptr), D3D_OK);
    ASSERT_EQ(Device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &freed, nullptr), D3D_OK);
    // The pointer is used again below on purpose, to have a call that is refused and reported.
    freed->Release();
    Session->TakeLog();

    Session->Logging = false;
    EXPECT_EQ(Device->SetStreamSource(0, kept, 0, 16), D3D_OK);
    EXPECT_EQ(Device->SetStreamSource(1, freed, 0, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
    // Indices, declaration and shaders are missing as well, but the scene is checked first and is
    // the one fault the draw adds.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    kept->AddRef();
    kept->Release();
    EXPECT_TRUE(Session->Log.empty());
    EXPECT_EQ(Session->Device()->BoundStream(0), kept);
    // The refused call left stream 1 as it was, with nothing bound.
    EXPECT_EQ(Session->Device()->BoundStream(1), nullptr);
    DWORD cull = 0;
    Device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(Session->Faults, (std::vector<std::string>{"SetStreamSource on freed VertexBuffer#2",
                                                         "DrawIndexedPrimitive outside a scene"}));
    Session->Faults.clear();

    Session->Logging = true;
    // The same calls as before, now with lines: a success shows no result, a refusal ends with its
    // error code, and a null buffer is written as NULL.
    Device->SetStreamSource(0, kept, 0, 16);
    Device->SetStreamSource(1, freed, 0, 16);
    Device->SetStreamSource(2, nullptr, 0, 0);
    EXPECT_EQ(Session->TakeLog(), (std::vector<std::string>{
                                      "SetStreamSource 0 VertexBuffer#1 0 16",
                                      "SetStreamSource 1 VertexBuffer#2 0 16 -> D3DERR_INVALIDCALL",
                                      "SetStreamSource 2 NULL 0 0",
                                  }));
    Session->Faults.clear();
    kept->Release();
}

// The front buffer of the recording device is its back buffer: copied into a system-memory A8R8G8B8
// surface, anything else is refused.
TEST_F(RecordingDevice, FrontBufferCopyNeedsASystemMemoryArgbSurface) {
    // Both surfaces are 64x64 while the back buffer is 64x32: the copy does not ask for equal
    // sizes. They differ from each other only in format, so the format alone explains the refusal
    // of the second.
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* wrongFormat = nullptr;
    ASSERT_EQ(Device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(
        Device->CreateOffscreenPlainSurface(64, 64, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &wrongFormat, nullptr),
        D3D_OK);
    EXPECT_EQ(Device->GetFrontBufferData(0, copy), D3D_OK);
    EXPECT_EQ(Device->GetFrontBufferData(0, wrongFormat), D3DERR_INVALIDCALL);
    // The first argument is the swap chain's index; the device has only chain 0, so even a fitting
    // surface is refused for 1.
    EXPECT_EQ(Device->GetFrontBufferData(1, copy), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device->GetFrontBufferData(0, nullptr), D3DERR_INVALIDCALL);
    copy->Release();
    wrongFormat->Release();
}

} // namespace
