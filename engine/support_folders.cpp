/*
 * Builds the global folder texts, opens the user's options file and lets configured mods override
 * data files. InitDataPaths needs ProgramFolder, so SystemStartup must have run before it;
 * LoadOptionsAndMods comes after it, since both the default user folder and the mod lookups use
 * the paths it builds. The mod names read from the options then drive ResolveModFile.
 * SupportShutdown is registered as a finalizer, so a fatal halt also releases this state.
 */
#include "engine/support_folders.h"

#include "engine/achievements_bridge.h"
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/system.h"
#include "platform/win32/system_info.h"

#include <algorithm>

std::string GamePath;
std::string UserDataPath;
std::string ModFolder;
std::string LandscapePath;
std::string BuildingsPath;
std::string ObjectsPath;
std::string TreesPath;
std::string LandscapeShadersPath;
std::string PersonagesPath;
std::string WeaponsPath;
std::string ArenasPath;
std::string ArenaShadersPath;
std::string InterfacePath;
std::string WindowsPath;
std::string ShadersPath;
std::string ScenariosPath;
std::string SaveFolderPath;
std::string MusicPath;
std::string BattleArenasPath;
std::string ModelPersonagesPath;

TStringArray ModNames;
TIniFile OptionsIni;
TGameClockProc GameClockProc = GetGameTime;

namespace {

// Tells LoadOptionsAndMods that OptionsIni is already filled, so later calls only read the mod
// list again. SupportShutdown leaves it as it is; ResetSupportFolders sets it back.
bool optionsOpen = false;

// Both SupportShutdown and ResetSupportFolders clear the paths through this table, so a new folder
// text has to be added here or it keeps its old value.
std::string* const FolderTexts[] = {
    &GamePath,       &UserDataPath, &ModFolder,        &LandscapePath,
    &BuildingsPath,  &ObjectsPath,  &TreesPath,        &LandscapeShadersPath,
    &PersonagesPath, &WeaponsPath,  &ArenasPath,       &ArenaShadersPath,
    &InterfacePath,  &WindowsPath,  &ShadersPath,      &ScenariosPath,
    &SaveFolderPath, &MusicPath,    &BattleArenasPath, &ModelPersonagesPath,
};

// Parents are assigned before the folders built from them: a program folder "C:\Game\" gives
// LandscapePath "C:\Game\Landscape\" and then BuildingsPath "C:\Game\Landscape\Buildings\".
void BuildFolders() {
    GamePath = ProgramFolder;
    const std::string userRoot = GetSpecialFolder(win32::CSIDL_LOCAL_APPDATA);
    // Without a user folder the options would land in the file system's root: stop with a clear word.
    if (userRoot.empty())
        FatalError("InitDataPaths -> NO USER DATA FOLDER: set XDG_DATA_HOME or HOME to an absolute path!");
    UserDataPath = userRoot + "\\Velmora_Tarn\\";
    LandscapePath = GamePath + "Landscape\\";
    BuildingsPath = LandscapePath + "Buildings\\";
    ObjectsPath = LandscapePath + "Objects\\";
    TreesPath = LandscapePath + "Trees\\";
    LandscapeShadersPath = LandscapePath + "Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    ScenariosPath = GamePath + "Scenarios\\";
    SaveFolderPath = GamePath + "Saves\\";
    MusicPath = GamePath + "Music\\";
    // These two are separate strings, so a later change to ArenasPath or PersonagesPath would not
    // reach them.
    BattleArenasPath = ArenasPath;
    ModelPersonagesPath = PersonagesPath;
}

// Mod names come from the options file: only a plain folder name may form a path.
std::string ModRoot(const std::string& name) {
    return GamePath + "\\Mods\\" + name + "\\";
}

// ModNames keeps each item, even an empty or unusable one, while ModFolder takes the first name
// that passes the checks. Both are cleared first, so a missing section or key leaves no mods from
// an earlier read.
void ReadModList() {
    ModNames.clear();
    ModFolder.clear();
    if (!OptionsIni.SelectSection("Main") || !OptionsIni.KeyExists("ModName"))
        return;
    int32_t count = OptionsIni.ValueCount("ModName");
    // Values of a key are numbered from 1, hence the inclusive upper bound.
    for (int32_t i = 1; i <= count; ++i)
        ModNames.push_back(TrimText(OptionsIni.ReadString("ModName", i)));
    for (const std::string& name : ModNames) {
        if (name.empty() || !IsSafeFileName(name) || !IsDirectory(ModRoot(name)))
            continue;
        ModFolder = "Mods\\" + name + "\\";
        break;
    }
}

} // namespace

