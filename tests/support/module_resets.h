// Every module's state back to its start, before each test of every test program (test_main.cpp), so
// that no test sees what an earlier one left and the tests pass in any order.
#pragma once

// Calls the reset of every module the test program links, screens first and the platform last, and then
// installs the test programs' own procedures again (the throwing halt, the quiet message boxes, the
// failing device-thread fault). A module the program does not link is left out: its reset is not
// pulled into the program for this.
void ResetAllModules();
