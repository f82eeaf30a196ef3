// The road a new player walks, as steps that each act on the screen and then wait for what a player
// would see. A step that does not see it in time fails with its name, and its picture is kept.
#pragma once

#include "tools/worlds/game_process.h"
#include "tools/worlds/screen_search.h"
#include "tools/worlds/x_player.h"

#include <chrono>
#include <functional>
#include <string>

namespace outside {

struct Walk {
    explicit Walk(XPlayer& player) : Player(player) {}
    XPlayer& Player;
    std::string RunFolder;
    std::string PictureFolder;
    std::string UserFolder;  // XDG_DATA_HOME of the game
    std::string LogPath;     // the programs' standard output and error
    std::string CampaignSim; // the headless campaign program that reads a save back
    std::string HomeFolder;  // the player's home: share/ (XDG_DATA_HOME), runtime/
    GameProcess Launcher;
    pid_t Game = -1;
    int StepNumber = 0;
    Picture Last; // the picture of the step before
    std::string Failure;
    int Retries = 0; // the retries of the step under way, each printed as "[ retry    ]"
    // The walk's start (PrepareWalk) and its budget: the seconds within which it ends with a step's line
    // and picture, some minutes inside the limit its test gives the program; 0 for none. A step begun
    // once the budget is spent fails, and a hunt takes at most what is left of it.
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    int BudgetSeconds = 0;

    // The seconds left of the budget (0 once spent); with no budget, more than any wait.
    int BudgetLeft() const;

    // Prints a retry of the step under way (what missed and what is tried instead) and counts it.
    void Retry(const std::string& what);

    // Saves the screen as "<NN>_<name>.png" and returns it.
    Picture Snap(const std::string& name);
    // Polls the screen every pollMs until the test holds or seconds pass; the picture that held (or the
    // last one) is kept in Last. False with Failure set ("<what> not seen within N s").
    bool WaitFor(const std::string& what, int seconds, const std::function<bool(const Picture&)>& test,
                 int pollMs = 200);
    // Waits until two pictures 600 ms apart differ in less than perMille of the area.
    bool WaitStill(const std::string& what, int seconds, int perMille = 8);
    // Polls the screen every pollMs until the test holds on pictures in which the rectangle has stood
    // still for settleMs (each picture there within perMille of the one before), within the seconds: a
    // screen read once it has settled, not at its first frame. Last keeps the last picture; false with
    // Failure set when it did not settle in time.
    bool WaitSettled(const std::string& what, int seconds, int settleMs, const ScreenRect& area,
                     const std::function<bool(const Picture&)>& test, int perMille = 8, int pollMs = 100);
    // Fails when the programs wrote an error line or a message box text.
    bool NoErrorsSoFar();
    bool GameRunning() const;
};

// Empties the picture folder and makes the player's home in it (share/ as the game's XDG_DATA_HOME,
// runtime/), and fills the walk's folders and programs.
void PrepareWalk(Walk& walk, const std::string& runFolder, const std::string& pictureFolder,
                 const std::string& campaignSim);

// Runs the whole road; 0 when every step held, else 1 (the failing step printed).
int PlayTheRoad(Walk& walk);

} // namespace outside
