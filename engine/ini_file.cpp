/*
 * Splits an ini text into sections and trimmed lines, answers key lookups in the selected section,
 * and joins everything into text again. Loading records raw lines as ranges of text_; ParseLine
 * replaces such a range with an owned key and value when a key is read or written, and SplitItems
 * cuts the value into list items when one is asked for. A section has to be selected before keys
 * or lines can be reached, and loading drops the selection. Reads and writes also move
 * lineCursor_, which ReadNextLine continues from.
 */
#include "engine/ini_file.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "engine/text.h"
#include "platform/win32/code_page.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
    // The cast keeps bytes of 128 and above, such as those of UTF-8 letters, from comparing as
    // negative and counting as blank where char is signed. Control bytes, tabs, CR and LF do
    // count.
    return static_cast<unsigned char>(c) <= 32;
}

// The result is a view into the caller's bytes, so it must not outlive them.
std::string_view TrimBytes(std::string_view bytes) {
    size_t start = 0, end = bytes.size();
    while (start < end && IsBlank(bytes[start]))
        ++start;
    while (end > start && IsBlank(bytes[end - 1]))
        --end;
    return bytes.substr(start, end - start);
}

// Gives the byte that ends a quoted or bracketed stretch opened by c, or 0 when c opens none.
// SplitItems uses the same 0 for "not inside a stretch".
char ClosingOf(char c) {
    switch (c) {
    case '"':
        return '"';
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    default:
        return 0;
    }
}

constexpr std::string_view LineEnd = "\r\n";

} // namespace

TIniFile::TIniFile() = default;
TIniFile::~TIniFile() = default;

bool TIniFile::Load(std::string_view path) {
    // Set before reading, so that after a missing file a Save without a path still creates it
    // under this name.
    SetPath(path);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        // A missing file reads as an empty document; nothing is created.
        if (path.empty() || !IsFilePresent(path)) {
            Clear();
            text_.clear();
            return false;
        }
        FatalError("TIniFile.Load(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    }
    LoadFromText(bytes);
    return true;
}

void TIniFile::LoadFromText(std::string_view bytes) {
    Clear();
    text_.assign(bytes.data(), bytes.size());
    const char* base = text_.data();
    size_t size = text_.size();
    size_t pos = 0;
    bool first = true;
    while (pos < size) {
        // The range runs past the LF; the trimming below then takes off LF and CR alike, so both
        // line-end styles load the same way.
        const void* lf = std::memchr(base + pos, '\n', size - pos);
        size_t next = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : size;
        size_t start = pos, end = next;
        // A byte-order mark on the first line vanishes with the trimming.
        if (first && end - start > 3 && std::memcmp(base + start, "\xEF\xBB\xBF", 3) == 0)
            start += 3;
        first = false;
        pos = next;
        while (start < end && IsBlank(base[start]))
            ++start;
        while (end > start && IsBlank(base[end - 1]))
            --end;
        if (start < end && base[start] == '[') {
            Section& section = sections_.emplace_back();
            section.HasHeader = true;
            std::string_view header(base + start + 1, end - start - 1);
            // "[ video ] ; main" gives the name "video" and the tail " ; main". Without a closing
            // bracket, close is npos and the rest of the line becomes the name.
            size_t close = header.find(']');
            section.Name = std::string(TrimBytes(header.substr(0, close)));
            if (close != std::string_view::npos)
                section.HeaderTail = std::string(header.substr(close + 1));
            continue;
        }
        // Lines ahead of the first header go into a nameless section without a header, which
        // SelectSection finds under the empty name.
        if (sections_.empty())
            sections_.emplace_back();
        Line& line = sections_.back().Lines.emplace_back();
        // A blank line is stored with length 0, so it keeps its place when the document is
        // written.
        line.RawStart = static_cast<uint32_t>(start);
        line.RawLength = static_cast<uint32_t>(end - start);
    }
}

bool TIniFile::Save(std::string_view path) {
    // The folder keeps its trailing separator, so plain joining gives the full path. A path passed
    // in does not change the remembered one.
    std::string target = path.empty() ? folder_ + fileName_ : std::string(path);
    if (target.empty())
        return false;
    return WriteFileAtomic(target, SaveToText());
}

// Lines are joined with CRLF and the last one gets no line end. Raw lines come out as they were
// trimmed on loading; parsed ones are rebuilt as key, separator and value, so "a = 1 , 2" becomes
// "a=1,2" once its items have been split.
std::string TIniFile::SaveToText() const {
    std::string out;
    out.reserve(text_.size() + 64);
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        bool lastSection = s + 1 == sections_.size();
        // A section emptied by ClearSection has no header flag, name, tail or lines, and so writes
        // nothing.
        if (section.HasHeader || !section.Name.empty() || !section.HeaderTail.empty()) {
            out += '[';
            out += section.Name;
            out += ']';
            out += section.HeaderTail;
            if (!(lastSection && section.Lines.empty()))
                out += LineEnd;
        }
        for (size_t l = 0; l < section.Lines.size(); ++l) {
            const Line& line = section.Lines[l];
            if (line.Value) {
                out += line.Value->Key;
                out += keySeparator_;
                out += WholeValue(*line.Value);
            } else {
                out += RawOf(line);
            }
            if (!(lastSection && l + 1 == section.Lines.size()))
                out += LineEnd;
        }
    }
    return out;
}

