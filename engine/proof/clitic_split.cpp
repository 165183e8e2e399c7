// Clitic splitting: a token the lexicon does not hold whole (l'homme,
// parle-t-il, dirlo) is split into proclitic, stem and enclitic; the stem is
// verified and the language's rules decide whether the parts agree. On
// return the context's `first` and `last` delimit the stem in the word, and
// the clitic block holds the clitics found.
#include "engine/proof/clitic_split.h"

#include <cstring>

#include "engine/spell/clitics.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/word_requests.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr unsigned char kMiddleDot = 0xB7;

bool is_l(unsigned char c) { return c == 'l' || c == 'L'; }

// The look-up of a stem in the language's way.
int32_t stem_lookup(unsigned char* stem, int16_t length, IcRequest* r) {
  // For Catalan a non-zero first element of the user's hyphen mask selects middle_dot, which can
  // insert a dot between two l's; otherwise middle_dot_ver tries dots already typed. middle_dot
  // may write into `stem`, so callers pass a buffer they own.
  if (r->language == kLangCatalan)
    return r->context->userHyphMask[0] != 0 ? middle_dot(stem, length, r)
                                             : middle_dot_ver(stem, length, r);
  return VERIFY(stem, length, r);
}

// A token that keeps its final apostrophe: 3 it is a clitic alone, 10 found
// (Italian), 0 go on without the apostrophe.
__attribute__((noinline, cold)) int32_t do_trailcheck(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  s->listMax = 20;
  // The look-up result is held back until the clitic table has been asked: a text that is both a
  // clitic and a lexicon word comes out as 3, not 10.
  const int32_t found = VERIFY(r->word, r->wordLen, r);
  uint16_t classBits = 0;
  if (clitic_lookup(r->word, r->wordLen, r, &classBits) == 10) {
    s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPreFound);
    r->wordFlags |= kWfFlagged;
    return 3;
  }
  if (found == 10 && r->language == kLangItalian) return 10;
  // The word, its length and the end index shrink together, so that `last` still points at the
  // final letter when ICclt goes on with the shorter word.
  r->word[--r->wordLen] = 0;
  --c->last;
  // The apostrophe goes in front of the trailing punctuation.
  const int16_t n = text_length(r->trailPunct, kIcWordSize - 1);
  if (n + 1 < kIcWordSize) {
    // The n + 1 bytes moved include the terminator, so a trailing "." becomes "'.".
    std::memmove(r->trailPunct + 1, r->trailPunct, static_cast<size_t>(n) + 1);
    r->trailPunct[0] = '\'';
  }
  return 0;
}

// A leading hyphen (or a Catalan leading apostrophe) that joins the word into
// a clitic: 3, else 11.
__attribute__((noinline, cold)) int32_t do_leadcheck(unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const int16_t n = r->wordLen;
  // The candidate is one letter longer than the word: a word of 64 letters
  // has none.
  if (n + 1 > kIcMaxWord) return 11;
  unsigned char candidate[kIcWorkSize];
  // The Catalan apostrophe takes precedence over the hyphen. The word and the request stay
  // untouched until the table has answered, so after 11 ICclt can carry on with the original word.
  candidate[0] = r->language == kLangCatalan && r->leadApos != 0 ? '\'' : '-';
  std::memcpy(candidate + 1, word, static_cast<size_t>(n));
  candidate[n + 1] = 0;
  uint16_t classBits = 0;
  if (clitic_lookup(candidate, n + 1, r, &classBits) != 10) return 11;
  s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPostFound);
  r->wordFlags |= kWfFlagged;
  ++c->first;
  // The joined mark now belongs to the word: n + 2 bytes carry it, the letters and the terminator,
  // and the length grows by one.
  std::memcpy(word, candidate, static_cast<size_t>(n) + 2);
  r->wordLen = static_cast<int16_t>(n + 1);
  // The last leading mark is removed from the punctuation, as it has just moved into the word.
  const int16_t lead = text_length(r->leadPunct, kIcWordSize - 1);
  if (lead > 0) r->leadPunct[lead - 1] = 0;
  return 3;
}

