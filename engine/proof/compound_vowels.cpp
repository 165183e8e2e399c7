// Dutch vowels at a compound's seam: where the first part's last vowel and
// the last part's first would run together (auto + ongeluk), the seam takes
// a hyphen (or, in the older spelling, a diaeresis); a hyphen or diaeresis
// where nothing runs together is superfluous.
#include <cstring>

#include "engine/proof/compound_verify.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The character code itself indexes the table, so letter has to be unsigned: a negative value
// would read before its start.
bool is_vowel(const uint32_t* attributes, unsigned char letter) {
  return (attributes[letter] & kAttrVowel) != 0;
}

bool has_diaeresis(const uint32_t* attributes, unsigned char letter) {
  return (attributes[letter] & kAttrDiaeresis) != 0;
}

// Whether a, b, c run together: a and b the same letter, or a pair across
// the seam, or b and c a pair that a would join.
bool run_together(unsigned char a, unsigned char b, unsigned char c) {
  // The pair b, c counts whatever a is: in ski + uitrusting i and u are no pair, but u and i are,
  // so the letters still run together.
  return a == b || ICvowelPair(a, b) == 1 || ICvowelPair(b, c) == 1;
}

// The proposal: `length` letters of `text`.
void set_alt(CmpState* cmp, const unsigned char* text, int length, int partBegin) {
  // Longer text is cut at kIcMaxWord, and the terminator follows the last letter kept. partBegin
  // is the last part's index in the proposal, which can differ from its index in the word.
  const int n = length < kIcMaxWord ? length : kIcMaxWord;
  std::memcpy(cmp->altWord, text, static_cast<size_t>(n));
  cmp->altWord[n] = 0;
  cmp->altPartBegin = static_cast<int16_t>(partBegin);
}

}  // namespace

// Order counts, and only plain lower-case letters match: o, e is a pair and e, o is not. An
// accented letter belongs to no pair.
int32_t ICvowelPair(unsigned char a, unsigned char b) {
  static const char* const kPairs[] = {"ai", "au", "ei", "eu", "ie", "oe", "ou", "ui"};
  for (const char* p : kPairs)
    if (a == static_cast<unsigned char>(p[0]) && b == static_cast<unsigned char>(p[1])) return 1;
  return 0;
}