void TIniFile::Clear() {
    for (int32_t i = 0; i < SectionCount(); ++i)
        ClearSection(i);
    sections_.clear();
    selected_ = -1;
    lineCursor_ = -1;
}

// The emptied section stays in the list, so the indexes of the others and the current selection
// keep their meaning.
void TIniFile::ClearSection(int32_t index) {
    if (index < 0 || index >= SectionCount())
        return;
    Section& section = sections_[static_cast<size_t>(index)];
    section.Name.clear();
    section.HeaderTail.clear();
    section.HasHeader = false;
    section.Lines.clear();
}

std::string TIniFile::GetFolder() const {
    return folder_;
}

void TIniFile::SetPath(std::string_view path) {
    folder_ = ExtractFolderPart(path);
    fileName_ = ExtractNamePart(path);
}

// The first section of that name wins. When none matches, the earlier selection and cursor stay,
// so a caller that ignores the result goes on working in the old section.
bool TIniFile::SelectSection(std::string_view name) {
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].Name == name) {
            selected_ = static_cast<int32_t>(i);
            lineCursor_ = 0;
            return true;
        }
    }
    return false;
}

bool TIniFile::SelectSectionIndex(int32_t index) {
    if (index < 0 || index >= SectionCount())
        return false;
    selected_ = index;
    lineCursor_ = 0;
    return true;
}

std::string TIniFile::SectionName(int32_t index) const {
    if (index < 0 || index >= SectionCount())
        return {};
    return sections_[static_cast<size_t>(index)].Name;
}

int32_t TIniFile::SectionCount() const {
    return static_cast<int32_t>(sections_.size());
}

int32_t TIniFile::LineCount() const {
    const Section* section = Selected();
    return section != nullptr ? static_cast<int32_t>(section->Lines.size()) : 0;
}

int32_t TIniFile::CurrentLine() const {
    return lineCursor_;
}

std::string TIniFile::ReadLine(int32_t n) {
    const Section* section = Selected();
    if (section == nullptr || n < 0 || n >= static_cast<int32_t>(section->Lines.size()))
        return {};
    const Line& line = section->Lines[static_cast<size_t>(n)];
    // Parsed lines have given up their raw range, so they have no raw text to return. The cursor
    // stays put in this case.
    if (line.Value || line.RawLength == 0)
        return {};
    lineCursor_ = n;
    return std::string(RawOf(line));
}

// The cursor moves on even when the line is blank, parsed or past the end, so empty text does not
// mark the end of a section; compare CurrentLine with LineCount for that. After ReadString it
// stands on the key's own line, so the first call returns empty text and the second the line
// below.
std::string TIniFile::ReadNextLine() {
    int32_t n = lineCursor_;
    std::string text = ReadLine(n);
    lineCursor_ = n + 1;
    return text;
}

std::u16string TIniFile::ReadNextLineWide() {
    return win32::Utf8ToWide(ReadNextLine());
}

bool TIniFile::KeyExists(std::string_view key) {
    return FindKey(key) >= 0;
}

