// Small routines that the screens of several parts of the game share: the row of a formation slot, the
// personage selected in the party windows and its display names, the loading defaults copied into the
// user's options, the random menu background with its particle effect, a case-insensitive replace-all,
// the current scenario's display name, the difficulty setter, label texts and the deletion of the
// scenario start file.
#pragma once

#include "game/shell/idle_clock.h"
#include "render/particle.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TGUI_GraphicWindow;
struct TPersonage;

// The menu backgrounds, 1..24 (element 0 unused); only 1..23 are drawn.
inline constexpr int32_t BackgroundNameCount = 24;
extern const std::array<std::string_view, BackgroundNameCount + 1> BackgroundNames;
extern TParticleEffect BackgroundEffect;
extern int32_t BackgroundSprite;

// 1 front row (slots 0..4), 2 middle (5..8), 3 back (9..11), 0 otherwise.
int32_t PanelSlotRow(int32_t slot);
// The wide display name, else the 40-character name; the short forms likewise.
std::u16string GetPersItemsText(const TPersonage& unit);
std::u16string GetPersItemsTextShort(const TPersonage& unit);
// The shipped loading defaults (the progress bar size and the arena sizes) copied into the user's
// options where the user's file lacks them; the options are then saved in the user data folder. A save
// that fails is reported (ShellReport, in UTF-8) with OptionsNotSavedMessage, so the start-up calls it
// once the interface texts of the game's language are loaded.
void CopyOptionsDefaults();
// "The options could not be saved in <the options file's real path>." in the interface texts' language.
std::u16string OptionsNotSavedMessage();
// A random menu background into the window's "s_Background" and its particle effect; the texture, or -1
// when the picture is missing (nothing else then changes).
int32_t LoadBackgroundImage(TGUI_GraphicWindow& window, int32_t oldTexture);
// A picture's particle effect over a window, centred on the GUI space: moved at most
// BackgroundEffectRate times a second (it drifts slowly and looks the same) and only while the process
// stays under the pacing's processor budget (TIdleAnimationClock); the frames between show it as it
// stood, so that a screen whose other layers are still is not drawn again for it. The pacing starts
// afresh (moves at the next drawing) after Restart.
inline constexpr int32_t BackgroundEffectRate = 30;
// The menu background's budget: its 2D picture is cheap to draw again.
inline constexpr double MenuEffectCores = 0.2;
struct TEffectPacing {
    explicit TEffectPacing(double cores) : Clock(cores, 1000 / BackgroundEffectRate) {}
    void Restart() { Clock.Reset(); }
    TIdleAnimationClock Clock;
    int32_t Moved = 0;
};
void DrawPacedEffect(TParticleEffect& effect, TEffectPacing& pacing, int32_t scene, float scale);
// A particle effect at a point (an effect that moves with its emitter), paced so.
void DrawPacedEffectAt(TParticleEffect& effect, TEffectPacing& pacing, int32_t scene, float x, float y,
                       float scale);
// The menu background's effect (BackgroundEffect) so.
void DrawBackgroundEffect(int32_t scene, float scale);
// Every occurrence of find (any case) replaced, the search going on after each insertion. An empty find,
// or a replacement equal to find in any case, changes nothing.
std::u16string ReplaceTextAll(std::u16string_view text, std::u16string_view find,
                              std::u16string_view replacement);
// The scenario's title, else name, else the selected list entry;
// a three-character extension removed.
std::u16string GetScenarioDisplayName(std::u16string_view name);
// Sets the text of the window's label of that name; false when there is none.
bool SetLabelText(TGUI_GraphicWindow& window, std::string_view name, const std::u16string& text);
// Before the first save of a new scenario (savesMade, the menus' SaveCount, below 1): the scenario start
// file in the save folder is deleted. Only a plain file name is ever deleted.
void DeleteStartScenarioFile(int32_t savesMade);

// The game window's size from the options' ScreenResolution and the display's size. No size, one no
// window can have, or one larger than the display either way (a size kept from another screen) gives the
// display's size, so that the whole window lies on the screen.
struct TScreenSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TScreenSize&) const = default;
};
TScreenSize ChooseScreenSize(int32_t width, int32_t height, int32_t displayWidth, int32_t displayHeight);

// The module's tables and state back to the start (the background effect freed).
void ResetScreenUtils();
