// The battle log: a scroll-shaped panel at the bottom left of the battle screen listing what happened,
// opened and closed by a switch on its top edge. Each played step waits as a pending step until its
// line is due (800 ms after the step starts); moves are never logged; entries are reused once written.
#pragma once

#include "game/battle/action_steps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGUI_CheckBox;
class TGUI_ConsoleHelper;
class TGUI_Label;
class TGUI_Object;

// A played step and the time its line is due (ms; 0 marks a free entry).
struct TPendingLogStep {
    TActionStep Step;
    int32_t Due = 0;
};

struct TBattleLog {
    TGUI_Object* TopScroll = nullptr;
    TGUI_Label* Title = nullptr;
    TGUI_Object* Paper = nullptr;
    TGUI_Object* BottomScroll = nullptr;
    TGUI_CheckBox* Switch = nullptr;
    TGUI_ConsoleHelper* Text = nullptr; // the lines; nullptr before the panel is built
    std::vector<TPendingLogStep> Pending;
};
extern TBattleLog BattleLog;
// The panel's top line on the GUI screen.
extern int32_t BattleLogTop;
// The log emptied and scrolled to its top.
void ResetBattleLog();

// How long after its step starts a line is written.
inline constexpr int32_t BattleLogDelayMs = 800;
// Top of the panel below the screen's height, collapsed and expanded.
inline constexpr int32_t BattleLogCollapsedRise = 45;
inline constexpr int32_t BattleLogExpandedRise = 335;
// Colours of the names of own and enemy units and of the rest of a line (ARGB).
inline constexpr uint32_t LogOwnColor = 0xFF008000u;
inline constexpr uint32_t LogEnemyColor = 0xFF800000u;
inline constexpr uint32_t LogTextColor = 0xFF000000u;

// Builds the panel's widgets in Battle_Window, collapsed, with an empty pending list.
void InitBattleLogWindow(TBattleLog& log);
// At program end: the widgets freed (Battle_Window no longer lists them).
void FreeBattleLogWindow(TBattleLog& log);
void ExpandBattleLogPanel(TBattleLog& log);
void CollapseBattleLogPanel(TBattleLog& log);
// The switch's click: expands when the switch is on, else collapses.
void ToggleBattleLogPanel(TGUI_Object* sender);
// Renders the lines into the current GUI layer while the paper is shown.
void DrawBattleLogText(TBattleLog& log);

// Queues a copy of the step for its line at due (moves are dropped; the kinds whose line names no other
// unit lose their other unit). The first free entry is reused.
void AddPendingLogStep(const TActionStep& step, int32_t due);
// One written piece of a line.
struct TLogPiece {
    std::u16string Text;
    uint32_t Color = LogTextColor;
};
// The picture of a bonus's characteristics: the action bar's icon of a selectable ability, else the window
// icon of any other bonus (an effect such as fear, a passive skill); 0 when it has none. Only bonuses with
// a picture are named in the log and over the units.
int32_t BonusPicture(uint8_t kind);
// The lines of a step, each a list of pieces (none for a step with nothing to say).
std::vector<std::vector<TLogPiece>> ComposeLogLines(const TActionStep& step);
// The line cut into rows no wider than width, as measure gives a text's width in pixels: a row breaks
// after a space, and a word wider than a whole row is cut between its characters. Each row keeps its
// pieces' colours. A width of 0 or less, or a measure that gives 0, keeps the line whole.
std::vector<std::vector<TLogPiece>> WrapLogLine(const std::vector<TLogPiece>& line, int32_t width,
                                                const std::function<int32_t(const std::u16string&)>& measure);
// Writes the lines of the entries due at now (or earlier), each wrapped to the pane's width, and frees
// them.
void WriteDueLogLines(int32_t now);
// The log emptied when a battle's scene is prepared: its lines and pending steps.
void ClearBattleLog();
