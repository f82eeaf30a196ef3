// How the text widgets place and blend their text: the alignment of labels, list rows and edits, the
// blending of label and edit text sprites and the source blend of list rows.
#pragma once

#include <cstdint>

// Where a text stands against its anchor: a label's X, a list row's or an edit's text area. A justified
// list item aligns its rows left (the list does not stretch them).
enum class TTextAlign : uint8_t {
    None = 0, // a list row keeps the offset it had (0 after a clear), a label its last drawing x
    Left = 1,
    Centre = 2,
    Right = 3,
    Justified = 4,
};

// The blend factors of a label's or an edit's text sprite: additive (source alpha and one), normal
// (source alpha and inverse source alpha), darkening (zero and inverse source alpha); None sets no
// factors (an edit's start).
enum class TTextBlending : uint8_t {
    None = 0,
    Additive = 1,
    Normal = 2,
    Darkening = 3,
};

// The source blend of a list's row sprites: one, source alpha or zero.
enum class TRowBlending : uint8_t {
    One = 1,
    SourceAlpha = 2,
    Zero = 3,
};
