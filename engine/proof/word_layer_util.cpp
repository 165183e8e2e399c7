// Small helpers of the word layer: bounded texts, case by the attribute
// table, and the spell state's suggestion list on the request's buffers.
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/support/charset.h"
#include "engine/support/suggestions.h"

namespace lingu::LINGU_INSTANCE_NS {

bool compound_hyphen_language(uint8_t language) {
  switch (language) {
    case 0: case kLangGerman: case kLangSwedish: case kLangDanish: case kLangDutch:
    case kLangNorwegian: case kLangAfrikaans:
      return true;
    default:
      return false;
  }
}

bool has_clitic_table(const IcRequest* r) {
  const SfState* s = r->context->sfState;
  return s->cliticSplit != nullptr && s->cliticSplit->tableSize != 0;
}

bool has_compound_filter(const IcRequest* r) { return r->context->sfCtx->compoundHashSize != 0; }

int16_t text_length(const unsigned char* text, int16_t limit) {
  if (text == nullptr || limit <= 0) return 0;
  return static_cast<int16_t>(strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(limit)));
}

void text_copy(unsigned char* target, const unsigned char* source, int size) {
  if (size <= 0) return;
  size_t n = 0;
  if (source != nullptr) {
    n = strnlen(reinterpret_cast<const char*>(source), static_cast<size_t>(size - 1));
    std::memmove(target, source, n);
  }
  target[n] = 0;
}

unsigned char lower_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) != 0 && c <= 255 - 32)
    return static_cast<unsigned char>(c + 32);
  return c;
}

unsigned char upper_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrSmall) != 0 && c >= 32 &&
      (attributes[c - 32] & kAttrCapital) != 0)
    return static_cast<unsigned char>(c - 32);
  return c;
}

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
