/*
 * Drives T3D_Render against a recording Direct3D 9 back end that writes each call as a line of
 * text and can be told to refuse calls or lose the device. Most expectations are therefore lists
 * of log lines, which fix both the calls made and their order. The tests go from creation and the
 * capability probe to the device, its vertex declarations, recovery after a loss and the render
 * state cache. The back end has to be installed before a renderer is created, and taking the log
 * empties it, so tests take it to drop earlier calls before the step they examine.
 */
#include "render/render_device.h"

#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace d3d9;

namespace {

// The renderer's sleeps so far: how many, and the milliseconds asked.
std::pair<uint64_t, uint64_t> Slept() {
    const win32::TSleepTally tally = win32::SleepTally();
    return {tally.Count, tally.Milliseconds};
}

// The address of a static gives a handle that is not null and is the same on each call, so a test
// can compare it with the one found in the present parameters.
win32::HWND FakeWindow() {
    static int window;
    return reinterpret_cast<win32::HWND>(&window);
}

// Installs a fresh recording session per test and destroys the renderer that a test left in
// Render. A test that calls Destroy itself must set Render back to null, or TearDown would destroy
// it a second time.
class RenderDevice : public testing::Test {
protected:
    void SetUp() override {
        win32::ResetSleep();
        // Sleeps are counted but not waited out, so the lost-device tests can check the waiting
        // time and still run at once.
        win32::SetSleepWaits(false);
        Session = InstallRecordingBackend();
    }
    void TearDown() override {
        if (Render)
            Render->Destroy();
        // Checked after Destroy, so that a wrong release during destruction counts as well.
        EXPECT_EQ(Session->Faults, std::vector<std::string>{});
        UninstallRecordingBackend();
        ResetD3DCheck();
        ResetSystemModule();
    }

    T3D_Render* CreateWithDevice(int32_t multiSample = 0) {
        Render = T3D_Render::Create();
        Render->InitDevice(FakeWindow(), 800, 600, false, 1, multiSample, D3DFMT_D24S8);
        // Drops the lines of the creation, so that a test's first TakeLog holds only what the test
        // itself caused.
        Session->TakeLog();
        return Render;
    }

