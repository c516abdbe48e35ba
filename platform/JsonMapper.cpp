/*
 * Converts between JSON text and values, and turns numbers into C++ types without silent overflow.
 * The header's templates walk records and vectors, reduce each number to a Number, and pass it to
 * the IntFrom, FloatFrom, DoubleFrom or BoolFrom here. A refused value throws JsonMappingError,
 * and each enclosing level prepends its own step through Within before rethrowing, so the finished
 * path reads from the outermost value inwards.
 */
#include "platform/JsonMapper.h"
#include "platform/FloatChars.h"

namespace eng {

JsonMappingError::JsonMappingError(std::string reason) : std::runtime_error("json mapping"), reason_(std::move(reason)) {
    Refresh();
}

// A step with an empty field is an index. The steps Items, 3, LIMIT_TIME give "Items", then "[3]"
// with no dot, then ".LIMIT_TIME".
std::string JsonMappingError::pathText() const {
    std::string out;
    for (const Step& step : path_) {
        if (step.field.empty()) {
            out += "[" + std::to_string(step.index) + "]";
        } else {
            if (!out.empty()) out += ".";
            out += step.field;
        }
    }
    return out;
}

std::string JsonMappingError::field() const {
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
        if (!it->field.empty()) return it->field;
    return {};
}

// Searches from the innermost end and passes over field names, so Items[3].LIMIT_TIME still yields
// 3.
int JsonMappingError::index() const {
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
        if (it->field.empty()) return it->index;
    return -1;
}

// Inserts at the front because the innermost handler runs first and outer ones follow as the
// exception unwinds.
void JsonMappingError::Within(std::string field) {
    path_.insert(path_.begin(), Step{std::move(field), -1});
    Refresh();
}

void JsonMappingError::Within(int index) {
    path_.insert(path_.begin(), Step{{}, index});
    Refresh();
}

// what() is noexcept and returns a pointer into what_, so the text is built ahead of time. Every
// change to path_ must be followed by this call, or what() reports the old path.
void JsonMappingError::Refresh() {
    const std::string path = pathText();
    what_ = path.empty() ? reason_ : path + ": " + reason_;
}

nlohmann::json JsonMapper::Parse(std::string_view text) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep where and why.
        std::string message = e.what();
        // Erases only when the message starts with the tag; the 2 covers the bracket and the space
        // after it.
        if (auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        throw JsonMappingError("malformed JSON: " + message);
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond the range of a double (1e999) is reported as out of range.
        std::string message = e.what();
        if (auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        throw JsonMappingError("malformed JSON: " + message);
    }
}

std::string JsonMapper::Dump(const nlohmann::ordered_json& value, int indent) {
    // The replace handler substitutes U+FFFD for invalid UTF-8, where the default handler would
    // throw. The false keeps non-ASCII text unescaped.
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

template <class Json>
std::string DescribeValue(const Json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return value.template get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: {
            std::string text = value.template get<std::string>();
            // Counts bytes: 37 plus three dots makes 40. The cut can split a multi-byte character,
            // which the replace handler below absorbs.
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return "the text " + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::discarded: return "nothing";
        // Signed, unsigned and floating-point numbers all land here.
        default: return "the number " + value.dump();
    }
}

}  // namespace

std::string JsonMapper::Describe(const nlohmann::json& value) { return DescribeValue(value); }
std::string JsonMapper::Describe(const nlohmann::ordered_json& value) { return DescribeValue(value); }

// In each case a value that fits returns at once, while break leads to the out-of-range error at
// the end.
int JsonMapper::IntFrom(const Number& n, const Described& described) {
    constexpr long long lo = std::numeric_limits<int>::min();
    constexpr long long hi = std::numeric_limits<int>::max();
    switch (n.kind) {
        case Number::Signed:
            if (n.s >= lo && n.s <= hi) return static_cast<int>(n.s);
            break;
        case Number::Unsigned:
            // No lower check is needed, and comparing as unsigned keeps huge values from wrapping
            // negative.
            if (n.u <= static_cast<unsigned long long>(hi)) return static_cast<int>(n.u);
            break;
        case Number::Float:
            // Refuses 1.5, and NaN too since it never equals itself. Infinity passes this test and
            // fails the range test below.
            if (n.f != std::floor(n.f)) throw JsonMappingError("expected a whole number, got " + described());
            // Both limits are exact as doubles, so the cast cannot overflow: 2147483647.0 passes,
            // 2147483648.0 does not.
            if (n.f >= static_cast<double>(lo) && n.f <= static_cast<double>(hi)) return static_cast<int>(n.f);
            break;
        case Number::NotANumber:
            throw JsonMappingError("expected a whole number, got " + described());
    }
    throw JsonMappingError("expected a 32-bit whole number, got " + described() + " (out of range)");
}

// Integers beyond 2^53 may round to a neighbouring double; this is not treated as an error.
double JsonMapper::DoubleFrom(const Number& n, const Described& described) {
    switch (n.kind) {
        case Number::Signed: return static_cast<double>(n.s);
        case Number::Unsigned: return static_cast<double>(n.u);
        case Number::Float: return n.f;
        case Number::NotANumber: break;
    }
    throw JsonMappingError("expected a number, got " + described());
}

float JsonMapper::FloatFrom(const Number& n, const Described& described) {
    const double d = DoubleFrom(n, described);
    // Beyond the largest float plus half its last step a double no longer rounds to a
    // finite float.
    constexpr double limit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    // Written as a negated "less than" so that NaN is refused as well. 3.4028235e38 lies just
    // above the largest float but rounds down to it and is accepted; 1e39 is refused.
    if (!(std::fabs(d) < limit))
        throw JsonMappingError("expected a 32-bit number, got " + described() + " (out of range)");
    return static_cast<float>(d);
}

// ReadBool has already handled true and false. The number must be stored as an integer, so 1.0 is
// refused although IntFrom would take it.
bool JsonMapper::BoolFrom(const Number& n, const Described& described) {
    if (n.kind == Number::Signed && (n.s == 0 || n.s == 1)) return n.s == 1;
    if (n.kind == Number::Unsigned && (n.u == 0 || n.u == 1)) return n.u == 1;
    throw JsonMappingError("expected true or false (or 1 or 0), got " + described());
}

nlohmann::ordered_json JsonMapper::WriteFloat(float value) {
    // Checked here because the JSON library would otherwise print NaN and infinities as null.
    if (!std::isfinite(value)) throw JsonMappingError("not a finite number");
    // The shortest decimal text of the float, carried as the double nearest to that text
    // so that the JSON writer prints the same short text. Should that double ever round
    // to a different float, the float's exact double value is written instead.
    char buffer[64];
    auto result = ToChars(buffer, buffer + sizeof buffer, value);
    // For 0.1f the text is "0.1" and the double read back prints as 0.1; widening the float
    // directly would print 0.10000000149011612.
    double shortest = 0;
    FromChars(buffer, result.ptr, shortest);
    if (static_cast<float>(shortest) != value) shortest = static_cast<double>(value);
    return nlohmann::ordered_json(shortest);
}

}  // namespace eng
