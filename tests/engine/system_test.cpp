/*
 * Checks the engine's start-up and shutdown, fatal errors, the collected error box, the user name
 * and data folder lookups, and pixel buffers. Message boxes and the home lookup go through
 * replaceable hooks, so the fixture records box texts in a list and nothing waits for a click.
 * Start-ups are counted: a SystemStartup needs its own SystemShutdown, and the last one shows the
 * errors and clears the program folder. The fixture resets the module afterwards, so a test that
 * stops early leaves no count behind.
 */
#include "engine/main_window.h"
#include "engine/pixel_buffer.h"
#include "engine/system.h"
#include "platform/win32/message_box.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/system_info.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// At namespace scope, so that a plain function and lambdas without captures can fill these lists.
std::vector<std::string> boxes;
std::vector<std::string> order;

// Joins the three arguments into one text, so a single comparison covers caption, message and
// flags.
void RecordBox(const std::string& text, const std::string& caption, uint32_t flags) {
    boxes.push_back(caption + "|" + text + "|" + std::to_string(flags));
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        order.clear();
        previousBox = win32::SetMessageBoxProc(RecordBox);
    }
    void TearDown() override {
        win32::SetMessageBoxProc(previousBox);
        ResetSystemModule();
    }
    win32::MessageBoxProc previousBox = nullptr;
};

TEST_F(SystemTest, HaltAppendsLineFeedCarriageReturnAndMessage) {
    try {
        FatalError("LoadTexture(a.tga) -> FILE NOT FOUND!");
        // Reached if FatalError comes back to its caller, which it must not do.
        FAIL() << "the halt returned";
    } catch (const HaltException& e) {
        // Line feed comes before carriage return. Each message brings this prefix itself, so
        // messages can simply be appended to one log.
        EXPECT_EQ(e.Log, "\n\rLoadTexture(a.tga) -> FILE NOT FOUND!");
    }
}

TEST_F(SystemTest, ErrorBoxShowsEveryMessageInOrderOnce) {
    SystemStartup();
    ErrorLog = "\n\rfirst";
    ErrorLog += "\n\rsecond";
    EXPECT_EQ(ErrorBoxText(), "ERRORS:\n\rfirst\n\rsecond");
    // Taken before the shutdown, which empties program texts such as ProgramFolder.
    std::string caption = ProgramName;
    SystemShutdown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], caption + "|ERRORS:\n\rfirst\n\rsecond|16");
}

TEST_F(SystemTest, NestedStartupActsOnceAndOnlyTheLastShutdownActs) {
    SystemStartup();
    SystemStartup();
    EXPECT_FALSE(ProgramFolder.empty());
    // Ends with a separator, so a file name can follow directly.
    EXPECT_EQ(ProgramFolder.back(), '/');
    EXPECT_GE(ProcessorCount, 1u);
    ErrorLog = "\n\rx";
    // Lowers the count from 2 to 1: no box appears and the folder text stays.
    SystemShutdown();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ProgramFolder.empty());
    SystemShutdown();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ProgramFolder.empty());
    SystemShutdown(); // unmatched: nothing
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SystemTest, ProgramNameComesFromTheProgramFile) {
    SystemStartup();
    // Tied to the name of the test program; renaming that binary breaks this check.
    EXPECT_EQ(ProgramName, "test_engine");
    EXPECT_EQ(ProgramFileName, "test_engine");
    SystemShutdown();
}

TEST_F(SystemTest, ShutdownGivesUpTheSingleInstanceMutex) {
    const std::string name = "VelmoraShutdownTest";
    // False means that this call took the mutex, which the engine then holds until shutdown.
    ASSERT_FALSE(IsAlreadyRunning(name));
    win32::HANDLE seen = win32::OpenMutex(win32::SYNCHRONIZE, false, name);
    ASSERT_NE(seen, nullptr);
    // A named mutex lives as long as one handle to it is open, so this one must be closed or it
    // would outlast the shutdown.
    win32::CloseHandle(seen);
    SystemStartup();
    SystemShutdown();
    // The game's handle was the only one: the mutex is gone, and a second copy may start.
    EXPECT_EQ(win32::OpenMutex(win32::SYNCHRONIZE, false, name), nullptr);
}