    std::shared_ptr<RecordingSession> Session;
    // Stays null until a test stores a renderer here; when Create halts nothing is stored and
    // TearDown has nothing to destroy.
    T3D_Render* Render = nullptr;
};

// ---- Creation and the capability probe ----

TEST_F(RenderDevice, CreateReadsDesktopModeAndCapabilitiesWithoutDevice) {
    Session->DisplayMode = D3DDISPLAYMODE{1600, 900, 60, D3DFMT_X8R8G8B8};
    Session->Caps.MaxAnisotropy = 8;
    // Pairs of sample type and quality. The probe should settle on the highest accepted type, 4,
    // and report that type's quality of 5, not the 3 that belongs to type 2.
    Session->MultiSampleTypes = {{2, 3}, {4, 5}};
    Render = T3D_Render::Create();
    EXPECT_EQ(Render->Width, 1600);
    EXPECT_EQ(Render->Height, 900);
    EXPECT_EQ(Render->MaxAnisotropy, 8u);
    EXPECT_EQ(Render->MaxMultiSample, 4);
    EXPECT_EQ(Render->MultiSampleQuality, 5u);
    EXPECT_EQ(Render->Device, nullptr);
    EXPECT_EQ(Session->Log.front(), "Direct3DCreate9 2147483680 -> Direct3D#1");
    // The probe walks down from 16 and stops at the first accepted type.
    auto probes = Session->LogLinesStartingWith("CheckDeviceMultiSampleType");
    // From 16 down to 4 makes 13 questions; type 2 is accepted as well but is never asked about.
    ASSERT_EQ(probes.size(), 13u);
    EXPECT_EQ(probes.front(), "CheckDeviceMultiSampleType 0 1 X8R8G8B8 1 16 -> D3DERR_NOTAVAILABLE");
    EXPECT_EQ(probes.back(), "CheckDeviceMultiSampleType 0 1 X8R8G8B8 1 4");
}

// Type 1 is Direct3D's non-maskable type and the last one the walk reaches. It counts as a result
// like the others, together with its quality.
TEST_F(RenderDevice, ProbeStopsAtNonMaskableType) {
    Session->MultiSampleTypes = {{1, 7}};
    Render = T3D_Render::Create();
    EXPECT_EQ(Render->MaxMultiSample, 1);
    EXPECT_EQ(Render->MultiSampleQuality, 7u);
}

// Asking 16 down to 1 makes 16 questions. Type 0 means no multisampling, so it is the answer when
// nothing is accepted and needs no question of its own.
TEST_F(RenderDevice, ProbeWithNothingAcceptedGivesZeroAndNeverAsksBelowOne) {
    Session->MultiSampleTypes = {};
    Render = T3D_Render::Create();
    EXPECT_EQ(Render->MaxMultiSample, 0);
    EXPECT_EQ(Render->MultiSampleQuality, 0u);
    auto probes = Session->LogLinesStartingWith("CheckDeviceMultiSampleType");
    ASSERT_EQ(probes.size(), 16u);
    EXPECT_EQ(probes.back(), "CheckDeviceMultiSampleType 0 1 X8R8G8B8 1 1 -> D3DERR_NOTAVAILABLE");
}

TEST_F(RenderDevice, CreateUsesTheChosenAdapter) {
    Session->AdapterDescriptions = {"First", "Second"};
    // The adapter is chosen before Create, because Create already reads the desktop mode from it.
    // InitDevice must then create the device on the same adapter.
    T3D_Render::SetAdapter(1);
    Render = T3D_Render::Create();
    EXPECT_EQ(Session->LogLinesStartingWith("GetAdapterDisplayMode"),
              std::vector<std::string>{"GetAdapterDisplayMode 1"});
    Render->InitDevice(FakeWindow(), 640, 480, false, 1, 0, D3DFMT_D24S8);
    EXPECT_EQ(Session->LogLinesStartingWith("CreateDevice 1 ").size(), 1u);
}

// An adapter the machine does not have (an options file from a machine with two) gives way to the first:
// the probe and the device take adapter 0, and the game starts.
TEST_F(RenderDevice, AnAdapterTheMachineLacksGivesWayToTheFirst) {
    // With a single adapter the only valid index is 0, so 1 is the first one past the end; -1
    // covers negative values and 7 one far outside.
    for (const int32_t chosen : {1, -1, 7}) {
        SCOPED_TRACE(chosen);
        Session->AdapterDescriptions = {"Only"};
        // Cleared in each round, since the expectations below count the lines of one renderer
        // only.
        Session->Log.clear();
        T3D_Render::SetAdapter(chosen);
        Render = T3D_Render::Create();
        EXPECT_EQ(T3D_Render::GetAdapter(), 0);
        EXPECT_EQ(Session->LogLinesStartingWith("GetAdapterDisplayMode"),
                  std::vector<std::string>{"GetAdapterDisplayMode 0"});
        Render->InitDevice(FakeWindow(), 640, 480, false, 1, 0, D3DFMT_D24S8);
        EXPECT_NE(Render->Device, nullptr);
        EXPECT_EQ(Session->LogLinesStartingWith("CreateDevice 0 ").size(), 1u);
        // Each round destroys its own renderer, and the null afterwards keeps TearDown from doing
        // it again.
        Render->Destroy();
        Render = nullptr;
    }
}

TEST_F(RenderDevice, MissingDirect3DIsFatal) {
    Session->FailCreate = true;
    EXPECT_HALT(T3D_Render::Create(), "D3D.Direct3DCreate9: D3DERR_NOTAVAILABLE -> DIRECT3D ERROR!");
}

TEST_F(RenderDevice, FailedCreateDeviceIsFatal) {
    Render = T3D_Render::Create();
    Session->FailCall("CreateDevice", D3DERR_NOTAVAILABLE);
    EXPECT_HALT(Render->InitDevice(FakeWindow(), 800, 600, false, 1, 0, D3DFMT_D24S8),
                "D3D.CreateDevice: D3DERR_NOTAVAILABLE -> DIRECT3D ERROR!");
    // The renderer outlives the failed call, and TearDown still destroys it. Device has to be null
    // by then, so that nothing is released that was never created.
    EXPECT_EQ(Render->Device, nullptr);
}

// ---- The launcher's probe ----

TEST_F(RenderDevice, ProbeCapabilitiesListsWhatTheAdapterAccepts) {
    Session->AdapterDescriptions = {"First", "Second"};
    // The version macros put a tag in the upper half, FFFE for vertex and FFFF for pixel shaders,
    // and major and minor below it. Version 3.0 thus reads back as 0xFFFE0300.
    Session->Caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    Session->Caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    // Deliberately mixed, so that a list which merely copied the adapter's order would fail.
    Session->SupportedFormats = {D3DFMT_R32F, D3DFMT_DXT5, D3DFMT_G16R16F,
                                 D3DFMT_A2M1, D3DFMT_DXT1, D3DFMT_A16B16G16R16F};
    T3D_Render::SetAdapter(1);
    Render = T3D_Render::Create();
    // Create has already asked the adapter its own questions; dropping them leaves only those of
    // ProbeCapabilities.
    Session->TakeLog();
    Render->ProbeCapabilities();
    EXPECT_EQ(Render->Capabilities.VertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(Render->Capabilities.PixelShaderVersion, 0xFFFF0200u);
    // Each group in its own order, whatever order the adapter lists them in.
    EXPECT_EQ(Render->Capabilities.RenderTargetFormats,
              (std::vector<D3DFORMAT>{D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F}));
    EXPECT_EQ(Render->Capabilities.CompressedFormats, (std::vector<D3DFORMAT>{D3DFMT_DXT1, D3DFMT_DXT5}));
    EXPECT_EQ(Render->Capabilities.AlphaToCoverageFormats, std::vector<D3DFORMAT>{D3DFMT_A2M1});
    // Targets are asked as render-target textures, DXT as plain textures, the coverage codes as surfaces,
    // all on the chosen adapter.
    const auto checks = Session->LogLinesStartingWith("CheckDeviceFormat");
    // Eight target formats, three DXT formats and two coverage codes make 13 questions, which is
    // why the groups begin at entries 0, 8 and 11.
    ASSERT_EQ(checks.size(), 13u);
    EXPECT_EQ(checks[0], "CheckDeviceFormat 1 1 X8R8G8B8 RENDERTARGET 3 G16R16 -> D3DERR_NOTAVAILABLE");
    EXPECT_EQ(checks[5], "CheckDeviceFormat 1 1 X8R8G8B8 RENDERTARGET 3 R32F");
    EXPECT_EQ(checks[8], "CheckDeviceFormat 1 1 X8R8G8B8 0 3 DXT1");
    EXPECT_EQ(checks[11], "CheckDeviceFormat 1 1 X8R8G8B8 0 1 ATOC -> D3DERR_NOTAVAILABLE");
}

// Free texture memory is a question to the device, so the answer is 0 before InitDevice. The shift
// by 20 turns 449 MB into bytes, which still fits in 32 bits.
TEST_F(RenderDevice, AvailableTextureMemoryIsTheDevicesOnceItExists) {
    Session->AvailableTextureMem = 449u << 20;
    Render = T3D_Render::Create();
    EXPECT_EQ(Render->GetAvailableTextureMem(), 0u);
    Render->InitDevice(FakeWindow(), 800, 600, false, 1, 0, D3DFMT_D24S8);
    EXPECT_EQ(Render->GetAvailableTextureMem(), 449u << 20);
}

// ---- Device creation ----

struct PresentCase {
    const char* Name;
    bool Fullscreen;
    int32_t MultiSample;
    // The format asked for: a windowed device asks for UNKNOWN, which lets Direct3D take the
    // desktop's format, while a fullscreen one has to name its own.
    D3DFORMAT Format;
    // Flipping is expected only fullscreen without multisampling, since Direct3D 9 accepts
    // multisampling with the DISCARD swap effect alone.
    D3DSWAPEFFECT Swap;
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// its raw bytes.
void PrintTo(const PresentCase& c, std::ostream* os) {
    *os << c.Name;
}

class InitDevicePresent : public RenderDevice, public testing::WithParamInterface<PresentCase> {};

TEST_P(InitDevicePresent, FillsPresentParameters) {
    const PresentCase& c = GetParam();
    Render = T3D_Render::Create();
    Render->InitDevice(FakeWindow(), 1024, 768, c.Fullscreen, 1, c.MultiSample, D3DFMT_D24S8);
    const D3DPRESENT_PARAMETERS& p = Session->Device()->Parameters();
    EXPECT_EQ(p.SwapEffect, c.Swap);
    EXPECT_EQ(p.MultiSampleType, static_cast<D3DMULTISAMPLE_TYPE>(c.MultiSample));
    // The quality stays 0, the lowest level, whatever the probe stored in MultiSampleQuality.
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.Windowed, c.Fullscreen ? 0 : 1);
    EXPECT_EQ(p.BackBufferWidth, 1024u);
    EXPECT_EQ(p.BackBufferHeight, 768u);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.EnableAutoDepthStencil, 1);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.PresentationInterval, 1u);
    EXPECT_EQ(p.hDeviceWindow, FakeWindow());
    // 0x40 is hardware vertex processing and 0x04 the multithreaded flag.
    EXPECT_EQ(Session->Device()->BehaviorFlags(), 0x44u);
    // The format asked for, before the device fills in the desktop format for a windowed device.
    auto created = Session->LogLinesStartingWith("CreateDevice");
    ASSERT_EQ(created.size(), 1u);
    // The blanks on both sides make the name match as a whole word of the log line.
    EXPECT_NE(created[0].find(" " + std::string(c.Format == D3DFMT_UNKNOWN ? "UNKNOWN" : "A8R8G8B8") + " "),
              std::string::npos)
        << created[0];
    EXPECT_EQ(Render->Fullscreen, c.Fullscreen ? 1 : 0);
}

