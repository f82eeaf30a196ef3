// The form library's busy cursor between tests: what a test that stops inside a busy section leaves, the
// shared reset before the next takes away.
#include "platform/vcl/vcl.h"
#include "tests/support/module_resets.h"

#include <gtest/gtest.h>

namespace {

TEST(BusyCursor, TheModuleResetsEndTheBusySectionsATestLeftOpen) {
    vcl::Application::Initialize();
    vcl::Application::SetBusyCursor(true);
    vcl::Application::SetBusyCursor(true);
    ASSERT_TRUE(vcl::Application::BusyCursor());

    ResetAllModules();
    EXPECT_FALSE(vcl::Application::BusyCursor()) << "the busy sections an earlier test left open";

    // A section opened afterwards ends with its own end.
    vcl::Application::SetBusyCursor(true);
    EXPECT_TRUE(vcl::Application::BusyCursor());
    vcl::Application::SetBusyCursor(false);
    EXPECT_FALSE(vcl::Application::BusyCursor());
}

} // namespace
