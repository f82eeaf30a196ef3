// Inside the console: writing to the command log and the steps the commands share with the panes.
// Only the console's own files include this.
#pragma once

#include <cstdint>
#include <string>

namespace console_log {

// The next piece of the log's current line.
void Put(const std::u16string& text, bool bold, uint32_t colour);
void Put(const std::string& text, bool bold, uint32_t colour);
// The log's next line.
void NewLine();
// "Done." (grey) on a new line.
void Done();
// A refusal in red on a new line.
void Refuse(const std::string& text);
std::string Num(int64_t value);
// "PLAYER_ARMY" for the hero's army, else the army's scenario name (or its log name).
std::u16string ArmyLabel(int32_t army);

} // namespace console_log

// The log pane's height; its background and the command line follow.
void ResizeLogPane(int32_t height);
// The 19 commands, in their order.
void RegisterConsoleCommands();
