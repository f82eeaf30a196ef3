// Shared helpers of the fuzz targets: a throwing halt and a scratch file per process.
#pragma once

#include "engine/system.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

struct Halted : std::runtime_error {
    Halted() : std::runtime_error("halt") {}
};

inline void ThrowingHalt() {
    throw Halted();
}

inline void InstallHalt() {
    static bool done = false;
    if (!done) {
        SetHaltProc(ThrowingHalt);
        done = true;
    }
}

// Removes the scratch files and their folder when the program ends.
struct ScratchFiles {
    std::string folder;
    std::vector<std::string> paths;
    ~ScratchFiles() {
        for (const std::string& p : paths)
            std::remove(p.c_str());
        rmdir(folder.c_str());
    }
};

// A file named after the role in a folder of the process's own below the temporary folder: a reader that
// lists the file's folder (to match names without regard to case) lists only this process's files, not
// a shared temporary folder's.
inline std::string ScratchPath(const char* role) {
    static ScratchFiles files;
    if (files.folder.empty()) {
        files.folder = "/tmp/velmora-fuzz-" + std::to_string(getpid());
        mkdir(files.folder.c_str(), 0700);
    }
    std::string path = files.folder + "/" + role;
    if (std::find(files.paths.begin(), files.paths.end(), path) == files.paths.end())
        files.paths.push_back(path);
    return path;
}

inline std::string WriteScratch(const char* role, const uint8_t* data, size_t size) {
    std::string path = ScratchPath(role);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace fuzz
