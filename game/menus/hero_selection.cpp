#include "game/menus/hero_selection.h"

std::u16string HeroName;
