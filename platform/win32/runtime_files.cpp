/*
 * Builds file paths that separate processes can each work out from the same name and environment,
 * without exchanging anything. RuntimeFilePath picks the folder, adds a prefix, and appends the
 * encoded name or, when that is too long, its hash. Both forms depend on the name's bytes alone,
 * so a change to either would stop programs built before and after it from finding each other's
 * files.
 */
#include "platform/win32/runtime_files.h"

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::detail {
namespace {

bool IsUsableFolder(const char* path) {
    if (path == nullptr || path[0] != '/')
        return false;
    // stat follows links, so a link to a folder is accepted too.
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutTrailingSlash(std::string folder) {
    // The size test keeps the root folder as "/"; "/tmp//" becomes "/tmp".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// 64-bit FNV-1a: the xor comes before the multiplication, which wraps modulo 2^64.
uint64_t HashName(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsUsableFolder(runtime))
        return WithoutTrailingSlash(runtime);
    const char* temp = std::getenv("TMPDIR");
    if (IsUsableFolder(temp))
        return WithoutTrailingSlash(temp);
    return "/tmp";
}

std::string EncodeFileName(std::string_view name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // '%' is not a plain character, so it is encoded as well, and this keeps results
            // distinct: "a b" gives "a%20b", while "a%20b" gives "a%2520b".
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string RuntimeFilePath(std::string_view kind, std::string_view name, std::string_view suffix,
                            size_t maxPath) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string prefix = RuntimeFolder() + "/velmora-";
    if (!IsUsableFolder(runtime))
        prefix += std::to_string(getuid()) + "-";
    prefix += kind;
    prefix += '-';
    std::string path = prefix + EncodeFileName(name) + std::string(suffix);
    // Keep well inside the file system's name limit as well.
    if (path.size() <= maxPath && path.size() - prefix.size() <= 200)
        return path;
    static const char digits[] = "0123456789abcdef";
    uint64_t hash = HashName(name);
    std::string hashed = "h";
    // Takes four bits at a time from the top, giving 16 digits with leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4)
        hashed += digits[(hash >> shift) & 15];
    return prefix + hashed + std::string(suffix);
}

} // namespace win32::detail
