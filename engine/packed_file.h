// TZipFile: one file held whole in memory with a cursor, read plain or from the "KVpf" packed form
// (bzip2 blocks) and written back on closing as the closing-mode byte asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The 12-byte header of the packed form.
#pragma pack(push, 1)
struct TPackedHeader {
    char Magic[4] = {};
    uint16_t BlockSizeKB = 0; // 0: the whole content is one block
    uint8_t Level = 0;        // bzip2 block-size parameter used when writing
    uint8_t Reserved = 0;     // written back as read
    uint32_t ContentSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPackedHeader) == 12);
static_assert(offsetof(TPackedHeader, BlockSizeKB) == 4 && offsetof(TPackedHeader, Level) == 6 &&
              offsetof(TPackedHeader, ContentSize) == 8);

inline constexpr char PackedFileMagic[4] = {'K', 'V', 'p', 'f'};

// Closing-mode byte shared with TDatFile: low four bits a level 0..10 (11..15 count as 0), high four bits
// the action.
enum : uint8_t {
    CloseNoWrite = 0x00,
    ClosePlain = 0x10,
    CloseIfModified = 0x20,
    ClosePackedLevel1 = 0x30,
};
inline constexpr int LevelAsRead = 10;

struct TCloseRequest {
    bool Write = false;
    int Level = 0; // 0 plain, 1..9 bzip2, 10 as read
};
// What a closing mode asks for, given whether the content was modified.
TCloseRequest DecodeCloseMode(uint8_t mode, bool modified);

class TZipFile {
public:
    // Empty object: no buffer, capacity, size and cursor 0, path empty, flags false, block size 0.
    void Init();
    // Loads the file whole (unpacking the packed form). A missing, unreadable or empty file gives a new
    // empty buffer of capacity bytes. Damaged packed data keeps the blocks that decode soundly.
    void Open(std::string_view path, int32_t capacity);
    // Writes as the mode asks (to path when given and different; it then becomes the stored path) and
    // frees the buffer. The file is replaced through a temporary file; false when that write failed.
    bool Close(uint8_t mode, std::string_view path = {});

    // Copies up to count bytes from position (-1: the cursor), never past the content; the cursor moves
    // behind them. Nothing is read when the cursor is at or past the end. Gives the bytes copied.
    int32_t Read(void* buffer, int32_t count, int32_t position = -1);
    // Bytes from the cursor, keeping those above 13, up to and including a line feed or a carriage return
    // (a line feed right after a carriage return is taken with it) or the end of the content.
    void ReadLine(std::string& text);
    bool Eof() const { return Cursor >= size_; }
    uint8_t* Data() { return buffer_.data(); }
    const uint8_t* Data() const { return buffer_.data(); }
    int32_t Size() const { return size_; }
    int32_t Capacity() const { return capacity_; }
    // Bytes the buffer holds in memory: the capacity is taken as the content grows into it, not up front.
    int32_t HeldBytes() const { return static_cast<int32_t>(buffer_.size()); }

    // Copies the bytes to position (-1: the cursor), growing the buffer in whole KB; the cursor moves
    // behind them and the size grows to the end of the write. False (nothing written) for a negative
    // position other than -1 or a write that would pass 2 GB.
    bool Write(const void* buffer, int32_t count, int32_t position = -1);
    // The text followed by one zero byte, at the cursor.
    bool WriteText(std::string_view text);

    std::string Path;
    bool Modified = false;
    // True when read in the packed form, and for a file that did not exist when opened.
    bool Packed = false;
    // The first 12 bytes of the file as read (zero for a new file or one under 12 bytes), or the header
    // last written.
    TPackedHeader Header;
    // Block size in KB for writing: the header's as read, 0 for a new object; callers may set it.
    int32_t BlockSize = 0;
    int32_t Cursor = 0;

private:
    void Reset(int32_t capacity);
    void Unpack(const std::string& file);
    std::vector<uint8_t> buffer_; // holds the content and zeros up to the furthest write
    int32_t capacity_ = 0;
    int32_t size_ = 0;
};

// The packed form of content (header, then the blocks); false when the library refuses.
bool PackContent(const uint8_t* content, size_t size, int level, uint16_t blockSizeKB, uint8_t reserved,
                 std::string& out);