// The proclitic: the word's letters up to its first apostrophe, or its first
// nine letters, or the whole word.
int32_t preclitic_search(unsigned char* word, unsigned char* stem, IcRequest* r, bool* found) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const int16_t n = r->wordLen;
  int length = n < 9 ? n : 9;
  // The apostrophe is part of the proclitic: l'homme gives length 2. With no apostrophe among the
  // first nine letters, the length is 9 or the whole of a shorter word.
  for (int i = 0; i < n && i < 9; ++i) {
    if (word[i] == '\'') {
      length = i + 1;
      break;
    }
  }
  // In Catalan just one letter with its apostrophe is accepted here.
  if (r->language == kLangCatalan && length != 2) return 11;
  uint16_t classBits = 0;
  if (clitic_lookup(word, length, r, &classBits) != 10) return 11;
  *found = true;
  // Nothing is left for a stem, so the word is a clitic standing alone.
  if (length == n) {
    r->wordFlags |= kWfFlagged;
    return 3;
  }
  const int16_t stemLength = static_cast<int16_t>(n - length);
  // For l'homme the stem is homme, five letters, and `first` becomes 2. `stem` and `first` keep
  // these values even when the stem fails, so the enclitic search then works on what follows the
  // proclitic.
  std::memcpy(stem, word + length, static_cast<size_t>(stemLength));
  stem[stemLength] = 0;
  c->first = static_cast<int16_t>(length);
  s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPreFound);
  std::memcpy(clt->procliticText, word, static_cast<size_t>(length));
  clt->procliticText[length] = 0;
  clt->procliticMask = classBits;
  const int32_t answer = stem_lookup(stem, stemLength, r);
  if (answer == 10 || answer == 2) {
    // The stem's classes are read after its look-up and compared with the proclitic's. A shared
    // bit leads on to the letter rules; without one the pair is flagged.
    if ((static_cast<uint16_t>(clt->procliticClasses) & clt->procliticMask) != 0)
      return stemnpre(stem, r);
    r->wordFlags |= kWfPreClitic;
    return 3;
  }
  // Catalan has no repair at this stage: the look-up's own answer goes back, and 11 lets
  // split_word continue.
  if (r->language == kLangCatalan) return answer;
  return prenotstem(stem, r);
}

