#include "tests/support/outside_player/steps.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace outside {

namespace {

using Clock = std::chrono::steady_clock;

// The screen positions of the road at 1280 x 720 (the game's interface space of 1866 x 1050 shown
// full-screen, scaled by 1280 / 1866).
struct Point {
    int X, Y;
};

// A rectangle expected to show a colour: its mean within the tolerance in every channel.
struct Probe {
    int X, Y, W, H;
    uint32_t Colour;
    int Tolerance;
    // Thousandths of the rectangle that must be bright (a button's word), 0 for none.
    int BrightText = 0;
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

bool Shows(const Picture& picture, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        if (!Near(picture.Mean(p.X, p.Y, p.W, p.H), p.Colour, p.Tolerance) ||
            (p.BrightText > 0 && picture.BrightPerMille(p.X, p.Y, p.W, p.H, 170) < p.BrightText))
            return false;
    return true;
}

// A button of the interface's brown kind with a word on it, centred at the point.
Probe Button(Point centre) {
    return Probe{centre.X - 50, centre.Y - 8, 100, 16, 0x574636, 28, 15};
}

// ---- The launcher ----
constexpr Point LauncherGameStart{800, 665};

// ---- The main menu ----
constexpr Point MenuContinue{640, 250};
constexpr Point MenuNewGame{640, 286};
constexpr Point MenuLoad{640, 321};
constexpr Point MenuOptions{640, 357};
constexpr Point MenuCredits{640, 393};
constexpr Point MenuTutorials{640, 428};
constexpr Point MenuQuit{640, 464};

// ---- The hero's selection and the difficulty ----
constexpr Point HeroBaroness{633, 147};
constexpr Point HeroName{640, 505};
constexpr Point HeroNext{557, 661};
constexpr Point HeroCancel{722, 661};
constexpr Point LevelNormal{640, 288};
constexpr Point LevelNext{749, 490};

// ---- The story window and the in-game menu ----
constexpr Point StoryNext{640, 685};
constexpr Point GameMenuSave{640, 302};
constexpr Point GameMenuExitToMenu{640, 405};
constexpr Point GameMenuContinue{640, 474};

// ---- The load window ----
constexpr Point LoadFirstSlot{640, 240};
constexpr Point LoadLoad{516, 531};
constexpr Point LoadCancel{763, 531};
constexpr Point LoadMySaves{420, 191};

bool MainMenuShown(const Picture& p) {
    return Shows(p, {Button(MenuNewGame), Button(MenuLoad), Button(MenuOptions), Button(MenuQuit)}) &&
           p.BrightPerMille(MenuNewGame.X - 40, MenuNewGame.Y - 7, 80, 14, 170) > 40;
}

std::string Tail(const std::string& text, size_t lines) {
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos || at >= text.size() ? text : text.substr(at + 1);
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

Picture Walk::Snap(const std::string& name) {
    Picture picture = Player.Grab();
    const std::string path = PictureFolder + "/" + TwoDigits(StepNumber) + "_" + name + ".png";
    if (SavePng(picture, path))
        std::printf("[ picture  ] %s\n", path.c_str());
    std::fflush(stdout);
    return picture;
}

bool Walk::WaitFor(const std::string& what, int seconds, const std::function<bool(const Picture&)>& test) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        Last = Player.Grab();
        if (test(Last))
            return true;
        if (!NoErrorsSoFar())
            return false;
        if (Clock::now() > end) {
            Failure = what + " not seen within " + std::to_string(seconds) + " s";
            return false;
        }
        SleepMs(200);
    }
}

bool Walk::WaitStill(const std::string& what, int seconds, int perMille) {
    Picture before = Player.Grab();
    return WaitFor(what + " (a still screen)", seconds, [&](const Picture& now) {
        const bool still = now.ChangedPerMille(before, 0, 0, now.Width, now.Height) < perMille;
        before = now;
        SleepMs(400);
        return still;
    });
}

bool Walk::NoErrorsSoFar() {
    // An error of the game or the launcher: a fatal box ("ERRORS:"), a refused device call, a sanitizer
    // report, a message box's text on standard error.
    static const char* const errorTexts[] = {
        "ERRORS:",        "ERROR:",         "runtime error:",       " refused: called",
        "DIRECT3D ERROR", "FILE NOT FOUND", "could not be written", "Sanitizer"};
    const std::string log = Launcher.Log();
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        for (const char* text : errorTexts)
            if (line.find(text) != std::string::npos) {
                Failure = "the programs printed an error: " + line;
                return false;
            }
    return true;
}

bool Walk::GameRunning() const {
    return Game > 0 && kill(Game, 0) == 0;
}

namespace {

struct Road {
    Walk& W;

