// The battle dump file and its name.
#include "game/battle/battle_dump.h"

#include "engine/packed_file.h"
#include "engine/support_folders.h"

#include <cstring>

namespace {

// Counted in UTF-8 bytes, not characters, and for the army name alone: the "Error! " prefix and
// the extension come on top.
constexpr size_t DumpNameCap = 64;

bool ForbiddenInName(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return true;
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return true;
    default:
        return false;
    }
}

// Expects a code point that is not a surrogate, which CodePoints ensures. U+0416 takes the
// two-byte branch: 0xC0 | 0x10 gives D0 and 0x80 | 0x16 gives 96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of UTF-16 text; a lone surrogate reads as "_".
std::u32string CodePoints(const std::u16string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half is used up here; without the extra step it would be read again as a
            // lone surrogate.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += U'_';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<uint8_t> BuildBattleDump(const TBattleArmy& side1, const TBattleArmy& side2) {
    std::vector<uint8_t> bytes(BattleDumpSize, 0);
    // A raw copy of the structure, so any change to the layout of TBattleArmy changes the file's
    // contents too.
    std::memcpy(bytes.data() + BattleDumpSide1, &side1, BattleArmySize);
    std::memcpy(bytes.data() + BattleDumpSide2, &side2, BattleArmySize);
    return bytes;
}

std::string SafeDumpName(const std::u16string& name, int32_t owner) {
    std::string out;
    bool leading = true;
    for (char32_t c : CodePoints(name)) {
        // Dots are dropped only until the first other character: "..a.b" becomes "a.b".
        if (leading && c == U'.')
            continue;
        leading = false;
        std::string piece;
        AppendUtf8(piece, ForbiddenInName(c) ? U'_' : c);
        // The whole encoded character is tested before it is added, so the cap cannot cut one in
        // half. With 63 bytes held, a two-byte character ends the name at 63.
        if (out.size() + piece.size() > DumpNameCap)
            break;
        out += piece;
    }
    // Reached for an empty name or one made of dots only.
    if (out.empty())
        out = "Army" + std::to_string(owner);
    return out;
}

std::u16string DumpArmyName(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode,
                            const TBattleInputs& inputs, int32_t& owner) {
    // In this mode the player holds side 1, so the dump takes the title and owner of side 2, the
    // army fought.
    bool second = mode == bmPlayerSide1;
    owner = second ? side2.Owner : side1.Owner;
    return inputs.DumpTitles[second ? 1 : 0];
}

std::string BattleDumpPath(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode, bool error,
                           const TBattleInputs& inputs) {
    int32_t owner = 0;
    std::u16string name = DumpArmyName(side1, side2, mode, inputs, owner);
    std::string folder = SaveFolderPath;
    // An empty folder gets no separator, which leaves a relative file name rather than one at the
    // root.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + (error ? "Error! " : "") + SafeDumpName(name, owner) + ".Bgd";
}

bool SaveBattleDump(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode, bool error,
                    const TBattleInputs& inputs) {
    std::vector<uint8_t> bytes = BuildBattleDump(side1, side2);
    TZipFile file;
    file.Init();
    if (!file.Write(bytes.data(), BattleDumpSize, 0)) {
        // The path is handed over only in the successful Close below, so a failed write ends
        // without naming a file.
        file.Close(CloseNoWrite);
        return false;
    }
    return file.Close(ClosePlain, BattleDumpPath(side1, side2, mode, error, inputs));
}
