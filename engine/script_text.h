// TScript: a read-only reader of sectioned key=value text, read through TZipFile so that the file may be
// stored packed. The last of several lines with the same key wins; list fields lose their quotes.
#pragma once

#include "engine/text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TScriptSection {
    std::string Name;
    int32_t FirstLine = 0;
    int32_t LastLine = -1; // below FirstLine when the section is empty
};

class TScript {
public:
    // Reads the file; a missing file gives a script with no lines and no sections. With filter set,
    // empty lines, lines whose first "=" is their last character and lines starting with "//" are
    // dropped.
    TScript(std::string_view path, bool filter);

    int32_t LastSection() const { return static_cast<int32_t>(Sections.size()) - 1; }
    bool SelectSectionIndex(int32_t index);
    // Exact, case-sensitive name; the selection is unchanged when none matches.
    bool SelectSection(std::string_view name);
    bool HasKey(std::string_view key) const;
    // Field 0 or below: the whole value trimmed; field n: the n-th comma field (commas inside double
    // quotes do not split), trimmed, quotes removed. Empty when the key or the field is missing.
    std::string ReadString(std::string_view key, int32_t field) const;
    float ReadFloat(std::string_view key, int32_t field, float defaultValue) const;
    int32_t ReadInteger(std::string_view key, int32_t field, int32_t defaultValue) const;
    // True when the text begins with Y or y, or equals "1".
    bool ReadBool(std::string_view key, int32_t field) const;

    std::string Folder;
    std::string FileName;
    TStringArray Lines;
    std::vector<TScriptSection> Sections;
    int32_t Selected = 0;

private:
    // The line holding the last match of the key in the selected section, or -1.
    int32_t FindKeyLine(std::string_view key) const;
};

// The n-th (1-based) comma field of a script value, as TScript.ReadString gives it.
std::string ScriptField(std::string_view value, int32_t field);
