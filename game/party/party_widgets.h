// What the party widget kit (personage slots, item slots, inventory lists, the dragged object) shares:
// the pictures it makes and changes on the renderer, the procedures through which it reaches the tent
// and the building window (which fill them when they exist; inert until then), and the small drawing
// helpers. Main thread only.
//
// The widgets draw into their window's scene through the toolkit's drawing procedures (gui_drawing.h),
// so a test's fake drawing or the renderer's scene lists see every command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class T3D_Render;
class TGUI_Object;
class TGUI_Window;
struct TInventoryList;
struct TPersonage;

// ---- Pictures ----

struct TPartyArt {
    // A sprite showing a picture under the interface's "Windows\" folder ("Inventory\slot_inventory"),
    // sized to it; -1 when none can be made.
    int32_t (*NewPicture)(std::string_view path);
    // An empty sprite with the interface's sprite shaders; -1 when none can be made.
    int32_t (*NewSprite)();
    // A copy of a sprite (its picture, size and states); -1 for a sprite that does not exist.
    int32_t (*Clone)(int32_t sprite);
    void (*Delete)(int32_t sprite);
    void (*SetSize)(int32_t sprite, float width, float height);
    void (*SetAlpha)(int32_t sprite, uint8_t alpha);
    // dest (made by NewSprite, so alpha-blended) shows the main texture of source as one quad of
    // width x height.
    void (*ShowTextureOf)(int32_t dest, int32_t source, float width, float height);
    // The sprite's size; false for a sprite that does not exist.
    bool (*Size)(int32_t sprite, float& width, float& height);
    // One quad of a printed text (a glyph) gets the alpha and is moved dy pixels down.
    void (*StyleGlyph)(int32_t sprite, int32_t quad, uint8_t alpha, float dy);
};
extern TPartyArt PartyArt;

// ---- The screens behind the widgets ----

// Every entry may stay unset (nullptr): the call does nothing, a query answers "none", "no" or false.
// The tent and the building window fill the table when they exist.
struct TPartyProcs {
    // The personage of the selected army-panel place of the building window when it is on top, else of
    // the tent window; nullptr when neither is on top.
    TPersonage* (*SelectedPersonage)() = nullptr;
    bool (*TentOnTop)() = nullptr;
    bool (*BuildingOnTop)() = nullptr;
    // The tent refreshes the selected member's model; the building fills its equipment panel again;
    // the building refreshes its trade lists.
    void (*RefreshMemberModel)() = nullptr;
    void (*FillEquipmentSlots)() = nullptr;
    void (*RefreshBuildingTradeLists)() = nullptr;
    // The building window's market list (laid out again after a drop); nullptr when none.
    TInventoryList* (*BuildingMarketList)() = nullptr;
    // The list is the tent's list or one of the building window's two lists (they carry filter boxes).
    bool (*HasCategoryTabs)(const TInventoryList& list) = nullptr;
    // The tent's check box "cb_TakeHorse" is checked (the alternate weapon set is shown).
    bool (*AlternateSetOn)() = nullptr;
    // The game option "IndividualSort".
    bool (*IndividualSort)() = nullptr;
    // The personage info pop-up's window (empty-slot hints are shown only inside it); nullptr none.
    TGUI_Window* (*PersonageInfoWindow)() = nullptr;
    // Plays an interface sound slot (the shell's sound table) when sound is on.
    void (*PlaySound)(int32_t slot) = nullptr;
    // The game clock in milliseconds; the toolkit's clock when unset.
    int32_t (*Clock)() = nullptr;
};
extern TPartyProcs PartyProcs;

// The kit's clock now.
int32_t PartyNow();
// The selected personage, or nullptr.
TPersonage* PartySelectedPersonage();
bool PartyTentOnTop();
bool PartyBuildingOnTop();
void PartyPlaySound(int32_t slot);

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

// Test support: the pictures forgotten, the art and the procedures back to their defaults.
void ResetPartyWidgets();
