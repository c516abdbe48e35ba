/*
 * Replaces the global allocation operators so that heap use through them can be counted. The
 * replaced new forms pass through Allocate, which raises a program-wide and a per-thread counter
 * before taking memory from the C heap; AllocationCount reads either one. Releases are not
 * counted, so the totals only grow.
 */
#include "AllocCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
// Plain and zero-initialised, so a thread's first allocation needs no allocation to set it up.
thread_local uint64_t t_allocations = 0;

void* Allocate(std::size_t size, std::size_t align) {
    // Relaxed order is enough, as the counter guards no other data. Failed requests count too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    // malloc(0) may return null, which would be mistaken for running out of memory.
    if (size == 0) size = 1;
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128. Plain forms
    // pass 0 and take malloc.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace bench {
uint64_t AllocationCount(Counted who) {
    return who == Counted::ThisThread ? t_allocations : g_allocations.load(std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
// Allocate throws on failure, and this form must return null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
// free accepts memory from both malloc and aligned_alloc, so size and alignment go unused.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
