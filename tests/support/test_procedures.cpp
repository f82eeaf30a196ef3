#include "tests/support/test_procedures.h"

#include "platform/d3d9/device_thread.h"
#include "platform/win32/message_box.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void QuietMessageBox(const std::string&, const std::string&, uint32_t) {}

// A device call from a thread other than the device's fails the running test, on either device.
void FailTheTest(const std::string& message) {
    ADD_FAILURE() << message;
}

} // namespace

void InstallTestProcedures() {
    InstallThrowingHalt();
    win32::SetMessageBoxProc(QuietMessageBox);
    d3d9::SetDeviceThreadFaultProc(FailTheTest);
}
