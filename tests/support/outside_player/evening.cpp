// A long evening of one player in one game process, played from outside as the road is (an X client on
// the test's X server, Mesa's OpenGL, X input only): new games and exits to the menu, quicksaves and
// quickloads, loads from the main menu, the in-game menu and the defeat window, a restart of the scenario,
// battles shown on screen and played by clicks (won, lost, and one with the hero alone after the
// restart), saves into new and existing slots, a screenshot, the console and the options. Any error line
// of the programs (a sanitizer report, a fatal box, a refused device call) fails the step it came in.
//
// The evening is built from the road's own steps: this program is compiled with them as one unit.
//
// Usage: outside_evening <run folder> <picture folder> <campaign_sim program>
#include "tests/support/outside_player/steps.cpp"

#include <sys/prctl.h>
#include <unistd.h>

namespace outside {

namespace {

// ---- What the evening adds to the road's screen positions (1280 x 720) ----
constexpr Point HudSpeedPlus{204, 690};   // the time panel's "+" (the map's speed)
constexpr Point MiniMapMiddle{1170, 130}; // the middle of the minimap in the scroll at the top right
// The time panel's speed label, between its "-" and "+".
constexpr int SpeedLabelX = 166, SpeedLabelY = 680, SpeedLabelW = 28, SpeedLabelH = 18;
constexpr Point SaveSecondSlot{640, 306}; // the row under the new slot: the newest save
constexpr Point GameMenuLoad{640, 268};   // the in-game menu's first button
constexpr int Quickloads = 10;

struct Evening {
    Road& R;
    Walk& W;
    std::chrono::steady_clock::time_point Start = Clock::now();

    bool Step(const std::string& name, const std::function<bool()>& body) {
        const bool held = R.Step(name, body);
        std::printf("[ evening  ] %.0f s so far\n",
                    std::chrono::duration<double>(Clock::now() - Start).count());
        std::fflush(stdout);
        return held;
    }

