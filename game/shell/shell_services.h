// game/shell: the game's shared services between the rules libraries and the screens: the music and
// sound tables (sound_tables.h, music.h), the frame tick and the per-frame services every screen uses
// (frame_tick.h), input recording (input_record.h), and this table of replaceable procedures through
// which the shell reaches screens and subsystems it does not link. The shell uses engine/, render/,
// gui/ and the rules libraries (game/core, game/campaign, game/battle); it never links a screen library.
//
// Every entry starts as an inert procedure, never nullptr: a call does nothing and a query answers "none"
// (TShellServices{} is the inert table, and callers call without looking). The game program fills the
// table when it links the screens; tests fill it with recording fakes. Every entry of the shell toward
// the screens lives here, so that there is one table to fill.
#pragma once

#include <cstdint>
#include <string>

class TGUI_Window;

// The inert report: the text on standard error.
void ReportToStandardError(const std::string& text);

struct TShellServices {
    // The battle effect library: the number of effects, the name of effect index (0-based), and the
    // sound index (into SoundEffects) the sound database loaded for it.
    int32_t (*EffectCount)() = [] { return 0; };
    std::string (*EffectName)(int32_t index) = [](int32_t) { return std::string(); };
    void (*SetEffectSound)(int32_t index, int32_t sound) = [](int32_t, int32_t) {};

    // A problem the player should hear of that does not end the game (a message box on the main
    // thread). Unset, the text goes to standard error.
    void (*ReportProblem)(const std::string& text) = ReportToStandardError;

    // ---- The map screen ----
    // The hero panel shows the hero army's current values again.
    void (*UpdateHeroPanel)() = [] {};
    // The event the map screen runs next (negative: forced); the map looks for it once the shell raises
    // StoryCheckDue (map_screen_flags.h).
    void (*SetPendingStoryEvent)(int32_t event) = [](int32_t) {};
    // Whether a world position (x, z) lies inside the playable map area.
    bool (*IsInsideMapArea)(float x, float z) = [](float, float) { return false; };
    // true stops the campaign clock, false runs it; the map controls show the state.
    void (*SetMapPause)(bool paused) = [](bool) {};
    // The route display of an army rebuilt from its path, or hidden.
    void (*BuildArmyPath)(int32_t army) = [](int32_t) {};
    void (*HideArmyPath)() = [] {};
    // The Visible flags of the map screen's interface panels.
    void (*SetMapPanelsVisible)(bool visible) = [](bool) {};
    // The overlay sprites the map screen made: the full-screen black fade and the letterbox bar; unset
    // or -1: none.
    int32_t (*FadeSprite)() = [] { return -1; };
    int32_t (*LetterboxSprite)() = [] { return -1; };

    // ---- The menus ----
    // The scenario selection: the text of the selected entry of the list its mode shows.
    std::u16string (*ScenarioListEntry)() = [] { return std::u16string(); };

    // ---- The start-up ----
    // The loading screen's scene preparation for the window size: the map renderer, then the arena
    // scene with its passes.
    void (*PrepareMapRenderer)(int32_t width, int32_t height) = [](int32_t, int32_t) {};
    void (*PrepareArenaScene)(int32_t width, int32_t height) = [](int32_t, int32_t) {};
    // The map scene's colour target (a texture of the window's size) that the "2D" scene's blur pass
    // blurs behind the dialogs; unset or -1: none.
    int32_t (*MapColourTarget)() = [] { return -1; };
    // After the main loop, before the event log is written and the renderer goes: the loaders still
    // running (the window was closed during a load) are waited for; they make meshes and pictures in the
    // renderer.
    void (*WaitForLoaders)() = [] {};
    // The display gone, before LeaveGame: the loaders still running, whose jobs for the main thread will
    // never run, are stopped or waited for within a limit (the program's end cannot wait for them).
    void (*StopLoadersWithoutDisplay)() = [] {};
    // After the loaders: what "Quit game" clears before the program ends (the scenario's start file of a
    // game not saved since it began), for a program ended otherwise, as by closing its window.
    void (*LeaveGame)() = [] {};
    // The loading thread's loaders of the screen libraries, in the order the thread calls them (between
    // them it makes the shell's own hint frames and loads its sound database).
    void (*LoadGameOptions)() = [] {};
    void (*LoadBattleEffects)() = [] {};
    void (*LoadMapLightOptions)() = [] {};
    void (*LoadLandscapeResources)() = [] {};
    void (*LoadArmyRouteMesh)() = [] {};
    void (*BindOptionControls)() = [] {};
    void (*LogOptionValues)() = [] {};
    // The program's own work at the end of every frame (after the frame tick and the main-thread jobs).
    void (*AfterFrame)() = [] {};
    // The window the loading screen hands over to; unset or nullptr: the program's placeholder.
    TGUI_Window* (*MainMenuWindow)() = []() -> TGUI_Window* { return nullptr; };
};

extern TShellServices ShellServices;

// Every entry back to its inert procedure.
void ResetShellServices();

// Through ReportProblem (standard error unless the program installed its box).
void ShellReport(const std::string& text);
