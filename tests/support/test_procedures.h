// The procedures every test program installs in place of the program's: fatal halts throw, message boxes
// stay quiet, a device call from the wrong thread fails the running test.
#pragma once

void InstallTestProcedures();
