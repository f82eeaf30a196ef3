// Saved games and the scenario start file: a data container whose named sections hold the whole run-time
// state of a campaign (a fixed 616-byte head and the campaign tables as arrays of their records). Saving
// builds the container in memory and hands it to a writer thread; loading reads every section into its
// own buffers, checks counts, sizes and indices against the scenario and the sections, and only then
// replaces the campaign state.
#pragma once

#include "engine/records.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
// The map view's camera as saved games keep it: target x, y, z, distance, yaw, pitch, field of view, then
// six 32-bit zeros.
struct TMapViewSaveState {
    float TargetX = 0, TargetY = 0, TargetZ = 0;
    float Distance = 0, Yaw = 0, Pitch = 0, FieldOfView = 0;
    int32_t Zero[6] = {};
};
static_assert(sizeof(TMapViewSaveState) == 52);

struct TGameHead {
    int32_t Version = 0;
    int32_t InitValue = 0; // byte 8 of MapInitData
    int64_t MapTime = 0;
    int32_t MapStartMinutes = 0;
    int32_t HeroClass = 0;
    int32_t Gold = 0;
    int32_t Zero28 = 0;
    int32_t UnitCount = 0;
    TMapViewSaveState MapView;
    float SpeedFactor = 0;
    ShortString<64> ScenarioName;
    uint8_t Unused157 = 0;
    char16_t Caption[63] = {};
    uint16_t CaptionLength = 0;
    char16_t HeroName[63] = {};
    uint16_t HeroNameLength = 0;
    uint8_t Unused414[2] = {};
    int32_t MapRandomBase = 0;
    int32_t HeaderValue776 = 0;
    int32_t BattlesToday = 0;
    ShortString<64> StartScenarioName;
    uint8_t Unused493[3] = {};
    int32_t Difficulty = 0;
    int32_t HourlyGoldSamples[24] = {};
    int32_t Zero596 = 0;
    int32_t Zero600 = 0;
    uint8_t PersonalizationOn = 0;
    uint8_t Unused605[3] = {};
    int32_t Zero608 = 0;
    int32_t Zero612 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TGameHead) == 616);
static_assert(offsetof(TGameHead, InitValue) == 4 && offsetof(TGameHead, MapTime) == 8 &&
              offsetof(TGameHead, MapStartMinutes) == 16 && offsetof(TGameHead, HeroClass) == 20 &&
              offsetof(TGameHead, Gold) == 24 && offsetof(TGameHead, Zero28) == 28 &&
              offsetof(TGameHead, UnitCount) == 32 && offsetof(TGameHead, MapView) == 36 &&
              offsetof(TGameHead, SpeedFactor) == 88 && offsetof(TGameHead, ScenarioName) == 92 &&
              offsetof(TGameHead, Caption) == 158 && offsetof(TGameHead, CaptionLength) == 284 &&
              offsetof(TGameHead, HeroName) == 286 && offsetof(TGameHead, HeroNameLength) == 412 &&
              offsetof(TGameHead, MapRandomBase) == 416 && offsetof(TGameHead, HeaderValue776) == 420 &&
              offsetof(TGameHead, BattlesToday) == 424 && offsetof(TGameHead, StartScenarioName) == 428 &&
              offsetof(TGameHead, Difficulty) == 496 && offsetof(TGameHead, HourlyGoldSamples) == 500 &&
              offsetof(TGameHead, Zero596) == 596 && offsetof(TGameHead, Zero600) == 600 &&
              offsetof(TGameHead, PersonalizationOn) == 604 && offsetof(TGameHead, Zero608) == 608);

inline constexpr int32_t SaveVersion = 4;
inline constexpr size_t SaveTextMax = 63;

// The save writer's state; the reaper sets Written back to Idle.
enum class TSaveWriteState : int32_t {
    Idle = 0,
    Writing = 1,
    Written = 3,
};
extern std::atomic<TSaveWriteState> SaveWriteState;
// The name under which the current game's start file is kept (a plain file name, at most 64 bytes).
extern std::string StartScenarioName;
// The current difficulty level 1..4 (initial 2).
extern int32_t Difficulty;
// The closing mode of the writer (level 1 bzip2); tests write plain containers for the fuzz corpus.
extern uint8_t SaveCloseMode;

