/*
 * Checks the video adapter list and the capability text against a recording Direct3D 9 backend
 * instead of a real graphics card. The fixture installs that backend and starts a run log in a
 * temporary folder. Each test first sets what the backend reports, then calls the code and
 * compares the strings returned. The first test also reads the log text back from disk.
 */
#include "render/adapter_list.h"

#include "engine/game_clock.h"
#include "engine/run_log.h"
#include "platform/d3d9/recording_device.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

class AdapterList : public testing::Test {
protected:
    void SetUp() override {
        Session = d3d9::InstallRecordingBackend();
        // A failed assertion here skips the test body, but TearDown still runs and removes the
        // backend.
        ASSERT_TRUE(RunLogStartup(Dir.Path().string(), "Probe"));
    }
    void TearDown() override {
        d3d9::UninstallRecordingBackend();
        ResetRunLog();
    }
    std::string Log() const { return Dir.Read("Probe/Probe.log"); }
    std::shared_ptr<d3d9::RecordingSession> Session;
    TempDir Dir;
};

TEST_F(AdapterList, DescriptionsInAdapterOrderWithTheirLogLines) {
    // 600 characters exceed the 512 that Direct3D 9 reserves for a description, so the second
    // adapter tests the cut.
    Session->AdapterDescriptions = {"Card A", std::string(600, 'x')};
    std::vector<std::string> list;
    ListVideoAdapters(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], "Card A");
    EXPECT_LE(list[1].size(), 512u);
    const std::string log = Log();
    EXPECT_NE(log.find("RENDER Render.AvailableVideoAdapter_GetList\r\n"), std::string::npos);
    EXPECT_NE(log.find("RENDER D3D9.GetAdapterCount = 2\r\n"), std::string::npos);
    EXPECT_NE(log.find("RENDER Adapter[0].Description = Card A\r\n"), std::string::npos);
    EXPECT_NE(log.find("RENDER Adapter[1].Driver = "), std::string::npos);
    EXPECT_NE(log.find("RENDER Adapter[1].DeviceName = "), std::string::npos);
    // Listing must release each Direct3D object it created.
    EXPECT_EQ(Session->LiveObjectCount(), 0);
}

TEST_F(AdapterList, NoDirect3DGivesAnEmptyList) {
    Session->FailCreate = true;
    // The stale entry proves that the list is cleared even when Direct3D can't be created.
    std::vector<std::string> list{"old"};
    ListVideoAdapters(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(AdapterList, CapabilityLinesNameWhatTheAdapterSupports) {
    // The low word holds major and minor version: 0x0300 is 3.0, 0x0105 is 1.5.
    Session->Caps.VertexShaderVersion = 0xFFFE0300u;
    Session->Caps.PixelShaderVersion = 0xFFFF0105u; // no line for an unlisted version
    Session->SupportedFormats = {d3d9::D3DFMT_R32F, d3d9::D3DFMT_DXT5, d3d9::D3DFMT_ATOC};
    T3D_Render* render = T3D_Render::Create();
    render->ProbeCapabilities();
    const std::vector<std::string> lines = RenderCapabilityLines(*render);
    render->Destroy();
    const std::vector<std::string> expected = {"Shaders supported:",
                                               " + Vertex 3.0",
                                               "Max anisotropy: " +
                                                   std::to_string(Session->Caps.MaxAnisotropy),
                                               lines[3],
                                               lines[4],
                                               "Supported render-target formats:",
                                               " + R32F",
                                               "Supported compressed texture formats:",
                                               " + DXT5",
                                               "Supported alpha-test filtering:",
                                               " + ATOC"};
    // Entries 3 and 4 come from the result itself, so this fixes only the other nine lines and the
    // total of eleven. The prefixes of those two are checked next.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines[3].rfind("Max multisample samples: ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Max multisample quality: ", 0), 0u);
}

} // namespace
