/*
 * Tells whether a word is absent from the exception table, hashing it once and then probing slots.
 * The walk ends at a matching signature, an empty slot or the probe limit; only a match means
 * listed.
 */
#include "engine/proof/hyphenation_exceptions.h"

#include <cstring>

#include "engine/proof/hyphenation_file.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"

namespace lingu::LINGU_INSTANCE_NS {

int IsValidRMCC(const unsigned char* word, const IhRequest* request) {
  const IhPatternSet* set = request->patterns;
  if (set == nullptr || set->extra.empty()) return 1;
  const size_t length = std::strlen(reinterpret_cast<const char*>(word));
  // The length test comes before the last letter is read, since an empty word has none.
  if (word[0] == '\'' || length < 2 || length > kIhMaxWord ||
      (request->attrTable[word[length - 1]] & kAttrCapital) != 0)
    return 0;
  uint16_t hash = 0;
  uint16_t fold = 0;
  SLfun(word, 0, static_cast<int16_t>(length - 1), &hash, &fold);
  const uint32_t sizeMask = static_cast<uint32_t>(set->extra.size()) - 1;
  const unsigned char signature = static_cast<unsigned char>(hash & 255);
  const uint32_t base = hash & 127;
  uint32_t slot = fold & sizeMask;
  if (slot == 0 || set->extra[slot] == signature) return 0;
  // With base 5 the jumps are 8, 18, 28, wrapped by sizeMask.
  uint32_t step = 3 + base;
  for (int probe = 0; probe < kIhExceptionProbes && set->extra[slot] != 0; ++probe) {
    slot = (slot + step) & sizeMask;
    step += 2 * base;
    if (set->extra[slot] == signature) return 0;
  }
  return 1;
}

}  // namespace lingu::LINGU_INSTANCE_NS
