/*
 * Turns a POSIX locale name into a Windows locale identifier. GetThreadLocale picks the name from
 * the environment, and LocaleNameToLcid splits it and looks it up in a fixed table, with US
 * English as the last resort.
 */
#include "platform/win32/locale.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace win32 {
namespace {

struct LocaleRow {
    const char* Language;
    const char* Territory; // "" : the language's default identifier
    LCID Id;
};

// Published identifiers of the languages and territories the programs tell apart, plus the common
// defaults of other languages.
constexpr std::array<LocaleRow, 71> LocaleTable = {{
    {"de", "", 0x0407},   {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07},
    {"de", "LU", 0x1007}, {"de", "LI", 0x1407}, {"es", "", 0x0C0A},   {"es", "ES", 0x0C0A},
    {"es", "MX", 0x080A}, {"es", "GT", 0x100A}, {"es", "CR", 0x140A}, {"es", "PA", 0x180A},
    {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A}, {"es", "CO", 0x240A}, {"es", "PE", 0x280A},
    {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A}, {"es", "CL", 0x340A}, {"es", "UY", 0x380A},
    {"es", "PY", 0x3C0A}, {"es", "BO", 0x400A}, {"es", "SV", 0x440A}, {"es", "HN", 0x480A},
    {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A}, {"es", "US", 0x540A}, {"fr", "", 0x040C},
    {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C}, {"fr", "RE", 0x200C}, {"fr", "CD", 0x240C},
    {"fr", "SN", 0x280C}, {"fr", "CM", 0x2C0C}, {"fr", "CI", 0x300C}, {"fr", "ML", 0x340C},
    {"fr", "MA", 0x380C}, {"fr", "HT", 0x3C0C}, {"ru", "", 0x0419},   {"ru", "RU", 0x0419},
    {"ru", "MD", 0x0819}, {"uk", "", 0x0422},   {"uk", "UA", 0x0422}, {"be", "", 0x0423},
    {"be", "BY", 0x0423}, {"en", "", 0x0409},   {"en", "US", 0x0409}, {"en", "GB", 0x0809},
    {"en", "AU", 0x0C09}, {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809},
    {"it", "", 0x0410},   {"it", "IT", 0x0410}, {"it", "CH", 0x0810}, {"zh", "", 0x0804},
    {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"ja", "", 0x0411},
    {"ja", "JP", 0x0411}, {"pl", "", 0x0415},   {"pt", "", 0x0816},   {"pt", "BR", 0x0416},
    {"nl", "", 0x0413},   {"cs", "", 0x0405},   {"tr", "", 0x041F},
}};

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, and char may be signed, hence the cast to unsigned
    // char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// "de_AT.UTF-8" is cut to "de_AT", split into "de" and "AT", and gives 0x0C07. Letter case does
// not matter, and a hyphen serves as well as an underscore.
LCID LocaleNameToLcid(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos)
        name = name.substr(0, cut);
    const size_t underscore = name.find_first_of("_-");
    // Without a separator the position is npos, and substr takes the whole name as the language.
    const std::string language = Lower(name.substr(0, underscore));
    const std::string territory =
        underscore == std::string_view::npos ? "" : Upper(name.substr(underscore + 1));
    const LocaleRow* fallback = nullptr;
    for (const LocaleRow& row : LocaleTable) {
        if (language != row.Language)
            continue;
        // A name without a territory matches the row with the empty one, so "fr" gives 0x040C
        // directly.
        if (territory == row.Territory)
            return row.Id;
        // Remembered while the search goes on, since an exact territory may follow. "fr_XX" finds
        // none and ends with this row.
        if (row.Territory[0] == '\0')
            fallback = &row;
    }
    // A language the table lacks, such as the "C" locale, gives US English.
    return fallback ? fallback->Id : LOCALE_EN_US;
}

LCID GetThreadLocale() {
    // Listed by precedence, as POSIX ranks them for messages. The first variable that is set and
    // not empty decides, even if its name is unknown: LC_ALL=C hides a German LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return LocaleNameToLcid(value);
    }
    return LOCALE_EN_US;
}

} // namespace win32
