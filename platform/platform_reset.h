// The platform layers' state (the device back end, the shader log, the code page, the window layer, the
// sleep and the local time) back to its start: one call that resets every module of the library, for the
// tests to run in any order. A module of the library that keeps state adds its reset here.
#pragma once

void ResetPlatformLibrary();
