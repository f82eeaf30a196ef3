#include "engine/pixel_buffer.h"
#include "engine/system.h"
#include "platform/win32/message_box.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> boxes;
std::vector<std::string> order;

void RecordBox(const std::string& text, const std::string& caption, uint32_t flags) {
    boxes.push_back(caption + "|" + text + "|" + std::to_string(flags));
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemModule();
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
        FAIL() << "the halt returned";
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Log, "\n\rLoadTexture(a.tga) -> FILE NOT FOUND!");
    }
}

TEST_F(SystemTest, ErrorBoxShowsEveryMessageInOrderOnce) {
    SystemStartup();
    ErrorLog = "\n\rfirst";
    ErrorLog += "\n\rsecond";
    EXPECT_EQ(ErrorBoxText(), "ERRORS:\n\rfirst\n\rsecond");
    std::string caption = ProgramName;
    SystemShutdown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], caption + "|ERRORS:\n\rfirst\n\rsecond|16");
}

TEST_F(SystemTest, NestedStartupActsOnceAndOnlyTheLastShutdownActs) {
    SystemStartup();
    SystemStartup();
    EXPECT_FALSE(ProgramFolder.empty());
    EXPECT_EQ(ProgramFolder.back(), '/');
    EXPECT_GE(ProcessorCount, 1u);
    ErrorLog = "\n\rx";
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
    EXPECT_EQ(ProgramName, "test_engine");
    EXPECT_EQ(ProgramFileName, "test_engine");
    SystemShutdown();
}

TEST_F(SystemTest, ShutdownRunsWindowHooksBeforeTheBox) {
    ReleaseInstanceMutexProc = [] { order.push_back("mutex"); };
    EndMessageLoopProc = [] { order.push_back("loop"); };
    SystemStartup();
    SystemShutdown();
    EXPECT_EQ(order, (std::vector<std::string>{"mutex", "loop"}));
}

TEST_F(SystemTest, FinalizersRunNewestFirstAndOnce) {
    RegisterModuleFinalizer([] { order.push_back("a"); });
    RegisterModuleFinalizer([] { order.push_back("b"); });
    RunModuleFinalizers();
    RunModuleFinalizers();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(SystemTest, UserNameFallsBackToUser) {
    std::string savedUserName = getenv("USERNAME") ? getenv("USERNAME") : "";
    bool hadUserName = getenv("USERNAME") != nullptr;
    setenv("USERNAME", "Ivan", 1);
    SystemStartup();
    EXPECT_EQ(UserName, "Ivan");
    SystemShutdown();
    if (hadUserName)
        setenv("USERNAME", savedUserName.c_str(), 1);
    else
        unsetenv("USERNAME");
}

TEST(PixelBuffer, ZeroFilledRowsTopFirst) {
    TPixelBuffer* buffer = NewPixelBuffer(3, 2, 32);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 3 * 2 * 4; ++i)
        EXPECT_EQ(buffer->Data[i], 0);
    EXPECT_EQ(PixelAddress(*buffer, 1, 1), buffer->Data + 16);
    FreePixelBuffer(buffer);
    EXPECT_EQ(buffer, nullptr);
    FreePixelBuffer(buffer);
}

} // namespace
