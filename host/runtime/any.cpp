/*
 * Turns host text into numbers, and any-values into Booleans, 16-bit integers and locales, by
 * testing which alternative the variant holds. Text wanted as an integer goes through
 * HqTextToDouble and then toWhole, so texts and doubles meet the same range check. toBOOL and
 * toINT16 have no way to report failure and fall back to false or 0.
 */
#include "host/runtime/any.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

bool HqTextToDouble(const HqString& text, double& number) {
  std::string ascii;
  for (char16_t c : text) {
    // A zero character would end the text early for strtod, and whatever followed it would go
    // unnoticed.
    if (c == 0 || c > 0x7f) return false;
    ascii.push_back(static_cast<char>(c));
  }
  size_t begin = ascii.find_first_not_of(" \t");
  size_t end = ascii.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  ascii = ascii.substr(begin, end - begin + 1);
  // Only decimal numbers: strtod would also take hexadecimal and "inf".
  for (char c : ascii)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
          c == 'e' || c == 'E'))
      return false;
  char* stop = nullptr;
  errno = 0;
  number = std::strtod(ascii.c_str(), &stop);
  // The whole text must be used up: "1-2" passes the character filter, but strtod stops at the
  // minus sign.
  return stop != nullptr && *stop == 0 && stop != ascii.c_str();
}

namespace TypeConversion {

namespace {

bool toWhole(double d, int32_t& out) {
  if (!std::isfinite(d)) return false;
  // Truncating before the range check lets 2147483647.9 through as 2147483647; casting a double
  // outside the range would be undefined.
  double t = std::trunc(d);
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  out = static_cast<int32_t>(t);
  return true;
}

}  // namespace

bool toBOOL(const XobAny& value) {
  const XobAny::Value& v = value.value();
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int16_t>(&v)) return *i != 0;
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  // The comparison is exact, so "TRUE" and " 1" are false.
  if (auto* s = std::get_if<HqString>(&v)) return *s == u"true" || *s == u"1";
  return false;
}

int16_t toINT16(const XobAny& value) {
  const XobAny::Value& v = value.value();
  int32_t whole = 0;
  if (auto* b = std::get_if<bool>(&v)) whole = *b ? 1 : 0;
  if (auto* i = std::get_if<int16_t>(&v)) whole = *i;
  if (auto* i = std::get_if<int32_t>(&v)) whole = *i;
  if (auto* d = std::get_if<double>(&v)) toWhole(*d, whole);
  if (auto* s = std::get_if<HqString>(&v)) {
    double d = 0;
    if (HqTextToDouble(*s, d)) toWhole(d, whole);
  }
  // 70000 becomes 4464 and 40000 becomes -25536; when toWhole refuses a number, whole is still 0.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFF));
}

bool toLocale(const XobAny& value, Locale& out) {
  const XobAny::Value& v = value.value();
  if (auto* l = std::get_if<Locale>(&v)) {
    out = *l;
    return true;
  }
  if (auto* s = std::get_if<HqString>(&v)) {
    size_t cut = s->find_first_of(u"-_");
    Locale l;
    l.Language = s->substr(0, cut);
    if (cut != HqString::npos) l.Country = s->substr(cut + 1);
    // The 0x7f test must precede the cast, which would turn 0x0141 into 0x41, a letter. out stays
    // untouched on refusal.
    for (char16_t c : *s)
      if (c > 0x7f || !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
        return false;
    out = l;
    return true;
  }
  return false;
}

}  // namespace TypeConversion
