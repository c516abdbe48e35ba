#pragma once
// FNV-1a over the bits of what a checkpoint covers: the same state gives the same hash on
// every build and machine, and any changed value (a float's last bit included) changes it.
#include <cstdint>
#include <cstring>

class StateHasher {
public:
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xFFu;
            h_ *= 0x100000001B3ull;
        }
    }
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Add(bool v) { Add(static_cast<uint64_t>(v ? 1 : 0)); }
    void Add(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Add(static_cast<uint64_t>(bits));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};
