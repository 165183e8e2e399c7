// The host's any-value and its type conversions.
#pragma once

#include <cstdint>
#include <variant>

#include "host/runtime/locale.h"
#include "host/runtime/strings.h"

class XobAny {
 public:
  using Value = std::variant<std::monostate, bool, int16_t, int32_t, double, HqString, Locale>;
  XobAny() = default;
  XobAny(bool v) : value_(v) {}
  XobAny(int16_t v) : value_(v) {}
  XobAny(int32_t v) : value_(v) {}
  XobAny(double v) : value_(v) {}
  XobAny(HqString v) : value_(std::move(v)) {}
  XobAny(Locale v) : value_(std::move(v)) {}

  bool hasValue() const { return !std::holds_alternative<std::monostate>(value_); }
  const Value& value() const { return value_; }

 private:
  Value value_;
};

// The host's text to number conversion: blanks around, then a decimal
// number (sign, digits, fraction, exponent) and nothing else. False when the
// text is no such number; the number may be infinite or not a number.
bool HqTextToDouble(const HqString& text, double& number);

namespace TypeConversion {
// Any value to a Boolean: a number is true when not 0, a text when it is
// "true" or "1"; no value is false.
bool toBOOL(const XobAny& value);
// Any value to a 16-bit integer: Booleans 0 or 1, numbers truncated toward
// zero and cut to their low 16 bits, texts through HqTextToDouble; a value
// that is no finite number within 32 bits gives 0.
int16_t toINT16(const XobAny& value);
// A Locale value, or a text "ll", "ll-CC" or "ll_CC"; false for any other.
bool toLocale(const XobAny& value, Locale& out);
}  // namespace TypeConversion
