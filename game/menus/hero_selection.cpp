// The hero's name, kept apart from the window so that the campaign's readers link without it.
#include "game/menus/hero_selection.h"

std::u16string HeroName;
