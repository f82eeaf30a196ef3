// The form library's state (the busy cursor) back to its start: one call that resets every module of the
// library, for the tests to run in any order. A module of the library that keeps state adds its reset here.
#pragma once

void ResetVclLibrary();
