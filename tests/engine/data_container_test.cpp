/*
 * Checks the container that stores named entries of records in one file, from its exact bytes to
 * its handling of damaged input. A typical test writes entries through one TDatFile, calls Close
 * with a mode and a path, then opens the file with a second TDatFile and reads back. The file is a
 * 15-byte header, a directory of 85 bytes per entry, then the data of the entries as blocks with a
 * 4-byte length before each. Entries carry a byte cursor that reads and writes share and move, so
 * the order of calls within a test matters.
 */
#include "engine/bzip2_stream.h"
#include "engine/data_container.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// The tests pass the record size as the literal 24, so the structure must have no padding; the
// assertion below holds it to that.
struct Record24 {
    int32_t Id;
    char Tag[20];
};
static_assert(sizeof(Record24) == 24);

std::vector<Record24> Records(int32_t first, int32_t count) {
    // The vector starts zeroed, so the tag bytes behind the text are the same on each run.
    std::vector<Record24> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out[static_cast<size_t>(i)].Id = first + i;
        std::snprintf(out[static_cast<size_t>(i)].Tag, sizeof(Record24::Tag), "rec-%d", first + i);
    }
    return out;
}

// Gives repeatable bytes from a seed, relying on the wrap-around of unsigned arithmetic. The
// values stay within 0 to 6, so the data compresses well without being constant, and a filler such
// as 'x' cannot be mistaken for it.
std::string Bytes(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<char>((seed >> 24) % 7);
    }
    return s;
}

// Copies the bytes out instead of casting the pointer, as the string's data need not be aligned
// for the structure. The file must hold at least a whole header.
TDatHeader HeaderOf(const std::string& file) {
    TDatHeader h;
    std::memcpy(&h, file.data(), sizeof(h));
    return h;
}

// Assumes that the directory follows the header directly, and that the index is below the entry
// count; neither is checked here.
TDatEntry EntryOf(const std::string& file, size_t index) {
    TDatEntry e;
    std::memcpy(&e, file.data() + sizeof(TDatHeader) + index * sizeof(TDatEntry), sizeof(e));
    return e;
}

// Lengths of the blocks of one entry, walking the stored layout.
std::vector<uint32_t> BlockLengths(const std::string& file, const TDatEntry& e) {
    std::vector<uint32_t> lengths;
    size_t pos = e.DataOffset, end = e.DataOffset + e.StoredSize;
    // A step needs room for a 4-byte length. A plain entry of 1025 bytes in 1 KB blocks has the
    // lengths 1024 and 1, so the walk covers 4 + 1024 + 4 + 1 = 1033 bytes.
    while (pos + 4 <= end) {
        lengths.push_back(LoadU32(reinterpret_cast<const uint8_t*>(file.data()) + pos));
        pos += 4 + lengths.back();
    }
    // The walk must end exactly at the stored size; a length that is too large or stray bytes at
    // the end would miss it.
    EXPECT_EQ(pos, end);
    return lengths;
}

TEST(DataContainer, RoundTripsEntriesAtEveryLevelAndBlockSize) {
    struct Case {
        uint8_t mode;
        int32_t blockKB;
    } cases[] = {{0x40, 0}, {0x41, 0}, {0x49, 0}, {0x40, 1}, {0x41, 1}, {0x30, 2}};
    // The sizes lie on the block edges: empty, a single byte, exactly one and two blocks of 1 KB,
    // and 5000 = 4 x 1024 + 904 with a partial last block.
    const std::string sizes[] = {Bytes(0, 1), Bytes(1, 2), Bytes(1024, 3), Bytes(2048, 4), Bytes(5000, 5)};
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.Folder() + "save.sav";
        TDatFile out;
        out.Init();
        out.BlockSize = c.blockKB;
        for (size_t i = 0; i < std::size(sizes); ++i)
            out.WriteRecords("Entry" + std::to_string(i), sizes[i].data(),
                             static_cast<int32_t>(sizes[i].size()), 1);
        ASSERT_TRUE(out.Close(c.mode, path));
        out.Done();

        std::string file = dir.Read("save.sav");
        // The directory starts right behind the header, and with five entries the first data
        // begins at 15 + 85 x 5 = 440.
        EXPECT_EQ(uint32_t{HeaderOf(file).DirectoryOffset}, 15u);
        EXPECT_EQ(uint32_t{HeaderOf(file).EntryCount}, std::size(sizes));
        EXPECT_EQ(uint32_t{EntryOf(file, 0).DataOffset}, 15u + 85u * std::size(sizes));

        TDatFile in;
        in.Init();
        ASSERT_TRUE(in.Open(path)) << int(c.mode) << "/" << c.blockKB;
        // Read in reverse so that lazy loading does not depend on order.
        for (size_t i = std::size(sizes); i-- > 0;) {
            // The filler does not occur in the source data, so bytes that the read leaves out show
            // up in the comparison.
            std::string got(sizes[i].size(), 'x');
            EXPECT_EQ(in.ReadRecords("Entry" + std::to_string(i), got.data(), 0,
                                     static_cast<int32_t>(got.size()), 1),
                      static_cast<int32_t>(got.size()));
            EXPECT_EQ(got, sizes[i]) << "mode " << int(c.mode) << " block " << c.blockKB << " entry " << i;
        }
        in.Done();
    }
}

