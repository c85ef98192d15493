#pragma once

// The memory bound of a fuzz target as a property: the heap's high-water mark during one read, from
// the sanitizer allocator's own count, must stay within a bound that follows from the input's size.
// A read that goes beyond it is a finding (the process aborts with the figures).
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tarvisk::fuzz {

inline std::atomic<std::size_t> heapPeak{0};

inline void OnMalloc(const volatile void*, std::size_t) {
    std::size_t now = __sanitizer_get_current_allocated_bytes();
    std::size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void OnFree(const volatile void*) {}

// Runs `read`, passing on what it throws; aborts when the heap grew by more than `bound` bytes at any
// moment during it.
template <class F>
void WithinBound(const char* what, std::size_t inputBytes, std::size_t bound, F&& read) {
    static const bool installed = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
    (void)installed;
    const std::size_t base = __sanitizer_get_current_allocated_bytes();
    heapPeak = base;
    auto check = [&] {
        std::size_t grew = heapPeak.load() - base;
        if (grew <= bound) return;
        std::fprintf(stderr, "%s: %zu input bytes took %zu heap bytes, beyond the bound of %zu\n", what, inputBytes, grew,
                     bound);
        std::abort();
    };
    try {
        read();
    } catch (...) {
        check();
        throw;
    }
    check();
}

} // namespace tarvisk::fuzz
