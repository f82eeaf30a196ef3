// The game's folder model: the game folder and the data folders under it, the per-user folder with the
// options file, the mod override of data files and the replaceable game clock procedure.
//
// Folder texts end with a separator. They are written during start-up only and read from any thread.
#pragma once

#include "engine/ini_file.h"
#include "engine/text.h"

#include <cstdint>
#include <string>
#include <string_view>

extern std::string GamePath;
// The local application-data folder followed by "\Velmora_Tarn\".
extern std::string UserDataPath;
// "Mods\" + name + "\" of the first configured mod whose folder exists (relative to GamePath); empty
// when none.
extern std::string ModFolder;
extern std::string LandscapePath;
extern std::string BuildingsPath;
extern std::string ObjectsPath;
extern std::string TreesPath;
extern std::string LandscapeShadersPath;
extern std::string PersonagesPath;
extern std::string WeaponsPath;
extern std::string ArenasPath;
extern std::string ArenaShadersPath;
extern std::string InterfacePath;
extern std::string WindowsPath;
extern std::string ShadersPath;
extern std::string ScenariosPath;
extern std::string SaveFolderPath;
extern std::string MusicPath;
// Copies of ArenasPath and PersonagesPath for the battle and model code.
extern std::string BattleArenasPath;
extern std::string ModelPersonagesPath;

// The configured mod names in the order of the options file (empty items stay as empty entries).
extern TStringArray ModNames;
// The user's options file, section "Main" selected once it is open; it stays loaded for the whole run.
extern TIniFile OptionsIni;

constexpr std::string_view OptionsFileName = "Options_Game.ini";

using TGameClockProc = uint32_t (*)(bool update);
// The game's clock source: GetGameTime after start-up; a replay replaces it.
extern TGameClockProc GameClockProc;

// The module start-up: clock source, game and data folders, the optional achievements bridge.
void InitDataPaths();
// The module shutdown: the bridge's shutdown entry when it is available, then the folder texts and the
// mod list are released.
void SupportShutdown();

// Opens the user's options file in the user folder: an existing copy is loaded; otherwise the game
// folder's copy is loaded (fatal when it is missing), the user folder is created when needed and the
// document is saved there as the user's copy. False when the user's copy could not be written: the
// document then holds the game folder's defaults and its later saves go to the user's path. A user's
// copy without the "Main" section is made again from the game folder's copy (recreated, when given,
// says so).
bool OpenOptionsFile(TIniFile& ini, std::string_view userFolder, bool* recreated = nullptr);
// Opens OptionsIni when it is not open yet (in the folder, or UserDataPath when the folder is empty),
// selects "Main" and reads the mod list ("ModName") and ModFolder.
void LoadOptionsAndMods(std::string_view folder = {});
// The override of one data file under GamePath: the same relative path in the last configured mod that
// has it; the path unchanged when none has it.
std::string ResolveModFile(std::string_view path);

// A variant of a file with another two-character suffix and extension (the "_d", "_s", "_n" textures of
// a model). The base is name without its extension (when extension is given and name ends in one of
// three characters); with a suffix, a trailing "_" + one character is dropped from the base and base +
// suffix + extension is tried first, then base + extension ("." put in front of an extension without
// one). path := the last candidate tried; the result tells whether it exists.
bool FindFileVariant(std::string_view name, std::string_view suffix, std::string_view extension,
                     std::string& path);

// Test support: folders, mod list, options document and clock source back to their initial state.
void ResetSupportFolders();
