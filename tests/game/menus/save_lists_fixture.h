// A save folder in a temporary folder over the small in-memory campaign of the saved-game fuzz target,
// with the scenario file its saves name, a fixed local time (2026-03-09 10:00, moved on by NextMinute),
// and a record of the messages the player was shown. Saves go through the campaign's writer.
#pragma once

#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/saved_game.h"
#include "game/menus/save_lists.h"
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"
#include "platform/win32/system_info.h"
#include "tests/fuzz/saved_game_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The folder, campaign, clock and report record; Start and Stop put every module it touches back.
struct SaveFolderSetup {
    static inline int32_t Minute = 0;
    static inline std::vector<std::u16string> Reports;

    void Start() {
        fuzz::BuildSavedGameFixture();
        ScenariosPath = dir.Folder() + "scen/";
        dir.Write("scen/fixture.ToV", "scenario");
        UserDataPath = dir.Folder() + "saves/";
        ResetSaveLists();
        ASSERT_TRUE(PrepareSaveFolder());
        Minute = 0;
        Reports.clear();
        SetLocalMinute();
        previousBox = win32::SetMessageBoxProc([](const std::string& text, const std::string&, uint32_t) {
            Reports.push_back(win32::Utf8ToWide(win32::NarrowToUtf8(text))); // as the box shows it
        });
        ProfileName = "Ann";
    }
    void Stop() {
        JoinSaveWriter();
        ResetSaveLists();
        win32::SetMessageBoxProc(previousBox);
        ResetSavedGame();
        ResetSupportFolders();
        win32::ResetLocalTime();
    }

    // The local time one minute later.
    static void NextMinute() {
        ++Minute;
        SetLocalMinute();
    }
    static void SetLocalMinute() {
        win32::SYSTEMTIME t;
        t.wYear = 2026;
        t.wMonth = 3;
        t.wDay = 9;
        t.wHour = static_cast<win32::WORD>(10 + Minute / 60);
        t.wMinute = static_cast<win32::WORD>(Minute % 60);
        win32::SetFixedLocalTime(t);
    }

    TempDir dir;
    win32::MessageBoxProc previousBox = nullptr;
};

class SaveFolderTest : public testing::Test, protected SaveFolderSetup {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // A new private save, written to the end.
    bool SaveNow(std::u16string_view title) {
        const bool accepted = AddNewSave(title, true, -1);
        JoinSaveWriter();
        return accepted;
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(dir.Path() / "saves" / name);
    }
    std::vector<std::string> Names(const TSavedGameArr& list) const {
        std::vector<std::string> names;
        for (const TSavedGameEntry& e : list)
            names.push_back(e.FileName);
        return names;
    }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(dir.Path() / "saves"))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
