// Hint frames: tooltips built of line blocks (a picture, a caption, a text list), measured, framed by
// the little frame's pictures and drawn at their owner widget or the mouse cursor. HintSlots holds
// them: slot 0 is the one pointer-entry hint every screen shares, the slots above carry the map's
// notices. This header also holds the per-frame cycle that shows, hides and draws a composed hint, and
// the notices. Main thread only.
//
// Every screen uses them, so they live in the shell, above gui/ and render/ (through the glue's sprites)
// and game/core (texts). Their time is the shell's frame clock (GetTimeMs) and their pictures come from
// the main renderer; the interface texts are read from the shell's TextsIni.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;

// ---- Flag bits of a hint ----
constexpr uint16_t HintHideOffOwner = 4;     // hide while the pointer is not on the owner
constexpr uint16_t HintHideAfterTime = 128;  // hide once shown longer than the show time
constexpr uint16_t HintShowOnOwner = 2;      // show while the pointer is on the owner
constexpr uint16_t HintShowAfterDelay = 128; // show after the show delay, placed at the owner

// Hint states.
constexpr uint8_t HintOff = 0;
constexpr uint8_t HintWaiting = 1;
constexpr uint8_t HintShown = 2;
constexpr uint8_t HintDisappearing = 3;
constexpr uint8_t HintAppearing = 4;

// The hint's text colour (ARGB): pale yellow at alpha 200.
constexpr uint32_t HintColor = 0xC8FFFF78u;
// Height of a separator block.
constexpr int32_t HintSeparatorHeight = 12;

// One line block of a hint.
struct THintLine {
    int32_t Picture = 0;     // sprite, 0 none
    uint8_t WidePicture = 0; // stretched over the hint's width, adds no width
    int32_t SecondPicture = 0;
    std::unique_ptr<TGUI_StringList> Text; // created on demand
    std::unique_ptr<TGUI_Label> Caption;   // created on demand
    int32_t Y = 0;                         // set while drawing
    int32_t Height = 0;                    // the block's height as measured by ShowHint

    THintLine();
    ~THintLine();
    THintLine(THintLine&&) noexcept;
    THintLine& operator=(THintLine&&) noexcept;
    bool Empty() const;
};

// Frame pieces, in the order the hint keeps them.
enum THintPiece : int32_t {
    PieceTop = 0,
    PieceRight,
    PieceBottom,
    PieceLeft,
    PieceTopRight,
    PieceBottomRight,
    PieceBottomLeft,
    PieceTopLeft,
    HintPieceCount = 16 // eight frame pieces, then eight arrow pieces that no hint uses
};

