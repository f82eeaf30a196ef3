// The hero chosen for a new game: the name the hero selection edits (the class and coat are the
// campaign's HeroClass and HeroCoat, game/campaign/campaign_state.h).
#pragma once

#include <string>

// The hero's name; shown for "#heroname" in dialogue texts and for speakers of the hero's unit types.
extern std::u16string HeroName;