// The enclitic: the word's last letters, the longest first.
int32_t postclitic_search(unsigned char* stem, IcRequest* r, CltStemState* stemState,
                          int16_t lastIndex, bool preFound) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const uint8_t language = r->language;
  const int16_t L = text_length(stem, kIcMaxWord);
  const bool longClitics = language == kLangFrench || language == kLangPortuguese;
  // Clitics of up to 12 characters are tried in French and Portuguese, up to 8 elsewhere, and no
  // more than the stem holds.
  const int longest = L < (longClitics ? 12 : 8) ? L : (longClitics ? 12 : 8);
  unsigned char whole[kIcWorkSize];
  // `stem` is cut anew for each candidate and a look-up may alter it, so the letters are taken
  // from this untouched copy.
  std::memcpy(whole, stem, static_cast<size_t>(L) + 1);
  int32_t answer = kCltNothingApplies;
  CltTrial trial;
  for (int m = longest; m >= 1; --m) {
    const unsigned char* candidate = whole + L - m;
    // Where a hyphen is required, other starting points are skipped without a look-up: parle-t-il
    // (L = 10) is first looked up at m = 5, as -t-il, before the shorter -il could match.
    if (longClitics && candidate[0] != '-') continue;
    if (language == kLangCatalan && candidate[0] != '-' && candidate[0] != '\'') continue;
    if (m == 1 && language != kLangPortuguese) break;
    uint16_t classBits = 0;
    // A miss is remembered as kCltNotInTable. If no candidate gets as far as the table, the
    // initial kCltNothingApplies is what comes back.
    if (clitic_lookup(candidate, m, r, &classBits) != 10) {
      answer = kCltNotInTable;
      continue;
    }
    const int16_t stemLength = static_cast<int16_t>(L - m);
    // One letter is enough for a stem in French, as in a-t-il. Elsewhere it is refused, but the
    // loop goes on, and a shorter clitic can still replace this 11.
    if (stemLength == 1 && language != kLangFrench) {
      answer = 11;
      continue;
    }
    // Counts back from the end index given by the caller: parle-t-il has lastIndex 9, so m = 5
    // puts `last` at 4, the final e of parle.
    c->last = static_cast<int16_t>(lastIndex - m);
    s->wordFlags = static_cast<int16_t>(s->wordFlags | kCltPostFound);
    // An enclitic already in the block is kept before it is overwritten; split_word puts it back
    // if the search ends without an answer.
    if (language == kLangFrench && clt->encliticText[0] != 0)
      text_copy(stemState->saved, clt->encliticText, sizeof stemState->saved);
    std::memcpy(clt->encliticText, candidate, static_cast<size_t>(m));
    clt->encliticText[m] = 0;
    clt->encliticMask = classBits;
    // The clitic used up all the letters, so there is no stem to verify and the token is flagged.
    if (stemLength == 0) {
      r->wordFlags |= kWfFlagged;
      if (language == kLangPortuguese) r->wordFlags |= kWfPreClitic;
      return 3;
    }
    std::memcpy(stem, whole, static_cast<size_t>(stemLength));
    stem[stemLength] = 0;
    const int32_t found = stem_lookup(stem, stemLength, r);
    if (found != 10 && found != 2) {
      // Catalan stops at the first clitic in the table whose stem fails. The other languages let
      // postnotstem decide, and go on to a shorter clitic when it answers kCltNotInTable.
      if (language == kLangCatalan) return kCltNothingApplies;
      answer = postnotstem(stem, clt->encliticText, r, &trial);
      if (answer != kCltNotInTable) return answer;
      continue;
    }
    // Tested before the agreement rules, so a Portuguese stem with this class bit is flagged
    // whichever enclitic follows.
    if (language == kLangPortuguese && (clt->encliticClasses & 0x80) != 0) {
      r->wordFlags |= kWfPostClitic;
      return 3;
    }
    if ((r->wordFlags & kWfNegative) != 0) return 11;
    answer = stemnpost(stem, clt->encliticText, r, &trial, stemState, preFound);
    if (language == kLangItalian) {
      // The clitic goes back behind the stem while shorter ones are tried.
      std::memcpy(stem, whole, static_cast<size_t>(L) + 1);
      // 10 and 3 are final. Other answers are final too unless stemnpost has set a longer clitic
      // aside, in which case the loop goes on so that a shorter one can be tried.
      if (answer == 10 || answer == 3 || stemState->saved[0] == 0) return answer;
      continue;
    }
    if (answer != kCltNotInTable) return answer;
  }
  if (language == kLangItalian) std::memcpy(stem, whole, static_cast<size_t>(L) + 1);
  return answer;
}