    // The town: three recruits of the first kind hired, then the trade tab's first offer bought.
    bool HireThreeAndBuy() {
        if (!R.EnterTheTown())
            return false;
        W.Player.Click(TownHireTab.X, TownHireTab.Y);
        if (!W.WaitFor("the hire tab's first Hire button", WindowSeconds,
                       [](const Picture& p) { return Shows(p, {LightButton(TownFirstHire)}); }))
            return false;
        for (int i = 0; i < 3; ++i) {
            W.Player.Click(TownFirstHire.X, TownFirstHire.Y);
            SleepMs(1000);
        }
        W.Snap("hired_three");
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

    // The tent: a skill learned, then one recruit dismissed (the second place of the army panel).
    bool SkillAndDismissOne() {
        if (!R.OpenTent())
            return false;
        if (!R.LearnASkill())
            return false;
        R.ShowTentEquipment();
        const Point second = TentPlace(1);
        R.HoverClick(second.X, second.Y);
        SleepMs(600);
        R.HoverClick(TentDismiss.X, TentDismiss.Y);
        SleepMs(900);
        W.Snap("tent_one_dismissed");
        W.Player.Key("Escape");
        return W.WaitFor("the map after the tent", WindowSeconds, MapHudShown);
    }

    // The camp's battle lost, and the defeat window's "Load the last save": its loading screen, then the
    // saved game's map.
    bool LoadFromTheDefeat() {
        if (!R.LoseABattle())
            return false;
        W.Snap("defeat_window");
        return R.LeaveTheResult(Road::Outcome::Defeat);
    }

    // The in-game menu's Save into the new slot named by typing, or over the newest save.
    bool SaveIntoSlot(bool newSlot, const std::string& name) {
        if (!R.InGameMenu())
            return false;
        W.Player.Click(GameMenuSave.X, GameMenuSave.Y);
        if (!W.WaitFor("the save window with its Cancel button", WindowSeconds,
                       [](const Picture& p) { return Shows(p, {Button(SaveCancel)}); }))
            return false;
        std::filesystem::file_time_type before;
        const std::string newestBefore = NewestSave(before);
        const size_t filesBefore = R.SaveFiles(false).size() + R.SaveFiles(true).size();
        const Point slot = newSlot ? SaveNewSlot : SaveSecondSlot;
        W.Player.Click(slot.X, slot.Y);
        if (!W.WaitFor("Save usable once a slot is chosen", 10,
                       [](const Picture& p) { return Shows(p, {Button(SaveSave)}); }))
            return false;
        if (!name.empty())
            W.Player.Type(name, 80);
        SleepMs(300);
        W.Snap(newSlot ? "save_new_slot" : "save_existing_slot");
        W.Player.Click(SaveSave.X, SaveSave.Y);
        // Saving over a save may ask first: Enter confirms where a question shows.
        SleepMs(1500);
        if (!MapHudShown(W.Player.Grab()) && !Shows(W.Player.Grab(), {Button(SaveCancel)}))
            W.Player.Key("Return");
        const auto end = Clock::now() + std::chrono::seconds(SaveWrittenSeconds);
        for (;;) {
            std::filesystem::file_time_type now;
            const std::string newest = NewestSave(now);
            const size_t files = R.SaveFiles(false).size() + R.SaveFiles(true).size();
            if (newSlot ? files > filesBefore : (files == filesBefore && !newest.empty() && now > before))
                break;
            if (Clock::now() > end)
                return R.Fail("the save window wrote no save within " + std::to_string(SaveWrittenSeconds) +
                              " s");
            SleepMs(250);
        }
        (void)newestBefore;
        SleepMs(1500);
        if (!Shows(W.Player.Grab(), {Button(SaveCancel)}) || MapHudShown(W.Player.Grab()))
            return W.WaitFor("the map after saving", WindowSeconds, MapHudShown);
        W.Player.Key("Escape");
        return W.WaitFor("the map after saving", WindowSeconds, MapHudShown);
    }

    // The save file written last, quicksaves included.
    std::string NewestSave(std::filesystem::file_time_type& stamp) const {
        std::string newest;
        stamp = std::filesystem::file_time_type::min();
        std::error_code ignored;
        std::vector<std::string> files = R.SaveFiles(false);
        for (const std::string& file : R.SaveFiles(true))
            files.push_back(file);
        for (const std::string& file : files)
            if (const auto t = std::filesystem::last_write_time(file, ignored); !ignored && t > stamp) {
                stamp = t;
                newest = file;
            }
        return newest;
    }

    // A look at the minimap. The scroll passes a click to the map behind it, so the hero sets off toward
    // the ground there and the camera goes with him; a player who only wanted to look stops him with a
    // click on the map while he walks, and the camera stands at the hero again.
    bool MiniMapClick() {
        const Picture before = W.Player.Grab();
        R.HoverClick(MiniMapMiddle.X, MiniMapMiddle.Y);
        const bool moved =
            W.WaitFor("the view moving after the minimap click", 10, [&before](const Picture& p) {
                return p.ChangedPerMille(before, 0, 60, 1000, 560) > 100;
            });
        W.Failure.clear();
        W.Snap("minimap_clicked");
        if (moved) {
            W.Player.Click(MapHero.X, MapHero.Y);
            SleepMs(500);
        }
        W.Player.MoveTo(640, 600);
        if (!W.WaitStill("the hero standing after the minimap click", 60))
            return false;
        return W.WaitFor("the map", WindowSeconds, MapHudShown);
    }

    // The map's speed raised with the time panel's "+" to its highest, 4: from the 1 that the map starts
    // with that is six steps of 0.5; a few more change nothing once it is there, and one more then leaves
    // the speed label as it is. The minimap's walk can leave the hero by the town, whose gate story then
    // shows when the story events next look at him, over the map and its time panel: a player answers it
    // (its first choice rides on) and raises the speed again.
    bool SpeedFour() {
        const auto label = [this] {
            W.Player.MoveTo(640, 600);
            SleepMs(700);
            return W.Player.Grab();
        };
        const auto story = [](const Picture& p) { return Shows(p, {Button(StoryNext)}); };
        const auto answer = [this] {
            W.Retry("a story showed over the map while its speed was raised: its first choice taken, the "
                    "speed raised again");
            R.TakeTheStorysFirstChoice("story_while_raising_the_speed");
            return W.WaitFor("the map after the story", WindowSeconds, MapHudShown);
        };
        Picture before = label();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (story(before)) {
                if (!answer())
                    return false;
                before = label();
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                R.HoverClick(HudSpeedPlus.X, HudSpeedPlus.Y);
                SleepMs(300);
            }
            const Picture raised = label();
            W.Snap("speed_raised");
            if (story(raised)) {
                if (!answer())
                    return false;
                continue;
            }
            if (raised.ChangedPerMille(before, SpeedLabelX, SpeedLabelY, SpeedLabelW, SpeedLabelH) == 0)
                return R.Fail("the speed label did not change after the + clicks");
            R.HoverClick(HudSpeedPlus.X, HudSpeedPlus.Y);
            const Picture again = label();
            if (story(again)) {
                if (!answer())
                    return false;
                continue;
            }
            if (again.ChangedPerMille(raised, SpeedLabelX, SpeedLabelY, SpeedLabelW, SpeedLabelH) != 0)
                return R.Fail("the speed was not at its highest after eight + clicks");
            return W.WaitFor("the map", WindowSeconds, MapHudShown);
        }
        return R.Fail("a story showed over the map at each of three tries to raise its speed");
    }

