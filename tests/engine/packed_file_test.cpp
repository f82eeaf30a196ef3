/*
 * Saves and reloads files through TZipFile and compares the bytes on disk, the content read back
 * and the state of the object. The path under test is Init, Open, an optional Write, then Close
 * with a mode byte that decides whether the file is written and at which level. A packed file is a
 * 12-byte header followed by blocks, where a block is a 32-bit length and a bzip2 stream. The
 * helpers take that layout apart without TZipFile, so a mistake made equally in its reading and
 * its writing still shows.
 */
#include "engine/bzip2_stream.h"
#include "engine/packed_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same size gives the same text on every run, and a shorter result is a prefix of a longer
// one, so tests rebuild the expected content instead of storing it. The 23 remainders map to the
// letters 'a' to 'w'.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the upper half of the state, because the low bits of a generator with a
        // power-of-two modulus repeat after short cycles.
        s[i] = static_cast<char>((x >> 16) % 23 + 'a');
    }
    return s;
}

// Writes content through a fresh object and closes it with the mode.
bool WriteContent(const std::string& path, const std::string& content, uint8_t mode, int32_t blockKB = 0) {
    TZipFile f;
    f.Init();
    f.Open(path, 0);
    // Has to follow Open, which fills BlockSize from the header when the path already holds a
    // packed file.
    f.BlockSize = blockKB;
    // Offset 0 overwrites from the front without shortening the content, so a longer file already
    // at the path would keep its tail.
    f.Write(content.data(), static_cast<int32_t>(content.size()), 0);
    return f.Close(mode);
}

std::string ReadContent(const std::string& path, TZipFile* keep = nullptr) {
    TZipFile local;
    // With keep, the object is handed back still open so that the test can look at Packed or
    // BlockSize, and the caller must close it. Without keep, the local object is closed here.
    TZipFile& f = keep ? *keep : local;
    f.Init();
    f.Open(path, 0);
    std::string out(reinterpret_cast<const char*>(f.Data()), static_cast<size_t>(f.Size()));
    if (!keep)
        f.Close(CloseNoWrite);
    return out;
}

// The decoded sizes of the blocks of a packed file, walking its layout.
std::vector<size_t> BlockSizes(const std::string& file) {
    std::vector<size_t> sizes;
    size_t pos = sizeof(TPackedHeader);
    // Four bytes must remain for a length to be read. Stray bytes at the end, or a length that
    // reaches past it, leave pos different from the file size, and the check after the loop
    // reports that.
    while (pos + 4 <= file.size()) {
        uint32_t length = LoadU32(reinterpret_cast<const uint8_t*>(file.data()) + pos);
        pos += 4;
        std::vector<uint8_t> out;
        EXPECT_TRUE(
            DecodeBzip2Stream(reinterpret_cast<const uint8_t*>(file.data()) + pos, length, 1u << 30, out));
        sizes.push_back(out.size());
        pos += length;
    }
    EXPECT_EQ(pos, file.size());
    return sizes;
}

TPackedHeader HeaderOf(const std::string& file) {
    TPackedHeader h;
    // Copied rather than cast, since string data need not be aligned for the struct. The file must
    // hold at least the 12 header bytes.
    std::memcpy(&h, file.data(), sizeof(h));
    return h;
}

// An equal inode shows that the path was not replaced by a new file, even one with the same bytes.
// If stat fails, the zeroed struct makes the result 0.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