// Covers windowed and fullscreen, each with and without multisampling. The names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitDevicePresent,
    testing::Values(PresentCase{"WindowedMultisampled", false, 4, D3DFMT_UNKNOWN, D3DSWAPEFFECT_DISCARD},
                    PresentCase{"WindowedPlain", false, 0, D3DFMT_UNKNOWN, D3DSWAPEFFECT_DISCARD},
                    PresentCase{"FullscreenPlain", true, 0, D3DFMT_A8R8G8B8, D3DSWAPEFFECT_FLIP},
                    PresentCase{"FullscreenMultisampled", true, 2, D3DFMT_A8R8G8B8, D3DSWAPEFFECT_DISCARD}),
    [](const testing::TestParamInfo<PresentCase>& p) { return std::string(p.param.Name); });

TEST_F(RenderDevice, InitDeviceSequence) {
    Render = T3D_Render::Create();
    Session->TakeLog();
    Render->InitDevice(FakeWindow(), 800, 600, false, 1, 0, D3DFMT_D24S8);
    std::vector<std::string> log = Session->TakeLog();
    ASSERT_GE(log.size(), 5u);
    // The back buffer and depth surfaces are fetched before the first render states are sent.
    // Their references are what a later Reset has to give up.
    EXPECT_EQ(log[1], "GetRenderTarget 0 -> BackBuffer");
    EXPECT_EQ(log[2], "GetDepthStencilSurface -> AutoDepth");
    EXPECT_EQ(log[3], "SetRenderState ZENABLE TRUE");
    EXPECT_EQ(log[4], "SetRenderState SHADEMODE GOURAUD");
    // rfind with position 0 can match only at the start of the line, so this counts lines that
    // begin with the call's name; there is one per vertex format.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("CreateVertexDeclaration", 0) == 0; }),
              10);
    EXPECT_EQ(Render->Width, 800);
    EXPECT_EQ(Render->Height, 600);
    // The pool never has fewer than two threads: one processor gives 2, eight give 8.
    EXPECT_EQ(Render->WorkerPool.ThreadCount, std::max<int32_t>(2, static_cast<int32_t>(ProcessorCount)));
}

