#pragma once
// Maps JSON objects onto plain records and writes records back, by exact field names.
//
// A record declares its fields in a static Fields() returning a tuple of JsonField entries
// (the JSON name and the member pointer), in the order they are written:
//
//     struct Row {
//         int ID = 0;
//         std::string NAME;
//         static auto Fields() { return std::tuple{eng::JsonField{"ID", &Row::ID},
//                                                  eng::JsonField{"NAME", &Row::NAME}}; }
//     };
//
// Field types: int (32-bit), float, double, bool, std::string, std::vector of any field
// type, and nested records. Reading is lenient about what is absent and strict about what
// is present: keys the record does not declare are ignored, absent fields keep the values
// they had, and a present value of the wrong type fails with a JsonMappingError whose path
// names the field (and the array index on the way to it).
//
// Accepted values: int takes an integral number within 32 bits (1e3 and 45.0 are fine,
// 1.5 is not); float and double take any number within range; bool takes true/false and
// also the numbers 0 and 1, because sheet text carries booleans as 1 and 0; strings take
// strings only. null counts as a value of the wrong type.
//
// Writing keeps the declared field order. A float is written as the shortest decimal text
// that reads back to the same 32-bit value (0.5f as 0.5, 0.1f as 0.1), so records
// round-trip exactly; NaN and infinities have no JSON form and fail the write.
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

template <class C, class M>
struct JsonField {
    const char* name;
    M C::*member;
};
template <class C, class M>
JsonField(const char*, M C::*) -> JsonField<C, M>;

template <class T>
concept JsonRecord = requires { T::Fields(); };

class JsonMappingError : public std::runtime_error {
public:
    // One step of the path from the mapped value to the failing one: a field name, or an
    // array index (field empty).
    struct Step {
        std::string field;
        int index = -1;
    };

    explicit JsonMappingError(std::string reason);

    const std::string& reason() const { return reason_; }
    const std::vector<Step>& path() const { return path_; }
    // "Items[3].LIMIT_TIME"; empty when the failing value is the mapped one itself.
    std::string pathText() const;
    // The innermost field name on the path, empty when there is none.
    std::string field() const;
    // The innermost array index on the path, -1 when there is none.
    int index() const;

    // Prepend a step while the error travels outwards.
    void Within(std::string field);
    void Within(int index);

    const char* what() const noexcept override { return what_.c_str(); }

private:
    void Refresh();
    std::string reason_;
    std::vector<Step> path_;
    std::string what_;
};

class JsonMapper {
public:
    // Parses JSON text; malformed text fails with a JsonMappingError telling where.
    static nlohmann::json Parse(std::string_view text);
    // Writes JSON text, compact (indent < 0) or indented; never fails on bad UTF-8 in strings.
    static std::string Dump(const nlohmann::ordered_json& value, int indent = -1);

