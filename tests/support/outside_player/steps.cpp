#include "tests/support/outside_player/steps.h"

#include "tools/worlds/battle_foe.h"
#include "tools/worlds/hunt_way.h"
#include "tools/worlds/screen_checks.h"
#include "tools/worlds/screen_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace outside {

namespace {

using Clock = std::chrono::steady_clock;

// The longest waits for the game's own work, each about three times the slowest time that runs which
// passed took for it beside busy processes (pinned to two cores with two busy loops on each; the figures
// in brackets), and never below the limit that the road kept before, so that a slower machine still passes
// and a game that stopped fails within minutes. A search on a screen that stands (a figure, a button or a
// panel that answers a pointer) keeps its limit of a minute or less.
// A program's first picture: the launcher's dialog, the game's (49 s).
constexpr int ProgramStartSeconds = 150;
// The main menu after the game's start or Exit to menu (1 s).
constexpr int MainMenuSeconds = 120;
// A window opened or closed by a click or a key, and the map after it (13 s).
constexpr int WindowSeconds = 60;
// A scenario loaded to its map: a new game, a restart, a load, F8 (142 s).
constexpr int ScenarioLoadSeconds = 420;
// A save, a quicksave, the options file or a screenshot on disk (5 s).
constexpr int SaveWrittenSeconds = 60;
// The battle screen once its loading began (under 2 s; given as long as a save's load once took, 37 s).
constexpr int BattleStartSeconds = 120;
// The other units' turns until the player's order is awaited (under 2 s).
constexpr int BattleTurnSeconds = 120;
// The game's end after Quit.
constexpr int GameEndSeconds = 60;
// An order's turn passing after the click on an enemy (passing runs: within the 6 s it had), and the damage
// number showing by the enemy after that (under 2 s). The number is looked for only a short time after the
// turn: longer, the blows of the next units' turns come into the look.
constexpr int TurnPassSeconds = 18;
constexpr int DamageShowsMs = 3000;
// A walk's budget keeps four minutes of its test's limit for the failing step's picture, the end of the
// programs and the X server's. The road's test has 2700 s (tests/CMakeLists.txt).
constexpr int BudgetMarginSeconds = 240;
constexpr int RoadBudgetSeconds = 2700 - BudgetMarginSeconds;
// The enemy's panel filling for the enemy under the pointer (passing runs: within the 2 s it had).
constexpr int EnemyPanelSeconds = 6;
// What a screen shows is read once it has settled: once what the check reads has stood the same this long
// (three times the fixed wait after the first frame that passing runs read it at), within a limit. The
// pop-up's letters and icons a frame after its parchment (300 ms); the result window's buttons and its
// outcome after its first frame (1 s); the potion drawn at the pointer after a move (800 ms).
constexpr int PopUpSettleMs = 900;
constexpr int PopUpSettleSeconds = 10;
constexpr int ResultSettleMs = 3000;
constexpr int PointerSettleMs = 2400;

// The screen positions of the road at 1280 x 720 (the game's interface space of 1866 x 1050 shown
// full-screen, scaled by 1280 / 1866).
using Point = ScreenPoint;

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
constexpr Point LauncherNoMapShadow{443, 390};
constexpr Point LauncherNo3DSound{653, 438};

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
constexpr Probe StoryText{400, 500, 480, 150, 0, 0}; // the page's text above Next
constexpr Point GameMenuSave{640, 302};
constexpr Point GameMenuExitToMenu{640, 405};
constexpr Point GameMenuContinue{640, 474};

// ---- The map's HUD, the town and the tent ----
constexpr Point MapTown{905, 250};       // the town seen from the hero's start
constexpr Point MapTownAtHero{655, 340}; // the town once the camera has come to the hero there
constexpr Point MapHero{640, 330};       // the hero's figure, where the camera looks
constexpr Point HudArmy{991, 699};
// The hero panel's counters (gold, income, castles, army, followers): their row at the bottom left.
constexpr Point HudCounters{185, 624};
constexpr int HudCountersWidth = 345;
constexpr int HudCountersHeight = 19;
constexpr Point StoryFirstChoice{600, 621}; // "Ride on" of the town's gate story
constexpr Point TownExit{617, 686};
constexpr Point TownHireTab{569, 134};
constexpr Point TownTradeTab{638, 134};
constexpr Point TownFirstHire{607, 447};
constexpr Point TownFirstBuy{850, 530};
constexpr Point TentExit{638, 679};
constexpr Point TentEquipmentTab{535, 24};
// The bag and the equipment places stand right of the member's figure.
constexpr Point TentBagFirstCell{808, 401};
constexpr int TentBagCellStep = 66;
constexpr Point TentBelt{1007, 192};
// A place for the pointer in the tent away from the belt, the bag and the buttons.
constexpr Point TentPointerAside{640, 300};

// The tent's upgrade page, right of the member's figure: the hero's eight common skills in two rows of four,
// then the six of the hero's class in two rows of three.
constexpr Point TentSkills[] = {{809, 106},  {885, 106}, {960, 106},  {1036, 106}, {809, 154},
                                {885, 154},  {960, 154}, {1036, 154}, {823, 237},  {912, 237},
                                {1001, 237}, {823, 285}, {912, 285},  {1001, 285}};

// The tent's army panel: the second portrait of the front row; the member's information beside it.
constexpr Point TentSecondPortrait{262, 92};
constexpr Point TentDismiss{234, 679};
// The centre of the army panel's place 0..11: five in the front row, four in the second, three in the third,
// each row 100 interface pixels lower and 41 further right (an 81 x 98 portrait a place).
Point TentPlace(int place) {
    const int row = place < 5 ? 0 : place < 9 ? 1 : 2;
    const int column = place < 5 ? place : place < 9 ? place - 5 : place - 9;
    const double scale = 1280.0 / 1866;
    return {int((233 + 37 + 81 * column + 41 * row + 40) * scale + 0.5),
            int((73 + 100 * row + 49) * scale + 0.5)};
}
constexpr Probe TentMemberInfo{150, 250, 200, 200, 0, 0};
constexpr Point GameMenuRestart{640, 336};

// ---- The battle ----
constexpr Point BattleWait{107, 15}; // the action bar's first slot, at the top left
constexpr Point ResultContinue{640, 580};
constexpr ScreenRect ResultPanel{400, 130, 880, 600}; // the result window's panel, inside its edges
constexpr Point DefeatLoadLast{640, 264}; // "Load the last save", the first of the defeat's choices
constexpr Point DefeatQuit{640,
                           346}; // "Quit the game", the last of the defeat's three choices (a save exists)
// The battlefield, clear of the unit column at the left and the enemy's panel at the top right.
constexpr int FieldLeft = 120, FieldTop = 130, FieldRight = 1180, FieldBottom = 660;
// A place for the pointer where no unit stands: above the battlefield, right of the action bar.
constexpr Point BattlePointerOff{820, 18};

// ---- The save window and the options ----
constexpr Point SaveNewSlot{640, 240};
constexpr Point SaveSave{516, 531};
constexpr Point SaveCancel{763, 531};
constexpr Point GameMenuOptions{640, 371};
constexpr Point OptionsTimeOfDay{655, 238};
constexpr Point OptionsApply{571, 531};
constexpr Point OptionsCancel{709, 531};

// ---- The load window ----
constexpr Point LoadFirstSlot{640, 240};
constexpr Point LoadLoad{516, 531};
constexpr Point LoadCancel{763, 531};
constexpr Point LoadMySaves{420, 191};

// A button of the same kind that cannot be used now: grey, its word dimmed.
Probe InertButton(Point centre) {
    return Probe{centre.X - 50, centre.Y - 8, 100, 16, 0x343434, 16, 0};
}

// A small button of the building window or the tent (its word in a narrow frame), centred at the point.
Probe SmallButton(Point centre, int width = 36) {
    return Probe{centre.X - width / 2, centre.Y - 6, width, 12, 0x5A4834, 40, 10};
}

// A light parchment button whose word is printed dark (the hire tab's recruit buttons), centred at the
// point.
Probe LightButton(Point centre, int width = 36) {
    return Probe{centre.X - width / 2, centre.Y - 6, width, 12, 0xA08653, 40, 0};
}

// Thousandths of the rectangle in the potion's red (the drop of its icon).
int RedPerMille(const Picture& p, int x, int y, int w, int h) {
    int red = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const uint32_t c = p.At(xx, yy);
            red += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90 ? 1 : 0;
        }
    return w * h > 0 ? red * 1000 / (w * h) : 0;
}

// The map with its HUD: the army, journal and menu buttons at the bottom right.
bool MapHudShown(const Picture& p) {
    return Shows(p, {Probe{HudArmy.X - 30, HudArmy.Y - 6, 60, 12, 0x574636, 28, 15}}) &&
           p.ColourCount(0, 0, p.Width, p.Height / 2) > 20;
}

// The battle screen: its fast-battle and menu buttons at the bottom right.
bool BattleShown(const Picture& p) {
    return Shows(p, {Probe{1170, 676, 30, 22, 0x56442B, 30, 30}, Probe{1232, 676, 30, 22, 0x4C3924, 30, 15}});
}

// The player's order is awaited: the action bar's wait slot shows its hourglass, light while the unit may
// wait, red once it has waited in this turn (the bar holds slots only for a unit of the player's side).
bool WaitSlotShown(const Picture& p) {
    const int x0 = BattleWait.X - 10, y0 = BattleWait.Y - 12;
    if (p.ColourCount(x0, y0, 22, 24) <= 30)
        return false;
    if (p.BrightPerMille(x0, y0, 22, 24, 170) > 60)
        return true;
    int red = 0;
    for (int y = y0; y < y0 + 24; ++y)
        for (int x = x0; x < x0 + 22; ++x) {
            const uint32_t c = p.At(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            red += r > 120 && r - g > 50 && r - b > 50 ? 1 : 0;
        }
    return red >= 25;
}

// The acting unit's panel shows the picture of its weapon kind: the bow of a shooter is a brown disc
// ("Weapon_Bow", 6B4A2A), a fighter's weapon a grey glyph or the plain mark.
bool ActingUnitShoots(const Picture& p) {
    int brown = 0;
    for (int y = 101; y < 119; ++y)
        for (int x = 43; x < 61; ++x)
            brown += Near(p.At(x, y), 0x6B4A2A, 28) ? 1 : 0;
    return brown * 1000 > 18 * 18 * 120;
}

bool ResultWindowShown(const Picture& p) {
    return Shows(p, {Button(ResultContinue)}) && !BattleShown(p);
}

// The centre of the action bar's slot i (0 the wait): the slots stand 76 GUI pixels apart, 52 on this
// screen.
Point BarSlot(int i) {
    return {117 + 52 * i, BattleWait.Y};
}

// The action bar's slot i holds the leader's Commander skill: its golden-brown disc.
bool CommanderSlot(const Picture& p, int i) {
    const int cx = BarSlot(i).X;
    int golden = 0, all = 0;
    for (int y = 2; y < 40; ++y)
        for (int x = cx - 20; x <= cx + 20; ++x, ++all)
            golden += Near(p.At(x, y), 0xA08020, 28) ? 1 : 0;
    return golden * 1000 / all > 60;
}

// The rings on the battlefield: the acting unit's yellow one, its enemies' red ones. Returns the centres
// of the rings of that kind, each the mean of the ring's pixels.
std::vector<Point> Rings(const Picture& p, bool enemies) {
    std::vector<Point> pixels;
    for (int y = FieldTop; y < FieldBottom; y += 2)
        for (int x = FieldLeft; x < FieldRight; x += 2) {
            const uint32_t c = p.At(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            const bool red = r > 170 && g >= 60 && g <= 140 && b < 100 && r - g > 60;
            const bool yellow = r > 230 && g > 230 && b < 150;
            if (enemies ? red : yellow)
                pixels.push_back({x, y});
        }
    std::vector<Point> centres;
    std::vector<bool> taken(pixels.size(), false);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (taken[i])
            continue;
        long sx = 0, sy = 0, n = 0;
        for (size_t j = i; j < pixels.size(); ++j)
            if (!taken[j] && std::abs(pixels[j].X - pixels[i].X) < 70 &&
                std::abs(pixels[j].Y - pixels[i].Y) < 45) {
                taken[j] = true;
                sx += pixels[j].X;
                sy += pixels[j].Y;
                ++n;
            }
        if (n >= 12)
            centres.push_back({int(sx / n), int(sy / n)});
    }
    return centres;
}

// The turn has passed since the picture before: the wait slot has gone while the units act, the battle is
// over, or the next unit of the player's came at once (the yellow ring, as it was then, has moved).
bool TurnPassed(const Picture& now, const std::vector<Point>& acting) {
    if (!WaitSlotShown(now) || ResultWindowShown(now))
        return true;
    const std::vector<Point> rings = Rings(now, false);
    return !acting.empty() && !rings.empty() &&
           std::hypot(rings[0].X - acting[0].X, rings[0].Y - acting[0].Y) > 25;
}

// The map camera looks at the hero from 100 units back and 30 degrees up with a 30 degree field of view:
// the screen point of a place dx, dz cells from the hero (x to the right, z away from the viewer) and height
// cells above the ground.
Point OnScreen(double dx, double dz, double height = 0) {
    const double depth = 25 + (86.6 + dz) * 0.866 - height * 0.5,
                 up = -43.3 + (86.6 + dz) * 0.5 + height * 0.866;
    return {int(640 + dx * 1343 / depth + 0.5), int(341 - up * 1343 / depth + 0.5)};
}

// The launcher's dialog: its Game start button at the bottom right.
bool LauncherShown(const Picture& p) {
    return Near(p.Mean(752, 654, 96, 22), 0x42211C, 30) && p.BrightPerMille(752, 654, 96, 22, 60) > 20;
}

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

int Walk::BudgetLeft() const {
    if (BudgetSeconds <= 0)
        return std::numeric_limits<int>::max();
    const auto spent =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Started).count();
    return int(std::clamp<long>(BudgetSeconds - spent, 0, BudgetSeconds));
}

