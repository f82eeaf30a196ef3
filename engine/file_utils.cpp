/*
 * Turns game paths into Linux paths and does file input and output on them through POSIX
 * descriptors. ResolvePath converts each name to UTF-8 and matches it against folder listings kept
 * in folderCache under cacheMutex; calls that may add or remove names drop that cache afterwards.
 * Wildcard calls share Search, which resolves the folder, then filters and sorts its entries.
 * Opened files are handed out as descriptor plus one and stay open until CloseFileHandle.
 * Whole-file writes go through a locked temporary beside the target and a rename, and
 * RemoveStaleTemporaries tries the same lock to tell abandoned temporaries from live ones.
 */
#include "engine/file_utils.h"

#include "platform/win32/code_page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

size_t LastSeparator(std::string_view path) {
    // Counting from size and reading at i - 1 keeps the unsigned index from wrapping below zero,
    // also for an empty path.
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

// Pure ASCII gives false, so true means that there is something beyond ASCII and that its lead and
// continuation bytes fit together.
bool IsValidUtf8NonAscii(std::string_view text) {
    bool nonAscii = false;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        // The lead byte tells how many continuation bytes follow: 0xC3 needs 1, 0xE2 needs 2. A
        // continuation byte in the lead position gets 0 and is refused.
        size_t need = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        // Keeps the loop below inside the text. A lone 0xC3 at the end has i + 1 equal to the size
        // and is refused.
        if (need == 0 || i + need >= text.size())
            return false;
        for (size_t k = 1; k <= need; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += need + 1;
    }
    return nonAscii;
}

// One name of a game path (code page, or already UTF-8) to the system's UTF-8.
std::string NameToSystemText(std::string_view name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || IsValidUtf8NonAscii(name))
        return std::string(name);
    return win32::WideToUtf8(win32::CodePageToWide(name));
}

// Game text to a system path with '/' separators. Each name between separators is taken on its own: a
// path often joins a folder the system gave (UTF-8) with a name of the game's (code page), and each part
// keeps its own letters.
std::string ToSystemText(std::string_view path) {
    std::string out;
    size_t start = 0;
    // The test is <= so that an empty name after a trailing separator is still handled; start then
    // passes the size and the loop ends. "a\b" appends "a/" with start moving to 2, then "b" with
    // start moving to 4.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        out += NameToSystemText(path.substr(start, end - start));
        if (end < path.size())
            out += '/';
        start = end + 1;
    }
    return out;
}

// A system name (UTF-8) back to game text. A name with letters the code page lacks stays UTF-8 (which
// ToSystemText passes through), so that it still names its file.
std::string ToGameText(const std::string& name) {
    if (!IsValidUtf8NonAscii(name))
        return name;
    // The round trip shows whether the code page holds every letter: if one was lost or replaced,
    // the text that comes back differs and the UTF-8 name is kept.
    const std::u16string wide = win32::Utf8ToWide(name);
    std::string page = win32::WideToCodePage(wide);
    return win32::CodePageToWide(page) == wide ? page : name;
}

std::u16string FoldCase(std::string_view utf8) {
    return LowerCaseWide(win32::Utf8ToWide(utf8));
}

std::mutex cacheMutex;
// folder -> (folded name -> real name)
std::unordered_map<std::string, std::unordered_map<std::u16string, std::string>> folderCache;

