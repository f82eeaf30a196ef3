/*
 * Checks that paths written the Windows way, with backslashes, free letter case and names in a
 * code page, reach the right entries of a POSIX file system. Tests that touch the disk build their
 * own TempDir, create entries under exact names and ask the engine for them under game-style
 * names, often confirming the result with std::filesystem so that an error made alike in writing
 * and reading shows up. The code page and the AtomicWriteBeforeRename hook outlive a call, so a
 * test that changes them sets them back. The later tests cover the temporary files of atomic
 * writes: what they replace, which modes they keep and which leftovers a clean-up may take.
 */
#include "engine/file_utils.h"
#include "platform/win32/code_page.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One path and the pieces expected from it. The folder keeps its final backslash, so folder + name
// gives the path again; bare loses just the last dot and what follows, so "map.old.dat" becomes
// "map.old".
struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* bare;
    // Upper-cased text after the last dot of the whole path, not of the name alone: in
    // "C:\dir.x\file" that dot is in the folder, which gives "X\FILE". Without a dot it is empty.
    const char* extUpper;
};

TEST(PathParts, TakeApartBackslashPaths) {
    const PathCase cases[] = {
        {"C:\\Games\\a.ini", "C:\\Games\\", "a.ini", "a", "INI"},
        {"a.ini", "", "a.ini", "a", "INI"},
        {"Scenarios\\map.old.dat", "Scenarios\\", "map.old.dat", "map.old", "DAT"},
        {"readme", "", "readme", "readme", ""},
        {"C:\\dir.x\\file", "C:\\dir.x\\", "file", "file", "X\\FILE"},
        {"/home/u/run/Config\\Texts.ini", "/home/u/run/Config\\", "Texts.ini", "Texts", "INI"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractBareName(c.path), c.bare) << c.path;
        EXPECT_EQ(ExtractExtUpper(c.path), c.extUpper) << c.path;
    }
    // The new extension may come with or without its dot; both calls must end with exactly one. A
    // name that had no extension gains one.
    EXPECT_EQ(ChangeExtension("name.old", "txt"), "name.txt");
    EXPECT_EQ(ChangeExtension("name", ".txt"), "name.txt");
}

