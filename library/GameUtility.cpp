#include "library/GameUtility.h"

std::string GameUtility::GroupInteger(bool negative, unsigned long long magnitude, const std::string& fraction) {
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + fraction.size() + 1);
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out += fraction;
    return out.empty() ? "0" : out;
}
