// A fixture for the scenario reader's tests: fresh tables, 20 unit types and 500 items in the content
// database, the fake map view, and a temporary folder for the files the builder writes.
#pragma once

#include "engine/text.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/scenario_builder.h"

#include <gtest/gtest.h>

// A copy of a field of a packed record, so that checks never bind a reference to a misaligned field.
template <class T> T Val(T value) {
    return value;
}

// Wide texts joined with "|" as 8-bit text, for readable comparisons.
inline std::string Joined(const std::vector<std::u16string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i > 0 ? "|" : "") + WideToNarrow(texts[i]);
    return out;
}

class ScenarioTest : public testing::Test {
protected:
    void SetUp() override {
        FakeContentTables(20, 500);
        view = &InstallFakeCampaignView();
    }
    void TearDown() override {
        ResetScenarioModule();
        ResetFakeContent();
    }
    std::string Save(const ScenarioBuilder& b, const std::string& name = "Test.ToV", int level = 1) {
        std::string path = dir.Folder() + name;
        EXPECT_TRUE(b.Write(path, level));
        return path;
    }
    bool Load(const ScenarioBuilder& b, const std::string& name = "Test.ToV") {
        return LoadScenarioMap(Save(b, name));
    }

    TempDir dir;
    FakeCampaignView* view = nullptr;
};
