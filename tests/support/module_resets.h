// Every module's state back to its start, before each test of every test program (test_main.cpp), so
// that no test sees what an earlier one left and the tests pass in any order.
#pragma once

#include <string_view>
#include <vector>

// Calls the reset of every library the test program links (each resets all its modules) and of the
// programs' sources it compiles: those sources first, then the screens, and the platform last; then installs
// the test programs' own procedures again (the throwing halt, the quiet message boxes, the failing
// device-thread fault). A library the program does not link is left out: its reset is not pulled into the
// program for this.
void ResetAllModules();

// The names of the resets ResetAllModules calls, in its order, whether or not the program links them
// (tests/tools/module_resets_test.cpp checks the list against the sources).
std::vector<std::string_view> ModuleResetNames();

// Whether this program links the library reset of that name.
bool ModuleResetLinked(std::string_view name);
