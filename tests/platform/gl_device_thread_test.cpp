// The one-thread rule on the OpenGL device: any call from a thread other than the device's is refused,
// with a message that names the call and the thread, and leaves the device as it was.
#include "tests/platform/device_thread_checks.h"
#include "tests/platform/gl_device_fixture.h"

#include <gtest/gtest.h>

namespace gltest {

namespace {

TEST_F(GLDeviceTest, ACallFromAnotherThreadIsRefusedAndNamed) {
    ExpectRefusedOnAnotherThread(Device);
}

} // namespace

} // namespace gltest
