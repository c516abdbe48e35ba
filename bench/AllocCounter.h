#pragma once
// Counts heap allocations made through the global operator new in the benchmark binary.
#include <cstdint>

namespace bench {

// Whose allocations are counted: every thread's, or only those of the thread asking. A
// frame's own thread is held to allocating nothing in steady play, while workers beside it
// (decoding art a screen holds but does not show yet) allocate as they must.
enum class Counted { AllThreads, ThisThread };

uint64_t AllocationCount(Counted who = Counted::AllThreads);

// Allocations made between construction and Count().
class AllocationScope {
public:
    explicit AllocationScope(Counted who = Counted::AllThreads) : who_(who), start_(AllocationCount(who)) {}
    uint64_t Count() const { return AllocationCount(who_) - start_; }

private:
    Counted who_;
    uint64_t start_;
};

}  // namespace bench
