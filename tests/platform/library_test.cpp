/*
 * Loads a shared library by its path, finds symbols in it and frees it, using the C library
 * already mapped into this process as a file certain to load. Failures come back as null or false,
 * so the tests can go on after a refused load.
 */
#include "platform/win32/library.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The path of the C library this process runs with, from its memory map.
std::string LoadedCLibraryPath() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // A mapping line ends with the mapped file's path, so its first slash starts the path;
        // lines without one have no file.
        size_t slash = line.find('/');
        if (slash != std::string::npos && line.find("/libc.so") != std::string::npos)
            return line.substr(slash);
    }
    return {};
}

TEST(Library, LoadsByFullPathOnly) {
    std::string path = LoadedCLibraryPath();
    if (path.empty())
        GTEST_SKIP() << "no C library in the memory map";
    win32::HMODULE library = win32::LoadLibrary(path);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(win32::GetProcAddress(library, "strlen"), nullptr);
    EXPECT_EQ(win32::GetProcAddress(library, "VSAPI_Start"), nullptr);
    EXPECT_TRUE(win32::FreeLibrary(library));
    // A bare name would search the library path: refused.
    EXPECT_EQ(win32::LoadLibrary(path.substr(path.rfind('/') + 1)), nullptr);
}

TEST(Library, MissingOrDamagedFilesDoNotLoad) {
    TempDir dir;
    // The literal is split because a hex escape takes all hex digits that follow: the E would join
    // the number.
    std::string damaged = dir.Write("libDamaged.so", "\x7f"
                                                     "ELF but nothing more");
    EXPECT_EQ(win32::LoadLibrary(damaged), nullptr);
    EXPECT_EQ(win32::LoadLibrary(dir.Folder() + "libMissing.so"), nullptr);
    EXPECT_EQ(win32::GetProcAddress(nullptr, "VSAPI_Start"), nullptr);
    EXPECT_FALSE(win32::FreeLibrary(nullptr));
}

} // namespace
