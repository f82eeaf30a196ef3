// The game options: 27 options of the user's options file (section "Main" of OptionsIni), kept in an
// option record and in the globals other screens read, shown on three pages of "Options_Window". The
// sound volumes apply while the sliders move and the difficulty as soon as a level is chosen; apply
// writes every option back, cancel reads them again from the document in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;

enum TOptionKind : uint8_t {
    okYesNo,
    okDifficulty,
    okVolume,
    okShadow,
    okTexture,
    okNone, // shown, never read or written
};

struct TGameOption {
    std::string_view Key;  // the key in the options file; empty when not stored
    std::string_view Name; // the controls "cb_" + Name and "c_" + Name
    TOptionKind Kind;
};

constexpr int32_t GameOptionCount = 27;

// The options in the order they are read and written.
inline constexpr std::array<TGameOption, GameOptionCount> GameOptions = {{
    {"Game_HeroPath", "HeroPath", okYesNo},
    {"Game_SecondClickToPath", "SecondClickToPath", okYesNo},
    {"Game_DifficultyLevel", "DifficultyLevel", okDifficulty},
    {"Music_MusicVolume", "MusicVolume", okVolume},
    {"Music_VolumeEffects", "VolumeEffects", okVolume},
    {"Music_MusicCache", "MusicCache", okYesNo},
    {"Music_InterfaceSound", "InterfaceSound", okYesNo},
    {"Music_EventsSound", "EventsSound", okYesNo},
    {"Render_InterfaceAnimation", "InterfaceAnimation", okYesNo},
    {"Render_VolumetricFog", "VolumetricFog", okYesNo},
    {"Render_ReflectionsInWater", "ReflectionsInWater", okYesNo},
    // The anti-aliasing switch shares its key with the launcher's.
    {"Render_AntiAliasing", "MSAA", okYesNo},
    {"Render_ATOC", "ATOC", okYesNo},
    {"Render_AO", "AO", okYesNo},
    {"Render_ArmorReflections", "ArmorReflections", okYesNo},
    {"Render_RSM", "RSM", okYesNo},
    {"Render_HDRRendering", "HDRRendering", okYesNo},
    {"Render_ShadowsResolution", "ShadowsResolution", okShadow},
    {"Render_TextureQuality", "TextureQuality", okTexture},
    {"", "InterfaceSize", okNone},
    {"AutoSave", "AutoSave", okYesNo},
    {"CascadeBattle", "CascadeBattle", okYesNo},
    {"UseTutorial", "UseTutorial", okYesNo},
    {"IndividualSort", "IndividualSort", okYesNo},
    {"TimeLiturgia", "TimeLiturgia", okYesNo},
    {"BattleGrid", "BattleGrid", okYesNo},
    {"ActionNum", "ActionNum", okYesNo},
}};

// The shadow-map edge of the options, stored in the options file as its 32-bit number of pixels; files
// may also hold the buttons' numbers 1..3 (ShadowButtonSmall, ShadowButtonLarge).
enum class TShadowResolution : int32_t {
    Small = 1024,
    Medium = 2048,
    Large = 4096,
};
enum : int32_t {
    ShadowButtonSmall = 1,
    ShadowButtonLarge = 3,
};

// Option numbers the code refers to.
enum : int32_t {
    OptDifficulty = 2,
    OptMusicVolume = 3,
    OptEffectsVolume = 4,
    OptShadows = 17,
    OptTextures = 18,
    OptInterfaceSize = 19,
    OptAutoSave = 20,
};

// One value per option in table order (Yes/No as 0 or 1).
struct TOptionValues {
    std::array<int32_t, GameOptionCount> Value{};
};
extern TOptionValues OptionValues;
// The values in force; the volumes of ApplyVolumes come from here.
extern TOptionValues AppliedOptions;

// The chosen difficulty 1..4: what the options file keeps, the difficulty window shows and a new game
// starts at. The level in force is Difficulty (saved_game.h): a loaded game plays at its own.
extern int32_t DifficultyOption;
extern TShadowResolution ShadowResolutionOption;
extern int32_t TextureQualityOption;
extern uint8_t UseTutorialOption;
extern uint8_t IndividualSortOption;
extern uint8_t TimeLiturgiaOption;
extern uint8_t BattleGridOption;
extern uint8_t ActionNumOption;
// 1: a blocking visual event of a battle keeps the battle busy until its own end (the battle reads it
// through BattleMenuOptions, game/battle/menus_seam.h). AutoSaveOption is the save lists' (save_lists.h).
extern uint8_t CascadeBattleOption;

extern TGUI_GraphicWindow* OptionsWindow;

// The stored value rules: a difficulty outside 1..4 gives 2; a shadow edge of 1, 2 or 3 is 1024, 2048
// or 4096 and anything but those six values 2048; a texture size outside 256..4096 gives 1024.
int32_t ValidDifficulty(int32_t stored);
TShadowResolution ValidShadowResolution(int32_t stored);
int32_t ValidTextureQuality(int32_t stored);

void LoadGameOptions();
void BindOptionsControls();
void ApplyVolumes();
// Writes every option; false when the file could not be written (the player is told).
bool SaveOptionsClick();
void CancelOptionsClick();
// 1..4 becomes the chosen level and the level in force; any other level sets Difficulty to 2 only.
void SetDifficulty(int32_t level);
// What the controls do (the window's handlers call these).
void ChooseDifficulty(int32_t level);
void ChooseShadows(TShadowResolution value);
void ChooseTextures(int32_t value);
void ChooseOptionsPage(int32_t page);
// A slider moved: option 3 (music) or 4 (effects) at position 0..1.
void MoveVolumeSlider(int32_t option, float position);

// Points the saved games' difficulty at DifficultyOption and the battle's cascade switch at
// CascadeBattleOption.
void InstallGameOptions();

void CreateOptionsWindow();
void DestroyOptionsWindow();
// The state back to the start; the window freed.
void ResetOptions();
