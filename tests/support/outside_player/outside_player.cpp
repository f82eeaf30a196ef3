// The built game played from outside, as a player plays it: an X client on the X server that the test
// starts (xvfb-run, 1280 x 720 x 24, Mesa's OpenGL), which starts the launcher of the run folder and
// plays the road of the README with pointer moves, held presses and key presses. It makes no call into
// the game: it checks what the screen shows (a PNG picture a step), what the game writes (its save, read
// back by campaign_sim) and what it prints (no error line, no message box), and its exit status.
//
// Usage: outside_player <run folder> <picture folder> <campaign_sim program>
// Prints one line a step; exit status 0 when the whole road held, 1 with the failing step named.
#include "tests/support/outside_player/steps.h"

#include <cstdio>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: outside_player <run folder> <picture folder> <campaign_sim program>\n");
        return 2;
    }
    // The game that the launcher starts outlives the launcher: it becomes this process's child, so that
    // its exit status can be read.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    outside::XPlayer player;
    std::string error;
    if (!player.Open(error)) {
        std::fprintf(stderr, "outside_player: %s\n", error.c_str());
        return 1;
    }
    outside::Walk walk{player};
    outside::PrepareWalk(walk, argv[1], argv[2], argv[3]);
    return outside::PlayTheRoad(walk);
}