// "*.*" also takes names without a dot, and the ".*" of "units.*" may stand for nothing at all. A
// pattern has to cover the whole name, so "*.tga" refuses "x.tga.bak", and "?" needs a character:
// in "a?c" it uses up the b of "ab" and nothing is left for the c.
TEST(Wildcards, WindowsRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.ini", "*.*", true},       {"readme", "*.*", true},        {"readme", "*", true},
        {"Units.INI", "*.ini", true}, {"units.ini", "U?its.*", true}, {"units", "units.*", true},
        {"a.ini", "*.txt", false},    {"ab", "a?c", false},           {"x.tga.bak", "*.tga", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(ResolvePath, MatchesEachComponentWithoutCase) {
    TempDir dir;
    dir.Write("Config/Rus/Units.Rus", "x");
    dir.Write("Interface/Windows/Menu.png", "y");
    std::string root = dir.Folder();
    // Each step looks inside the folder found before it: config gives Config, RUS gives Rus in
    // there, units.rus gives Units.Rus. The result has the spelling on disk and forward slashes.
    EXPECT_EQ(ResolvePath(root + "config\\RUS\\units.rus"), root + "Config/Rus/Units.Rus");
    EXPECT_TRUE(IsFilePresent(root + "INTERFACE\\windows\\menu.PNG"));
    // A path that ends in a separator names the folder itself, and an existing folder counts as
    // present.
    EXPECT_TRUE(IsFilePresent(root + "interface\\"));
    EXPECT_FALSE(IsFilePresent(root + "interface\\missing.png"));
    EXPECT_FALSE(IsFilePresent(""));
    // A missing tail is kept as given, so the file can be created there.
    EXPECT_EQ(ResolvePath(root + "config\\New\\File.txt"), root + "Config/New/File.txt");
    // With a final backslash the folder part is the whole path, so here Config/Rus itself is
    // tested.
    EXPECT_TRUE(IsDirectory(root + "config\\rus\\"));
    EXPECT_TRUE(IsDirectory(root + "config\\Mods")); // tests the folder part: config\ exists
    EXPECT_FALSE(IsDirectory(root + "nothing\\"));
}

TEST(ResolvePath, FindsFilesCreatedAfterTheFolderWasCached) {
    TempDir dir;
    dir.Write("Saves/one.sav", "1");
    std::string root = dir.Folder();
    // This lookup gives the resolver the chance to remember what Saves holds, at a time when
    // Two.sav is not in it.
    EXPECT_TRUE(IsFilePresent(root + "SAVES\\ONE.SAV"));
    dir.Write("Saves/Two.sav", "2"); // written behind the cache's back
    // A miss in remembered contents must not be the final answer. Without another look at the
    // disk, a file made by other code would stay invisible.
    EXPECT_TRUE(IsFilePresent(root + "saves\\two.sav"));
}

TEST(ResolvePath, CodePageNamesBecomeUtf8) {
    TempDir dir;
    // The page has to be set before the lookup: the bytes EA E0 F0 F2 E0 spell the Cyrillic name
    // under 1251 and something else under 1252.
    win32::SetCodePage(1251);
    dir.Write("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.txt", "map"); // "Карта.txt" in UTF-8
    std::string bytes;
    // The request differs from the disk in encoding and in case at once. Both names must be
    // brought to one encoding before they are compared, and case must be ignored for Cyrillic
    // letters as well as for ASCII.
    EXPECT_TRUE(ReadWholeFile(dir.Folder() + "\xEA\xE0\xF0\xF2\xE0.TXT", bytes)); // "карта.TXT" in 1251
    EXPECT_EQ(bytes, "map");
    TStringArray names;
    ASSERT_EQ(ListFiles(dir.Folder() + "*.txt", names, false), 1);
    // Listing converts the other way and keeps the stored case: D0 9A on disk comes back as the
    // single byte CA.
    EXPECT_EQ(names[0], "\xCA\xE0\xF0\xF2\xE0.txt");
    win32::SetCodePage(1252);
}

// A folder the system gave (UTF-8, in any script) joined with a name of the game's code page: each keeps
// its letters, so the file is written, listed, read and deleted under that folder.
TEST(ResolvePath, AUtf8FolderJoinedWithACodePageNameKeepsBoth) {
    struct Case {
        int page;
        const char* folder;     // UTF-8, as the system names it
        const char* pageName;   // the same name in the code page
        const char* systemName; // and in UTF-8
    };
    // Only the first row's folder could be spelled in the active page; Greek on 1251, and Cyrillic
    // or Han characters on 1252, could not. Converting the joined path as a whole would therefore
    // spoil one half of it. The page names are not valid UTF-8 (D9 is followed by E8, E9 by a
    // dot), which lets them be told from the folder's bytes.
    const Case cases[] = {
        {1251, "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", "\xD9\xE8\xF2.sav",
         "\xD0\xA9\xD0\xB8\xD1\x82.sav"}, // "Ольга", "Щит.sav"
        {1251, "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", "\xD9\xE8\xF2.sav",
         "\xD0\xA9\xD0\xB8\xD1\x82.sav"}, // "Ελένη", "Щит.sav"
        {1252, "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", "Caf\xE9.sav",
         "Caf\xC3\xA9.sav"},                                                  // "Ольга", "Café"
        {1252, "\xE7\xBE\x8E\xE5\x92\xB2", "Caf\xE9.sav", "Caf\xC3\xA9.sav"}, // "美咲", "Café"
    };
    for (const Case& c : cases) {
        TempDir dir;
        win32::SetCodePage(c.page);
        const std::string folder = dir.Folder() + c.folder + "\\Velmora_Tarn\\";
        ASSERT_TRUE(ForceDirectories(folder)) << c.folder;
        // Built from the UTF-8 names without the engine's path code, as an independent witness of
        // where things land.
        const std::filesystem::path real = dir.Path() / c.folder / "Velmora_Tarn";
        EXPECT_EQ(ResolvePath(folder + c.pageName), (real / c.systemName).string()) << c.folder;
        ASSERT_TRUE(WriteFileAtomic(folder + c.pageName, "save")) << c.folder;
        // A write that put the raw code page bytes on disk could still be read back by the same
        // mistake, so the real name is checked here.
        EXPECT_TRUE(std::filesystem::exists(real / c.systemName)) << c.folder;
        TStringArray names;
        ASSERT_EQ(ListFiles(folder + "*.sav", names, false), 1) << c.folder;
        // The listed name is in the code page while the folder is UTF-8. The read and the delete
        // below join the two again, the way a caller uses a listing.
        EXPECT_EQ(names[0], c.pageName) << c.folder;
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(folder + names[0], bytes)) << c.folder;
        EXPECT_EQ(bytes, "save") << c.folder;
        EXPECT_TRUE(DeleteFileAt(folder + names[0])) << c.folder;
        EXPECT_FALSE(std::filesystem::exists(real / c.systemName)) << c.folder;
    }
    win32::SetCodePage(1252);
}

// A name whose letters the code page lacks (Cyrillic on the Western page) is listed in UTF-8, not with
// "?" for its letters, and that name still opens the file.
TEST(ListFiles, NamesTheCodePageCannotHoldStayUtf8) {
    TempDir dir;
    win32::SetCodePage(1252);
    dir.Write("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.txt", "map"); // "Карта.txt" in UTF-8
    dir.Write("Caf\xC3\xA9.txt", "cafe");                             // "Café.txt": the page holds it
    TStringArray names;
    ASSERT_EQ(ListFiles(dir.Folder() + "*.txt", names, false), 2);
    // One list can hold two encodings: é becomes the 1252 byte E9, while the Cyrillic name keeps
    // its UTF-8 bytes.
    EXPECT_EQ(names, (TStringArray{"Caf\xE9.txt", "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.txt"}));
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(dir.Folder() + names[1], bytes));
    EXPECT_EQ(bytes, "map");
}

