// The shared set-up of the tests of starting and settling battles: every module the start touches back
// to its first state, the game and save folders in a fresh temporary folder, a recording reporter, sides
// built in code and the inputs a campaign would hand the battle (no assault, no names). The battle AI fights
// the start's run on both sides; a test that needs a side to pass gives it pass orders after the start
// (tests/support/battle_orders.h).
#pragma once

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TReportSeen {
    std::string Text;
    std::string Caption;
};

inline std::vector<TReportSeen>& ReportsSeen() {
    static std::vector<TReportSeen> seen;
    return seen;
}

inline void RecordReport(const std::string& text, const std::string& caption) {
    ReportsSeen().push_back({text, caption});
}

class BattleStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePath = dir.Folder();
        SaveFolderPath = dir.Folder() + "Saves/";
        std::filesystem::create_directories(dir.Path() / "Saves");
        InvalidatePathCache();
        ResetBattleRules();
        ResetBattleStart();
        ReportsSeen().clear();
        SetBattleReporter(RecordReport, true);
    }
    void TearDown() override {
        ResetBattleStart();
        ResetSupportFolders();
        InvalidatePathCache();
    }

    // The builder's side, ready to hand to StartBattle (owner, fighting).
    TBattleArmy Side(int32_t side, int32_t owner) {
        TBattleArmy a = b.State().Army(side);
        a.Owner = owner;
        a.SideResult = srFighting;
        return a;
    }

    // The files in the save folder.
    std::vector<std::string> SavedFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "Saves"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    TBattleBuilder b;
    TBattleInputs inputs;
    std::unique_ptr<TBattleState> state = std::make_unique<TBattleState>();
};
