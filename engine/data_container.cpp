/*
 * Reads and writes containers of named entries. Open checks the header and directory and keeps the
 * handle; LoadEntry later fills an entry's bytes on first use. The reading methods by name go
 * through EntryData and the writing ones through EntryFor and Put; both set Selected and work at
 * the entry's own Cursor. Directory, data_ and loaded_ run in parallel, one element per entry, and
 * must grow and shrink together. Close builds the new file in memory and frees the entries' bytes,
 * so Open must run again before they can be read.
 */
#include "engine/data_container.h"

#include "engine/bzip2_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Two values mean no file: 0 is what this class stores after closing, INVALID_FILE_HANDLE is the
// platform layer's own.
bool HandleOpen(TFileHandle handle) {
    return handle != 0 && handle != INVALID_FILE_HANDLE;
}

// The entry's bytes as blocks: one block when the block size is 0 or the entry fits in one block,
// otherwise blocks i = 0, 1, ... while i x B is not beyond the size (a multiple of B ends with an empty
// block).
bool AppendEntryBlocks(const std::vector<uint8_t>& bytes, int level, size_t block, std::string& out) {
    // Both branches put a 4-byte length before the block, AppendBzip2Block doing so itself, so
    // LoadEntry can walk either kind in the same way.
    auto put = [&](size_t start, size_t count) {
        if (level == 0) {
            AppendU32(out, static_cast<uint32_t>(count));
            out.append(reinterpret_cast<const char*>(bytes.data()) + start, count);
            return true;
        }
        return AppendBzip2Block(bytes.data() + start, count, level, out);
    };
    const size_t size = bytes.size();
    if (block == 0 || size <= block)
        return put(0, size);
    // With 1024-byte blocks, 2500 bytes give 1024, 1024 and 452, while 2048 bytes give 1024, 1024
    // and 0. LoadEntry has its full length before it would reach that empty block.
    for (size_t start = 0; start <= size; start += block)
        if (!put(start, std::min(block, size - start)))
            return false;
    return true;
}

} // namespace

// Goes further than Done: the path, header, block size and modified flag are reset as well.
void TDatFile::Init() {
    CloseHandle();
    Path.clear();
    Header = TDatHeader{};
    BlockSize = 0;
    Modified = false;
    Selected = -1;
    Directory.clear();
    data_.clear();
    loaded_.clear();
    fileSize_ = 0;
}

void TDatFile::CloseHandle() {
    if (HandleOpen(FileHandle))
        CloseFileHandle(FileHandle);
    // The zero makes a second call harmless, which matters because Close, Done and the destructor
    // may follow one another.
    FileHandle = 0;
}

// The old entries are dropped before the new file is tried, so a failed Open leaves an empty
// directory and no handle. Path already names the new file by then.
bool TDatFile::Open(std::string_view path) {
    CloseHandle();
    Directory.clear();
    data_.clear();
    loaded_.clear();
    Selected = -1;
    // An empty path opens the stored one again.
    if (!path.empty())
        Path = std::string(path);
    Modified = false;
    TFileHandle handle = OpenFileRead(Path);
    if (!HandleOpen(handle))
        return false;
    int64_t size = FileSizeOf(handle);
    TDatHeader header;
    // The order counts: the size is tested before the read, and the magic is compared after the
    // whole header has arrived.
    bool ok = size >= MinDataContainerSize &&
              ReadFileAt(handle, &header, sizeof(header), 0) == static_cast<int32_t>(sizeof(header)) &&
              std::memcmp(header.Magic, DataContainerMagic, 4) == 0;
    std::vector<TDatEntry> directory;
    if (ok) {
        // The directory must lie within the file.
        uint64_t bytes = static_cast<uint64_t>(header.EntryCount) * sizeof(TDatEntry);
        // The sum is formed in 64 bits and cannot wrap. Three entries take 3 x 85 = 255 bytes, so
        // at offset 15 the file must have at least 270. Testing before the resize keeps a false
        // count from causing a huge allocation; the INT32_MAX bound fits the read's 32-bit size.
        ok = header.DirectoryOffset + bytes <= static_cast<uint64_t>(size) && bytes <= INT32_MAX;
        if (ok) {
            directory.resize(header.EntryCount);
            ok = bytes == 0 || ReadFileAt(handle, directory.data(), static_cast<int32_t>(bytes),
                                          header.DirectoryOffset) == static_cast<int32_t>(bytes);
        }
    }
    for (TDatEntry& entry : directory) {
        ok = ok && entry.DataOffset != 0;
        // A cursor stored in the file is ignored; reading starts at the beginning of the entry.
        entry.Cursor = 0;
    }
    if (!ok) {
        CloseFileHandle(handle);
        return false;
    }
    // The members change after the last check has passed. From here the object owns the handle and
    // CloseHandle releases it.
    Header = header;
    Directory = std::move(directory);
    data_.assign(Directory.size(), {});
    loaded_.assign(Directory.size(), false);
    FileHandle = handle;
    fileSize_ = size;
    return true;
}

