#include "engine/packed_file.h"

#include "engine/bzip2_stream.h"
#include "engine/file_utils.h"

#include <algorithm>
#include <climits>
#include <cstring>

TCloseRequest DecodeCloseMode(uint8_t mode, bool modified) {
    int level = mode & 0x0F;
    if (level > LevelAsRead)
        level = 0;
    switch (mode & 0xF0) {
    case CloseNoWrite:
        return {false, 0};
    case ClosePlain:
        return {true, 0};
    case CloseIfModified:
        return {modified, LevelAsRead};
    case ClosePackedLevel1:
        return {true, 1};
    default:
        return {true, level};
    }
}

bool PackContent(const uint8_t* content, size_t size, int level, uint16_t blockSizeKB, uint8_t reserved,
                 std::string& out) {
    if (size > UINT32_MAX)
        return false;
    TPackedHeader header;
    std::memcpy(header.Magic, PackedFileMagic, 4);
    header.BlockSizeKB = blockSizeKB;
    header.Level = static_cast<uint8_t>(level);
    header.Reserved = reserved;
    header.ContentSize = static_cast<uint32_t>(size);
    out.assign(reinterpret_cast<const char*>(&header), sizeof(header));
    out.reserve(sizeof(header) + size / 2 + 64);
    if (blockSizeKB == 0)
        return AppendBzip2Block(content, size, level, out);
    // (size div B) + 1 blocks: the last holds size mod B bytes and is an empty stream when that is 0.
    const size_t block = static_cast<size_t>(blockSizeKB) * 1024;
    for (size_t start = 0;; start += block) {
        size_t count = std::min(block, size - start);
        if (!AppendBzip2Block(content + start, count, level, out))
            return false;
        if (count < block)
            return true;
    }
}

void TZipFile::Init() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    capacity_ = 0;
    size_ = 0;
    Cursor = 0;
    Path.clear();
    Modified = false;
    Packed = false;
    Header = TPackedHeader{};
    BlockSize = 0;
}

void TZipFile::Reset(int32_t capacity) {
    // A new file's capacity (the event log asks for 20 MB) is held only as far as writes fill it.
    buffer_.clear();
    buffer_.shrink_to_fit();
    capacity_ = std::max(capacity, 0);
    size_ = 0;
    Cursor = 0;
}

void TZipFile::Open(std::string_view path, int32_t capacity) {
    if (!path.empty())
        Path = std::string(path);
    Modified = false;
    Packed = true;
    std::string file;
    if (!ReadWholeFile(Path, file) || file.empty()) {
        // A new file starts afresh: nothing of a file opened before is held as its header.
        Header = TPackedHeader{};
        Reset(capacity);
        return;
    }
    // The first 12 bytes are taken as the header whatever the form: a plain file packed on closing keeps
    // its byte 7 as the reserved byte.
    Header = TPackedHeader{};
    if (file.size() >= sizeof(TPackedHeader))
        std::memcpy(&Header, file.data(), sizeof(Header));
    if (file.size() >= sizeof(TPackedHeader) && file[0] == PackedFileMagic[0] &&
        file[2] == PackedFileMagic[2] && file[3] == PackedFileMagic[3]) {
        Unpack(file);
        return;
    }
    Packed = false;
    buffer_.assign(file.begin(), file.end());
    size_ = static_cast<int32_t>(file.size());
    capacity_ = size_;
    Cursor = 0;
}

void TZipFile::Unpack(const std::string& file) {
    BlockSize = Header.BlockSizeKB;
    const size_t content = std::min<size_t>(Header.ContentSize, INT32_MAX);
    const size_t block = static_cast<size_t>(BlockSize) * 1024;
    const size_t blocks = block == 0 ? 1 : content / block + 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    std::vector<uint8_t> out;
    size_t pos = sizeof(TPackedHeader);
    // Damage (a length past the end, a stream that does not decode or decodes to more than its share)
    // ends the content after the last sound block.
    for (size_t b = 0; b < blocks; ++b) {
        if (file.size() - pos < 4)
            break;
        size_t length = LoadU32(bytes + pos);
        pos += 4;
        if (length > file.size() - pos)
            break;
        size_t limit = block == 0 ? content : std::min(block, content - out.size());
        if (!DecodeBzip2Stream(bytes + pos, length, limit, out))
            break;
        pos += length;
    }
    out.shrink_to_fit();
    buffer_ = std::move(out);
    size_ = static_cast<int32_t>(buffer_.size());
    capacity_ = size_;
    Cursor = 0;
}