// Reads each declaration back from the device and compares it with a table written out by hand, so
// that a change to a layout shows up here before it breaks the reading of vertex data.
TEST_F(RenderDevice, TenDeclarationsHaveTheFormatsElementsAndStrides) {
    CreateWithDevice();
    // offset, type, usage (and usage index) per element, and the vertex size, per format.
    struct E {
        WORD Offset;
        BYTE Type;
        BYTE Usage;
        BYTE UsageIndex = 0;
    };
    // One row per format, in format order. Types and usages are the numbers of Direct3D's own
    // enumerations: {12, 4, 10} in the first row is a D3DCOLOR used as colour at offset 12, and
    // its 4 bytes end at the vertex size of 16.
    const std::vector<std::pair<uint32_t, std::vector<E>>> expected = {
        {16, {{0, 2, 0}, {12, 4, 10}}},
        {24, {{0, 2, 0}, {12, 8, 3}, {16, 9, 5}, {20, 4, 10}}},
        {32, {{0, 2, 0}, {12, 8, 3}, {16, 8, 6}, {20, 8, 7}, {24, 9, 5}, {28, 4, 10}}},
        {40, {{0, 2, 0}, {12, 8, 3}, {16, 10, 7}, {24, 10, 5}, {32, 8, 6}, {36, 8, 1}}},
        {40,
         {{0, 2, 0}, {12, 8, 3}, {16, 8, 6}, {20, 8, 7}, {24, 9, 5}, {28, 4, 10}, {32, 5, 2}, {36, 8, 1}}},
        {28, {{0, 3, 9}, {16, 1, 5}, {24, 4, 10}}},
        {24, {{0, 2, 0}, {12, 1, 5}, {20, 8, 6}}},
        // format 8: the second texture pair is unsigned, a second texture coordinate of its own
        {32, {{0, 2, 0}, {12, 8, 3}, {16, 8, 7}, {20, 9, 5}, {24, 11, 5, 1}, {28, 4, 10}}},
        {28, {{0, 2, 0}, {12, 8, 3}, {16, 8, 7}, {20, 9, 5}, {24, 4, 10}}},
        {28, {{0, 2, 0}, {12, 8, 3}, {16, 10, 5}, {24, 4, 10}}},
    };
    // Formats count from 1. The names and the table above start at 0 and need the - 1, while
    // VertexDeclarations is indexed by the format itself.
    for (int32_t format = 1; format <= VertexFormatCount; ++format) {
        SCOPED_TRACE(VertexFormatNames[static_cast<size_t>(format - 1)]);
        const auto& [size, elements] = expected[static_cast<size_t>(format - 1)];
        EXPECT_EQ(VertexFormatLayout(format).VertexSize, size);
        IDirect3DVertexDeclaration9* declaration = Render->VertexDeclarations[static_cast<size_t>(format)];
        ASSERT_NE(declaration, nullptr);
        D3DVERTEXELEMENT9 got[MAXD3DDECLLENGTH];
        UINT count = 0;
        ASSERT_EQ(declaration->GetDeclaration(got, &count), D3D_OK);
        // The device also returns the closing D3DDECL_END element, hence one more than the table
        // holds.
        ASSERT_EQ(count, elements.size() + 1);
        EXPECT_TRUE(IsDeclEnd(got[count - 1]));
        uint32_t end = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(got[i].Stream, 0);
            EXPECT_EQ(got[i].Offset, elements[i].Offset);
            EXPECT_EQ(got[i].Type, elements[i].Type);
            EXPECT_EQ(got[i].Method, D3DDECLMETHOD_DEFAULT);
            EXPECT_EQ(got[i].Usage, elements[i].Usage);
            EXPECT_EQ(got[i].UsageIndex, elements[i].UsageIndex);
            // Overwritten on each pass, so after the loop it holds the offset of the last element.
            end = elements[i].Offset;
        }
        // The last element ends exactly at the vertex size.
        const BYTE lastType = elements.back().Type;
        // Bytes by type: three floats take 12, four floats 16, two floats or four shorts 8, and
        // the remaining types used as a last element 4. Format 7 ends with a 4 byte element at
        // offset 20, which gives its 24.
        const uint32_t lastSize = lastType == 2                     ? 12
                                  : lastType == 3                   ? 16
                                  : lastType == 1 || lastType == 10 ? 8
                                                                    : 4;
        EXPECT_EQ(end + lastSize, size);
    }
    EXPECT_EQ(VertexFormatNames[3], "MESH_LANDSKAPE");
}

