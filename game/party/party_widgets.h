// What the party widget kit (personage slots, item slots, inventory lists, the dragged object) shares:
// the pictures it makes and changes on the renderer, what it asks of the tent, the building window and
// the info pop-ups (called directly: they are its neighbours in the party screens), and the small
// drawing helpers. Main thread only.
//
// The widgets draw into their window's scene through the toolkit's drawing calls (gui_drawing.h), so the
// renderer's scene lists see every command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class T3D_Render;
class TGUI_Object;
class TGUI_Window;
struct TInventoryList;
struct TPersonage;

// ---- Pictures ----

// The kit's pictures on the main renderer; without one nothing is made (-1) and nothing changes.

// A sprite showing a picture under the interface's "Windows\" folder ("Inventory\slot_inventory"), sized
// to it; -1 when none can be made.
int32_t PartyPicture(std::string_view path);
// An empty sprite with the interface's sprite shaders; -1 when none can be made.
int32_t PartyNewSprite();
// A copy of a sprite (its picture, size and states); -1 for a sprite that does not exist.
int32_t PartyCloneSprite(int32_t sprite);
void PartyDeleteSprite(int32_t sprite);
void PartySetSpriteSize(int32_t sprite, float width, float height);
void PartySetSpriteAlpha(int32_t sprite, uint8_t alpha);
// dest (made by PartyNewSprite, so alpha-blended) shows the main texture of source as one quad of
// width x height; a picture whose sides are not powers of two shows only its own part of the texture.
void PartyShowTextureOf(int32_t dest, int32_t source, float width, float height);
// The sprite's size; false for a sprite that does not exist.
bool PartySpriteSize(int32_t sprite, float& width, float& height);
// One quad of a printed text (a glyph) gets the alpha and is moved dy pixels down.
void PartyStyleGlyph(int32_t sprite, int32_t quad, uint8_t alpha, float dy);

// ---- The screens behind the widgets ----

// The kit's clock now: the toolkit's clock (the game clock in the program).
int32_t PartyNow();
// The time the pulsing marks (a new level's sign, the battle marks, the upgrade trees' learnable nodes
// and glows) are shown at: PartyNow, or while a screen paces its idle motion, the time it set with
// SetPartyPulseTime, until it sets none. A still screen then draws the same picture between its paced
// steps.
int32_t PartyPulseNow();
void SetPartyPulseTime(std::optional<int32_t> time);
// The personage of the selected army-panel place of the building window when it is on top, else the
// tent's current member while the tent is on top; nullptr otherwise.
TPersonage* PartySelectedPersonage();
bool PartyTentOnTop();
bool PartyBuildingOnTop();
// Plays an interface sound slot (the shell's sound table) when sound is on.
void PartyPlaySound(int32_t slot);
// The personage info pop-up's window (empty-slot hints are shown only inside it); nullptr none.
TGUI_Window* PartyPersonageInfoWindow();

// ---- Drawing helpers ----

// Appends a draw of the sprite at (x, y) to the window's scene; alpha -1 keeps the sprite's own.
void PartyDraw(const TGUI_Window* window, int32_t sprite, int32_t x, int32_t y, int32_t alpha);
// The hover fade of a region: top·(now − enter)/120 while the pointer is on it, top − top·(now −
// leave)/120 after it left, within 0..top; 0 when neither time is set.
int32_t HoverFadeAlpha(const TGUI_Object& region, int32_t top, int32_t now);

// A picture of the kit, made once by its path and kept (pictures shared by every widget).
int32_t SharedPicture(std::string_view path);
// A copy of a shared picture sized width x height, made once by its key.
int32_t SharedSizedPicture(std::string_view path, int32_t width, int32_t height);

// The interface text of a Texts key.
std::u16string PartyText(std::string_view key);

// Test support: the shared pictures forgotten.
void ResetPartyWidgets();
