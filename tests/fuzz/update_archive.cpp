// Fuzz target of the update archive's unpacking: any bytes as an archive unpack into a scratch game
// folder or are refused; an archive that says it unpacked left a file for every entry.
#include "launcher/update_archive.h"
#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string folder = fuzz::ScratchPath("update-game") + "/";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    const std::string saved = GamePath;
    GamePath = folder;
    try {
        const std::string path = fuzz::WriteScratch("update-archive", data, size);
        if (UnpackDatArchive(path, false)) {
            TDatFile archive;
            archive.Init();
            if (!archive.Open(path))
                std::abort();
            for (const TDatEntry& entry : archive.Directory)
                if (!IsFilePresent(folder + std::string(entry.Name.Str())))
                    std::abort();
            archive.Done();
        }
    } catch (const fuzz::Halted&) {
    }
    GamePath = saved;
    std::filesystem::remove_all(folder, error);
    return 0;
}