// The comparison is exact, including case. Of two entries with the same name the first is found;
// the second can be reached through EntryBytes by its index.
bool TDatFile::SelectEntry(std::string_view name) {
    for (size_t i = 0; i < Directory.size(); ++i)
        if (Directory[i].Name.Str() == name) {
            Selected = static_cast<int32_t>(i);
            return true;
        }
    Selected = -1;
    return false;
}

void TDatFile::LoadEntry(size_t index) {
    if (loaded_[index])
        return;
    // Set before the work, so a damaged entry is tried once and then keeps the bytes it gave,
    // until ReleaseEntry clears the mark.
    loaded_[index] = true;
    const TDatEntry& entry = Directory[index];
    const uint64_t length = static_cast<uint64_t>(entry.RecordSize) * entry.RecordCount;
    if (length == 0 || length > INT32_MAX || !HandleOpen(FileHandle) ||
        entry.DataOffset >= static_cast<uint64_t>(fileSize_))
        return;
    // Blocks are taken only from the entry's stored bytes that lie within the file.
    int64_t position = entry.DataOffset;
    const int64_t end = std::min<int64_t>(position + entry.StoredSize, fileSize_);
    std::vector<uint8_t>& out = data_[index];
    std::vector<uint8_t> scratch;
    // A block has at least one byte after its 4-byte length, so each completed round moves
    // position by 5 or more and the loop ends even if a stream decodes to nothing.
    while (out.size() < length) {
        uint32_t blockLength = 0;
        if (end - position < 4 || ReadFileAt(FileHandle, &blockLength, 4, position) != 4)
            break;
        position += 4;
        if (blockLength < 1 || blockLength > end - position)
            break;
        // The space left in the entry limits the next block: with 2048 of 2500 bytes present, it
        // may give at most 452. A larger one is refused whole, not cut.
        const size_t room = static_cast<size_t>(length) - out.size();
        if (Header.Level == 0) {
            if (blockLength > room)
                break;
            size_t at = out.size();
            out.resize(at + blockLength);
            if (ReadFileAt(FileHandle, out.data() + at, static_cast<int32_t>(blockLength), position) !=
                static_cast<int32_t>(blockLength)) {
                // Takes back the space of a failed read, so the entry holds complete blocks and no
                // zero filling that would pass for data.
                out.resize(at);
                break;
            }
        } else {
            scratch.resize(blockLength);
            if (ReadFileAt(FileHandle, scratch.data(), static_cast<int32_t>(blockLength), position) !=
                    static_cast<int32_t>(blockLength) ||
                !DecodeBzip2Stream(scratch.data(), blockLength, room, out))
                break;
        }
        position += blockLength;
    }
}

// LoadEntry reports no error, so damage shows as a byte count below the expected length. The
// entries read here stay in memory.
bool TDatFile::EntriesIntact() {
    for (size_t i = 0; i < Directory.size(); ++i) {
        const TDatEntry& entry = Directory[i];
        const uint64_t length = static_cast<uint64_t>(entry.RecordSize) * entry.RecordCount;
        if (length == 0)
            continue;
        if (length > INT32_MAX ||
            static_cast<uint64_t>(entry.DataOffset) + entry.StoredSize > static_cast<uint64_t>(fileSize_))
            return false;
        LoadEntry(i);
        if (data_[i].size() != length)
            return false;
    }
    return true;
}

// The pointer is good until the entry is released or the container is closed, cleared or reopened;
// creating an entry can also move the vector it points to. Selection and cursor are not touched.
const std::vector<uint8_t>* TDatFile::EntryBytes(size_t index) {
    if (index >= Directory.size() || index >= data_.size())
        return nullptr;
    LoadEntry(index);
    return &data_[index];
}