// An elision written without its apostrophe (lamico for l'amico): the rest
// of the word is proposed with the proclitic it lost. 2 or 11.
int32_t elision_without_apostrophe(unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  const int16_t n = r->wordLen;
  if (r->finalPeriod != 0 || n < 3) return 11;
  const unsigned char letter = lower_of(word[0], attributes);
  // strchr also matches the terminator of its list, so the separate test for 0 is what turns away
  // an empty letter.
  if (std::strchr("cdjlmnstv", letter) == nullptr || letter == 0) return 11;
  clt->procliticText[0] = letter;
  clt->procliticText[1] = '\'';
  clt->procliticText[2] = 0;
  // The capitals are worked out afresh for the rest without its first letter: a word of case class
  // 1 leaves a rest of class 0.
  uint8_t stemCase = s->wordCaseClass == 1 ? 0 : s->wordCaseClass;
  uint32_t stemMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  if (stemCase == 3) {
    // A capital on the second letter but not on the first, as in lAmico, gives the rest class 1.
    // Otherwise the map moves up one place, with the top bit of the second word carried into the
    // first, so that the rest's first letter has position 0.
    if (map_test(s->wordCapitalMap, 1) && !map_test(s->wordCapitalMap, 0)) {
      stemCase = 1;
    } else {
      stemMap[0] = (stemMap[0] << 1) | (stemMap[1] >> 31);
      stemMap[1] <<= 1;
    }
  }
  clt->stemCaseClass = stemCase;
  clt->stemCapitalMap[0] = stemMap[0];
  clt->stemCapitalMap[1] = stemMap[1];

  unsigned char rest[kIcWorkSize];
  std::memcpy(rest, word + 1, static_cast<size_t>(n - 1));
  rest[n - 1] = 0;
  uint16_t classBits = 0;
  bool agrees = false;
  if (clitic_lookup(clt->procliticText, 2, r, &classBits) == 10) {
    clt->procliticMask = classBits;
    // A rest whose first letter cannot follow the elision is refused by the
    // letter rules whatever the look-up finds: it is not looked up unless a
    // user dictionary might answer it (a replacement it proposes stays).
    if (SFcltfirst(rest, static_cast<int16_t>(n - 1), c->sfCtx, clt) ||
        !no_dictionary_to_look_up(c->pdReq->application)) {
      s->wordFlags = static_cast<int16_t>(s->wordFlags | 0x200);  // the parts are judged here
      const int32_t found = stem_lookup(rest, static_cast<int16_t>(n - 1), r);
      // Three things must hold together: the rest is found, it shares a class bit with the
      // proclitic, and SFcltscr accepts the pair.
      agrees = (found == 10 || found == 2) &&
               (static_cast<uint16_t>(clt->procliticClasses) & classBits) != 0 &&
               SFcltscr(rest, static_cast<int16_t>(n - 1), c->sfCtx, clt) == 10;
    }
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~0x200);
    if (agrees && language == kLangItalian) {
      const unsigned char x = rest[0];
      // With n at least 3 the rest has two letters or more, so rest[1] is a real letter. The tests
      // repeat stemnpre's rules: lamico passes, but a rest starting with a consonant, or with i
      // before a vowel, is refused.
      const unsigned char y = rest[1];
      const bool vowel = (attributes[x] & kAttrVowel) != 0 || x == 'h';
      const bool iBeforeVowel = x == 'i' && (attributes[y] & kAttrVowel) != 0;
      const bool cBeforeHard = letter == 'c' && (attributes[x] & kAttrLetterEI) == 0;
      agrees = vowel && !iBeforeVowel && !cBeforeHard;
    }
  }
  if (!agrees) {
    // Takes back what the trial left behind: the proclitic and the user dictionary mark that the
    // look-up may have put on the result.
    clear_preorpost(r, 1);
    r->wordResult = static_cast<int16_t>(r->wordResult & ~kWrUserDict);
    return 11;
  }
  suggestions_clear(r);
  if (language == kLangCatalan) puntvolat_to_dot(r, rest);
  // Unlike the joined repairs, this one leaves the proclitic in the block: for lamico the entry
  // added is amico, with l' still recorded and `first` moved past the l.
  suggestion_add(r, rest, static_cast<int16_t>(n - 1));
  ++c->first;
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  r->wordFlags |= 0x2000;
  c->elisionReading = 1;
  return 2;
}

