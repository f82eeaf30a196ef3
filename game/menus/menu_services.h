// What the menus' windows share: the interface texts (a missing key shows its name), the message box
// that tells the player of a refused save or load, the window sounds, and the map window's state as
// the menus see it. Main thread only.
#pragma once

#include <string>
#include <string_view>

// A text of the interface texts (section "Texts" or "Hints"); a key the texts lack shows its name, a key
// they hold with an empty value stays empty.
std::u16string MenuText(std::string_view section, std::string_view key);
// A message the player should see (a refused or failed write, a failed load): a warning box.
void ReportToPlayer(std::u16string_view text);
// The window-open and window-close sounds, when sound is on.
void PlayMenuWindowSound(bool open);
// "Map_Window" exists and is the running top window, or is covered by a window over it.
bool MapWindowRunning();
bool MapWindowCovered();
