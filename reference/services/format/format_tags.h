// Table tags (class 15 tokens) and their arguments, shared by both formats,
// and the group template. An argument is checked before it is used: a column
// count or span is digits within bounds, an alignment names an existing
// column.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "reference/core/blocks.h"

namespace lingu::reference::format {

inline constexpr int kMaxColumns = 64;

enum class TableTag { kColumns, kAlign, kHeader, kBody, kEnd, kSpan, kNotShown, kRow, kCell, kOther };

inline TableTag table_tag_of(const RE_token& t) {
  auto is = [&](const char* p, size_t n) {
    return t.length >= n && std::string(reinterpret_cast<const char*>(t.text), n) == p;
  };
  if (t.length > 0 && t.text[0] == '\n') return TableTag::kRow;
  if (t.length > 0 && t.text[0] == '\t') return TableTag::kCell;
  if (is("PAR", 3) || is("CS", 2) || is("CE", 2)) return TableTag::kNotShown;
  if (is("CO", 2)) return TableTag::kColumns;
  if (is("AL", 2)) return TableTag::kAlign;
  if (is("TH", 2)) return TableTag::kHeader;
  if (is("TB", 2)) return TableTag::kBody;
  if (is("TE", 2)) return TableTag::kEnd;
  if (is("SP", 2)) return TableTag::kSpan;
  return TableTag::kOther;
}

inline bool needs_argument(TableTag tag) {
  return tag == TableTag::kColumns || tag == TableTag::kAlign || tag == TableTag::kSpan ||
         tag == TableTag::kNotShown || tag == TableTag::kRow || tag == TableTag::kCell;
}

// The argument's leading digits as a number (blanks before them passed
// over); -1 without digits or beyond 9999.
inline int argument_number(const RE_token& t) {
  size_t i = 0;
  while (i < t.length && t.text[i] == ' ') ++i;
  int v = 0;
  size_t digits = 0;
  while (i < t.length && t.text[i] >= '0' && t.text[i] <= '9' && digits < 5) {
    v = v * 10 + (t.text[i++] - '0');
    ++digits;
  }
  if (digits == 0 || digits == 5) return -1;
  return v;
}

inline bool argument_is_span(const RE_token& t) {
  return t.length >= 2 && t.text[0] == 'S' && t.text[1] == 'P';
}

// "<digits><blanks>right|dec|cen|left": false for anything else.
inline bool parse_alignment(const RE_token& t, int* column, uint8_t* align) {
  *column = argument_number(t);
  if (*column < 0) return false;
  size_t i = 0;
  while (i < t.length && (t.text[i] == ' ' || (t.text[i] >= '0' && t.text[i] <= '9'))) ++i;
  std::string word(reinterpret_cast<const char*>(t.text) + i, t.length - i);
  auto begins = [&](const char* w) { return word.compare(0, std::string(w).size(), w) == 0; };
  if (begins("right") || begins("dec")) *align = 1;
  else if (begins("cen")) *align = 2;
  else if (begins("left")) *align = 0;
  else return false;
  return true;
}

inline std::string leading_digits(const RE_token& t) {
  std::string out;
  for (size_t i = 0; i < t.length && t.text[i] >= '0' && t.text[i] <= '9' && out.size() < 10; ++i)
    out += static_cast<char>(t.text[i]);
  return out;
}

// The template with "&IFNO" replaced by the number and "&IFCR" by the
// group's (escaped) text.
inline std::string fill_template(const char* templ, const std::string& number, const std::string& group) {
  std::string out;
  for (const char* p = templ; *p && out.size() < 65536;) {
    if (strncmp(p, "&IFNO", 5) == 0) {
      out += number;
      p += 5;
    } else if (strncmp(p, "&IFCR", 5) == 0) {
      out += group;
      p += 5;
    } else {
      out += *p++;
    }
  }
  return out;
}

}  // namespace lingu::reference::format