// A picture stored with a save: raw pixels of width x height x (bitsPerPixel div 8) bytes.
struct TSaveImage {
    int32_t Width = 0, Height = 0, BitsPerPixel = 0;
    const void* Pixels = nullptr;
};

// What saving and loading take from the map view, the event log and the menus; inert defaults.
struct TSavedGameView {
    TMapViewSaveState (*GetMapViewState)();
    void (*SetMapViewState)(const TMapViewSaveState& state);
    // The event log's data, copied on the main thread.
    std::vector<uint8_t> (*EventLogData)();
    // The tutorial list's shown flags (read when the scenario is a tutorial) and their restore.
    std::vector<uint8_t> (*TutorialFlags)();
    void (*SetTutorialFlag)(size_t index, bool shown);
    // The difficulty of the game options (0 when none).
    int32_t (*OptionsDifficulty)();
    // Army models and render states removed.
    void (*ClearMapArmies)();
    // The map scene's main pass switched off and the scene cleared, before another scenario loads.
    void (*ClearMapScene)();
    // After another scenario loaded: the map grid, terrain and plant meshes.
    void (*BuildMapScene)();
    // The map's scene objects (when the scenario changed).
    void (*CreateMapObjects)();
    // The army objects created (scenario changed) or refreshed.
    void (*CreateArmyObjects)();
    // The map scene's "MAIN" pass selected.
    void (*SelectMainPass)();
    // A save that could not be written (called on the thread that reaps the writer).
    void (*ReportSaveFailure)(std::string_view fileName);
    // The screens' check of another scenario a save names, read and in place while the running game is
    // set aside: false refuses the load, and the running game stays. It throws nothing.
    bool (*ScenarioPlayable)();
};
extern TSavedGameView SavedGameView;
// The campaign's own report of a failed write (the default of ReportSaveFailure): a box naming the file
// while the interface runs.
void ShowSaveFailure(std::string_view fileName);
// The box's text: the file as the system names it (the real path, not the game's backslash path). The
// scenario's start file, which the game writes itself when a scenario begins, is named as such: the
// player saved nothing, and only the restart from the menu is lost.
std::string SaveFailureText(std::string_view fileName);

// Builds a saved game in memory and starts the writer thread. False (nothing done) while a save is being
// written or reaped, or when the file name is empty.
bool SaveGame(std::u16string_view caption, std::string_view fileName, std::u16string_view heroName,
              float speedFactor, const TSaveImage* screenshot, const TSaveImage* mapPicture);
// The body of the writer thread: closes the container under the kept file name, then state 3.
void SaveWriterThreadProc();
// Called by the frame tick and the loaders: a finished writer (state 3) is joined and the state goes to
// 0; a failed write is reported. True when this call reaped it.
bool ReapSaveWriter();
// Waits for a running writer and reaps it (shutdown and tests).
void JoinSaveWriter();
// True when the last reaped write failed.
bool LastSaveFailed();

// Restores a saved game; false when the file cannot be opened, is damaged, or its scenario cannot be
// loaded. The running game is touched only once the save (and the other scenario it names) has loaded
// whole: false leaves the campaign, the scenario and the map scene as they were.
bool LoadSavedGame(std::string_view fileName, float& speedFactor, std::u16string& heroName);
// Whether the scenario file that the saved game names can be found (false for a damaged save).
bool SavedGameScenarioExists(std::string_view fileName);
// The folder that holds the scenarios of a pack folder ("" or "\" the default scenario folder).
std::string ScenarioFolderOf(std::string_view packFolder);
// A pack folder is empty, "\" or relative components each ending in "\" (no "..", drive or root).
bool ValidPackFolder(std::string_view folder);
// A plain file name: not empty, no separators, drive or "..".
bool PlainFileName(std::string_view name);

// Joins a running writer and puts every global of this module back.
void ResetSavedGame();
