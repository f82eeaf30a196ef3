/*
 * Puts test texts into TextsIni, adding a missing section by saving everything as text, appending
 * the section's header and loading the result again.
 */
#include "tests/support/interface_texts.h"

#include "game/shell/game_start.h"

#include <string>

namespace interface_texts {

void Set(std::string_view section, std::string_view key, std::u16string_view text) {
    if (!TextsIni.SelectSection(section)) {
        std::string bytes = TextsIni.SaveToText();
        // The appended header has to start on a line of its own.
        if (!bytes.empty() && bytes.back() != '\n')
            bytes += '\n';
        bytes += "[" + std::string(section) + "]\n";
        TextsIni.LoadFromText(bytes);
        TextsIni.SelectSection(section);
    }
    TextsIni.WriteString(std::string(key) + "_Eng", text);
    TextsIni.SelectSection("Texts");
}

bool UseSampleTexts() {
    const bool loaded = TextsIni.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini");
    TextsIni.SelectSection("Texts");
    return loaded;
}

} // namespace interface_texts
