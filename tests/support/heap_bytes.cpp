#include "tests/support/heap_bytes.h"

#include <malloc.h>

// Defined by the sanitizer's run-time library when the program is built with it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

size_t LiveHeapBytes() {
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