void Walk::Retry(const std::string& what) {
    ++Retries;
    std::printf("[ retry    ] %s: %s\n", TwoDigits(StepNumber).c_str(), what.c_str());
    std::fflush(stdout);
}

bool Walk::WaitFor(const std::string& what, int seconds, const std::function<bool(const Picture&)>& test,
                   int pollMs) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    for (;;) {
        Last = Player.Grab();
        if (test(Last)) {
            // A wait of seconds is printed with its limit, so that the limits can follow what the runs take.
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            if (took >= 2)
                std::printf("[ waited   ] %s: %.1f s of %d s\n", what.c_str(), took, seconds);
            return true;
        }
        if (!NoErrorsSoFar())
            return false;
        if (Clock::now() > end) {
            Failure = what + " not seen within " + std::to_string(seconds) + " s";
            return false;
        }
        SleepMs(pollMs);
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

bool Walk::WaitSettled(const std::string& what, int seconds, int settleMs, const ScreenRect& area,
                       const std::function<bool(const Picture&)>& test, int perMille, int pollMs) {
    Picture before;
    auto since = Clock::now();
    return WaitFor(
        what + " (settled)", seconds,
        [&](const Picture& now) {
            const bool steady = test(now) && before.Width == now.Width && before.Height == now.Height &&
                                now.ChangedPerMille(before, area.Left, area.Top, area.Right - area.Left,
                                                    area.Bottom - area.Top) < perMille;
            before = now;
            if (!steady)
                since = Clock::now();
            return steady && Clock::now() - since >= std::chrono::milliseconds(settleMs);
        },
        pollMs);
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

// Whether the process was started with the entry (NAME=value) in its environment.
bool HasEnvironment(pid_t pid, const std::string& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string item; std::getline(in, item, '\0');)
        if (item == entry)
            return true;
    return false;
}

struct Road {
    Walk& W;

    // Runs one step: prints its name, acts, and on failure keeps the picture and names the step.
    bool Step(const std::string& name, const std::function<bool()>& body) {
        ++W.StepNumber;
        std::printf("[ step     ] %s %s\n", TwoDigits(W.StepNumber).c_str(), name.c_str());
        std::fflush(stdout);
        const auto start = Clock::now();
        W.Failure.clear();
        W.Retries = 0;
        const bool held = WithinTheBudget() && body() && W.NoErrorsSoFar();
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 1000.0;
        if (!held) {
            W.Snap(name + "_FAILED");
            std::printf("[   FAILED ] step %s %s after %.1f s (%d retries): %s\n",
                        TwoDigits(W.StepNumber).c_str(), name.c_str(), seconds, W.Retries,
                        W.Failure.empty() ? "its check did not hold" : W.Failure.c_str());
            return false;
        }
        W.Snap(name);
        std::printf("[       OK ] %s (%.1f s, %d retries)\n", name.c_str(), seconds, W.Retries);
        std::fflush(stdout);
        return true;
    }

    bool Fail(const std::string& why) {
        W.Failure = why;
        return false;
    }

    // A step begins only while the walk's budget lasts: once it is spent the step fails with the line
    // and its picture, before the test's own limit ends the program without either.
    bool WithinTheBudget() {
        if (W.BudgetLeft() > 0)
            return true;
        return Fail("the walk's budget of " + std::to_string(W.BudgetSeconds) + " s is spent (" +
                    std::to_string(int(std::chrono::duration<double>(Clock::now() - W.Started).count())) +
                    " s since its start)");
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
            // Only a game with this walk's user folder: another player of the same run folder (a person
            // trying the build by hand) is not the one the launcher started.
            for (pid_t game : ProcessesNamed(W.RunFolder + "/Velmora_Tarn"))
                if (HasEnvironment(game, "XDG_DATA_HOME=" + W.UserFolder)) {
                    W.Game = game;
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
        DescribeThreads(W.Game);
        return Fail("the game did not end within " + std::to_string(seconds) + " s");
    }

    // A game that does not end: each of its threads by name, with its state and what it waits in, so that
    // the road's log says where the shutdown stands.
    static void DescribeThreads(pid_t game) {
        const std::filesystem::path tasks = "/proc/" + std::to_string(game) + "/task";
        std::error_code error;
        std::printf("--- the game's threads (name, state, wait channel) ---\n");
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            auto read = [&task](const char* file) {
                std::ifstream in(task.path() / file);
                std::string text;
                std::getline(in, text);
                return text;
            };
            const std::string stat = read("stat");
            const size_t close = stat.rfind(')');
            const std::string state =
                close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
            std::printf("%s %s %s %s\n", task.path().filename().c_str(), read("comm").c_str(), state.c_str(),
                        read("wchan").c_str());
        }
    }

    bool StartLauncher() {
        std::string error;
        if (!W.Launcher.Start(W.RunFolder + "/Velmora_Launcher_Tarn", W.RunFolder, Environment(), W.LogPath,
                              error))
            return Fail(error);
        if (!W.WaitFor("the launcher's dialog with its Game start button", ProgramStartSeconds,
                       LauncherShown))
            return false;
        // Two of its options ticked: "Disable shadow on map" and "Do not use 3D sound". A dialog that has
        // just been mapped may not take the first click yet: a player clicks again until the box shows
        // its tick.
        for (const Point& box : {LauncherNoMapShadow, LauncherNo3DSound}) {
            const auto ticked = [box](const Picture& p) {
                return Near(p.Mean(box.X - 4, box.Y - 4, 9, 9), 0xC08A40, 40);
            };
            for (int attempt = 0; attempt < 3 && !ticked(W.Player.Grab()); ++attempt) {
                if (attempt > 0)
                    W.Retry("the box at " + std::to_string(box.X) + "," + std::to_string(box.Y) +
                            " shows no tick: clicked again");
                W.Player.Click(box.X, box.Y);
                SleepMs(500);
            }
            if (!W.WaitFor("the ticked box at " + std::to_string(box.X) + "," + std::to_string(box.Y), 5,
                           ticked))
                return false;
        }
        return true;
    }

    // The user's options file holds the line.
    bool OptionsFileHas(const std::string& line) const {
        std::string text;
        if (FILE* f = std::fopen((W.UserFolder + "/Velmora_Tarn/Options_Game.ini").c_str(), "r")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text.find(line) != std::string::npos;
    }

    bool GameStart() {
        // A dialog that has just been mapped may not take the first click yet: a player clicks again.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (attempt > 0)
                W.Retry("no game program after Game start: clicked again");
            W.Player.Click(LauncherGameStart.X, LauncherGameStart.Y);
            started = FindGame(10);
        }
        if (!started)
            return false;
        // The launcher hands over and ends; the game shows its loading screen, then the main menu.
        if (!W.Launcher.WaitForEnd(ProgramStartSeconds))
            return Fail("the launcher did not end after the hand-off");
        if (W.Launcher.Status() != 0)
            return Fail("the launcher ended with status " + std::to_string(W.Launcher.Status()));
        // Game start saved the options the player ticked.
        for (const char* line : {"Render_DisableShadowOnMap=Yes", "No3Dsound=Yes"})
            if (!OptionsFileHas(line))
                return Fail(std::string("the launcher did not save ") + line);
        // The screen keeps the launcher's last picture until the game draws its own: that is not the game's.
        return W.WaitFor("the game's first picture", ProgramStartSeconds, [](const Picture& p) {
            return !LauncherShown(p) && p.ColourCount(0, 0, p.Width, p.Height / 2) > 20;
        });
    }

    bool MainMenu() { return W.WaitFor("the main menu's buttons", MainMenuSeconds, MainMenuShown); }

    // New game by a tap whose press and release reach the game within one frame.
    bool NewGame() {
        W.Player.QuickClick(MenuNewGame.X, MenuNewGame.Y);
        return W.WaitFor("the hero's selection with its Next and Cancel buttons", WindowSeconds,
                         [](const Picture& p) {
                             return Shows(p, {Button(HeroNext), Button(HeroCancel)});
                         });
    }

    // The baroness, a name typed with five quick key presses, then the difficulty window.
    bool Hero() {
        W.Player.Click(HeroBaroness.X, HeroBaroness.Y);
        SleepMs(500);
        W.Player.Click(HeroName.X, HeroName.Y);
        SleepMs(300);
        // The field takes one backspace a frame: a player's presses, held and apart. A loaded machine
        // draws a frame in more than a press's time and misses some, so the player presses until the field
        // shows no letter of the default name (ten letters), only its caret.
        // The columns of the field that hold a light pixel: the caret's one or two once it is empty.
        const auto letters = [](const Picture& p) {
            int columns = 0;
            for (int x = HeroName.X - 100; x < HeroName.X + 100; ++x)
                for (int y = HeroName.Y - 8; y < HeroName.Y + 10; ++y) {
                    const uint32_t c = p.At(x, y);
                    if (int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF) >= 3 * 150) {
                        ++columns;
                        break;
                    }
                }
            return columns;
        };
        const auto end = Clock::now() + std::chrono::seconds(45);
        int presses = 0;
        while (letters(W.Player.Grab()) > 3) {
            if (Clock::now() > end)
                return Fail("the name field at " + std::to_string(HeroName.X) + "," +
                            std::to_string(HeroName.Y) + " still shows letters after " +
                            std::to_string(presses) + " presses of BackSpace");
            W.Player.Key("BackSpace", 150);
            SleepMs(150);
            ++presses;
        }
        if (presses > 10)
            W.Retry(std::to_string(presses) + " presses of BackSpace for the default name's ten letters");
        W.Player.Type(HeroNameTyped, 25);
        SleepMs(500);
        W.Snap("hero_named");
        W.Player.Click(HeroNext.X, HeroNext.Y);
        return W.WaitFor("the difficulty window", WindowSeconds, [](const Picture& p) {
            return Shows(p, {Button(LevelNormal), Button(LevelNext)});
        });
    }

    // Normal, then the scenario loads behind its loading screen; the map opens with its opening story.
    bool Difficulty() {
        W.Player.Click(LevelNormal.X, LevelNormal.Y);
        SleepMs(300);
        W.Player.Click(LevelNext.X, LevelNext.Y);
        return W.WaitFor("the opening story over the map", ScenarioLoadSeconds,
                         [](const Picture& p) { return Shows(p, {Button(StoryNext)}); });
    }

    // The story's pages clicked through until its window is gone and the map shows. A loaded machine can
    // miss a click that comes while the page is drawn: Next is clicked again once the page has stood
    // unturned for a few seconds.
    bool OpeningStory() {
        const auto story = [](const Picture& p) { return Shows(p, {Button(StoryNext)}); };
        const auto end = Clock::now() + std::chrono::seconds(ScenarioLoadSeconds);
        for (int clicks = 0; story(W.Player.Grab()); ++clicks) {
            if (Clock::now() > end)
                return Fail("the story window still shows after " + std::to_string(clicks) +
                            " clicks on Next");
            const Picture page = W.Player.Grab();
            W.Player.Click(StoryNext.X, StoryNext.Y);
            W.WaitFor("the story's page turned", 6, [&](const Picture& p) {
                return !story(p) ||
                       p.ChangedPerMille(page, StoryText.X, StoryText.Y, StoryText.W, StoryText.H) > 20;
            });
            W.Failure.clear();
            SleepMs(700);
            if (!story(W.Player.Grab()))
                SleepMs(1500); // a story window that closes can show the next story's window a moment later
        }
        return W.WaitFor("the map without the story window", WindowSeconds, [](const Picture& p) {
            return !Shows(p, {Button(StoryNext)}) && p.ColourCount(0, 0, p.Width, p.Height) > 40;
        });
    }

    // The save files in the user's folder, the quicksave or the others.
    std::vector<std::string> SaveFiles(bool quicksave) const {
        namespace fs = std::filesystem;
        std::vector<std::string> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(W.UserFolder, error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".sav" &&
                (it->path().filename().string().find("(quicksave)") != std::string::npos) == quicksave)
                files.push_back(it->path().string());
        return files;
    }

    // What a save holds, as campaign_sim reads it back: "Hero <name>: army at <x> <z>, gold <g>, units
    // <n>, bag <b>".
    struct SavedArmy {
        int X = 0, Z = 0, Active = 0, Defeated = 0, Gold = 0;
    };
    struct SavedHero {
        std::string Name;
        int Gold = 0, Units = 0, Bag = 0, X = 0, Z = 0, LevelUps = -1;
        std::map<int, SavedArmy> Armies; // the field armies by number
    };
    bool ReadSave(const std::string& file, SavedHero& hero) {
        const std::string command = "'" + W.CampaignSim + "' '" + W.RunFolder + "' '" + W.RunFolder +
                                    "/Scenarios/November_Battle.ToV' --days 0 --load '" + file + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return Fail("cannot run campaign_sim");
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        const int status = pclose(pipe);
        std::printf("%s", output.c_str());
        const size_t at = output.find("Hero ");
        const size_t colon = at == std::string::npos ? at : output.find(':', at);
        const size_t gold = colon == std::string::npos ? colon : output.find("gold ", colon);
        const size_t units = colon == std::string::npos ? colon : output.find("units ", colon);
        const size_t bag = colon == std::string::npos ? colon : output.find("bag ", colon);
        if (status != 0 || gold == std::string::npos || units == std::string::npos ||
            bag == std::string::npos)
            return Fail("campaign_sim could not read " + file + " back");
        hero.Name = output.substr(at + 5, colon - at - 5);
        hero.Gold = std::atoi(output.c_str() + gold + 5);
        hero.Units = std::atoi(output.c_str() + units + 6);
        hero.Bag = std::atoi(output.c_str() + bag + 4);
        std::sscanf(output.c_str() + colon, ": army at %d %d", &hero.X, &hero.Z);
        if (const size_t levels = output.find("Hero level-ups "); levels != std::string::npos)
            hero.LevelUps = std::atoi(output.c_str() + levels + 15);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            int number = 0, group = 0;
            SavedArmy a;
            if (std::sscanf(line.c_str(), "Army %d: at %d %d, group %d, active %d, defeated %d, gold %d",
                            &number, &a.X, &a.Z, &group, &a.Active, &a.Defeated, &a.Gold) == 7)
                hero.Armies[number] = a;
        }
        return true;
    }

    // The quicksave written last ("Player 002 (quicksave).sav" follows "Player 001 ..."), empty for none.
    std::string NewestQuickSave(std::filesystem::file_time_type& stamp) const {
        namespace fs = std::filesystem;
        std::string newest;
        stamp = fs::file_time_type::min();
        std::error_code ignored;
        for (const std::string& file : SaveFiles(true))
            if (const auto t = fs::last_write_time(file, ignored); !ignored && t > stamp) {
                stamp = t;
                newest = file;
            }
        return newest;
    }

    // F5 writes a quicksave into the user's folder; campaign_sim reads it back.
    bool QuickSaveInto(SavedHero& hero, int attempts = 3, int seconds = 20) {
        std::filesystem::file_time_type before, now;
        NewestQuickSave(before);
        // A window that has just closed may leave the map without its keys for a moment: a player presses
        // F5 again when no save came.
        std::string file;
        for (int attempt = 0;; ++attempt) {
            W.Player.Key("F5");
            const auto end = Clock::now() + std::chrono::seconds(seconds);
            bool written = false;
            while (!written && Clock::now() < end) {
                file = NewestQuickSave(now);
                written = !file.empty() && now > before;
                if (!written)
                    SleepMs(250);
            }
            if (written) {
                std::printf(
                    "[ waited   ] the quicksave on disk: %.1f s of %d s\n",
                    std::chrono::duration<double>(Clock::now() - (end - std::chrono::seconds(seconds)))
                        .count(),
                    seconds);
                break;
            }
            if (attempt + 1 >= attempts)
                return Fail("F5 wrote no quicksave into " + W.UserFolder + " within " +
                            std::to_string(attempts * seconds) + " s");
            W.Retry("F5 wrote no quicksave within " + std::to_string(seconds) + " s: pressed again");
        }
        SleepMs(2000); // the writer renames the finished file into place
        if (!ReadSave(file, hero))
            return false;
        if (hero.Name != HeroNameTyped)
            return Fail("the save's hero is named " + hero.Name + ", not the " + HeroNameTyped + " typed");
        if (hero.Units < 1)
            return Fail("the save's hero has no army");
        return true;
    }

    bool QuickSave() { return QuickSaveInto(AtStart); }

    // A story window on the map, its picture kept under the name: its first choice ("Ride on" of the town's
    // gate story), then Next.
    void TakeTheStorysFirstChoice(const std::string& picture) {
        W.Snap(picture);
        W.Player.Click(StoryFirstChoice.X, StoryFirstChoice.Y);
        SleepMs(500);
        W.Player.Click(StoryNext.X, StoryNext.Y);
    }

    // A click on the town sends the hero there. The town's gate story stops him on the way: its first
    // choice rides on, and a click on the town, where the camera now shows it, enters; the building window
    // opens.
    bool EnterTheTown() {
        W.Player.Click(MapTown.X, MapTown.Y);
        const auto townOrStory = [](const Picture& p) {
            return Shows(p, {Button(StoryNext)}) || Shows(p, {SmallButton(TownExit, 46)});
        };
        if (!W.WaitFor("the town's story or its building window", WindowSeconds, townOrStory))
            return false;
        if (Shows(W.Last, {Button(StoryNext)})) {
            TakeTheStorysFirstChoice("town_gate_story");
            if (!W.WaitFor("the map after the gate story", WindowSeconds, MapHudShown))
                return false;
            SleepMs(1000);
        }
        const auto buildingWindow = [](const Picture& p) {
            return Shows(
                p, {SmallButton(TownExit, 46), SmallButton(TownHireTab, 50), SmallButton(TownTradeTab, 50)});
        };
        // Where the hero stopped decides where the camera shows the town: a player clicks on its house
        // again, a little lower, when the first click took the hero's own figure, and then around it until
        // the building window opens; a click that sets nothing going (the screen stands still) is not
        // waited for.
        std::vector<Point> points{MapTownAtHero, Point{MapTownAtHero.X - 35, MapTownAtHero.Y + 8},
                                  Point{MapTownAtHero.X - 15, MapTownAtHero.Y + 22}};
        for (const Point& p : PointsAround(MapTownAtHero, 20, 14, 40, 28, points, 8))
            points.push_back(p);
        std::vector<Point> tried;
        const auto end = Clock::now() + std::chrono::seconds(75);
        for (const Point& at : points) {
            if (buildingWindow(W.Player.Grab()))
                return true;
            if (Clock::now() > end)
                break;
            if (!tried.empty())
                W.Retry("no building window after the click at " + Where(tried.back()) + ": now at " +
                        Where(at));
            tried.push_back(at);
            W.Player.Click(at.X, at.Y);
            if (ShownOrStill(buildingWindow, 20))
                return true;
            if (!W.NoErrorsSoFar())
                return false;
        }
        return Fail("the town's building window not opened by a click on the town around " +
                    Where(MapTownAtHero) + "; points tried: " + Listed(tried));
    }

    // The hire tab's first recruit, then the trade tab's first offer; Escape leaves the town.
    bool HireAndBuy() {
        W.Player.Click(TownHireTab.X, TownHireTab.Y);
        if (!W.WaitFor("the hire tab's first Hire button", WindowSeconds,
                       [](const Picture& p) { return Shows(p, {LightButton(TownFirstHire)}); }))
            return false;
        W.Player.Click(TownFirstHire.X, TownFirstHire.Y);
        SleepMs(1000);
        W.Snap("hired");
        W.Player.Click(TownTradeTab.X, TownTradeTab.Y);
        if (!W.WaitFor("the trade tab's first Buy button", WindowSeconds,
                       [](const Picture& p) { return Shows(p, {SmallButton(TownFirstBuy)}); }))
            return false;
        W.Player.Click(TownFirstBuy.X, TownFirstBuy.Y);
        SleepMs(1000);
        W.Snap("bought");
        W.Player.Key("Escape");
        return W.WaitFor("the map after the town", WindowSeconds, MapHudShown);
    }

    // The HUD's Army button opens the tent: its Exit button and its page tabs are shown.
    bool OpenTent() {
        W.Player.Click(HudArmy.X, HudArmy.Y);
        return W.WaitFor("the tent with its Exit button", WindowSeconds, [](const Picture& p) {
            return Shows(p, {SmallButton(TentExit, 56), SmallButton(TentEquipmentTab, 50)});
        });
    }

    // The tent's Equipment tab, and the time its page takes to come up.
    void ShowTentEquipment() {
        W.Player.Click(TentEquipmentTab.X, TentEquipmentTab.Y);
        SleepMs(1500);
    }

    // The army button opens the tent on its upgrade page, where the hero learns a skill; on the equipment
    // page the army's potion is dragged from the bag onto the hero's belt, which shows it then; Escape
    // returns to the map.
    bool TentDrag() {
        if (!OpenTent())
            return false;
        if (!LearnASkill())
            return false;
        ShowTentEquipment();
        // The potion the army sets out with: the bag's cell whose icon shows the red drop, dragged with the
        // pointer resting a moment at each end. A drag whose end a slow frame did not take leaves the potion
        // in the bag (a player drags once more, slower) or on the pointer, drawn where the pointer goes (a
        // click on the belt puts it down there). The belt is looked at with the pointer away from it, so
        // that a potion still on the pointer is not taken for one on the belt; a potion that is neither in
        // the bag, nor on the belt, nor on the pointer is lost, and the step fails.
        const auto onBelt = [](const Picture& p) {
            return RedPerMille(p, TentBelt.X - 18, TentBelt.Y - 17, 36, 36) > 100;
        };
        for (int attempt = 0;; ++attempt) {
            const Picture bag = W.Player.Grab();
            int cell = -1;
            for (int i = 0; i < 8 && cell < 0; ++i)
                if (RedPerMille(bag, TentBagFirstCell.X + i * TentBagCellStep - 15, TentBagFirstCell.Y - 10,
                                30, 25) > 100)
                    cell = i;
            if (cell < 0 && attempt == 0)
                return Fail("no potion in the tent's bag");
            if (cell < 0) {
                if (!PotionOnThePointer())
                    return Fail(
                        "the potion is neither in the bag, nor on the belt, nor on the pointer after " +
                        std::to_string(attempt) + " drags: the drop lost it");
                W.Retry("the potion still on the pointer after the drag: a click on the belt puts it down");
                W.Player.MoveTo(TentBelt.X, TentBelt.Y);
                SleepMs(600);
                W.Player.Click(TentBelt.X, TentBelt.Y);
            } else {
                W.Player.Drag(TentBagFirstCell.X + cell * TentBagCellStep, TentBagFirstCell.Y, TentBelt.X,
                              TentBelt.Y, 1, attempt == 0 ? 100 : 200);
            }
            SleepMs(300);
            W.Player.MoveTo(TentPointerAside.X, TentPointerAside.Y);
            if (W.WaitFor("the potion on the hero's belt", 10, onBelt))
                break;
            if (attempt == 2 || !W.NoErrorsSoFar())
                return false;
            W.Failure.clear();
            W.Snap("potion_not_on_the_belt");
            W.Retry("the potion not on the belt after the drag");
            SleepMs(500);
        }
        W.Snap("belted");
        W.Player.Key("Escape");
        return W.WaitFor("the map after the tent", WindowSeconds, MapHudShown);
    }

    // The potion hangs on the pointer: its red drop is drawn where the pointer rests and goes with it.
    bool PotionOnThePointer() {
        const auto red = [](const Picture& p, Point at) {
            return RedPerMille(p, at.X - 35, at.Y - 35, 70, 70);
        };
        const Point lowerAt{TentPointerAside.X, TentPointerAside.Y + 120};
        // After a move the red at both places is read once it has stood the same a while (a potion on the
        // pointer is drawn at its new place a frame or more later), or as it stands when it keeps changing.
        const auto settled = [&](Point to) {
            W.Player.MoveTo(to.X, to.Y);
            int atPointer = -1, atOther = -1;
            auto since = Clock::now();
            if (!W.WaitFor("the red at the pointer's places settled", WindowSeconds, [&](const Picture& now) {
                    const int a = red(now, TentPointerAside), b = red(now, lowerAt);
                    if (a != atPointer || b != atOther)
                        since = Clock::now();
                    atPointer = a;
                    atOther = b;
                    return Clock::now() - since >= std::chrono::milliseconds(PointerSettleMs);
                }))
                W.Failure.clear();
            return W.Last;
        };
        const Picture aside = settled(TentPointerAside);
        const Picture lower = settled(lowerAt);
        std::printf("[ potion   ] red at the pointer: %d and %d per mille, where it left: %d and %d\n",
                    red(aside, TentPointerAside), red(lower, lowerAt), red(lower, TentPointerAside),
                    red(aside, lowerAt));
        std::fflush(stdout);
        return red(aside, TentPointerAside) > 30 && red(lower, lowerAt) > 30 &&
               red(lower, TentPointerAside) < 10 && red(aside, lowerAt) < 10;
    }

    // How much each skill button's picture changes over about three seconds: a learnable skill glows and
    // fades. On a busy processor the tent's pulses step only a few times a second, each by a little.
    std::vector<int> SkillPulses() {
        std::vector<Picture> pictures;
        for (int i = 0; i < 20; ++i) {
            pictures.push_back(W.Player.Grab());
            SleepMs(140);
        }
        std::vector<int> pulses;
        for (const Point& b : TentSkills) {
            int low = 1000, high = 0;
            for (const Picture& p : pictures) {
                const uint32_t m = p.Mean(b.X - 36, b.Y - 12, 72, 24);
                const int light = int((m >> 16) & 0xFF) + int((m >> 8) & 0xFF) + int(m & 0xFF);
                low = std::min(low, light);
                high = std::max(high, light);
            }
            pulses.push_back(high - low);
        }
        return pulses;
    }

    // The tent opens on the upgrade page while the hero has a level-up to spend: a click on the glowing
    // skill learns it, and it glows no more.
    bool LearnASkill() {
        SleepMs(1000);
        W.Player.MoveTo(300, 600); // no hover on the skills
        const std::vector<int> before = SkillPulses();
        const size_t chosen = size_t(std::max_element(before.begin(), before.end()) - before.begin());
        if (before[chosen] < 15)
            return Fail("no skill of the upgrade page glows (the hero has a level-up to spend)");
        W.Snap("tent_upgrade_page");
        W.Player.Click(TentSkills[chosen].X, TentSkills[chosen].Y);
        SleepMs(800);
        W.Player.MoveTo(300, 600);
        SleepMs(300);
        if (SkillPulses()[chosen] >= 10)
            return Fail("the clicked skill still glows: it was not learned");
        W.Snap("skill_learned");
        return true;
    }

    // The quicksave after the town and the tent: one more unit, gold paid, the bought item in the bag and
    // the potion out of it.
    bool QuickSaveAfterTown() {
        SavedHero now;
        if (!QuickSaveInto(now))
            return false;
        if (now.Units != AtStart.Units + 1)
            return Fail("the army has " + std::to_string(now.Units) + " units, not the " +
                        std::to_string(AtStart.Units + 1) + " with the recruit");
        if (now.Gold >= AtStart.Gold)
            return Fail("the gold did not go down for the recruit and the item: " + std::to_string(now.Gold));
        if (now.Bag != AtStart.Bag)
            return Fail("the bag holds " + std::to_string(now.Bag) + " items, not " +
                        std::to_string(AtStart.Bag) + " (one bought, the potion on the belt)");
        if (now.LevelUps != AtStart.LevelUps - 1)
            return Fail("the hero has " + std::to_string(now.LevelUps) + " level-ups to spend, not " +
                        std::to_string(AtStart.LevelUps - 1) + " after the skill learned");
        Latest = now;
        return true;
    }

    static constexpr int RoadThieves = 2;       // the field army on the marsh road
    static constexpr double FigureMiddle = 2.5; // cells above the ground: the middle of an army's figure

    // A click on the road's bandits sends the hero after them. They walk their road, so a player looks
    // where they are (the quicksave tells where, read back as before), clicks toward them while they are
    // out of sight and on them once they show; the battle loads when he reaches them.
    bool HuntTheBandits() { return HuntArmy(RoadThieves); }

    // The map's places covered by its HUD: the pause box, the minimap's scroll, the hero panel, the time
    // panel and the buttons at the bottom right.
    static bool OverMapHud(Point p) {
        return p.Y < 40 || (p.X > 1050 && p.Y < 270) || (p.Y > 615 && p.X < 540) ||
               (p.Y > 670 && p.X > 930) || p.X < 10 || p.X > 1270 || p.Y > 712;
    }

    // The figures near the estimate on the still map, as a player sees them: the shapes in the figures'
    // colours and what keeps moving (an army's figure keeps its idle motion while the map stands; the
    // ground and the buildings do not), each given by the middle of its body (the picking knows the army
    // by its figure, not by the edge of a waving arm), nearest to the estimate first, and printed. The
    // hero's own figure in the middle of the screen is left out unless the estimate lies beside it.
    std::vector<Point> FiguresNear(Point estimate, int reachX, int reachY) {
        W.Player.MoveTo(640, 600);
        SleepMs(300);
        std::vector<Picture> pictures;
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                SleepMs(300);
            pictures.push_back(W.Player.Grab());
        }
        const ScreenRect area{estimate.X - reachX, std::max(estimate.Y - reachY, 40), estimate.X + reachX,
                              std::min(estimate.Y + reachY, 615)};
        const bool besideHero = std::hypot(estimate.X - MapHero.X, estimate.Y - MapHero.Y) < 60;
        const auto usable = [besideHero](Point p) {
            const bool onHero =
                std::abs(p.X - MapHero.X) < 35 && p.Y > MapHero.Y - 60 && p.Y < MapHero.Y + 45;
            return !OverMapHud(p) && (besideHero || !onHero);
        };
        const std::vector<MovingCluster> moving = MovingClusters(pictures, area, estimate);
        std::vector<Point> found;
        std::vector<bool> inShape(moving.size(), false);
        for (const MovingCluster& c : ColourClusters(pictures.back(), area, estimate, FigureColour)) {
            const int width = c.Bounds.Right - c.Bounds.Left, height = c.Bounds.Bottom - c.Bounds.Top;
            const Point body{(c.Bounds.Left + c.Bounds.Right) / 2, c.Bounds.Top + height * 2 / 5};
            if (height < 15 || width < 6 || width > 90 || !usable(body))
                continue;
            bool moves = false;
            for (size_t i = 0; i < moving.size(); ++i)
                if (moving[i].Centre.X >= c.Bounds.Left - 6 && moving[i].Centre.X < c.Bounds.Right + 6 &&
                    moving[i].Centre.Y >= c.Bounds.Top - 6 && moving[i].Centre.Y < c.Bounds.Bottom + 6)
                    moves = inShape[i] = true;
            found.push_back(body);
            std::printf("[ search   ] a %s figure at x %d-%d, y %d-%d: its body at %d,%d\n",
                        moves ? "moving" : "still", c.Bounds.Left, c.Bounds.Right, c.Bounds.Top,
                        c.Bounds.Bottom, body.X, body.Y);
        }
        for (size_t i = 0; i < moving.size(); ++i)
            if (!inShape[i] && usable(moving[i].Centre)) {
                found.push_back(moving[i].Centre);
                std::printf("[ search   ] motion at x %d-%d, y %d-%d: its middle %d,%d\n",
                            moving[i].Bounds.Left, moving[i].Bounds.Right, moving[i].Bounds.Top,
                            moving[i].Bounds.Bottom, moving[i].Centre.X, moving[i].Centre.Y);
            }
        std::fflush(stdout);
        std::stable_sort(found.begin(), found.end(), [estimate](Point a, Point b) {
            return std::hypot(a.X - estimate.X, a.Y - estimate.Y) <
                   std::hypot(b.X - estimate.X, b.Y - estimate.Y);
        });
        return found;
    }

    // The points where the figure estimated at the point may stand, in the order a player tries them: the
    // figures that move near the estimate, then a grid around it in both directions (12 pixels across,
    // 20 up and down: a figure is about 25 wide and 90 tall). Points within 6 pixels of one tried before
    // are left out, and so are those nearer the estimate of another army's figure (others) than this one:
    // a click there sends the hero at that army.
    std::vector<Point> FigureCandidates(Point estimate, const std::vector<Point>& tried,
                                        const std::vector<Point>& others = {}) {
        const auto fresh = [&tried](Point p) {
            return std::none_of(tried.begin(), tried.end(),
                                [p](Point t) { return std::hypot(t.X - p.X, t.Y - p.Y) <= 6; });
        };
        std::vector<Point> points;
        for (const Point& p : FiguresNear(estimate, 90, 110))
            if (fresh(p) && std::none_of(points.begin(), points.end(),
                                         [p](Point q) { return std::hypot(q.X - p.X, q.Y - p.Y) <= 6; }))
                points.push_back(p);
        for (const Point& p : PointsAround(estimate, 12, 20, 36, 40, tried, 6))
            if (!OverMapHud(p) && std::none_of(points.begin(), points.end(), [p](Point q) {
                    return std::hypot(q.X - p.X, q.Y - p.Y) <= 6;
                }))
                points.push_back(p);
        if (others.empty())
            return points;
        const std::vector<Point> kept = NearerTheHunted(points, estimate, others);
        if (kept.size() < points.size()) {
            std::printf("[ search   ] %zu points nearer another army's figure than this one's left out\n",
                        points.size() - kept.size());
            std::fflush(stdout);
        }
        return kept;
    }

    static std::string Where(Point p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

    static std::string Listed(const std::vector<Point>& points) {
        std::string text;
        for (const Point& p : points)
            text += (text.empty() ? "" : " ") + Where(p);
        return text;
    }

    // Tries the candidates for a figure one after another until act answers true (the game answered at
    // that point); each point tried goes into tried. Fails within the seconds, naming what it looked for,
    // the estimate and the points tried.
    bool TryCandidates(const std::string& what, Point estimate, std::vector<Point>& tried, int seconds,
                       const std::function<bool(Point)>& act) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        const std::vector<Point> candidates = FigureCandidates(estimate, tried);
        for (size_t i = 0; i < candidates.size() && Clock::now() < end; ++i) {
            const Point p = candidates[i];
            if (i > 0)
                W.Retry(what + ": nothing at " + Where(tried.back()) + ", now at " + Where(p));
            tried.push_back(p);
            if (act(p))
                return true;
            if (!W.NoErrorsSoFar())
                return false;
        }
        return Fail(what + " not found around " + Where(estimate) +
                    " (the estimate from the save); points tried: " + Listed(tried));
    }

    // F3's fast battle until its result window shows: about three times the slowest seen with the game
    // on two cores shared with four busy processes (21 s). A battle's loading and a save's load take the
    // limits above (BattleStartSeconds, ScenarioLoadSeconds).
    static constexpr int BattleEndSeconds = 90;
    // A whole hunt: its hops, each a quicksave read back, a click and the hero's walk, and the battles with
    // another army that it fights out on the way. A hunt that uses all its 18 hops took up to about 8
    // minutes on two cores shared with four busy processes (a chase of ten hops 253 s): three times that,
    // or what is left of the walk's budget when less. It is looked at before each hop, and the hop's waits
    // for the map, the hero and the battle are cut to what is left of it; a battle fought out or a figure
    // looked for within the hop takes its own time, which the budget's margin leaves room for.
    static constexpr int HuntSeconds = 1440;
    // F5 pressed on the map that stands writes a quicksave; a hunt fails once this many in a row wrote none.
    static constexpr int QuickSaveMissesInARow = 3;

    // How a hunt approaches the army: up to it (its battle is what the hunt is for), or only until its
    // figure shows on the screen, stopping short of it on the ground so that the hero does not walk into
    // it (what is wanted is the figure, not the battle).
    enum class Approach { UpTo, InView };

    // The steps on the ground that a hop may click toward a place dx, dz cells from the hero, in the order
    // a player tries them: the step itself, then shorter ones and ones turned aside, each of them a walk
    // that keeps clear of the other armies (others, their places from the hero); then, once those are
    // tried, a grid around the step on the screen. Points within 20 pixels of one tried before, points
    // over the map's HUD and points on another army's figure (othersOnScreen, the middles of their figures:
    // a click there picks the army, not the ground) are left out.
    static std::vector<Point> GroundSteps(double dx, double dz, const std::vector<ArmyInTheWay>& others,
                                          const std::vector<Point>& othersOnScreen,
                                          const std::vector<Point>& tried) {
        const auto usable = [&](const std::vector<Point>& taken, Point p) {
            const auto near = [p](Point q) { return std::hypot(q.X - p.X, q.Y - p.Y) <= 20; };
            const auto onFigure = [p](Point o) {
                return std::abs(p.X - o.X) < 30 && std::abs(p.Y - o.Y) < 60;
            };
            return !OverMapHud(p) && std::none_of(tried.begin(), tried.end(), near) &&
                   std::none_of(taken.begin(), taken.end(), near) &&
                   std::none_of(othersOnScreen.begin(), othersOnScreen.end(), onFigure);
        };
        std::vector<Point> steps;
        for (const double length : {1.0, 0.75, 0.5})
            for (const double degrees : {0.0, 20.0, -20.0, 40.0, -40.0}) {
                const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
                const MapPlace to{(dx * c - dz * s) * length, (dx * s + dz * c) * length};
                const Point p = OnScreen(to.X, to.Z);
                if (WalkClear({0, 0}, to, others, HuntClearance) && usable(steps, p))
                    steps.push_back(p);
            }
        for (const Point& p : PointsAround(OnScreen(dx, dz), 60, 40, 120, 80, tried, 20))
            if (usable(steps, p))
                steps.push_back(p);
        return steps;
    }

    // The hunt of a field army (its number in the save); with atSight, once the army is in sight that is
    // called with its estimated place on the screen and the points tried there so far instead of the click
    // on it (its answer ends the hunt). A battle against the army ends the hunt too; a battle against
    // another army (the dump the game writes at a battle's start names it) is fought out with F3 and the
    // hunt goes on: past that army when it was beaten, from the last save when it won. Where another army
    // stands in the way, the hunt walks round it (ChooseHuntWay), and such hops do not count as hops that
    // came no nearer. The hunt fails once HuntSeconds have passed, and at the first hop whose map does not
    // come back, naming the screen it shows.
    bool HuntArmy(int army, const std::function<bool(Point, std::vector<Point>&)>& atSight = nullptr,
                  Approach approach = Approach::UpTo) {
        const auto started = Clock::now();
        const int huntSeconds = std::min(HuntSeconds, W.BudgetLeft());
        const auto deadline = started + std::chrono::seconds(huntSeconds);
        // What is left of the hunt's time, as the limit of a wait (at most the wait's own).
        const auto within = [&deadline](int seconds) {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
            return int(std::clamp<long>(left, 0, seconds));
        };
        const auto elapsed = [&started] {
            return std::chrono::duration<double>(Clock::now() - started).count();
        };
        const std::string armyName = "army " + std::to_string(army);
        // The battle dumps written before the hunt: a battle of the hunt writes a newer one.
        std::filesystem::file_time_type dumpsBefore =
            NewestBattleDump(W.UserFolder, std::filesystem::file_time_type::min()).Written;
        // The places tried while the hero and the army stood where they stand: a hop that finds them both
        // where they were tries what it did not try yet.
        int lastHeroX = -1, lastHeroZ = -1, lastArmyX = -1, lastArmyZ = -1;
        std::vector<Point> tried;
        double nearest = 1e9;
        int hopsWithoutGain = 0;
        int quickSaveMisses = 0; // F5s in a row on the standing map that wrote no quicksave
        std::string lastSeen = "no hop read the quicksave back";
        // A battle shown: the army's (the hunt ends), another army's (fought out, the hunt goes on) or
        // Failed.
        const auto battle = [&] {
            const HuntBattle fought = TheBattlesFoe(army, dumpsBefore, within(20));
            if (fought == HuntBattle::Hunted)
                std::printf("[ hunt     ] the battle with %s after %.1f s of the hunt\n", armyName.c_str(),
                            elapsed());
            return fought;
        };
        // A hop is a click toward the army: a look that found no quicksave or no map clicked nothing.
        for (int hop = 0; hop < 18;) {
            if (Clock::now() >= deadline)
                return Fail("the hunt of " + armyName + " went on for more than " +
                            std::to_string(huntSeconds) + " s" +
                            (huntSeconds < HuntSeconds ? ", all that was left of the walk's budget of " +
                                                             std::to_string(W.BudgetSeconds) + " s"
                                                       : std::string()) +
                            " (" + std::to_string(hop) + " hops; " + lastSeen + ")");
            if (BattleShown(W.Player.Grab())) {
                if (const HuntBattle fought = battle(); fought != HuntBattle::Other)
                    return fought == HuntBattle::Hunted;
                continue;
            }
            if (Shows(W.Player.Grab(), {Button(StoryNext)})) {
                TakeTheStorysFirstChoice("story_on_the_way");
                SleepMs(2000);
                continue;
            }
            // A step on the ground can end in a building on the way (the ford): a player leaves it.
            if (Shows(W.Player.Grab(), {SmallButton(TownExit, 46), SmallButton(TownHireTab, 50)})) {
                W.Snap("building_on_the_way");
                W.Player.Click(TownExit.X, TownExit.Y);
                if (!W.WaitFor("the map after a building on the way", within(30), MapHudShown)) {
                    if (!W.NoErrorsSoFar() || Clock::now() < deadline)
                        return false;
                    W.Failure.clear();
                }
                SleepMs(1000);
                continue;
            }
            // A screen on the way (the battle's loading screen) is waited for as the game's work; a map that
            // does not come back ends the hunt, naming what shows instead.
            if (!MapHudShown(W.Player.Grab())) {
                const int seconds = within(BattleStartSeconds);
                if (!W.WaitFor("the map or the battle", seconds, [](const Picture& p) {
                        return MapHudShown(p) || BattleShown(p) || Shows(p, {Button(StoryNext)}) ||
                               Shows(p, {SmallButton(TownExit, 46), SmallButton(TownHireTab, 50)});
                    })) {
                    if (!W.NoErrorsSoFar())
                        return false;
                    if (Clock::now() >= deadline) {
                        W.Failure.clear();
                        continue;
                    }
                    return Fail("hop " + std::to_string(hop + 1) + " of the hunt of " + armyName +
                                ": the map did not come back within " + std::to_string(seconds) +
                                " s; the screen shows " + ScreenSeen(W.Last));
                }
                continue;
            }
            // The bandits walk while the map's clock runs: a player pauses it (the map then runs only
            // while the hero walks) and waits until the hero stands, so that they stay where the save
            // says they are until the click.
            if (!Shows(W.Player.Grab(), {Probe{555, 2, 170, 28, 0x532A1E, 30}})) {
                W.Player.Key("space");
                SleepMs(500);
            }
            if (!W.WaitStill("the hero standing", within(30))) {
                if (BattleShown(W.Player.Grab()))
                    continue;
                W.Retry("the hero did not stand within 30 s: " + W.Failure);
                W.Failure.clear();
                continue;
            }
            SavedHero now;
            if (!QuickSaveInto(now, 1, std::max(within(8), 1))) {
                // On the way into the battle, or under a window that came meanwhile, the map takes no F5;
                // on the map that stood, F5 must write. A few misses in a row there fail the hunt.
                if (!MapHudShown(W.Player.Grab())) {
                    W.Failure.clear();
                    continue;
                }
                if (++quickSaveMisses >= QuickSaveMissesInARow)
                    return Fail(W.Failure + " (" + std::to_string(quickSaveMisses) +
                                " times in a row on the map of the hunt of " + armyName + ")");
                W.Retry("no quicksave on the way: " + W.Failure);
                W.Failure.clear();
                continue;
            }
            quickSaveMisses = 0;
            const auto found = now.Armies.find(army);
            if (found == now.Armies.end() || found->second.Active == 0)
                return Fail("the save holds no " + armyName + " on the map");
            const SavedArmy& target = found->second;
            lastSeen = "hero at " + std::to_string(now.X) + " " + std::to_string(now.Z) + ", " + armyName +
                       " at " + std::to_string(target.X) + " " + std::to_string(target.Z);
            // An army that walked since the last hop is being chased: a hop that only keeps up with it is
            // no hop without gain.
            const bool armyWalked = std::hypot(target.X - lastArmyX, target.Z - lastArmyZ) > 3;
            if (now.X == lastHeroX && now.Z == lastHeroZ && target.X == lastArmyX && target.Z == lastArmyZ) {
                W.Retry("the hero and " + armyName + " stand where they stood: a place not tried yet");
            } else {
                tried.clear();
                lastHeroX = now.X;
                lastHeroZ = now.Z;
                lastArmyX = target.X;
                lastArmyZ = target.Z;
            }
            // The other armies on the map, from the hero: a walk that passes one of them is a battle with it
            // (and a lost one, from the last save, the same walk again), so the way goes round them; and a
            // point on the screen nearer one of their figures than the hunted army's is no click on it.
            std::vector<ArmyInTheWay> others;
            std::vector<Point> othersOnScreen;
            for (const auto& [number, other] : now.Armies)
                if (number != army && other.Active != 0) {
                    others.push_back({number, {double(other.X - now.X), double(other.Z - now.Z)}});
                    othersOnScreen.push_back(OnScreen(other.X - now.X, other.Z - now.Z, FigureMiddle));
                }
            double dx = target.X - now.X, dz = target.Z - now.Z;
            const HuntWay way = ChooseHuntWay({0, 0}, {dx, dz}, others);
            // A hunt that comes no nearer to a standing army in four hops in a row (a blocked way, a figure
            // never hit) stops and says so; one that only looks at it from afar needs to come no nearer, and
            // a hop on the way round another army does not count.
            const double distance = std::hypot(dx, dz);
            if (distance < nearest - 0.5) {
                nearest = distance;
                hopsWithoutGain = 0;
            } else if (!armyWalked && way.Around < 0 && ++hopsWithoutGain >= 4) {
                return Fail("the hero came no nearer to " + armyName + " in four hops: " + lastSeen);
            }
            // A player clicks the figure, not the ground it stands on: the picking knows the army by its
            // figure. The saved position gives its place only roughly, so the player looks for the figure
            // there on the screen; farther away, or with another army in the way, a step on the ground
            // brings the hero nearer first.
            Point estimate = OnScreen(dx, dz, FigureMiddle);
            const bool onScreen =
                (estimate.X > 20 && estimate.X < 1050 && estimate.Y > 60 && estimate.Y < 640) ||
                (estimate.X > 20 && estimate.X < 1260 && estimate.Y > 270 && estimate.Y < 640);
            const bool inSight =
                onScreen && (approach == Approach::InView ? distance < 60 : distance < 30 && way.Around < 0);
            std::printf("[ hunt     ] %.0f s: hero at %d %d, army %d at %d %d: %s at %d,%d\n", elapsed(),
                        now.X, now.Z, army, target.X, target.Z, inSight ? "in sight" : "a step on the ground",
                        estimate.X, estimate.Y);
            if (way.Around >= 0)
                std::printf("[ hunt     ] army %d stands in the way: round it by %.0f %.0f\n", way.Around,
                            now.X + way.Toward.X, now.Z + way.Toward.Z);
            std::fflush(stdout);
            if (inSight && atSight) {
                std::printf("[ hunt     ] %s in sight after %.1f s of the hunt\n", armyName.c_str(),
                            elapsed());
                return atSight(estimate, tried);
            }
            if (inSight) {
                // The figure clicked: the hero goes after it and the battle loads when he reaches it.
                const std::vector<Point> candidates = FigureCandidates(estimate, tried, othersOnScreen);
                if (candidates.empty())
                    return Fail("the figure of " + armyName + " not found around " + Where(estimate) +
                                "; points tried: " + Listed(tried));
                tried.push_back(candidates.front());
                ++hop;
                std::printf("[ hunt     ] a click on the figure at %s\n", Where(candidates.front()).c_str());
                HoverClick(candidates.front().X, candidates.front().Y);
                if (BattleOrStill(within(20)))
                    if (const HuntBattle fought = battle(); fought != HuntBattle::Other)
                        return fought == HuntBattle::Hunted;
                continue;
            }
            if (way.Around >= 0) {
                dx = way.Toward.X;
                dz = way.Toward.Z;
            } else if (approach == Approach::InView) {
                // Only the figure wanted: the step stops 20 cells short of the army, so that it shows on the
                // screen without a battle (from nearer, where the HUD hides it, the step goes back).
                const double shortOf = (distance - 20) / std::max(distance, 1.0);
                dx *= shortOf;
                dz *= shortOf;
            }
            // A step toward them on the ground in sight, around the lake.
            const double scale =
                std::max({std::abs(dx) / 40, dz > 0 ? dz / 55 : -dz / 20, std::hypot(dx, dz) / 28, 1.0});
            dx /= scale;
            dz /= scale;
            const double lx = now.X + dx - 265, lz = now.Z + dz - 195;
            if (lx * lx + lz * lz < 30 * 30)
                dz += lz > 0 ? 20 : -20;
            const std::vector<Point> steps = GroundSteps(dx, dz, others, othersOnScreen, tried);
            if (steps.empty())
                return Fail("no ground left to step on toward " + armyName);
            tried.push_back(steps.front());
            ++hop;
            std::printf("[ hunt     ] a click on the ground at %s\n", Where(steps.front()).c_str());
            HoverClick(steps.front().X, steps.front().Y);
            if (W.WaitFor("the battle", within(4), BattleShown))
                if (const HuntBattle fought = battle(); fought != HuntBattle::Other)
                    return fought == HuntBattle::Hunted;
            W.Failure.clear();
        }
        return Fail("the battle with " + armyName + " not reached in 18 hops (" + lastSeen + ")");
    }

    // What the screen shows, as a failure names it: the battle, a window the road knows, the map, one of
    // the game's loading screens, or an unknown screen.
    static std::string ScreenSeen(const Picture& p) {
        if (BattleShown(p))
            return "the battle";
        if (DefeatShown(p))
            return "a window: the defeat's";
        if (ResultWindowShown(p))
            return "a window: the victory's";
        if (Shows(p, {Button(StoryNext)}))
            return "a window: a story's";
        if (Shows(p, {SmallButton(TownExit, 46), SmallButton(TownHireTab, 50)}))
            return "a window: a building's";
        if (Shows(p, {Button(GameMenuSave), Button(GameMenuExitToMenu), Button(GameMenuContinue)}))
            return "a window: the in-game menu";
        if (MapHudShown(p))
            return "the map";
        if (LoadingScreenShown(p))
            return "a loading screen";
        return "an unknown screen";
    }

    // What a battle that loaded during a hunt is fought against.
    enum class HuntBattle { Hunted, Other, Failed };

    // The foe of the battle shown, from the dump the game wrote at its start (newer than dumpsBefore):
    // Hunted for the army hunted. A battle against another army is fought out with F3 (Other; dumpsBefore
    // then holds its dump's time): a victory leaves that army beaten on the map and the hunt goes on from
    // there, a defeat's "Load the last save" takes it back to the quicksave from before the battle; a
    // victory over Gorm's band fails (NoFastWinOverTheBoss). The dump is waited for up to the seconds given
    // (20 s, or less when the hunt has less left).
    HuntBattle TheBattlesFoe(int army, std::filesystem::file_time_type& dumpsBefore, int dumpSeconds) {
        BattleDumpFile dump;
        const auto end = Clock::now() + std::chrono::seconds(dumpSeconds);
        while ((dump = NewestBattleDump(W.UserFolder, dumpsBefore)).Path.empty() && Clock::now() < end)
            SleepMs(250);
        if (dump.Path.empty()) {
            Fail("a battle loaded, and no battle dump in " + W.UserFolder + " tells against which army");
            return HuntBattle::Failed;
        }
        // A dump being written is read again a moment later.
        int foe = BattleDumpFileFoe(dump.Path);
        for (int attempt = 0; foe < 0 && attempt < 8; ++attempt) {
            SleepMs(250);
            foe = BattleDumpFileFoe(dump.Path);
        }
        dumpsBefore = dump.Written;
        const std::string file = std::filesystem::path(dump.Path).filename().string();
        std::printf("[ hunt     ] the battle is against army %d (its dump \"%s\")\n", foe, file.c_str());
        std::fflush(stdout);
        if (foe == army)
            return HuntBattle::Hunted;
        if (foe < 0) {
            Fail("the battle dump " + dump.Path + " names no foe of the player's army");
            return HuntBattle::Failed;
        }
        W.Snap("battle_with_another_army");
        W.Retry("the battle that loaded is against army " + std::to_string(foe) + " (its dump \"" + file +
                "\"), not army " + std::to_string(army) +
                ": fought out with F3; won, the hunt goes on past the beaten army, lost, from the last save");
        // Loading the quicksave after a won battle would only put the other army back in the hero's way.
        Outcome outcome = Outcome::Victory;
        return FightOut(outcome, foe) ? HuntBattle::Other : HuntBattle::Failed;
    }

    // After a click that sends the hero off: true once the battle shows; false when it does not show
    // within the seconds, or once the screen has stood still for about two seconds after the first two
    // (the hero stands: the click took nothing, or he has arrived).
    bool BattleOrStill(int seconds) { return ShownOrStill(BattleShown, seconds); }

    // The same for any screen that a click leads to.
    bool ShownOrStill(const std::function<bool(const Picture&)>& test, int seconds) {
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        Picture before = W.Player.Grab();
        int still = 0;
        while (Clock::now() < end) {
            SleepMs(300);
            const Picture now = W.Player.Grab();
            if (test(now))
                return true;
            if (!W.NoErrorsSoFar())
                return false;
            // Only the map with its HUD counts as standing: a loading screen stands still too.
            still = MapHudShown(now) && now.ChangedPerMille(before, 0, 0, now.Width, now.Height) < 8
                        ? still + 1
                        : 0;
            before = now;
            if (still >= 7 && Clock::now() - start > std::chrono::seconds(2))
                return false;
        }
        return false;
    }

    // Waits for the player's order (the wait slot shown) or the end of the battle; true when an order is
    // awaited.
    bool AwaitOrder(bool& over) {
        over = false;
        if (!W.WaitFor("the player's order in the battle", BattleTurnSeconds, [&over](const Picture& p) {
                over = ResultWindowShown(p);
                return over || (BattleShown(p) && WaitSlotShown(p));
            }))
            return false;
        return !over;
    }

    // After an order the turn passes.
    bool TurnPasses(const std::string& order, const Picture& before) {
        const std::vector<Point> was = Rings(before, false);
        return W.WaitFor("the turn passing after " + order, 15,
                         [&was](const Picture& p) { return TurnPassed(p, was); });
    }

    // A player's click on the map or the battlefield: the pointer rests on the place a moment first.
    void HoverClick(int x, int y) {
        W.Player.MoveTo(x, y);
        SleepMs(800);
        W.Player.Click(x, y);
    }

    // After a click on an enemy: true when the turn passes within TurnPassSeconds; damage tells whether
    // the damage number showed by the clicked enemy (DamageNumberBy: in the game's loss colour, centred over
    // the point clicked). It is looked for from the click until the turn has passed and then for the short
    // time the number takes to show: it rises over the enemy a moment after the blow or the shot, when the
    // next unit's turn may have begun already. A number elsewhere on the field, over another unit (the
    // fighter beside the enemy, struck by its answer or by the next enemy), is not the order's. A line
    // tells when the number showed.
    bool TurnPassesShowingDamage(const Picture& before, Point clicked, bool& damage) {
        const std::vector<Point> was = Rings(before, false);
        damage = false;
        bool passed = false;
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(TurnPassSeconds);
        auto shownBy = end;
        double passedAfter = -1, shownAfter = -1;
        const auto since = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        while (!(passed && damage) && Clock::now() < (passed ? shownBy : end)) {
            const Picture p = W.Player.Grab();
            if (!damage && DamageNumberBy(before, p, clicked)) {
                damage = true;
                shownAfter = since();
                SavePng(p, W.PictureFolder + "/" + TwoDigits(W.StepNumber) + "_damage_by_" +
                               std::to_string(clicked.X) + "_" + std::to_string(clicked.Y) + ".png");
            }
            if (!passed && TurnPassed(p, was)) {
                passed = true;
                passedAfter = since();
                shownBy = Clock::now() + std::chrono::milliseconds(DamageShowsMs);
            }
            SleepMs(100);
        }
        if (damage)
            std::printf("[ damage   ] the number by the enemy clicked at %s %.1f s after the click; the turn "
                        "passed after %.1f s\n",
                        Where(clicked).c_str(), shownAfter, passedAfter);
        std::fflush(stdout);
        return passed;
    }

    // The pointer rests off the battlefield, above it beside the action bar, where no unit stands: the
    // enemy's panel at the top right empties. The picture of the empty panel is kept in off; false when
    // the panel still shows a unit after the seconds.
    bool EnemyPanelEmptied(Picture& off, int seconds) {
        W.Player.MoveTo(BattlePointerOff.X, BattlePointerOff.Y);
        const bool emptied = W.WaitFor(
            "the enemy's panel empty with the pointer off the battlefield", seconds,
            [](const Picture& p) { return !EnemyPanelShown(p); }, 100);
        off = W.Last;
        W.Failure.clear();
        return emptied;
    }

    // An order by a click on an enemy, the enemies nearest to the acting unit (its yellow ring) first. The
    // pointer rests on the enemy's figure above its red ring until the enemy's panel shows it (the game
    // then also shows the side a fighter attacks from), and clicks there; where the panel stays empty the
    // pointer tries the next point of the figure. The panel must come for the point: the pointer rests off
    // the battlefield first, where the panel empties, so that a portrait left from an enemy it rested on
    // before is no answer. An enemy that a fighter cannot reach this turn takes no
    // order, and the next one is tried. True when the turn passed after a click; damage tells whether a
    // damage number showed.
    bool ClickAnEnemy(const Picture& p, bool& damage) {
        std::vector<Point> order = Rings(p, true);
        if (const std::vector<Point> acting = Rings(p, false); !acting.empty())
            std::stable_sort(order.begin(), order.end(), [&acting](const Point& a, const Point& b) {
                return std::hypot(a.X - acting[0].X, a.Y - acting[0].Y) <
                       std::hypot(b.X - acting[0].X, b.Y - acting[0].Y);
            });
        damage = false;
        for (const Point& enemy : order) {
            bool aimed = false;
            Point clicked;
            for (const Point offset : {Point{0, -35}, Point{0, -20}, Point{0, -50}, Point{-10, -35},
                                       Point{10, -35}, Point{0, -5}}) {
                const Point at{enemy.X + offset.X, enemy.Y + offset.Y};
                if (at.Y < FieldTop - 60 || at.Y >= FieldBottom)
                    continue;
                Picture off;
                if (!EnemyPanelEmptied(off, 5)) {
                    W.Retry("the enemy's panel still shows a unit with the pointer off the battlefield at " +
                            Where(BattlePointerOff));
                    continue;
                }
                W.Player.MoveTo(at.X, at.Y);
                aimed = W.WaitFor(
                    "the enemy's panel", EnemyPanelSeconds,
                    [&off](const Picture& on) { return EnemyPanelCame(off, on); }, 100);
                W.Failure.clear();
                if (aimed) {
                    SleepMs(200);
                    W.Player.Click(at.X, at.Y);
                    clicked = at;
                    break;
                }
                W.Retry("the enemy's panel stays empty with the pointer at " + Where(at) +
                        " over the ring at " + Where(enemy));
            }
            if (!aimed)
                continue;
            if (TurnPassesShowingDamage(p, clicked, damage))
                return true;
            W.Retry("the enemy at " + Where(enemy) + " took no order (out of reach): the next one");
        }
        return false;
    }

    // The hero's passive skill Commander ("Units beside the leader gain 10 initiative") is no order: on
    // the hero's first turn, a slot of her action bar that shows it is pressed and her turn is kept (the
    // wait slot stays and the acting unit's ring stands where it stood). The bar is pictured either way.
    bool CommanderKeepsTheTurn(const Picture& bar) {
        W.Snap("battle_hero_bar");
        for (int i = 1; i <= 8; ++i) {
            if (!CommanderSlot(bar, i))
                continue;
            const std::vector<Point> acting = Rings(bar, false);
            HoverClick(BarSlot(i).X, BarSlot(i).Y);
            const auto end = Clock::now() + std::chrono::seconds(4);
            while (Clock::now() < end) {
                if (TurnPassed(W.Player.Grab(), acting)) {
                    W.Snap("battle_commander_lost_the_turn");
                    return Fail("pressing the Commander slot " + std::to_string(i) +
                                " ended the hero's turn");
                }
                SleepMs(200);
            }
            W.Snap("battle_commander_pressed");
        }
        W.Player.MoveTo(640, 400); // off the bar: its hint gone
        return true;
    }

    // On the unit's turns the player gives three orders: a wait through the action bar, a strike and a
    // shot by clicks on enemies (a fighter walks up to the one nearest to it and strikes, a shooter
    // shoots). F3 then fights the battle out.
    bool FightTheBattle() {
        if (!W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
            return false;
        W.Snap("battle");
        bool waited = false, struck = false, shot = false, over = false, commanderTried = false;
        for (int turn = 0; turn < 16 && !(waited && struck && shot); ++turn) {
            if (!AwaitOrder(over))
                return false;
            if (over)
                return Fail("the battle ended before a strike, a shot and a wait were given");
            SleepMs(300);
            Picture p = W.Player.Grab();
            const bool shooter = ActingUnitShoots(p);
            if (shooter && !commanderTried) {
                commanderTried = true;
                if (!CommanderKeepsTheTurn(p))
                    return false;
                p = W.Player.Grab();
            }
            if (!waited) {
                HoverClick(BattleWait.X, BattleWait.Y);
                if (!TurnPasses("the wait", p))
                    return false;
                waited = true;
                W.Snap("battle_waited");
                continue;
            }
            if (Rings(p, true).empty())
                return Fail("no enemy ring on the battlefield");
            bool damage = false;
            const bool given = ClickAnEnemy(p, damage);
            if (!W.NoErrorsSoFar())
                return false;
            if (!given) {
                // No enemy within reach: the unit acts later.
                HoverClick(BattleWait.X, BattleWait.Y);
                if (!TurnPasses("a wait of a unit with no enemy in reach", p))
                    return false;
                continue;
            }
            // The order counts when the damage it did shows over the battlefield.
            if (damage) {
                (shooter ? shot : struck) = true;
                W.Snap(shooter ? "battle_shot" : "battle_struck");
            }
        }
        if (!(waited && struck && shot))
            return Fail("the orders given: wait " + std::to_string(waited) + ", strike " +
                        std::to_string(struck) + ", shot " + std::to_string(shot));
        if (!AwaitOrder(over) && !over)
            return false;
        // F3 fights the rest out, and the road's bandits can win it: a player then takes the defeat
        // window's "Load the last save" (the hunt's quicksave from before the battle), rides at them again
        // and leaves that battle to F3 as well. The victory's window stays for the next step.
        for (int battle = 1;; ++battle) {
            Outcome outcome = Outcome::Victory;
            if (!F3ToTheResult(over, outcome))
                return false;
            if (outcome == Outcome::Victory)
                return true;
            W.Snap("battle_lost_after_f3");
            if (battle == 3)
                return Fail("F3 lost three battles with the road's bandits in a row");
            W.Retry("F3 lost the battle: Load the last save, the hunt and F3 again");
            if (!LeaveTheResult(outcome) || !HuntArmy(RoadThieves) ||
                !W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
                return false;
            if (!AwaitOrder(over) && !over)
                return false;
        }
    }

    // ---- A battle left to F3 and its result window ----

    enum class Outcome { Victory, Defeat };

    static bool DefeatShown(const Picture& p) { return Shows(p, {Button(DefeatQuit)}); }

    static const char* Named(Outcome outcome) { return outcome == Outcome::Victory ? "victory" : "defeat"; }

    // F3 fights the battle out (unless it is over already) and the result window of either outcome shows;
    // outcome tells which, and a line prints it.
    bool F3ToTheResult(bool over, Outcome& outcome) {
        const auto start = Clock::now();
        if (!over)
            W.Player.Key("F3");
        if (!W.WaitFor("the result window after F3", BattleEndSeconds,
                       [](const Picture& p) { return DefeatShown(p) || ResultWindowShown(p); }))
            return false;
        // The window's buttons come up one after another: the defeat's choices a moment after its frame.
        // The outcome is read once the window has settled and reads the same all the while.
        bool defeat = false;
        if (!W.WaitSettled("the result window's outcome after F3", WindowSeconds, ResultSettleMs, ResultPanel,
                           [&defeat](const Picture& p) {
                               const bool now = DefeatShown(p);
                               const bool same = now == defeat;
                               defeat = now;
                               return same && (now || ResultWindowShown(p));
                           }))
            return false;
        outcome = defeat ? Outcome::Defeat : Outcome::Victory;
        std::printf("[ battle   ] F3: the battle ends in a %s, its window after %.1f s\n", Named(outcome),
                    std::chrono::duration<double>(Clock::now() - start).count());
        std::fflush(stdout);
        return true;
    }

    // A button of a window clicked until the window leaves: a click that a slow frame missed leaves the
    // window standing, and a player clicks again once it has stood still a while.
    bool ClickUntilGone(const std::string& button, Point at,
                        const std::function<bool(const Picture&)>& window) {
        for (int click = 0; click < 4; ++click) {
            if (click > 0)
                W.Retry("the window stayed after " + button + ": clicked again");
            HoverClick(at.X, at.Y);
            if (W.WaitFor("the window leaving after " + button, 20,
                          [&window](const Picture& p) { return !window(p); }))
                return true;
            if (!W.NoErrorsSoFar())
                return false;
            W.Failure.clear();
        }
        return Fail("the window stayed after four clicks on " + button + " at " + Where(at));
    }

    // The result window left: the victory's Continue to the map, or the defeat's "Load the last save" to
    // the last save's map, which then stands still.
    bool LeaveTheResult(Outcome outcome) {
        if (outcome == Outcome::Victory)
            return ClickUntilGone("the victory's Continue", ResultContinue, ResultWindowShown) &&
                   W.WaitFor("the map after the result window", WindowSeconds, MapHudShown);
        if (!ClickUntilGone("the defeat's \"Load the last save\"", DefeatLoadLast, DefeatShown))
            return false;
        const auto start = Clock::now();
        if (!W.WaitFor("the last save's map with its HUD", ScenarioLoadSeconds, MapHudShown))
            return false;
        std::printf("[ battle   ] the last save's map after %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - start).count());
        return W.WaitStill("the last save's map", 60, 200);
    }

    // The result window's Continue returns to the map; the quicksave read back has the bandits beaten and
    // their purse in the hero's gold.
    bool ResultWindow() {
        W.Player.Click(ResultContinue.X, ResultContinue.Y);
        if (!W.WaitFor("the map after the result window", WindowSeconds, MapHudShown))
            return false;
        SleepMs(1000);
        SavedHero now;
        if (!QuickSaveInto(now))
            return false;
        const auto bandits = now.Armies.find(RoadThieves);
        if (bandits == now.Armies.end() || bandits->second.Defeated == 0 || bandits->second.Active != 0)
            return Fail("the road bandits are not beaten in the save");
        if (now.Gold <= Latest.Gold)
            return Fail("the hero's gold did not rise with the bandits' purse: " + std::to_string(now.Gold));
        Latest = now;
        return true;
    }

    // The in-game menu's Save: the new slot, Save; a save file beside the quicksave.
    bool SaveIntoNewSlot() {
        if (!InGameMenu())
            return false;
        W.Player.Click(GameMenuSave.X, GameMenuSave.Y);
        // Save stays inert until a slot is chosen.
        if (!W.WaitFor("the save window with its inert Save and its Cancel button", WindowSeconds,
                       [](const Picture& p) {
                           return Shows(p, {InertButton(SaveSave), Button(SaveCancel)});
                       }))
            return false;
        W.Player.Click(SaveNewSlot.X, SaveNewSlot.Y);
        if (!W.WaitFor("Save usable once the new slot is chosen", 10,
                       [](const Picture& p) { return Shows(p, {Button(SaveSave)}); }))
            return false;
        SleepMs(300);
        W.Player.Click(SaveSave.X, SaveSave.Y);
        const auto end = Clock::now() + std::chrono::seconds(SaveWrittenSeconds);
        while (SaveFiles(false).empty()) {
            if (Clock::now() > end)
                return Fail("Save wrote no save file within " + std::to_string(SaveWrittenSeconds) + " s");
            SleepMs(250);
        }
        SleepMs(2000);
        SavedHero saved;
        if (!ReadSave(SaveFiles(false).front(), saved))
            return false;
        if (saved.Name != HeroNameTyped || saved.Units != Latest.Units)
            return Fail("the saved slot holds " + saved.Name + " with " + std::to_string(saved.Units) +
                        " units");
        return W.WaitFor("the map after saving", WindowSeconds, MapHudShown);
    }

    // The in-game menu's Options: "Show the time of day" ticked and applied; the user's options file keeps
    // it.
    bool ChangeAnOption() {
        if (!InGameMenu())
            return false;
        W.Player.Click(GameMenuOptions.X, GameMenuOptions.Y);
        if (!W.WaitFor("the options window with its Apply and Cancel buttons", WindowSeconds,
                       [](const Picture& p) {
                           return Shows(p, {Button(OptionsApply), Button(OptionsCancel)});
                       }))
            return false;
        W.Player.Click(OptionsTimeOfDay.X, OptionsTimeOfDay.Y);
        SleepMs(500);
        W.Snap("option_ticked");
        W.Player.Click(OptionsApply.X, OptionsApply.Y);
        const auto end = Clock::now() + std::chrono::seconds(SaveWrittenSeconds);
        while (!OptionsFileHas("TimeLiturgia=Yes")) {
            if (Clock::now() > end)
                return Fail("the options file does not keep the ticked option (TimeLiturgia=Yes)");
            SleepMs(250);
        }
        return W.WaitFor("the map after the options", WindowSeconds, MapHudShown);
    }

    // F8 loads the quicksave: its loading screen, then the map again, still, with its HUD.
    bool QuickLoad() {
        // The map takes its keys again a moment after the options window closed: a player presses again
        // when nothing happened.
        // A quickload of the small sample scenario can show its loading screen for less than a tenth of
        // a second: the screen is watched closely, and a hero panel whose counters (gold, army) turned to
        // the quicksave's also tells that the load ran.
        const Picture before = W.Player.Grab();
        bool loading = false;
        for (int attempt = 0; attempt < 3 && !loading; ++attempt) {
            if (attempt > 0)
                W.Retry("no loading after F8: pressed again");
            W.Player.Key("F8");
            loading = W.WaitFor(
                "the quicksave's loading screen", 20,
                [&](const Picture& p) {
                    return !MapHudShown(p) || p.ChangedPerMille(before, HudCounters.X, HudCounters.Y,
                                                                HudCountersWidth, HudCountersHeight) >= 3;
                },
                20);
        }
        if (!loading)
            return false;
        W.Snap("quickload_loading");
        if (!W.WaitFor("the map after the quickload", ScenarioLoadSeconds, MapHudShown))
            return false;
        return W.WaitStill("the quickloaded map", 60, 200);
    }

    SavedHero AtStart;
    SavedHero Latest; // the quicksave read back last

    bool InGameMenu() {
        W.Player.Key("Escape");
        return W.WaitFor("the in-game menu", WindowSeconds, [](const Picture& p) {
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
        if (!W.WaitFor("the load window with its tab and Cancel button", WindowSeconds, [](const Picture& p) {
                return Shows(p, {Button(LoadMySaves), Button(LoadCancel)});
            }))
            return false;
        // A loaded machine can miss a click that comes while the window is still settling: a player clicks
        // the slot and Load again while the load window stays.
        const auto loadWindow = [](const Picture& p) {
            return Shows(p, {Button(LoadMySaves), Button(LoadCancel)});
        };
        bool leaving = false;
        for (int attempt = 0; attempt < 3 && !leaving; ++attempt) {
            if (attempt > 0)
                W.Retry("the load window stayed after Load: the slot and Load clicked again");
            W.Player.Click(LoadFirstSlot.X, LoadFirstSlot.Y);
            SleepMs(500);
            W.Player.Click(LoadLoad.X, LoadLoad.Y);
            leaving = W.WaitFor("the load window leaving after Load", 20,
                                [&loadWindow](const Picture& p) { return !loadWindow(p); });
            if (!leaving && !W.NoErrorsSoFar())
                return false;
        }
        if (!leaving)
            return false;
        if (!W.WaitFor("the saved game's map with its HUD", ScenarioLoadSeconds, MapHudShown))
            return false;
        return W.WaitStill("the saved game's map", 60, 200);
    }

    // The game program's resident memory in kB (0 when it cannot be read).
    long GameMemoryKb() const {
        std::ifstream status("/proc/" + std::to_string(W.Game) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return 0;
    }

    // The resident memory at the main menu once the game has settled there: the least of readings a
    // quarter second apart over three seconds, so that what a frame holds for a moment is not counted.
    long SettledMemoryKb() const {
        long least = 0;
        for (int reading = 0; reading < 12; ++reading) {
            SleepMs(250);
            const long kb = GameMemoryKb();
            if (kb > 0 && (least == 0 || kb < least))
                least = kb;
        }
        return least;
    }

    // One more new game in the process, to its map and back to the main menu; the settled memory there.
    bool NewGameAndBack(long& kb) {
        if (!NewGame() || !Hero() || !Difficulty() || !OpeningStory() || !InGameMenu() || !ExitToMenu())
            return false;
        kb = SettledMemoryKb();
        return true;
    }

    // Three more new games in the process that has played already, each to its map and back to the main
    // menu: the old map is released on the main thread (a refused device call fails the step), and the
    // memory after the third is about that after the second. The first of them still grows the process by
    // what it keeps once (its allocators' pools, the caches of pictures and shaders): up to about 30 MB
    // over the game loaded before, so it is not compared.
    //
    // The main menu still holds the last map until the next new game releases it, so what that map held
    // when it was left counts too. On a machine loaded to about 20, the game's live heap (its allocator's
    // count) after equal new games stayed within 5 MB over five and six games, but one reading in eight
    // was 13 to 17 MB above (or, once the heap's free pages went back, below) the others and back at the
    // next new game. A leak comes again with every new game: a growth above the limit is read once more
    // after one more new game, and the step fails only when that game grew as much again.
    bool NewGamesInOneProcess() {
        std::vector<long> resident(3, 0);
        for (long& kb : resident)
            if (!NewGameAndBack(kb))
                return false;
        if (std::any_of(resident.begin(), resident.end(), [](long kb) { return kb <= 0; }))
            return Fail("the game's memory could not be read (has the game it found ended?)");
        // The road's sanitizer holds up to 16 MB of freed memory in its quarantine and gives freed pages
        // back within 200 ms (the test's ASAN_OPTIONS), so the resident size of two equal games differs by
        // up to about 10 MB either way; a map's resources kept each time were 30 to 40 MB.
        constexpr long limitKb = 16 * 1024;
        long growth = resident[2] - resident[1];
        if (growth > limitKb) {
            long kb = 0;
            if (!NewGameAndBack(kb))
                return false;
            if (kb <= 0)
                return Fail("the game's memory could not be read (has the game it found ended?)");
            resident.push_back(kb);
            growth = std::min(resident[2] - resident[1], resident[3] - resident[2]);
        }
        std::string readings;
        for (long kb : resident)
            readings += (readings.empty() ? "" : ", ") + std::to_string(kb) + " kB";
        std::printf("resident memory after each new game: %s\n", readings.c_str());
        if (growth > limitKb)
            return Fail("the memory grew by at least " + std::to_string(growth / 1024) +
                        " MB at each of two new games in a row");
        return true;
    }

    static constexpr const char* HeroNameTyped = "ilmar";

    bool QuitFromMainMenu() {
        W.Player.Click(MenuQuit.X, MenuQuit.Y);
        return GameEnds(GameEndSeconds);
    }

    // ---- The tent's selection, a restart, a lost battle and Quit the game ----

    // In the tent a click on the second portrait of the army panel selects that member: the panel's
    // selection frame moves to it and the member's equipment and information replace the hero's.
    bool TentSelectsAUnit() {
        if (!OpenTent())
            return false;
        ShowTentEquipment();
        W.Player.MoveTo(300, 600);
        if (!W.WaitStill("the tent's equipment tab", 30, 20))
            return false;
        const Picture hero = W.Player.Grab();
        W.Snap("tent_hero_selected");
        const auto selected = [&hero](const Picture& p) {
            return p.ChangedPerMille(hero, TentSecondPortrait.X - 25, TentSecondPortrait.Y - 30, 50, 60) >
                       50 &&
                   p.ChangedPerMille(hero, TentMemberInfo.X, TentMemberInfo.Y, TentMemberInfo.W,
                                     TentMemberInfo.H) > 50;
        };
        // On a loaded machine the game can miss a click that comes with the pointer's first move over the
        // portrait: one more click, well apart from the first, is what a player would do.
        bool done = false;
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            if (attempt > 0)
                W.Retry("the second member not selected: its portrait clicked again");
            HoverClick(TentSecondPortrait.X, TentSecondPortrait.Y);
            W.Player.MoveTo(300, 600);
            done = W.WaitFor("the second member selected: its frame and its equipment",
                             attempt == 0 ? 10 : 30, selected);
            if (!done && !W.NoErrorsSoFar())
                return false;
        }
        if (!done)
            return false;
        W.Snap("tent_member_selected");
        W.Player.Key("Escape");
        return W.WaitFor("the map after the tent", WindowSeconds, MapHudShown);
    }

    // The in-game menu's Restart scenario loads the scenario's start again: its opening story over the
    // map, as after New game, then the map.
    bool RestartScenario() {
        if (!InGameMenu())
            return false;
        W.Player.Click(GameMenuRestart.X, GameMenuRestart.Y);
        if (!W.WaitFor("the restart's loading screen", WindowSeconds,
                       [](const Picture& p) { return !MapHudShown(p); }))
            return false;
        if (!W.WaitFor("the opening story over the restarted map", ScenarioLoadSeconds,
                       [](const Picture& p) { return Shows(p, {Button(StoryNext)}); }))
            return false;
        if (!OpeningStory())
            return false;
        return W.WaitStill("the restarted map", 60, 200);
    }

    // In the tent every member but the hero is dismissed: a click on each place of the army panel, then
    // on Dismiss (the hero, and an empty place, take no dismissal). After each dismissal the hero is shown
    // again. The quicksave read back then holds the hero alone; a click the game missed on a loaded
    // machine leaves a member, and the player goes through the panel once more.
    bool DismissTheArmy() {
        int units = 0;
        for (int round = 0; round < 3; ++round) {
            if (round > 0)
                W.Retry(std::to_string(units) + " units left after the dismissals: the panel once more");
            if (!OpenTent())
                return false;
            ShowTentEquipment();
            for (int place = 0; place < 12; ++place) {
                const Point at = TentPlace(place);
                HoverClick(at.X, at.Y);
                SleepMs(600);
                HoverClick(TentDismiss.X, TentDismiss.Y);
                SleepMs(900);
                if (!W.NoErrorsSoFar())
                    return false;
            }
            W.Player.MoveTo(300, 600);
            SleepMs(1000);
            W.Snap("tent_army_dismissed");
            W.Player.Key("Escape");
            if (!W.WaitFor("the map after the tent", WindowSeconds, MapHudShown))
                return false;
            SleepMs(1000);
            SavedHero now;
            if (!QuickSaveInto(now))
                return false;
            units = now.Units;
            if (units == 1)
                return true;
        }
        return Fail("the army has " + std::to_string(units) +
                    " units after the dismissals, not the hero alone");
    }

    // The camp's band, led by its chief, beats the hero alone: a fast battle won against a band a boss
    // leads counts as a defeat. He rides at them (the hunt makes sure that the battle is theirs), F3 fights
    // the battle out and the defeat window shows; it stays for the next step. A victory there comes only
    // from a fault (the rule not applied, the chief no boss, another army's battle) and fails the step.
    bool LoseABattle() {
        if (!HuntArmy(CampBandits) || !W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
            return false;
        bool over = false;
        if (!AwaitOrder(over) && !over)
            return false;
        Outcome outcome = Outcome::Defeat;
        return F3ToTheResult(over, outcome) && NoFastWinOverTheBoss(CampBandits, outcome);
    }

    // A fast battle (F3) won against a band a boss leads is taken back: against Gorm's band its window
    // shows the defeat. A victory there comes only from a fault (the rule not applied, the chief no boss)
    // and fails the step, its window pictured; against another army either outcome holds.
    bool NoFastWinOverTheBoss(int foe, Outcome outcome) {
        if (foe != CampBandits || outcome != Outcome::Victory)
            return true;
        W.Snap("camp_battle_won");
        return Fail("F3 won the battle against Gorm's band: a fast battle won against a band a boss "
                    "leads counts as a defeat");
    }

    // The defeat window's Quit the game ends the game with status 0.
    bool QuitFromTheDefeat() {
        W.Player.Click(DefeatQuit.X, DefeatQuit.Y);
        return GameEnds(GameEndSeconds);
    }

    static constexpr int CampBandits = 1; // the field army of the bandit camp

    // ---- The map's route, time hint and information pop-up ----

    // Pixels of the route's arrows in the rectangle: translucent orange over the ground, orange-brown
    // (about 140, 115, 30 on the grass), unlike the grass, the road and the name plates.
    static int RoutePixels(const Picture& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, p.Height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, p.Width); ++x) {
                const uint32_t c = p.At(x, y);
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                n += r >= 120 && g >= 90 && b <= 60 && r > g && g > b + 50 ? 1 : 0;
            }
        return n;
    }

    // The town's gate story shows when the story events next look at the hero by the town: on a starved
    // processor the hero can reach the town between two looks, so that the building window opens first and
    // the story comes once the clock runs again, as he walks off. A player answers it where it shows: its
    // first choice rides on.
    bool AnswerALateGateStory() {
        if (!Shows(W.Player.Grab(), {Button(StoryNext)}))
            return true;
        W.Retry("the town's gate story showed after the town: its first choice rides on");
        TakeTheStorysFirstChoice("town_gate_story_late");
        return W.WaitFor("the map after the gate story", WindowSeconds, MapHudShown);
    }

    // A click on the ground beside the hero sends him there, and the chain of arrows shows on the ground
    // between him and the goal: route pixels the picture before the click did not have (the camera follows
    // him, so the chain stays between the middle of the screen and the goal). Ground he cannot walk plans
    // nothing: a player clicks elsewhere.
    bool RouteOnTheGround() {
        const Point hero = OnScreen(0, 0);
        for (const Point goal : {OnScreen(-10, -12), OnScreen(10, -12), OnScreen(-14, 3), OnScreen(14, 3)}) {
            const int x0 = std::min(goal.X, hero.X) - 30, x1 = std::max(goal.X, hero.X) + 30;
            const int y0 = std::min(goal.Y, hero.Y) - 30, y1 = std::max(goal.Y, hero.Y) + 30;
            W.Player.MoveTo(goal.X, goal.Y);
            SleepMs(800);
            const Picture before = W.Player.Grab();
            const int was = RoutePixels(before, x0, y0, x1, y1);
            W.Player.Click(goal.X, goal.Y);
            int most = was;
            const bool shown = W.WaitFor("the hero's route on the ground", 6, [&](const Picture& p) {
                most = std::max(most, RoutePixels(p, x0, y0, x1, y1));
                return most >= was + 100;
            });
            std::printf("[ route    ] click at %d,%d: route pixels %d before, %d at most after\n", goal.X,
                        goal.Y, was, most);
            std::fflush(stdout);
            if (shown) {
                SavePng(before,
                        W.PictureFolder + "/" + TwoDigits(W.StepNumber) + "_route_before_the_click.png");
                W.Snap("route_shown");
                return W.WaitStill("the hero at the route's goal", 60) && AnswerALateGateStory();
            }
            if (!W.NoErrorsSoFar() || !W.WaitStill("the hero standing", 60))
                return false;
        }
        return Fail("no click on the ground showed the hero's route");
    }

    // The map shows the time of day as text where the pointer rests on the time panel: its hint, a framed
    // caption ("9:15 1 January") at the cursor, right of it and raised above it at the screen's foot.
    bool TimeHintOverThePanel() {
        constexpr Probe caption{80, 652, 120, 42, 0, 0};
        if (!AnswerALateGateStory())
            return false;
        W.Player.MoveTo(640, 560);
        SleepMs(800);
        const Picture before = W.Player.Grab();
        W.Player.MoveTo(70, 690);
        SleepMs(200);
        W.Player.MoveTo(72, 688);
        return W.WaitFor("the time hint over the time panel", 10, [&](const Picture& p) {
            return p.ChangedPerMille(before, caption.X, caption.Y, caption.W, caption.H) > 300 &&
                   p.BrightPerMille(caption.X, caption.Y, caption.W, caption.H, 170) > 30 &&
                   p.ColourCount(caption.X, caption.Y, caption.W, caption.H) > 4;
        });
    }

    // Holding the right button on the road's bandits shows their information pop-up at the pointer, a
    // parchment over the map; releasing the button closes it. The map stands paused while the player looks
    // for their figure (the hunt's way there), so they stand still until the pop-up shows. A battle that
    // loads first (they met the hero on his way to them) is fought out with F3, whatever its outcome; the
    // quicksave of the hunt's last hop, from before the battle, is loaded again, and the player looks for
    // them once more another way: from where the hero stands when their figure shows on the screen, else
    // after steps that stop short of them, so that the same walk does not lead into the same battle.
    bool ArmyInfoPopup() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool shown = false, closed = false;
            const bool held = HuntArmy(
                RoadThieves,
                [this, &shown, &closed](Point at, std::vector<Point>& tried) {
                    return TryCandidates("the road's bandits' figure for their pop-up", at, tried, 50,
                                         [this, &shown, &closed](Point p) {
                                             shown = PopUpAt(p, closed);
                                             return shown;
                                         });
                },
                attempt == 0 ? Approach::UpTo : Approach::InView);
            if (!held)
                return false;
            if (shown) {
                if (!closed)
                    return Fail("the pop-up stayed after the right button's release");
                return true;
            }
            if (!BattleShown(W.Player.Grab()))
                return Fail("the hunt ended with neither the pop-up nor a battle");
            W.Snap("battle_before_the_pop_up");
            W.Retry("the bandits met the hero before the pop-up: the battle fought out with F3 and the "
                    "quicksave from before it loaded again");
            if (!FightOutAndReturn())
                return false;
        }
        return Fail("three battles came before the pop-up");
    }

    // The right button held at the point: true when the road's bandits' pop-up showed; closed tells whether
    // it went once the button was released. The pop-up must be a hostile army's under their title: the
    // pop-up of a building, of the hero's own army or of Gorm's band near them that the point opened is not
    // theirs, and the next point is tried.
    bool PopUpAt(Point p, bool& closed) {
        W.Player.MoveTo(p.X, p.Y);
        SleepMs(600);
        const Picture before = W.Player.Grab();
        const Point corner = ArmyPopUpCorner(p);
        const auto parchment = [&](const Picture& now) { return PopUpParchmentCame(before, now, corner); };
        W.Player.Press(p.X, p.Y, 3);
        bool shown = W.WaitFor("a pop-up at " + Where(p), 3, parchment, 100);
        if (shown) {
            // The letters and icons come a frame after the parchment: the pop-up's top, where the checks
            // read it, is read once it has settled (or as it stands when it keeps changing).
            const ScreenRect top{corner.X + 20, std::max(corner.Y - 16, 0), corner.X + 305,
                                 std::min(corner.Y + 100, 720)};
            if (!W.WaitSettled("the pop-up's top at " + Where(p), PopUpSettleSeconds, PopUpSettleMs, top,
                               parchment)) {
                W.Retry("the pop-up at " + Where(p) + " kept changing: read as it stands");
                W.Last = W.Player.Grab();
            }
            shown =
                PopUpOfAHostileArmy(before, W.Last, corner) && PopUpTitled(W.Last, corner, RoadThievesTitle);
            if (shown) {
                W.Snap("army_info_popup_held");
            } else {
                SavePng(W.Last, W.PictureFolder + "/" + TwoDigits(W.StepNumber) + "_another_pop_up_at_" +
                                    std::to_string(p.X) + "_" + std::to_string(p.Y) + ".png");
                std::printf(
                    "[ pop-up   ] at %s a pop-up that is not the road's bandits': relation %s, %s, %s\n",
                    Where(p).c_str(), PopUpShowsHostile(W.Last, corner) ? "hostile" : "not hostile",
                    PopUpShowsBuildingIcons(W.Last, corner) ? "a building's icons" : "no building's icons",
                    PopUpTitled(W.Last, corner, RoadThievesTitle) ? "their title" : "another title");
                std::fflush(stdout);
            }
        }
        W.Failure.clear();
        W.Player.Release(3);
        const auto gone = [&parchment](const Picture& now) { return !parchment(now); };
        if (shown)
            closed = W.WaitFor("the pop-up closed after the release", 10, gone);
        else
            W.WaitFor("no pop-up after the release", 10, gone);
        W.Failure.clear();
        // A press beside the figure starts a turn of the camera, which ends with the release; the map's
        // picking is drawn again once it stands.
        if (!shown)
            SleepMs(400);
        return shown;
    }

    // A battle fought out with F3 on the player's turn and its result window left: a victory's Continue to
    // the map, or a defeat's "Load the last save" (the quicksave from before it). The map stands again.
    // Against the army foe (its number in the save, -1 unknown) a victory must be one the rules allow
    // (NoFastWinOverTheBoss).
    bool FightOut(Outcome& outcome, int foe = -1) {
        if (!W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
            return false;
        bool over = false;
        if (!AwaitOrder(over) && !over)
            return false;
        outcome = Outcome::Victory;
        if (!F3ToTheResult(over, outcome) || !NoFastWinOverTheBoss(foe, outcome))
            return false;
        W.Snap("battle_fought_out");
        return LeaveTheResult(outcome);
    }

    // A battle fought out with F3, and the map of the quicksave from before it again: after a victory F8
    // loads it, after a defeat "Load the last save" did.
    bool FightOutAndReturn() {
        Outcome outcome = Outcome::Victory;
        if (!FightOut(outcome))
            return false;
        if (outcome == Outcome::Defeat)
            return true;
        SleepMs(1000);
        return QuickLoad();
    }
};

} // namespace

void PrepareWalk(Walk& walk, const std::string& runFolder, const std::string& pictureFolder,
                 const std::string& campaignSim) {
    namespace fs = std::filesystem;
    const fs::path pictures = fs::absolute(pictureFolder);
    std::error_code ignored;
    fs::remove_all(pictures, ignored);
    fs::create_directories(pictures);
    const fs::path home = pictures / "home";
    fs::create_directories(home / "share");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    walk.Started = std::chrono::steady_clock::now();
    walk.RunFolder = fs::absolute(runFolder).string();
    walk.PictureFolder = pictures.string();
    walk.UserFolder = (home / "share").string();
    walk.LogPath = (pictures / "programs.log").string();
    walk.CampaignSim = fs::absolute(campaignSim).string();
    walk.HomeFolder = home.string();
    // The launcher lets the game it starts run only if the game takes the hand-off within the start delay
    // of the options (2 s in the run folder's); a game slower to come up starts the launcher again and
    // ends. A player on a slow machine gives it longer: the run folder's options with a delay of 90 s,
    // which the launcher ends early once the game has taken the hand-off.
    std::ifstream in(walk.RunFolder + "/Options_Game.ini", std::ios::binary);
    std::string options((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const size_t at = options.find("GameStartDelay="); at != std::string::npos)
        options.replace(at, options.find_first_of("\r\n", at) - at, "GameStartDelay=90000");
    fs::create_directories(home / "share" / "Velmora_Tarn");
    std::ofstream(home / "share" / "Velmora_Tarn" / "Options_Game.ini", std::ios::binary) << options;
}

int PlayTheRoad(Walk& walk) {
    walk.BudgetSeconds = RoadBudgetSeconds;
    Road road{walk, {}, {}};
    const bool held = road.Step("launcher", [&] { return road.StartLauncher(); }) &&
                      road.Step("loading_screen", [&] { return road.GameStart(); }) &&
                      road.Step("main_menu", [&] { return road.MainMenu(); }) &&
                      road.Step("new_game", [&] { return road.NewGame(); }) &&
                      road.Step("hero", [&] { return road.Hero(); }) &&
                      road.Step("difficulty_and_scenario_loading", [&] { return road.Difficulty(); }) &&
                      road.Step("opening_story_then_map", [&] { return road.OpeningStory(); }) &&
                      road.Step("quicksave_read_back", [&] { return road.QuickSave(); }) &&
                      road.Step("town_building_window", [&] { return road.EnterTheTown(); }) &&
                      road.Step("hire_and_buy", [&] { return road.HireAndBuy(); }) &&
                      road.Step("tent_skill_and_potion", [&] { return road.TentDrag(); }) &&
                      road.Step("quicksave_after_town", [&] { return road.QuickSaveAfterTown(); }) &&
                      road.Step("route_on_the_ground", [&] { return road.RouteOnTheGround(); }) &&
                      road.Step("time_hint_over_the_panel", [&] { return road.TimeHintOverThePanel(); }) &&
                      road.Step("army_info_popup", [&] { return road.ArmyInfoPopup(); }) &&
                      road.Step("bandits_hunted", [&] { return road.HuntTheBandits(); }) &&
                      road.Step("battle_wait_strike_shot_f3", [&] { return road.FightTheBattle(); }) &&
                      road.Step("result_window_then_map", [&] { return road.ResultWindow(); }) &&
                      road.Step("save_into_new_slot", [&] { return road.SaveIntoNewSlot(); }) &&
                      road.Step("change_an_option", [&] { return road.ChangeAnOption(); }) &&
                      road.Step("quickload_f8", [&] { return road.QuickLoad(); }) &&
                      road.Step("in_game_menu", [&] { return road.InGameMenu(); }) &&
                      road.Step("exit_to_main_menu", [&] { return road.ExitToMenu(); }) &&
                      road.Step("load_from_main_menu", [&] { return road.LoadFromMainMenu(); }) &&
                      road.Step("in_game_menu_after_load", [&] { return road.InGameMenu(); }) &&
                      road.Step("exit_to_main_menu_again", [&] { return road.ExitToMenu(); }) &&
                      road.Step("quit_game", [&] { return road.QuitFromMainMenu(); }) &&
                      // A new start: the saved game loaded from the main menu of a fresh game process.
                      road.Step("launcher_again", [&] { return road.StartLauncher(); }) &&
                      road.Step("loading_screen_again", [&] { return road.GameStart(); }) &&
                      road.Step("main_menu_after_restart", [&] { return road.MainMenu(); }) &&
                      road.Step("load_at_start", [&] { return road.LoadFromMainMenu(); }) &&
                      road.Step("in_game_menu_after_load_at_start", [&] { return road.InGameMenu(); }) &&
                      road.Step("exit_to_main_menu_last", [&] { return road.ExitToMenu(); }) &&
                      road.Step("new_games_in_one_process", [&] { return road.NewGamesInOneProcess(); }) &&
                      // A third new game in the same process: a member chosen in the tent, the scenario
                      // restarted, the army dismissed, a battle lost and the game quit from the defeat.
                      road.Step("new_game_third", [&] { return road.NewGame(); }) &&
                      road.Step("hero_third", [&] { return road.Hero(); }) &&
                      road.Step("difficulty_third", [&] { return road.Difficulty(); }) &&
                      road.Step("opening_story_third", [&] { return road.OpeningStory(); }) &&
                      road.Step("tent_selects_a_unit", [&] { return road.TentSelectsAUnit(); }) &&
                      road.Step("restart_scenario", [&] { return road.RestartScenario(); }) &&
                      road.Step("tent_dismisses_the_army", [&] { return road.DismissTheArmy(); }) &&
                      road.Step("battle_lost", [&] { return road.LoseABattle(); }) &&
                      road.Step("quit_from_the_defeat", [&] { return road.QuitFromTheDefeat(); });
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
