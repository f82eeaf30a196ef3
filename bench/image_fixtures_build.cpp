// The benchmarks make their image files with the tests' fixture writers; the benchmark build does not
// build the test support library, so the writers are compiled into it here.
#include "tests/support/image_fixtures.cpp" // NOLINT(bugprone-suspicious-include)