TEST(DataContainer, PlainContainerIsWrittenByteForByte) {
    TempDir dir;
    TDatFile f;
    f.Init();
    f.WriteRecords("AB", "xyz", 3, 1);
    f.WriteLine("C", "q");
    ASSERT_TRUE(f.Close(ClosePlain, dir.Folder() + "exact.dat"));
    // Builds a directory entry by hand: the name's length, the name padded with zeros to 64 bytes,
    // then five 32-bit numbers, 1 + 64 + 20 = 85 bytes in all.
    auto entry = [](std::string name, uint32_t offset, uint32_t stored, uint32_t size, uint32_t count,
                    uint32_t cursor) {
        std::string e(1, static_cast<char>(name.size()));
        e += name + std::string(64 - name.size(), '\0');
        for (uint32_t v : {offset, stored, size, count, cursor})
            AppendU32(e, v);
        return e;
    };
    // The lengths are passed explicitly because the literals contain zero bytes, at which a string
    // built from the pointer alone would end.
    std::string expected("GBDF\0\0\0\x0F\0\0\0\x02\0\0\0", 15);
    // Data starts at 15 + 2 x 85 = 185 and takes 4 + 3 = 7 bytes, so the next entry lies at 192.
    // Three records of one byte and one line of three bytes both leave the cursor at 3, which
    // shows that it counts bytes, not records.
    expected += entry("AB", 185, 7, 1, 3, 3);
    expected += entry("C", 192, 7, 3, 1, 3);
    expected += std::string("\x03\0\0\0xyz", 7);
    expected += std::string("\x03\0\0\0q\r\n", 7);
    EXPECT_EQ(dir.Read("exact.dat"), expected);
}

TEST(DataContainer, EntriesAreCutIntoBlocks) {
    struct Case {
        size_t size;
        // A size that fills several blocks exactly gets one block more, so 2048 bytes give three,
        // yet 1024 bytes give one. An empty entry still has a block.
        size_t blocks;
    } cases[] = {{1024, 1}, {1025, 2}, {2048, 3}, {0, 1}};
    for (const auto& c : cases) {
        TempDir dir;
        TDatFile out;
        out.Init();
        out.BlockSize = 1;
        std::string bytes = Bytes(c.size, 9);
        out.WriteRecords("E", bytes.data(), static_cast<int32_t>(bytes.size()), 1);
        ASSERT_TRUE(out.Close(0x40, dir.Folder() + "b.dat"));
        std::string file = dir.Read("b.dat");
        EXPECT_EQ(BlockLengths(file, EntryOf(file, 0)).size(), c.blocks) << c.size;
    }
}