// Valid formats are 1 to 10, so 0 and 11 are the nearest numbers outside. Both must halt instead
// of reading past the ends of a table.
TEST_F(RenderDevice, InvalidVertexFormatHalts) {
    EXPECT_HALT(VertexFormatLayout(11), "VertexFormatLayout(11) -> INVALID INDEX!");
    EXPECT_HALT(VertexFormatLayout(0), "VertexFormatLayout(0) -> INVALID INDEX!");
}

TEST_F(RenderDevice, DeclarationCreationIsRetriedUnderItsIdentifier) {
    Render = T3D_Render::Create();
    // Eleven refusals are queued for this one call, enough to make the renderer give up. The
    // message then names the call and its error, which shows that the retries kept both.
    Session->FailCall("CreateVertexDeclaration", D3DERR_OUTOFVIDEOMEMORY, 11);
    EXPECT_HALT(Render->InitDevice(FakeWindow(), 800, 600, false, 1, 0, D3DFMT_D24S8),
                "D3D.CreateVertexDeclaration: D3DERR_OUTOFVIDEOMEMORY -> DIRECT3D ERROR!");
}

TEST_F(RenderDevice, SizeIsDesktopUntilDeviceThenBackBuffer) {
    Session->DisplayMode = D3DDISPLAYMODE{1920, 1200, 60, D3DFMT_X8R8G8B8};
    Render = T3D_Render::Create();
    EXPECT_EQ(Render->Width, 1920);
    EXPECT_EQ(Render->Height, 1200);
    Render->InitDevice(FakeWindow(), 1280, 720, false, 1, 0, D3DFMT_D24S8);
    EXPECT_EQ(Render->Width, 1280);
    EXPECT_EQ(Render->Height, 720);
}

// ---- The lost-device state machine ----

TEST_F(RenderDevice, ReadyDeviceCostsOneTest) {
    CreateWithDevice();
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Session->TakeLog(), std::vector<std::string>{"TestCooperativeLevel"});
    EXPECT_EQ(Slept(), (std::pair<uint64_t, uint64_t>{0, 0}));
}

TEST_F(RenderDevice, LostDeviceWaitsThenReleasesResetsAndRestores) {
    CreateWithDevice();
    TRenderState state;
    // The caches are filled with values unlike their empty ones, so that clearing them after the
    // reset can be seen. The shader and texture numbers are set by hand and stand for no real
    // objects.
    SetStateBits(state, StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::Clockwise)});
    Render->ApplyRenderState(state);
    Render->CurrentVertexShader = 3;
    Render->SamplerCache[2].Texture = 5;

    Session->LoseDevice(2); // two tests say lost, then it can be reset
    EXPECT_FALSE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceState, DEVICE_LOST);
    // One call sleeps 50 ms once and returns false when the device is still lost, instead of
    // looping until it comes back, so the caller keeps control between attempts.
    EXPECT_EQ(Slept(), (std::pair<uint64_t, uint64_t>{1, 50}));
    Session->TakeLog();

    // The first call used up both lost answers, so this one waits 50 ms more and is told at its
    // first test that a reset is possible.
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceState, DEVICE_READY);
    EXPECT_EQ(Slept(), (std::pair<uint64_t, uint64_t>{2, 100}));
    // The order matters: Direct3D 9 refuses a Reset while references to the back buffer or the
    // automatic depth surface are held. Both are released first and fetched again from the reset
    // device. The vertex declarations survive a reset and are not created again.
    EXPECT_EQ(Session->TakeLog(), (std::vector<std::string>{
                                      "TestCooperativeLevel -> D3DERR_DEVICENOTRESET",
                                      "Release BackBuffer",
                                      "Release AutoDepth",
                                      "Reset 800x600",
                                      "GetRenderTarget 0 -> BackBuffer",
                                      "GetDepthStencilSurface -> AutoDepth",
                                  }));
    // A reset returns the device to its default states and bindings. Caches that kept the old
    // values would suppress calls the device now needs, so they go back to -1 or to an empty
    // record.
    EXPECT_EQ(Render->CurrentDeclaration, -1);
    EXPECT_EQ(Render->CurrentVertexShader, -1);
    EXPECT_EQ(Render->CurrentPixelShader, -1);
    EXPECT_EQ(Render->SamplerCache[2].Texture, -1);
    EXPECT_EQ(Render->StateCache, TRenderState{});

    // The next draw sends its states again.
    Render->ApplyRenderState(state);
    EXPECT_EQ(Session->TakeLog(), std::vector<std::string>{"SetRenderState CULLMODE CW"});
}

