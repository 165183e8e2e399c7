// The formatters' shared records: the per-handle saved state of a
// formatting run, the page writer, and the escaping of entry text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/services/format/format_tags.h"

namespace lingu::reference::format {

// HTML formatter state, kept across pages.
struct HtmlState {
  std::string title;            // the title as it goes into the H1 heading
  std::string elementClose;     // what closes the element now open
  std::vector<uint8_t> align;   // of the open table: 0 left, 1 right, 2 centre
  uint16_t column = 0, columns = 0;
  uint8_t titleState = 0;       // 0 no title yet, 1 being collected, 2 written
  uint8_t previousClass = 0;
  uint8_t atStart = 1;
  uint8_t sectionLabel = 0;
  uint8_t tableOpen = 0;
  uint8_t headerRows = 0;
  uint8_t previousNoBlank = 0;
  uint8_t previousStyle = 0;
  uint8_t firstParagraph = 1;
  uint8_t afterBracket = 0;
  uint8_t cellOpen = 0;
};

// One table of the entry as the RTF pre-scan measured it.
struct RtfTable {
  uint16_t columns = 0;
  std::vector<uint16_t> boundaries;   // right edge of each column, twips
};

// RTF formatter state, kept across pages.
struct RtfState {
  size_t table = 0;                   // the pre-scanned table open or next to come
  uint8_t characterStyle[48] = {};
  std::vector<uint8_t> align;
  std::string row;                    // the table row being assembled
  uint16_t column = 0, merged = 0;
  uint8_t previousClass = 0;
  uint8_t paragraphStyle = 255;
  uint8_t atStart = 1;
  uint8_t sectionLabel = 0;
  uint8_t tableOpen = 0;
  uint8_t headerRows = 0;
  uint8_t bodyPending = 0;
  uint8_t previousNoBlank = 0;
  uint8_t previousStyle = 0;
  uint8_t firstParagraph = 1;
  uint8_t styleOpen = 0;
  uint8_t afterBracket = 0;
  uint8_t firstRow = 1;
};

// Saved in the database handle between pages.
struct Saved {
  HtmlState html;
  RtfState rtf;
  std::vector<RtfTable> tables;
  std::string pending;      // output of a text that did not fit an empty page
  bool finished = false;    // the document's end has been produced
  bool undefinedClass = false;
};

// What formatting one token gave.
struct Step {
  enum Kind { kWrite, kSkip, kFail, kStop } kind = kWrite;  // kStop: the page ends before it
  std::string text;         // close text then open text
  int consumed = 1;         // tokens taken, the token's argument included
};

// The database facts a page needs.
struct Facts {
  uint16_t type = 0;
  uint16_t language = 0;
};

// Entry text for a format, every byte that is markup in it escaped.
std::string html_text(const unsigned char* text, size_t n);
std::string rtf_text(const unsigned char* text, size_t n, uint16_t language);
std::string html_special(unsigned char symbol, uint16_t type);
// The token's text.
inline std::string text_of(const RE_token& t) {
  return std::string(reinterpret_cast<const char*>(t.text), t.length);
}
bool begins_none(const RE_token& t);

// Per-format token steps (format_html.cpp, format_rtf.cpp).
struct TokenView {
  const RE_token* tokens;
  int count;                // delivered
  bool entryEnds;           // the delivered tokens end the entry
};
// A group's tokens, from its first token up to the next group start: each
// text token goes to `text(token, index)`; the group's number is the hidden
// number token that closes it, else a hidden number standing just before the
// next group start ("0" when there is none).
struct GroupTokens {
  int consumed = 0;         // tokens the group takes, a closing number included
  std::string number;
};
template <class TextFn>
GroupTokens walk_group(const TokenView& v, int first, TextFn text) {
  GroupTokens group;
  int j = first;
  bool closed = false;
  for (; j < v.count; ++j) {
    const RE_token& g = v.tokens[j];
    if (j > first && (g.flags & 0x20)) {
      if (g.style & 0x80) {
        closed = true;
        group.number = leading_digits(g);
      }
      break;
    }
    if (!(g.style & 0x80)) text(g, j);
    else if (j + 1 < v.count && (v.tokens[j + 1].flags & 0x20)) group.number = leading_digits(g);
  }
  group.consumed = closed ? j - first + 1 : j - first;
  if (group.number.empty()) group.number = "0";
  return group;
}

Step html_token(RE_format_blk* block, Saved& s, const TokenView& v, int i, const Facts& f);
std::string html_begin();
std::string html_end(Saved& s);
Step rtf_token(RE_format_blk* block, Saved& s, const TokenView& v, int i, const Facts& f);
std::string rtf_begin(const RE_format_blk* block, Saved& s);
std::string rtf_end(Saved& s);
// The tables of the whole entry, measured for the RTF page width: 0 or 8.
int32_t rtf_scan(RE_format_blk* block, Saved& s);

}  // namespace lingu::reference::format