// Block size 0 puts the whole content into one stream. With 1 KB blocks, 2500 bytes are cut into
// 1024, 1024 and 452. A last block shorter than the block size marks the end, which is why 65536
// bytes at 64 KB need an empty stream after the full one while 65535 bytes do not. Mode 0x49 asks
// for level 9 by its low digit.
TEST(PackedFile, RoundTripsCutIntoBlocks) {
    struct Case {
        int32_t blockKB;
        size_t size;
        std::vector<size_t> blocks;
    } cases[] = {
        {0, 65536, {65536}},
        {64, 65536, {65536, 0}}, // a multiple of the block size ends with an empty stream
        {64, 65535, {65535}},
        {64, 0, {0}},
        {1, 2500, {1024, 1024, 452}},
        {0, 0, {0}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.Folder() + "log.dat";
        std::string content = Pattern(c.size);
        ASSERT_TRUE(WriteContent(path, content, 0x49, c.blockKB));
        std::string file = dir.Read("log.dat");
        TPackedHeader h = HeaderOf(file);
        EXPECT_EQ(std::string(h.Magic, 4), "KVpf");
        EXPECT_EQ(uint32_t{h.BlockSizeKB}, c.blockKB);
        EXPECT_EQ(h.Level, 9);
        EXPECT_EQ(uint32_t{h.ContentSize}, c.size);
        EXPECT_EQ(BlockSizes(file), c.blocks) << c.blockKB << " KB, " << c.size << " bytes";
        TZipFile back;
        EXPECT_EQ(ReadContent(path, &back), content);
        EXPECT_TRUE(back.Packed);
        EXPECT_EQ(back.BlockSize, c.blockKB);
        back.Close(CloseNoWrite);
    }
}

// The second magic byte is not compared, so a packed file with 'X' there still unpacks to "hello".
// Content shorter than the 12-byte header is plain even when it starts with the full magic.
TEST(PackedFile, PlainOrPackedByMagicBytesZeroTwoThree) {
    TempDir dir;
    std::string packedPath = dir.Folder() + "p.dat";
    ASSERT_TRUE(WriteContent(packedPath, "hello", 0x31));
    std::string packed = dir.Read("p.dat");
    std::string otherSecondByte = packed;
    otherSecondByte[1] = 'X';
    // The literal with embedded zero bytes is given its length of 11 explicitly, because the
    // string would otherwise end at the first zero.
    struct Case {
        const char* name;
        std::string bytes;
        std::string content;
        bool packed;
    } cases[] = {
        {"eleven bytes with the magic", std::string("KVpf\0\0\1\0\3\0\0", 11),
         std::string("KVpf\0\0\1\0\3\0\0", 11), false},
        {"other second byte", otherSecondByte, "hello", true},
        {"text", "plain text file", "plain text file", false},
    };
    for (const auto& c : cases) {
        std::string path = dir.Write("case.dat", c.bytes);
        TZipFile f;
        EXPECT_EQ(ReadContent(path, &f), c.content) << c.name;
        EXPECT_EQ(f.Packed, c.packed) << c.name;
        f.Close(CloseNoWrite);
    }
}

// Close returns true when there was nothing to write. The inode is compared as well as the bytes,
// since a rewrite with the same settings could produce an identical file.
TEST(PackedFile, ModeTwentyWithoutWritesLeavesFileUntouched) {
    TempDir dir;
    std::string path = dir.Folder() + "log.dat";
    ASSERT_TRUE(WriteContent(path, Pattern(5000), 0x47, 2));
    std::string before = dir.Read("log.dat");
    ino_t inode = InodeOf(path);

    TZipFile f;
    f.Init();
    f.Open(path, 0);
    EXPECT_TRUE(f.Close(CloseIfModified));
    EXPECT_EQ(dir.Read("log.dat"), before);
    EXPECT_EQ(InodeOf(path), inode);

    // One write: rewritten packed with its own level and block size.
    f.Open(path, 0);
    // Replaces one byte and keeps the other 4999. The save then has to take level 7 and the 2 KB
    // block size from the header that Open read, as this mode names neither.
    f.Write("Z", 1, 0);
    EXPECT_TRUE(f.Close(CloseIfModified));
    std::string after = dir.Read("log.dat");
    TPackedHeader h = HeaderOf(after);
    EXPECT_EQ(h.Level, 7);
    EXPECT_EQ(uint32_t{h.BlockSizeKB}, 2);
    std::string expected = Pattern(5000);
    expected[0] = 'Z';
    EXPECT_EQ(ReadContent(path), expected);
}

// Modes 0x30 to 0x3F are tested here by 0x39: the file is written although nothing was modified,
// and the low digit 9 does not become the level, which is 1.
TEST(PackedFile, ModeThirtyNinePacksPlainFileAtLevelOne) {
    TempDir dir;
    std::string path = dir.Write("events.dat", "plain content of the log");
    TZipFile f;
    f.Init();
    f.Open(path, 0);
    EXPECT_FALSE(f.Packed);
    EXPECT_TRUE(f.Close(0x39));
    std::string file = dir.Read("events.dat");
    TPackedHeader h = HeaderOf(file);
    EXPECT_EQ(std::string(h.Magic, 4), "KVpf");
    EXPECT_EQ(h.Level, 1);
    EXPECT_EQ(uint32_t{h.BlockSizeKB}, 0);
    EXPECT_EQ(BlockSizes(file).size(), 1u);
    EXPECT_EQ(ReadContent(path), "plain content of the log");
}

// Byte 7 of the file lands in the Reserved field and survives a rewrite. For the plain text
// "0123456789abcdef" that byte is the character '7'. The plain file "01234567" also has a byte 7,
// but at 8 bytes it is too short to fill a header, so the field is 0.
TEST(PackedFile, ReservedByteComesFromTheHeaderAsRead) {
    TempDir dir;
    std::string packedPath = dir.Folder() + "p.dat";
    ASSERT_TRUE(WriteContent(packedPath, Pattern(100), 0x43));
    std::string packed = dir.Read("p.dat");
    packed[7] = '\x5A';
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t mode;
        uint8_t level;
        uint8_t reserved;
    } cases[] = {
        {"packed, rewritten as read", packed, CloseIfModified, 3, 0x5A},
        {"packed, rewritten at level 1", packed, 0x39, 1, 0x5A},
        // A plain file's first 12 bytes are held as the header all the same.
        {"plain, packed at level 1", "0123456789abcdef", 0x39, 1, '7'},
        {"plain under 12 bytes", "01234567", 0x39, 1, 0},
    };
    for (const auto& c : cases) {
        std::string path = dir.Write("case.dat", c.bytes);
        TZipFile f;
        f.Init();
        f.Open(path, 0);
        // A copy taken before the write, so that the expected content is built apart from the
        // object's own buffer.
        std::string content(reinterpret_cast<const char*>(f.Data()), static_cast<size_t>(f.Size()));
        f.Write("!", 1, 0);
        content[0] = '!';
        ASSERT_TRUE(f.Close(c.mode)) << c.name;
        std::string file = dir.Read("case.dat");
        TPackedHeader h = HeaderOf(file);
        EXPECT_EQ(std::string(h.Magic, 4), "KVpf") << c.name;
        EXPECT_EQ(h.Level, c.level) << c.name;
        EXPECT_EQ(h.Reserved, c.reserved) << c.name;
        EXPECT_EQ(ReadContent(path), content) << c.name;
    }
}

