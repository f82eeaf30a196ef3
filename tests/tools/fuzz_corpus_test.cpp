// The fuzz corpora's samples stand for the sample data set, so that the targets start from tables the
// game reads.
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/support/content_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unit type of a name, 0 when none has it.
int32_t UnitTypeNamed(const std::string& name) {
    for (int32_t t = 1; t <= UnitTypeCount; ++t)
        if (UnitTypes[t].Name.Str() == name)
            return t;
    return 0;
}

// The content tables' sample, split as the target splits its input (at lines "~~~") into Bonuses.Ini,
// Spells.Ini, Items.Ini and Units.Ini, loads as the game loads its tables: every table gets entries, Gorm
// the Chief is a boss and the Bandit Chief a bandit.
TEST(FuzzCorpus, TheContentTablesSampleLoadsWithGormTheChiefAsTheBoss) {
    const fs::path tests = std::getenv("VELMORA_TEST_DATA");
    const std::string sample = ReadText(tests / "fuzz/corpus/content_tables/sample.txt");
    ASSERT_FALSE(sample.empty());
    ContentFolder game;
    size_t start = 0;
    for (const char* name : {"Bonuses.Ini", "Spells.Ini", "Items.Ini", "Units.Ini"}) {
        const size_t end = sample.find("\n~~~\n", start);
        ASSERT_LT(start, sample.size()) << "the sample has no part for " << name;
        game.Write(std::string("Config/") + name,
                   sample.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? sample.size() : end + 5;
    }
    EXPECT_EQ(start, sample.size()) << "the sample holds more than the four tables";
    InitContentGlobals();
    LoadBonuses(false);
    LoadSpells(false);
    LoadItems(false);
    LoadUnitTypes(false);
    EXPECT_GT(BonusGroupCounts[1], 0);
    EXPECT_GT(SpellCount, 0);
    EXPECT_GT(ItemCount, 0);
    struct Case {
        const char* Name;
        TUnitClass Group;
    };
    for (const Case& c :
         {Case{"Gorm the Chief", TUnitClass::Bosses}, Case{"Bandit Chief", TUnitClass::Bandits}}) {
        const int32_t type = UnitTypeNamed(c.Name);
        ASSERT_GT(type, 0) << c.Name;
        EXPECT_EQ(static_cast<int>(UnitTypes[type].SortGroup), static_cast<int>(Ord(c.Group))) << c.Name;
    }
}

} // namespace
