// Capitals written without their accents (the French and Spanish
// convention, asked for with dialect word 64): a capitalised word whose
// accents were dropped is the lexicon's accented word.
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/spell/accent_variants.h"
#include "engine/spell/accept_word.h"
#include "engine/support/byte_order.h"
#include "engine/support/text.h"
#include "engine/userdict/word_requests.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

bool acute(unsigned char ch) {
  switch (ch) {
    case 0xE1: case 0xE9: case 0xED: case 0xF3: case 0xFA:  // á é í ó ú
    case 0xC1: case 0xC9: case 0xCD: case 0xD3: case 0xDA:  // Á É Í Ó Ú
      return true;
    default:
      return false;
  }
}

// Marks the word found through its accentless capitals.
int32_t accepted(IcRequest* r, bool fromLexicon) {
  SfState* s = r->context->sfState;
  s->slotCount = 1;
  s->wordFlags = static_cast<int16_t>(s->wordFlags | 2);
  if (fromLexicon) r->context->wordState = static_cast<int16_t>(r->context->wordState | kWsFromLexicon);
  return 10;
}

// The accented forms of a word's first vowel, tried in the user
// dictionaries.
const char* accented_forms(unsigned char vowel) {
  switch (vowel) {
    case 'a': return "\xE2\xE0\xE1";  // â à á
    case 'e': return "\xE9\xE8\xEA";  // é è ê
    case 'i': return "\xEE\xED";       // î í
    case 'o': return "\xF4\xF3";       // ô ó
    case 'u': return "\xFB\xF9";       // û ù
    default: return "";
  }
}

// A user-dictionary word whose first letter, a capital, was written without
// its accent: 10 found, 11 a negative entry, 0 no form has hits.
int32_t user_dictionary_form(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  PdWordRequest* pd = c->pdReq;
  if (pd == nullptr || no_dictionary_to_look_up(s->userDictionaryApplication)) return 0;
  const unsigned char first = lower_of(word[0], attributes_of(r));
  unsigned char form[kIcWorkSize];
  std::memcpy(form, word, static_cast<size_t>(length));
  form[length] = 0;
  for (const char* accent = accented_forms(first); *accent != 0; ++accent) {
    form[0] = static_cast<unsigned char>(*accent);
    fill_pd_request(r, form, length);
    PDword(pd, 1, 1);
    const int entries = pd->count > 0 ? (pd->count < 20 ? pd->count : 20) : 0;
    if (entries == 0) continue;
    for (int i = 0; i < entries; ++i) {
      const PdWordEntry* e = pd->batch[i];
      if (e != nullptr && e->negative != 0 && e->caseClass <= s->wordCaseClass) return 11;
    }
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
    return accepted(r, false);
  }
  return 0;
}

}  // namespace

int32_t ICcltunaLen(const unsigned char* word, IcRequest* r, uint16_t* position) {
  (void)r;
  const int16_t n = text_length(word, kIcMaxWord);
  for (int16_t i = 0; i < n; ++i) {
    if (acute(word[i])) {
      *position = static_cast<uint16_t>(i);
      return 1;
    }
  }
  return 0;
}

int32_t ICcltuna(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  suggestions_clear(r);
  if (length <= 0 || length > kIcMaxWord) return 11;
  const uint8_t caseCode = s->wordCaseClass;
  if (r->language == kLangSpanish && (r->dialectAsked & 0xFFFF) == 64) {
    uint16_t position = 0;
    if (caseCode == 0) return 11;
    if (ICcltunaLen(word, r, &position) == 1) {
      if (map_test(s->wordCapitalMap, position) || (attributes[word[position]] & kAttrCapital) != 0)
        r->wordFlags |= kWfVariant;
      return 11;
    }
  }
  if (caseCode >= 1 && caseCode <= 3 && (attributes[word[0]] & kAttrVowel) != 0) {
    const int32_t user = user_dictionary_form(word, length, r);
    if (user != 0) return user;
  }
  if (SFaccent(word, length, c->sfCtx, s) == 0 || s->listWords <= 0) {
    suggestions_clear(r);
    return 11;
  }
  if (caseCode == 2) {
    suggestions_clear(r);
    return accepted(r, true);
  }
  // The capitals after the proclitic give the class the forms are written in.
  const CltState* clt = s->cliticSplit;
  const int16_t from = clt != nullptr ? text_length(clt->procliticText, 9) : 0;
  int capitals = 0;
  for (int16_t i = from; i < length; ++i)
    if (map_test(s->wordCapitalMap, i)) ++capitals;
  const uint8_t cls = capitals == 0                                       ? 0
                      : capitals == length - from                         ? 2
                      : capitals == 1 && map_test(s->wordCapitalMap, from) ? 1
                                                                          : 3;
  static const uint32_t kNoMap[2] = {0, 0};
  for (int i = 0; i < s->listWords; ++i) {
    const unsigned char* form = suggestion_at(r, i);
    if (form == nullptr) break;
    const int16_t n = text_length(form, kIcMaxWord);
    if (n != length) continue;
    unsigned char text[kIcWorkSize];
    std::memcpy(text, form, static_cast<size_t>(n));
    text[n] = 0;
    SLrecap(text, n, cls, cls == 3 ? s->wordCapitalMap : kNoMap, 0, attributes);
    SFremacc(text, attributes, r->language);
    bool agrees = true;
    for (int16_t k = 0; k < n && agrees; ++k) {
      if (map_test(s->wordCapitalMap, k))
        agrees = lower_of(text[k], attributes) == lower_of(word[k], attributes);
      else
        agrees = text[k] == word[k];
    }
    if (!agrees) continue;
    suggestions_clear(r);
    suggestion_add(r, text, n);
    return accepted(r, true);
  }
  suggestions_clear(r);
  return 11;
}

}  // namespace lingu::LINGU_INSTANCE_NS