// The first file is packed at level 5. If its header outlived the second Open, mode 0x4A, which
// keeps the level as read, would pack the new file too instead of leaving the bare "abc".
TEST(PackedFile, ReopeningOnANewFileForgetsTheFormerHeader) {
    TempDir dir;
    std::string packedPath = dir.Folder() + "p.dat";
    ASSERT_TRUE(WriteContent(packedPath, "packed", 0x45));
    TZipFile f;
    f.Init();
    f.Open(packedPath, 0);
    f.Close(CloseNoWrite);
    // Level 10 writes a file that did not exist plain, whatever the object read before.
    f.Open(dir.Folder() + "new.txt", 0);
    f.Write("abc", 3);
    EXPECT_TRUE(f.Close(0x4A));
    EXPECT_EQ(dir.Read("new.txt"), "abc");
}

// The high digit picks the behaviour: 0 does not write even after changes, 2 writes after changes,
// and 1, 3 and 4 write regardless. With 4 the low digit is the level up to 10, so 0x47 gives 7 and
// 0x4A gives 10, while 0x4B is out of range and gives 0. Level 10 stands for the level the file
// was read with. The level is compared just for requests that write, as it has no use otherwise.
TEST(PackedFile, ClosingModes) {
    struct Case {
        uint8_t mode;
        bool modified;
        bool write;
        int level;
    } cases[] = {
        {0x00, true, false, 0},  {0x0A, true, false, 0}, {0x15, false, true, 0}, {0x20, false, false, 10},
        {0x27, true, true, 10},  {0x39, false, true, 1}, {0x35, false, true, 1}, {0x47, false, true, 7},
        {0x4A, false, true, 10}, {0x4B, false, true, 0}, {0xF0, false, true, 0},
    };
    for (const auto& c : cases) {
        TCloseRequest r = DecodeCloseMode(c.mode, c.modified);
        EXPECT_EQ(r.Write, c.write) << int(c.mode);
        if (c.write) {
            EXPECT_EQ(r.Level, c.level) << int(c.mode);
        }
    }
}

