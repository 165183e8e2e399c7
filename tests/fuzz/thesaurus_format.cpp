// REformat 550 and 560 over arbitrary entry text and search terms, with the
// compiled WordNet display description, on pages of any size. Every page must
// fit its buffer, and the joined document must hold no byte of entry text
// unescaped: in HTML no '<' that opens another than the formatter's own tags,
// no '&' that begins no reference, no byte of 128 or more, no control byte;
// in RTF no '\' that begins no control word or escape, and braces that pair.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format.h"
#include "tests/fuzz/thesaurus_input_database.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace {

using namespace lingu::reference;

// Walks the document once and moves i past each tag and its attributes, so the byte rules apply to
// what stands between tags.
void check_html(const std::string& d) {
  static const std::set<std::string> tags = {
      "!DOCTYPE", "HTML", "HEAD", "TITLE", "BODY", "H1", "H2", "H3", "H4", "H5", "P", "I", "B",
      "U", "BR", "FONT", "STRIKE", "SUP", "SUB", "STRONG", "TABLE", "TR", "TD", "TH", "CITE",
      "SMALL", "TT", "BLOCKQUOTE"};
  for (size_t i = 0; i < d.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(d[i]);
    if (c >= 128 || (c < 32 && c != '\n' && c != '\t')) std::abort();
    if (c == '>') std::abort();   // every '>' belongs to a tag passed below
    if (c == '<') {
      // For "</H1>" at 0, j skips the slash to 2, k stops at the '>' at 4 and the name is "H1". A
      // space or line end also closes the name, so attributes do not become part of it.
      size_t j = i + 1;
      if (j < d.size() && d[j] == '/') ++j;
      size_t k = j;
      while (k < d.size() && d[k] != ' ' && d[k] != '>' && d[k] != '\n') ++k;
      if (!tags.count(d.substr(j, k - j))) std::abort();
      size_t close = d.find('>', k);
      if (close == std::string::npos) std::abort();
      i = close;
    } else if (c == '&') {
      // The limit of 8 leaves at most seven characters between '&' and ';', so a bare '&' followed
      // by a distant semicolon does not pass as a reference.
      size_t semi = d.find(';', i);
      if (semi == std::string::npos || semi - i > 8) std::abort();
      std::string name = d.substr(i + 1, semi - i - 1);
      // "#146" is a number; "#" alone is not, because a digit has to follow.
      bool number = name.size() > 1 && name[0] == '#' &&
                    name.find_first_not_of("0123456789", 1) == std::string::npos;
      if (!number && name != "amp" && name != "lt" && name != "gt" && name != "quot") std::abort();
    }
  }
}

// Counts open groups: the depth may not fall below zero on the way and must be zero at the end.
void check_rtf(const std::string& d) {
  int depth = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(d[i]);
    if (c >= 128 || (c < 32 && c != '\n')) std::abort();
    if (c == '\\') {
      if (i + 1 >= d.size()) std::abort();
      unsigned char n = static_cast<unsigned char>(d[i + 1]);
      bool letter = (n >= 'a' && n <= 'z');
      if (!letter && n != '\\' && n != '{' && n != '}' && n != '\'' && n != '*') std::abort();
      // An escaped backslash or brace is passed over as a pair. In "{\{}" the depth goes to 1, the
      // escaped brace is skipped and the last one brings it back to 0; counted, it would leave the
      // group open.
      if (n == '\\' || n == '{' || n == '}') ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth < 0) std::abort();
    }
  }
  if (depth != 0) std::abort();
}

