// The head pictures of the Duke models, which a unit type's ReplaceHead value picks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bare name of the head picture of a model file: a Duke model ("DukeArmor" models by their number,
// "DukeArmor01" for 01 and 03, else "DukeArmor02"; other Duke models by their own bare name) with a
// ReplaceHead value of 260..265, 282 or 283 followed by "01".."08"; any other model or value the model's
// bare name.
std::string HeadPictureName(std::string_view model, int32_t replaceHead);
