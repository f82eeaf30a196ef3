/*
 * Loads a whole text file into Lines and indexes its "[name]" lines as sections, each a range of
 * line numbers. Lookups work on the selected section: FindKeyLine finds the line, ReadString cuts
 * out the value, and the typed readers convert that text. Selected starts at 0, so the first
 * section is in force until another is chosen. Sections hold indices into Lines, so Lines must not
 * change after loading.
 */
#include "engine/script_text.h"

#include "engine/file_utils.h"
#include "engine/packed_file.h"

namespace {

// Only the first "=" counts: "key=" is dropped, while "a=b=" stays. A "//" after leading blanks is
// not seen as a comment.
bool DroppedByFilter(const std::string& line) {
    if (line.empty() || line.compare(0, 2, "//") == 0)
        return true;
    size_t equals = line.find('=');
    return equals != std::string::npos && equals + 1 == line.size();
}

} // namespace

TScript::TScript(std::string_view path, bool filter)
    : Folder(ExtractFolderPart(path)), FileName(ExtractNamePart(path)) {
    TZipFile reader;
    reader.Init();
    reader.Open(path, 0);
    std::string line;
    while (!reader.Eof()) {
        reader.ReadLine(line);
        if (!filter || !DroppedByFilter(line))
            Lines.push_back(line);
    }
    reader.Close(CloseNoWrite);

    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& text = Lines[i];
        size_t close = text.find(']', 1);
        if (text.empty() || text[0] != '[' || close == std::string::npos)
            continue;
        if (!Sections.empty())
            Sections.back().LastLine = static_cast<int32_t>(i) - 1;
        TScriptSection section;
        section.Name = text.substr(1, close - 1);
        section.FirstLine = static_cast<int32_t>(i) + 1;
        // Provisional end at the last line of the file; the next header, if there is one, pulls it
        // back.
        section.LastLine = static_cast<int32_t>(Lines.size()) - 1;
        Sections.push_back(section);
    }
}

bool TScript::SelectSectionIndex(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(Sections.size()))
        return false;
    Selected = index;
    return true;
}

// With duplicate names the first section wins; a later one can be reached only by its index.
bool TScript::SelectSection(std::string_view name) {
    for (size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].Name == name) {
            Selected = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

int32_t TScript::FindKeyLine(std::string_view key) const {
    // Selected is public and is 0 even when there are no sections, so it is checked on each
    // lookup.
    if (Selected < 0 || Selected >= static_cast<int32_t>(Sections.size()))
        return -1;
    const TScriptSection& section = Sections[static_cast<size_t>(Selected)];
    int32_t found = -1;
    for (int32_t i = section.FirstLine; i <= section.LastLine; ++i) {
        const std::string& line = Lines[static_cast<size_t>(i)];
        size_t equals = line.find('=');
        // The scan goes on after a match, which is how the last duplicate wins. Only the file's
        // key is trimmed; the caller's key is compared as given.
        if (equals != std::string::npos && TrimText(std::string_view(line).substr(0, equals)) == key)
            found = i;
    }
    return found;
}

bool TScript::HasKey(std::string_view key) const {
    return FindKeyLine(key) >= 0;
}

std::string ScriptField(std::string_view value, int32_t field) {
    std::string text(value);
    // The added comma closes the last field, so the loop needs no special case for it. For a,
    // "b,c", d field 2 gives b,c. An unclosed quote hides this comma too, and the result is then
    // empty.
    text += ',';
    bool inQuotes = false;
    int32_t number = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            inQuotes = !inQuotes;
        } else if (text[i] == ',' && !inQuotes) {
            if (number == field) {
                std::string piece = TrimText(std::string_view(text).substr(start, i - start));
                if (!piece.empty() && piece[0] == '"')
                    piece = piece.size() >= 2 ? piece.substr(1, piece.size() - 2) : std::string();
                return piece;
            }
            ++number;
            start = i + 1;
        }
    }
    return {};
}

std::string TScript::ReadString(std::string_view key, int32_t field) const {
    int32_t line = FindKeyLine(key);
    if (line < 0)
        return {};
    const std::string& text = Lines[static_cast<size_t>(line)];
    // FindKeyLine returns only lines with "=", so the find succeeds; any later "=" stays part of
    // the value.
    std::string_view value = std::string_view(text).substr(text.find('=') + 1);
    if (field <= 0)
        return TrimText(value);
    return ScriptField(value, field);
}

float TScript::ReadFloat(std::string_view key, int32_t field, float defaultValue) const {
    std::string text = ReadString(key, field);
    // The default also applies when the key exists but its value or field is empty.
    return text.empty() ? defaultValue : TextToFloat(text);
}

int32_t TScript::ReadInteger(std::string_view key, int32_t field, int32_t defaultValue) const {
    std::string text = ReadString(key, field);
    return text.empty() ? defaultValue : TextToInt(text);
}

bool TScript::ReadBool(std::string_view key, int32_t field) const {
    std::string text = ReadString(key, field);
    // There is no default here: a missing key reads as false.
    return (!text.empty() && (text[0] == 'Y' || text[0] == 'y')) || text == "1";
}