TEST_F(SystemTest, FinalizersRunNewestFirstAndOnce) {
    RegisterModuleFinalizer([] { order.push_back("a"); });
    RegisterModuleFinalizer([] { order.push_back("b"); });
    RunModuleFinalizers();
    // The first run empties the list, so the second adds nothing to the order.
    RunModuleFinalizers();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

// Sets or unsets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        // Keeps the value from before the first change. HOME is set twice in one test, and saving
        // again would restore "/home/ivan" in place of the real value.
        if (saved_.find(name) == saved_.end()) {
            const char* old = getenv(name);
            // nullopt stands for a variable that was not set, which differs from one set to an
            // empty text.
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs when a failed ASSERT leaves the test early as well.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The profile name (and so the start of every saved game's name) is the user's name; without one in the
// environment it is a plain name, never empty.
TEST_F(SystemTest, UserNameComesFromUsernameThenUserThenAPlainName) {
    const struct {
        const char* username;
        const char* user;
        const char* fromEnvironment;
        const char* expected;
    } cases[] = {
        {"Ivan", "ivan", "Ivan", "Ivan"}, {nullptr, "ivan", "ivan", "ivan"},
        {"", "ivan", "ivan", "ivan"},     {nullptr, nullptr, "", "Player"},
        {"", "", "", "Player"},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.Set("USERNAME", c.username);
        env.Set("USER", c.user);
        // An empty variable counts as a missing one. GetEnvUserName may return an empty text; it
        // is the start-up that puts "Player" in its place.
        EXPECT_EQ(GetEnvUserName(), c.fromEnvironment);
        SystemStartup();
        EXPECT_EQ(UserName, c.expected);
        SystemShutdown();
    }
}

TEST_F(SystemTest, LocalApplicationDataFolderHasNoTrailingSeparator) {
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", "/tmp/velmora-data/");
    EXPECT_EQ(GetSpecialFolder(0x1C), "/tmp/velmora-data");
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("HOME", "/home/ivan");
    EXPECT_EQ(GetSpecialFolder(0x1C), "/home/ivan/.local/share");
    env.Set("HOME", nullptr);
    // Without either variable the home folder comes from the password database.
    const std::string databaseHome = win32::PasswordDatabaseHome();
    // An account may have no home or just "/", for instance in a container; neither is usable, so
    // nothing is expected then.
    if (!databaseHome.empty() && databaseHome != "/") {
        EXPECT_EQ(GetSpecialFolder(0x1C), databaseHome + "/.local/share");
    }
    win32::HomeLookup previous = win32::SetHomeLookup([] { return std::string("/home/olga/"); });
    EXPECT_EQ(GetSpecialFolder(0x1C), "/home/olga/.local/share");
    // The unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. An empty, root or relative home must yield no folder, not a path built on it.
    for (auto none : {+[] { return std::string(); }, +[] { return std::string("/"); },
                      +[] { return std::string("relative"); }}) {
        win32::SetHomeLookup(none);
        EXPECT_EQ(GetSpecialFolder(0x1C), "");
    }
    win32::SetHomeLookup(previous);
    EXPECT_EQ(GetSpecialFolder(0x05), ""); // a folder the system does not give
}

TEST(PixelBuffer, ZeroFilledRowsTopFirst) {
    TPixelBuffer* buffer = NewPixelBuffer(3, 2, 32);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 3 * 2 * 4; ++i)
        EXPECT_EQ(buffer->Data[i], 0);
    // A row takes 3 pixels of 4 bytes, 12 in total, so pixel (1, 1) lies at 12 + 4 = 16.
    EXPECT_EQ(PixelAddress(*buffer, 1, 1), buffer->Data + 16);
    // Freeing also nulls the caller's pointer, so the second call gets null and does nothing.
    FreePixelBuffer(buffer);
    EXPECT_EQ(buffer, nullptr);
    FreePixelBuffer(buffer);
}

} // namespace