TEST(DataContainer, AppendsAccumulateRecords) {
    TempDir dir;
    std::string path = dir.Folder() + "a.dat";
    TDatFile out;
    out.Init();
    auto first = Records(1, 5), second = Records(6, 3);
    // The first write leaves the cursor at the end, so the second continues there and both land in
    // a single directory entry.
    out.WriteRecords("Armies", first.data(), 5, 24);
    out.WriteRecords("Armies", second.data(), 3, 24);
    ASSERT_EQ(out.Directory.size(), 1u);
    ASSERT_TRUE(out.Close(0x30, path));

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    ASSERT_TRUE(in.SelectEntry("Armies"));
    EXPECT_EQ(uint32_t{in.Directory[0].RecordCount}, 8u);
    EXPECT_EQ(uint32_t{in.Directory[0].RecordSize}, 24u);
    std::vector<Record24> got(8);
    // Index 0 reads from the cursor: two reads give consecutive records.
    EXPECT_EQ(in.ReadRecords("Armies", got.data(), 0, 4, 24), 4);
    EXPECT_EQ(in.ReadRecords("Armies", got.data() + 4, 0, 4, 24), 4);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)].Id, i + 1);
        EXPECT_STREQ(got[static_cast<size_t>(i)].Tag, ("rec-" + std::to_string(i + 1)).c_str());
    }
    Record24 one{};
    // An index other than 0 counts records from zero, so 6 fetches the seventh. The read also
    // moves the cursor behind that record, which is why the next one finds a single record left.
    EXPECT_EQ(in.ReadRecords("Armies", &one, 6, 1, 24), 1);
    EXPECT_EQ(one.Id, 7);
    EXPECT_EQ(in.ReadRecords("Armies", got.data(), 0, 2, 24), 1); // only record 8 is left
}

TEST(DataContainer, AnEntryOfRecordsWithoutBytesHoldsNoRecord) {
    TempDir dir;
    std::string path = dir.Folder() + "z.dat";
    TDatFile out;
    out.Init();
    // With a record size of 0 there is nothing to fetch from the null pointer, whatever the count
    // says.
    out.WriteRecords("Bag", nullptr, 1000000, 0);
    ASSERT_TRUE(out.Close(0x30, path));

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    int32_t value = 7;
    // Asks for a million records with room for one: the result must follow the stored bytes, not
    // the stored count, or the copy would run past the variable.
    EXPECT_EQ(in.ReadRecords("Bag", &value, 0, 1000000, 4), 0);
    EXPECT_EQ(value, 7);
}