// The folders come first because the bridge is given GamePath.
void InitDataPaths() {
    GameClockProc = GetGameTime;
    BuildFolders();
    InitAchievementsBridge(GamePath);
    RegisterModuleFinalizer(SupportShutdown);
}

// The bridge is shut down while the folder texts still hold their values. Unregistering first
// keeps a direct call from being followed by a second run out of the finalizer list.
void SupportShutdown() {
    UnregisterModuleFinalizer(SupportShutdown);
    ShutdownAchievementsBridge();
    for (std::string* text : FolderTexts)
        text->clear();
    ModNames.clear();
}

bool OpenOptionsFile(TIniFile& ini, std::string_view userFolder, bool* recreated) {
    if (recreated != nullptr)
        *recreated = false;
    std::string folder(userFolder);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    std::string userFile = folder + std::string(OptionsFileName);
    std::string shipped = GamePath + std::string(OptionsFileName);
    if (IsDirectory(folder) && IsFilePresent(userFile)) {
        ini.Load(userFile);
        // A copy without the "Main" section (empty, or damaged beyond reading) holds no options: it is
        // made again from the game folder's copy, as a missing one is.
        if (ini.SelectSection("Main") || !IsFilePresent(shipped))
            return true;
        ini.Clear();
        if (recreated != nullptr)
            *recreated = true;
    }
    if (!ini.Load(shipped))
        FatalError("TIniFile.Load(" + ResolvePath(shipped) + ") -> FILE NOT FOUND!");
    // The folder must exist before the save can succeed; a failure of either step leads to the
    // fallback below.
    if (ForceDirectories(folder) && ini.Save(userFile)) {
        ini.Load(userFile);
        return true;
    }
    // The user's copy cannot be written: keep the defaults, and never write over the game folder's copy.
    ini.SetPath(userFile);
    return false;
}

void LoadOptionsAndMods(std::string_view folder) {
    if (!optionsOpen) {
        // The result is not needed here: even when the user's copy could not be written, the
        // document holds usable defaults.
        OpenOptionsFile(OptionsIni, folder.empty() ? std::string_view(UserDataPath) : folder);
        optionsOpen = true;
    }
    ReadModList();
}

// With name "tree_d.tga", suffix "_n" and extension "tga" the base becomes "tree_d", then "tree";
// "tree_n.tga" is tried first and "tree.tga" second. Without an extension the name is not
// shortened at its dot.
bool FindFileVariant(std::string_view name, std::string_view suffix, std::string_view extension,
                     std::string& path) {
    std::string base(name);
    if (!extension.empty() && base.size() > 4 && base[base.size() - 4] == '.')
        base.resize(base.size() - 4);
    std::string ending(extension);
    if (!ending.empty() && ending.front() != '.')
        ending.insert(ending.begin(), '.');
    if (!suffix.empty()) {
        if (base.size() > 2 && base[base.size() - 2] == '_')
            base.resize(base.size() - 2);
        path = base + std::string(suffix) + ending;
        if (IsFilePresent(path))
            return true;
    }
    path = base + ending;
    return IsFilePresent(path);
}

std::string ResolveModFile(std::string_view path) {
    // The game folder is cut off by length alone, so path is expected to start with GamePath; the
    // min keeps a shorter path from making substr throw.
    std::string rel = LowerCaseText(path.substr(std::min(path.size(), GamePath.size())));
    // One kind of separator lets the search below find the mods folder however the caller wrote
    // the path.
    std::replace(rel.begin(), rel.end(), '/', '\\');
    size_t mods = rel.find("mods\\");
    if (mods != std::string::npos)
        rel.erase(0, mods + 5);
    std::string result(path);
    // The loop does not stop at a hit, so a later mod in the list wins over an earlier one.
    for (const std::string& name : ModNames) {
        if (!IsSafeFileName(name))
            continue;
        std::string candidate = ModRoot(name) + rel;
        if (IsFilePresent(candidate))
            result = candidate;
    }
    return result;
}

void ResetSupportFolders() {
    for (std::string* text : FolderTexts)
        text->clear();
    ModNames.clear();
    OptionsIni.Clear();
    OptionsIni.SetPath({});
    optionsOpen = false;
    GameClockProc = GetGameTime;
    ResetAchievementsBridge();
    UnregisterModuleFinalizer(SupportShutdown);
}
