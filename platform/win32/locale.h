// The thread's locale identifier, taken on Linux from the POSIX locale variables.
#pragma once

#include "platform/win32/types.h"

#include <string_view>

namespace win32 {

using LCID = DWORD;
constexpr LCID LOCALE_EN_US = 0x0409;

// The identifier of the locale named by LC_ALL, else LC_MESSAGES, else LANG (the first that is set and
// not empty); 0x0409 when none is set or the name is not known.
LCID GetThreadLocale();
// The identifier of one locale name ("de_AT.UTF-8", "fr", "es_MX@euro"); 0x0409 for names not known
// ("C", "POSIX", empty). A language without a known territory gives its default identifier.
LCID LocaleNameToLcid(std::string_view name);

} // namespace win32
