#pragma once
// A tween's id: none, an integer or a text. An integer id and a text id never match, even
// "42" and 42. Texts of up to 47 bytes are kept inside the id; longer ones are kept once
// per distinct text for the life of the process, so ids copy without allocating.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class TweenId {
public:
    enum class Kind : uint8_t { None, Int, Text };
    static constexpr size_t kInlineText = 47;

    TweenId() = default;
    TweenId(int value);
    TweenId(std::string_view text);
    TweenId(const char* text) : TweenId(std::string_view(text ? text : "")) {}
    TweenId(const std::string& text) : TweenId(std::string_view(text)) {}

    Kind kind() const { return kind_; }
    bool empty() const { return kind_ == Kind::None; }
    int intValue() const { return kind_ == Kind::Int ? data_.number : 0; }
    std::string_view text() const;
    std::string ToString() const;  // for messages: the number or the text, "" for none
    uint32_t hash() const { return hash_; }

    bool operator==(const TweenId& other) const {
        if (kind_ != other.kind_ || hash_ != other.hash_) return false;
        if (kind_ == Kind::Int) return data_.number == other.data_.number;
        return kind_ == Kind::None || text() == other.text();
    }

private:
    Kind kind_ = Kind::None;
    bool shared_ = false;  // the text lives in the process-wide table
    uint8_t length_ = 0;
    uint32_t hash_ = 0;
    union Data {
        int32_t number;
        char chars[kInlineText + 1];
        const std::string* sharedText;
    } data_{};
};

}  // namespace eng
