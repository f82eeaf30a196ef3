// The unit rules and the content database sit under the battle and the campaign: no source of game/core
// includes a header of a library above it or of the screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(CoreLayering, NoCoreSourceIncludesALibraryAboveIt) {
    const char* tests = std::getenv("VELMORA_TEST_DATA");
    ASSERT_NE(tests, nullptr);
    const std::filesystem::path core = std::filesystem::path(tests) / ".." / "game" / "core";
    ASSERT_TRUE(std::filesystem::is_directory(core)) << core;
    const std::vector<std::string> above = {
        "game/battle/", "game/campaign/", "game/shell/", "game/arena/", "game/battleview/", "game/mapview/",
        "game/party/",  "game/menus/",    "render/",     "gui/",        "platform/"};
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(core)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#include \"", 0) != 0)
                continue;
            for (const std::string& folder : above)
                EXPECT_EQ(line.find("\"" + folder), std::string::npos)
                    << entry.path().filename() << ": " << line;
        }
    }
    EXPECT_GT(files, 10);
}

} // namespace
