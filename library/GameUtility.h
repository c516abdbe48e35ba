#pragma once
// General helpers of the in-house library.
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

class GameUtility {
public:
    // The index guard: true for an absent or empty collection and for an index outside it.
    template <class C>
    static bool OutOfRange(int index, const C* collection) {
        return collection == nullptr || OutOfRange(index, static_cast<int>(collection->size()));
    }
    template <class C>
        requires requires(const C& c) { c.size(); }
    static bool OutOfRange(int index, const C& collection) {
        return OutOfRange(index, static_cast<int>(collection.size()));
    }
    static bool OutOfRange(int index, int count) { return index < 0 || index >= count; }

    // a + b held at the ends of the 32-bit range instead of wrapping: stored counts (gold, the
    // stage number, streaks) at the limit stay at the limit.
    static int SaturatingAdd(int a, int b) {
        const long long sum = static_cast<long long>(a) + b;
        if (sum > INT32_MAX) return INT32_MAX;
        if (sum < INT32_MIN) return INT32_MIN;
        return static_cast<int>(sum);
    }

    // "{0:#,##0.##}": thousands grouped with commas, at least one integer digit, up to two
    // rounded fraction digits without trailing zeros; "0" rather than an empty text.
    template <class T>
        requires std::is_arithmetic_v<T>
    static std::string GetCommaThreeDigits(T num) {
        if constexpr (std::is_integral_v<T>) {
            return GroupInteger(static_cast<long long>(num) < 0, Magnitude(num), "");
        } else {
            const double v = static_cast<double>(num);
            if (!std::isfinite(v)) return v != v ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
            const long long hundredths = std::llround(std::fabs(v) * 100.0);  // halves away from zero
            const unsigned long long whole = static_cast<unsigned long long>(hundredths / 100);
            const int frac = static_cast<int>(hundredths % 100);
            std::string fraction;
            if (frac != 0) {
                fraction = "." + std::to_string(frac / 10) + (frac % 10 ? std::to_string(frac % 10) : "");
            }
            return GroupInteger(v < 0 && hundredths != 0, whole, fraction);
        }
    }

private:
    template <class T>
    static unsigned long long Magnitude(T num) {
        if constexpr (std::is_signed_v<T>) {
            const long long v = static_cast<long long>(num);
            return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        } else {
            return static_cast<unsigned long long>(num);
        }
    }
    static std::string GroupInteger(bool negative, unsigned long long magnitude, const std::string& fraction);
};