    // The hero alone rides at the road's thieves; on her turn a click on an enemy (the baroness shoots),
    // which counts once its damage shows (a turn that passed without it is tried again on her next
    // turn), then F3 fights the battle out and the result window leads back to the map.
    bool HeroAloneShoots() {
        if (!R.HuntArmy(Road::RoadThieves))
            return false;
        if (!W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
            return false;
        bool damage = false;
        for (int turn = 0; turn < 4 && !damage; ++turn) {
            bool over = false;
            if (!AwaitTurn(over))
                return false;
            if (over)
                return R.Fail("the battle ended before the hero's shot showed its damage");
            if (turn > 0)
                W.Retry("the hero's shot showed no damage: shot again on her next turn");
            SleepMs(300);
            const Picture p = W.Player.Grab();
            if (Rings(p, true).empty())
                return R.Fail("no enemy ring on the battlefield");
            const bool shot = R.ClickAnEnemy(p, damage);
            if (!W.NoErrorsSoFar())
                return false;
            if (!shot)
                return R.Fail("the hero's shot was not taken");
        }
        W.Snap("hero_alone_shot");
        if (!damage)
            return R.Fail("four shots of the hero and none showed its damage");
        // The seconds after the shot, where the game once ended.
        SleepMs(3000);
        if (!W.NoErrorsSoFar())
            return false;
        return FightOut();
    }

    // F3 on the player's next turn, the result window, and the map again (a defeat: its window's Load the
    // last save).
    bool FightOut() {
        bool over = false;
        if (!AwaitTurn(over))
            return false;
        Road::Outcome outcome = Road::Outcome::Victory;
        if (!R.F3ToTheResult(over, outcome))
            return false;
        W.Snap("battle_result");
        return R.LeaveTheResult(outcome);
    }

    // The player's turn: the wait slot shown, or (a unit that has waited already has no wait slot to
    // show) the acting unit's yellow ring on a screen that stands still. False when the battle is over.
    bool AwaitTurn(bool& over) {
        over = false;
        Picture before = W.Player.Grab();
        return W.WaitFor("the player's turn in the battle", BattleTurnSeconds, [&](const Picture& p) {
            over = ResultWindowShown(p) || Shows(p, {Button(DefeatQuit)});
            const bool still = p.ChangedPerMille(before, 0, 0, p.Width, p.Height) < 5;
            before = p;
            return over || (BattleShown(p) && (WaitSlotShown(p) || (still && !Rings(p, false).empty())));
        });
    }

    // Two orders by clicks on the enemies nearest to the acting unit, then F3 fights the rest out. An order
    // counts once its damage shows; at least one must. A unit with no enemy in its reach waits through the
    // action bar while no order has counted yet.
    bool FightByClicks() {
        if (!W.WaitFor("the battle screen", BattleStartSeconds, BattleShown))
            return false;
        W.Snap("battle");
        int orders = 0;
        for (int turn = 0; turn < 8 && orders < 2; ++turn) {
            bool over = false;
            if (!AwaitTurn(over))
                return false;
            if (over)
                break;
            SleepMs(300);
            const Picture p = W.Player.Grab();
            bool damage = false;
            const bool given = R.ClickAnEnemy(p, damage);
            if (!W.NoErrorsSoFar())
                return false;
            if (!given && orders > 0)
                break; // no enemy in reach: F3 fights it out
            if (!given) {
                R.HoverClick(BattleWait.X, BattleWait.Y);
                if (!R.TurnPasses("a wait of a unit with no enemy in reach", p))
                    return false;
                continue;
            }
            if (!damage) {
                W.Retry("the order at turn " + std::to_string(turn + 1) + " showed no damage");
                continue;
            }
            ++orders;
            W.Snap("battle_order_" + std::to_string(orders));
        }
        if (orders == 0)
            return R.Fail("no order by a click on an enemy showed its damage");
        return FightOut();
    }

    // Quicksaves one after another, each waited for on disk.
    bool QuickSaves(int count) {
        for (int i = 0; i < count; ++i) {
            std::filesystem::file_time_type before, now;
            R.NewestQuickSave(before);
            W.Player.Key("F5");
            const auto end = Clock::now() + std::chrono::seconds(SaveWrittenSeconds);
            while (!(R.NewestQuickSave(now), now > before)) {
                if (Clock::now() > end)
                    return R.Fail("F5 number " + std::to_string(i + 1) + " wrote no quicksave within " +
                                  std::to_string(SaveWrittenSeconds) + " s");
                SleepMs(250);
            }
            SleepMs(1200);
            if (!W.NoErrorsSoFar())
                return false;
        }
        return true;
    }

    // F11 takes a screenshot into the user's folder.
    bool Screenshot() {
        namespace fs = std::filesystem;
        const auto shots = [this] {
            size_t n = 0;
            std::error_code error;
            for (fs::recursive_directory_iterator it(W.UserFolder, error), end; !error && it != end;
                 it.increment(error))
                n += it->path().extension() == ".tga" || it->path().extension() == ".TGA" ? 1 : 0;
            return n;
        };
        const size_t before = shots();
        W.Player.Key("F11");
        const auto end = Clock::now() + std::chrono::seconds(SaveWrittenSeconds);
        while (shots() <= before) {
            if (Clock::now() > end)
                return R.Fail("F11 wrote no screenshot within " + std::to_string(SaveWrittenSeconds) + " s");
            SleepMs(250);
        }
        return W.NoErrorsSoFar();
    }

    // The console: opened with the key left of 1, a line typed and sent, closed again.
    bool Console() {
        W.Player.Key("grave");
        SleepMs(1500);
        W.Snap("console_open");
        W.Player.Type("help", 80);
        W.Player.Key("Return");
        SleepMs(1000);
        W.Player.Key("grave");
        SleepMs(1000);
        return W.WaitFor("the map after the console", WindowSeconds, MapHudShown);
    }

    // New game to its map and Exit to menu.
    bool NewGameThenExit() {
        return R.NewGame() && R.Hero() && R.Difficulty() && R.OpeningStory() && R.InGameMenu() &&
               R.ExitToMenu();
    }

    // F8 again and again: each a load of the quicksave to its still map.
    bool QuickLoads(int count) {
        for (int i = 0; i < count; ++i)
            if (!R.QuickLoad())
                return false;
        return true;
    }

    // The in-game menu's Load: the newest save's slot, Load, and its map.
    bool LoadFromInGameMenu() {
        if (!R.InGameMenu())
            return false;
        W.Player.Click(GameMenuLoad.X, GameMenuLoad.Y);
        if (!W.WaitFor("the load window with its tab and Cancel button", WindowSeconds, [](const Picture& p) {
                return Shows(p, {Button(LoadMySaves), Button(LoadCancel)});
            }))
            return false;
        W.Player.Click(LoadFirstSlot.X, LoadFirstSlot.Y);
        SleepMs(500);
        W.Player.Click(LoadLoad.X, LoadLoad.Y);
        if (!W.WaitFor("the saved game's map with its HUD", ScenarioLoadSeconds, MapHudShown))
            return false;
        return W.WaitStill("the saved game's map", 60, 200);
    }
};

// The game's resident memory split by what holds it: the allocator's main heap, anonymous mappings (the
// allocator's other arenas and large blocks, thread stacks, what the GL driver maps itself) and files
// (libraries and mapped data). Which of them moves tells where a growth lies.
std::string ResidentSplit(pid_t game) {
    std::ifstream smaps("/proc/" + std::to_string(game) + "/smaps");
    long heap = 0, anonymous = 0, files = 0;
    long* holder = &anonymous;
    for (std::string line; std::getline(smaps, line);) {
        const size_t space = line.find(' ');
        const size_t dash = line.find('-');
        if (dash != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef-") == space) {
            // A mapping's first line: its address range, then the name, if any, last.
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, name;
            fields >> range >> perms >> offset >> device >> inode >> name;
            holder = name == "[heap]" ? &heap : (name.empty() || name[0] == '[') ? &anonymous : &files;
        } else if (line.rfind("Rss:", 0) == 0) {
            *holder += std::atol(line.c_str() + 4);
        }
    }
    return "heap " + std::to_string(heap / 1024) + " MB, anonymous " + std::to_string(anonymous / 1024) +
           " MB, files " + std::to_string(files / 1024) + " MB";
}

// The game's processor time in seconds and its minor page faults so far (both 0 when they cannot be read).
struct ProcessCost {
    double Cpu = 0;
    long MinorFaults = 0;
};

ProcessCost CostSoFar(pid_t game) {
    std::ifstream stat("/proc/" + std::to_string(game) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the program's name in parentheses: state, ppid, pgrp, session, tty, tpgid, flags,
    // minflt, cminflt, majflt, cmajflt, utime, stime.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long skip = 0, minflt = 0, utime = 0, stime = 0;
    fields >> state >> skip >> skip >> skip >> skip >> skip >> skip >> minflt >> skip >> skip >> skip >>
        utime >> stime;
    if (!fields)
        return {};
    return {static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK)), minflt};
}

// The game's resident memory over an evening: at the main menu after each of ten new games, and on the
// map after each of twenty quickloads; the two series are printed. Meant for the optimised build, where no
// sanitizer's quarantine hides or fakes growth.
int MeasureTheEvening(Walk& walk) {
    Road road{walk, {}, {}};
    Evening e{road, walk};
    std::vector<long> menu, map;
    bool held = e.Step("launcher", [&] { return road.StartLauncher(); }) &&
                e.Step("loading_screen", [&] { return road.GameStart(); }) &&
                e.Step("main_menu", [&] { return road.MainMenu(); });
    for (int game = 0; held && game < 10; ++game)
        held = e.Step("new_game_and_exit", [&] {
            long kb = 0;
            if (!road.NewGameAndBack(kb))
                return false;
            menu.push_back(kb);
            std::printf("[ memory   ] main menu after new game %d: %ld MB (%s)\n", game + 1, kb / 1024,
                        ResidentSplit(walk.Game).c_str());
            // The console's overlay counts the renderer's meshes and textures: kept as a picture.
            walk.Player.Key("grave");
            SleepMs(1500);
            walk.Snap("main_menu_console");
            walk.Player.Key("grave");
            SleepMs(1000);
            return true;
        });
    held = held && e.Step("new_game", [&] { return road.NewGame(); }) &&
           e.Step("hero", [&] { return road.Hero(); }) &&
           e.Step("difficulty", [&] { return road.Difficulty(); }) &&
           e.Step("opening_story", [&] { return road.OpeningStory(); }) &&
           e.Step("quicksave", [&] { return e.QuickSaves(1); });
    for (int load = 0; held && load < 20; ++load)
        held = e.Step("quickload", [&] {
            if (!road.QuickLoad())
                return false;
            const long kb = road.SettledMemoryKb();
            map.push_back(kb);
            std::printf("[ memory   ] map after quickload %d: %ld MB (%s)\n", load + 1, kb / 1024,
                        ResidentSplit(walk.Game).c_str());
            return true;
        });
    // What the map costs a second while it stands after the last load, and while the hero walks toward
    // the minimap's middle with the camera (every frame drawn): how the allocator's handling of freed
    // memory shows in processor time and in fresh pages touched (a page fault each).
    const auto cost = [&walk](const char* what, int seconds) {
        const ProcessCost before = CostSoFar(walk.Game);
        SleepMs(seconds * 1000);
        const ProcessCost after = CostSoFar(walk.Game);
        std::printf("[ memory   ] %s over %d s: %.2f s of processor time a second, %ld minor page faults a "
                    "second\n",
                    what, seconds, (after.Cpu - before.Cpu) / seconds,
                    (after.MinorFaults - before.MinorFaults) / seconds);
    };
    if (held) {
        cost("the standing map", 10);
        road.HoverClick(MiniMapMiddle.X, MiniMapMiddle.Y);
        cost("the map with the hero walking", 6);
    }
    const auto series = [](const std::vector<long>& kb) {
        std::string text;
        for (const long k : kb)
            text += (text.empty() ? "" : ", ") + std::to_string(k / 1024);
        return text + " MB";
    };
    std::printf("resident memory at the main menu after each new game: %s\n", series(menu).c_str());
    std::printf("resident memory on the map after each quickload: %s\n", series(map).c_str());
    if (walk.GameRunning()) {
        kill(walk.Game, SIGKILL);
        waitpid(walk.Game, nullptr, 0);
    }
    walk.Launcher.Stop();
    return held ? 0 : 1;
}

int PlayTheEvening(Walk& walk) {
    // The evening's test gives it 3600 s (tests/CMakeLists.txt).
    walk.BudgetSeconds = 3600 - BudgetMarginSeconds;
    Road road{walk, {}, {}};
    Evening e{road, walk};
    const bool held =
        // The first sequence: an evening as the baroness that ends in a battle of the hero alone.
        e.Step("launcher", [&] { return road.StartLauncher(); }) &&
        e.Step("loading_screen", [&] { return road.GameStart(); }) &&
        e.Step("main_menu", [&] { return road.MainMenu(); }) &&
        e.Step("new_game", [&] { return road.NewGame(); }) && e.Step("hero", [&] { return road.Hero(); }) &&
        e.Step("difficulty", [&] { return road.Difficulty(); }) &&
        e.Step("opening_story", [&] { return road.OpeningStory(); }) &&
        e.Step("quicksave_at_start", [&] { return road.QuickSave(); }) &&
        e.Step("town_three_hired_and_a_buy", [&] { return e.HireThreeAndBuy(); }) &&
        e.Step("tent_skill_and_one_dismissed", [&] { return e.SkillAndDismissOne(); }) &&
        e.Step("quickload_f8", [&] { return road.QuickLoad(); }) &&
        e.Step("quicksave_f5", [&] { return e.QuickSaves(1); }) &&
        e.Step("road_thieves_hunted", [&] { return road.HuntTheBandits(); }) &&
        e.Step("road_thieves_fought_by_clicks", [&] { return e.FightByClicks(); }) &&
        e.Step("quicksave_after_the_battle", [&] { return e.QuickSaves(1); }) &&
        e.Step("gorm_lost_then_load_the_last_save", [&] { return e.LoadFromTheDefeat(); }) &&
        e.Step("save_into_new_slot_alpha", [&] { return e.SaveIntoSlot(true, "Alpha"); }) &&
        e.Step("restart_scenario", [&] { return road.RestartScenario(); }) &&
        e.Step("tent_hero_alone", [&] { return road.DismissTheArmy(); }) &&
        e.Step("minimap_click", [&] { return e.MiniMapClick(); }) &&
        e.Step("speed_four", [&] { return e.SpeedFour(); }) &&
        e.Step("hero_alone_shoots_the_thieves", [&] { return e.HeroAloneShoots(); }) &&
        // The second sequence: options, many saves, a screenshot, the console, and new games.
        e.Step("change_an_option", [&] { return road.ChangeAnOption(); }) &&
        e.Step("fourteen_saves", [&] { return e.QuickSaves(12); }) &&
        e.Step("save_over_the_newest", [&] { return e.SaveIntoSlot(false, ""); }) &&
        e.Step("save_into_new_slot", [&] { return e.SaveIntoSlot(true, ""); }) &&
        e.Step("screenshot_f11", [&] { return e.Screenshot(); }) &&
        e.Step("console", [&] { return e.Console(); }) &&
        e.Step("in_game_menu", [&] { return road.InGameMenu(); }) &&
        e.Step("exit_to_main_menu", [&] { return road.ExitToMenu(); }) &&
        e.Step("new_game_and_exit_1", [&] { return e.NewGameThenExit(); }) &&
        e.Step("new_game_and_exit_2", [&] { return e.NewGameThenExit(); }) &&
        e.Step("new_game_third", [&] { return road.NewGame(); }) &&
        e.Step("hero_third", [&] { return road.Hero(); }) &&
        e.Step("difficulty_third", [&] { return road.Difficulty(); }) &&
        e.Step("opening_story_third", [&] { return road.OpeningStory(); }) &&
        e.Step("quicksave_third", [&] { return e.QuickSaves(1); }) &&
        e.Step("ten_quickloads", [&] { return e.QuickLoads(Quickloads); }) &&
        e.Step("load_from_in_game_menu", [&] { return e.LoadFromInGameMenu(); }) &&
        e.Step("in_game_menu_last", [&] { return road.InGameMenu(); }) &&
        e.Step("exit_to_main_menu_last", [&] { return road.ExitToMenu(); }) &&
        e.Step("load_from_main_menu", [&] { return road.LoadFromMainMenu(); }) &&
        e.Step("in_game_menu_after_load", [&] { return road.InGameMenu(); }) &&
        e.Step("exit_to_main_menu_again", [&] { return road.ExitToMenu(); }) &&
        e.Step("new_game_and_exit_4", [&] { return e.NewGameThenExit(); }) &&
        e.Step("new_game_and_exit_5", [&] { return e.NewGameThenExit(); }) &&
        e.Step("quit_game", [&] { return road.QuitFromMainMenu(); });
    const double seconds = std::chrono::duration<double>(Clock::now() - e.Start).count();
    if (!held) {
        std::printf("--- the programs' output (last lines) ---\n%s\n", Tail(walk.Launcher.Log(), 60).c_str());
        if (walk.GameRunning()) {
            kill(walk.Game, SIGKILL);
            waitpid(walk.Game, nullptr, 0);
        }
        walk.Launcher.Stop();
        std::printf("The evening failed after %.0f s\n", seconds);
        return 1;
    }
    std::printf("The evening held: %d steps in %.0f s\n", walk.StepNumber, seconds);
    return 0;
}

} // namespace

} // namespace outside

int main(int argc, char** argv) {
    // --memory: the memory series of an evening instead of the evening's whole walk.
    const bool memory = argc == 5 && std::string(argv[1]) == "--memory";
    if (memory) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(
            stderr,
            "usage: outside_evening [--memory] <run folder> <picture folder> <campaign_sim program>\n");
        return 2;
    }
    // The game that the launcher starts outlives the launcher: it becomes this process's child.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    outside::XPlayer player;
    std::string error;
    if (!player.Open(error)) {
        std::fprintf(stderr, "outside_evening: %s\n", error.c_str());
        return 1;
    }
    outside::Walk walk{player};
    outside::PrepareWalk(walk, argv[1], argv[2], argv[3]);
    return memory ? outside::MeasureTheEvening(walk) : outside::PlayTheEvening(walk);
}
