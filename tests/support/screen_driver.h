// The GUI processor on a real main window of the window layer (offscreen) and a renderer on the
// recording device. Input arrives as the system would send it: SDL events translated by the window
// layer into window messages, dispatched to the processor's window procedure. Frames run one at a time.
#pragma once

#include "gui/gui.h"
#include "platform/d3d9/recording_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GuiFixture : public testing::Test {
public:
    GuiFixture();
    ~GuiFixture() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Input through the window layer ----
    void MoveTo(int x, int y);
    void Press(uint8_t button, int x, int y);
    void Release(uint8_t button, int x, int y);
    void Wheel(int notches, int x, int y);
    void KeyDown(SDL_Scancode code, bool repeat = false);
    void KeyUp(SDL_Scancode code);
    void Type(const char* utf8);
    // Reads and dispatches every queued message; true when the quit message came.
    bool Pump();
    // Pump, then one frame.
    void RunFrame();
    // A left click on the centre of a widget as a player gives it: the pointer moves there, then press
    // and release, each followed by a frame.
    void ClickCentre(const TGUI_Object& widget);

    // ---- Windows and widgets ----
    // A window with the logging handler; freed by the test end unless the toolkit freed it.
    TGUI_Window* MakeWindow(const std::string& name);
    bool IsAlive(const TGUI_Window* window) const;
    // What Run does before its loop: the window opens as the root and gets GUI_STATE_OPEN.
    void OpenRoot(TGUI_Window* window);
    // A widget owned by the test, added to the window's children; Tag names it in the log.
    TGUI_Object* AddWidget(TGUI_Window* window, int32_t tag, int32_t x, int32_t y, int32_t width,
                           int32_t height);
    // Runs once after the window's handler logged a code (the code is the argument).
    void OnHandler(TGUI_Window* window, std::function<void(int32_t code)> action);

    // "A:OPEN", "B:ACTIVE", "7:Click", ... since the last call.
    std::vector<std::string> TakeLog();

    // The picture of the last presented frame as <build>/tests/<test suite in lower case>/<name>.png
    // (tests/support/step_pictures.h); the session must keep frames (Session->KeepLastFrame). When the
    // last frame presented nothing, or another screen came on top during it, no picture is written and a
    // notice names the screen on top.
    void SaveStepPicture(const std::string& name);

    std::shared_ptr<d3d9::RecordingSession> Session;
    T3D_Render* Render = nullptr;
    std::unique_ptr<TGUI_Processor> Processor;

public:
    // The processor's clock.
    static uint32_t Now;

private:
    struct Tracked;
    std::vector<std::unique_ptr<Tracked>> windows;
    std::vector<std::unique_ptr<TGUI_Object>> widgets;
    uint32_t WindowId() const;
    uint32_t buttons = 0;
    uint64_t presentsBeforeFrame = 0;
    const TGUI_Window* topBeforeFrame = nullptr;
};

std::string StateCodeName(int32_t code);
