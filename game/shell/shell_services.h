// game/shell: the game's shared services between the rules libraries and the screens: the music and
// sound tables (sound_tables.h, music.h), the frame tick and the per-frame services every screen uses
// (frame_tick.h), input recording (input_record.h), and this table of replaceable procedures through
// which the shell reaches screens and subsystems it does not link. The shell uses engine/, render/,
// gui/ and the rules libraries (game/core, game/campaign, game/battle); it never links a screen library.
//
// Every entry is inert while unset (nullptr): the call does nothing and a query answers "none". The game
// program fills the table when it links the screens; tests fill it with recording fakes. Later parts
// of the shell add their entries here, so that there is one table to fill.
#pragma once

#include <cstdint>
#include <string>

struct TShellServices {
    // The hint frames: UpdateTutorialHints for every entry of HintSlots, in order.
    void (*UpdateHintSlots)() = nullptr;

    // The battle effect library: the number of effects, the name of effect index (0-based), and the
    // sound index (into SoundEffects) the sound database loaded for it.
    int32_t (*EffectCount)() = nullptr;
    std::string (*EffectName)(int32_t index) = nullptr;
    void (*SetEffectSound)(int32_t index, int32_t sound) = nullptr;

    // Sets quad 0 of a sprite to a rectangle of its main texture, width x height pixels from texture
    // pixel (left, 0): how the health bar draws part of a bar. Unset, the renderer's sprite is changed.
    void (*SpriteTexRect)(int32_t sprite, int32_t width, int32_t height, int32_t left) = nullptr;

    // A problem the player should hear of that does not end the game (a message box on the main
    // thread). Unset, the text goes to standard error.
    void (*ReportProblem)(const std::string& text) = nullptr;
};

extern TShellServices ShellServices;

// Every entry back to unset.
void ResetShellServices();

// Through ReportProblem, or to standard error.
void ShellReport(const std::string& text);