    // Runs one step: prints its name, acts, and on failure keeps the picture and names the step.
    bool Step(const std::string& name, const std::function<bool()>& body) {
        ++W.StepNumber;
        std::printf("[ step     ] %s %s\n", TwoDigits(W.StepNumber).c_str(), name.c_str());
        std::fflush(stdout);
        const auto start = Clock::now();
        W.Failure.clear();
        const bool held = body() && W.NoErrorsSoFar();
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 1000.0;
        if (!held) {
            W.Snap(name + "_FAILED");
            std::printf("[   FAILED ] step %s %s after %.1f s: %s\n", TwoDigits(W.StepNumber).c_str(),
                        name.c_str(), seconds,
                        W.Failure.empty() ? "its check did not hold" : W.Failure.c_str());
            return false;
        }
        W.Snap(name);
        std::printf("[       OK ] %s (%.1f s)\n", name.c_str(), seconds);
        std::fflush(stdout);
        return true;
    }

    bool Fail(const std::string& why) {
        W.Failure = why;
        return false;
    }

    std::vector<std::string> Environment() const {
        return {"XDG_DATA_HOME=" + W.UserFolder,
                "XDG_RUNTIME_DIR=" + W.HomeFolder + "/runtime",
                "XDG_CACHE_HOME=" + W.HomeFolder + "/cache",
                "HOME=" + W.HomeFolder,
                "SDL_AUDIODRIVER=dummy",
                "QT_QPA_PLATFORM=xcb",
                "-SDL_VIDEODRIVER",
                "-VELMORA_SKIP_LAUNCHER"};
    }

    // The game program the launcher started (this process's child once the launcher has ended).
    bool FindGame(int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            const std::vector<pid_t> games = ProcessesNamed(W.RunFolder + "/Velmora_Tarn");
            if (!games.empty()) {
                W.Game = games.front();
                return true;
            }
            SleepMs(100);
        }
        return Fail("the game program did not start within " + std::to_string(seconds) + " s");
    }

    // Waits for the game to end by itself; its exit status must be 0.
    bool GameEnds(int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            int status = 0;
            const pid_t done = waitpid(W.Game, &status, WNOHANG);
            if (done == W.Game) {
                W.Game = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    return true;
                return Fail(WIFEXITED(status)
                                ? "the game ended with status " + std::to_string(WEXITSTATUS(status))
                                : "the game was ended by signal " + std::to_string(WTERMSIG(status)));
            }
            SleepMs(100);
        }
        return Fail("the game did not end within " + std::to_string(seconds) + " s");
    }

    bool StartLauncher() {
        std::string error;
        if (!W.Launcher.Start(W.RunFolder + "/Velmora_Launcher_Tarn", W.RunFolder, Environment(), W.LogPath,
                              error))
            return Fail(error);
        return W.WaitFor("the launcher's dialog with its Game start button", 60, [](const Picture& p) {
            return Near(p.Mean(752, 654, 96, 22), 0x42211C, 30) &&
                   p.BrightPerMille(752, 654, 96, 22, 60) > 20;
        });
    }

