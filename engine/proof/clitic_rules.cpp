// The per-language agreement of a split token's proclitic, stem and
// enclitic: Italian elisions before vowels, French inverted subject pronouns
// after verb forms, Catalan enclitic classes and Italian infinitives with
// enclitics (dirlo).
#include <cstring>
#include <initializer_list>

#include "engine/proof/clitic_split.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

bool same(const unsigned char* a, const char* b) {
  return std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

bool vowel(const uint32_t* attributes, unsigned char c) {
  return (attributes[c] & kAttrVowel) != 0;
}

// A capitalised word whose accents may be left off (French and Spanish with
// the dialect that writes capitals so).
bool bare_capitals(IcRequest* r) {
  return (r->dialectAsked & 64) != 0 && r->context->sfState->wordCaseClass != 0;
}

// The stem's last letters admit the French inverted pronoun (the text after
// the clitic's hyphen).
bool pronoun_fits(const unsigned char* stem, const unsigned char* pronoun) {
  // An empty stem fits nothing. A one-letter stem leaves `before` at 0, so tests on the letter
  // before the last fail while those on the last letter still work: a + t-il passes with n = 1.
  const int16_t n = text_length(stem, kIcMaxWord);
  if (n < 1) return false;
  const unsigned char z = stem[n - 1];
  const unsigned char before = n >= 2 ? stem[n - 2] : 0;
  auto any = [&](std::initializer_list<const char*> forms) {
    for (const char* f : forms)
      if (same(pronoun, f)) return true;
    return false;
  };
  switch (z) {
    // After these letters the pronoun must bring its own t: parle + t-il is accepted, parle + il
    // is not.
    case 'a': case 'c': case 'e':
      return any({"t-il", "t-elle", "t-on"});
    case 'd': case 't':
      // The plural pronouns also need an n before the final letter: parlent + ils passes with
      // `before` = 'n', dit + ils fails with `before` = 'i'.
      if (any({"il", "elle", "on"})) return true;
      return any({"ils", "elles"}) && before == 'n';
    case 'i':
      return same(pronoun, "je") && before == 'a';
    case 's':
      return any({"je", "tu", "y", "en", "y-en"});
    case 'x':
      return any({"je", "tu"});
    case 'z':
      return any({"y", "en", "y-en"});
    case 0xE9:  // é
      return same(pronoun, "je");
    default:
      return false;
  }
}

}  // namespace

// Called once the stem's look-up has succeeded and its classes share a bit with the proclitic's.
// Answers 10 when the letters agree, 3 with kWfPreClitic set when they clash, and 11 for a word
// flagged kWfNegative. Languages other than Italian have no letter rule here.
int32_t stemnpre(const unsigned char* stem, IcRequest* r) {
  if ((r->wordFlags & kWfNegative) != 0) return 11;
  if (r->language != kLangItalian) return 10;
  const uint32_t* attributes = attributes_of(r);
  const CltState* clt = r->context->sfState->cliticSplit;
  const unsigned char x = stem[0];
  const unsigned char y = x != 0 ? stem[1] : 0;
  // An h counts as a vowel. A consonant directly before a vowel clashes with the proclitic, so
  // casa gives 3, while sta, with two consonants in front, gives 10.
  if (!vowel(attributes, x) && x != 'h') {
    if (y != 0 && vowel(attributes, y)) {
      r->wordFlags |= kWfPreClitic;
      return 3;
    }
    return 10;
  }
  // An i before another vowel behaves like a consonant: ieri gives 3, isola gives 10. Neither
  // reaches the tests on the proclitic's own text below.
  if (x == 'i') {
    if (y != 0 && vowel(attributes, y)) {
      r->wordFlags |= kWfPreClitic;
      return 3;
    }
    return 10;
  }
  const unsigned char* pre = clt->procliticText;
  // A proclitic with bit 0x40 clashes with a stem that gets this far, unless it is one of the
  // three spelled out here.
  if ((clt->procliticMask & 0x40) != 0 && !same(pre, "grand'") && !same(pre, "d'") &&
      !same(pre, "senz'")) {
    r->wordFlags |= kWfPreClitic;
    return 3;
  }
  // c', ch' and finch' need a first letter with this flag, so c' + amico gives 3. The other
  // proclitics left at this point accept both kinds of stem.
  if ((attributes[x] & kAttrLetterEI) != 0) return 10;
  if (same(pre, "c'") || same(pre, "ch'") || same(pre, "finch'")) {
    r->wordFlags |= kWfPreClitic;
    return 3;
  }
  return 10;
}

