/*
 * Checks how update archives are unpacked into the game folder, and how the launcher's
 * subscription run feeds them from a service. The archive tests write real archives with TDatFile,
 * damage some of them byte by byte, and compare the files in the game folder afterwards. The run
 * tests replace the service with one in memory, whose items carry such archives as bytes; the
 * launcher asks for their times, polls the downloads, copies the data and unpacks it. The service
 * records the calls and the memo on the way, because the run puts the memo back before it returns.
 */
#include "tests/launcher/launcher_fixture.h"

#include "engine/data_container.h"
#include "launcher/update_archive.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// An update archive of the given files (name -> bytes).
std::string WriteArchive(const TempDir& dir, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         uint8_t mode = ClosePackedLevel1) {
    const std::string path = dir.Folder() + name;
    TDatFile archive;
    archive.Init();
    // Each file becomes one record as long as its bytes, so RecordCount is 1 and RecordSize is the
    // file size. The damage cases below build on this.
    for (const auto& [entry, bytes] : files)
        archive.WriteRecords(entry, bytes.data(), 1, static_cast<int32_t>(bytes.size()));
    // EXPECT instead of ASSERT, because a gtest ASSERT cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(archive.Close(mode, path));
    return path;
}

// Overwrites a 32-bit field of the directory entry at that position (offsets of TDatEntry).
void PatchEntry(std::string& bytes, size_t entry, size_t offset, uint32_t value) {
    // The directory begins right behind the header, so entry 1 starts at sizeof(TDatHeader) +
    // sizeof(TDatEntry). memcpy works at any alignment; the caller must keep the field inside the
    // bytes.
    std::memcpy(bytes.data() + sizeof(TDatHeader) + entry * sizeof(TDatEntry) + offset, &value, 4);
}

class UpdateArchive : public testing::Test {
protected:
    void SetUp() override {
        // The game folder lies inside a folder of the test's own, so that nothing else writes beside it.
        std::filesystem::create_directories(Outer.Path() / "game");
        // UnpackDatArchive takes no target folder, so GamePath has to point here before a test
        // unpacks anything.
        GamePath = GameFolder();
    }
    std::string GameFolder() const { return (Outer.Path() / "game").string() + "/"; }
    std::string ReadGame(const std::string& relative) const { return Outer.Read("game/" + relative); }
    void TearDown() override { ResetSupportFolders(); }
    TempDir Outer;
    TempDir Downloads;
};

TEST_F(UpdateArchive, EntriesBecomeFilesUnderTheGameFolder) {
    Outer.Write("game/Data/Old.txt", "a much longer old file");
    // Backslashes in an entry name separate folders, and Maps, which does not exist yet, has to be
    // made. Writing "short" over a longer file shows that no old tail remains.
    const std::string path = WriteArchive(Downloads, "update.dat",
                                          {{"Data\\Maps\\north.map", "NORTH"}, {"Data\\Old.txt", "short"}});
    ASSERT_TRUE(UnpackDatArchive(path, false));
    EXPECT_EQ(ReadGame("Data/Maps/north.map"), "NORTH");
    EXPECT_EQ(ReadGame("Data/Old.txt"), "short");
    EXPECT_TRUE(IsFilePresent(path));
    // The second argument asks for the archive to be deleted after success. The first call keeps
    // it, so the same archive can be unpacked again over the files just written.
    ASSERT_TRUE(UnpackDatArchive(path, true));
    EXPECT_FALSE(IsFilePresent(path));
}

TEST_F(UpdateArchive, NamesThatLeaveTheGameFolderAreRefused) {
    // These names climb, start at a root, name a drive, or hold an empty part or a single dot.
    // "Data\\..\\..\\x" begins inside the folder, but one step down and two up end beside it.
    for (const char* name : {"..\\x", "Data\\..\\..\\x", "\\x", "/x", "C:\\x", "c:x", "Data\\\\x", ".\\x"}) {
        EXPECT_FALSE(IsSafeArchiveEntryName(name)) << name;
        // The bad entry comes first, so Good.txt shows that a refusal skips one entry and goes on.
        // The result is still false, and the archive stays although its deletion was asked for.
        const std::string path = WriteArchive(Downloads, "bad.dat", {{name, "bad"}, {"Good.txt", "good"}});
        EXPECT_FALSE(UnpackDatArchive(path, true)) << name;
        EXPECT_EQ(ReadGame("Good.txt"), "good");
        EXPECT_TRUE(IsFilePresent(path));
    }
    // From Outer/game, the name "..\\x" would land exactly here.
    EXPECT_FALSE(std::filesystem::exists(Outer.Path() / "x"));
    // Two dots within a longer part are an ordinary name; they climb only when they are the whole
    // part.
    EXPECT_TRUE(IsSafeArchiveEntryName("Data\\x..y\\z.txt"));
}

