// A launcher folder in a temporary folder (game program, default options, texts), the machine as the
// platform answers for it (the headless display's size, the audio driver, the waits switched off and
// tallied), the environment's locale, the recording graphics back end, and the dialog started on them.
#pragma once

#include "engine/file_utils.h"
#include "engine/run_log.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "launcher/launcher.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "platform/win32/window.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // The screen's size as the platform reports it (1920 x 1080 until a test sets another).
    void SetScreen(int32_t width, int32_t height);
    // No sound device can be opened: SDL is asked for an audio driver that does not exist.
    void NoSoundDevice();

    TempDir Folder;
    TempDir AppData;
    std::shared_ptr<d3d9::RecordingSession> Session;
    std::unique_ptr<TLauncher> Launcher;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> savedEnvironment_;
};