// Finds the key, parses its line in place and leaves the cursor there. A missing key, a missing
// item and an empty value all give empty text.
std::string TIniFile::ReadString(std::string_view key, int32_t item) {
    int32_t index = FindKey(key);
    if (index < 0)
        return {};
    lineCursor_ = index;
    bool wantItem = item >= 1;
    if (!ParseLine(index, wantItem))
        return {};
    Parsed& parsed = *Selected()->Lines[static_cast<size_t>(index)].Value;
    // Once the value has been split, this is the trimmed items joined again, so "1 , 2" reads as
    // "1,2".
    if (item == -1)
        return WholeValue(parsed);
    if (!wantItem)
        return {};
    if (!parsed.Split)
        SplitItems(parsed);
    if (static_cast<size_t>(item) > parsed.Items.size())
        return {};
    return parsed.Items[static_cast<size_t>(item) - 1];
}

std::u16string TIniFile::ReadWideString(std::string_view key, int32_t item) {
    return win32::Utf8ToWide(ReadString(key, item));
}

// Splits the value to count it: "1,,2" has three items, the middle one empty, "1,2," has two and
// an empty value none. The cursor does not move.
int32_t TIniFile::ValueCount(std::string_view key) {
    int32_t index = FindKey(key);
    if (index < 0 || !ParseLine(index, true))
        return 0;
    Parsed& parsed = *Selected()->Lines[static_cast<size_t>(index)].Value;
    if (!parsed.Split)
        SplitItems(parsed);
    return static_cast<int32_t>(parsed.Items.size());
}

// The default also stands in for a key that is present with an empty value, as in ReadFloat and
// ReadBool.
int32_t TIniFile::ReadInteger(std::string_view key, int32_t item, int32_t defaultValue) {
    std::string text = ReadString(key, item);
    return text.empty() ? defaultValue : TextToInt(text);
}

float TIniFile::ReadFloat(std::string_view key, int32_t item, float defaultValue) {
    std::string text = ReadString(key, item);
    return text.empty() ? defaultValue : TextToFloat(text);
}

bool TIniFile::ReadBool(std::string_view key, int32_t item, bool defaultValue) {
    std::string text = ReadString(key, item);
    return text.empty() ? defaultValue : TextToBool(text);
}

// Appends a line for an unknown key, otherwise changes the first matching line in place. The value
// is copied.
void TIniFile::WriteString(std::string_view key, std::string_view value, int32_t item) {
    Section* section = Selected();
    if (section == nullptr || key.empty())
        return;
    int32_t index = FindKey(key);
    if (index < 0) {
        auto parsed = std::make_unique<Parsed>();
        parsed->Key = std::string(key);
        if (item >= 1) {
            parsed->Split = true;
            // Items before the written one are filled with empty text: a new key k with item 3 set
            // to "x" is saved as "k=,,x".
            parsed->Items.resize(static_cast<size_t>(item));
            parsed->Items.back() = std::string(value);
        } else if (item == 0) {
            // Item 0 creates the key with an empty value; for a key that already exists it changes
            // nothing.
            parsed->Split = true;
        } else {
            parsed->Items.emplace_back(value);
        }
        section->Lines.emplace_back().Value = std::move(parsed);
        lineCursor_ = static_cast<int32_t>(section->Lines.size()) - 1;
        return;
    }
    lineCursor_ = index;
    if (item == 0 || !ParseLine(index, item >= 1))
        return;
    Parsed& parsed = *section->Lines[static_cast<size_t>(index)].Value;
    if (item < 0) {
        // Dropping the split state lets the new whole value be split afresh, so writing "1,2"
        // makes ValueCount return 2.
        parsed.Split = false;
        parsed.Items.assign(1, std::string(value));
        return;
    }
    if (!parsed.Split)
        SplitItems(parsed);
    if (parsed.Items.size() < static_cast<size_t>(item))
        parsed.Items.resize(static_cast<size_t>(item));
    parsed.Items[static_cast<size_t>(item) - 1] = std::string(value);
}

void TIniFile::WriteString(std::string_view key, std::u16string_view value, int32_t item) {
    // The explicit view selects the byte overload, and the converted text lives until that call
    // has returned.
    WriteString(key, std::string_view(win32::WideToUtf8(value)), item);
}

void TIniFile::WriteInteger(std::string_view key, int64_t value, int32_t item) {
    WriteString(key, std::string_view(IntToText(value, false)), item);
}

void TIniFile::WriteFloat(std::string_view key, float value, int32_t item) {
    WriteString(key, std::string_view(FloatToText(value, -1)), item);
}

