// TDatFile: "GBDF" containers of named entries, each an array of fixed-size records stored as a run of
// blocks (bzip2 streams or plain bytes). Opening reads the header and the directory only; an entry is
// read and decoded the first time a read names it. Writes build entries in memory; Close writes the whole
// container.
#pragma once

#include "engine/file_utils.h"
#include "engine/packed_file.h"
#include "engine/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct TDatHeader {
    char Magic[4] = {};
    uint16_t BlockSizeKB = 0;     // 0: each entry is one block
    uint8_t Level = 0;            // 0: blocks stored plain; 1..9: bzip2 streams
    uint32_t DirectoryOffset = 0; // always written as 15
    uint32_t EntryCount = 0;
};
struct TDatEntry {
    ShortString<64> Name;
    uint32_t DataOffset = 0; // never 0 in a valid file
    uint32_t StoredSize = 0; // bytes in the file, block lengths included
    uint32_t RecordSize = 0;
    uint32_t RecordCount = 0;
    uint32_t Cursor = 0; // byte position in the entry; 0 after opening
};
#pragma pack(pop)
static_assert(sizeof(TDatHeader) == 15);
static_assert(offsetof(TDatHeader, Level) == 6 && offsetof(TDatHeader, DirectoryOffset) == 7 &&
              offsetof(TDatHeader, EntryCount) == 11);
static_assert(sizeof(TDatEntry) == 85);
static_assert(offsetof(TDatEntry, DataOffset) == 65 && offsetof(TDatEntry, StoredSize) == 69 &&
              offsetof(TDatEntry, RecordSize) == 73 && offsetof(TDatEntry, RecordCount) == 77 &&
              offsetof(TDatEntry, Cursor) == 81);

inline constexpr char DataContainerMagic[4] = {'G', 'B', 'D', 'F'};
// The header, one directory entry and one data byte.
inline constexpr int64_t MinDataContainerSize = 101;

class TDatFile {
public:
    TDatFile() = default;
    ~TDatFile() { Done(); }
    TDatFile(const TDatFile&) = delete;
    TDatFile& operator=(const TDatFile&) = delete;

    // Empty object: no handle, no entries, header zeroed, modified false.
    void Init();
    // Reads the header and the directory and keeps the file open (read-only) for the lazy reads. False
    // for a missing file, one under 101 bytes, a wrong magic, a directory past the end of the file or an
    // entry with data offset 0.
    bool Open(std::string_view path);
    // Selects the first entry of exactly that name; false (selection -1) when there is none.
    bool SelectEntry(std::string_view name);

    // Copies count records from record index (0: from the entry's cursor) into destination, which holds
    // count records of recordSize bytes: min(stored, recordSize) bytes per record, the rest of a record
    // keeping its value. Only whole stored records present in the entry are copied; the cursor moves
    // behind them. Gives the records copied (0 for a missing entry).
    int32_t ReadRecords(std::string_view name, void* destination, int32_t index, int32_t count,
                        int32_t recordSize);
    // True when every entry's stored bytes lie within the file and give all its records (record size x
    // record count bytes); a cut or damaged container gives false. Reads every entry.
    bool EntriesIntact();
    // From the cursor up to a carriage return (and the line feed right after it), keeping bytes above 13.
    std::string ReadLine(std::string_view name);
    // From the cursor up to a zero byte (consumed) or the end of the entry.
    std::string ReadString(std::string_view name);
    // A 32-bit byte length n, then n div 2 UTF-16 code units; a length past the entry's end is damage
    // (empty text, the cursor goes to the end).
    std::u16string ReadWide(std::string_view name);

    // Appends count records at the entry's cursor, creating the entry (name cut to 64) when missing.
    void WriteRecords(std::string_view name, const void* source, int32_t count, int32_t recordSize);
    // Appends the text and CR LF; the entry then counts as one record of its byte length.
    void WriteLine(std::string_view name, std::string_view text);
    // Appends the byte length (2 x characters) and the UTF-16 code units; one record as above.
    void WriteWide(std::string_view name, std::u16string_view text);
    // The decoded bytes of the entry at that directory position, read on first use (decoding stops at
    // the entry's length; damaged data gives fewer bytes); nullptr outside the directory.
    const std::vector<uint8_t>* EntryBytes(size_t index);
    // Frees the decoded bytes of that entry; the next use reads them again.
    void ReleaseEntry(size_t index);
    // The length of the opened file (0 when none is open).
    int64_t FileSize() const { return fileSize_; }

    // Zeroes the directory and frees every entry's data.
    void Clear();
    // Closes the read handle and writes the container as the mode byte asks (as for TZipFile), to path
    // when given and different (it then becomes the stored path). Entries not read yet are loaded before
    // the file is replaced through a temporary file. False when the write failed.
    bool Close(uint8_t mode, std::string_view path = {});
    // Closes the handle and frees everything.
    void Done();

    TFileHandle FileHandle = 0;
    std::string Path;
    TDatHeader Header;
    // Block size in KB for writing (0: each entry one block).
    int32_t BlockSize = 0;
    bool Modified = false;
    int32_t Selected = -1;
    std::vector<TDatEntry> Directory;

private:
    void CloseHandle();
    void LoadEntry(size_t index);
    int32_t EntryFor(std::string_view name); // creates it when missing
    void Put(size_t index, const void* bytes, size_t count);
    std::vector<uint8_t>* EntryData(std::string_view name);

    std::vector<std::vector<uint8_t>> data_;
    std::vector<bool> loaded_;
    int64_t fileSize_ = 0;
};
