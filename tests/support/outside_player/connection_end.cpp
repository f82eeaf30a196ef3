// The game's X connection ended from outside, with a scenario just started (its start file written):
// - its window destroyed by another client, as a desktop without a window manager does
//   (`xdotool windowclose`, XDestroyWindow);
// - the X server going away (killed);
// and the X server going away while a new game loads (on its loading screen), the scenario loader at work.
// Each way the game ends as when its window is closed: within a short time, with status 0, the
// scenario's start file removed (or never written) and no error line or sanitizer report. Each case runs
// on an X server of its own (Xvfb, 1280 x 720 x 24), started and ended here, with the road's own steps up
// to the scenario's start or its loading screen.
//
// The program is built from the road's steps: it is compiled with them as one unit.
//
// Usage: outside_connection_end <run folder> <picture folder> <campaign_sim program>
#include "tests/support/outside_player/steps.cpp"

#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace outside {

namespace {

// An X server of this program's own: Xvfb picks a free display and writes its number to a pipe.
class OwnXServer {
public:
    ~OwnXServer() { Stop(); }

    bool Start(std::string& error) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = "no pipe for the X server's display number";
            return false;
        }
        Pid = fork();
        if (Pid == 0) {
            dup2(fds[1], 3);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (Pid < 0 || number.empty()) {
            error = "Xvfb did not start";
            return false;
        }
        Name = ":" + number;
        return true;
    }

    // The server goes away: its clients' connections break.
    void Stop() {
        if (Pid <= 0)
            return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

    std::string Name;

private:
    pid_t Pid = -1;
};

// The scenario's start files in the user's folder.
std::vector<std::string> StartFiles(const Walk& walk) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(walk.UserFolder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".startscenario")
            files.push_back(it->path().filename().string());
    return files;
}

// Destroys the game's window from another client, as `xdotool windowclose` does: false when no top-level
// window of the game is found.
bool DestroyGameWindow(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "the X server cannot be reached";
        return false;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window game = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && game == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (std::string(name).find("Velmora") != std::string::npos)
                    game = children[i];
                XFree(name);
            }
        }
        if (children != nullptr)
            XFree(children);
    }
    if (game != 0) {
        XDestroyWindow(display, game);
        XSync(display, False);
    } else {
        error = "no window of the game on the X server";
    }
    XCloseDisplay(display);
    return game != 0;
}

// The game's end once its X connection has ended: the end after a closed window, or the end without a
// display, which gives the scenario loader up to its stop limit (10 s), with room for a loaded machine.
constexpr int ConnectionEndSeconds = 120;

struct Ending {
    const char* Name;
    bool KillServer;
    // The connection ends on the new game's loading screen instead of after the scenario's start.
    bool WhileLoading = false;
};

// One case on a server of its own: the road up to the scenario's start, then the connection's end.
bool EndTheConnection(const Ending& ending, const std::string& runFolder, const std::string& pictureFolder,
                      const std::string& campaignSim) {
    std::printf("[ case     ] %s\n", ending.Name);
    std::fflush(stdout);
    OwnXServer server;
    std::string error;
    if (!server.Start(error)) {
        std::printf("[   FAILED ] %s: %s\n", ending.Name, error.c_str());
        return false;
    }
    setenv("DISPLAY", server.Name.c_str(), 1);
    auto player = std::make_unique<XPlayer>();
    if (!player->Open(error)) {
        std::printf("[   FAILED ] %s: %s\n", ending.Name, error.c_str());
        return false;
    }
    Walk walk{*player};
    PrepareWalk(walk, runFolder, pictureFolder + "/" + ending.Name, campaignSim);
    Road road{walk, {}, {}};
    const bool toHero = road.Step("launcher", [&] { return road.StartLauncher(); }) &&
                        road.Step("loading_screen", [&] { return road.GameStart(); }) &&
                        road.Step("main_menu", [&] { return road.MainMenu(); }) &&
                        road.Step("new_game", [&] { return road.NewGame(); }) &&
                        road.Step("hero", [&] { return road.Hero(); });
    const bool started =
        toHero && (ending.WhileLoading
                       ? road.Step("scenario_loading_screen",
                                   [&] {
                                       // Normal, then Next: the scenario loads behind its loading screen.
                                       walk.Player.Click(LevelNormal.X, LevelNormal.Y);
                                       SleepMs(300);
                                       walk.Player.Click(LevelNext.X, LevelNext.Y);
                                       return walk.WaitFor("the scenario's loading screen", WindowSeconds,
                                                           LoadingScreenShown, 50);
                                   })
                       : road.Step("difficulty_and_scenario_loading", [&] { return road.Difficulty(); }) &&
                             road.Step("start_file_written", [&] {
                                 return !StartFiles(walk).empty() ||
                                        road.Fail("no scenario start file in " + walk.UserFolder);
                             }));
    if (!started) {
        if (walk.GameRunning())
            kill(walk.Game, SIGKILL);
        return false;
    }

    if (ending.KillServer) {
        // This program's own connection goes first: only the game's breaks.
        player.reset();
        server.Stop();
    } else if (!DestroyGameWindow(error)) {
        std::printf("[   FAILED ] %s: %s\n", ending.Name, error.c_str());
        kill(walk.Game, SIGKILL);
        return false;
    }
    // No step's picture after this: the server may be gone.
    bool held = road.GameEnds(ConnectionEndSeconds);
    std::string why = walk.Failure;
    if (held && !walk.NoErrorsSoFar()) {
        held = false;
        why = walk.Failure;
    }
    const std::vector<std::string> left = StartFiles(walk);
    if (held && !left.empty()) {
        held = false;
        why = "the scenario's start file " + left.front() + " was left in the user's folder";
    }
    if (!held) {
        if (walk.GameRunning())
            kill(walk.Game, SIGKILL);
        std::printf("[   FAILED ] %s: %s\n", ending.Name, why.c_str());
        return false;
    }
    std::printf("[       OK ] %s: the game ended with status 0 and removed its start file\n", ending.Name);
    std::fflush(stdout);
    return true;
}

} // namespace

} // namespace outside

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: outside_connection_end <run folder> <picture folder> <campaign_sim program>\n");
        return 2;
    }
    // The game that the launcher starts becomes this process's child once the launcher has ended, so
    // that its exit status can be read.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const outside::Ending endings[] = {
        {"window_destroyed", false}, {"server_gone", true}, {"server_gone_while_loading", true, true}};
    bool held = true;
    for (const outside::Ending& ending : endings)
        held = outside::EndTheConnection(ending, argv[1], argv[2], argv[3]) && held;
    return held ? 0 : 1;
}