// Called when the stem's look-up failed. Answers 10 and 2 settle the word; 0, 11 and
// kCltNothingApplies let split_word go on to the enclitic, with the proclitic still recorded.
int32_t prenotstem(const unsigned char* stem, IcRequest* r) {
  IcContext* c = r->context;
  CltState* clt = c->sfState->cliticSplit;
  const uint32_t* attributes = attributes_of(r);
  if (!vowel(attributes, stem[0]) && stem[0] != 'h') r->wordFlags |= kWfPreClitic;
  switch (r->language) {
    case kLangItalian: {
      if ((clt->procliticMask & 0x001) != 0 && (clt->procliticMask & 0x200) != 0) return 0;
      // Joining is tried for one letter and an apostrophe: l' qualifies, dell' gives 11.
      if (!(clt->procliticText[0] != 0 && clt->procliticText[1] == '\'' &&
            clt->procliticText[2] == 0))
        return 11;
      const int16_t n = text_length(stem, kIcMaxWord);
      if (n + 1 > kIcMaxWord) return 11;
      unsigned char joined[kIcWorkSize];
      joined[0] = clt->procliticText[0];
      // The n + 1 bytes include the stem's terminator: l' and ampe (n = 4) make lampe, length 5.
      std::memcpy(joined + 1, stem, static_cast<size_t>(n) + 1);
      unsigned char saved[sizeof clt->procliticText];
      // The proclitic is blanked during the look-up of the joined word and put back on failure,
      // because elision_joined still reads it later.
      std::memcpy(saved, clt->procliticText, sizeof saved);
      clt->procliticText[0] = 0;
      if (VERIFY(joined, static_cast<int16_t>(n + 1), r) != 10) {
        std::memcpy(clt->procliticText, saved, sizeof saved);
        return 11;
      }
      suggestions_clear(r);
      suggestion_add(r, joined, static_cast<int16_t>(n + 1));
      clear_preorpost(r, 1);
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      r->wordFlags |= 0x2000;
      // Undoes the flag that the first test of this function may have set, since the joined word
      // replaces the split.
      r->wordFlags &= ~static_cast<uint32_t>(kWfPreClitic);
      return 2;
    }
    case kLangFrench:
    case kLangSpanish:
      if (bare_capitals(r) && ICcltuna(const_cast<unsigned char*>(stem),
                                       text_length(stem, kIcMaxWord), r) == 10)
        return 10;
      return 0;
    default:
      return kCltNothingApplies;
  }
}

int32_t stemnpost(unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                  CltTrial* trial, CltStemState* stemState, bool preFound) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  int32_t result = 10;
  if (preFound) {
    // Proclitic and stem must share a class bit. The outcome is held in `result` so that the
    // enclitic rules can still run; French, Catalan and Italian hand it on where the enclitic
    // itself raises no objection.
    if ((static_cast<uint16_t>(clt->procliticClasses) & clt->procliticMask) == 0) {
      r->wordFlags |= kWfPreClitic;
      result = 3;
    } else {
      s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPreFound);
    }
  }
  const int16_t n = text_length(stem, kIcMaxWord);
  switch (r->language) {
    case kLangFrench:
      return pandstemfr(stem, clitic, r, result);
    case kLangSpanish: {
      const uint8_t classByte = static_cast<uint8_t>(clt->encliticMask & 0xFF);
      // Marks the s for removal before ICcltstm runs: vamos with nos has n = 5 and ends in s, so
      // the proposal is built from vamo.
      if ((classByte & 0x01) != 0 && n > 0 && stem[n - 1] == 's') trial->sDropped = true;
      clt->baseLength = clt->spanishCliticCode;
      return ICcltstm(stem, classByte, trial, r->word, r);
    }
    case kLangCatalan:
      if ((static_cast<uint16_t>(clt->encliticClasses) & clt->encliticMask) == 0) {
        r->wordFlags |= kWfPostClitic;
        return 3;
      }
      return result;
    case kLangItalian: {
      if (clt->encliticClasses != 0) {
        // The infinitive's final e gives way to the enclitic: dire has n = 4, so three letters are
        // copied, then lo, which makes dirlo with length 5.
        if (n >= 2 && stem[n - 2] == 'r' && stem[n - 1] == 'e') {
          // dire + lo is written dirlo.
          const int16_t m = text_length(clitic, 13);
          if (n - 1 + m > kIcMaxWord) return 11;
          // The proposal is built before the enclitic is cleared: `clitic` points to the clitic
          // block's encliticText, which clear_preorpost empties.
          unsigned char proposal[kIcWorkSize];
          std::memcpy(proposal, stem, static_cast<size_t>(n - 1));
          std::memcpy(proposal + n - 1, clitic, static_cast<size_t>(m));
          proposal[n - 1 + m] = 0;
          suggestions_clear(r);
          suggestion_add(r, proposal, static_cast<int16_t>(n - 1 + m));
          // The proposal is the whole word: the enclitic is not added again.
          clear_preorpost(r, 0);
          c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
          r->wordFlags |= 0x1000;
          return 2;
        }
        if (n >= 1 && stem[n - 1] == 'r') return 10;
        // With a proclitic in front, a stem that does not end in r or re is not allowed an
        // enclitic as well.
        if (preFound) {
          r->wordFlags |= kWfPreClitic;
          return 3;
        }
        return result;
      }
      const int16_t m = text_length(clitic, 13);
      // The stem takes no enclitic. A clitic of three letters or more is set aside with its mask
      // and end index, and kCltNotInTable makes postclitic_search try a shorter one.
      if (m >= 3) {
        stemState->savedClass = clt->encliticMask;
        stemState->savedLast = c->last;
        text_copy(stemState->saved, clitic, sizeof stemState->saved);
        return kCltNotInTable;
      }
      // A shorter clitic failed too, so the longer one is put back. `cut` is the stem length that
      // goes with it: with first = 0 and last = 7, a three-letter clitic left last = 4, so the
      // first 5 letters are proposed out of the 6 in the present stem.
      if (stemState->saved[0] != 0) {
        clt->encliticMask = stemState->savedClass;
        c->last = stemState->savedLast;
        text_copy(clt->encliticText, stemState->saved, sizeof clt->encliticText);
        s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPostFound);
        const int16_t cut = static_cast<int16_t>(c->last - c->first + 1);
        if (cut > 0 && cut <= n) suggestion_add(r, stem, cut);
      }
      return kCltNotInTable;
    }
    case kLangPortuguese: {
      c->last = static_cast<int16_t>(n - 1);
      // Works on a copy, because `clitic` is the clitic block's own text and ICcltrp also receives
      // the request that leads to that block.
      unsigned char pronoun[sizeof clt->encliticText];
      text_copy(pronoun, clitic, sizeof pronoun);
      return ICcltrp(stem, pronoun, r);
    }
    default:
      return result;
  }
}

