// The hyphenation file loader over arbitrary files: it either refuses the
// file or loads it, and hyphenating words over what it loaded answers without
// reading outside its tables, recursing without end or hanging. Seeds are
// small well-formed files with entries of every kind and an exception table.
//
// Input: the whole hyphenation file; the language is taken from its header
// (byte 387) so that most inputs get past the language check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/hyphen_request.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/hyphenation_writer.h"

namespace {

using namespace lingu::build;

HyphenationEntry make(uint8_t kind, const std::string& text, uint32_t payload = 0,
                      bool capital = false) {
  HyphenationEntry e;
  e.kind = kind;
  e.text = text;
  e.payload = payload;
  e.capital = capital;
  return e;
}

std::string seed(int16_t language, char variant, uint16_t window) {
  HyphenationFileSpec spec;
  spec.language = language;
  spec.variant = variant;
  spec.leftMargin = 1;
  spec.rightMargin = 2;
  spec.window = window;
  spec.blocks[hyphenation_key('n', 't')] = {make(kHyphBreak, "")};
  spec.blocks[hyphenation_key('n', 't', 'e')] = {make(kHyphNoBreak, ""), make(kHyphBreak, "ir")};
  spec.blocks[hyphenation_key('c', 'k', 'e')] = {make(kHyphChange, " kke", 0x80000000u),
                                                 make(kHyphChangeGiven, "u kk", 0x40000000u)};
  spec.blocks[hyphenation_key('w', 'i', 'n')] = {make(kHyphWholeWord, "ter", 0x20000000u),
                                                 make(kHyphAltI, "ters", 0x20000000u, true)};
  spec.blocks[hyphenation_key('v', 'e', 'r')] = {make(kHyphBoundary, "")};
  spec.blocks[hyphenation_key('l', '\'')] = {make(kHyphElision, "", 0x4000)};
  spec.blocks[hyphenation_key('o', 'd')] = {make(kHyphSuffix, "na", 0x4000),
                                            make(kHyphAltH, "nat", 1)};
  spec.exceptions = build_exception_table({"ein", "kauf", "zucker"});
  const std::vector<unsigned char> bytes = write_hyphenation_file(spec);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (int16_t language : {6, 16, 8, 5})
    for (uint16_t window : {2, 6}) seeds->push_back(seed(language, language == 16 ? 'i' : 'h', window));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("hyph", "hyph.dat");
  const char* dir = input.path;
  FILE* f = std::fopen(input.file, "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto* request = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
  std::snprintf(request->dir, sizeof request->dir, "%s", dir);
  std::snprintf(request->name, sizeof request->name, "%s", "hyph.dat");
  request->language = size > 387 ? data[387] : 16;
  request->op = 0;
  if (IHhyp(nullptr, request) == 0) {
    static const char* const kWords[] = {
        "winter", "Winter", "zucker", ("Zuckerb\xe4" "cker"), "Verkauf", "l'amour", "cantando",
        "well-known", "a/b-c", "lion's", "xx", "antidisestablishmentarianism", "ntententent",
        "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"};
    for (int round = 0; round < 2; ++round) {  // the second round meets the cache
      for (const char* w : kWords) {
        request->op = 1;
        IHhyp(reinterpret_cast<const unsigned char*>(w), request);
      }
    }
    // Words made of the input's own bytes reach its keys.
    for (size_t at = 1024; at + 12 <= size && at < 1024 + 12 * 8; at += 12) {
      unsigned char word[13];
      for (int i = 0; i < 12; ++i) word[i] = data[at + i] == 0 ? 'a' : data[at + i];
      word[12] = 0;
      request->op = 1;
      IHhyp(word, request);
    }
  }
  request->op = 2;
  IHhyp(nullptr, request);
  std::free(request);
  return 0;
}
