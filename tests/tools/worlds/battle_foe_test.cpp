#include "tools/worlds/battle_foe.h"

#include "game/battle/battle_dump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The bytes of the dump the game writes at a battle's start, for sides with these army numbers.
std::string DumpOf(int32_t owner1, int32_t owner2) {
    auto side1 = std::make_unique<TBattleArmy>();
    auto side2 = std::make_unique<TBattleArmy>();
    side1->Owner = owner1;
    side2->Owner = owner2;
    // The rest of a side is not zero in a real battle: its counts and units follow the number.
    side1->AliveCount = side1->UnitCount = 4;
    side2->AliveCount = side2->UnitCount = 3;
    const std::vector<uint8_t> bytes = BuildBattleDump(*side1, *side2);
    return std::string(bytes.begin(), bytes.end());
}

TEST(BattleFoe, TheDumpNamesTheArmyThatIsNotThePlayers) {
    struct Case {
        const char* What;
        std::string Bytes;
        int Foe;
    };
    const Case cases[] = {
        {"the player on side 1 against Gorm's band", DumpOf(0, 1), 1},
        {"the player on side 1 against the road's thieves", DumpOf(0, 2), 2},
        {"the player on side 2, attacked by army 3", DumpOf(3, 0), 3},
        {"two field armies, no player", DumpOf(1, 2), -1},
        {"a dump cut short", DumpOf(0, 2).substr(0, 30000), -1},
        {"an empty file", std::string(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outside::BattleDumpFoe(c.Bytes), c.Foe) << c.What;
}

class BattleFoeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("battle_foe_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder / "Velmora_Tarn" / "Saves");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A file in the save folder, written the seconds after the base time.
    std::string Write(const std::string& name, const std::string& bytes, int seconds) {
        const fs::path path = folder / "Velmora_Tarn" / "Saves" / name;
        std::ofstream(path, std::ios::binary) << bytes;
        fs::last_write_time(path, base + std::chrono::seconds(seconds));
        return path.string();
    }
    fs::path folder;
    const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

// The hunt of the road's thieves clicked a figure near them, and the battle that loaded was against
// Gorm's band: its dump, written last, says so; an earlier battle's dump and an error dump do not count,
// nor does a dump from before the hunt's quicksave.
TEST_F(BattleFoeFolder, TheDumpWrittenLastAfterTheTimeTellsTheBattlesFoe) {
    Write("Road thieves.Bgd", DumpOf(0, 2), 10);
    const std::string gorm = Write("Gorm's band.Bgd", DumpOf(0, 1), 20);
    Write("Error! Road thieves.Bgd", DumpOf(0, 2), 30);
    Write("Player 001 (quicksave).sav", "not a dump", 40);

    const outside::BattleDumpFile newest = outside::NewestBattleDump(folder.string(), base);
    EXPECT_EQ(newest.Path, gorm);
    EXPECT_EQ(outside::BattleDumpFileFoe(newest.Path), 1);

    EXPECT_EQ(outside::NewestBattleDump(folder.string(), base + std::chrono::seconds(15)).Path, gorm);
    EXPECT_TRUE(outside::NewestBattleDump(folder.string(), base + std::chrono::seconds(20)).Path.empty());
    EXPECT_EQ(outside::BattleDumpFileFoe((folder / "no such file.Bgd").string()), -1);
}

} // namespace
