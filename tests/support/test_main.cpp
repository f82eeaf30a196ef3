// Shared main of every test program: fatal halts throw, message boxes stay quiet.
#include "engine/system.h"
#include "platform/win32/message_box.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

namespace {

void QuietMessageBox(const std::string&, const std::string&, uint32_t) {}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InstallThrowingHalt();
    win32::SetMessageBoxProc(QuietMessageBox);
    return RUN_ALL_TESTS();
}
