// What the readers of the line-by-line sources in data/ share: a message
// naming the file and line, and a number read whole within its bounds.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace lingu::build {

// Sets `error` to "NAME:LINE: MESSAGE" and answers false.
inline bool source_failure(const std::string& name, std::size_t line, const std::string& message,
                           std::string& error) {
  error = name + ":" + std::to_string(line) + ": " + message;
  return false;
}

// The whole of `text` as a number (decimal, 0x hexadecimal or 0 octal) in
// [low, high]; false for anything else.
inline bool source_number(const std::string& text, long low, long high, long& value) {
  try {
    std::size_t used = 0;
    value = std::stol(text, &used, 0);
    return used == text.size() && value >= low && value <= high;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace lingu::build