struct THint {
    int32_t Slot = 0;
    uint16_t HideFlags = 0;
    uint16_t ShowFlags = 0;
    uint8_t Arrow = 0;
    uint8_t Style = 0;
    int32_t ContentTime = 0;
    uint8_t State = HintOff;
    int32_t StateTime = 0;
    TGUI_Object* Owner = nullptr;
    uint8_t ReleaseOwner = 0;
    THint* Parent = nullptr;
    int32_t PointerMoveTime = 0;
    int32_t LastPointerX = -1;
    int32_t LastPointerY = -1;
    int32_t ShowDelay = 0;
    int32_t AppearanceWait = 0;
    int32_t DisappearanceWait = 0;
    int32_t ShowTime = 3000;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Pieces[HintPieceCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t Background = -1;
    std::vector<THintLine> Lines;
    TGUI_Object* AttachedWidget = nullptr;
    uint8_t AttachedPlacement = 0;
    // The separator picture: a sprite of its own (drawing a separator re-sizes it to the hint's width).
    int32_t SeparatorPicture = -1;
};

// The hint frames. A deque: growing it never moves a hint that someone holds.
extern std::deque<THint> HintSlots;
// The slot of the newest chained notice; 0 when none is alive.
extern uint32_t NoticeCount;

// ---- Composing (hint_frames.cpp) ----

// Every field to its start value (show time 3000, last pointer position -1), the background loaded.
void InitHint(THint& hint, int32_t slot);
// HintSlots sized to count slots, each initialised with its index (the loading thread uses 12).
void CreateHintSlots(int32_t count);
void SetHintOwner(THint& hint, uint16_t hideFlags, uint16_t showFlags, THint* parent, uint8_t releaseOwner,
                  TGUI_Object* owner);
// Off, times cleared, style and arrow stored, every line block's widgets freed and the blocks removed.
void ClearHint(THint& hint, uint8_t style, uint8_t arrow);
// Appends an empty line block unless the last one is still empty.
void AddHintLine(THint& hint);
// The last block's picture; the hint waits with a fresh content time. Nothing without a block.
void SetHintLinePicture(THint& hint, int32_t sprite);
// The last block's text list, created on first use; nullptr without any block.
TGUI_StringList* HintLineText(THint& hint);
// The last block's caption, created on first use; nullptr without any block.
TGUI_Label* HintLineCaption(THint& hint);
// A separator block (the separator picture, wide) followed by a new empty block.
void AddHintSeparator(THint& hint);
// Measures the hint and prepares its frame pieces; an empty hint is switched off.
void ShowHint(THint& hint, int32_t minimumWidth);
// A new block with the text in the font and the hint colour, then ShowHint.
void ShowTextHint(THint& hint, std::u16string_view text, int32_t font);
// ShowHint, then shown at once (an empty hint stays off).
void PinHint(THint& hint);
// Hidden at once until composed again.
void ResetTutorialHint(THint& hint);
// Back to the start values, keeping the slot, the content time, the background and the pieces.
void ResetHint(THint& hint);

// The hint font (the 15-pixel interface font).
int32_t HintFont();
// Adds the text to a text list in the font and the hint colour, rows centred.
void AddHintText(TGUI_StringList& list, std::u16string_view text, int32_t font);

// ---- The cycle and the notices (hint_cycle.cpp) ----

// One frame of a hint: shows, hides, places and draws it.
void UpdateTutorialHints(THint& hint);
// Every slot in index order.
void RunHintCycle();
// Shows a text as the next chained notice at the anchor widget.
void AddNoticeHint(std::u16string_view text, TGUI_Object* anchor, uint8_t arrow);
// What a building notice tells: captured (with the lost building's sound when sound is on) or defended.
enum class TBuildingNoticeKind : int32_t { Captured = -1, Defended = 0 };
// Any other kind shows nothing.
void ShowBuildingCaptureNotice(std::u16string_view buildingText, std::u16string_view armyText,
                               TBuildingNoticeKind kind, TGUI_Object* anchor);

// ---- The interface texts (TextsIni, game_start.h) ----

// The text of a key in section "Texts" or "Hints" in the current language, else English; empty when the
// section or the key is missing or its value is empty. Section "Texts" is selected again afterwards, as
// the texts' other readers expect.
std::u16string InterfaceText(std::string_view section, std::string_view key);
// Whether the interface texts hold the key in that section at all (an empty value counts).
bool InterfaceTextKnown(std::string_view section, std::string_view key);

// How a frame piece is turned.
enum class THintPieceShape : uint8_t { AsDrawn, FlipVertical, FlipHorizontal, FlipBoth, TurnLeft, TurnRight };
// ---- The pictures of the hint frames, on the main renderer (nothing without one) ----

// A new sprite showing a picture of "Common\" under the interface's "Windows\" folder, sized to the
// picture; -1 when none can be made.
int32_t HintPicture(std::string_view name);
// Rebuilds the piece's quad at the origin as length x thickness (length 0: the picture's own size) with
// the alpha, then flips or turns it. A turned piece stands thickness wide and length high at the origin;
// turned left the picture's top faces left, turned right it faces right. The quad shows the picture's
// own part of its texture.
void ShapeHintPiece(int32_t sprite, THintPieceShape shape, float length, float thickness, uint8_t alpha);

// The main renderer's cursor picture: its offset from the pointer and its size; false without one.
bool HintCursorPicture(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height);

// Gives a sprite of a text widget (the hints', the menus' lists) the interface pass's sprite shaders;
// nothing without the main renderer or that sprite.
void UseInterfaceSpriteShaders(int32_t sprite);

// Test support: the slots freed, the counter 0 and the texts' procedures back to their defaults.
void ResetHintModule();
