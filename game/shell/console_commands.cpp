// The console's commands: their arguments, help texts and effects on the running campaign.
#include "game/core/army_rules.h"
#include "game/shell/console_log.h"

#include "engine/render_settings.h"
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/shell_services.h"
#include "gui/gui_console.h"

#include <algorithm>
#include <array>
#include <climits>

using namespace console_log;

namespace {

// The same height that InitConsole gives the log pane; "collapse" brings the pane back to it, so
// the two values must agree.
constexpr int32_t LogHeight = 127;

// ---- Arguments ----

// Field n (1-based) of the argument as a number; the default when the field is empty.
int32_t Field(const std::string& argument, int32_t n, int32_t defaultValue) {
    const std::string field = GetDelimitedField(argument, n, ' ');
    return field.empty() ? defaultValue : TextToInt(field);
}
// Tells a field that was left out from one that was given as 0, which a default value alone could
// not do.
bool HasField(const std::string& argument, int32_t n) {
    return !GetDelimitedField(argument, n, ' ').empty();
}

// The number must be within both tables, because the handlers go on to read the army's record and
// its units. 0 is a valid army. On false the refusal is already in the log and the caller just
// returns.
bool ArmyExists(int32_t army) {
    if (army >= 0 && army < static_cast<int32_t>(MapArmies.size()) &&
        army < static_cast<int32_t>(ArmyUnits.size()))
        return true;
    Refuse("  Army " + Num(army) + " does not exist.");
    return false;
}
// Slots count from 1, so 0 is refused here; addexp takes its 0 as "the whole army" before it asks.
bool SlotExists(int32_t slot) {
    if (slot >= 1 && slot <= ArmySlots)
        return true;
    Refuse("  Slot " + Num(slot) + " is outside 1.." + Num(ArmySlots) + ".");
    return false;
}

// ---- Help ----

struct THelp {
    // Views, not copies: the texts must outlive the call, as the string literals passed here do.
    std::u16string_view Description;
    std::u16string_view Syntax;
};

// Writes the help and answers true when the argument asks for it (or is empty, unless emptyRuns).
bool Help(const std::string& argument, const THelp& help, bool emptyRuns = false) {
    // The word or the mark may stand anywhere in the argument, so "addgold 5 ?" shows the help and
    // adds nothing. With emptyRuns an empty argument is a normal call instead of a question.
    const bool asked = argument.find("help") != std::string::npos ||
                       argument.find('?') != std::string::npos || (argument.empty() && !emptyRuns);
    if (!asked)
        return false;
    NewLine();
    Put(std::string("  Description:"), true, ConsoleGrey);
    Put(std::u16string(help.Description), false, ConsoleWhite);
    NewLine();
    Put(std::string("  Syntax:"), true, ConsoleGrey);
    Put(std::u16string(help.Syntax), false, ConsoleWhite);
    return true;
}

// ---- Commands ----

void CmdClear(const std::string&) {
    if (LogPane == nullptr)
        return;
    LogPane->Clear();
    LogPane->SetPosition(0, -1);
    Put(std::string("Console cleared."), false, ConsoleGrey);
}

void CmdHelp(const std::string&) {
    NewLine();
    NewLine();
    Put(std::string("Wellcome to developers console!"), true, ConsoleWhite);
    NewLine();
    Put(std::string("Registered commands:"), true, ConsoleWhite);
    NewLine();
    for (size_t i = 0; i < ConsoleCommands.size(); ++i) {
        // Breaks the list into rows, before the 16th and the 32nd name. With the 19 commands
        // registered below, the first row holds 15 names and the second holds 4.
        if (i + 1 == 16 || i + 1 == 32)
            NewLine();
        Put("  " + ConsoleCommands[i].Name, false, ConsoleWhite);
    }
}

void CmdInfo(const std::string&) {
    NewLine();
    NewLine();
    Put(std::string("Information:"), true, ConsoleWhite);
    // An empty value leaves the label alone on its line, which makes it a heading for what is
    // written after it.
    const auto line = [](const std::string& label, const std::string& value, bool boldValue) {
        NewLine();
        Put(label, true, ConsoleWhite);
        if (!value.empty())
            Put(value, boldValue, ConsoleWhite);
    };
    line("  Program:", " Velmora v.1.3", false);
    line("  Build status:", " RELEASE_BUILD", true);
    line("  Screen dimensions:", " " + Num(ScreenWidth) + " x " + Num(ScreenHeight), false);
    line("  GUI virtual screen dimensions:", " " + Num(GuiWidth) + " x " + Num(GuiHeight), false);
    line("  Debug directives:", "", false);
    line("  Configuration directives:", "", false);
    for (const char* directive : {"  DDS_TEXTURES", "  ENABLE_SOUND", "  ENABLE_CONSOLE", "  TUTORIALS",
                                  "  BETATEST", "  USE_XML_PARSER"})
        Put(std::string(directive), false, ConsoleYellow);
    line("  Other directives:", "", false);
}

void CmdAddGold(const std::string& argument) {
    // Help comes first and ends the test when it answers, so the help text can be read even while
    // no scenario runs. The other campaign commands with a help text keep the same order.
    if (Help(argument, {u" добавить золота", u" addgold amount [army]"}) || !CheckScenarioAccess())
        return;
    const int32_t amount = Field(argument, 1, 0);
    const int32_t army = Field(argument, 2, PlayerArmyIndex);
    if (!ArmyExists(army))
        return;
    TMapArmy& target = MapArmy(army);
    // Added in 64 bits and then clamped, so neither end can wrap. With 100 gold an amount of -500
    // leaves 0, and 2147483000 plus 1000 stops at 2147483647.
    const int64_t gold = std::clamp<int64_t>(static_cast<int64_t>(target.Gold) + amount, 0, INT32_MAX);
    target.Gold = static_cast<int32_t>(gold);
}

void CmdAddExp(const std::string& argument) {
    if (Help(argument, {u" добавить экспы", u" addexp amount [army] [pers]"}) || !CheckScenarioAccess())
        return;
    const int32_t amount = Field(argument, 1, 0);
    const int32_t army = Field(argument, 2, PlayerArmyIndex);
    const int32_t pers = Field(argument, 3, 0);
    // Zero or a negative amount changes nothing, yet the command still answers "Done."; experience
    // cannot be taken away with it.
    if (amount > 0) {
        if (!ArmyExists(army))
            return;
        if (pers != 0) {
            if (!SlotExists(pers))
                return;
            AddUnitExperience(army, pers, amount);
        } else {
            // The count is capped at ArmySlots, so the loop stays inside the slots whatever the
            // record says. Each unit gets the full amount, not a share: "addexp 120 2" gives 120
            // to every unit of army 2.
            const int32_t count = std::min<int32_t>(MapArmy(army).UnitCount, ArmySlots);
            for (int32_t slot = 1; slot <= count; ++slot)
                AddUnitExperience(army, slot, amount);
        }
    }
    Done();
}

void CmdAddPers(const std::string& argument) {
    if (Help(argument, {u" добавить перса", u" addpers persindex [army]"}) || !CheckScenarioAccess())
        return;
    const int32_t type = Field(argument, 1, 0);
    const int32_t army = Field(argument, 2, PlayerArmyIndex);
    // A type of 0 or less ends the command without a message, while one past the last type is
    // refused in the log.
    if (type <= 0)
        return;
    if (type > UnitTypeCount) {
        Refuse("  Unit type " + Num(type) + " is outside 1.." + Num(UnitTypeCount) + ".");
        return;
    }
    if (!ArmyExists(army))
        return;
    CreateNamedUnit(army, type, THireCategory::Recruit);
}

// A handler is a plain function pointer and can carry no data, so the help text is a template
// argument: each text makes a function of its own. After the help test such a command does nothing
// but check the access, which writes the error when no scenario runs.
template <const THelp& H> void CmdAccessOnly(const std::string& argument) {
    if (Help(argument, H))
        return;
    CheckScenarioAccess();
}
// These are named constants because a reference used as a template argument needs an object with
// static storage; a temporary, as the other handlers pass to Help, would not compile there.
constexpr THelp EventScanHelp{u" показать названия событий с номера до номера", u" eventscan begin end"};
constexpr THelp EventInfoHelp{u" показать информацию по событию", u" eventinfo [run/stop] number "};
constexpr THelp BuildInfoHelp{u" показать информацию по зданию", u" buildinfo number"};
constexpr THelp ArmyHealHelp{u" вылечить указанную армию", u" armyheal army"};
constexpr THelp ApplyResultHelp{u" пометить событие как сработавшее", u" eventapplyresult number"};

void ResizeLog(int32_t height, const char* message) {
    ResizeLogPane(height);
    Put(std::string(message), false, ConsoleGrey);
}
// Half the screen's height: a GuiHeight of 768 gives a log 384 high. The slide uses the pane's
// current height, so an expanded log still leaves the screen completely.
void CmdExpand(const std::string&) {
    ResizeLog(GuiHeight / 2, "Console expanded.");
}
void CmdCollapse(const std::string&) {
    ResizeLog(LogHeight, "Console collapsed.");
}

void CmdArmyInfo(const std::string& argument) {
    if (Help(argument, {u" показать информацию по армии", u" armyinfo army"}) || !CheckScenarioAccess())
        return;
    const int32_t army = Field(argument, 1, PlayerArmyIndex);
    if (!ArmyExists(army))
        return;
    const TMapArmy& record = MapArmy(army);
    NewLine();
    Put(ArmyLabel(army), false, ConsoleWhite);
    if (record.Active == 0)
        Put(std::string(" inactive"), false, ConsoleWhite);
    // The hero's army (0) is a winner like any other; -1 means none.
    if (record.DefeatedBy >= 0 && record.DefeatedBy < static_cast<int32_t>(MapArmies.size()))
        Put(u", winner " + ArmyLabel(record.DefeatedBy), false, ConsoleWhite);
    // Capped at ArmySlots for the same reason as in addexp: the units are read by slot number.
    const int32_t count = std::min<int32_t>(record.UnitCount, ArmySlots);
    for (int32_t n = 1; n <= count; ++n) {
        // One line for each unit, such as "#1 Name hit: 30/40(2) debt:5 pos: 1.3". The wounds in
        // brackets and the debt appear only when they are above zero, so a unit without them has a
        // shorter line.
        const TPersonage& unit = ArmyUnit(army, n);
        NewLine();
        Put("#" + Num(n) + " ", false, ConsoleGrey);
        Put(unit.Name.Str(), false, ConsoleWhite);
        Put(std::string(" hit: "), false, ConsoleGrey);
        Put(Num(unit.CurHits), false, ConsoleWhite);
        Put(std::string("/"), false, ConsoleGrey);
        Put(Num(unit.Stat[0]), false, ConsoleWhite); // the maximum of hits
        if (unit.Wounds > 0) {
            Put(std::string("("), false, ConsoleGrey);
            Put(Num(unit.Wounds), false, ConsoleWhite);
            Put(std::string(")"), false, ConsoleGrey);
        }
        if (unit.Debt > 0) {
            Put(std::string(" debt:"), false, ConsoleGrey);
            Put(Num(unit.Debt), false, ConsoleWhite);
        }
        Put(std::string(" pos: "), false, ConsoleGrey);
        Put(Num(unit.FormationRow) + "." + Num(unit.FormationPlace), false, ConsoleWhite);
    }
}

void CmdMapInfo(const std::string&) {
    if (!CheckScenarioAccess())
        return;
    static constexpr std::array<const char*, 5> Sizes = {" 512x512", " 640x640", " 768x768", " 1024x1024",
                                                         " 1280x1280"};
    NewLine();
    NewLine();
    Put(std::string("Information about current scenario:"), true, ConsoleWhite);
    const auto line = [](const std::string& label, const std::u16string& value) {
        NewLine();
        Put(label, true, ConsoleWhite);
        Put(value, false, ConsoleWhite);
    };
    const uint8_t size = MapStoryHeader.MapSizeClass;
    line("  Name:", u" " + MapStoryHeader.Title);
    line("  File:", NarrowToWide(" " + StartScenarioName));
    // The map's own size N and the size class that sized the loading bar.
    const std::string n = Num(MapInitData.MapSize);
    // The class is a lookup into Sizes and is tested first, so an unknown one prints its number
    // alone. A map of 768 with class 2 reads "768x768 (size class 2: 768x768)"; the two sizes come
    // from different fields and can differ.
    line("  Size:",
         NarrowToWide(" " + n + "x" + n + " (size class " + Num(size) +
                      (size < Sizes.size() ? std::string(":") + Sizes[size] : std::string()) + ")"));
    line("  Difficulty:", NarrowToWide(" " + Num(Difficulty)));
    // These lines show the range of numbers the other commands can be given, so the first number
    // matters: events, buildings and variables count from 1, armies from 0.
    line("  Events:", NarrowToWide(" 1..." + Num(StoryEventCount)));
    line("  Armies:", NarrowToWide(" 0..." + Num(MapArmyCount)));
    line("  Buildings:", NarrowToWide(" 1..." + Num(BuildingCount)));
    line("  Unical named personages:", NarrowToWide(" -1..." + Num(MapNpcUnitCount)));
    line("  Event variables:", NarrowToWide(" 1..." + Num(EventVariableCount)));
}

// The argument is the event's own id, not its place in the table, so the whole table is searched.
// Events that share the id are all activated, each with a line in the log.
void CmdEventRun(const std::string& argument) {
    if (Help(argument, {u" запустить событие на выполнение", u" eventrun UID"}) || !CheckScenarioAccess())
        return;
    const int32_t uid = Field(argument, 1, 0);
    bool any = false;
    // Entry 0 is not used, so the last index is the size less one: a table of 41 entries allows
    // events 1 to 40. An empty table gives -1 and the loop does not run.
    const int32_t count =
        std::min<int32_t>(StoryEventCount, static_cast<int32_t>(StoryEventStarts.size()) - 1);
    for (int32_t n = 1; n <= count; ++n) {
        if (StoryEventStarts[static_cast<size_t>(n)].EventId != uid)
            continue;
        any = true;
        // The table index is handed over negated, and StoryCheckDue is then set. The command
        // requests the event and does not run its effects here.
        ShellServices.SetPendingStoryEvent(-n);
        StoryCheckDue = true;
        // The titles are in a table of their own that may be shorter; an event past its end is
        // still activated and shown with an empty title.
        const std::u16string title = static_cast<size_t>(n) < StoryEventTexts.size()
                                         ? StoryEventTexts[static_cast<size_t>(n)].Title
                                         : u"";
        NewLine();
        Put("  Events[" + Num(n) + "] \"", false, ConsoleGrey);
        Put(title, false, ConsoleWhite);
        Put(std::string("\""), false, ConsoleGrey);
        Put(std::string(" activated"), false, ConsoleGreen);
    }
    NewLine();
    // When no event has the id, the log gets an empty line and no "Done.", which is the sign that
    // nothing was activated.
    if (any)
        Put(std::string("Done."), false, ConsoleGrey);
}

// The smaller of the declared count and what the vector holds, again with entry 0 unused. The
// commands bound their indexes by it before they touch EventVariables.
int32_t VariableCount() {
    return std::min<int32_t>(EventVariableCount, static_cast<int32_t>(EventVariables.size()) - 1);
}
std::u16string VariableName(int32_t i) {
    return static_cast<size_t>(i) < EventVariableNames.size() ? EventVariableNames[static_cast<size_t>(i)]
                                                              : u"";
}
// Reads the value without a range test, so the caller must have checked i. It starts no line of
// its own either: varscan does that before each call.
void WriteVariable(int32_t i, uint32_t colour) {
    Put("  EventsVar[" + Num(i) + "] \"", false, ConsoleGrey);
    Put(VariableName(i), false, ConsoleWhite);
    Put(std::string("\""), false, ConsoleGrey);
    Put(" = " + Num(EventVariables[static_cast<size_t>(i)]), false, colour);
}

void CmdVarScan(const std::string& argument) {
    if (Help(argument,
             {u" показать названия сценарных переменных с номера до номера", u" varscan [begin] [end]"},
             true) ||
        !CheckScenarioAccess())
        return;
    const int32_t count = VariableCount();
    // Both ends are pulled into range. With 50 variables "varscan 0 999" lists 1 to 50, "varscan
    // 10" lists 10 to 50, and "varscan 10 5" lists nothing but still ends with "Done."
    const int32_t begin = std::max(1, Field(argument, 1, 1));
    const int32_t end = HasField(argument, 2) ? std::min(count, Field(argument, 2, count)) : count;
    for (int32_t i = begin; i <= end; ++i) {
        NewLine();
        WriteVariable(i, ConsoleYellow);
    }
    Done();
}

void CmdVarSet(const std::string& argument) {
    if (Help(argument, {u" установить значение заданной сценарной переменной", u" varset number value"}) ||
        !CheckScenarioAccess())
        return;
    const int32_t number = Field(argument, 1, 0);
    // A number out of range changes nothing, and "Done." is still written; the variable's own line
    // is the sign that the value was set.
    if (number >= 1 && number <= VariableCount()) {
        // A value left out counts as 0, so "varset 7" clears variable 7.
        EventVariables[static_cast<size_t>(number)] = Field(argument, 2, 0);
        WriteVariable(number, ConsoleGreen);
    }
    Done();
}

void CmdSetLevel(const std::string& argument) {
    if (Help(argument, {u" установить значение уровня сложности", u" setlevel value"}) ||
        !CheckScenarioAccess())
        return;
    const int32_t level = Field(argument, 1, 0);
    // Levels 1 to 4 are accepted; with another number the difficulty stays as it was, without an
    // error line.
    if (level >= 1 && level <= 4) {
        Difficulty = level;
        Put(std::string("  DifficultLevel "), false, ConsoleGrey);
        Put(" = " + Num(level), false, ConsoleGreen);
        // The order matters: the difficulty is set before the support of the player's army is
        // worked out again, and the hero panel is refreshed last, so that it does not go on
        // showing the figures from before.
        RecalcArmySupport(PlayerArmyIndex, -1);
        ShellServices.UpdateHeroPanel();
    }
    Done();
}

} // namespace