// A one-letter elision before a stem of two letters or more whose letters
// written together form the word (l'ampe for lampe): 2, else 11.
int32_t elision_joined(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  if (!(clt->procliticText[0] != 0 && clt->procliticText[1] == '\'' && clt->procliticText[2] == 0))
    return 11;
  const int16_t preLength = 2;
  const int16_t postLength = text_length(clt->encliticText, 13);
  // The stem is what remains between the clitics: l'ampe has 6 characters, less 2 and 0, which
  // leaves 4. The joined word is one shorter than the token, since just the apostrophe goes.
  const int16_t stemLength = static_cast<int16_t>(r->wordLen - preLength - postLength);
  if (stemLength < 2) return 11;
  unsigned char joined[kIcWorkSize];
  joined[0] = clt->procliticText[0];
  std::memcpy(joined + 1, r->word + preLength, static_cast<size_t>(stemLength));
  std::memcpy(joined + 1 + stemLength, clt->encliticText, static_cast<size_t>(postLength));
  const int16_t n = static_cast<int16_t>(1 + stemLength + postLength);
  joined[n] = 0;
  unsigned char saved[sizeof clt->procliticText];
  std::memcpy(saved, clt->procliticText, sizeof saved);
  const unsigned char savedPost[sizeof clt->encliticText] = {};
  unsigned char post[sizeof clt->encliticText];
  std::memcpy(post, clt->encliticText, sizeof post);
  // The joined word is looked up as a word of its own.
  clt->procliticText[0] = 0;
  std::memcpy(clt->encliticText, savedPost, sizeof post);
  const int32_t found = VERIFY(joined, n, r);
  // The enclitic returns whatever the outcome. The proclitic is restored on failure alone, because
  // after success its letter is part of the word.
  std::memcpy(clt->encliticText, post, sizeof post);
  if (found != 10) {
    std::memcpy(clt->procliticText, saved, sizeof saved);
    return 11;
  }
  suggestions_clear(r);
  if (r->language == kLangCatalan) puntvolat_to_dot(r, joined);
  suggestion_add(r, joined, n);
  clear_preorpost(r, 1);
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  r->wordFlags |= 0x2000;
  return 2;
}

}  // namespace

int32_t clitic_lookup(const unsigned char* text, int length, IcRequest* r, uint16_t* classBits) {
  const CltState* clt = r->context->sfState->cliticSplit;
  // With no clitic block, or with a length out of range, the answer is 11. `classBits` is written
  // on success only, so callers set it to 0 first.
  if (clt == nullptr || length < 1 || length > kIcMaxWord) return 11;
  const uint32_t* attributes = attributes_of(r);
  unsigned char lower[kIcWorkSize];
  // The table is searched with a lower-case copy, so L' and l' find the same entry and the
  // caller's text is unchanged.
  for (int i = 0; i < length; ++i) lower[i] = lower_of(text[i], attributes);
  lower[length] = 0;
  uint16_t hash = 0, index = 0;
  if (SFcltchk(lower, 0, static_cast<int16_t>(length - 1), &hash, &index, clt->tableSize,
               clt->table) != 10)
    return 11;
  *classBits = read_be16(clt->table + 4u * index);
  return 10;
}

int32_t VERIFY(unsigned char* word, int16_t length, IcRequest* r) {
  return ICverify(word, length, r);
}

int32_t middle_dot_ver(unsigned char* word, int16_t length, IcRequest* r) {
  const int32_t answer = ICverify(word, length, r);
  // Just a plain refusal is worth a second try, and a dot between two l's needs three characters.
  if (answer != 11 || length < 3) return answer;
  unsigned char dotted[kIcWorkSize];
  std::memcpy(dotted, word, static_cast<size_t>(length));
  dotted[length] = 0;
  bool changed = false;
  for (int i = 1; i + 1 < length; ++i) {
    // The full stop typed in col.legi, at index 3, becomes a middle dot in the copy. The length
    // stays the same and the caller's word is not altered.
    if (dotted[i] == '.' && is_l(dotted[i - 1]) && is_l(dotted[i + 1])) {
      dotted[i] = kMiddleDot;
      changed = true;
    }
  }
  return changed ? ICverify(dotted, length, r) : answer;
}

