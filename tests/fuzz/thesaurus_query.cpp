// The Boolean search's query language over any bytes: preparse's checks and
// rewrite, the tree that parse builds from what it accepts, and the
// evaluations over every combination of found flags.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/services/search/search_query.h"

namespace s = lingu::reference::search;

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back("cat OR dog AND mouse");
  seeds->push_back("(living NEAR quarters) NOT (a ! b)");
  seeds->push_back("a b OR c OR d OR e OR f OR g");
  seeds->push_back("((x)) ~ y | NEARBY & ORANGE");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1100) return 0;
  std::vector<unsigned char> query(data, data + size);
  query.push_back(0);
  RE_err_rec err{};
  std::string rewritten;
  const uint8_t mode = size > 0 ? static_cast<uint8_t>(data[0] % 4) : 1;
  if (s::preparse(query.data(), query.size(), mode, &rewritten, &err) != 0) {
    if (err.internalCode == 0) std::abort();  // a refusal always names its check
    return 0;
  }
  if (rewritten.size() >= s::kQueryArea) std::abort();
  s::Tree tree;
  s::TermTable terms;
  if (s::parse_query(rewritten, &tree, &terms) != 0) std::abort();  // preparse parsed it too
  if (terms.count < 1 || terms.count > s::kMaxTerms || tree.size > s::kTreeBytes) std::abort();
  int16_t at = 0;
  s::key(tree, &at, 1, &terms);
  for (uint32_t mask = 0; mask < (1u << terms.count); ++mask) {
    uint16_t found[s::kMaxTerms] = {};
    for (int16_t i = 0; i < terms.count; ++i) {
      found[i] = (mask >> i) & 1;
      terms.terms[static_cast<std::size_t>(i)].found = found[i];
      // As the scan sets them: only terms found stand near each other.
      terms.terms[static_cast<std::size_t>(i)].near = found[i] ? static_cast<uint8_t>(mask) : 0;
    }
    at = 0;
    int16_t entry = s::eval(tree, &at, terms);
    at = 0;
    int16_t group = s::sblock_eval(tree, &at, found);
    // A group test never refuses what the entry test accepts.
    if (entry && !group) std::abort();
  }
  return 0;
}