// Chooses the first label that fits: the fixed one for the player's army, even if it has a title,
// then the army's title, then its log name. The titles are numbered from 1, and an empty title
// counts as none.
std::u16string console_log::ArmyLabel(int32_t army) {
    if (army == PlayerArmyIndex)
        return u"PLAYER_ARMY";
    if (army >= 1 && army <= MapArmyTexts.Count && !MapArmyTexts[army].Title.empty())
        return MapArmyTexts[army].Title;
    return NarrowToWide(GetArmyLogName(army));
}

void RegisterConsoleCommands() {
    // "help" lists the commands in this order, so a new entry changes where its rows break.
    const std::pair<const char*, TConsoleHandler> commands[] = {
        {"clear", CmdClear},
        {"help", CmdHelp},
        {"info", CmdInfo},
        {"addgold", CmdAddGold},
        {"addexp", CmdAddExp},
        {"addpers", CmdAddPers},
        {"eventscan", CmdAccessOnly<EventScanHelp>},
        {"eventinfo", CmdAccessOnly<EventInfoHelp>},
        {"buildinfo", CmdAccessOnly<BuildInfoHelp>},
        {"expand", CmdExpand},
        {"collapse", CmdCollapse},
        {"armyinfo", CmdArmyInfo},
        {"armyheal", CmdAccessOnly<ArmyHealHelp>},
        {"mapinfo", CmdMapInfo},
        {"eventrun", CmdEventRun},
        {"eventapplyresult", CmdAccessOnly<ApplyResultHelp>},
        {"varscan", CmdVarScan},
        {"varset", CmdVarSet},
        {"setlevel", CmdSetLevel},
    };
    // Adds to whatever the list already holds. InitConsole calls this after ResetConsole has
    // emptied the list; a second call without that would make each command run twice.
    for (const auto& [name, handler] : commands)
        RegisterConsoleCommand(name, handler);
}

