// The shell's interface texts (TextsIni) as a test writes them: English texts ("<Key>_Eng") in sections
// such as "Texts" and "Hints", with section "Texts" selected afterwards, as the start-up leaves it. The
// module resets empty the texts again.
#pragma once

#include <string_view>

namespace interface_texts {

// Adds the key's text, or replaces it; a missing section is added.
void Set(std::string_view section, std::string_view key, std::u16string_view text);
// Loads the run folder's sample texts ("Config/Texts.ini"), as the start-up loads them; false when the
// file is missing.
bool UseSampleTexts();

} // namespace interface_texts