TEST(ListFiles, SortedFilesOnlyAppendOrReplace) {
    TempDir dir;
    dir.Write("b.ini", "");
    dir.Write("A.ini", "");
    dir.Write("c.txt", "");
    // This name fits "*.INI" too, so a count of 2 below shows that ListFiles passes over folders.
    // ListFolders reports it at the end and passes over the files.
    std::filesystem::create_directories(dir.Path() / "folder.ini");
    TStringArray list{"old"};
    // With true the names are added to the list, with false they replace it. The return value
    // counts this call's finds, so "old" is not in the 2.
    EXPECT_EQ(ListFiles(dir.Folder() + "*.INI", list, true), 2);
    // Just the new names are sorted; the entry already there keeps its place in front.
    EXPECT_EQ(list, (TStringArray{"old", "A.ini", "b.ini"}));
    EXPECT_EQ(ListFiles(dir.Folder() + "*.*", list, false), 3);
    EXPECT_EQ(list, (TStringArray{"A.ini", "b.ini", "c.txt"}));
    // Replacing with no match must still empty the list, or names from the call before would pass
    // for results.
    EXPECT_EQ(ListFiles(dir.Folder() + "*.dat", list, false), 0);
    EXPECT_TRUE(list.empty());
    TStringArray folders;
    EXPECT_EQ(ListFolders(dir.Folder() + "*", folders, false), 1);
    EXPECT_EQ(folders[0], "folder.ini");
}

TEST(FileStamp, SizeAndLocalTime) {
    TempDir dir;
    std::string path = dir.Write("a.bin", "12345");
    int32_t size = 0;
    TTimeStamp stamp = 0;
    ASSERT_TRUE(GetFileStamp(path, size, stamp));
    EXPECT_EQ(size, 5);
    // The stamp 0 is the start of 2000, so a stamp that was left unset fails this bound.
    EXPECT_GT(stamp, EncodeTimeStamp(2020, 1, 1, 0, 0, 0, 0));
    // A folder has no stamp. The failed call overwrites the 5 and the time of the earlier success
    // with -1, so a caller cannot go on with old values; 0 would not do as a mark, being a real
    // time.
    EXPECT_FALSE(GetFileStamp(dir.Folder(), size, stamp));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(stamp, -1);
    EXPECT_FALSE(GetFileStamp(dir.Folder() + "none", size, stamp));
}