TEST_F(UpdateArchive, MissingOrDamagedArchivesGiveFalse) {
    EXPECT_FALSE(UnpackDatArchive(Downloads.Folder() + "none.dat", false));
    const std::string damaged = Downloads.Write("damaged.dat", "GBDF but nothing else");
    EXPECT_FALSE(UnpackDatArchive(damaged, false));
}

// Sizes from a damaged directory: nothing is allocated for them, the game file of the entry's name keeps
// its old bytes, the unpacking says false, and the archive is not deleted. The entry before is written.
TEST_F(UpdateArchive, DamagedEntrySizesLeaveTheGameFileWholeAndGiveFalse) {
    const std::string content = "the new text of the file";
    // Each case changes entry 1, Data/Old.txt. Its content has 24 bytes, so a RecordSize of 25 is
    // one too many, and 0x80000000 would turn negative in a signed 32-bit size. The last case
    // writes the 1 that RecordCount already holds, so the cut alone does the damage.
    const struct {
        const char* name;
        uint8_t mode;
        size_t offset;  // in the second entry
        uint32_t value; // written there
        bool cut;       // the archive also loses its last bytes
    } cases[] = {
        {"size of 2^31", ClosePackedLevel1, offsetof(TDatEntry, RecordSize), 0x80000000u, false},
        {"size of 2^32 - 1", ClosePlain, offsetof(TDatEntry, RecordSize), 0xFFFFFFFFu, false},
        {"size past the archive, plain", ClosePlain, offsetof(TDatEntry, RecordSize), 1u << 30, false},
        {"size past the archive, packed", ClosePackedLevel1, offsetof(TDatEntry, RecordSize), 1u << 30,
         false},
        {"one byte more than the data", ClosePackedLevel1, offsetof(TDatEntry, RecordSize), 25, false},
        {"stored bytes past the archive", ClosePlain, offsetof(TDatEntry, StoredSize), 1u << 20, false},
        {"data offset past the archive", ClosePlain, offsetof(TDatEntry, DataOffset), 1u << 20, false},
        {"two records", ClosePlain, offsetof(TDatEntry, RecordCount), 2, false},
        {"archive cut short", ClosePlain, offsetof(TDatEntry, RecordCount), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outer.Write("game/Data/Old.txt", "old bytes");
        // A First.txt left by the case before would otherwise pass for one written by this
        // unpacking.
        std::filesystem::remove(Outer.Path() / "game/First.txt");
        std::string bytes;
        ReadWholeFile(WriteArchive(Downloads, "update.dat",
                                   {{"First.txt", "first"}, {"Data\\Old.txt", content}}, c.mode),
                      bytes);
        PatchEntry(bytes, 1, c.offset, c.value);
        if (c.cut)
            bytes.resize(bytes.size() - 3);
        const std::string path = Downloads.Write("damaged.dat", bytes);
        EXPECT_FALSE(UnpackDatArchive(path, true));
        // Opening the game file for writing would already empty it, so the entry's data has to be
        // known as complete before the old file is touched.
        EXPECT_EQ(ReadGame("Data/Old.txt"), "old bytes");
        EXPECT_EQ(ReadGame("First.txt"), "first");
        EXPECT_TRUE(IsFilePresent(path));
    }
    // The same archive undamaged, stored both ways, unpacks.
    for (uint8_t mode : {ClosePlain, ClosePackedLevel1}) {
        // This ties the failures above to the changed bytes: the same two files unpack in both
        // modes when nothing is patched.
        const std::string path =
            WriteArchive(Downloads, "good.dat", {{"First.txt", "first"}, {"Data\\Old.txt", content}}, mode);
        EXPECT_TRUE(UnpackDatArchive(path, false));
        EXPECT_EQ(ReadGame("Data/Old.txt"), content);
    }
}

TEST_F(UpdateArchive, AnEmptyEntryWritesAnEmptyFile) {
    Outer.Write("game/Empty.txt", "old bytes");
    // A size of 0 is valid and must empty the old file, not skip it. The entry behind it shows
    // that reading goes on at the right place.
    const std::string path = WriteArchive(Downloads, "update.dat", {{"Empty.txt", ""}, {"Other.txt", "x"}});
    EXPECT_TRUE(UnpackDatArchive(path, false));
    EXPECT_EQ(ReadGame("Empty.txt"), "");
    EXPECT_EQ(ReadGame("Other.txt"), "x");
}

// A subscription service of items kept in memory; each download completes after a number of polls.
class FakeService : public TSubscriptionService {
public:
    // Tests fill the fields in braces, so their order matters. An item given with four values
    // keeps Polls = 2 and Polled = 0.
    struct Item {
        std::string Name;
        std::string Title;
        uint32_t Time;
        std::string Bytes;
        int32_t Polls = 2; // -1: never completes
        int32_t Polled = 0;
    };
    bool Starts = true;
    std::vector<Item> Items;
    std::vector<std::string> Calls;
    // The dialog whose memo the service looks at whenever it is asked for the number of items (before
    // each item and after the last one).
    const TLauncher* Dialog = nullptr;
    std::vector<std::u16string> MemoSeen;

    bool Start() override {
        Calls.push_back("Start");
        return Starts;
    }
    void Shutdown() override { Calls.push_back("Shutdown"); }
    int32_t ItemCount() override {
        if (Dialog != nullptr) {
            // Each look replaces the one before, so after the run MemoSeen holds the memo as it
            // was behind the last item.
            MemoSeen.clear();
            for (int32_t i = 0; i < Dialog->Memo->LineCount(); ++i)
                MemoSeen.push_back(Dialog->Memo->Line(i));
        }
        return static_cast<int32_t>(Items.size());
    }
    std::string ItemName(int32_t i) override { return Items[static_cast<size_t>(i)].Name; }
    std::string ItemTitle(int32_t i) override { return Items[static_cast<size_t>(i)].Title; }
    uint32_t ItemSize(int32_t i) override {
        return static_cast<uint32_t>(Items[static_cast<size_t>(i)].Bytes.size());
    }
    uint32_t ItemTime(int32_t i) override { return Items[static_cast<size_t>(i)].Time; }
    // Starting only leaves a record; the state of a download comes from DownloadProgress alone.
    void StartDownload(int32_t i) override {
        Calls.push_back("Download " + Items[static_cast<size_t>(i)].Name);
    }
    int32_t DownloadProgress(int32_t i) override {
        Item& item = Items[static_cast<size_t>(i)];
        if (item.Polls < 0)
            return 50;
        // Polled counts the calls: with Polls = 2 the answers are 50, 50 and 100, so a caller that
        // sleeps after each unfinished answer sleeps twice.
        return item.Polled++ < item.Polls ? 50 : 100;
    }
    // The buffer belongs to the caller and must have room for ItemSize(i) bytes.
    void CopyData(int32_t i, void* buffer) override {
        const std::string& bytes = Items[static_cast<size_t>(i)].Bytes;
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer));
    }
};

