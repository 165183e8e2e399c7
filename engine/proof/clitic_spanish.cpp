// Spanish verb forms with enclitic pronouns: a form that takes pronouns
// behind it may need a written accent on the vowel its stress stays on
// (compra + lo is written cómpralo), and loses its final s before nos
// (vamos + nos is vámonos). The stem's entry gives how many letters from its
// stressed vowel to its end (the clitic block's base length); the clitic's
// class byte says whether it drops an s (0x01) and whether it is a single
// syllable (0x02), which leaves a stem stressed on its last syllable
// (cltByte 0x80: comer, da) without an accent.
#include <cstring>

#include "engine/proof/clitic_split.h"
#include "engine/spell/accent_variants.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kDropsS = 0x01;
constexpr uint8_t kOneSyllable = 0x02;

// The vowel with its acute accent, or 0 when the letter takes none.
unsigned char with_acute(unsigned char c) {
  switch (c) {
    case 'a': return 0xE1;
    case 'e': return 0xE9;
    case 'i': return 0xED;
    case 'o': return 0xF3;
    case 'u': return 0xFA;
    case 'A': return 0xC1;
    case 'E': return 0xC9;
    case 'I': return 0xCD;
    case 'O': return 0xD3;
    case 'U': return 0xDA;
    default: return 0;
  }
}

// The vowel without its acute accent, or 0 when it carries none.
unsigned char without_acute(unsigned char c) {
  switch (c) {
    case 0xE1: return 'a';
    case 0xE9: return 'e';
    case 0xED: return 'i';
    case 0xF3: return 'o';
    case 0xFA: return 'u';
    case 0xC1: return 'A';
    case 0xC9: return 'E';
    case 0xCD: return 'I';
    case 0xD3: return 'O';
    case 0xDA: return 'U';
    default: return 0;
  }
}

bool has_acute(const unsigned char* text) {
  for (; *text != 0; ++text)
    if (without_acute(*text) != 0) return true;
  return false;
}

// The letter that carries the written accent: the stem's length minus its
// base length, 0 when that is not above it.
int16_t accent_position(const unsigned char* stem, const CltState* clt) {
  const int16_t n = text_length(stem, kIcMaxWord);
  return n > clt->baseLength ? static_cast<int16_t>(n - clt->baseLength) : 0;
}

// The only proposal: stem + the enclitic found. The proposal is the whole
// word: the enclitic is cleared, so that it is not added to it once more.
void propose(IcRequest* r, const unsigned char* stem) {
  const CltState* clt = r->context->sfState->cliticSplit;
  const int16_t n = text_length(stem, kIcMaxWord);
  const int16_t m = text_length(clt->encliticText, sizeof clt->encliticText);
  if (n + m > kIcMaxWord) return;  // a form past 64 letters is not proposed
  unsigned char text[kIcWorkSize];
  std::memcpy(text, stem, static_cast<size_t>(n));
  std::memcpy(text + n, clt->encliticText, static_cast<size_t>(m));
  text[n + m] = 0;
  suggestions_clear(r);
  suggestion_add(r, text, static_cast<int16_t>(n + m));
  clear_preorpost(r, 0);
}

void drop_last(unsigned char* stem) {
  const int16_t n = text_length(stem, kIcMaxWord);
  if (n > 0) stem[n - 1] = 0;
}

// Capitals may go without their accents.
bool bare_capitals_over(IcRequest* r, int16_t p) {
  const SfState* s = r->context->sfState;
  if ((r->dialectAsked & 64) == 0) return false;
  if (s->wordCaseClass == 2) return true;
  return s->wordCaseClass != 0 && ICcltstmMask(r, p) == 1;
}

}  // namespace

int32_t spanish_accentchk(const unsigned char* word, IcRequest* r, int32_t lookup) {
  SfState* s = r->context->sfState;
  const uint32_t* attributes = attributes_of(r);
  int acute = 0;
  bool marked = false;
  for (int16_t i = 0; i < r->wordLen && word[i] != 0; ++i) {
    const uint32_t a = attributes[word[i]];
    if ((a & kAttrAcute) != 0) ++acute;
    if ((a & (kAttrGrave | kAttrCircumflex | kAttrDiaeresis)) != 0) {
      s->wordFlags = static_cast<int16_t>(s->wordFlags | 4);
      marked = true;
    }
  }
  if (acute >= 2) s->wordFlags = static_cast<int16_t>(s->wordFlags | 8);
  if ((marked || acute >= 2) && lookup == 11) return 11;
  return 0;
}