void TIniFile::WriteBool(std::string_view key, bool value, int32_t item) {
    WriteString(key, std::string_view(BoolToText(value)), item);
}

// Returns the first matching line, comparing raw lines without parsing them so that a lookup
// leaves the document unchanged.
int32_t TIniFile::FindKey(std::string_view key) const {
    const Section* section = Selected();
    if (key.empty() || section == nullptr)
        return -1;
    for (size_t i = 0; i < section->Lines.size(); ++i) {
        const Line& line = section->Lines[i];
        if (line.Value) {
            if (line.Value->Key == key)
                return static_cast<int32_t>(i);
            continue;
        }
        std::string_view raw = RawOf(line);
        if (raw.size() <= key.size() || raw.compare(0, key.size(), key) != 0)
            continue;
        size_t p = key.size();
        // After the key bytes, blanks alone may precede the separator: key "a" matches "a =1" but
        // not "ab=1".
        while (p < raw.size() && raw[p] != keySeparator_ && IsBlank(raw[p]))
            ++p;
        if (p < raw.size() && raw[p] == keySeparator_)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The view points into text_, which therefore must not change while raw lines refer to it.
std::string_view TIniFile::RawOf(const Line& line) const {
    return std::string_view(text_).substr(line.RawStart, line.RawLength);
}

// The pointer is good until sections_ changes; nullptr means that no section is selected.
TIniFile::Section* TIniFile::Selected() {
    if (selected_ < 0 || selected_ >= SectionCount())
        return nullptr;
    return &sections_[static_cast<size_t>(selected_)];
}

const TIniFile::Section* TIniFile::Selected() const {
    if (selected_ < 0 || selected_ >= SectionCount())
        return nullptr;
    return &sections_[static_cast<size_t>(selected_)];
}

bool TIniFile::ParseLine(int32_t index, bool split) {
    Section* section = Selected();
    if (section == nullptr || index < 0 || index >= static_cast<int32_t>(section->Lines.size()))
        return false;
    Line& line = section->Lines[static_cast<size_t>(index)];
    if (!line.Value) {
        std::string_view raw = RawOf(line);
        // The first separator divides the line, so "a = b=c" gives key "a" and value "b=c".
        size_t separator = raw.find(keySeparator_);
        if (separator == std::string_view::npos)
            return false;
        auto parsed = std::make_unique<Parsed>();
        parsed->Key = std::string(TrimBytes(raw.substr(0, separator)));
        parsed->Items.emplace_back(TrimBytes(raw.substr(separator + 1)));
        line.Value = std::move(parsed);
        line.RawStart = 0;
        line.RawLength = 0;
    }
    if (split && !line.Value->Split)
        SplitItems(*line.Value);
    return true;
}

// Separators inside quotes or brackets do not split, and the enclosing bytes stay in the item: 1,
// "a,b", (2,3) gives three items. Nesting is not counted: the first matching closing byte ends the
// stretch, and an unclosed one runs to the end of the value.
void TIniFile::SplitItems(Parsed& parsed) const {
    if (parsed.Split)
        return;
    // The value is moved out first because clearing Items would destroy the text that the item
    // views below point into.
    std::string value = parsed.Items.empty() ? std::string() : std::move(parsed.Items.front());
    parsed.Items.clear();
    parsed.Split = true;
    size_t itemStart = 0;
    char closing = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (closing != 0) {
            if (c == closing)
                closing = 0;
            continue;
        }
        if (c == listSeparator_) {
            parsed.Items.emplace_back(TrimBytes(std::string_view(value).substr(itemStart, i - itemStart)));
            itemStart = i + 1;
            continue;
        }
        closing = ClosingOf(c);
    }
    // A separator at the very end adds no empty item; an empty value gives none.
    if (itemStart < value.size())
        parsed.Items.emplace_back(TrimBytes(std::string_view(value).substr(itemStart)));
}

std::string TIniFile::WholeValue(const Parsed& parsed) const {
    if (!parsed.Split)
        return parsed.Items.empty() ? std::string() : parsed.Items.front();
    std::string out;
    for (size_t i = 0; i < parsed.Items.size(); ++i) {
        if (i > 0)
            out += listSeparator_;
        out += parsed.Items[i];
    }
    return out;
}
