// The engine's configuration document: a whole ini text held in memory, read lazily, changed in place
// and written back with its layout.
//
// Every line of the file is kept (comments and other lines included). A key line stays raw text until a
// key read or write reaches it. Texts are bytes; key and section names compare byte for byte. Item
// numbers: -1 the whole value, n >= 1 the n-th list item, 0 no item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    TIniFile();
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // Replaces the contents with the file's lines. A missing file gives an empty document and creates
    // nothing (false); a file that exists but cannot be read ends the program ("TIniFile.Load(" + path
    // + ") -> FILE NOT FOUND!"). The file is opened read-only.
    bool Load(std::string_view path);
    // Loads from bytes in memory, as Load does from a file's bytes (folder and file name unchanged).
    void LoadFromText(std::string_view bytes);
    // Writes the document to the path, or to the loaded folder and file name when the path is empty,
    // through a temporary file renamed over the target. False when the file could not be written (the
    // target is then left as it was).
    bool Save(std::string_view path = {});
    // The bytes Save writes.
    std::string SaveToText() const;
    void Clear();
    void ClearSection(int32_t index);
    // The folder of the loaded file, with its trailing separator.
    std::string GetFolder() const;
    // Sets the folder and file name that Save without a path writes to (as Load does).
    void SetPath(std::string_view path);

    bool SelectSection(std::string_view name);
    bool SelectSectionIndex(int32_t index);
    std::string SectionName(int32_t index) const;
    int32_t SectionCount() const;
    int32_t LineCount() const;
    int32_t CurrentLine() const;

    // Raw lines of the selected section: a blank or parsed line, or one outside the section, reads as
    // empty text.
    std::string ReadLine(int32_t n);
    std::string ReadNextLine();
    std::u16string ReadNextLineWide();

    bool KeyExists(std::string_view key);
    std::string ReadString(std::string_view key, int32_t item = -1);
    std::u16string ReadWideString(std::string_view key, int32_t item = -1);
    int32_t ValueCount(std::string_view key);
    int32_t ReadInteger(std::string_view key, int32_t item, int32_t defaultValue);
    float ReadFloat(std::string_view key, int32_t item, float defaultValue);
    bool ReadBool(std::string_view key, int32_t item, bool defaultValue);

    // Writes go to the selected section; nothing happens when none is selected.
    void WriteString(std::string_view key, std::string_view value, int32_t item = -1);
    // Wide text is stored UTF-8 encoded.
    void WriteString(std::string_view key, std::u16string_view value, int32_t item = -1);
    void WriteInteger(std::string_view key, int64_t value, int32_t item = -1);
    void WriteFloat(std::string_view key, float value, int32_t item = -1);
    void WriteBool(std::string_view key, bool value, int32_t item = -1);

    // Index of the key's line in the selected section, -1 when missing.
    int32_t FindKey(std::string_view key) const;

private:
    struct Parsed {
        std::string Key;
        std::vector<std::string> Items;
        // false: Items holds the whole value as its one element; true: the value split into list items.
        bool Split = false;
    };
    struct Line {
        // Raw bytes: a range of Text_ while the line is raw; empty for blank and parsed lines.
        uint32_t RawStart = 0;
        uint32_t RawLength = 0;
        std::unique_ptr<Parsed> Value;
    };
    struct Section {
        std::string Name;
        std::string HeaderTail;
        // The section came from a header line (so it is written back with one, also as "[]").
        bool HasHeader = false;
        std::vector<Line> Lines;
    };

    std::string_view RawOf(const Line& line) const;
    Section* Selected();
    const Section* Selected() const;
    // Turns a raw line into a parsed one (split when asked); false when it has no key separator.
    bool ParseLine(int32_t index, bool split);
    void SplitItems(Parsed& parsed) const;
    std::string WholeValue(const Parsed& parsed) const;

    std::vector<Section> sections_;
    char keySeparator_ = '=';
    char listSeparator_ = ',';
    int32_t selected_ = -1;
    int32_t lineCursor_ = -1;
    std::string folder_;
    std::string fileName_;
    // The loaded bytes that raw lines point into.
    std::string text_;
};
