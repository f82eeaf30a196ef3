// game/shell: the game's shared services between the rules libraries and the screens: the music and
// sound tables (sound_tables.h, music.h), the frame tick and the per-frame services every screen uses
// (frame_tick.h), input recording (input_record.h), and this table of replaceable procedures through
// which the shell reaches screens and subsystems it does not link. The shell uses engine/, render/,
// gui/ and the rules libraries (game/core, game/campaign, game/battle); it never links a screen library.
//
// Every entry is inert while unset (nullptr): the call does nothing and a query answers "none". The game
// program fills the table when it links the screens; tests fill it with recording fakes. Every
// entry of the shell toward the screens lives here, so that there is one table to fill.
#pragma once

#include <cstdint>
#include <string>

class TGUI_Window;

struct TShellServices {
    // The battle effect library: the number of effects, the name of effect index (0-based), and the
    // sound index (into SoundEffects) the sound database loaded for it.
    int32_t (*EffectCount)() = nullptr;
    std::string (*EffectName)(int32_t index) = nullptr;
    void (*SetEffectSound)(int32_t index, int32_t sound) = nullptr;

    // A problem the player should hear of that does not end the game (a message box on the main
    // thread). Unset, the text goes to standard error.
    void (*ReportProblem)(const std::string& text) = nullptr;

    // ---- The map screen ----
    // The hero panel shows the hero army's current values again.
    void (*UpdateHeroPanel)() = nullptr;
    // The event the map screen runs next (negative: forced); the map looks for it once the shell raises
    // StoryCheckDue (map_screen_flags.h).
    void (*SetPendingStoryEvent)(int32_t event) = nullptr;
    // Whether a world position (x, z) lies inside the playable map area.
    bool (*IsInsideMapArea)(float x, float z) = nullptr;
    // true stops the campaign clock, false runs it; the map controls show the state.
    void (*SetMapPause)(bool paused) = nullptr;
    // The route display of an army rebuilt from its path, or hidden.
    void (*BuildArmyPath)(int32_t army) = nullptr;
    void (*HideArmyPath)() = nullptr;
    // The Visible flags of the map screen's interface panels.
    void (*SetMapPanelsVisible)(bool visible) = nullptr;
    // The overlay sprites the map screen made: the full-screen black fade and the letterbox bar; unset
    // or -1: none.
    int32_t (*FadeSprite)() = nullptr;
    int32_t (*LetterboxSprite)() = nullptr;

    // ---- The menus ----
    // The scenario selection: the text of the selected entry of the list its mode shows.
    std::u16string (*ScenarioListEntry)() = nullptr;

    // ---- The start-up ----
    // The loading screen's scene preparation for the window size: the map renderer, then the arena
    // scene with its passes.
    void (*PrepareMapRenderer)(int32_t width, int32_t height) = nullptr;
    void (*PrepareArenaScene)(int32_t width, int32_t height) = nullptr;
    // The map scene's colour target (a texture of the window's size) that the "2D" scene's blur pass
    // blurs behind the dialogs; unset or -1: none.
    int32_t (*MapColourTarget)() = nullptr;
    // After the main loop, before the event log is written and the renderer goes: the loaders still
    // running (the window was closed during a load) are waited for; they make meshes and pictures in the
    // renderer.
    void (*WaitForLoaders)() = nullptr;
    // The loading thread's loaders of the screen libraries, in the order the thread calls them (between
    // them it makes the shell's own hint frames and loads its sound database).
    void (*LoadGameOptions)() = nullptr;
    void (*LoadBattleEffects)() = nullptr;
    void (*LoadMapLightOptions)() = nullptr;
    void (*LoadLandscapeResources)() = nullptr;
    void (*LoadArmyRouteMesh)() = nullptr;
    void (*BindOptionControls)() = nullptr;
    void (*LogOptionValues)() = nullptr;
    // The program's own work at the end of every frame (after the frame tick and the main-thread jobs).
    void (*AfterFrame)() = nullptr;
    // The window the loading screen hands over to; unset or nullptr: the program's placeholder.
    TGUI_Window* (*MainMenuWindow)() = nullptr;
};

extern TShellServices ShellServices;

// Every entry back to unset.
void ResetShellServices();

// Through ReportProblem, or to standard error.
void ShellReport(const std::string& text);