TEST(DirectIo, PositionedReadsWritesAndTexts) {
    TempDir dir;
    std::string path = dir.Folder() + "data.bin";
    // Nothing has written data.bin yet, so this open also creates it.
    TFileHandle h = OpenFileShared(path);
    ASSERT_NE(h, INVALID_FILE_HANDLE);
    ASSERT_NE(h, 0);
    // The file is built as: length 3 at offset 0, "abc" at 4, length 0 at 7, length 1000000 at 11,
    // and 13 bytes of lines from 15 to 27. An offset of -1 goes on where the previous call
    // stopped.
    int32_t len = 3;
    EXPECT_EQ(WriteFileAt(h, &len, 4, 0), 4);
    EXPECT_EQ(WriteFileAt(h, "abc", 3, -1), 3);
    int32_t zero = 0;
    EXPECT_EQ(WriteFileAt(h, &zero, 4, -1), 4);
    int32_t huge = 1000000;
    EXPECT_EQ(WriteFileAt(h, &huge, 4, -1), 4);
    EXPECT_EQ(WriteFileAt(h, "line one\r\nx\x01y", 13, -1), 13);
    std::string text;
    // With true the text follows a 4-byte length: 4 + 3 = 7 bytes are used, and the next read
    // starts at 7.
    EXPECT_EQ(ReadTextAt(h, text, true, 0), 7);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(ReadTextAt(h, text, true, -1), 4);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ReadTextAt(h, text, true, -1), 4); // length runs past the end: damaged, nothing allocated
    EXPECT_EQ(text, "");
    // With false the text is a line. The CR LF after "line one" is consumed but not returned, so
    // the next read starts at offset 25.
    ReadTextAt(h, text, false, 15);
    EXPECT_EQ(text, "line one");
    ReadTextAt(h, text, false, -1);
    // The control byte 01 is left out of the result, and the end of the file closes a line that
    // has no line feed.
    EXPECT_EQ(text, "xy");
    char buffer[8] = {};
    // Bytes 4 to 11: "abc", the four zero bytes of the empty length and one byte of the large
    // length.
    EXPECT_EQ(ReadFileAt(h, buffer, 8, 4), 8);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    CloseFileHandle(h);
}