    bool GameStart() {
        // A dialog that has just been mapped may not take the first click yet: a player clicks again.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            W.Player.Click(LauncherGameStart.X, LauncherGameStart.Y);
            started = FindGame(10);
        }
        if (!started)
            return false;
        // The launcher hands over and ends; the game shows its loading screen, then the main menu.
        if (!W.Launcher.WaitForEnd(60))
            return Fail("the launcher did not end after the hand-off");
        if (W.Launcher.Status() != 0)
            return Fail("the launcher ended with status " + std::to_string(W.Launcher.Status()));
        return W.WaitFor("the game's first picture", 60,
                         [](const Picture& p) { return p.ColourCount(0, 0, p.Width, p.Height / 2) > 20; });
    }

    bool MainMenu() { return W.WaitFor("the main menu's buttons", 120, MainMenuShown); }

    // New game by a tap whose press and release reach the game within one frame.
    bool NewGame() {
        W.Player.QuickClick(MenuNewGame.X, MenuNewGame.Y);
        return W.WaitFor("the hero's selection with its Next and Cancel buttons", 60, [](const Picture& p) {
            return Shows(p, {Button(HeroNext), Button(HeroCancel)});
        });
    }

    // The baroness, a name typed with five quick key presses, then the difficulty window.
    bool Hero() {
        W.Player.Click(HeroBaroness.X, HeroBaroness.Y);
        SleepMs(500);
        W.Player.Click(HeroName.X, HeroName.Y);
        // The field takes one backspace a frame: a player's presses, held and apart.
        for (int i = 0; i < 14; ++i) {
            W.Player.Key("BackSpace", 100);
            SleepMs(100);
        }
        W.Player.Type(HeroNameTyped, 25);
        SleepMs(500);
        W.Snap("hero_named");
        W.Player.Click(HeroNext.X, HeroNext.Y);
        return W.WaitFor("the difficulty window", 60, [](const Picture& p) {
            return Shows(p, {Button(LevelNormal), Button(LevelNext)});
        });
    }

    // Normal, then the scenario loads behind its loading screen; the map opens with its opening story.
    bool Difficulty() {
        W.Player.Click(LevelNormal.X, LevelNormal.Y);
        SleepMs(300);
        W.Player.Click(LevelNext.X, LevelNext.Y);
        return W.WaitFor("the opening story over the map", 400,
                         [](const Picture& p) { return Shows(p, {Button(StoryNext)}); });
    }

    // The story's pages clicked through until its window is gone and the map shows.
    bool OpeningStory() {
        for (int page = 0; page < 12; ++page) {
            if (!Shows(W.Player.Grab(), {Button(StoryNext)})) {
                SleepMs(1500);
                if (!Shows(W.Player.Grab(), {Button(StoryNext)}))
                    break;
            }
            W.Player.Click(StoryNext.X, StoryNext.Y);
            SleepMs(1500);
        }
        return W.WaitFor("the map without the story window", 30, [](const Picture& p) {
            return !Shows(p, {Button(StoryNext)}) && p.ColourCount(0, 0, p.Width, p.Height) > 40;
        });
    }

    std::string SaveFile() const {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::recursive_directory_iterator it(W.UserFolder, error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".sav")
                return it->path().string();
        return {};
    }

    // F5 writes a quicksave into the user's folder; campaign_sim reads it back.
    bool QuickSave() {
        W.Player.Key("F5");
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (SaveFile().empty()) {
            if (Clock::now() > end)
                return Fail("F5 wrote no save into " + W.UserFolder + " within 60 s");
            SleepMs(250);
        }
        SleepMs(2000); // the writer renames the finished file into place
        const std::string command = "'" + W.CampaignSim + "' '" + W.RunFolder + "' '" + W.RunFolder +
                                    "/Scenarios/November_Battle.ToV' --days 0 --load '" + SaveFile() +
                                    "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return Fail("cannot run campaign_sim");
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        const int status = pclose(pipe);
        std::printf("%s", output.c_str());
        // "Hero <name>: army at <x> <z>, gold <g>, units <n>, bag <b>"
        const size_t at = output.find("Hero ");
        const size_t colon = at == std::string::npos ? at : output.find(':', at);
        const size_t units = colon == std::string::npos ? colon : output.find("units ", colon);
        if (status != 0 || units == std::string::npos)
            return Fail("campaign_sim could not read the save back");
        const std::string name = output.substr(at + 5, colon - at - 5);
        if (name != HeroNameTyped)
            return Fail("the save's hero is named " + name + ", not the " + HeroNameTyped + " typed");
        if (std::atoi(output.c_str() + units + 6) < 1)
            return Fail("the save's hero has no army");
        return true;
    }

    bool InGameMenu() {
        W.Player.Key("Escape");
        return W.WaitFor("the in-game menu", 30, [](const Picture& p) {
            return Shows(p, {Button(GameMenuSave), Button(GameMenuExitToMenu), Button(GameMenuContinue)});
        });
    }

    bool ExitToMenu() {
        W.Player.Click(GameMenuExitToMenu.X, GameMenuExitToMenu.Y);
        return MainMenu();
    }

    // Load from the main menu: the quicksave's slot, Load, and the saved game's map.
    bool LoadFromMainMenu() {
        W.Player.Click(MenuLoad.X, MenuLoad.Y);
        if (!W.WaitFor("the load window with its tab and Cancel button", 60, [](const Picture& p) {
                return Shows(p, {Button(LoadMySaves), Button(LoadCancel)});
            }))
            return false;
        W.Player.Click(LoadFirstSlot.X, LoadFirstSlot.Y);
        SleepMs(500);
        W.Player.Click(LoadLoad.X, LoadLoad.Y);
        if (!W.WaitFor("the saved game's map", 400, [](const Picture& p) {
                return !Shows(p, {Button(LoadMySaves), Button(LoadCancel)}) && !MainMenuShown(p) &&
                       p.ColourCount(0, 0, p.Width, p.Height) > 40 && p.Mean(0, 0, p.Width, p.Height) != 0;
            }))
            return false;
        return W.WaitStill("the saved game's map", 60, 200);
    }

    static constexpr const char* HeroNameTyped = "ilmar";

    bool QuitFromMainMenu() {
        W.Player.Click(MenuQuit.X, MenuQuit.Y);
        return GameEnds(60);
    }
};

} // namespace

