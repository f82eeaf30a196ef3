// The game's main renderer on the OpenGL window with the run folder's interface (paths, fonts) and a GUI
// processor for the windows a test draws; all of it goes again after the test. A test's own modules are
// reset in its TearDown before this one's.
#pragma once

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/gl_window_fixture.h"

#include <string>

class GlInterfaceTest : public GlWindowTest {
protected:
    GlInterfaceTest(int32_t width, int32_t height, const char* processorName)
        : GlWindowTest(width, height), processor(processorName) {}
    void SetUp() override {
        ResetGuiModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        GUIProcessor = &processor;
        MainRender->Sprite_Add(1, 1);
    }
    void TearDown() override {
        GUIProcessor = nullptr;
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        GlWindowTest::TearDown();
    }

    TGUI_Processor processor;
};