int32_t ICcltstmMask(IcRequest* r, int16_t p) {
  const uint32_t* attributes = attributes_of(r);
  const unsigned char* word = r->word;
  const int16_t length = r->wordLen;
  int16_t n = 0;
  while (n < length && (attributes[word[n]] & kAttrCapital) != 0) ++n;
  if ((n == 1 && p == 0) || n == length) return 1;
  if (n == 1 || n == 2 || n > p) return 0;
  for (int16_t i = n; i < length; ++i)
    if ((attributes[word[i]] & kAttrCapital) != 0) return 0;
  return 1;
}

int32_t ICcltacc(unsigned char* stem, CltTrial* trial, const unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  CltState* clt = c->sfState->cliticSplit;
  if (trial->accentedCandidate) {
    // The stem as the user wrote it, with the s it was found with.
    const int16_t m = text_length(clt->encliticText, sizeof clt->encliticText);
    const int16_t n = static_cast<int16_t>(r->wordLen - m);
    if (n < 1 || n + 1 > kIcMaxWord) return 11;
    std::memcpy(stem, word, static_cast<size_t>(n));
    stem[n] = 0;
    if (trial->foundWithS) {
      stem[n] = 's';
      stem[n + 1] = 0;
    }
  }
  const int16_t n = text_length(stem, kIcMaxWord);
  const int16_t p = accent_position(stem, clt);
  if (p >= n) return 11;
  if (without_acute(stem[p]) == 0) {
    const unsigned char accented = with_acute(stem[p]);
    if (accented == 0) return 11;
    for (int16_t i = 0; i < n; ++i)
      if (without_acute(stem[i]) != 0) stem[i] = without_acute(stem[i]);
    stem[p] = accented;
    if (trial->sDropped) {
      drop_last(stem);
      if (!trial->foundWithS) r->wordFlags |= 0x1000;
    }
    propose(r, stem);
    r->wordFlags |= kWfCliticChanged;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  if (!trial->sDropped) return 10;
  drop_last(stem);
  propose(r, stem);
  if (trial->foundWithS) return 10;
  r->wordFlags |= 0x1000;
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  return 2;
}

int32_t ICcltstm(unsigned char* stem, uint8_t classByte, CltTrial* trial, const unsigned char* word,
                 IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  // 1. A form that takes no enclitic.
  if (clt->encliticClasses == 0) {
    clear_preorpost(r, 0);
    return 11;
  }
  const int16_t p = accent_position(stem, clt);
  const bool bare = bare_capitals_over(r, p);
  const bool oxytone = (clt->entryCliticCode & 0x80) != 0;
  // 2. A stem that carries its accent.
  if (has_acute(stem)) {
    if (trial->sDropped) {
      drop_last(stem);
      propose(r, stem);
      if (!trial->foundWithS) r->wordFlags |= 0x1000;
    } else {
      if (!trial->accentedCandidate || bare) return 10;
      propose(r, stem);
    }
    if (trial->accentedCandidate && !bare) r->wordFlags |= kWfCliticChanged;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  // 3. Written without accents, found as written.
  if (!trial->accentedCandidate) {
    if ((classByte & kOneSyllable) != 0 && oxytone) return 10;
    if (!trial->sDropped && bare) return 10;
    const int16_t n = text_length(stem, kIcMaxWord);
    if (!bare) {
      const unsigned char accented = p < n ? with_acute(stem[p]) : 0;
      if (accented == 0) return 10;  // no vowel to carry the accent: the form stands
      stem[p] = accented;
    }
    if (trial->sDropped) {
      drop_last(stem);
      propose(r, stem);
      if (!trial->foundWithS) r->wordFlags |= 0x1000;
    } else {
      if (bare) return 10;
      propose(r, stem);
    }
    if (!bare) r->wordFlags |= kWfCliticChanged;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  // 4. Written without accents, found with them.
  if ((classByte & kOneSyllable) != 0 && oxytone) {
    unsigned char* first = suggestion_at(r, 0);
    if (first != nullptr) {
      unsigned char copy[kIcWorkSize];
      text_copy(copy, first, kIcWorkSize);
      propose(r, copy);
    }
    r->wordFlags |= kWfCliticChanged;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  if (trial->foundWithS && bare) return 10;
  return ICcltacc(stem, trial, word, r);
}

int32_t spanish_postnotstem(unsigned char* stem, IcRequest* r, CltTrial* trial) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const uint8_t classByte = static_cast<uint8_t>(clt->encliticMask & 0xFF);
  const int16_t n = text_length(stem, kIcMaxWord);
  if (n < 1) return kCltNotInTable;
  if (SFaccent(stem, n, c->sfCtx, s) == 0 || s->listWords <= 0) {
    if ((classByte & kDropsS) == 0 || n + 1 > kIcMaxWord) return kCltNotInTable;
    unsigned char withS[kIcWorkSize];
    std::memcpy(withS, stem, static_cast<size_t>(n));
    withS[n] = 's';
    withS[n + 1] = 0;
    trial->foundWithS = true;
    trial->sDropped = true;
    if (VERIFY(withS, static_cast<int16_t>(n + 1), r) != 10) {
      if (SFaccent(withS, static_cast<int16_t>(n + 1), c->sfCtx, s) == 0 || s->listWords <= 0)
        return kCltNotInTable;
      // The accented form's own stress position (digámoselo: digamos is
      // stressed four letters from its end), not the one left from before.
      const int8_t stress = static_cast<int8_t>((static_cast<uint16_t>(clt->slotCliticWords[0]) >> 12) & 15);
      clt->baseLength = stress != 0 ? stress : clt->spanishCliticCode;
    } else {
      suggestions_clear(r);
      suggestion_add(r, withS, static_cast<int16_t>(n + 1));
      clt->baseLength = clt->spanishCliticCode;
    }
    trial->accentedCandidate = true;
    unsigned char* first = suggestion_at(r, 0);
    if (first == nullptr) return kCltNotInTable;
    unsigned char candidate[kIcWorkSize];
    text_copy(candidate, first, kIcWorkSize);
    const int32_t answer = ICcltstm(candidate, classByte, trial, r->word, r);
    return answer == 11 ? kCltNotInTable : answer;
  }
  trial->accentedCandidate = true;
  unsigned char* first = suggestion_at(r, 0);
  if (first == nullptr) return kCltNotInTable;
  const int16_t f = text_length(first, kIcMaxWord);
  if ((classByte & kDropsS) != 0 && f > 0 && first[f - 1] == 's') trial->sDropped = true;
  // Each accented form in turn, with its own classes and base length.
  const int count = s->listWords < 3 ? s->listWords : 3;
  unsigned char candidates[3][kIcWorkSize];
  int16_t info[3];
  for (int i = 0; i < count; ++i) {
    const unsigned char* text = suggestion_at(r, i);
    text_copy(candidates[i], text != nullptr ? text : reinterpret_cast<const unsigned char*>(""),
              kIcWorkSize);
    info[i] = clt->slotCliticWords[i];
  }
  unsigned char post[sizeof clt->encliticText];
  std::memcpy(post, clt->encliticText, sizeof post);
  const uint16_t postMask = clt->encliticMask;
  for (int i = 0; i < count; ++i) {
    if (count > 1) {
      clt->encliticClasses = static_cast<int16_t>(info[i] & 15);
      clt->baseLength = static_cast<int8_t>((static_cast<uint16_t>(info[i]) >> 12) & 15);
    } else if ((static_cast<uint16_t>(info[i]) >> 12) != 0) {
      clt->baseLength = static_cast<int8_t>((static_cast<uint16_t>(info[i]) >> 12) & 15);
    }
    std::memcpy(clt->encliticText, post, sizeof post);
    clt->encliticMask = postMask;
    s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPostFound);
    const int32_t answer = ICcltstm(candidates[i], classByte, trial, r->word, r);
    if (answer != 11) return answer;
  }
  return kCltNotInTable;
}

}  // namespace lingu::LINGU_INSTANCE_NS