TEST(DataContainer, RecordsAreCopiedAtTheCallersSize) {
    TempDir dir;
    std::string path = dir.Folder() + "r.dat";
    TDatFile out;
    out.Init();
    const uint8_t wide[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    out.WriteRecords("Wide", wide, 2, 8);
    out.WriteRecords("Narrow", wide, 4, 4);
    ASSERT_TRUE(out.Close(0x31, path));

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    // A larger stored record is cut to the caller's size.
    uint8_t small[2][4];
    std::memset(small, 0xEE, sizeof(small));
    // The source advances by the stored 8 bytes and the destination by the caller's 4, so the
    // second row begins with 11 and not with 5.
    EXPECT_EQ(in.ReadRecords("Wide", small, 0, 2, 4), 2);
    const uint8_t cut[2][4] = {{1, 2, 3, 4}, {11, 12, 13, 14}};
    EXPECT_EQ(std::memcmp(small, cut, sizeof(cut)), 0);
    // Bytes beyond a shorter stored record keep their value.
    uint8_t big[2][8];
    std::memset(big, 0xEE, sizeof(big));
    // Index 1 starts at the second stored record, 5 to 8. The destination advances by 8, and the
    // 0xEE marks show which bytes the copy left alone.
    EXPECT_EQ(in.ReadRecords("Narrow", big, 1, 2, 8), 2);
    const uint8_t kept[2][8] = {{5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE},
                                {11, 12, 13, 14, 0xEE, 0xEE, 0xEE, 0xEE}};
    EXPECT_EQ(std::memcmp(big, kept, sizeof(kept)), 0);
    // A missing entry leaves the destination untouched.
    EXPECT_EQ(in.ReadRecords("Missing", big, 0, 2, 8), 0);
    EXPECT_EQ(std::memcmp(big, kept, sizeof(kept)), 0);
    EXPECT_TRUE(in.ReadLine("Missing").empty());
}

TEST(DataContainer, LinesStringsAndWideTextsRoundTrip) {
    TempDir dir;
    std::string path = dir.Folder() + "t.dat";
    TDatFile out;
    out.Init();
    out.WriteLine("Folder", "abc");
    out.WriteLine("Folder", "de");
    out.WriteWide("Title", u"Жук");
    out.WriteWide("Title", u"");
    const char strings[] = "one\0two";
    // The size includes the literal's own end, so both strings are closed by a zero: 3 + 1 + 3 + 1
    // = 8 bytes.
    out.WriteRecords("Names", strings, sizeof(strings), 1);
    out.WriteRecords("Raw", "a\rb\r\nc\nd\r", 9, 1);
    ASSERT_TRUE(out.Close(0x30, path));

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    ASSERT_TRUE(in.SelectEntry("Folder"));
    // A further line makes the one record longer instead of adding a record: "abc" and "de" with
    // their line ends take 5 + 4 = 9 bytes. The wide entry holds a 4-byte length and 6 bytes of
    // text, then the bare length of the empty text.
    EXPECT_EQ(uint32_t{in.Directory[0].RecordSize}, 9u);
    EXPECT_EQ(uint32_t{in.Directory[0].RecordCount}, 1u);
    EXPECT_EQ(uint32_t{in.Directory[1].RecordSize}, 10u + 4u);
    EXPECT_EQ(in.ReadLine("Folder"), "abc");
    EXPECT_EQ(in.ReadLine("Folder"), "de");
    // Reading past the last line gives an empty text, just as an empty line would.
    EXPECT_EQ(in.ReadLine("Folder"), "");
    EXPECT_EQ(in.ReadWide("Title"), u"Жук");
    EXPECT_EQ(in.ReadWide("Title"), u"");
    EXPECT_EQ(in.ReadString("Names"), "one");
    EXPECT_EQ(in.ReadString("Names"), "two");
    EXPECT_EQ(in.ReadString("Names"), "");
    // Only a line feed right after a carriage return is taken with it; a lone line feed is dropped.
    EXPECT_EQ(in.ReadLine("Raw"), "a");
    EXPECT_EQ(in.ReadLine("Raw"), "b");
    EXPECT_EQ(in.ReadLine("Raw"), "cd");
    EXPECT_EQ(in.ReadLine("Raw"), "");
}

TEST(DataContainer, WideTextStoresByteLength) {
    TDatFile f;
    f.Init();
    f.WriteWide("W", u"abc");
    TempDir dir;
    ASSERT_TRUE(f.Close(0x40, dir.Folder() + "w.dat"));
    std::string file = dir.Read("w.dat");
    TDatEntry e = EntryOf(file, 0);
    // Four bytes of length and three characters of two bytes each.
    EXPECT_EQ(uint32_t{e.RecordSize}, 10u);
    // One plain block: its length, then the text's length 6 and its 6 bytes.
    EXPECT_EQ(file.substr(e.DataOffset, 14), std::string("\x0A\0\0\0\x06\0\0\0a\0b\0c\0", 14));
}

TEST(DataContainer, LongNamesAreCutTo64) {
    TempDir dir;
    std::string path = dir.Folder() + "n.dat";
    std::string longName(70, 'N');
    TDatFile out;
    out.Init();
    int32_t v = 42;
    out.WriteRecords(longName, &v, 1, 4);
    ASSERT_TRUE(out.Close(0x30, path));
    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    // The lookup does not shorten the name it is given, so the 70 characters find nothing while
    // the first 64 do.
    EXPECT_FALSE(in.SelectEntry(longName));
    int32_t got = 0;
    EXPECT_EQ(in.ReadRecords(longName.substr(0, 64), &got, 0, 1, 4), 1);
    EXPECT_EQ(got, 42);
}

// Returns the bytes of a small uncompressed container, 15 + 85 + 4 + 300 = 404 of them. The fixed
// seed makes repeated calls give the same bytes, which lets a test compare a file with a fresh
// call.
std::string SmallContainer() {
    TempDir dir;
    TDatFile f;
    f.Init();
    std::string bytes = Bytes(300, 4);
    f.WriteRecords("E", bytes.data(), 300, 1);
    f.Close(0x40, dir.Folder() + "s.dat");
    return dir.Read("s.dat");
}

TEST(DataContainer, RefusesBrokenHeadersAndDirectories) {
    std::string good = SmallContainer();
    ASSERT_GT(good.size(), 101u);
    // Consistent in itself: one entry, a directory that ends at 15 + 85 = 100, and a data offset
    // equal to the file's length. There is no byte of data behind it.
    std::string hundred(100, '\0');
    std::memcpy(hundred.data(), "GBDF", 4);
    hundred[7] = 15;
    hundred[11] = 1;
    hundred[15 + 65] = 100; // data offset 100
    std::string badMagic = good;
    badMagic[3] = 'X';
    std::string dirPastEnd = good;
    // Fifty entries would need 15 + 50 x 85 = 4265 bytes, far more than the file has.
    dirPastEnd[11] = 50;
    std::string hugeCount = good;
    // Sets the highest byte of the count, which makes it 1,073,741,825. Times 85 this no longer
    // fits 32 bits, so the bounds check must not wrap.
    hugeCount[14] = '\x40';
    std::string zeroOffset = good;
    std::memset(zeroOffset.data() + 15 + 65, 0, 4);
    TDatFile empty;
    empty.Init();
    TempDir dir;
    // A container without entries can be written, as a bare header, but is refused on opening.
    ASSERT_TRUE(empty.Close(0x30, dir.Folder() + "empty.dat"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"100 bytes", hundred},          {"no entries (15 bytes)", dir.Read("empty.dat")},
        {"wrong magic", badMagic},       {"directory past the end", dirPastEnd},
        {"huge entry count", hugeCount}, {"data offset 0", zeroOffset},
    };
    for (const auto& c : cases) {
        TDatFile f;
        f.Init();
        EXPECT_FALSE(f.Open(dir.Write("c.dat", c.bytes))) << c.name;
    }
    TDatFile f;
    f.Init();
    EXPECT_FALSE(f.Open(dir.Folder() + "absent.dat"));
    EXPECT_FALSE(IsFilePresent(dir.Folder() + "absent.dat"));
    // The unchanged bytes open, so the refusals above come from the edits.
    EXPECT_TRUE(f.Open(dir.Write("good.dat", good)));
}

TEST(DataContainer, DamagedEntriesLoadTheirSoundBlocks) {
    TempDir dir;
    TDatFile out;
    out.Init();
    out.BlockSize = 1;
    std::string bytes = Bytes(2500, 6); // blocks of 1024, 1024, 452
    out.WriteRecords("E", bytes.data(), 250, 10);
    ASSERT_TRUE(out.Close(0x41, dir.Folder() + "d.dat"));
    std::string file = dir.Read("d.dat");
    TDatEntry e = EntryOf(file, 0);
    std::vector<uint32_t> lengths = BlockLengths(file, e);
    ASSERT_EQ(lengths.size(), 3u);
    // Position of the second block's length field, behind the first block's length and data.
    size_t second = e.DataOffset + 4 + lengths[0];

    // Overwrites bytes in place and keeps the file's length, so the other offsets stay valid.
    auto patched = [&](size_t at, const std::string& with) {
        std::string f = file;
        f.replace(at, with.size(), with);
        return f;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int32_t records;
    } cases[] = {
        {"cut inside the second block", file.substr(0, second + 20), 102},
        {"second block length past the entry", patched(second, std::string("\xFF\xFF\0\0", 4)), 102},
        {"second block length 0", patched(second, std::string(4, '\0')), 102},
        {"corrupt second stream", patched(second + 4 + 30, "\x13\x37"), 102},
        {"stored size too small", patched(15 + 69, std::string("\x10\0\0\0", 4)), 0},
        {"data offset past the end", patched(15 + 65, std::string("\0\0\0\x7F", 4)), 0},
        {"record count larger than stored", patched(15 + 77, std::string("\0\0\0\x01", 4)), 250},
        {"record size enormous", patched(15 + 73, std::string("\xFF\xFF\xFF\x7F", 4)), 0},
        {"intact", file, 250},
    };
    for (const auto& c : cases) {
        TDatFile in;
        in.Init();
        // Damage inside an entry does not stop the container from opening; it shows when the entry
        // is read.
        ASSERT_TRUE(in.Open(dir.Write("c.dat", c.bytes))) << c.name;
        std::vector<char> got(2500, 'x');
        EXPECT_EQ(in.ReadRecords("E", got.data(), 0, 250, 10), c.records) << c.name;
        EXPECT_EQ(std::string(got.data(), static_cast<size_t>(c.records) * 10),
                  bytes.substr(0, static_cast<size_t>(c.records) * 10))
            << c.name;
        EXPECT_EQ(in.ReadWide("E"), u"") << c.name;
        EXPECT_EQ(in.ReadLine("E"), "") << c.name;
    }
}

TEST(DataContainer, DamagedWideLengthGivesEmptyText) {
    TDatFile f;
    f.Init();
    // The length field claims 16 bytes of text but 2 follow. The write passes 6 to leave out the
    // literal's closing zero.
    const char bytes[] = "\x10\0\0\0ab";
    f.WriteRecords("W", bytes, 6, 1);
    EXPECT_EQ(f.ReadWide("W"), u""); // the cursor is at the end after writing
    f.Directory[0].Cursor = 0;
    EXPECT_EQ(f.ReadWide("W"), u"");
    // After the failed read the cursor stands at the entry's end, so later reads do not take the
    // leftover bytes for text.
    EXPECT_EQ(uint32_t{f.Directory[0].Cursor}, 6u);
    f.Directory[0].Cursor = 0;
    // Read as a signed number this length is -1.
    const char negative[] = "\xFF\xFF\xFF\xFF";
    f.WriteRecords("W", negative, 4, 1);
    f.Directory[0].Cursor = 0;
    EXPECT_EQ(f.ReadWide("W"), u"");
    EXPECT_EQ(uint32_t{f.Directory[0].Cursor}, 4u);
}

// The inode tells a file that was replaced by a new one from the old file, even if the bytes are
// equal.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

TEST(DataContainer, ModeTwentyWithoutWritesLeavesFileUntouched) {
    TempDir dir;
    std::string path = dir.Write("top.dat", SmallContainer());
    ino_t inode = InodeOf(path);
    TDatFile f;
    f.Init();
    ASSERT_TRUE(f.Open(path));
    char c;
    // Reading is not a change, although it uses the cursor kept in the entry.
    f.ReadRecords("E", &c, 0, 1, 1);
    EXPECT_TRUE(f.Close(0x20));
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(dir.Read("top.dat"), SmallContainer());
}

TEST(DataContainer, RewritingAReadContainerKeepsEntriesNeverRead) {
    TempDir dir;
    std::string path = dir.Folder() + "scores.dat";
    TDatFile out;
    out.Init();
    auto first = Records(1, 3), second = Records(10, 2);
    out.WriteRecords("A", first.data(), 3, 24);
    out.WriteRecords("B", second.data(), 2, 24);
    ASSERT_TRUE(out.Close(0x47, path));

    TDatFile f;
    f.Init();
    ASSERT_TRUE(f.Open(path));
    auto extra = Records(3, 1);
    // The cursor of a read entry starts at 0: reading the three records first puts the append behind.
    std::vector<Record24> skip(3);
    f.ReadRecords("A", skip.data(), 0, 3, 24);
    // The second entry is not read before the file is written again, so Close has to carry its
    // data over from the old file.
    f.WriteRecords("A", extra.data(), 1, 24);
    ASSERT_TRUE(f.Close(0x20)); // modified: written at the level as read
    // The low digit of mode 0x47 became the level in the header, and Close with 0x20 keeps it.
    EXPECT_EQ(uint32_t{HeaderOf(dir.Read("scores.dat")).Level}, 7u);

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    std::vector<Record24> a(4), b(2);
    EXPECT_EQ(in.ReadRecords("A", a.data(), 0, 4, 24), 4);
    EXPECT_EQ(in.ReadRecords("B", b.data(), 0, 2, 24), 2);
    // The fourth record is the appended one with Id 3. Without the read that moved the cursor, the
    // write would have begun at the first record.
    EXPECT_EQ(a[3].Id, 3);
    EXPECT_EQ(b[1].Id, 11);
}

TEST(DataContainer, FailedWriteIsReported) {
    TempDir dir;
    TDatFile f;
    f.Init();
    int32_t v = 1;
    f.WriteRecords("E", &v, 1, 4);
    // The folder does not exist, so the file cannot be created and Close must return false.
    EXPECT_FALSE(f.Close(0x30, dir.Folder() + "no/such/folder/x.sav"));
    TDatFile g;
    g.Init();
    // Mode 0x00 closes without writing and still reports success, so true does not prove that a
    // file exists.
    EXPECT_TRUE(g.Close(0x00, dir.Folder() + "not-written.sav"));
    EXPECT_FALSE(IsFilePresent(dir.Folder() + "not-written.sav"));
}

} // namespace