TEST(PackedFile, LevelAsReadKeepsPlainFilesAndNewFilesPlain) {
    TempDir dir;
    std::string plain = dir.Write("plain.txt", "abc");
    TZipFile f;
    f.Init();
    f.Open(plain, 0);
    // Offset 3 is the end of "abc", so the write appends.
    f.Write("d", 1, 3);
    EXPECT_TRUE(f.Close(0x4A));
    EXPECT_EQ(dir.Read("plain.txt"), "abcd");

    f.Open(dir.Folder() + "new.txt", 16);
    // A new file reports Packed although it ends up plain under mode 0x4A, so this flag alone does
    // not tell how the file will be saved.
    EXPECT_TRUE(f.Packed);
    f.WriteText("x");
    EXPECT_TRUE(f.Close(0x4A));
    // WriteText stores the terminating zero too, hence two bytes for "x".
    EXPECT_EQ(dir.Read("new.txt"), std::string("x\0", 2));
}

// One byte at offset 2000 needs 2001 bytes, which rounds up to a capacity of 2048. The gap before
// it reads as zeros, and the cursor ends behind the written byte.
TEST(PackedFile, WritesGrowInWholeKilobytes) {
    TZipFile f;
    f.Init();
    f.Open("", 0);
    EXPECT_EQ(f.Capacity(), 0);
    char b = 7;
    EXPECT_TRUE(f.Write(&b, 1, 2000));
    EXPECT_EQ(f.Capacity(), 2048);
    EXPECT_EQ(f.Size(), 2001);
    EXPECT_EQ(f.Cursor, 2001);
    EXPECT_EQ(f.Data()[1999], 0);
    EXPECT_TRUE(f.Modified);
    EXPECT_FALSE(f.Write(&b, 1, -2));
    // The end of this write would be INT32_MAX + 1, beyond a 32-bit size, so it has to be refused
    // rather than wrap to a negative number.
    EXPECT_FALSE(f.Write(&b, 2, INT32_MAX - 1));
    f.Close(CloseNoWrite);
}

// A new file's capacity is what it may grow into without a larger step, not memory taken when it opens:
// the event log opens with 20 MB and writes a few KB.
TEST(PackedFile, NewFileHoldsOnlyWhatIsWritten) {
    TempDir dir;
    TZipFile f;
    f.Init();
    f.Open(dir.Folder() + "log.bin", 20000000);
    EXPECT_EQ(f.Capacity(), 20000000);
    EXPECT_EQ(f.HeldBytes(), 0);
    EXPECT_TRUE(f.WriteText("abc"));
    char b = 9;
    // WriteText left 4 bytes with its zero. Writing at offset 10 makes the size 11 and fills
    // offsets 4 to 9 with zeros, so seven zeros lie between "abc" and the value 9, which the
    // expected text spells as a tab.
    EXPECT_TRUE(f.Write(&b, 1, 10));
    EXPECT_EQ(f.Capacity(), 20000000);
    EXPECT_EQ(f.Size(), 11);
    EXPECT_LT(f.HeldBytes(), 1024);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Data()), 11),
              std::string("abc\0\0\0\0\0\0\0\t", 11));
    EXPECT_TRUE(f.Close(ClosePlain));
    EXPECT_EQ(dir.Read("log.bin"), std::string("abc\0\0\0\0\0\0\0\t", 11));
}

// A read is shortened to what is left: 4 bytes asked at offset 8 of 10 give 2. Without an offset,
// reading continues at the cursor, so two reads of 3 from the start return "012" and then "345".
// An offset past the end gives 0.
TEST(PackedFile, ReadsStayWithinContent) {
    TempDir dir;
    TZipFile f;
    f.Init();
    f.Open(dir.Write("r.bin", "0123456789"), 0);
    char out[16] = {};
    EXPECT_EQ(f.Read(out, 4, 8), 2);
    EXPECT_EQ(std::string(out, 2), "89");
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Read(out, 4, 0), 0); // the cursor is at the end
    f.Cursor = 0;
    EXPECT_EQ(f.Read(out, 3), 3);
    EXPECT_EQ(f.Read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "345");
    EXPECT_EQ(f.Read(out, 3, 50), 0);
    f.Close(CloseNoWrite);
}