void exercise(RE_db_blk* db, uint16_t pageSize, const std::vector<std::string>& terms) {
  RE_token_blk* t = nullptr;
  RE_format_blk* f = nullptr;
  if (REmemory(reinterpret_cast<void**>(&t), db, kReTokenBlock, 470, 0) != 0) std::abort();
  if (REmemory(reinterpret_cast<void**>(&f), db, kReFormatBlock, 470, pageSize) != 0) std::abort();
  t->entry = 1;
  t->handleId = db->handleId;
  std::vector<unsigned char*> termTexts;
  // The token block takes writable pointers, so they point into copies. The copies must not be
  // changed or moved once the pointers are taken, and they outlive the block.
  std::vector<std::string> owned = terms;
  for (std::string& s : owned) termTexts.push_back(reinterpret_cast<unsigned char*>(s.data()));
  t->terms = termTexts.empty() ? nullptr : termTexts.data();
  t->termCount = static_cast<uint8_t>(termTexts.size());
  // The two low bits of the page size also choose the matching and the group template: 64 gives
  // 145 without a template, 67 gives 220 with one.
  t->matchFunction = pageSize & 1 ? 220 : 145;
  f->tokens = t;
  f->groupTemplate = pageSize & 2 ? "<B>&IFNO</B> &IFCR" : nullptr;
  for (uint16_t function : {uint16_t{550}, uint16_t{560}}) {
    std::string doc;
    // An answer of 8 is a failure, 4 marks the last page, and after any other the next page is
    // asked for with 430.
    int32_t answer = REformat(f, function, 470);
    for (int guard = 0; answer != 8; ++guard) {
      if (guard > 200000) std::abort();   // the pages must end
      // The length must leave room for the closing zero: an output size of 16 holds at most 15
      // bytes of text.
      if (f->outputLength >= f->outputSize || f->output[f->outputLength] != 0) std::abort();
      doc.append(reinterpret_cast<const char*>(f->output), f->outputLength);
      if (answer == 4) break;
      answer = REformat(f, function, 430);
    }
    // The checks wait for the joined document because a tag, reference or group may run over a
    // page end. After a failure the document is cut short, and its open groups would be wrongly
    // reported.
    if (answer == 4) {
      if (function == 550) check_html(doc);
      else check_rtf(doc);
    }
  }
  REformat(f, 550, 480);
  REmemory(reinterpret_cast<void**>(&f), nullptr, kReFormatBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&t), nullptr, kReTokenBlock, 480, 0);
}

}  // namespace

// A seed is the page size with its low byte first, the search terms parted by bytes of 1, a zero,
// then the entry text: "\x10\x01" means 272. The zeros are added by length or count, as a plain
// literal would end at them.
extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x40\x00", 2) + "house\x01home" + std::string(1, '\0') +
                   "<DS>noun: a dwelling\n<SY>house<D1>home<UG>antonym</SY>\n");
  seeds->push_back(std::string("\x64\x00", 2) + "AT&T" + std::string(1, '\0') +
                   "<DS>AT&T <x> {a} \\b\n<SY>a&b<D1>{c}<UG>\\d</SY>\n");
  seeds->push_back(std::string("\x10\x01", 2) + std::string(1, '\0') + "<DS>\x92\xA4\xD7\xF7\n<SY>\x85</SY>\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 6000) return 0;
  uint16_t pageSize = static_cast<uint16_t>(data[0] | data[1] << 8);
  // Sizes from 0 to 15 are raised to 16, the smallest page tried.
  pageSize = pageSize < 16 ? 16 : pageSize;
  std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t zero = rest.find('\0');
  if (zero == std::string::npos) return 0;
  std::vector<std::string> terms;
  std::string termText = rest.substr(0, zero);
  // Empty terms are dropped and at most eight are kept. For "house", a 1 byte and "home", the
  // first end is 5 and at becomes 6; the second end is 10, at becomes 11 and the loop stops.
  for (size_t at = 0; at <= termText.size() && terms.size() < 8;) {
    size_t end = termText.find('\x01', at);
    if (end == std::string::npos) end = termText.size();
    if (end > at) terms.push_back(termText.substr(at, end - at));
    at = end + 1;
  }
  std::string text = rest.substr(zero + 1);
  if (text.find('\0') != std::string::npos) return 0;
  lingu::build::ThesaurusData source;
  source.language = 16;
  source.layout2 = true;
  // The display tables go into the database itself, so the formatter reads them back from the file
  // together with the entry.
  source.automaton = lingu::fuzz::wordnet_display_tables().automaton;
  source.grammar = lingu::fuzz::wordnet_display_tables().grammar;
  const std::vector<unsigned char> bytes = lingu::fuzz::input_entry_database(source, text);
  // No bytes means that the builder refused the text, which leaves nothing to format.
  if (bytes.empty()) return 0;
  lingu::fuzz::with_input_database(bytes, "format", "t.dat",
                                   [&](RE_db_blk* db) { exercise(db, pageSize, terms); });
  return 0;
}