    // Maps a JSON value onto an existing value (absent record fields keep their values).
    template <class T, class Json>
    static void Map(const Json& json, T& out) {
        if constexpr (std::is_same_v<T, bool>) {
            out = ReadBool(json);
        } else if constexpr (std::is_same_v<T, int>) {
            out = ReadInt(json);
        } else if constexpr (std::is_same_v<T, float>) {
            out = ReadFloat(json);
        } else if constexpr (std::is_same_v<T, double>) {
            out = ReadDouble(json);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) throw WrongType("a string", json);
            out = json.template get<std::string>();
        } else if constexpr (IsVector<T>::value) {
            if (!json.is_array()) throw WrongType("an array", json);
            T items(json.size());
            for (size_t i = 0; i < json.size(); ++i) {
                try {
                    Map(json[i], items[i]);
                } catch (JsonMappingError& e) {
                    e.Within(static_cast<int>(i));
                    throw;
                }
            }
            out = std::move(items);
        } else if constexpr (JsonRecord<T>) {
            if (!json.is_object()) throw WrongType("an object", json);
            std::apply([&](const auto&... field) { (MapField(json, out, field), ...); }, T::Fields());
        } else {
            static_assert(sizeof(T) == 0, "unsupported JSON field type");
        }
    }

    template <class T, class Json>
    static T Read(const Json& json) {
        T out{};
        Map(json, out);
        return out;
    }

    template <class T>
    static T ReadText(std::string_view text) {
        return Read<T>(Parse(text));
    }

    template <class T>
    static nlohmann::ordered_json Write(const T& value) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
            return nlohmann::ordered_json(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return WriteFloat(value);
        } else if constexpr (std::is_same_v<T, double>) {
            if (!std::isfinite(value)) throw JsonMappingError("not a finite number");
            return nlohmann::ordered_json(value);
        } else if constexpr (IsVector<T>::value) {
            auto out = nlohmann::ordered_json::array();
            for (size_t i = 0; i < value.size(); ++i) {
                try {
                    out.push_back(Write(value[i]));
                } catch (JsonMappingError& e) {
                    e.Within(static_cast<int>(i));
                    throw;
                }
            }
            return out;
        } else if constexpr (JsonRecord<T>) {
            auto out = nlohmann::ordered_json::object();
            std::apply([&](const auto&... field) { (WriteField(out, value, field), ...); }, T::Fields());
            return out;
        } else {
            static_assert(sizeof(T) == 0, "unsupported JSON field type");
        }
    }

    template <class T>
    static std::string WriteText(const T& value, int indent = -1) {
        return Dump(Write(value), indent);
    }

    // "a string", "the number 1.5", "an object", ... for error texts; never dumps containers.
    static std::string Describe(const nlohmann::json& value);
    static std::string Describe(const nlohmann::ordered_json& value);

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    template <class Json, class T, class C, class M>
    static void MapField(const Json& json, T& out, const JsonField<C, M>& field) {
        auto it = json.find(field.name);
        if (it == json.end()) return;
        try {
            Map(*it, out.*(field.member));
        } catch (JsonMappingError& e) {
            e.Within(field.name);
            throw;
        }
    }

    template <class T, class C, class M>
    static void WriteField(nlohmann::ordered_json& out, const T& value, const JsonField<C, M>& field) {
        try {
            out[field.name] = Write(value.*(field.member));
        } catch (JsonMappingError& e) {
            e.Within(field.name);
            throw;
        }
    }

    template <class Json>
    static JsonMappingError WrongType(const char* expected, const Json& got) {
        return JsonMappingError(std::string("expected ") + expected + ", got " + Describe(got));
    }

    // Numbers are read from the JSON value's own representation.
    struct Number {
        enum Kind { NotANumber, Signed, Unsigned, Float } kind = NotANumber;
        long long s = 0;
        unsigned long long u = 0;
        double f = 0;
    };
    template <class Json>
    static Number NumberOf(const Json& json) {
        Number n;
        if (json.is_number_unsigned()) {
            n.kind = Number::Unsigned;
            n.u = json.template get<unsigned long long>();
        } else if (json.is_number_integer()) {
            n.kind = Number::Signed;
            n.s = json.template get<long long>();
        } else if (json.is_number_float()) {
            n.kind = Number::Float;
            n.f = json.template get<double>();
        }
        return n;
    }
    // The value as an error text names it. Describing prints the value, which costs more
    // than reading it, so it is done only once a read has failed.
    struct Described {
        const void* json;
        std::string (*describe)(const void*);
        std::string operator()() const { return describe(json); }
    };
    template <class Json>
    static Described DescribedBy(const Json& json) {
        return {&json, [](const void* j) { return Describe(*static_cast<const Json*>(j)); }};
    }
    template <class Json>
    static int ReadInt(const Json& json) {
        return IntFrom(NumberOf(json), DescribedBy(json));
    }
    template <class Json>
    static float ReadFloat(const Json& json) {
        return FloatFrom(NumberOf(json), DescribedBy(json));
    }
    template <class Json>
    static double ReadDouble(const Json& json) {
        return DoubleFrom(NumberOf(json), DescribedBy(json));
    }
    template <class Json>
    static bool ReadBool(const Json& json) {
        if (json.is_boolean()) return json.template get<bool>();
        return BoolFrom(NumberOf(json), DescribedBy(json));
    }
    static int IntFrom(const Number& n, const Described& described);
    static float FloatFrom(const Number& n, const Described& described);
    static double DoubleFrom(const Number& n, const Described& described);
    static bool BoolFrom(const Number& n, const Described& described);
    static nlohmann::ordered_json WriteFloat(float value);
};

}  // namespace eng
