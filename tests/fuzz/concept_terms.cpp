// The concept query's text reader and abbreviation test over any bytes: the
// first byte splits the input into an abbreviation list and a question.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/services/search/concept_terms.h"

namespace c = lingu::reference::concept_query;

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // The first byte, 5, makes "e.g.\n" the abbreviation list and the rest the question. The literal
  // is split because the hex escape would otherwise take in the following e.
  seeds->push_back("\x05" "e.g.\ne.g. The cats sat. Dogs ran! 3.5 kg, well-known, don't");
  seeds->push_back("\x00<b>x</b> \\BPRIME/ <{a}>b ?. .5 \xB7");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 5000) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte also supplies the flags 0x80 and 0x40 below, so a set flag asks for a list of
  // at least 64 bytes, cut to the input's size.
  const std::size_t split = std::min<std::size_t>(data[0], input.size());
  const std::string list = input.substr(0, split);
  std::string question = input.substr(split);
  // The question is passed on as a C string, which a zero byte would end early.
  for (char& ch : question)
    if (ch == 0) ch = ' ';
  const auto* l = reinterpret_cast<const unsigned char*>(list.data());
  std::string term;
  uint16_t sentence = 0;
  const char* text = question.c_str();
  uint16_t last = 1;
  int32_t position = 0;
  for (std::size_t n = 0; (position = c::GetQueryTerm(text, &term, &sentence, 16, l, list.size(),
                                                       (data[0] & 0x80) != 0)) >= 0;
       ++n) {
    // Only the first call gets the text; null asks for the next term of the same question.
    text = nullptr;
    if (term.empty() || term.size() > c::kMaxTermLength) std::abort();
    if (sentence < last || static_cast<std::size_t>(position) >= question.size()) std::abort();
    last = sentence;
    if (n > question.size()) std::abort();  // every call moves on
    c::IsAbbreviation(term, l, list.size(), (data[0] & 0x40) != 0);
  }
  return 0;
}
