/*
 * Checks how a locale name becomes a Windows locale identifier, and which environment variable
 * supplies that name for the thread's locale. The second test changes the process's environment
 * and puts it back at the end.
 */
#include "platform/win32/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ThreadLocale, LocaleNamesGiveTheirIdentifiers) {
    struct Case {
        const char* Name;
        win32::LCID Id;
    };
    // The low ten bits of an identifier are the language, the bits above them the variety: 0x0C07
    // is German (0x07) with variety 3, Austria. An unknown country falls back to the language's
    // default, as fr_XX gives 0x040C; an unknown language gives 0x0409.
    const Case cases[] = {{"de_AT.UTF-8", 0x0C07},
                          {"de_DE", 0x0407},
                          {"es_MX.UTF-8@euro", 0x080A},
                          {"es", 0x0C0A},
                          {"fr_CA", 0x0C0C},
                          {"fr_XX", 0x040C},
                          {"ru_RU.UTF-8", 0x0419},
                          {"uk_UA", 0x0422},
                          {"be_BY", 0x0423},
                          {"en_GB", 0x0809},
                          {"C", 0x0409},
                          {"POSIX", 0x0409},
                          {"", 0x0409},
                          {"xx_YY", 0x0409}};
    for (const Case& c : cases)
        EXPECT_EQ(win32::LocaleNameToLcid(c.Name), c.Id) << c.Name;
}

TEST(ThreadLocale, TheFirstSetVariableOfLcAllLcMessagesAndLangCounts) {
    struct Saved {
        const char* Name;
        std::string Value;
        bool Set;
    };
    // The order matters: the loop below pairs these entries by index with the values of each case.
    Saved saved[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
    for (Saved& s : saved) {
        const char* value = std::getenv(s.Name);
        s.Set = value != nullptr;
        s.Value = value ? value : "";
    }
    struct Case {
        const char* All;
        const char* Messages;
        const char* Lang;
        win32::LCID Id;
    };
    // An empty variable counts as unset: the second case passes over LC_ALL and takes de_DE.
    const Case cases[] = {{"fr_FR", "de_DE", "ru_RU", 0x040C},
                          {"", "de_DE", "ru_RU", 0x0407},
                          {nullptr, nullptr, "be_BY.UTF-8", 0x0423},
                          {nullptr, nullptr, nullptr, 0x0409}};
    for (const Case& c : cases) {
        const char* values[] = {c.All, c.Messages, c.Lang};
        for (size_t i = 0; i < 3; ++i) {
            if (values[i] != nullptr)
                setenv(saved[i].Name, values[i], 1);
            else
                unsetenv(saved[i].Name);
        }
        EXPECT_EQ(win32::GetThreadLocale(), c.Id);
    }
    for (const Saved& s : saved) {
        if (s.Set)
            setenv(s.Name, s.Value.c_str(), 1);
        else
            unsetenv(s.Name);
    }
}

} // namespace
