#pragma once
// Text from outside (sheet cells, stored keys and values, file names) made safe to print to
// a terminal: control bytes, C1 controls and bytes that are not UTF-8 are shown as \xNN
// (tab, carriage return and line feed as \t, \r, \n), so no input can move the cursor,
// retitle the window or hide what follows. Valid UTF-8 text, Korean included, is kept.
#include <string>
#include <string_view>

namespace cli {

std::string ForTerminal(std::string_view text);
// The same, but line feeds stay line breaks: for messages made of several lines.
std::string ForTerminalLines(std::string_view text);

}  // namespace cli
