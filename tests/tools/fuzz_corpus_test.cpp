// The fuzz corpora's samples follow the sample data set they stand for, so that the targets start from what
// the game reads.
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

std::string WithoutFinalNewline(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The content tables' sample is the four tables of the sample data, split as the target splits its input
// (at lines "~~~"): Gorm the Chief is the boss, the Bandit Chief a bandit.
TEST(FuzzCorpus, TheContentTablesSampleIsTheSampleDataSetsTables) {
    const fs::path tests = std::getenv("VELMORA_TEST_DATA");
    const std::string sample = ReadText(tests / "fuzz/corpus/content_tables/sample.txt");
    ASSERT_FALSE(sample.empty());
    size_t start = 0;
    for (const char* name : {"Bonuses.Ini", "Spells.Ini", "Items.Ini", "Units.Ini"}) {
        const size_t end = sample.find("\n~~~\n", start);
        const std::string part =
            sample.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? sample.size() : end + 5;
        const std::string data = ReadText(tests / "../data/Config" / name);
        ASSERT_FALSE(data.empty()) << name;
        EXPECT_TRUE(WithoutFinalNewline(part) == WithoutFinalNewline(data))
            << name << " of the sample differs from data/Config/" << name;
    }
    EXPECT_EQ(start, sample.size()) << "the sample holds more than the four tables";
}

} // namespace