int32_t middle_dot(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  int marked = -1;
  for (int i = 0; i + 1 < length; ++i) {
    // The mask is indexed by position in the whole word while i counts from the stem's start,
    // hence the added `first`.
    if (is_l(word[i]) && is_l(word[i + 1]) && map_test(c->userHyphMask, c->first + i)) {
      marked = i;
      break;
    }
  }
  if ((r->dialectAsked & 64) != 0) {
    for (int i = 1; i + 1 < length; ++i) {
      if (word[i] == '.' && is_l(word[i - 1]) && is_l(word[i + 1])) {
        // This substitution is made in the caller's buffer, so the look-ups below and the caller
        // see the middle dot.
        word[i] = kMiddleDot;
        break;
      }
    }
  }
  // The dot adds a character, so a word already at the maximum length is not tried.
  if (marked >= 0 && length < kIcMaxWord) {
    unsigned char dotted[kIcWorkSize];
    // For collegi (length 7, marked = 2) col is copied, the dot goes to index 3, legi follows from
    // index 4 and the terminator lands at index 8.
    std::memcpy(dotted, word, static_cast<size_t>(marked) + 1);
    dotted[marked + 1] = kMiddleDot;
    std::memcpy(dotted + marked + 2, word + marked + 1, static_cast<size_t>(length - marked - 1));
    dotted[length + 1] = 0;
    if (ICverify(dotted, static_cast<int16_t>(length + 1), r) == 10) {
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
      map_set(s->hyphenMask.bits, marked);
      return 10;
    }
  }
  // Reached when no l pair was marked or the dotted form was refused; the word is then looked up
  // without the inserted dot.
  return ICverify(word, length, r);
}

void clear_preorpost(IcRequest* r, uint8_t which) {
  SfState* s = r->context->sfState;
  CltState* clt = s->cliticSplit;
  if (clt == nullptr) return;
  // 1 clears the proclitic, other values the enclitic. The found flag, the bit in each slot and
  // the text go together; the class masks keep their values.
  if (which == 1) {
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~kCltPreFound);
    for (int16_t& info : clt->slotCliticWords) info = static_cast<int16_t>(info & ~0x100);
    clt->procliticText[0] = 0;
  } else {
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~kCltPostFound);
    for (int16_t& info : clt->slotCliticWords) info = static_cast<int16_t>(info & ~0x200);
    clt->encliticText[0] = 0;
  }
}

namespace {

// Steps 5 to 9 of the split, for a word the lexicon does not hold whole. Kept
// apart so that a word found whole runs through a short function.
__attribute__((noinline)) int32_t split_word(unsigned char* word, IcRequest* r, int32_t answer) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const uint8_t language = r->language;

  // 5. Spanish accents no split mends; a proclitic.
  if (language == kLangSpanish && spanish_accentchk(word, r, answer) != 0) return 11;
  unsigned char stem[kIcWorkSize];
  std::memcpy(stem, word, static_cast<size_t>(r->wordLen) + 1);
  bool preFound = false;
  // Proclitics are looked for when the word is marked as having an apostrophe, and never in
  // Portuguese or Spanish.
  if (language != kLangPortuguese && language != kLangSpanish &&
      (s->wordFlags & kCltApostrophe) != 0) {
    answer = preclitic_search(word, stem, r, &preFound);
    // 0, 11 and kCltNothingApplies mean that the proclitic step settled nothing; other answers are
    // final. If a proclitic was found, `stem` already holds the letters behind it.
    if (answer != 0 && answer != 11 && answer != kCltNothingApplies) return answer;
    if (!preFound) std::memcpy(stem, word, static_cast<size_t>(r->wordLen) + 1);
  }

