/*
 * Finds the newest battle dump in a folder and reads from it the number of the army the player is
 * fighting. The search yields a path, the file reader loads it whole, and the byte check compares
 * the owners of the two sides. Failures come back as an empty path or -1.
 */
#include "tools/worlds/battle_foe.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace outside {

namespace {

// The dump's layout: 672 zero bytes, then side 1 and side 2 whole, 26,024 bytes each, each beginning with
// its army's campaign number (a 32-bit little-endian integer).
constexpr size_t DumpSize = 52720;
constexpr size_t SideOneAt = 672;
constexpr size_t SideSize = 26024;
constexpr int PlayerArmy = 0;

// Going through uint8_t keeps bytes above 127 from turning negative: 44, 1, 0, 0 gives 44 + 256 =
// 300. The caller checks the size first.
int32_t OwnerAt(const std::string& bytes, size_t at) {
    const auto byte = [&bytes, at](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    return int32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

} // namespace

int BattleDumpFoe(const std::string& bytes) {
    if (bytes.size() != DumpSize)
        return -1;
    const int32_t one = OwnerAt(bytes, SideOneAt), two = OwnerAt(bytes, SideOneAt + SideSize);
    if (one == PlayerArmy && two != PlayerArmy)
        return two;
    if (two == PlayerArmy && one != PlayerArmy)
        return one;
    return -1;
}

BattleDumpFile NewestBattleDump(const std::string& folder, std::filesystem::file_time_type after) {
    namespace fs = std::filesystem;
    BattleDumpFile newest;
    // Starting from the given time lets one strict comparison both filter old files and find the
    // newest.
    newest.Written = after;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".Bgd" || path.filename().string().rfind("Error! ", 0) == 0)
            continue;
        // A separate error code means an unreadable file is skipped without ending the walk.
        std::error_code unreadable;
        const fs::file_time_type written = fs::last_write_time(path, unreadable);
        if (!unreadable && written > newest.Written) {
            newest.Path = path.string();
            newest.Written = written;
        }
    }
    return newest;
}

int BattleDumpFileFoe(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes, which fails the size check.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return BattleDumpFoe(bytes);
}

} // namespace outside
