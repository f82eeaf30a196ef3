// A launcher folder in a temporary folder (game program, default options, texts), a machine of chosen
// screen, sound and waits, the environment's locale, the recording graphics back end, and the dialog started
// on them.
#pragma once

#include "engine/file_utils.h"
#include "engine/run_log.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "launcher/launcher.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/window.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The machine the dialog sees.
struct FakeMachine {
    int32_t ScreenWidth = 1920;
    int32_t ScreenHeight = 1080;
    bool SoundFails = false;
    std::vector<uint32_t> Sleeps;
    // Runs at each sleep, before it is recorded (the hand-off test watches the mutexes here).
    void (*OnSleep)(uint32_t milliseconds) = nullptr;
};
FakeMachine& Machine();

// Texts of a small Launcher section: English and Russian captions and the messages the tests read.
std::string SampleTexts();
// Options with section Main and a few keys.
std::string SampleOptions();

class LauncherFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the launcher folder: the game program, the default options and the texts.
    void WriteFolder(bool game = true, bool options = true);
    // Creates the dialog and runs its start-up.
    TLauncher& Start(std::vector<std::string> arguments = {});
    // The user's copy of the options.
    std::string UserOptionsPath() const { return AppData.Folder() + "Velmora_Tarn/Options_Game.ini"; }
    std::string UserOptions() const { return AppData.Read("Velmora_Tarn/Options_Game.ini"); }
    // The memo's lines as UTF-8.
    std::vector<std::string> MemoLines() const;
    // The locale the platform reads from the environment ("be_BY.UTF-8"); en_US until a test sets
    // another, and the environment as it was after the test.
    void SetLocale(const char* name);

    TempDir Folder;
    TempDir AppData;
    std::shared_ptr<d3d9::RecordingSession> Session;
    std::unique_ptr<TLauncher> Launcher;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> savedLocale_;
};
