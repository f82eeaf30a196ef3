#include "engine/ini_file.h"
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

// The sample data set's Launcher section names every captioned component and every message in English
// and Russian.
TEST(LauncherTexts, TheSampleTextsCoverEveryComponentAndMessage) {
    vcl::Application::Initialize();
    const std::string path =
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini").string();
    TIniFile texts;
    ASSERT_TRUE(texts.Load(path));
    ASSERT_TRUE(texts.SelectSection("Launcher"));
    std::vector<std::string> names = {"DefaultGame",       "PseudoFullScreen",     "MessageFatalErrorLogfile",
                                      "MessageNoSound",    "MessageNoVideoMemory", "MessageNoGraph",
                                      "MessageMinWidth",   "MessageMinHeight",     "MessageGameStartFailed",
                                      "MessageSaveFailed", "MessageUpdateStart",   "MessageUpdate",
                                      "MessageUpdateEnd"};
    const std::set<std::string> captioned = {"TsBitBtn", "TsCheckBox", "TsGroupBox", "TsLabel",
                                             "TsRadioGroup"};
    TLauncher launcher(TLauncherStart{});
    for (const auto& component : launcher.Components())
        if (captioned.count(component->ClassName()) != 0)
            names.push_back(component->Name());
    for (const std::string& name : names)
        for (const char* language : {"_Eng", "_Rus"})
            EXPECT_FALSE(texts.ReadString(name + language).empty()) << name << language;
    // The language group: its caption and the nine languages.
    EXPECT_EQ(texts.ValueCount("rgLanguage_Eng"), 10);
    EXPECT_EQ(texts.ValueCount("rgLanguage_Rus"), 10);
}

// The launcher's shadow box stores 2048 when it is checked: the options window names that level with the
// box's own word, in every language of the sample texts, so that the player reads one quality in both.
TEST(LauncherTexts, TheShadowBoxAndTheOptionsNameTheLevelOf2048Alike) {
    const std::string path =
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini").string();
    TIniFile texts;
    ASSERT_TRUE(texts.Load(path));
    for (const char* language : {"_Eng", "_Rus"}) {
        ASSERT_TRUE(texts.SelectSection("Launcher"));
        const std::string box = texts.ReadString(std::string("cbShadowQuality") + language);
        ASSERT_TRUE(texts.SelectSection("Texts"));
        // "b_SQ2" is the options' button of 2048.
        const std::string level = texts.ReadString(std::string("ShadowsResolution2") + language);
        ASSERT_FALSE(level.empty()) << language;
        EXPECT_EQ(box.rfind(level, 0), 0u) << language << ": \"" << box << "\" and \"" << level << "\"";
    }
}

} // namespace