void AddUnitExperience(int32_t army, int32_t slot, int32_t amount) {
    // Checked again without a message, because this function is also open to callers that have not
    // gone through ArmyExists and SlotExists.
    if (army < 0 || army >= static_cast<int32_t>(ArmyUnits.size()) || slot < 1 || slot > ArmySlots)
        return;
    TPersonage& unit = ArmyUnit(army, slot);
    NewLine();
    Put(std::string("  Army["), false, ConsoleGrey);
    Put(ArmyLabel(army), false, ConsoleWhite);
    Put(std::string("].Pers["), false, ConsoleGrey);
    Put(unit.Name.Str(), false, ConsoleWhite);
    Put(std::string("].Exp"), false, ConsoleGrey);
    Put(" +" + Num(amount), false, ConsoleGreen);
    // An amount of 120 is added as 50, 50 and 20, with the remainder going 120, 70, 20, -30. The
    // level-ups run between the steps, so each new step is added to a unit that has already been
    // raised. Zero or less skips the loop and leaves just the log line.
    while (amount > 0) {
        unit.Experience += std::min(amount, 50);
        LevelUpArmyUnit(army, slot, -1);
        // The flag is dropped once no level-up is pending, and it stays set while one still waits.
        if (unit.PendingLevelUps == 0)
            unit.LevelUpFlag = 0;
        amount -= 50;
    }
}
