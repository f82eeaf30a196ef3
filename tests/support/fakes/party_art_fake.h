// Stand-ins for what the party widget kit takes from the renderer and the screens: named pictures of
// fixed sizes on the recording renderer's sprite table, copies, sizes and alphas kept per sprite, a
// settable game clock, the hint art and texts of fake_hint_art, and the draws read back by picture name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fake_party_art {

// Picture sizes: frames and hover pictures 96 x 96, "Common\button_trade_*" 90 x 30, others 24 x 24.
constexpr int32_t ButtonWidth = 90;
constexpr int32_t ButtonHeight = 30;
// The interface fonts: glyphs advance 8 pixels, lines 16 high (UIFonts 25 and 27).
constexpr int32_t Font = 7;
constexpr int32_t GlyphAdvance = 4;

// Installs fake_hint_art (drawing, hint art, texts) and the kit's art, and a tick source under the game
// clock, which the kit reads through the toolkit while no processor runs; resets the kit.
void Install();
void Uninstall();

// The game clock's time (1000 after Install), and the clock set to a new time.
extern int32_t Now;
void SetNow(int32_t ms);
// A sprite's name: the picture path ("Inventory\slot_inventory"), "copy of <name> WxH" for a sized copy,
// "sprite N" for an empty sprite, "icon N" for the item icons the test registers; empty for others.
std::string NameOf(int32_t sprite);
void SetName(int32_t sprite, std::string_view name);
// The last alpha given to a sprite (255 when never given).
uint8_t AlphaOf(int32_t sprite);
// What a sprite shows after ShowTextureOf: "<name of source> WxH".
std::string TextureOf(int32_t sprite);
// Glyphs styled: "sprite N quad Q alpha A dy D".
extern std::vector<std::string> Glyphs;
// The draws since the last ClearDraws as "<name> at (x, y) alpha A"; clips as "clip (l, t, r, b)" (after a
// pop, the rectangle in force again).
std::vector<std::string> NamedDraws();

} // namespace fake_party_art
