// The picture generator: the manifest (one picture a line), the recipes that draw each picture, and the
// writing of the whole set below a game folder with its contact sheet.
//
// A manifest line: path width height format recipe colours [label]
//   path     below the game folder, '/' between folders; ".tga" for TGA, ".dds" for DXT1 and DXT5
//   format   TGA (32-bit, top-down), DXT1 or DXT5 (one mip level)
//   recipe   a recipe name, some with a variant after a colon ("button:hover", "glyph:shield")
//   colours  RRGGBB or RRGGBBAA, separated by commas; "-" for none
//   label    the rest of the line: the letters, number or title the recipe draws (optional)
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include "tools/uigen/canvas.h"
#include "tools/writers/picture_files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PictureLine {
    int32_t Line = 0; // line number in the manifest, from 1
    std::string Path;
    int32_t Width = 0;
    int32_t Height = 0;
    PictureFormat Format = PictureFormat::Tga32;
    std::string Recipe;
    std::string Variant;
    std::vector<Rgba> Colors;
    std::string Label;
};

// Parses a manifest. False with error "manifest line N: ..." at the first bad line: a missing field, a
// size outside 1..4096, an unknown format, recipe or variant, too few colours for the recipe, a bad
// colour, a path that is absolute, climbs out with "..", has an extension that does not fit the format,
// or names a file that an earlier line names (letter case aside).
bool ParseManifest(std::string_view text, std::vector<PictureLine>& pictures, std::string& error);

// The recipes by name with the least number of colours each needs and its variants (empty: none).
struct RecipeInfo {
    std::string_view Name;
    int32_t MinColors;
    std::vector<std::string_view> Variants;
};
const std::vector<RecipeInfo>& Recipes();

// The word of a framed slot ("slot" with a label): every slot's word has one letter size, whatever the
// slot's side, so that slots side by side read alike; the words go on one row while it fits inside the
// frame (MaxWidth), else on further rows, broken at spaces.
inline constexpr int32_t SlotWordPixelSize = 15;
struct SlotWord {
    int32_t PixelSize = 0;
    float MaxWidth = 0;
    std::vector<std::string> Rows;
};
SlotWord LayOutSlotWord(const GlyphFace& face, std::string_view label, int32_t width, int32_t height);

// Draws one picture.
Canvas DrawPicture(const PictureLine& picture, const GlyphFace& face);

// Draws and writes every picture below root, creating folders. False with error when a file cannot be
// written. files and bytes: what was written. When sheet is given, it receives the contact sheet: every
// picture as the file holds it (DXT decoded), scaled into a cell, with its file name.
bool WritePictureSet(const std::vector<PictureLine>& pictures, const std::filesystem::path& root,
                     const GlyphFace& face, size_t& files, size_t& bytes, std::string& error,
                     RgbaImage* sheet = nullptr);

// The contact sheet of named pictures.
RgbaImage ContactSheet(const std::vector<std::pair<std::string, RgbaImage>>& pictures, const GlyphFace& face);