std::string ArchiveBytes(const TempDir& dir, const std::string& entry, const std::string& content) {
    // Going through the real writer gives the service bytes that the unpacker can read. The file
    // name is the same for each call, so the bytes are loaded at once.
    const std::string path = WriteArchive(dir, "built.dat", {{entry, content}});
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

using UpdateRun = LauncherFixture;

TEST_F(UpdateRun, NewerItemsAreDownloadedAndUnpackedOthersOnlyListed) {
    WriteFolder();
    TempDir downloads;
    setenv("TMP", downloads.Path().c_str(), 1);
    // The stored time equals that of the item "same", and an equal time is not newer. "fresh" has
    // no section here and still counts as newer.
    Folder.Write("Subscribes.Ini", "[same]\r\nUpdateTime=4000000000\r\n");
    FakeService service;
    // The large times exceed 2147483647, the signed 32-bit maximum, so they have to be compared
    // and stored as unsigned. The other items cover an empty name, a download that never completes
    // and a name that climbs out of the folder.
    service.Items = {
        {"fresh", "Fresh maps", 4000000001u, ArchiveBytes(downloads, "Maps\\fresh.map", "FRESH")},
        {"", "Nameless", 5, ""},
        {"same", "Same time", 4000000000u, ArchiveBytes(downloads, "Maps\\same.map", "SAME")},
        {"stuck", "Never ends", 7, ArchiveBytes(downloads, "Maps\\stuck.map", "STUCK"), -1},
        {"../evil", "Climbing", 9, ArchiveBytes(downloads, "evil.map", "EVIL")}};
    TLauncher& launcher = Start();
    launcher.SubscriptionService = &service;
    service.Dialog = &launcher;
    // Sleeps are counted as a difference from here, so that those made earlier do not enter the
    // sums below.
    const win32::TSleepTally before = win32::SleepTally();
    EXPECT_TRUE(launcher.UpdateSubscriptions());
    const win32::TSleepTally after = win32::SleepTally();
    unsetenv("TMP");

    // Every named item is listed, downloaded or not: the memo after the last item.
    EXPECT_EQ(service.MemoSeen,
              (std::vector<std::u16string>{u"Update start", u"Updating Fresh maps", u"Updating Same time",
                                           u"Updating Never ends", u"Updating Climbing"}));

    EXPECT_EQ(Folder.Read("Maps/fresh.map"), "FRESH");
    EXPECT_FALSE(IsFilePresent(Folder.Folder() + "Maps/same.map"));
    EXPECT_FALSE(IsFilePresent(Folder.Folder() + "Maps/stuck.map"));
    EXPECT_FALSE(IsFilePresent(Folder.Folder() + "evil.map"));
    // "../evil" was listed in the memo, yet it is dropped before StartDownload, and "same" needs
    // no download either.
    EXPECT_EQ(service.Calls, (std::vector<std::string>{"Start", "Download fresh", "Download stuck"}));
    const std::string subscriptions = Folder.Read("Subscribes.Ini");
    EXPECT_NE(subscriptions.find("[fresh]\r\nUpdateTime=4000000001"), std::string::npos) << subscriptions;
    // An item that ran into the time limit leaves no time behind, so the file does not claim that
    // it is up to date.
    EXPECT_EQ(subscriptions.find("UpdateTime=7"), std::string::npos) << subscriptions;
    // The download polls every 100 ms: twice for the fresh item, up to the time limit for the stuck one;
    // the run ends with a wait of half a second.
    EXPECT_EQ(after.Count - before.Count, TLauncher::DownloadTimeLimit / 100 + 2 + 1);
    EXPECT_EQ(after.Milliseconds - before.Milliseconds, TLauncher::DownloadTimeLimit + 200 + 500);
    // The memo is back as it was (empty and hidden), the buttons as they were.
    EXPECT_EQ(launcher.Memo->LineCount(), 0);
    EXPECT_FALSE(launcher.GroupBoxMessage->Visible());
    EXPECT_TRUE(launcher.bbRun->Enabled());
    EXPECT_TRUE(launcher.ServiceStarted);
    // The run leaves the service started and Exit shuts it down, so the service object must live
    // until this click.
    launcher.bbExit->Click();
    EXPECT_EQ(service.Calls.back(), "Shutdown");
}

TEST_F(UpdateRun, WithoutAServiceTheRunEndsWithoutChanges) {
    WriteFolder();
    // The narrow desktop gives the launcher a message and a disabled editor button beforehand. A
    // run that ends early must leave both as they are, with the busy cursor off and no
    // Subscribes.Ini made.
    SetScreen(1000, 1080);
    TLauncher& launcher = Start();
    EXPECT_FALSE(launcher.bbUpdate->Enabled());
    EXPECT_FALSE(launcher.GroupBoxSubscribes->Visible());
    EXPECT_FALSE(launcher.UpdateSubscriptions());
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"Width 1000"});
    EXPECT_TRUE(launcher.GroupBoxMessage->Visible());
    EXPECT_FALSE(launcher.bbEditor->Enabled());
    EXPECT_FALSE(vcl::Application::BusyCursor());
    EXPECT_FALSE(IsFilePresent(Folder.Folder() + "Subscribes.Ini"));
}

} // namespace