int32_t postnotstem(unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                    CltTrial* trial) {
  const CltState* clt = r->context->sfState->cliticSplit;
  switch (r->language) {
    case kLangItalian: {
      const int16_t n = text_length(stem, kIcMaxWord);
      // kCltNotInTable makes the caller try a shorter clitic; kCltNothingApplies further down ends
      // its search.
      if (n < 1 || stem[n - 1] != 'r') return kCltNotInTable;
      if (n + 1 > kIcMaxWord) return kCltNothingApplies;
      // For dirlo the stem is dir, n = 3: the e goes to index 3 and the terminator to index 4.
      // encliticClasses is tested after VERIFY, so that it is read as the infinitive's look-up
      // leaves it.
      unsigned char infinitive[kIcWorkSize];
      std::memcpy(infinitive, stem, static_cast<size_t>(n));
      infinitive[n] = 'e';
      infinitive[n + 1] = 0;
      // dirlo is dire with lo.
      if (VERIFY(infinitive, static_cast<int16_t>(n + 1), r) == 10 && clt->encliticClasses != 0)
        return 10;
      (void)clitic;
      return kCltNothingApplies;
    }
    case kLangFrench:
      if (bare_capitals(r) && ICcltuna(stem, text_length(stem, kIcMaxWord), r) == 10) return 10;
      return kCltNothingApplies;
    case kLangSpanish:
      return spanish_postnotstem(stem, r, trial);
    case kLangPortuguese:
      return portuguese_postnotstem(stem, r);
    default:
      return kCltNothingApplies;
  }
}

int32_t pandstemfr(const unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                   int32_t resultSoFar) {
  const SfState* s = r->context->sfState;
  const CltState* clt = s->cliticSplit;
  const uint16_t classes = static_cast<uint16_t>(clt->encliticClasses);
  // No shared class normally means a clash. The exception needs the dialect bit, case class 2 and
  // one of the stem's 0x1A00 bits, and compares just three characters, so longer clitics beginning
  // with -la pass too.
  if ((classes & clt->encliticMask) == 0) {
    if ((r->dialectAsked & 64) != 0 && s->wordCaseClass == 2 &&
        std::strncmp(reinterpret_cast<const char*>(clitic), "-la", 3) == 0 &&
        (classes & 0x1A00) != 0)
      return 10;
    r->wordFlags |= kWfPostClitic;
    return 3;
  }
  // A clitic with bit 0x8000 must also suit the stem's last letters. The + 1 skips the hyphen, so
  // -t-il is compared as t-il.
  if ((clt->encliticMask & 0x8000) != 0 && !pronoun_fits(stem, clitic + 1)) {
    r->wordFlags |= kWfPostClitic;
    return 3;
  }
  return resultSoFar;
}

}  // namespace lingu::LINGU_INSTANCE_NS