// Also as root (CI runs as root): a file without write bits is read-only to the game.
TEST(DirectIo, ReadOnlyFilesOpenForReadingOnlyAndAreNotRewritten) {
    TempDir dir;
    std::string path = dir.Write("ro.ini", "x");
    // Root may open a file for writing whatever its mode, so the engine has to look at the write
    // bits itself instead of waiting for open to fail.
    chmod(path.c_str(), 0444);
    EXPECT_EQ(OpenFileShared(path), INVALID_FILE_HANDLE);
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    // A rename needs write permission on the folder, not on the file it replaces. It would succeed
    // here if the target's bits were not checked first.
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(dir.Read("ro.ini"), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

TEST(WholeFiles, AtomicWriteKeepsThePermissionBits) {
    TempDir dir;
    // The rename puts a new file in the old one's place, so the mode has to be carried over. 0664
    // shows that it is set outright: a common umask of 022 would cut it to 0644 at creation.
    for (mode_t mode : {0600, 0640, 0664}) {
        std::string path = dir.Write("Options.ini", "old");
        chmod(path.c_str(), mode);
        EXPECT_TRUE(WriteFileAtomic(path, "new"));
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    EXPECT_TRUE(WriteFileAtomic(dir.Folder() + "fresh.ini", "x"));
    struct stat st;
    ASSERT_EQ(stat((dir.Folder() + "fresh.ini").c_str(), &st), 0);
    // There is no old mode to carry over here, so a new file gets 0644. A temporary from mkstemp
    // would start at 0600.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(WholeFiles, AtomicWriteReplacesAndMissingReadCreatesNothing) {
    TempDir dir;
    std::string bytes;
    // A failed read leaves no empty file behind, unlike OpenFileShared, which creates what it does
    // not find.
    EXPECT_FALSE(ReadWholeFile(dir.Folder() + "missing.ini", bytes));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing.ini"));
    dir.Write("Options.ini", "old");
    // The target is matched without case before the write; otherwise OPTIONS.INI would become a
    // second file and the count below would be 2.
    EXPECT_TRUE(WriteFileAtomic(dir.Folder() + "OPTIONS.INI", "new"));
    EXPECT_EQ(dir.Read("Options.ini"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A write does not create missing folders; the caller makes them first with ForceDirectories.
    EXPECT_FALSE(WriteFileAtomic(dir.Folder() + "no\\such\\folder\\x.ini", "x"));
    EXPECT_TRUE(ForceDirectories(dir.Folder() + "User\\Saves\\"));
    EXPECT_TRUE(IsDirectory(dir.Folder() + "user\\saves\\"));
    EXPECT_TRUE(CopyFileTo(dir.Folder() + "options.ini", dir.Folder() + "user\\copy.ini"));
    EXPECT_EQ(dir.Read("User/copy.ini"), "new");
}

// A clean-up takes only what an interrupted write of this program left: a plain file of the program's
// own temporary name, one link, unlocked. A user's file of a like name, a hard link, a symbolic link, a
// folder and a file that a writer holds locked stay.
TEST(StaleTemporaries, OnlyUnlockedTemporariesOfThisProgramGo) {
    TempDir dir;
    // The one entry that meets every condition: the target's name, ".vt-tmp-", six letters or
    // digits, a plain file with one link and no lock.
    const std::string stale = dir.Write("old.sav.vt-tmp-Ab12Z9", "half");
    // Two of these lack the "vt-" and one has four characters at the end in place of six. The last
    // two are there for the links below to point at.
    const std::string kept[] = {dir.Write("notes.sav.tmp-Notes1", "mine"),
                                dir.Write("short.sav.vt-tmp-Ab12", "x"),
                                dir.Write("game.sav.tmp-Ab12Z9", "x"), dir.Write("kept.txt", "linked"),
                                dir.Write("target.txt", "pointed at")};
    ASSERT_EQ(link(kept[3].c_str(), (dir.Folder() + "linked.sav.vt-tmp-Qw12er").c_str()), 0);
    // The link must be judged as itself. Followed, it would lead to target.txt, a plain file with
    // a single link.
    ASSERT_EQ(symlink(kept[4].c_str(), (dir.Folder() + "sym.sav.vt-tmp-Zx34cv").c_str()), 0);
    std::filesystem::create_directory(dir.Path() / "dir.sav.vt-tmp-Fo1der");
    const std::string held = dir.Write("held.sav.vt-tmp-Lo3ked", "being written");
    const int fd = open(held.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file, so it also holds against another open in this same process.
    // An fcntl lock belongs to the process and would not stop the clean-up here.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTemporaries(dir.Folder()), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    for (const char* name : {"linked.sav.vt-tmp-Qw12er", "dir.sav.vt-tmp-Fo1der", "held.sav.vt-tmp-Lo3ked"})
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
    // exists() follows a link and would report on target.txt, so the link itself is asked for.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "sym.sav.vt-tmp-Zx34cv"));
    EXPECT_EQ(dir.Read("kept.txt"), "linked");

    // Its writer gone, the held file is stale.
    close(fd);
    // Closing the descriptor released the lock, as the end of a writer's process does. The count
    // of 1 shows that the other entries are still passed over.
    EXPECT_EQ(RemoveStaleTemporaries(dir.Folder()), 1);
    EXPECT_FALSE(std::filesystem::exists(held));
}

// The hook below captures nothing and hands its findings to the test through these variables.
std::string heldTemporary;
// Starts at -1 so that a hook which did not run is not taken for a clean-up that removed 0 files.
int cleanedWhileHeld = -1;
bool heldTemporaryStayed = false;

// A clean-up that runs while a write of this process is under way leaves that write's file.
TEST(StaleTemporaries, AWriteUnderWayIsLeftAlone) {
    TempDir dir;
    // Called from inside WriteFileAtomic while the temporary exists under its own name, the moment
    // at which a clean-up could take it.
    AtomicWriteBeforeRename = [](std::string_view temporary) {
        heldTemporary = std::string(temporary);
        cleanedWhileHeld = RemoveStaleTemporaries(ExtractFolderPart(heldTemporary));
        heldTemporaryStayed = std::filesystem::exists(heldTemporary);
    };
    const bool written = WriteFileAtomic(dir.Folder() + "slot.sav", "whole save");
    // Taken off before the checks, so that writes in later tests do not run it.
    AtomicWriteBeforeRename = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(cleanedWhileHeld, 0);
    EXPECT_TRUE(heldTemporaryStayed);
    // rfind with position 0 tests whether the name starts with this text.
    EXPECT_EQ(ExtractNamePart(heldTemporary).rfind("slot.sav.vt-tmp-", 0), 0u) << heldTemporary;
    EXPECT_EQ(dir.Read("slot.sav"), "whole save");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Two dots in a row are refused even inside a name, as in "a..b", and so is the colon of a drive.
// Single dots and blanks are fine.
TEST(SafeNames, RejectPathsInNames) {
    for (const char* bad : {"", "..", "a\\b", "a/b", "..\\x", "C:x", "a..b", "/abs"})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    for (const char* good : {"Save 1", "hero.sav", "Ivan the Bold"})
        EXPECT_TRUE(IsSafeFileName(good)) << good;
}

} // namespace