void TDatFile::ReleaseEntry(size_t index) {
    if (index >= data_.size())
        return;
    // The swap gives the memory back, whereas clear() would keep the capacity. Bytes written since
    // opening are dropped too, because the next use goes back to the file.
    std::vector<uint8_t>().swap(data_[index]);
    loaded_[index] = false;
}

// Besides loading, this sets Selected, through which the readers below find the directory entry
// that holds their cursor.
std::vector<uint8_t>* TDatFile::EntryData(std::string_view name) {
    if (!SelectEntry(name))
        return nullptr;
    LoadEntry(static_cast<size_t>(Selected));
    return &data_[static_cast<size_t>(Selected)];
}

int32_t TDatFile::ReadRecords(std::string_view name, void* destination, int32_t index, int32_t count,
                              int32_t recordSize) {
    std::vector<uint8_t>* data = EntryData(name);
    if (data == nullptr || destination == nullptr || index < 0 || count <= 0 || recordSize < 0)
        return 0;
    TDatEntry& entry = Directory[static_cast<size_t>(Selected)];
    const uint64_t stored = entry.RecordSize;
    // An entry of records without bytes holds no record to read (a count from a file could otherwise
    // make the caller loop for ever).
    if (stored == 0)
        return 0;
    // Index 0 means "go on from the cursor", not "first record". With 20-byte records, index 3
    // starts at byte 60; after two records the cursor is 100, and a call with index 0 continues
    // with record 5.
    const uint64_t from = index == 0 ? entry.Cursor : static_cast<uint64_t>(index) * stored;
    // Stored records of 20 bytes read into 24-byte ones fill the first 20 and leave the last 4 as
    // the caller set them.
    const size_t copy = static_cast<size_t>(std::min<uint64_t>(stored, static_cast<uint64_t>(recordSize)));
    auto* out = static_cast<uint8_t*>(destination);
    int32_t done = 0;
    for (; done < count; ++done) {
        uint64_t at = from + static_cast<uint64_t>(done) * stored;
        // The position is compared first because data->size() - at would wrap below zero.
        if (at > data->size() || stored > data->size() - at)
            break;
        std::memcpy(out + static_cast<size_t>(done) * static_cast<size_t>(recordSize), data->data() + at,
                    copy);
    }
    if (done > 0)
        entry.Cursor = static_cast<uint32_t>(from + static_cast<uint64_t>(done) * stored);
    return done;
}

// "AB", CR, LF, "CD" gives "AB" with the cursor at 4, then "CD". A line feed on its own does not
// end a line and is dropped, as are tabs. An empty result can be a blank line, the end of the
// entry or a missing entry.
std::string TDatFile::ReadLine(std::string_view name) {
    std::string text;
    std::vector<uint8_t>* data = EntryData(name);
    if (data == nullptr)
        return text;
    // The directory is packed: work on a copy of the cursor and store it back.
    TDatEntry& entry = Directory[static_cast<size_t>(Selected)];
    uint32_t cursor = entry.Cursor;
    while (cursor < data->size()) {
        uint8_t c = (*data)[cursor++];
        if (c == '\r') {
            // Only the line feed of a CR LF pair belongs to this line.
            if (cursor < data->size() && (*data)[cursor] == '\n')
                ++cursor;
            break;
        }
        if (c > 13)
            text.push_back(static_cast<char>(c));
    }
    entry.Cursor = cursor;
    return text;
}