  // 6. An enclitic.
  bool hasHyphen = std::memchr(word, '-', static_cast<size_t>(r->wordLen)) != nullptr;
  // Spanish and Italian write enclitics straight onto the verb, so their words are searched
  // without a visible mark. French and Portuguese need a hyphen, Catalan a hyphen or an
  // apostrophe.
  bool searchPost = language == kLangSpanish || language == kLangItalian;
  if (language == kLangFrench || language == kLangPortuguese) searchPost = hasHyphen;
  if (language == kLangCatalan) searchPost = (s->wordFlags & kCltApostrophe) != 0 || hasHyphen;
  CltStemState stemState;
  // The search moves `last` for each clitic it tries, so the original value is needed to undo a
  // failed search.
  const int16_t savedLast = c->last;
  if (searchPost) {
    answer = postclitic_search(stem, r, &stemState, c->last, preFound);
    if (answer != kCltNothingApplies && answer != kCltNotInTable) return answer;
  }
  // 7. What the enclitic search kept.
  if (language == kLangFrench && stemState.saved[0] != 0)
    text_copy(clt->encliticText, stemState.saved, sizeof clt->encliticText);
  if (language == kLangSpanish || language == kLangItalian) {
    // Removes the last enclitic tried. Without this, elision_joined would subtract the length of
    // an Italian enclitic that was never accepted.
    clear_preorpost(r, 0);
    c->last = savedLast;
  }

  const bool elidingLanguage =
      language == kLangItalian || language == kLangFrench || language == kLangCatalan;
  // 8. An elision that lost its apostrophe.
  if (elidingLanguage && !preFound) return elision_without_apostrophe(word, r);
  // 9. A one-letter elision whose letters belong to the word.
  if (elidingLanguage && preFound) return elision_joined(r);
  return 11;
}

}  // namespace

int32_t ICclt(unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  const uint8_t language = r->language;
  // Without a clitic block no splitting is possible, and the plain look-up is the whole answer.
  if (clt == nullptr) return ICverify(word, r->wordLen, r);

  // 1. Nothing found yet.
  s->wordFlags = static_cast<int16_t>(s->wordFlags & ~(kCltPreFound | kCltPostFound));
  // The later steps take an empty text to mean that no clitic was found, so leftovers from the
  // previous word would be read as part of this one.
  clt->procliticText[0] = 0;
  clt->encliticText[0] = 0;
  // The cleared bits include 0x1000 and 0x2000, which the rules set when they propose a
  // replacement.
  r->wordFlags &= ~0x3417u;
  // The Spanish rules read bit 0x80 as stress on the last syllable; one left from an earlier entry
  // would suppress an accent.
  clt->entryCliticCode = static_cast<int16_t>(clt->entryCliticCode & ~0x80);
  clt->baseLength = 0;
  clt->oldEnclitic[0] = 0;
  clt->oldEncliticClass = 0;
  clt->procliticMask = 0;
  clt->encliticMask = 0;
  for (int16_t& info : clt->slotCliticWords) info = 0;

  // 2. A trailing apostrophe kept in the word.
  if (r->wordLen > 0 && word[r->wordLen - 1] == '\'') [[unlikely]] {
    const int32_t answer = do_trailcheck(r);
    // 0 means that the apostrophe was stripped, and the steps below continue with the shortened
    // word.
    if (answer != 0) return answer;
  }
  // 3. A leading hyphen or apostrophe.
  const bool leadHyphen = r->leadHyphen != 0 && (language == kLangFrench ||
                                                 language == kLangPortuguese ||
                                                 language == kLangCatalan);
  if (leadHyphen || (language == kLangCatalan && r->leadApos != 0)) [[unlikely]] {
    const int32_t answer = do_leadcheck(word, r);
    if (answer != 11) return answer;
  }
  // 4. The whole word.
  s->listMax = 20;
  // The whole word comes before a split, so an entry that itself contains a hyphen or an
  // apostrophe is not taken apart. Answers other than 10 and 2 go on to split_word, which hands
  // this one to the Spanish accent check.
  const int32_t answer = stem_lookup(word, r->wordLen, r);
  if (answer == 10 || answer == 2) return answer;
  return split_word(word, r, answer);
}

}  // namespace lingu::LINGU_INSTANCE_NS
