// A save folder in a temporary folder over the small in-memory campaign of the saved-game fuzz target,
// with the scenario file its saves name, a fixed local clock that moves one minute a call, and a record
// of the messages the player was shown. Saves go through the campaign's writer.
#pragma once

#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/saved_game.h"
#include "game/menus/save_lists.h"
#include "platform/win32/message_box.h"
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
        SaveListClock = [] {
            TTimeStampParts p;
            p.Year = 2026;
            p.Month = 3;
            p.Day = 9;
            p.Hour = 10 + Minute / 60;
            p.Minute = Minute % 60;
            ++Minute;
            return p;
        };
        previousBox = win32::SetMessageBoxProc([](const std::string& text, const std::string&, uint32_t) {
            Reports.push_back(NarrowToWide(text));
        });
        ProfileName = "Ann";
    }
    void Stop() {
        JoinSaveWriter();
        ResetSaveLists();
        win32::SetMessageBoxProc(previousBox);
        ResetSavedGame();
        ResetSupportFolders();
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
