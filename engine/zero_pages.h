// Tables that start as zero bytes without being written: large ones on pages that the kernel hands out
// zeroed (and maps only when first touched), small ones from calloc. A value-initialised element keeps
// those zero bytes (not its type's default member values) and is not written, so the pages of a sparse
// table that nothing writes never become resident. For element types whose all-zero bytes are a valid
// value (plain records of numbers), in tables sized once: an element value-initialised again in capacity
// that held another one would keep the old bytes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

// Tables from this size up get pages of their own.
constexpr size_t ZeroPageTableBytes = 64 * 1024;

template <typename T> class TZeroPageAllocator {
public:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    using value_type = T;
    using is_always_equal = std::true_type;

    TZeroPageAllocator() = default;
    template <typename U> TZeroPageAllocator(const TZeroPageAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        void* memory = nullptr;
        if (bytes >= ZeroPageTableBytes) {
            memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                memory = nullptr;
        } else {
            memory = std::calloc(count == 0 ? 1 : count, sizeof(T));
        }
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* table, size_t count) noexcept {
        if (count * sizeof(T) >= ZeroPageTableBytes)
            munmap(table, count * sizeof(T));
        else
            std::free(table);
    }

    // Value-initialisation keeps the zero bytes of fresh capacity.
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const TZeroPageAllocator<U>&) const noexcept { return true; }
};
