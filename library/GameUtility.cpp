/*
 * Formats numbers and text, looks up enumeration values and currency codes, edits layer masks and
 * computes angles and rotations. No function keeps state between calls; random results come from
 * the generator the caller passes in and advance it. Failed lookups answer with an empty optional
 * or an empty string instead of throwing. The full-circle angle is built from the unsigned angle
 * between two vectors plus the side on which the second one lies.
 */
#include "library/GameUtility.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "platform/Random.h"

// The sign is passed apart from the magnitude, so even the most negative 64-bit value fits. The
// fraction is appended as it is and must bring its own decimal point.
std::string GameUtility::GroupInteger(bool negative, unsigned long long magnitude, const std::string& fraction) {
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + fraction.size() + 1);
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6
        // left and one with 3 left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out += fraction;
    return out.empty() ? "0" : out;
}

// ---- enumerations --------------------------------------------------------------------------

std::optional<long long> GameUtility::FindValue(const lib::EnumType& type, const std::string& name, bool ignoreCase) {
    auto lower = [](std::string s) {
        // tolower is undefined for negative values, which a plain char may hold for non-ASCII
        // bytes, hence the cast.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = ignoreCase ? lower(name) : name;
    // Declaration order decides: the first matching name wins, which matters when names differ
    // only by case.
    for (const auto& [n, v] : type.values)
        if ((ignoreCase ? lower(n) : n) == wanted) return v;
    return std::nullopt;
}

// The match is case-sensitive. The first declared value stands in for an unknown name only on
// request, and an unregistered or empty enumeration still gives nothing.
std::optional<long long> GameUtility::GetEnumValue(const lib::EnumType* type, const std::string& valueName,
                                                   bool useFirstAsDefault) {
    if (!type) return std::nullopt;
    if (auto v = FindValue(*type, valueName, false)) return v;
    if (useFirstAsDefault && !type->values.empty()) return type->values.front().second;
    return std::nullopt;
}

// Gives the number back only if it is a declared value, so this doubles as a membership test.
std::optional<long long> GameUtility::GetEnumValue(const lib::EnumType* type, long long number) {
    if (!type) return std::nullopt;
    for (const auto& [n, v] : type->values)
        if (v == number) return v;
    return std::nullopt;
}

std::optional<long long> GameUtility::GetEnumValueByIndex(const lib::EnumType* type, int index) {
    if (!type) return std::nullopt;
    // A negative index is raised to 0 before the unsigned cast, so -5 gives the first value, while
    // an index past the end gives nothing.
    const size_t i = static_cast<size_t>(std::max(0, index));
    if (i >= type->values.size()) return std::nullopt;
    return type->values[i].second;
}

// Takes one draw, which shifts the sequence for everything else sharing this generator.
uint32_t GameUtility::DrawSeed(eng::Random& random) { return random.NextU32(); }

// ---- text ----------------------------------------------------------------------------------

namespace {
// Up to two decimals, rounded half away from zero, without trailing zeros; "0" for what
// rounds to zero.
std::string TwoDecimals(double v) {
    // Handled first because llround has no defined result for NaN or infinity.
    if (!std::isfinite(v)) return v != v ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    const long long hundredths = std::llround(v * 100.0);
    if (hundredths == 0) return "0";
    // Negating in unsigned arithmetic avoids overflow for the lowest long long.
    const unsigned long long m = hundredths < 0 ? 0ull - static_cast<unsigned long long>(hundredths)
                                                : static_cast<unsigned long long>(hundredths);
    std::string out = (hundredths < 0 ? "-" : "") + std::to_string(m / 100);
    const int frac = static_cast<int>(m % 100);
    // The tens digit is written even when 0, and the last digit only when it is not: 1250
    // hundredths become 12.5, and 105 become 1.05.
    if (frac != 0) out += "." + std::to_string(frac / 10) + (frac % 10 ? std::to_string(frac % 10) : "");
    return out;
}

struct Currency {
    const char* iso;
    const char* symbol;
};
// Region order decides which code a shared symbol gives back ("$" is USD).
constexpr Currency kCurrencies[] = {
    {"USD", "$"},   {"EUR", "€"},  {"GBP", "£"},  {"JPY", "¥"},  {"CNY", "¥"},   {"KRW", "₩"},  {"INR", "₹"},
    {"RUB", "₽"},   {"BRL", "R$"}, {"CAD", "$"},  {"AUD", "$"},  {"CHF", "CHF"}, {"MXN", "$"},  {"TRY", "₺"},
    {"VND", "₫"},   {"THB", "฿"},  {"PHP", "₱"},  {"ILS", "₪"},  {"PLN", "zł"},  {"SEK", "kr"}, {"NOK", "kr"},
    {"DKK", "kr."}, {"ZAR", "R"},  {"IDR", "Rp"}, {"UAH", "₴"},  {"NGN", "₦"},   {"TWD", "$"},  {"HKD", "$"},
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Equal lengths are required first, which keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

// The product is formed in double and then rounded: 0.125 times 100 gives "12.5%".
std::string GameUtility::GetRateFormat(float num, float multiplyNum) {
    return TwoDecimals(static_cast<double>(num) * static_cast<double>(multiplyNum)) + "%";
}

std::string GameUtility::GetIntFormat(float num) {
    if (!std::isfinite(num)) return "0";
    // Floors toward negative infinity, so -1.5 gives "-2". The clamp to the 32-bit range keeps the
    // cast defined; 3e9 gives "2147483647".
    const double floored = std::floor(static_cast<double>(num));
    return std::to_string(static_cast<long long>(std::clamp(floored, -2147483648.0, 2147483647.0)));
}

std::string GameUtility::OrdinalSuffixOf(int number) {
    // Widened before negating, since the lowest int has no positive counterpart.
    const long long n = number < 0 ? -static_cast<long long>(number) : number;
    // The teens are tested before the last digit: 112 gives "th" although it ends in 2, while 121
    // gives "st".
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    switch (n % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

std::string GameUtility::GetHex64(uint64_t value) {
    // Sixteen digits plus the terminator; 255 comes out as 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, value);
    return buf;
}

std::string GameUtility::GetCurrencySymbol(const std::string& currency) {
    if (currency.empty()) return "";
    for (const Currency& c : kCurrencies)
        if (SameIgnoringCase(currency, c.iso)) return c.symbol;
    return "";
}

std::string GameUtility::GetISOCurrencySymbol(const std::string& symbol) {
    if (symbol.empty()) return "";
    // Table order settles shared symbols: "¥" gives JPY and "kr" gives SEK, so a code does not
    // always survive a trip through its symbol.
    for (const Currency& c : kCurrencies)
        if (SameIgnoringCase(symbol, c.symbol)) return c.iso;
    return "";
}

// Reads the trailing identifier of an expression and returns it only for a member access:
// "player.speed" gives "speed", while plain "speed" or a call ending in ")" gives an empty string.
std::string GameUtility::GetVariableName(std::string_view expression) {
    while (!expression.empty() && std::isspace(static_cast<unsigned char>(expression.back()))) expression.remove_suffix(1);
    size_t start = expression.size();
    while (start > 0) {
        const unsigned char c = static_cast<unsigned char>(expression[start - 1]);
        if (!std::isalnum(c) && c != '_') break;
        --start;
    }
    const std::string_view name = expression.substr(start);
    // The digit test keeps the "5" of "1.5" from passing as a member name.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return "";
    // A member access: something before the name, joined by "." or "->".
    const std::string_view before = expression.substr(0, start);
    const bool member = (!before.empty() && before.back() == '.') || (before.size() >= 2 && before.substr(before.size() - 2) == "->");
    return member ? std::string(name) : "";
}

// ---- layer masks --------------------------------------------------------------------------

bool GameUtility::Contains(int mask, std::span<const int> layers) {
    // Without this an empty list would count as fully contained, as the loop would find nothing
    // missing.
    if (layers.empty()) return false;
    for (int layer : layers)
        if ((mask & LayerBit(layer)) == 0) return false;
    return true;
}

void GameUtility::Remove(int& mask, std::span<const int> layers) {
    for (int layer : layers) mask &= ~LayerBit(layer);
}

// ---- colours and angles ----------------------------------------------------------------------

eng::Color GameUtility::GetColor(int r, int g, int b, int a) {
    // Maps 0 to 255 onto 0 to 1 without clamping, so 510 gives 2.
    return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
            static_cast<float>(a) / 255.f};
}

eng::Color GameUtility::GetColor(float r, float g, float b, float a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

float GameUtility::Vector3AngleWith180(glm::vec3 from, glm::vec3 to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    // A zero-length vector has no direction; returning 0 avoids dividing by zero.
    if (denominator < 1e-15f) return 0.f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return
    // NaN.
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.f, 1.f);
    return glm::degrees(std::acos(cosine));
}

// The sign tells on which side of forward the target lies, seen about up: forward +Z, target +X
// and up +Y give 1. Parallel or opposite vectors give 0.
int GameUtility::AngleDir(glm::vec3 forward, glm::vec3 target, glm::vec3 up) {
    const float side = glm::dot(glm::cross(forward, target), up);
    return side > 0.f ? 1 : side < 0.f ? -1 : 0;
}

float GameUtility::Vector3AngleWith360(glm::vec3 from, glm::vec3 to, glm::vec3 up) {
    float angle = Vector3AngleWith180(from, to);
    // The unsigned angle cannot tell the two sides apart, so the negative side is mirrored: 90
    // degrees with AngleDir -1 becomes 270. Opposite vectors have side 0 and stay at 180.
    if (AngleDir(from, to, up) < 0) angle = 360.f - angle;
    // A tiny angle on the negative side would otherwise read as almost 360 instead of about 0.
    if (angle > 359.9999f) angle -= 360.f;
    return angle;
}

// Positive degrees turn +Y toward +Z: (0, 1, 0) by 90 gives about (0, 0, 1).
glm::vec3 GameUtility::RotateX(glm::vec3 v, float degrees) {
    const float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// Positive degrees turn +Z toward +X, so the sine signs are swapped compared with the other two
// axes.
glm::vec3 GameUtility::RotateY(glm::vec3 v, float degrees) {
    const float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Positive degrees turn +X toward +Y.
glm::vec3 GameUtility::RotateZ(glm::vec3 v, float degrees) {
    const float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float GameUtility::WrapAngle(float angle) {
    // Whole turns go first, then results above 180 move down by one turn: 450 gives 90, 270 gives
    // -90, and 180 stays.
    angle = std::fmod(angle, 360.f);
    return angle > 180.f ? angle - 360.f : angle;
}

// Multiplying a whole-number draw by 45 keeps the result on eighth-turn steps.
float GameUtility::GetRandomRotateValue(eng::Random& random) { return static_cast<float>(random.Range(0, 8) * 45); }