int PlayTheRoad(Walk& walk) {
    Road road{walk};
    const bool held = road.Step("launcher", [&] { return road.StartLauncher(); }) &&
                      road.Step("loading_screen", [&] { return road.GameStart(); }) &&
                      road.Step("main_menu", [&] { return road.MainMenu(); }) &&
                      road.Step("new_game", [&] { return road.NewGame(); }) &&
                      road.Step("hero", [&] { return road.Hero(); }) &&
                      road.Step("difficulty_and_scenario_loading", [&] { return road.Difficulty(); }) &&
                      road.Step("opening_story_then_map", [&] { return road.OpeningStory(); }) &&
                      road.Step("quicksave_read_back", [&] { return road.QuickSave(); }) &&
                      road.Step("in_game_menu", [&] { return road.InGameMenu(); }) &&
                      road.Step("exit_to_main_menu", [&] { return road.ExitToMenu(); }) &&
                      road.Step("load_from_main_menu", [&] { return road.LoadFromMainMenu(); }) &&
                      road.Step("in_game_menu_after_load", [&] { return road.InGameMenu(); }) &&
                      road.Step("exit_to_main_menu_again", [&] { return road.ExitToMenu(); }) &&
                      road.Step("quit_game", [&] { return road.QuitFromMainMenu(); });
    if (!held) {
        std::printf("--- the programs' output (last lines) ---\n%s\n", Tail(walk.Launcher.Log(), 40).c_str());
        if (walk.GameRunning()) {
            kill(walk.Game, SIGKILL);
            waitpid(walk.Game, nullptr, 0);
        }
        walk.Launcher.Stop();
        return 1;
    }
    std::printf("The road held: %d steps\n", walk.StepNumber);
    return 0;
}

} // namespace outside
