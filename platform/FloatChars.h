#pragma once
// std::to_chars and std::from_chars for floating-point values. Where the standard library
// has them (it announces __cpp_lib_to_chars) these are the library's; an older libc++
// (the one emscripten 3.1 ships) has only the integer overloads, and these fall back to the
// C library with the same contract: no locale, no leading blank or '+', no hex, the value
// untouched on an error, and the shortest text that reads back as the same value.
#include <charconv>
#include <clocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

#if defined(__cpp_lib_to_chars)

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
    return std::to_chars(first, last, value, format);
}
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format format = std::chars_format::general) {
    return std::from_chars(first, last, value, format);
}

#else

namespace detail {
template <class T>
T ReadBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}
// The C library's formatting follows the locale's decimal point; the game never sets one
// other than "C", so "." is what it writes.
template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, char conversion) {
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char buffer[64];
    int length = 0;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        const char format[] = {'%', '.', '*', conversion, '\0'};
        // %g counts significant digits, %e those after the point.
        length = std::snprintf(buffer, sizeof buffer, format, conversion == 'e' ? digits - 1 : digits, static_cast<double>(value));
        if (ReadBack<T>(buffer) == value) break;
    }
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < length; ++i) first[i] = buffer[i];
    return {first + length, std::errc()};
}
}  // namespace detail

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return detail::Shortest(first, last, value, 'g');
}
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
    return detail::Shortest(first, last, value, format == std::chars_format::scientific ? 'e' : 'g');
}
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format = std::chars_format::general) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    if (text.find_first_of("xX") != std::string::npos) return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    T read;
    if constexpr (sizeof(T) == sizeof(float)) read = std::strtof(text.c_str(), &end);
    else read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}

#endif

}  // namespace eng
