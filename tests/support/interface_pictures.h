// The interface's pictures for tests of the screens' widgets on the recording renderer: a copy of the run
// folder's "Interface\Windows" folder, every picture under its own name and kind, at sizes of the tests'
// own, so that the places a test expects stay plain sums. The widgets load them through the renderer as
// in the game, and what they drew is read back by picture name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace interface_pictures {

// The sizes: "Common\button_trade_*" 90 x 30; frames, selections and locks (names holding "slot_",
// "Selection" or "Locked") 96 x 96; the personage pop-up's ground "Info\window_info" 300 x 200;
// "Common\LittleFrame_line" 32 x 12, "Common\LittleFrame_corner"
// 26 x 14, "Common\Black" 4 x 4; every other picture 24 x 24. A picture that is missing shows the
// interface's "Unknown.tga".
constexpr int32_t ButtonWidth = 90;
constexpr int32_t ButtonHeight = 30;
constexpr int32_t FrameSize = 96;
constexpr int32_t InfoWidth = 300;
constexpr int32_t InfoHeight = 200;
constexpr int32_t LineLength = 32;
constexpr int32_t LineThickness = 12;
constexpr int32_t CornerWidth = 26;
constexpr int32_t CornerHeight = 14;
constexpr int32_t BlackSize = 4;
constexpr int32_t IconSize = 24;

// Points WindowsPath at the copy (written once per test program) and ShadersPath at the run folder's
// shaders.
void Use();

// The picture a sprite shows: its main texture's file below the Windows folder, in the folder's own case
// and without its extension ("Common\slot_melee"; "Unknown" for the stand-in picture), followed by
// " WxH" when the sprite is not at the picture's own size; "sprite N" for a sprite without a picture
// file; empty for no sprite.
std::string NameOf(int32_t sprite);
// The draws of the recorded scenes as "<name> at (x, y) alpha A", clips as "clip (l, t, r, b)".
std::vector<std::string> NamedDraws();
// The alpha of the sprite's first vertex (255 for a sprite without vertices).
uint8_t AlphaOf(int32_t sprite);

} // namespace interface_pictures
