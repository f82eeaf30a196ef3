// The bytes the test program holds on its heap: for checks that a step gives back what it took.
#pragma once

#include <cstddef>

// Under the address sanitizer, what its allocator counts as handed out (freed memory waiting in its
// quarantine is not counted); otherwise what the C library's allocator has handed out.
size_t LiveHeapBytes();
