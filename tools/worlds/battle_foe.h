// Which army a battle shown by the game is fought against, as a player can tell it from outside: when a
// battle starts, the game writes the dump of its two sides into the user's save folder, named after the
// army fought ("<army's title>.Bgd"), each side beginning with its campaign army number.
#pragma once

#include <filesystem>
#include <string>

namespace outside {

// The campaign army number of the side that is not the player's (the player's army is number 0) in the
// dump's bytes; -1 when the bytes are no battle dump (another size) or neither side is the player's.
int BattleDumpFoe(const std::string& bytes);

// A battle dump found in a folder: its path and when it was written.
struct BattleDumpFile {
    std::string Path;
    std::filesystem::file_time_type Written{};
};

// The battle dump written last in the folder or below it that was written after the time given (an error
// dump, "Error! <title>.Bgd", is not the dump of a battle's start); an empty path when there is none.
BattleDumpFile NewestBattleDump(const std::string& folder, std::filesystem::file_time_type after);

// The foe's army number in the dump file (-1 when it cannot be read or is no battle dump).
int BattleDumpFileFoe(const std::string& path);

} // namespace outside