bool TZipFile::Close(uint8_t mode, std::string_view path) {
    if (!path.empty() && path != Path)
        Path = std::string(path);
    TCloseRequest request = DecodeCloseMode(mode, Modified);
    bool ok = true;
    if (request.Write) {
        int level = request.Level;
        if (level == LevelAsRead) {
            // A file read packed keeps its level; one read plain, or new, is written plain.
            int held = Header.Level & 0x0F;
            level = Packed && held >= 1 && held <= 9 ? held : 0;
        }
        std::string bytes;
        if (level >= 1 && level <= 9) {
            auto blockKB = static_cast<uint16_t>(BlockSize >= 0 && BlockSize <= UINT16_MAX ? BlockSize : 0);
            ok = PackContent(buffer_.data(), static_cast<size_t>(size_), level, blockKB, Header.Reserved,
                             bytes);
            if (ok)
                std::memcpy(&Header, bytes.data(), sizeof(Header));
        } else {
            bytes.assign(reinterpret_cast<const char*>(buffer_.data()), static_cast<size_t>(size_));
        }
        ok = ok && WriteFileAtomic(Path, bytes);
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    capacity_ = 0;
    size_ = 0;
    Cursor = 0;
    return ok;
}

int32_t TZipFile::Read(void* buffer, int32_t count, int32_t position) {
    if (buffer == nullptr || count <= 0 || Cursor < 0 || Cursor >= size_)
        return 0;
    int32_t from = position == -1 ? Cursor : position;
    if (from < 0 || from >= size_)
        return 0;
    int32_t n = std::min(count, size_ - from);
    std::memcpy(buffer, buffer_.data() + from, static_cast<size_t>(n));
    Cursor = from + n;
    return n;
}

void TZipFile::ReadLine(std::string& text) {
    text.clear();
    if (Cursor < 0)
        return;
    while (Cursor < size_) {
        uint8_t c = buffer_[static_cast<size_t>(Cursor++)];
        if (c == '\n')
            return;
        if (c == '\r') {
            // Only the line feed of a CR LF pair belongs to this line.
            if (Cursor < size_ && buffer_[static_cast<size_t>(Cursor)] == '\n')
                ++Cursor;
            return;
        }
        if (c > 13)
            text.push_back(static_cast<char>(c));
    }
}

bool TZipFile::Write(const void* buffer, int32_t count, int32_t position) {
    if (count <= 0)
        return count == 0;
    if (buffer == nullptr)
        return false;
    int64_t from = position == -1 ? Cursor : position;
    int64_t end = from + count;
    if (from < 0 || end > INT32_MAX)
        return false;
    const int64_t capacity = capacity_;
    if (end > capacity) {
        int64_t excess = end - capacity;
        capacity_ = static_cast<int32_t>(std::min<int64_t>(capacity + (excess / 1024 + 1) * 1024, INT32_MAX));
    }
    // The bytes between the content and a write past it read as zeros.
    if (end > static_cast<int64_t>(buffer_.size()))
        buffer_.resize(static_cast<size_t>(end), 0);
    std::memcpy(buffer_.data() + from, buffer, static_cast<size_t>(count));
    Cursor = static_cast<int32_t>(end);
    size_ = std::max(size_, Cursor);
    Modified = true;
    return true;
}

bool TZipFile::WriteText(std::string_view text) {
    std::string bytes(text);
    return Write(bytes.c_str(), static_cast<int32_t>(bytes.size() + 1), -1);
}