TEST_F(RenderDevice, FailedResetIsRetriedNextFrameWithoutReleasingTwice) {
    CreateWithDevice();
    // With 0 there is no lost answer at all: the device can be reset at the first test, so the
    // failures come from Reset itself.
    Session->LoseDevice(0);
    Session->FailCall("Reset", D3DERR_DEVICELOST, 2);

    EXPECT_FALSE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceState, DEVICE_RESETTING);
    // The two surfaces are released before the first attempt, and the RESETTING state remembers
    // that this has been done.
    EXPECT_EQ(Session->LogLinesStartingWith("Release").size(), 2u);
    Session->TakeLog();

    EXPECT_FALSE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceState, DEVICE_RESETTING);
    // A retry consists of the Reset alone. Testing the device again is not needed, and releasing
    // again would drop references the renderer no longer holds.
    EXPECT_EQ(Session->TakeLog(), std::vector<std::string>{"Reset 800x600 -> D3DERR_DEVICELOST"});

    // Both queued failures are used up, so the third attempt succeeds and fetches the surfaces
    // given up two calls earlier.
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceState, DEVICE_READY);
    EXPECT_EQ(Session->TakeLog(),
              (std::vector<std::string>{"Reset 800x600", "GetRenderTarget 0 -> BackBuffer",
                                        "GetDepthStencilSurface -> AutoDepth"}));
    EXPECT_NE(Render->BackBuffer, nullptr);
    EXPECT_NE(Render->DepthSurface, nullptr);
    // No frame was drawn while the state was not ready, and every surface was released exactly once.
    EXPECT_EQ(Session->Faults, std::vector<std::string>{});
}

TEST_F(RenderDevice, DestroyReleasesEverything) {
    CreateWithDevice();
    Render->Destroy();
    Render = nullptr;
    // The session is held by the fixture and outlives the renderer, so it can still count the
    // objects. Zero means that the device, its surfaces and the ten declarations were all given
    // back.
    EXPECT_EQ(Session->LiveObjectCount(), 0);
}

// ---- Applying render states through the cache ----

class ApplyState : public RenderDevice {
protected:
    void SetUp() override {
        RenderDevice::SetUp();
        CreateWithDevice();
    }

    // Builds a record that defines only the given fields, applies it and returns the resulting
    // calls. A value is written as its field takes it: culling, shading, fill and alpha mode as
    // bits in place, such as 0x8 under the mask 0xC, and the others as small numbers, such as 2
    // under 0xC0000000.
    std::vector<std::string> Apply(std::initializer_list<std::pair<uint64_t, uint64_t>> fields) {
        TRenderState state;
        for (const auto& [mask, value] : fields)
            SetStateBits(state, StateMask{mask}, StateValue{value});
        Render->ApplyRenderState(state);
        return Session->TakeLog();
    }
};

TEST_F(ApplyState, SameRecordTwiceSendsNothing) {
    // The first call must send something, or the second one's silence would prove nothing. The
    // second record is built anew, so the comparison is by content.
    EXPECT_FALSE(Apply({{0xC, 0x8}, {0x10, 1}, {0x300, 1}}).empty());
    EXPECT_EQ(Apply({{0xC, 0x8}, {0x10, 1}, {0x300, 1}}), std::vector<std::string>{});
}

TEST_F(ApplyState, FieldsGoInTheirOrderAndOnlyChangedOnesAreSent) {
    // The fields are given out of order on purpose. The calls follow a fixed order instead:
    // culling, alpha mode, depth write, texture filter, destination blend. One field may need
    // several calls; anisotropic filtering also sets the maximum anisotropy.
    EXPECT_EQ(Apply({{0x300, 2}, {0xC0000000, 2}, {0x10, 0}, {0xC, 0}, {0xE000000, 0x2000000}}),
              (std::vector<std::string>{
                  "SetRenderState CULLMODE NONE",
                  "SetRenderState ALPHATESTENABLE FALSE",
                  "SetRenderState ALPHABLENDENABLE TRUE",
                  "SetRenderState BLENDOP ADD",
                  "SetRenderState ZWRITEENABLE FALSE",
                  "SetSamplerState 0 MIPFILTER ANISOTROPIC",
                  "SetSamplerState 0 MAGFILTER ANISOTROPIC",
                  "SetSamplerState 0 MINFILTER ANISOTROPIC",
                  "SetSamplerState 0 MAXANISOTROPY 16",
                  "SetRenderState DESTBLEND INVSRCALPHA",
              }));
    // Only the culling differs now.
    EXPECT_EQ(Apply({{0x300, 2}, {0xC0000000, 2}, {0x10, 0}, {0xC, 0x8}, {0xE000000, 0x2000000}}),
              std::vector<std::string>{"SetRenderState CULLMODE CCW"});
}

