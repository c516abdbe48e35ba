#pragma once
// Counts heap allocations made through the global operator new in the benchmark binary.
#include <cstdint>

namespace bench {

uint64_t AllocationCount();

// Allocations made between construction and Count().
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - start_; }

private:
    uint64_t start_;
};

}  // namespace bench
