// Fuzz target of the save list's header read: any bytes are written as the only ".sav" of a save folder,
// and the folder is listed as the save window lists it. The entry must exist; an unreadable one is marked
// damaged and cannot be loaded; a title is the stored caption (at most 63 units) or the file name.
#include "engine/support_folders.h"
#include "game/menus/save_lists.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A save folder and a scenario folder holding the scenario the corpus saves name.
struct Folders {
    std::filesystem::path root;
    Folders() {
        root =
            std::filesystem::temp_directory_path() / ("velmora-fuzz-save-list-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "saves");
        std::filesystem::create_directories(root / "scen");
        std::ofstream(root / "scen" / "fixture.ToV") << "scenario";
    }
    ~Folders() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    static Folders folders;
    try {
        ResetSaveLists();
        SaveFolderPath = (folders.root / "saves").string() + "/";
        ScenariosPath = (folders.root / "scen").string() + "/";
        {
            std::ofstream out(folders.root / "saves" / "game.sav", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        ReadSaveFolder();
        Check(PrivateSaves.size() == 1 && AutoSaves.empty());
        const TSavedGameEntry& e = PrivateSaves[0];
        Check(e.FileName == "game.sav");
        Check(e.Title.size() <= 63 || e.Title.size() == e.FileName.size());
        SaveListMode = TSaveListMode::LoadOwn;
        SaveSelection = 0;
        SaveWindowConfirm();
        Check(SaveToLoad.empty() == (e.UnitCount < 0));
    } catch (...) {
    }
    ResetSaveLists();
    return 0;
}
