// Small helpers of the word layer: bounded texts, case by the attribute
// table, and the spell state's suggestion list on the request's buffers.
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/support/charset.h"
#include "engine/support/suggestions.h"

namespace lingu::LINGU_INSTANCE_NS {

void suggestions_clear(IcRequest* r) {
  SfState* s = spell_state(r);
  SFlstini(&s->listWords, &s->listUsed, s->listText, s->listOffsets);
}

int32_t suggestion_add(IcRequest* r, const unsigned char* text, int16_t length) {
  SfState* s = spell_state(r);
  if (s->listText == nullptr || s->listOffsets == nullptr) return 8;
  int16_t max = s->listMax > 20 || s->listMax < 1 ? 20 : s->listMax;
  return SFadd(text, length, &s->listWords, &s->listUsed, max,
               static_cast<int16_t>(s->listSize), s->listText, s->listOffsets);
}

unsigned char* suggestion_at(IcRequest* r, int i) {
  SfState* s = spell_state(r);
  if (i < 0 || i >= s->listWords || s->listText == nullptr || s->listOffsets == nullptr)
    return nullptr;
  const uint16_t offset = s->listOffsets[i];
  if (offset >= s->listSize) return nullptr;
  return s->listText + offset;
}

}  // namespace lingu::LINGU_INSTANCE_NS