// Returns 2 with a proposal in altWord, 10 when the seam can stay as it is, and 11 when it does
// not qualify. Mode 1 needs lastBegin set beforehand; the other modes look at a hyphen or
// diaeresis already in the word and set lastBegin themselves before they remove a diaeresis.
int32_t ICcmpvow(IcRequest* r, int16_t candidate, uint8_t mode, int8_t flag) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  if (cmp == nullptr || candidate < 0 || candidate >= kCmpCandidates) return 11;
  const CmpSplit& split = cmp->split[candidate];
  const int f = split.partLen;
  // The seam lies between w[seam - 1] and w[seam]. Link index 2 or a positive lastCase moves it
  // one further whatever the flag; link index 8 also moves it when flag is nonzero.
  int seam = f;
  if (split.linkIdx == 2 || (split.linkIdx == 8 && (flag != 0 || cmp->lastCase > 0)) ||
      (split.linkIdx != 8 && cmp->lastCase > 0))
    seam = f + 1;
  const int n = r->wordLen;
  if (seam < 1 || seam >= n) return 11;
  unsigned char* w = r->word;

  if (mode == 1) {
    if (w[seam] == '-') {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
      return 10;
    }
    const int b = cmp->lastBegin;
    // Both sides would be one and the same letter here, and run_together would find it equal to
    // itself.
    if (seam - 1 == b) return 11;
    if (b < 0 || b >= n || !is_vowel(attributes, w[seam - 1]) || !is_vowel(attributes, w[b])) {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
      return 10;
    }
    const unsigned char next = b + 1 < n ? w[b + 1] : 0;
    // This exit and the next leave kCmpAccepted unset, unlike the two exits with 10 above.
    if (!run_together(w[seam - 1], w[b], next)) return 10;
    // Broken at the seam the word takes a hyphen there.
    if (n + 1 > kIcMaxWord) return 10;
    unsigned char out[kIcWorkSize];
    std::memcpy(out, w, static_cast<size_t>(seam));
    out[seam] = '-';
    std::memcpy(out + seam + 1, w + seam, static_cast<size_t>(n - seam));
    // For autoongeluk with seam and lastBegin 4, o meets o, so out is auto-ongeluk: 12 letters,
    // last part at 5. The mask bit set below is 3, the letter before the break.
    set_alt(cmp, out, n + 1, seam + 1);
    cmp->outcome = static_cast<int16_t>(static_cast<uint16_t>(cmp->outcome) | kCmpSpellingAtBreak |
                                        kCmpHyphenInserted);
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
    map_set(s->hyphenMask.bits, seam - 1);
    return 2;
  }

  unsigned char kept[kIcWorkSize];
  // ICremacc works on the request's own word, so the word is kept with its terminator and put back
  // before any return that follows a removal.
  std::memcpy(kept, w, static_cast<size_t>(n) + 1);
  auto restore = [&] { std::memcpy(w, kept, static_cast<size_t>(n) + 1); };
  auto fail = [&] {
    restore();
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~16);
    return 11;
  };
  if (w[seam] != '-') {
    if (!is_vowel(attributes, w[seam - 1]) || !has_diaeresis(attributes, w[seam])) return 11;
    cmp->lastBegin = static_cast<int16_t>(seam);
    // The accents go before the last part is looked up and before run_together, which knows only
    // plain pairs. With the diaeresis still there, o and ö would not count as running together.
    ICremacc(w, 2, r);
    if (ICcmprmc(r, static_cast<int16_t>(seam), static_cast<int16_t>(n - 1)) != 10) return fail();
    const unsigned char next = seam + 1 < n ? w[seam + 1] : 0;
    if (!run_together(w[seam - 1], w[seam], next)) {
      // The diaeresis is superfluous.
      set_alt(cmp, w, n, cmp->lastBegin);
    } else if (n + 1 <= kIcMaxWord) {
      unsigned char out[kIcWorkSize];
      std::memcpy(out, w, static_cast<size_t>(seam));
      out[seam] = '-';
      std::memcpy(out + seam + 1, w + seam, static_cast<size_t>(n - seam));
      set_alt(cmp, out, n + 1, seam + 1);
    } else {
      return fail();
    }
    restore();
    return 2;
  }

  // A hyphen at the seam.
  if (seam + 1 >= n) return 11;
  const int32_t rest = ICcmprmc(r, static_cast<int16_t>(seam + 1), static_cast<int16_t>(n - 1));
  // Bit 0x0080 on either part keeps the hyphen, except in the last step when flag is nonzero.
  const bool marked = ((cmp->firstFlags | cmp->lastFlags) & 0x0080) != 0;
  // Closes the gap: voet-bal with seam 4 and n 8 becomes voetbal, 7 letters, and the last part now
  // begins at 4 instead of 5.
  auto without_hyphen = [&](const unsigned char* text) {
    unsigned char out[kIcWorkSize];
    std::memcpy(out, text, static_cast<size_t>(seam));
    std::memcpy(out + seam, text + seam + 1, static_cast<size_t>(n - seam - 1));
    set_alt(cmp, out, n - 1, seam);
    c->wordState = kWsReplaced;
    cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpHyphenDropped);
  };
  if (rest != 10) {
    if (!has_diaeresis(attributes, w[seam + 1])) return 11;
    cmp->lastBegin = static_cast<int16_t>(seam + 1);
    ICremacc(w, 2, r);
    if (ICcmprmc(r, static_cast<int16_t>(seam + 1), static_cast<int16_t>(n - 1)) != 10) return fail();
    // First proposal: the hyphen stays and only the diaeresis goes. without_hyphen may overwrite
    // it below, working from the plain copy because restore brings the diaeresis back.
    set_alt(cmp, w, n, cmp->lastBegin);
    unsigned char plain[kIcWorkSize];
    std::memcpy(plain, w, static_cast<size_t>(n) + 1);
    restore();
    // The limit of 19 counts the hyphen, so a word of 18 characters can still lose it.
    if (is_vowel(attributes, w[seam - 1]) || n >= 19 || marked) return 2;
    without_hyphen(plain);
    cmp->firstExtra = 0;
    return 2;
  }
  // Any two vowels justify an existing hyphen here; run_together is not asked, so even a pair such
  // as a, o keeps it.
  if (is_vowel(attributes, w[seam - 1]) && is_vowel(attributes, w[seam + 1])) {
    cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
    return 10;
  }
  // A nonzero flag drops the hyphen whatever the length or marks, and leaves firstExtra as it was.
  if (flag == 0 && (n >= 19 || marked)) return 10;
  without_hyphen(w);
  if (flag == 0) cmp->firstExtra = 0;
  return 2;
}

}  // namespace lingu::LINGU_INSTANCE_NS
