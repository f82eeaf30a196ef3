// What the menus tell the player: the interface texts, where a missing key shows its name, and the box
// that shows a report.
#include "game/core/game_texts.h"
#include "game/menus/menu_services.h"
#include "game/shell/game_start.h"
#include "platform/win32/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kept at namespace scope because the lambda that fills it captures nothing.
std::vector<std::string> boxes;

TEST(MenuTexts, AMissingTextShowsItsKeyAndAReportGoesToABox) {
    // The lookups below pass bare keys: LoadGameError is found as LoadGameError_Eng under this
    // language.
    SetLanguageKeys("ENG");
    TextsIni.LoadFromText("[Texts]\nLoadGameError_Eng=The game could not be loaded.\nFileCorrupt_Eng=Damaged "
                          "file\nScenario_Eng=\n[Hints]\nSaveLoad_Delete_CurrentSave_Eng=Delete this save\n");
    // Selected before the lookups, so the last check can tell whether reading from Hints moved the
    // selection.
    TextsIni.SelectSection("Texts");
    EXPECT_EQ(MenuText("Texts", "LoadGameError"), u"The game could not be loaded.");
    EXPECT_EQ(MenuText("Hints", "SaveLoad_Delete_CurrentSave"), u"Delete this save");
    EXPECT_EQ(MenuText("Texts", "NoSuchKey"), u"NoSuchKey") << "a missing text shows its key";
    EXPECT_EQ(MenuText("Texts", "Scenario"), u"") << "a text given as empty stays empty";
    EXPECT_EQ(MenuText("Hints", "Scenario"), u"Scenario") << "the key is given in the texts only";
    // ReadString names no section, so it would miss this key if a lookup had left Hints selected.
    EXPECT_EQ(TextsIni.ReadString("FileCorrupt_Eng"), "Damaged file") << "the texts' section stays selected";

    boxes.clear();
    // Takes the place of a real box, which would wait for a click, and keeps just the text.
    win32::SetMessageBoxProc(
        [](const std::string& text, const std::string&, uint32_t) { boxes.push_back(text); });
    ReportToPlayer(MenuText("Texts", "LoadGameError"));
    win32::SetMessageBoxProc(nullptr);
    // Comparing the whole vector also proves that exactly one box was shown.
    EXPECT_EQ(boxes, std::vector<std::string>{"The game could not be loaded."});
}

} // namespace