// Control characters inside a line are dropped, so a tab and a byte 1 vanish from "xyz". In
// "\r\r\n" the first carriage return ends the line, and the second, together with the line feed,
// ends an empty one. A break at the very end adds no further line, because Eof already holds.
TEST(PackedFile, ReadLineEndsAtLineBreaks) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}}, {"a\rb", {"a", "b"}}, // only a line feed after the carriage return is skipped
        {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"x\ty\x01z\r\r\n", {"xyz", ""}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TZipFile f;
        f.Init();
        f.Open(dir.Write("l.txt", c.bytes), 0);
        std::vector<std::string> lines;
        std::string line;
        while (!f.Eof()) {
            f.ReadLine(line);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        f.Close(CloseNoWrite);
    }
}

// Unpacking stops at the first block that cannot be used and keeps the ones before it. The content
// of 3000 bytes is cut into 1024, 1024 and 952, so damage in the second block leaves 1024 bytes,
// and what remains must be an exact prefix of the original.
TEST(PackedFile, DamagedPackedDataKeepsSoundBlocks) {
    TempDir dir;
    std::string path = dir.Folder() + "d.dat";
    std::string content = Pattern(3000);
    ASSERT_TRUE(WriteContent(path, content, 0x31, 1));
    std::string file = dir.Read("d.dat");
    uint32_t first = LoadU32(reinterpret_cast<const uint8_t*>(file.data()) + 12);
    // Offset of the second block's length field: the header, the first length and the first stream
    // come before it.
    size_t secondStart = 12 + 4 + first;

    std::string bigClaim = file;
    // Bytes 8 to 11 hold the content size with the lowest byte first, so this claims 0x7FFFFFFF
    // bytes.
    bigClaim[8] = bigClaim[9] = bigClaim[10] = '\xFF';
    bigClaim[11] = '\x7F';
    std::string badStream = file;
    // Skips the 4 length bytes and lands inside the stream. The XOR guarantees that the byte
    // really changes.
    badStream[secondStart + 4 + 20] ^= 0x55;
    std::string longLength = file;
    longLength[secondStart + 3] = '\x7F';
    std::string shortClaim = file;
    // 1500 lies between one block and two. The second block would bring the content to 2048, so it
    // is dropped whole rather than cut, and 1024 bytes remain. The upper two size bytes are
    // already 0 for 3000.
    shortClaim[8] = static_cast<char>(1500 & 0xFF);
    shortClaim[9] = static_cast<char>(1500 >> 8);
    struct Case {
        const char* name;
        std::string bytes;
        size_t size;
    } cases[] = {
        {"cut inside the second block", file.substr(0, secondStart + 10), 1024},
        {"cut before a length", file.substr(0, secondStart + 2), 1024},
        {"content size larger than the blocks", bigClaim, 3000},
        {"content size smaller than a block", shortClaim, 1024},
        {"corrupt second stream", badStream, 1024},
        {"length past the end", longLength, 1024},
        {"header only", file.substr(0, 12), 0},
    };
    for (const auto& c : cases) {
        TZipFile f;
        std::string got = ReadContent(dir.Write("case.dat", c.bytes), &f);
        EXPECT_EQ(got.size(), c.size) << c.name;
        EXPECT_EQ(got, content.substr(0, got.size())) << c.name;
        f.Close(CloseNoWrite);
    }
}

TEST(PackedFile, FailedWriteIsReportedAndOldFileKept) {
    TempDir dir;
    EXPECT_FALSE(WriteContent(dir.Folder() + "missing/folder/x.dat", "abc", ClosePlain));
    std::string path = dir.Write("keep.dat", "old");
    // The folder loses its write permission, not the file, so this relies on a save having to
    // create an entry in the folder. The old content must then still be in place.
    chmod(dir.Folder().c_str(), 0500);
    bool writable = access(dir.Folder().c_str(), W_OK) == 0; // root writes anyway
    bool ok = WriteContent(path, "new", ClosePlain);
    // Restored before the checks, so that files in the folder can be deleted again whatever the
    // outcome.
    chmod(dir.Folder().c_str(), 0700);
    if (!writable) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(dir.Read("keep.dat"), "old");
    }
}

} // namespace