TEST_F(ApplyState, UndefinedFieldsAreLeftAsTheDeviceHasThem) {
    Apply({{0xC, 0x4}});
    // The second record does not mention culling, which means leave it alone and not reset it. The
    // cache keeps the earlier value, and the device still culls clockwise.
    EXPECT_EQ(Apply({{0x10, 1}}), std::vector<std::string>{"SetRenderState ZWRITEENABLE TRUE"});
    DWORD cull = 0;
    Session->Device()->Interface()->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(ApplyState, ValuesThreeAreCachedButNotSent) {
    EXPECT_EQ(Apply({{0xC, 0xC}, {0x30000000, 3}, {0xC0000000, 3}, {0xC00, 3}, {0xC000ull << 32, 3}}),
              std::vector<std::string>{});
    // The five fields are two bits wide, and 3 sets both bits, so the stored value equals the
    // mask.
    const uint64_t mask = 0xC | 0x30000000 | 0xC0000000 | 0xC00 | (0xC000ull << 32);
    EXPECT_EQ(Render->StateCache.Mask, mask);
    EXPECT_EQ(Render->StateCache.Value, mask);
    // Defining them for real afterwards sends them.
    EXPECT_EQ(Apply({{0xC, 0xC}, {0x30000000, 2}, {0xC0000000, 3}, {0xC00, 3}, {0xC000ull << 32, 3}}),
              std::vector<std::string>{"SetRenderState SRCBLEND SRCALPHA"});
}

TEST_F(ApplyState, AlphaToCoverageOnThenOffOnce) {
    // 0xA000000 is 5 in the alpha mode field, which starts at bit 25. It is alpha testing plus two
    // codes written into otherwise unrelated states to turn coverage on, and the next mode has to
    // undo both codes as well as the test.
    EXPECT_EQ(Apply({{0xE000000, 0xA000000}}), (std::vector<std::string>{
                                                   "SetRenderState ALPHABLENDENABLE FALSE",
                                                   "SetRenderState ALPHATESTENABLE TRUE",
                                                   "SetRenderState ALPHAFUNC GREATEREQUAL",
                                                   "SetRenderState ADAPTIVETESS_Y 'ATOC'",
                                                   "SetRenderState POINTSIZE 'A2M1'",
                                               }));
    EXPECT_EQ(Apply({{0xE000000, 0x2000000}}), (std::vector<std::string>{
                                                   "SetRenderState ALPHATESTENABLE FALSE",
                                                   "SetRenderState ALPHABLENDENABLE TRUE",
                                                   "SetRenderState BLENDOP ADD",
                                                   "SetRenderState ADAPTIVETESS_Y 0",
                                                   "SetRenderState POINTSIZE 'A2M0'",
                                               }));
    // Another mode later does not switch it off again.
    std::vector<std::string> third = Apply({{0xE000000, 0}});
    EXPECT_EQ(third, (std::vector<std::string>{"SetRenderState ALPHATESTENABLE FALSE",
                                               "SetRenderState ALPHABLENDENABLE FALSE"}));
}

struct AlphaRefCase {
    // The mode under test, followed by the lines expected beyond the three that each testing mode
    // sends.
    TAlphaMode Mode;
    std::vector<std::string> Lines;
};

void PrintTo(const AlphaRefCase& c, std::ostream* os) {
    *os << "mode " << int(c.Mode);
}

class AlphaTestModes : public ApplyState, public testing::WithParamInterface<AlphaRefCase> {};

TEST_P(AlphaTestModes, SetTheirReference) {
    // Each of these modes turns blending off and testing on with the same comparison, so the cases
    // differ only in the reference value that follows.
    std::vector<std::string> expected = {"SetRenderState ALPHABLENDENABLE FALSE",
                                         "SetRenderState ALPHATESTENABLE TRUE",
                                         "SetRenderState ALPHAFUNC GREATEREQUAL"};
    expected.insert(expected.end(), GetParam().Lines.begin(), GetParam().Lines.end());
    EXPECT_EQ(Apply({{0xE000000, AlphaModeBits(GetParam().Mode)}}), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaTestModes,
                         testing::Values(AlphaRefCase{TAlphaMode::Test, {"SetRenderState ALPHAREF 128"}},
                                         AlphaRefCase{TAlphaMode::TestAny, {"SetRenderState ALPHAREF 1"}},
                                         AlphaRefCase{TAlphaMode::TestFull, {"SetRenderState ALPHAREF 255"}},
                                         // The field's other values test without a new reference.
                                         AlphaRefCase{static_cast<TAlphaMode>(6), {}},
                                         AlphaRefCase{static_cast<TAlphaMode>(7), {}}));

// Callers set the fields by the names of their modes: each name must carry the number the device turns
// into that state.
TEST_F(ApplyState, NamedModesReachTheDeviceAsTheirStates) {
    namespace F = RenderStateField;
    // One texture filter setting becomes three sampler states, sent in the order mip, mag, min.
    const std::string mip = "SetSamplerState 0 MIPFILTER ", mag = "SetSamplerState 0 MAGFILTER ",
                      min = "SetSamplerState 0 MINFILTER ";
    struct Case {
        uint64_t Field;
        uint64_t Value;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {F::Cull, FieldValue(TCullMode::None), {"SetRenderState CULLMODE NONE"}},
        {F::Cull, FieldValue(TCullMode::Clockwise), {"SetRenderState CULLMODE CW"}},
        {F::Cull, FieldValue(TCullMode::CounterClockwise), {"SetRenderState CULLMODE CCW"}},
        {F::DepthWrite, FieldValue(TDepthWrite::Off), {"SetRenderState ZWRITEENABLE FALSE"}},
        {F::DepthWrite, FieldValue(TDepthWrite::On), {"SetRenderState ZWRITEENABLE TRUE"}},
        {F::DepthTest, FieldValue(TDepthTest::Always), {"SetRenderState ZFUNC ALWAYS"}},
        {F::DepthTest, FieldValue(TDepthTest::LessEqual), {"SetRenderState ZFUNC LESSEQUAL"}},
        {F::Shading, FieldValue(TShadeMode::Flat), {"SetRenderState SHADEMODE FLAT"}},
        {F::Shading, FieldValue(TShadeMode::Gouraud), {"SetRenderState SHADEMODE GOURAUD"}},
        {F::Fill, FieldValue(TFillMode::Wireframe), {"SetRenderState FILLMODE WIREFRAME"}},
        {F::Fill, FieldValue(TFillMode::Solid), {"SetRenderState FILLMODE SOLID"}},
        {F::ColorWrite, FieldValue(TColorWrite::None), {"SetRenderState COLORWRITEENABLE 0"}},
        {F::ColorWrite, FieldValue(TColorWrite::All), {"SetRenderState COLORWRITEENABLE 15"}},
        {F::SourceBlend, FieldValue(TSourceBlend::One), {"SetRenderState SRCBLEND ONE"}},
        {F::SourceBlend, FieldValue(TSourceBlend::Zero), {"SetRenderState SRCBLEND ZERO"}},
        {F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha), {"SetRenderState SRCBLEND SRCALPHA"}},
        {F::DestBlend, FieldValue(TDestBlend::One), {"SetRenderState DESTBLEND ONE"}},
        {F::DestBlend, FieldValue(TDestBlend::Zero), {"SetRenderState DESTBLEND ZERO"}},
        {F::DestBlend, FieldValue(TDestBlend::InverseSourceAlpha), {"SetRenderState DESTBLEND INVSRCALPHA"}},
        {F::Filter(0), FieldValue(TTextureFilter::Point), {mip + "POINT", mag + "POINT", min + "POINT"}},
        {F::Filter(0), FieldValue(TTextureFilter::Linear), {mip + "LINEAR", mag + "LINEAR", min + "LINEAR"}},
        {F::Filter(0),
         FieldValue(TTextureFilter::Anisotropic),
         {mip + "ANISOTROPIC", mag + "ANISOTROPIC", min + "ANISOTROPIC",
          "SetSamplerState 0 MAXANISOTROPY 16"}},
    };
    for (const Case& c : cases) {
        // An empty cache makes the field count as not yet known, so a case sends its lines no
        // matter which case ran before it.
        Render->StateCache = TRenderState{};
        EXPECT_EQ(Apply({{c.Field, c.Value}}), c.Lines) << c.Lines.front();
    }
}

TEST_F(ApplyState, RemainingFieldsMapToTheirDeviceStates) {
    // The filter of stage n below 8 lies at bit 8 + 2n, so 0xC000 is stage 3. Stage 8 continues at
    // bit 32, because the bits from 24 up to there belong to colour write, alpha mode and
    // blending.
    EXPECT_EQ(Apply({{0x20, 1},
                     {0x40, 0},
                     {0x80, 0x80},
                     {0x1000000, 0},
                     {0x30000000, 1},
                     {0xC0000000, 0},
                     {0x3ull << 32, 1},
                     {0xC000, 0}}),
              (std::vector<std::string>{
                  "SetRenderState ZFUNC LESSEQUAL",
                  "SetRenderState SHADEMODE FLAT",
                  "SetRenderState FILLMODE SOLID",
                  "SetSamplerState 3 MIPFILTER POINT",
                  "SetSamplerState 3 MAGFILTER POINT",
                  "SetSamplerState 3 MINFILTER POINT",
                  "SetSamplerState 8 MIPFILTER LINEAR",
                  "SetSamplerState 8 MAGFILTER LINEAR",
                  "SetSamplerState 8 MINFILTER LINEAR",
                  "SetRenderState COLORWRITEENABLE 0",
                  "SetRenderState SRCBLEND ZERO",
                  "SetRenderState DESTBLEND ONE",
              }));
    // Gives the one-bit fields their opposite values, so that with the call above both settings of
    // each have been sent. The filters and blends are not defined here and cause no calls.
    EXPECT_EQ(Apply({{0x20, 0}, {0x40, 0x40}, {0x80, 0}, {0x1000000, 1}}),
              (std::vector<std::string>{"SetRenderState ZFUNC ALWAYS", "SetRenderState SHADEMODE GOURAUD",
                                        "SetRenderState FILLMODE WIREFRAME",
                                        "SetRenderState COLORWRITEENABLE 15"}));
}

} // namespace
