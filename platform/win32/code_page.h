// Narrow text is bytes in the active code page (1251 Cyrillic or 1252 Western); wide text is UTF-16.
// These tables are our own; nothing here asks the host's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win32 {

// Selects the active code page; any value other than 1251 selects 1252.
void SetCodePage(int codePage);
int ActiveCodePage();
// Code page 1252 again, as at the start.
void ResetCodePage();

unsigned char UpperChar(unsigned char c);
unsigned char LowerChar(unsigned char c);
char16_t LowerWideChar(char16_t c);
char16_t UpperWideChar(char16_t c);

// One byte of the active page to its UTF-16 unit and back ('?' for units the page lacks).
char16_t CodePageCharToWide(unsigned char c);
unsigned char WideCharToCodePage(char16_t c);

std::u16string CodePageToWide(std::string_view text);
std::string WideToCodePage(std::u16string_view text);

// UTF-8 <-> UTF-16. Malformed UTF-8 bytes become U+FFFD; unpaired surrogates become U+FFFD in UTF-8.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
// Narrow text to UTF-8 for the terminal and the system's dialogs: text of the active page, or text that is
// UTF-8 already (a name the system gave), which stays as it is.
std::string NarrowToUtf8(std::string_view text);

} // namespace win32
