// The Greek forms the lexicon does not hold: a final vowel cut off before an
// apostrophe (απ' το), an initial vowel cut off after a vowel ('ναι), the
// final ν of τη(ν), δε(ν), μη(ν) dropped, elided words before the right
// letters and in their aspirated forms (αφ', καθ'), a second accent before an
// enclitic, capitals written without accents and numerals with an ending
// (1ος). Forms that break the rules are flagged with a rule code; the error
// records turn the code into its explanation and alternatives
// (greek_rule_words.cpp).
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/spell/accent_variants.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {

// The index of the word's second accented letter, 0 when it has fewer.
int32_t GREEKdoubly_accented(const unsigned char* text, const uint32_t* attributes);

namespace {

using U = const unsigned char*;
inline U u(const char* s) { return reinterpret_cast<U>(s); }

constexpr unsigned char kSigma = 0xCF;       // σ
constexpr unsigned char kFinalSigma = 0xFD;  // ς
constexpr unsigned char kTau = 0xD0, kCapitalTau = 0xB0;
constexpr uint32_t kGreekAccent = kAttrAcute | kAttrGrave;

struct Elided {
  const char* text;  // with its apostrophe
  int16_t length;
  bool twin;
  bool aspirated;
};

// The texts below are bytes of the engine's Greek code.
// ο ε α ό έ ά ι ί ου
const char* const kApocope[9] = {"\xCB", "\xBE", "\xB9", "\xCC", "\xBF", "\xBA", "\xC4", "\xC5", "\xCB\xD1"};
// ε έ ει εί α
const char* const kAphaeresis[5] = {"\xBE", "\xBF", "\xBE\xC4", "\xBE\xC5", "\xB9"};
// τη δε μη: rule codes 3, 4, 5
const char* const kFinalLetterWords[3] = {"\xD0\xC1", "\xBD\xBE", "\xC8\xC1"};
const Elided kElided[21] = {
    {"\xCF'", 2, false, false},                  // σ'
    {"\xC8'", 2, false, false},                  // μ'
    {"\xB9\xCD'", 3, true, false},               // απ'
    {"\xB9\xD3'", 3, true, true},                // αφ'
    {"\xBC\xC4'", 3, false, false},              // γι'
    {"\xC6\xB9\xD0'", 4, true, false},           // κατ'
    {"\xC6\xB9\xC3'", 4, true, true},            // καθ'
    {"\xC8\xBE\xD0'", 4, true, false},           // μετ'
    {"\xC8\xBE\xC3'", 4, true, true},            // μεθ'
    {"\xCD\xB9\xCE'", 4, false, false},          // παρ'
    {"\xBD\xC4'", 3, false, false},              // δι'
    {"\xBE\xCD'", 3, true, false},               // επ'
    {"\xBE\xD3'", 3, true, true},                // εφ'
    {"\xD2\xCF\xD0\xBE\xCE'", 6, false, false},  // ύστερ'
    {"\xB9\xC9\xD0'", 4, false, false},          // αντ'
    {"\xB9\xC7\xC7'", 4, false, false},          // αλλ'
    {"\xC9'", 2, false, false},                  // ν'
    {"\xC3'", 2, false, false},                  // θ'
    {"\xC6'", 2, false, false},                  // κ'
    {"\xD0'", 2, false, false},                  // τ'
    {"\xC8\xCC\xC9'", 4, false, false},          // μόν'
};
// Rule codes of the entries before a consonant (0: none).
constexpr int16_t kBeforeConsonant[21] = {9, 10, 0, 11, 13, 14, 14, 16, 16, 18, 19,
                                          20, 20, 22, 23, 24, 0, 25, 26, 27, 28};

bool same(U a, U b) { return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0; }

bool flag_rule(IcRequest* r, int16_t code) {
  r->wordFlags |= kWfRule;
  r->ruleCode = code;
  return true;
}

bool previous_apostrophe(const IcRequest* r) {
  const IcPrevWord* prev = r->context->prevBlock;
  return prev != nullptr && prev->trailPunct[0] == '\'';
}

bool vowel(const IcRequest* r, unsigned char c) { return (attributes_of(r)[c] & kAttrVowel) != 0; }

// Looks the request's word up as `text` (restored afterwards).
int32_t verify_as(IcRequest* r, const unsigned char* text, int16_t length) {
  if (length < 1 || length > kIcMaxWord) return 11;
  unsigned char saved[kIcWordSize];
  const int16_t savedLength = r->wordLen;
  std::memcpy(saved, r->word, static_cast<size_t>(savedLength) + 1);
  std::memcpy(r->word, text, static_cast<size_t>(length));
  r->word[length] = 0;
  r->wordLen = length;
  const int32_t answer = ICverify(r->word, r->wordLen, r);
  std::memcpy(r->word, saved, static_cast<size_t>(savedLength) + 1);
  r->wordLen = savedLength;
  return answer;
}

int32_t gk_veruppercap(IcRequest* r) {
  SfState* s = r->context->sfState;
  const uint8_t caseCode = s->wordCaseClass;
  if (!(caseCode == 2 || (r->dialectAsked == 64 && caseCode == 1))) return 11;
  if (SFaccent(r->word, r->wordLen, r->context->sfCtx, s) == 0) return 11;
  s->slotCount = 1;
  s->wordFlags = static_cast<int16_t>(s->wordFlags | 2);
  r->context->wordState = static_cast<int16_t>(r->context->wordState | kWsFromLexicon);
  return 10;
}

int32_t gk_num(IcRequest* r) {
  const uint32_t* attributes = attributes_of(r);
  SfState* s = r->context->sfState;
  int16_t d = 0;
  while (d < r->wordLen && (attributes[r->word[d]] & kAttrDigit) != 0) ++d;
  if (d == 0 || d == r->wordLen) return 11;
  unsigned char ending[kIcWorkSize];
  const int16_t n = static_cast<int16_t>(r->wordLen - d);
  std::memcpy(ending, r->word + d, static_cast<size_t>(n));
  ending[n] = 0;
  int32_t answer = verify_as(r, ending, n);
  if (answer == 11) {
    unsigned char saved[kIcWordSize];
    const int16_t savedLength = r->wordLen;
    std::memcpy(saved, r->word, static_cast<size_t>(savedLength) + 1);
    std::memcpy(r->word, ending, static_cast<size_t>(n) + 1);
    r->wordLen = n;
    answer = gk_veruppercap(r);
    std::memcpy(r->word, saved, static_cast<size_t>(savedLength) + 1);
    r->wordLen = savedLength;
  }
  if (answer != 10 || (s->slotFlags[0] & 0x0010) == 0) return 11;
  s->entryFlags = static_cast<int16_t>(s->entryFlags & ~1);
  s->slotFlags[0] = static_cast<uint16_t>(s->slotFlags[0] & ~1u);
  if (r->hyphenate != 0) s->hyphenMask.bits[0] >>= d;
  return 10;
}

int32_t gk_apocope(IcRequest* r) {
  if (r->trailPunct[0] != '\'') return 11;
  int32_t answer = 11;
  for (const char* ending : kApocope) {
    const auto m = static_cast<int16_t>(std::strlen(ending));
    if (r->wordLen + m > kIcMaxWord) break;
    unsigned char whole[kIcWorkSize];
    std::memcpy(whole, r->word, static_cast<size_t>(r->wordLen));
    std::memcpy(whole + r->wordLen, ending, static_cast<size_t>(m));
    answer = verify_as(r, whole, static_cast<int16_t>(r->wordLen + m));
    if (answer != 11) break;
  }
  return answer;
}

int32_t gk_aphaeresis(IcRequest* r) {
  if (r->leadPunct[0] != '\'') return 11;
  for (const char* beginning : kAphaeresis) {
    const auto m = static_cast<int16_t>(std::strlen(beginning));
    if (r->wordLen + m > kIcMaxWord) break;
    unsigned char whole[kIcWorkSize];
    std::memcpy(whole, beginning, static_cast<size_t>(m));
    std::memcpy(whole + m, r->word, static_cast<size_t>(r->wordLen));
    const int32_t answer = verify_as(r, whole, static_cast<int16_t>(r->wordLen + m));
    if (answer != 11) return answer;
  }
  return 11;
}

int32_t gk_aphaeresis_aux_chk(IcRequest* r) {
  const int16_t n = text_length(r->prevWord, kIcMaxWord);
  if (n == 0 || vowel(r, r->prevWord[n - 1])) return 10;
  flag_rule(r, 1);
  return 3;
}

int32_t gk_nu_drop(IcRequest* r) {
  const SfState* s = r->context->sfState;
  for (int16_t i = 0; i < 3; ++i) {
    if (!same(r->prevWord, u(kFinalLetterWords[i]))) continue;
    // The first result's mark 1: the word begins where the ν may drop.
    if ((s->slotMarks[0] & 1) != 0) return 10;
    flag_rule(r, static_cast<int16_t>(3 + i));
    return 3;
  }
  return 10;
}

int32_t gk_elision(IcRequest* r) {
  const SfState* s = r->context->sfState;
  const bool apostropheAfter = previous_apostrophe(r);
  const unsigned char first = r->word[0];
  const int16_t prevLength = text_length(r->prevWord, kIcMaxWord);
  // Entry 2, with or without its apostrophe.
  const Elided& two = kElided[2];
  const bool isTwo = same(r->prevWord, u(two.text)) ||
                     (apostropheAfter && prevLength == two.length - 1 &&
                      std::memcmp(r->prevWord, two.text, static_cast<size_t>(prevLength)) == 0);
  if (isTwo && !vowel(r, first) && first != kTau && first != kCapitalTau) {
    flag_rule(r, 11);
    return 3;
  }
  int entry = 20;
  bool match = false;
  for (int i = 0; i < 21; ++i) {
    const Elided& e = kElided[i];
    if (same(r->prevWord, u(e.text))) {
      entry = i;
      match = true;
      break;
    }
    if (apostropheAfter) {
      const int16_t n = prevLength > e.length ? prevLength : e.length;
      if (n - 1 >= 1 && prevLength >= n - 1 && e.length >= n - 1 &&
          std::memcmp(r->prevWord, e.text, static_cast<size_t>(n - 1)) == 0) {
        entry = i;
        match = true;
        break;
      }
    }
  }
  const Elided& e = kElided[entry];
  const bool aspirate = (s->slotFlags[0] & 0x0200) != 0;
  if (match && aspirate && e.twin && !e.aspirated) {
    const int16_t code = entry == 5 ? 15 : entry == 7 ? 17 : entry == 11 ? 21 : 0;
    if (code != 0) flag_rule(r, code);
    return 11;
  }
  if (match && (!aspirate || !e.twin) && e.aspirated) {
    const int16_t code = entry == 3 ? 11 : entry == 6 ? 14 : entry == 8 ? 16 : 20;
    flag_rule(r, code);
    return 11;
  }
  if (match && vowel(r, first)) return 10;
  if (vowel(r, first) || isTwo) return 3;
  if (match && kBeforeConsonant[entry] != 0) flag_rule(r, kBeforeConsonant[entry]);
  return 10;
}

int32_t gk_undouble_accent(IcRequest* r) {
  for (int16_t i = 0; i < r->wordLen; ++i)
    if (r->word[i] == r->ignoreChar || r->word[i] == '/' || r->word[i] == '-') return 11;
  const int16_t second = static_cast<int16_t>(GREEKdoubly_accented(r->word, attributes_of(r)));
  if (second == 0) return 11;
  unsigned char plain[kIcWorkSize];
  std::memcpy(plain, r->word, static_cast<size_t>(r->wordLen) + 1);
  --plain[second];
  return verify_as(r, plain, r->wordLen) == 10 ? 10 : 11;
}

int32_t ICgkver(IcRequest* r) {
  const bool finalSigma = r->wordLen > 0 && r->word[r->wordLen - 1] == kSigma && r->trailPunct[0] != '\'';
  if (finalSigma) r->word[r->wordLen - 1] = kFinalSigma;
  int32_t answer = 11;
  if (gk_num(r) == 10) answer = 10;
  if (gk_veruppercap(r) == 10 || gk_undouble_accent(r) == 10 || gk_apocope(r) == 10)
    answer = 10;
  else if (gk_aphaeresis(r) == 10)
    answer = 10;
  if (finalSigma) r->word[r->wordLen - 1] = kSigma;
  return answer == 10 ? ICfndchk(r) : 11;
}

int32_t ICgkchk(IcRequest* r) {
  int32_t answer = r->result;
  const int16_t n = text_length(r->prevWord, kIcMaxWord);
  if ((n > 0 && r->prevWord[n - 1] == '\'') || previous_apostrophe(r)) answer = gk_elision(r);
  if (r->leadPunct[0] == '\'') answer = gk_aphaeresis_aux_chk(r) == 10 ? 10 : 3;
  // The dropped ν is judged unless an elision rule has flagged the word.
  if (answer != 10 || (r->wordFlags & kWfRule) == 0) gk_nu_drop(r);
  if ((r->wordFlags & kWfVariant) == 0) return 10;
  // Capitals written without accents: the plain form is proposed.
  unsigned char plain[kIcWorkSize];
  std::memcpy(plain, r->word, static_cast<size_t>(r->wordLen) + 1);
  const uint32_t* attributes = attributes_of(r);
  for (int16_t i = 0; i < r->wordLen; ++i)
    if ((attributes[plain[i]] & kGreekAccent) != 0) --plain[i];
  if (r->wordLen > 0 && plain[r->wordLen - 1] == kFinalSigma) plain[r->wordLen - 1] = kSigma;
  suggestions_clear(r);
  suggestion_add(r, plain, r->wordLen);
  r->context->wordState = static_cast<int16_t>(r->context->wordState | kWsReplaced);
  return 10;
}

}  // namespace

int32_t GREEKdoubly_accented(const unsigned char* text, const uint32_t* attributes) {
  int count = 0;
  for (int16_t i = 0; text[i] != 0 && i < kIcMaxWord; ++i) {
    if ((attributes[text[i]] & kGreekAccent) != 0 && ++count == 2) return i;
  }
  return 0;
}

int32_t ICgreek(IcRequest* r, uint8_t mode) { return mode == 0 ? ICgkver(r) : ICgkchk(r); }

}  // namespace lingu::LINGU_INSTANCE_NS