// The caller must hold cacheMutex. The reference points into folderCache, so it is good only until
// that folder is listed again or the cache is cleared. A folder that cannot be opened is
// remembered as an empty listing.
const std::unordered_map<std::u16string, std::string>& ListingOf(const std::string& dir, bool refresh) {
    auto it = folderCache.find(dir);
    if (it != folderCache.end() && !refresh)
        return it->second;
    std::unordered_map<std::u16string, std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            // Of names that differ only in case, emplace keeps the one that readdir gave first.
            names.emplace(FoldCase(name), name);
        }
        closedir(d);
    }
    return folderCache[dir] = std::move(names);
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Without this case a relative path would gain a leading '/' and become absolute.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Matches without recursion by remembering only the latest '*'. On a mismatch that star takes one
// more character and matching resumes after it. For "ABAC" against "*AC", A matches, B fails
// against C, the star grows to "A" and then "AB", and "AC" matches. Case counts here, so
// MatchesWildcard upper-cases both sides first.
bool GlobMatch(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

enum class EntryKind { Files, Folders, Both };

struct Entry {
    std::string name; // game text
    bool folder = false;
};

// Wildcards work in the name part only; the folder part goes through ResolvePath. A pattern that
// ends in a separator, or a folder that cannot be opened, gives an empty result.
std::vector<Entry> Search(std::string_view pattern, EntryKind kind) {
    std::vector<Entry> found;
    std::string folderPart = ExtractFolderPart(pattern);
    std::string namePattern = ExtractNamePart(pattern);
    if (namePattern.empty())
        return found;
    std::string dir = folderPart.empty() ? std::string(".") : ResolvePath(folderPart);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return found;
    while (dirent* e = readdir(d)) {
        std::string sysName = e->d_name;
        if (sysName == "." || sysName == "..")
            continue;
        std::string name = ToGameText(sysName);
        if (!MatchesWildcard(name, namePattern))
            continue;
        struct stat st;
        // stat needs the name as the system spelled it, since the game text may hold other bytes.
        // It follows links, so a link to a folder counts as a folder, and a link that leads
        // nowhere is left out.
        if (stat(Join(dir, sysName).c_str(), &st) != 0)
            continue;
        bool folder = S_ISDIR(st.st_mode);
        if ((kind == EntryKind::Files && folder) || (kind == EntryKind::Folders && !folder))
            continue;
        found.push_back({name, folder});
    }
    closedir(d);
    // Names equal after upper-casing are ordered by their own bytes, "A.txt" before "a.txt", so
    // the result does not depend on the order of readdir.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        std::string ua = UpperCaseText(a.name), ub = UpperCaseText(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return found;
}

// Returns how many entries this search found, not the length of the list: appending 3 to a list of
// 2 returns 3.
int32_t AddNames(const std::vector<Entry>& entries, TStringArray& list, bool append) {
    if (!append)
        list.clear();
    for (const Entry& e : entries)
        list.push_back(e.name);
    return static_cast<int32_t>(entries.size());
}

// Handles are the descriptor plus one, so descriptor 0 becomes handle 1 and handle 0 stays free to
// mean failure.
int FdOf(TFileHandle handle) {
    return static_cast<int>(handle - 1);
}
bool ValidHandle(TFileHandle handle) {
    return handle != 0 && handle != INVALID_FILE_HANDLE;
}

bool SeekTo(TFileHandle handle, int64_t offset) {
    if (offset == -1)
        return true;
    return lseek(FdOf(handle), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

} // namespace

// The separator stays on the folder part, so the folder and name parts joined give the path again:
// "maps\a.txt" splits into "maps\" and "a.txt".
std::string ExtractFolderPart(std::string_view path) {
    size_t pos = LastSeparator(path);
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractNamePart(std::string_view path) {
    size_t pos = LastSeparator(path);
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

// Only the last extension goes: "a.b.txt" gives "a.b", and ".cfg" gives an empty name.
std::string ExtractBareName(std::string_view path) {
    std::string name = ExtractNamePart(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtractExtUpper(std::string_view path) {
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : UpperCaseText(path.substr(dot + 1));
}

// The extension may come with or without its dot: "dat" and ".dat" both turn "a.txt" into "a.dat".
// An empty one leaves "a." with the dot.
std::string ChangeExtension(std::string_view path, std::string_view extension) {
    size_t dot = path.rfind('.');
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    if (extension.empty() || extension[0] != '.')
        result += '.';
    result += extension;
    return result;
}

// Walks the path from the left, extending current by one name at a time. A name that exists as
// spelled is taken without a listing, so an exact match wins over one in another case. With
// "maps/town.dat" on disk, "Maps\Town.dat" first finds "maps" by its folded name, then "town.dat"
// inside it. The lock is held for the whole walk and is not recursive, so nothing that already
// holds cacheMutex may call this.
std::string ResolvePath(std::string_view path) {
    std::string sys = ToSystemText(path);
    if (sys.empty())
        return sys;
    bool absolute = sys[0] == '/';
    bool trailing = sys.back() == '/';
    std::string current = absolute ? "/" : "";
    bool missing = false;
    std::lock_guard lock(cacheMutex);
    size_t i = 0;
    while (i < sys.size()) {
        size_t end = sys.find('/', i);
        if (end == std::string::npos)
            end = sys.size();
        std::string component = sys.substr(i, end - i);
        i = end + 1;
        // Doubled separators and the leading '/' give empty names, which add nothing.
        if (component.empty())
            continue;
        std::string candidate = Join(current, component);
        if (missing || component == "." || component == ".." || Exists(candidate)) {
            current = candidate;
            continue;
        }
        std::string dir = current.empty() ? std::string(".") : current;
        std::u16string key = FoldCase(component);
        const std::string* real = nullptr;
        // Tries the cached listing first and reads the folder again only when that fails. This
        // finds files that another program has created since, and the Exists test rejects cached
        // names that are gone. The pointer into the listing stays good because the loop stops
        // before another refresh.
        for (bool refresh : {false, true}) {
            const auto& names = ListingOf(dir, refresh);
            auto it = names.find(key);
            if (it != names.end() && Exists(Join(current, it->second))) {
                real = &it->second;
                break;
            }
        }
        if (real != nullptr) {
            current = Join(current, *real);
        } else {
            // From here on the names are joined without looking, since nothing can exist below a
            // missing folder.
            missing = true;
            current = candidate;
        }
    }
    if (trailing && !current.empty() && current.back() != '/')
        current += '/';
    return current;
}

void InvalidatePathCache() {
    std::lock_guard lock(cacheMutex);
    folderCache.clear();
}

void ResetFileUtils() {
    InvalidatePathCache();
    AtomicWriteBeforeRename = nullptr;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    // These two match whatever the name is, so a name without a dot passes "*.*" as well.
    if (pattern == "*" || pattern == "*.*")
        return true;
    std::string n = UpperCaseText(name);
    std::string p = UpperCaseText(pattern);
    if (GlobMatch(n, p))
        return true;
    // "name.*" also matches "name" without an extension.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && n.find('.') == std::string::npos)
        return GlobMatch(n, std::string_view(p).substr(0, p.size() - 2));
    return false;
}

// Folders count as present too, with or without wildcards.
bool IsFilePresent(std::string_view pattern) {
    if (pattern.empty())
        return false;
    if (HasWildcard(pattern))
        return !Search(pattern, EntryKind::Both).empty();
    std::string real = ResolvePath(pattern);
    // stat fails on a plain file's path that ends in '/', so the slashes go first. The size test
    // keeps the root "/".
    while (real.size() > 1 && real.back() == '/')
        real.pop_back();
    struct stat st;
    return stat(real.c_str(), &st) == 0;
}

// Tests only the part up to the last separator: "a\b" asks about "a", while "a\b\" asks about "b".
// A path without a separator gives false.
bool IsDirectory(std::string_view path) {
    std::string folder = ExtractFolderPart(path);
    if (folder.empty())
        return false;
    struct stat st;
    return stat(ResolvePath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t ListFiles(std::string_view pattern, TStringArray& list, bool append) {
    return AddNames(Search(pattern, EntryKind::Files), list, append);
}

int32_t ListFolders(std::string_view pattern, TStringArray& list, bool append) {
    return AddNames(Search(pattern, EntryKind::Folders), list, append);
}

// On failure both outputs stay -1. A pattern stands for its first match in sorted order, and the
// call fails if that match is a folder.
bool GetFileStamp(std::string_view path, int32_t& size, TTimeStamp& stamp) {
    size = -1;
    stamp = -1;
    std::string real;
    if (HasWildcard(path)) {
        auto found = Search(path, EntryKind::Both);
        if (found.empty())
            return false;
        real = ResolvePath(ExtractFolderPart(path) + found.front().name);
    } else {
        real = ResolvePath(path);
    }
    struct stat st;
    if (stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    size = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_size)));
    std::tm local{};
    time_t seconds = st.st_mtim.tv_sec;
    localtime_r(&seconds, &local);
    // The stamp is in local time. tm counts years from 1900 and months from 0, hence the
    // additions, and nanoseconds become milliseconds.
    stamp = EncodeTimeStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec, static_cast<int32_t>(st.st_mtim.tv_nsec / 1000000));
    return true;
}

TFileHandle OpenFileShared(std::string_view path) {
    if (path.empty())
        return INVALID_FILE_HANDLE;
    std::string real = ResolvePath(path);
    int fd = open(real.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    struct stat st;
    // A file without any write bit stays read-only also for root, who could open it anyway.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) {
        close(fd);
        return INVALID_FILE_HANDLE;
    }
    // The open may have created the file, which a cached listing would not show.
    InvalidatePathCache();
    return static_cast<TFileHandle>(fd) + 1;
}

TFileHandle OpenFileRead(std::string_view path) {
    if (path.empty())
        return INVALID_FILE_HANDLE;
    std::string real = ResolvePath(path);
    int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return INVALID_FILE_HANDLE;
    }
    return static_cast<TFileHandle>(fd) + 1;
}

// Returns the bytes read, which are fewer than count at the end of the file or after an error. The
// loop is needed because read may deliver less than was asked, and a call interrupted by a signal
// is repeated.
int32_t ReadFileAt(TFileHandle handle, void* buffer, int32_t count, int64_t offset) {
    if (!ValidHandle(handle) || count <= 0 || buffer == nullptr || !SeekTo(handle, offset))
        return 0;
    int32_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = read(FdOf(handle), out + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<int32_t>(n);
    }
    return total;
}

// A result below count means that the write stopped early; what was written until then stays in
// the file.
int32_t WriteFileAt(TFileHandle handle, const void* buffer, int32_t count, int64_t offset) {
    if (!ValidHandle(handle) || count <= 0 || buffer == nullptr || !SeekTo(handle, offset))
        return 0;
    int32_t total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = write(FdOf(handle), in + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<int32_t>(n);
    }
    return total;
}

int64_t FileSizeOf(TFileHandle handle) {
    struct stat st;
    if (!ValidHandle(handle) || fstat(FdOf(handle), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int32_t ReadTextAt(TFileHandle handle, std::string& text, bool prefixed, int64_t offset) {
    text.clear();
    if (!ValidHandle(handle) || !SeekTo(handle, offset))
        return 0;
    if (prefixed) {
        int32_t length = 0;
        // The length is read in the machine's own byte order. When it is zero, negative or too
        // large, the position stays just behind these four bytes.
        if (ReadFileAt(handle, &length, 4, -1) != 4)
            return 0;
        if (length <= 0)
            return 4;
        int64_t position = lseek(FdOf(handle), 0, SEEK_CUR);
        int64_t left = FileSizeOf(handle) - position;
        if (position < 0 || length > left)
            return 4; // damaged: the stored length runs past the end of the file
        text.resize(static_cast<size_t>(length));
        int32_t got = ReadFileAt(handle, text.data(), length, -1);
        text.resize(static_cast<size_t>(got));
        return got + 4;
    }
    int32_t consumed = 0;
    char chunk[256];
    for (;;) {
        // Reads ahead in chunks, then seeks back to just after the line feed, so the file must be
        // seekable. With start 100 and the line feed at i = 7, the position becomes 108 and 8
        // bytes count as consumed. A last line without a line feed is returned as it is, and 0
        // means that nothing was left.
        off_t start = lseek(FdOf(handle), 0, SEEK_CUR);
        ssize_t n = read(FdOf(handle), chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return consumed;
        for (ssize_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(chunk[i]);
            ++consumed;
            if (c == '\n') {
                lseek(FdOf(handle), start + i + 1, SEEK_SET);
                return consumed;
            }
            // Drops carriage returns, and tabs as well; dropped bytes still count as consumed.
            if (c > 13)
                text.push_back(static_cast<char>(c));
        }
    }
}

void CloseFileHandle(TFileHandle handle) {
    if (ValidHandle(handle))
        close(FdOf(handle));
}

bool ReadWholeFile(std::string_view path, std::string& bytes) {
    bytes.clear();
    TFileHandle h = OpenFileRead(path);
    if (!ValidHandle(h))
        return false;
    int64_t size = FileSizeOf(h);
    // ReadFileAt counts in 32 bits, so a larger file is refused and bytes stays empty.
    bool ok = size >= 0 && size < INT32_MAX;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        int32_t got = size > 0 ? ReadFileAt(h, bytes.data(), static_cast<int32_t>(size), 0) : 0;
        bytes.resize(static_cast<size_t>(got));
    }
    CloseFileHandle(h);
    return ok;
}

namespace {

// The temporaries of WriteFileAtomic are named "<target>.vt-tmp-" and the six characters mkstemp
// chooses; the mark is this program's own, so that no file a user named is taken for one.
constexpr std::string_view TemporaryMark = ".vt-tmp-";
constexpr size_t TemporaryTail = 6;

bool IsTemporaryName(std::string_view name) {
    // At least one character must stand before the mark: "a.vt-tmp-Ab12Cd" passes with the mark at
    // 1, while ".vt-tmp-Ab12Cd" is refused.
    if (name.size() <= TemporaryMark.size() + TemporaryTail)
        return false;
    const size_t mark = name.size() - TemporaryTail - TemporaryMark.size();
    if (name.substr(mark, TemporaryMark.size()) != TemporaryMark)
        return false;
    return std::all_of(name.end() - TemporaryTail, name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Whether the path still names the open file (a clean-up or a rename may have taken the name).
bool PathNamesFile(int fd, const std::string& path) {
    // Device and inode together identify a file. lstat looks at the name itself, so a link put in
    // its place does not pass for the file.
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Repeats a call interrupted by a signal. With LOCK_NB, a lock held elsewhere makes it return
// false at once. Callers release the lock by closing the descriptor.
bool LockFile(int fd, int how) {
    for (;;) {
        if (flock(fd, how) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Makes the temporary beside the target and holds its lock until the write ends, which tells every
// clean-up (of this process or another) that the file is being written. A clean-up may take the file
// in the moment before the lock is held; the name then no longer leads to it and another is made.
int MakeLockedTemporary(const std::string& real, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // mkostemp overwrites the X characters with its choice, so each attempt needs a fresh
        // template.
        temp = real;
        temp += TemporaryMark;
        temp += "XXXXXX";
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // A file system without locks still writes; its clean-up, which cannot lock either, removes nothing.
        LockFile(fd, LOCK_EX);
        if (PathNamesFile(fd, temp))
            return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

void (*AtomicWriteBeforeRename)(std::string_view temporary) = nullptr;

int32_t RemoveStaleTemporaries(std::string_view folder) {
    std::string dir = folder.empty() ? std::string(".") : ResolvePath(folder);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    int32_t removed = 0;
    const uid_t self = geteuid();
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!IsTemporaryName(name))
            continue;
        const std::string path = Join(dir, name);
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a pipe
        // that bears such a name.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Only a plain file of this user with no other link, that no writer holds locked, and that
        // still bears the name: what a write left when its program ended before the rename.
        struct stat st;
        // The name is checked after the lock is won, since a writer may have renamed its file just
        // before letting go. The lock is then held through the unlink.
        const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                           st.st_uid == self && LockFile(fd, LOCK_EX | LOCK_NB) && PathNamesFile(fd, path);
        if (stale && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    closedir(d);
    InvalidatePathCache();
    return removed;
}

bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
    if (path.empty())
        return false;
    std::string real = ResolvePath(path);
    // The new file keeps the old one's permission bits. A target without any write bit is read-only
    // to the game whoever runs it (root included), as a read-only attribute is.
    mode_t mode = 0644;
    struct stat old;
    if (stat(real.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0) {
            errno = EACCES;
            return false;
        }
        mode = old.st_mode & 07777;
    }
    std::string temp;
    const int fd = MakeLockedTemporary(real, temp);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkostemp creates the file for its owner alone, so the mode is set here. The sync comes
    // before the rename, so that the target's name does not lead to data still waiting to be
    // written.
    ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (ok && AtomicWriteBeforeRename != nullptr)
        AtomicWriteBeforeRename(temp);
    // Renamed while still locked, so that no clean-up takes the name in between.
    ok = ok && rename(temp.c_str(), real.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    // close stands first so that it runs after a failure too; it also lets go of the lock.
    ok = close(fd) == 0 && ok;
    InvalidatePathCache();
    return ok;
}

bool ForceDirectories(std::string_view path) {
    std::string real = ResolvePath(path);
    if (real.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(real, ec);
    InvalidatePathCache();
    // Asks for the folder itself, because create_directories also returns false when the folder
    // was already there.
    return std::filesystem::is_directory(real, ec);
}

bool DeleteFileAt(std::string_view path) {
    std::string real = ResolvePath(path);
    bool ok = !real.empty() && unlink(real.c_str()) == 0;
    InvalidatePathCache();
    return ok;
}

// Holds the whole file in memory, so the size limit of ReadWholeFile applies. Permission bits come
// from an existing target, or are 0644 for a new one, not from the source.
bool CopyFileTo(std::string_view source, std::string_view target) {
    std::string bytes;
    return ReadWholeFile(source, bytes) && WriteFileAtomic(target, bytes);
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The colon is barred along with the separators, which rules out drive prefixes such as "C:".
    if (name.find_first_of("\\/:") != std::string_view::npos)
        return false;
    // Two dots in a row are refused anywhere, so "a..b" fails too.
    if (name.find("..") != std::string_view::npos)
        return false;
    // Control characters are refused. The cast keeps bytes from 128 up from counting as negative,
    // so accented letters pass.
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}
