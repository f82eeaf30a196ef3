// The scenario loader: the background thread that puts a new scenario, a saved game or the next scenario
// of a campaign into memory and prepares the map screen, and the window "ScenarioLoading_Window" that
// animates its progress, creates the queued device objects on the main thread and opens the map. The
// thread writes only the progress counters and the state that the window reads (the state last, with
// release order); the window joins it once the state is 3.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Window;

enum class TScenarioLoadState : int32_t {
    NotStarted = 0,
    Running = 1,
    Finished = 3, // the thread's last write
    Reaped = 4,   // the window has joined the thread
    HandedOver =
        5, // the window has opened the map (or gone back after a failed load); later frames do nothing
};
extern std::atomic<TScenarioLoadState> ScenarioLoadState;
extern std::atomic<int32_t> LoadProgressTotal;
extern std::atomic<int32_t> LoadProgressCount;
// Whether the last load succeeded (written by the thread before the state goes to 3).
extern std::atomic<bool> ScenarioLoadSucceeded;
// Whether the last load failed without touching the running game (a refused save): written with the above.
extern std::atomic<bool> ScenarioLoadKeptGame;
extern TGUI_GraphicWindow* ScenarioLoadingWindow;

// One map sound point made audible; a slot of -1 or 0 is none.
struct TMapAmbientSource {
    float X = 0, Y = 0, Z = 0;
    int32_t NightSlot = -1;
    int32_t DaySlot = -1;
};
extern std::vector<TMapAmbientSource> MapAmbientSources;

inline constexpr int32_t ScenarioBarWidth = 230;
inline constexpr int32_t ScenarioBarHeight = 15;

// The expected work of a load: the base of the map size class plus 3 per army definition; a class
// above 4 adds 3 per army to the previous total.
int32_t ScenarioProgressTotal(int32_t sizeClass, int32_t armyCount, int32_t previous);
// count x 230 / total, 0 for a total of 0 or less, at most 230.
int32_t ScenarioBarWidthOf(int32_t count, int32_t total);
// The profile name made a safe file-name part, cut to 53 characters, followed by the clock in ms.
std::string MakeStartFileName(std::string_view profileName);
// The portrait icon of a personage (its unit type's model file and its ReplaceHead value) under
// "Common\Icons\Personages\"; exists says whether a candidate file exists.
std::string PortraitIconName(std::string_view model, int32_t replaceHead,
                             bool (*exists)(const std::string& file));

// The thread's body (exit code 0): loads the save saveFile of the save folder, or, when it is empty, the
// chosen or the next scenario.
int ScenarioLoaderThread(const std::string& saveFile);
// SavedGameView.ScenarioPlayable: the story lists' check of another scenario that a save brings, run on
// the main thread before the running game makes way; a refusal becomes the load's error text.
bool SavedScenarioPlayable();
// Starts the thread (state 1 first) on saveFile (see above), joins it, and whether it is joinable.
void StartScenarioLoader(std::string saveFile);
void JoinScenarioLoader();
// How long the program's end without a display waits for the loader.
inline constexpr std::chrono::seconds ScenarioLoaderStopLimit{10};
// The display gone (the program ends without drawing again, and the loader's jobs for the main thread will
// never run): the loader writes no start file from now on, and within the limit it has either ended or
// waits for the main thread, so that what it writes stands still for the program's last work (the start
// file's removal, the event log). True when it did so in time; false when it still works (it writes no
// start file even then).
bool StopScenarioLoaderWithoutDisplay(std::chrono::milliseconds limit = ScenarioLoaderStopLimit);

// After a load: the hero's army's formation checked and the camp's army panel set to that army.
void ShowHeroArmyInCamp();

void CreateMapAmbientSounds();
void ReleaseMapAmbientSounds();

void CreateScenarioLoadingWindow();
void ScenarioLoadingWindowProc(int32_t code, TGUI_Window* window);
// The window's opened steps and one active frame's thread control (no drawing).
void ScenarioLoadingOpened();
void ScenarioLoadingControl();
void FreeScenarioLoadingWindow();
// The error text that ended the last load early (a fatal halt that throws in tests, a scenario the story
// lists refuse); empty otherwise.
std::string LastScenarioLoadError();
// After a failed load: the player is told (with the error when there is one) and the loading window
// closes; a refused save that began on the map goes back to the running game, any other failure opens
// the main menu.
void ReturnFromFailedLoad(TGUI_Window* loadingWindow);
// Joins a running thread; the state, counters and sources back to the start.
void ResetScenarioLoaderThread();
// The above and the window freed.
void ResetScenarioLoader();