std::string TDatFile::ReadString(std::string_view name) {
    std::string text;
    std::vector<uint8_t>* data = EntryData(name);
    if (data == nullptr)
        return text;
    // The directory is packed: work on a copy of the cursor and store it back.
    TDatEntry& entry = Directory[static_cast<size_t>(Selected)];
    uint32_t cursor = entry.Cursor;
    while (cursor < data->size()) {
        uint8_t c = (*data)[cursor++];
        if (c == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    entry.Cursor = cursor;
    return text;
}

std::u16string TDatFile::ReadWide(std::string_view name) {
    std::u16string text;
    std::vector<uint8_t>* data = EntryData(name);
    if (data == nullptr)
        return text;
    TDatEntry& entry = Directory[static_cast<size_t>(Selected)];
    const size_t cursor = entry.Cursor;
    const size_t size = data->size();
    if (cursor >= size)
        return text;
    // Too few bytes for a length: the cursor goes to the end, so that repeated calls do not stay
    // at this place.
    if (size - cursor < 4) {
        entry.Cursor = static_cast<uint32_t>(size);
        return text;
    }
    // Read as signed, so a value with the top bit set counts as negative and is passed over like
    // an empty text.
    auto length = static_cast<int32_t>(LoadU32(data->data() + cursor));
    if (length <= 0) {
        entry.Cursor = static_cast<uint32_t>(cursor + 4);
        return text;
    }
    // At least 4 bytes remain here, so the unsigned subtraction cannot wrap.
    if (static_cast<size_t>(length) > size - cursor - 4) {
        // Damage: the stored length runs past the entry.
        entry.Cursor = static_cast<uint32_t>(size);
        return text;
    }
    // An odd length of 5 gives two code units, but the cursor still passes all 5 bytes. The copy
    // by memcpy allows for text at an odd address.
    text.resize(static_cast<size_t>(length) / 2);
    std::memcpy(text.data(), data->data() + cursor + 4, text.size() * 2);
    entry.Cursor = static_cast<uint32_t>(cursor + 4 + static_cast<size_t>(length));
    return text;
}

int32_t TDatFile::EntryFor(std::string_view name) {
    if (SelectEntry(name)) {
        // The stored bytes must be present before Put changes part of them; otherwise the rest of
        // the entry would be missing when Close writes it.
        LoadEntry(static_cast<size_t>(Selected));
        return Selected;
    }
    TDatEntry entry;
    entry.Name = name.substr(0, 64);
    // This can move the directory, as the next line can move data_, so callers take their
    // references after EntryFor returns.
    Directory.push_back(entry);
    data_.emplace_back();
    // A new entry counts as loaded, since the file holds nothing for it.
    loaded_.push_back(true);
    Header.EntryCount = static_cast<uint32_t>(Directory.size());
    Selected = static_cast<int32_t>(Directory.size() - 1);
    return Selected;
}

// Overwrites from the cursor and lengthens the entry where needed. In an entry of 100 bytes, 20
// bytes at cursor 40 replace 40 to 59 and the size stays 100; at cursor 90 it grows to 110.
// Callers check the INT32_MAX limit beforehand.
void TDatFile::Put(size_t index, const void* bytes, size_t count) {
    std::vector<uint8_t>& data = data_[index];
    const size_t cursor = Directory[index].Cursor;
    const size_t end = cursor + count;
    if (end > data.size())
        data.resize(end, 0);
    if (count > 0)
        std::memcpy(data.data() + cursor, bytes, count);
    Directory[index].Cursor = static_cast<uint32_t>(end);
    Modified = true;
}

void TDatFile::WriteRecords(std::string_view name, const void* source, int32_t count, int32_t recordSize) {
    if (count < 0 || recordSize < 0)
        return;
    const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(recordSize);
    if (bytes > 0 && source == nullptr)
        return;
    auto index = static_cast<size_t>(EntryFor(name));
    TDatEntry& entry = Directory[index];
    // Both sums are 64-bit. A refused write leaves the bytes alone, but an entry that EntryFor has
    // just created remains.
    if (entry.Cursor + bytes > INT32_MAX || entry.RecordCount + static_cast<uint64_t>(count) > UINT32_MAX)
        return;
    Put(index, source, static_cast<size_t>(bytes));
    // The count also rises when old records are overwritten. Rewriting all 5 records of an opened
    // entry makes it 10 until Close works it out again from the bytes.
    entry.RecordCount += static_cast<uint32_t>(count);
    entry.RecordSize = static_cast<uint32_t>(recordSize);
}

void TDatFile::WriteLine(std::string_view name, std::string_view text) {
    auto index = static_cast<size_t>(EntryFor(name));
    TDatEntry& entry = Directory[index];
    if (entry.Cursor + static_cast<uint64_t>(text.size()) + 2 > INT32_MAX)
        return;
    std::string line(text);
    line += "\r\n";
    Put(index, line.data(), line.size());
    // The size covers the whole entry, including earlier lines and bytes beyond the cursor.
    entry.RecordSize = static_cast<uint32_t>(data_[index].size());
    entry.RecordCount = 1;
}

void TDatFile::WriteWide(std::string_view name, std::u16string_view text) {
    auto index = static_cast<size_t>(EntryFor(name));
    TDatEntry& entry = Directory[index];
    if (entry.Cursor + static_cast<uint64_t>(text.size()) * 2 + 4 > INT32_MAX)
        return;
    std::string bytes;
    // The length is in bytes, as ReadWide expects: two characters store the number 4 and then 4
    // bytes.
    AppendU32(bytes, static_cast<uint32_t>(text.size() * 2));
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    Put(index, bytes.data(), bytes.size());
    entry.RecordSize = static_cast<uint32_t>(data_[index].size());
    entry.RecordCount = 1;
}

// The read handle and the path stay, so new entries can be written and saved to the same place.
void TDatFile::Clear() {
    Directory.clear();
    data_.clear();
    loaded_.clear();
    Header.EntryCount = 0;
    Selected = -1;
}

bool TDatFile::Close(uint8_t mode, std::string_view path) {
    if (!path.empty() && path != Path)
        Path = std::string(path);
    TCloseRequest request = DecodeCloseMode(mode, Modified);
    // Without a write, the entries already loaded stay readable, but the others can no longer be
    // fetched.
    if (!request.Write) {
        CloseHandle();
        return true;
    }
    int level = request.Level == LevelAsRead ? Header.Level : request.Level;
    if (level > 9)
        level = 0;
    // The BlockSize member comes first. The opened file's own value is used when the level is kept
    // as read and the member is 0.
    int32_t blockKB = BlockSize;
    if (request.Level == LevelAsRead && blockKB == 0)
        blockKB = Header.BlockSizeKB;
    if (blockKB < 0 || blockKB > UINT16_MAX)
        blockKB = 0;
    // Every entry is written from memory: load what was not read yet before the file goes away.
    for (size_t i = 0; i < Directory.size(); ++i)
        LoadEntry(i);
    // Loading needs the handle, and the file it holds may be the one about to be replaced, so the
    // close belongs between the two.
    CloseHandle();

    TDatHeader header;
    std::memcpy(header.Magic, DataContainerMagic, 4);
    header.BlockSizeKB = static_cast<uint16_t>(blockKB);
    header.Level = static_cast<uint8_t>(level);
    header.DirectoryOffset = sizeof(TDatHeader);
    header.EntryCount = static_cast<uint32_t>(Directory.size());
    const size_t directoryBytes = Directory.size() * sizeof(TDatEntry);
    // Space for the header and directory is reserved as zeros, because the offsets are known after
    // the blocks are appended. With two entries the first block starts at 15 + 2 x 85 = 185.
    std::string file(sizeof(TDatHeader) + directoryBytes, '\0');
    bool ok = true;
    for (size_t i = 0; i < Directory.size() && ok; ++i) {
        TDatEntry& entry = Directory[i];
        std::vector<uint8_t>& data = data_[i];
        // The directory describes the bytes held: a partly loaded entry keeps its whole records, and
        // mixed writes count as one record of the entry's length.
        if (static_cast<uint64_t>(entry.RecordSize) * entry.RecordCount != data.size()) {
            // Three 20-byte records followed by two of 8 bytes leave 76 bytes, size 8 and count 5.
            // As 76 is not a multiple of 8, the entry becomes one record of 76.
            if (entry.RecordSize > 0 && data.size() % entry.RecordSize == 0) {
                entry.RecordCount = static_cast<uint32_t>(data.size() / entry.RecordSize);
            } else {
                entry.RecordSize = static_cast<uint32_t>(data.size());
                entry.RecordCount = data.empty() ? 0 : 1;
            }
        }
        size_t start = file.size();
        // Offsets and stored sizes are 32-bit fields, so a container that outgrows them fails here
        // and is not written.
        ok = start <= UINT32_MAX &&
             AppendEntryBlocks(data, level, static_cast<size_t>(blockKB) * 1024, file) &&
             file.size() - start <= UINT32_MAX;
        entry.DataOffset = static_cast<uint32_t>(start);
        entry.StoredSize = static_cast<uint32_t>(file.size() - start);
        // Freed as soon as it is packed, so the plain and packed forms of the whole container are
        // not in memory together.
        std::vector<uint8_t>().swap(data);
    }
    Header = header;
    std::memcpy(file.data(), &header, sizeof(header));
    // The struct is packed, so its memory is the file layout. Cursors are written as they stand,
    // and Open sets them to 0.
    if (directoryBytes > 0)
        std::memcpy(file.data() + sizeof(header), Directory.data(), directoryBytes);
    ok = ok && WriteFileAtomic(Path, file);
    Modified = false;
    return ok;
}

// Writes nothing: changes not saved by Close before this are lost. Path, Header and BlockSize keep
// their values.
void TDatFile::Done() {
    CloseHandle();
    Directory.clear();
    data_.clear();
    loaded_.clear();
    Selected = -1;
}
