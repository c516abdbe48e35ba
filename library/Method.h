#pragma once
#include <functional>
#include <string>

// The game's callback types.
namespace Method {
using FunctionVoid = std::function<void()>;
using FunctionInt = std::function<void(int)>;
using FunctionBool = std::function<void(bool)>;
using FunctionFloat = std::function<void(float)>;
using FunctionString = std::function<void(const std::string&)>;
}  // namespace Method
