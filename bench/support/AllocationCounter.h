// Counts every allocation of the program, so that a benchmark can show what
// its work asks of the heap. Include it from the one .cpp of a benchmark
// program (it replaces operator new and delete for the whole program).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace BenchSupport {
inline std::atomic<long> g_allocations{0};
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
} // namespace BenchSupport

// g++ sees the replaced operators inlined next to malloc/free and warns of a
// mismatch that is not there: new and delete both go through malloc/free here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    BenchSupport::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
