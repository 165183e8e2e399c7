#include "tools/lingu-build/greek_facts.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/support/charset.h"

namespace lingu::build {
namespace {

// Engine bytes of the Greek letters and beginnings named below.
const char* const kKeepNu[] = {"\xC6", "\xCD", "\xD0", "\xCA", "\xD5"};  // κ π τ ξ ψ
const char* const kKeepNuPairs[] = {"\xC8\xCD", "\xC9\xD0", "\xBC\xC6", "\xD0\xCF",
                                    "\xD0\xC0"};  // μπ ντ γκ τσ τζ
// ημέρ όλ ώρ έτ ότ άπαξ ήμισ όσ έξ
const char* const kAspirated[] = {"\xC1\xC8\xBF\xCE", "\xCC\xC7", "\xD7\xCE", "\xBF\xD0", "\xCC\xD0",
                                  "\xBA\xCD\xB9\xCA", "\xC2\xC8\xC4\xCF", "\xCC\xCF", "\xBF\xCA"};
// ος η ο α ες οι ων ου ης ας ους ον
const char* const kNumberEndings[] = {"\xCB\xFD", "\xC1", "\xCB", "\xB9", "\xBE\xFD", "\xCB\xC4",
                                      "\xD6\xC9", "\xCB\xD1", "\xC1\xFD", "\xB9\xFD",
                                      "\xCB\xD1\xFD", "\xCB\xC9"};

bool begins(const std::string& word, const char* start) {
  return word.compare(0, std::strlen(start), start) == 0;
}

bool nu_may_drop(const std::string& w, const uint32_t* attributes) {
  if (w.empty()) return false;
  const auto first = static_cast<unsigned char>(w[0]);
  if ((attributes[first] & kAttrLetter) == 0 || (attributes[first] & kAttrVowel) != 0) return false;
  for (const char* c : kKeepNu)
    if (begins(w, c)) return false;
  for (const char* c : kKeepNuPairs)
    if (begins(w, c)) return false;
  return true;
}

}  // namespace

void apply_greek_facts(std::vector<LexiconEntry>& entries, const uint32_t* attributes) {
  std::unordered_set<std::string> endings(std::begin(kNumberEndings), std::end(kNumberEndings));
  std::unordered_set<std::string> present;
  for (LexiconEntry& e : entries) {
    if (nu_may_drop(e.letters, attributes)) e.branchBits[1] = static_cast<uint8_t>(e.branchBits[1] | 2);
    for (const char* a : kAspirated)
      if (begins(e.letters, a)) e.branchBits[4] = static_cast<uint8_t>(e.branchBits[4] | 1);
    if (endings.count(e.spelling) != 0) {
      e.branchBits[6] = static_cast<uint8_t>(e.branchBits[6] | 4);
      present.insert(e.spelling);
    }
  }
  for (const char* ending : kNumberEndings) {
    if (present.count(ending) != 0) continue;
    LexiconEntry e = make_entry(ending, attributes);
    e.branchBits[6] = 4;
    entries.push_back(e);
  }
}

}  // namespace lingu::build
