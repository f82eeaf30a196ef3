// A renderer with a device on the recording back end, for the resource tests of this folder.
#pragma once

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/image_readers.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RenderFixture : public testing::Test {
protected:
    void SetUp() override {
        RenderLowTextures = false;
        win32::SetSleepWaits(false);
        Session = d3d9::InstallRecordingBackend();
        Render = T3D_Render::Create();
        static int window;
        Render->InitDevice(reinterpret_cast<win32::HWND>(&window), 800, 600, false, 1, 0, d3d9::D3DFMT_D24S8);
        Session->TakeLog();
    }
    void TearDown() override {
        if (Render)
            Render->Destroy();
        EXPECT_EQ(Session->Faults, std::vector<std::string>{});
        EXPECT_EQ(Session->LiveObjectCount(), 0);
        d3d9::UninstallRecordingBackend();
        ResetD3DCheck();
        ResetSystemModule();
        RenderLowTextures = false;
    }

    // Log lines that start with prefix since the last TakeLog.
    std::vector<std::string> Lines(const std::string& prefix) const {
        return Session->LogLinesStartingWith(prefix);
    }

    std::shared_ptr<d3d9::RecordingSession> Session;
    T3D_Render* Render = nullptr;
    TempDir Dir;
};

// The fixture's renderer as the game's MainRender, with the game's interface folder in the temporary
// folder: the sprite shaders and the stand-in picture in place.
class MainRenderFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        MainRender = Render;
        MainRenderExists = true;
        InterfacePath = Dir.Folder() + "Interface\\";
        ShadersPath = InterfacePath + "Shaders\\";
        Dir.Write("Interface/Shaders/Sprite_VS.bin", "// sprite vertex shader\n");
        Dir.Write("Interface/Shaders/Sprite_PS.bin", "// sprite pixel shader\n");
        Dir.Write("Interface/Unknown.tga", WriteSolidTga(16, 16, 0x80));
    }
    void TearDown() override {
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        RenderFixture::TearDown();
    }
};
