// The word call's bridge to the word layer (`PRLum`) and the error records of
// a word-layer result (`PRFillError`, `PRfillOne`), with the two helpers that
// place a hyphen at the allowed break nearest to where the user wrote it.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/char_conversions.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/greek_rule_words.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// Pairs one bit of the word flags or of the word result with the rule to report for it. The tables
// are walked from front to back without stopping at a match, so a word with two listed bits gets
// two errors, in table order.
struct FlagRule {
  uint32_t flag;
  uint8_t ruleClass;
  uint8_t subtype;
};

// Tested against the word flags when the result is 3; these errors go out without alternatives.
constexpr FlagRule kAcceptedRules[] = {{0x80, 5, 2}, {0x10, 5, 1}, {0x40, 5, 3}};
// Tested against the word flags when the result is 2, with the suggestions as alternatives.
constexpr FlagRule kWrongFlagRules[] = {{0x4, 1, 2},      {0x400, 3, 1},   {0x200, 7, 1},
                                        {0x1000, 10, 2},  {0x80000, 10, 3}, {0x2000, 9, 2},
                                        {0x800000, 7, 3}};
// Tested against the word result, not the word flags. The same bit means something else there:
// 0x200 gives rule 1/5 here but 7/1 in the table above.
constexpr FlagRule kWrongResultRules[] = {{0x200, 1, 5}, {0x80, 51, 1}};

// Subtypes of the Greek rule codes 1 to 28 (class 6).
constexpr uint8_t kGreekSubtype[29] = {0, 7, 6, 6, 6, 6, 6, 6, 6, 1, 2, 1, 1, 1, 4, 5,
                                       4, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1};

constexpr int kAlternativeRoom = 3;

// Texts laid one after another, each NUL-terminated.
struct Texts {
  unsigned char bytes[4 * kIcWorkSize];
  int used = 0;
  uint16_t count = 0;
  // Joins up to three parts into one text and skips null parts. The kIcMaxWord limit counts over
  // the joined parts, not per part. A call with nothing but empty parts still lays down an empty
  // text and counts it.
  void add(const unsigned char* a, const unsigned char* b = nullptr, const unsigned char* d = nullptr) {
    const unsigned char* parts[3] = {a, b, d};
    int start = used;
    for (const unsigned char* p : parts)
      for (int i = 0; p != nullptr && p[i] != 0 && used < static_cast<int>(sizeof bytes) - 1 &&
                      used - start < kIcMaxWord;
           ++i)
        bytes[used++] = p[i];
    bytes[used++] = 0;
    ++count;
  }
};

const unsigned char* token_text(const TokenNode* token) {
  return token->normText != nullptr ? token->normText : token->text;
}

// The previous token that is a word (types below 0 are no words, except a
// few kinds that count as words here).
const TokenNode* previous_word_token(const TokenNode* token) {
  for (const TokenNode* t = token->prev; t != nullptr; t = t->prev) {
    // The listed kinds have the top bit set and are therefore negative in the signed field; the
    // unsigned copy lets them be compared with the constants.
    const uint32_t type = static_cast<uint32_t>(t->type);
    if (t->type >= 0 || type == 0x80000040u || type == 0xc0008000u || type == 0xc0100000u ||
        type == 0xe0000002u || type == 0xe0000040u)
      return t;
  }
  return nullptr;
}

}  // namespace

// A set bit p allows a break after letter p, counted from 0. With breaks at 2 and 6 in a word of 9
// letters, position 5 gives 6, while position 4 is equally far from both and gives the lower one,
// 2.
uint16_t PRnearestPos(const HyphenMask* mask, uint16_t position, uint16_t length) {
  if (map_test(mask->bits, position)) return position;
  int lower = -1;
  for (int p = position - 1; p >= 0; --p)
    if (map_test(mask->bits, p)) {
      lower = p;
      break;
    }
  int upper = -1;
  // The search stops at length - 2, because a break after the last letter would divide nothing.
  for (int p = position + 1; p < length - 1; ++p)
    if (map_test(mask->bits, p)) {
      upper = p;
      break;
    }
  // Without a break on either side the answer is the last letter, or 0 for an empty word, so the
  // subtraction can't wrap around.
  if (lower < 0 && upper < 0) return static_cast<uint16_t>(length > 0 ? length - 1 : 0);
  if (lower < 0) return static_cast<uint16_t>(upper);
  if (upper < 0) return static_cast<uint16_t>(lower);
  return static_cast<uint16_t>(upper - position < position - lower ? upper : lower);
}

// Works in place, and `position` counts the letters left once `ch` is gone. "abc-def" with
// position 2 and a single allowed break at 1 becomes "abcdef" and then "ab-cdef". A text that held
// no `ch` grows by one byte, so the caller's buffer needs that room.
void PRmoveHyphen(unsigned char* text, HyphenMask* mask, uint8_t ch, uint16_t position) {
  if (text == nullptr) return;
  int n = 0;
  for (int i = 0; text[i] != 0; ++i)
    if (text[i] != ch) text[n++] = text[i];
  text[n] = 0;
  // A break written as 0 would end the text there.
  if (ch == 0) return;
  // The removal above has already happened, so a text that stops here stays without any `ch`.
  if (mask == nullptr || mask->bits[0] == 0 || n == 0 || n >= kIcMaxWord) return;
  const uint16_t at = PRnearestPos(mask, position, static_cast<uint16_t>(n));
  if (at + 1 > n) return;
  // The n - at bytes are the letters behind the break plus the closing NUL.
  std::memmove(text + at + 2, text + at + 1, static_cast<size_t>(n - at));
  text[at + 1] = ch;
}

namespace {

// The result of a verification recorded on the grammar engine's token.
__attribute__((noinline)) int32_t record_on_token(PrAppElem* app, uint8_t language,
                                                  TokenNode* token, IcRequest* r,
                                                  const IcContext* c, int32_t result) {
  const WordSummary* w = c->summary;
  const uint32_t* attributes = attributes_of(r);
  // Starts from the flags the token already has, so the two period bits set by PRLum survive. The
  // copy is written back near the end; a memory failure before that leaves the token's old flags
  // in place.
  uint32_t flags = token->spellerFlags;
  token->spellerState = w->slotAttributes[0];
  if (r->preClitic[0] != 0) flags |= 0x4000;
  if (r->postClitic[0] != 0) flags |= 0x8000;
  if ((w->cltByte & 15) != 0) flags |= 0x10000;
  // With result 11 the two low word flags are not carried over to the token.
  if (result != 11) {
    if ((r->wordFlags & 1) != 0) flags |= 0x40000;
    if ((r->wordFlags & 2) != 0) flags |= 0x80000;
  }
  // The top eight bits hold the whole `cltByte`, while 0x10000 above tells only that its low half
  // is not zero. A `cltByte` of 0x23 gives 0x23010000 when no other flag is set.
  flags = (flags & 0x00FFFFFFu) | (static_cast<uint32_t>(w->cltByte & 0xFF) << 24);
  // The token owns both parts. Those of an earlier verification go first, and the pointers are
  // cleared so that a word without a split keeps no stale parts.
  std::free(token->firstPart);
  std::free(token->secondPart);
  token->firstPart = token->secondPart = nullptr;
  // The two bits cross over: mismatch bit 4 becomes state bit 8, and mismatch bit 8 becomes state
  // bit 4. State bit 4 decides further down whether the changed text is replaced.
  if ((w->mismatchFlags & 4) != 0) token->spellerState = static_cast<uint16_t>(token->spellerState | 8);
  if ((w->mismatchFlags & 8) != 0) token->spellerState = static_cast<uint16_t>(token->spellerState | 4);
  // `lastBegin` is the index where the last part starts; 0 or a value past the word means no
  // split. With a word of 10 letters, `firstLen` 5 and `lastBegin` 6, the parts are letters 0 to 4
  // and 6 to 9, and letter 5 belongs to neither.
  if (w->lastBegin != 0 && w->lastBegin < r->wordLen) {
    const int firstLength = w->firstLen < r->wordLen ? w->firstLen : r->wordLen;
    const int secondLength = r->wordLen - w->lastBegin;
    token->firstPart = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(firstLength) + 1));
    token->secondPart = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(secondLength) + 1));
    if (token->firstPart == nullptr || token->secondPart == nullptr) {
      std::free(token->firstPart);
      std::free(token->secondPart);
      token->firstPart = token->secondPart = nullptr;
      return pr_fail(app, kPrErrMemory, kPrResourceFailure, 0);
    }
    std::memcpy(token->firstPart, r->word, static_cast<size_t>(firstLength));
    token->firstPart[firstLength] = 0;
    std::memcpy(token->secondPart, r->word + w->lastBegin, static_cast<size_t>(secondLength));
    token->secondPart[secondLength] = 0;
    // Both parts are stored in small letters. The loop moves its own copies of the pointers, so
    // the token's fields keep pointing at the start.
    for (unsigned char* p : {token->firstPart, token->secondPart})
      for (; *p != 0; ++p)
        if ((attributes[*p] & kAttrCapital) != 0) *p = static_cast<unsigned char>(*p + 32);
  }
  // Asks for state bit 0x2000 set and 0x1000 clear. The old changed text is released only once the
  // new one has been made.
  if (language == kLangFrench && (token->spellerState & 0x3000) == 0x2000 && token->text != nullptr) {
    unsigned char* changed = nullptr;
    if (PRmkLigature(token->text, token->length, &changed, app) == 0) {
      std::free(token->changedText);
      token->changedText = changed;
    }
  }
  // Runs after the ligature step, so for French the word from the summary replaces a text made
  // there. The copy is made before the old text is freed, so a failed allocation leaves the
  // token's text as it was.
  if ((language == kLangFrench || language == kLangSpanish || language == kLangItalian ||
       language == kLangPortuguese) &&
      (token->spellerState & 4) != 0 && token->text != nullptr &&
      SLstrcmp(w->word, token->text) != 0) {
    const size_t size = std::strlen(reinterpret_cast<const char*>(w->word)) + 1;
    auto* changed = static_cast<unsigned char*>(std::malloc(size));
    if (changed == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    std::memcpy(changed, w->word, size);
    std::free(token->changedText);
    token->changedText = changed;
  }
  if ((r->wordFlags & 0x80) != 0) flags |= 0x800;
  if ((r->wordFlags & 0x40) != 0) flags |= 0x1000;
  if ((r->wordFlags & 8) != 0) flags |= 0x200000;
  const unsigned char firstLetter = token->text != nullptr ? token->text[0] : 0;
  const bool hWord = firstLetter == 'h' || firstLetter == 'H';
  // Has to follow the clitic steps above, because 0x3c000 covers the bits 0x4000, 0x8000 and
  // 0x10000 set there and takes them back. The state mask keeps bits 4 and 8, which came from the
  // mismatch flags. French words starting with h are left out.
  if ((r->wordResult & 0x100) != 0 && (language != kLangFrench || !hWord)) {
    flags |= 0x2000;
    flags &= ~0x3c000u;
    token->spellerState = static_cast<uint16_t>(token->spellerState & 0xf09c);
  }
  token->spellerFlags = flags;
  // The flags are already stored, so this clears the same group of bits directly on the token. It
  // also applies to a French h word when result bit 0x20 is set, provided its first letter is not
  // marked as a vowel.
  if (language == kLangFrench &&
      ((r->wordResult & 0x20) != 0 || ((r->wordResult & 0x100) != 0 && !hWord)) &&
      (attributes[firstLetter] & kAttrVowel) == 0)
    token->spellerFlags &= ~0x3c000u;
  token->summary = static_cast<uint8_t>(w->slotCount);
  return result;
}

}  // namespace

// Mode 1 is the set-up call: only there are `language`, `options` and `dialect` stored in the
// request. In the other modes the last two are not read, and `language` serves just to record the
// result on the token, so set-up has to come before the words.
int32_t PRLum(PrAppElem* app, PrDbElem* db, uint8_t language, int16_t options, int16_t dialect,
              unsigned char* word, TokenNode* token, IcRequest* r, int16_t mode, uint8_t period) {
  (void)app;
  if (r == nullptr) return 8;
  static unsigned char kEmpty[1] = {0};
  // The shared empty text is never written to: the period is cut only from a word of at least one
  // character.
  if (word == nullptr) word = kEmpty;
  // Cleared before the mode is checked, so even a refused mode wipes the previous word's result
  // and flags.
  r->wordResult = 0;
  r->wordFlags = token != nullptr ? token->spellerFlags : 0;
  r->ignoreChar = db != nullptr ? db->special[4] : 0;
  r->op = mode;
  if (mode == 1) {
    r->language = language;
    r->optAsked = options;
    r->dialectAsked = dialect;
    r->hyphenate = r->hyphName[0] != 0 ? 1 : 0;
    return ICspl(kEmpty, r);
  }
  IcContext* c = r->context;
  const bool listMode = mode == 5 || mode == 6 || mode == 7 || (mode >= 100 && mode <= 103);
  if (c != nullptr) c->lastMode = listMode && token == nullptr ? kIcModeList : kIcModeBuffer;
  if (token != nullptr) r->splitPunct = 0;
  // A mode not listed here returns 220 without reaching the word layer.
  switch (mode) {
    case 2: case 3: case 5: case 6: case 7: case 21: case 22: case 100: case 101: case 102: case 103:
      break;
    default:
      return 220;
  }
  bool periodRemoved = false;
  int16_t n = 0;
  // The final period is cut off in the caller's own buffer for the call and put back afterwards,
  // so `word` must be writable. Bit 0x400000 records that a period was cut. Bit 0x800000 is added
  // when the result is not 11 and the word in the request does not end in a period.
  if (mode == 3 && period != 0 && token != nullptr) {
    n = text_length(word, kIcMaxWord + 1);
    token->spellerFlags &= ~0x400000u;
    if (n > 0 && word[n - 1] == '.') {
      token->spellerFlags |= 0x400000u;
      r->finalPeriod = 1;
      word[n - 1] = 0;
      periodRemoved = true;
    }
  }
  const int32_t result = ICspl(word, r);
  if (periodRemoved) {
    word[n - 1] = '.';
    r->finalPeriod = 0;
    const int16_t m = text_length(r->word, kIcMaxWord);
    if ((m == 0 || r->word[m - 1] != '.') && result != 11) token->spellerFlags |= 0x800000u;
  }
  // What the block holds now belongs to this word only when it was a plain
  // verification; proposals leave it as it was.
  if (c != nullptr && r->context != nullptr) {
    // A plain verification that returns 8 also clears the remembered word, and so does any
    // verification for a token. Only modes 100 to 103 leave it untouched.
    if (mode == 3 && token == nullptr && result != 8)
      text_copy(c->verifiedWord, word, kIcWordSize);
    else if (!(mode >= 100 && mode <= 103))
      c->verifiedWord[0] = 0;
  }
  if (token == nullptr || mode != 3 || r->context == nullptr) return result;
  return record_on_token(app, language, token, r, c, result);
}


// Makes the error first, then sets its span, its alternatives and its references. With `fromToken`
// 0 the rule is not looked up and the span stays that of the token.
int32_t PRfillOne(PrAppElem* app, PrDbElem* db, IcRequest* r, TokenNode* token,
                  const unsigned char* alternatives, uint16_t count, uint8_t ruleClass,
                  uint8_t subtype, uint8_t fromToken) {
  if (token == nullptr || token->text == nullptr || r == nullptr) return 8;
  if (fromToken != 0) {
    const int32_t live = PRliveRule(app, db, 0, ruleClass, subtype, 0, 0);
    // A rule that is not in force counts as success, so a caller that gets 0 can't conclude that
    // an error was made.
    if (live == 4) return 0;
    if (live != 0) return 8;
  }
  _PR_ERROR* error = nullptr;
  if (error_make_with_text_room(app, db, &error, token, 0, ruleClass, subtype) != 0 ||
      error == nullptr)
    return 8;

  error->offset = static_cast<uint16_t>(token->offset);
  error->length = token->length;
  if (fromToken != 0) {
    const TokenNode* prev = token->prev;
    const TokenNode* next = token->next;
    // The span reaches from the start of the previous token to the end of this one. A previous
    // token at 10 and this one at 15 with length 4 give offset 10 and length 9.
    if (ruleClass == 5 && subtype == 2 && prev != nullptr) {
      error->offset = static_cast<uint16_t>(prev->offset);
      error->length = static_cast<uint16_t>(token->offset + token->length - prev->offset);
    } else if (ruleClass == 5 && subtype == 3 && next != nullptr) {
      error->length = static_cast<uint16_t>(next->offset + next->length - token->offset);
    } else if (ruleClass == 6 && prev != nullptr) {
      // The error sits on the previous token alone. This matches the English case below, where the
      // article before the word is the text to replace.
      error->offset = static_cast<uint16_t>(prev->offset);
      error->length = prev->length;
    } else if (ruleClass == 4 && prev != nullptr) {
      // The main span stays on the token; the third span also takes in what trails the previous
      // token. At offset 20 with length 3 and a trail of 1 it becomes 19 and 4.
      error->offset3 = static_cast<uint16_t>(token->offset - prev->trailLength);
      error->length3 = static_cast<uint16_t>(token->length + prev->trailLength);
    }
  }

  const unsigned char* first = count > 0 && alternatives != nullptr ? alternatives : nullptr;
  static const unsigned char kNone[1] = {0};
  // Lets the joins below work without a suggestion; the text then consists of the clitics alone.
  const unsigned char* firstOrEmpty = first != nullptr ? first : kNone;
  const unsigned char connector = db != nullptr ? db->special[4] : 0;
  Texts alts;
  bool useGiven = false;
  switch (ruleClass) {
    case 1:
      // The joined forms use just the best suggestion, with the clitics put back around it. Where
      // `useGiven` is set, the suggestions go out as they came.
      if (subtype == 2 || subtype == 6)
        alts.add(r->preClitic, firstOrEmpty, r->postClitic);
      else if (subtype == 5 && first != nullptr)
        alts.add(first);
      else
        useGiven = true;
      break;
    case 2: {
      unsigned char text[kIcWorkSize];
      HyphenMask mask{{r->hyphMask[0], r->hyphMask[1]}};
      if (subtype == 1) {
        text_copy(text, token_text(token), kIcWordSize);
        // A hyphen at index i stands after letter i - 1, which is how the mask counts: in
        // "abc-def" it is at index 3 and gives position 2.
        int at = 0;
        for (int i = 0; text[i] != 0; ++i)
          if (text[i] == connector) {
            at = i > 0 ? i - 1 : 0;
            break;
          }
        PRmoveHyphen(text, &mask, connector, static_cast<uint16_t>(at));
        alts.add(text);
      } else if (subtype == 2) {
        // The changed word has a mask of its own, since its letters need not line up with those of
        // the word as verified. Both forms take the allowed break nearest to the first letter.
        HyphenMask changed{{r->changedMask[0], r->changedMask[1]}};
        text_copy(text, r->changedWord, kIcWordSize);
        PRmoveHyphen(text, &changed, connector, 0);
        alts.add(text);
        // Without a character to write the break with, the word at its
        // break would be the word itself.
        if (connector != 0) {
          text_copy(text, r->word, kIcWordSize);
          PRmoveHyphen(text, &mask, connector, 0);
          alts.add(text);
        }
      } else if (subtype == 3) {
        text_copy(text, firstOrEmpty, kIcWordSize);
        // The last part starts at `lastBegin`, so the break wanted is after the letter before it:
        // 6 gives position 5.
        const uint16_t split = r->context != nullptr ? r->context->summary->lastBegin : 0;
        PRmoveHyphen(text, &mask, connector, split > 0 ? static_cast<uint16_t>(split - 1) : 0);
        alts.add(text);
      } else if (subtype == 4) {
        alts.add(r->changedWord);
        // As in subtype 2: no break character, no word at its break.
        if (connector != 0) {
          text_copy(text, first != nullptr ? first : r->word, kIcWordSize);
          // Looks for the lowest allowed break, so the word is divided as far to the front as the
          // mask permits.
          int firstBreak = 0;
          for (int p = 0; p < 64; ++p)
            if (map_test(mask.bits, p)) {
              firstBreak = p;
              break;
            }
          PRmoveHyphen(text, &mask, connector, static_cast<uint16_t>(firstBreak));
          alts.add(text);
        }
      }
      break;
    }
    case 3:
      if (subtype == 1)
        alts.add(r->preClitic, firstOrEmpty, r->postClitic);
      else if (subtype == 3)
        alts.add(token->text);
      else
        useGiven = true;
      break;
    case 6:
      // The article is rewritten by rule and the suggestions are ignored. The case follows the
      // first letter of the previous token: "A" before the word gives "An", "a" gives "an".
      if (db != nullptr && db->language == kLangEnglish && (subtype == 1 || subtype == 2)) {
        bool capital = false;
        if (token->prev != nullptr && token->prev->text != nullptr) {
          const unsigned char p = token->prev->text[0];
          capital = p == 'A';
        }
        if (subtype == 1)
          alts.add(reinterpret_cast<const unsigned char*>(capital ? "An" : "an"));
        else
          alts.add(reinterpret_cast<const unsigned char*>(capital ? "A" : "a"));
      } else {
        useGiven = true;
      }
      break;
    case 9:
      // This rule leaves out the trailing clitic, and rule 10/3 below leaves out the leading one.
      if (subtype == 2) alts.add(r->preClitic, firstOrEmpty);
      else useGiven = true;
      break;
    case 10:
      if (subtype == 2) alts.add(r->preClitic, firstOrEmpty, r->postClitic);
      else if (subtype == 3) alts.add(firstOrEmpty, r->postClitic);
      else useGiven = true;
      break;
    case 51:
      if (subtype == 1) alts.add(r->preClitic, firstOrEmpty, r->postClitic);
      else if ((subtype == 3 || subtype == 4) && first != nullptr) alts.add(first);
      else useGiven = true;
      break;
    default:
      useGiven = true;
      break;
  }
  // The texts lie one behind another, so the next one starts after the NUL of the last. `count`
  // must be the true number of texts, because nothing else marks the end of the list.
  if (useGiven && first != nullptr) {
    const unsigned char* p = alternatives;
    for (uint16_t k = 0; k < count && k < kAlternativeRoom; ++k) {
      alts.add(p);
      p += std::strlen(reinterpret_cast<const char*>(p)) + 1;
    }
  }
  if (alts.count > kAlternativeRoom) alts.count = kAlternativeRoom;
  if (alts.count > 0 && PRaddAlts(app, error, alts.bytes, nullptr, alts.count, 0) != 0) return 8;

  Texts refs;
  // The order of the two references differs by rule: the word comes first for 9/1 and 10/3, the
  // trailing clitic comes first for 10/1 and 10/2.
  if (ruleClass == 9 && subtype == 1) {
    refs.add(r->word);
    refs.add(r->preClitic);
  } else if (ruleClass == 10 && (subtype == 1 || subtype == 2)) {
    refs.add(r->postClitic);
    refs.add(r->word);
  } else if (ruleClass == 10 && subtype == 3) {
    refs.add(r->word);
    refs.add(r->postClitic);
  } else {
    refs.add(token_text(token));
  }
  error_use_text_room(error);
  if (PRaddRefs(app, error, refs.bytes, refs.count, 0) != 0) return 8;
  return 0;
}

// Works from what the last verification left in the database's request, so it must run before that
// request is used for another word. Several errors may be made for one word. Results 11 and 3
// return early; the tables for a wrong word apply to result 2 alone.
int32_t PRFillError(PrAppElem* app, PrDbElem* db, TokenNode* token, uint8_t fromToken) {
  if (db == nullptr || db->request == nullptr || db->request->context == nullptr || token == nullptr)
    return 8;
  IcRequest* r = db->request;
  SfState* s = r->context->sfState;
  // A local copy: clearing a flag in F hides it from the later checks without changing the
  // request.
  uint32_t F = r->wordFlags;
  const int16_t R = r->wordResult;
  const int32_t C = r->result;
  const uint8_t L = db->language;

  // The suggestions in their ranked order, one after another.
  unsigned char alternatives[240 + 20];
  uint16_t count = 0;
  int used = 0;
  for (int k = 0; k < s->listWords && k < 20; ++k) {
    const unsigned char* text = suggestion_at(r, k);
    if (text == nullptr) continue;
    const int16_t n = text_length(text, kIcMaxWord);
    // The count includes the NUL: with 250 bytes used, a word of 9 letters still fits in the 260
    // and one of 10 does not. Stopping here, rather than trying shorter words, keeps the list an
    // unbroken run of the ranking.
    if (used + n + 1 > static_cast<int>(sizeof alternatives)) break;
    std::memcpy(alternatives + used, text, static_cast<size_t>(n));
    used += n;
    alternatives[used++] = 0;
    ++count;
  }
  if (C == 2 && (F & kWfCapitalisation) != 0 && count > 1) count = 1;
  const unsigned char* alts = count > 0 ? alternatives : nullptr;
  auto make = [&](uint8_t cls, uint8_t sub, bool withAlternatives) {
    return PRfillOne(app, db, r, token, withAlternatives ? alts : nullptr,
                     withAlternatives ? count : 0, cls, sub, fromToken) == 0;
  };

  // At the start of a sentence the capital is no finding, but only the grammar engine's call drops
  // it.
  if ((F & kWfCapitalisation) != 0 && (R & kWrSentenceStart) != 0 && fromToken != 0)
    F &= ~static_cast<uint32_t>(kWfCapitalisation);
  if ((F & kWfRepeated) != 0 && C != 11) {
    const TokenNode* prev = previous_word_token(token);
    // In German two neighbours whose case differs are not reported as a repetition. The flag is
    // cleared in the request itself, not in F.
    if (L == kLangGerman && prev != nullptr && prev->caseByte != token->caseByte)
      r->wordFlags &= ~static_cast<uint32_t>(kWfRepeated);
    else if (!make(4, 1, false))
      return 8;
  }
  // The subtype also decides the alternatives: 6 joins the best suggestion with the clitics, while
  // 4 hands on up to three suggestions unchanged.
  if ((F & kWfVariant) != 0 && !make(1, C == 2 ? 6 : 4, true)) return 8;
  if ((F & kWfPunctuation) != 0 && !make(52, 100, false)) return 8;
  if ((F & kWfRule) != 0) {
    if (L == kLangEnglish) {
      // No suggestions are passed, because PRfillOne writes "an" for subtype 1 and "a" for subtype
      // 2 by itself.
      if (r->ruleCode == 29 && !make(6, 1, false)) return 8;
      if (r->ruleCode == 30 && !make(6, 2, false)) return 8;
    } else if (L == kLangGreek && r->ruleCode >= 1 && r->ruleCode <= 28) {
      uint16_t greekCount = 0;
      const unsigned char* greekWords = greek::rule_alternatives(r->ruleCode, &greekCount);
      if (PRfillOne(app, db, r, token, greekWords, greekCount, 6, kGreekSubtype[r->ruleCode],
                    fromToken) != 0)
        return 8;
    }
  }
  if (L == kLangHungarian) {
    // Compares the whole of F, so the error is made only when this flag stands alone.
    if (F == 0x8000000u && !make(7, 4, false)) return 8;
    if (F == 0x4000000u && !make(7, 5, false)) return 8;
  }
  if ((R & kWrPartByPart) != 0) {
    if (L == kLangEnglish) {
      unsigned char* text = token->text;
      const int n = text_length(text, kIcMaxWord);
      // Finds the first hyphen that follows "ly" and offers a space in its place: "newly-built"
      // gives "newly built". Starting at 2 keeps the look back at two letters inside the text.
      for (int i = 2; i < n; ++i) {
        if (text[i] == '-' && text[i - 2] == 'l' && text[i - 1] == 'y') {
          unsigned char spaced[kIcWorkSize];
          text_copy(spaced, text, kIcWordSize);
          spaced[i] = ' ';
          // The rule may be switched off or above the check level: the
          // spaced form goes only onto the finding made here.
          const _PR_ERROR* head = token->errors;
          if (!make(60, 46, false)) return 8;
          if (token->errors != head && PRaddAlts(app, token->errors, spaced, nullptr, 1, 0) != 0)
            return 8;
          break;
        }
      }
    } else if (PRliveRule(app, db, 0, 7, 2, 0, 0) == 0 && !make(7, 2, false)) {
      // A token found part by part is reported only where the language's
      // rules hold that rule: none of ours does, so the token is right.
      return 8;
    }
  }
  // With a changed word, the first matching result bit picks subtype 2 or 4, and no error is made
  // if neither is set. Without one, a compound gives 3 and anything else 1.
  if ((F & kWfHyphenPoints) != 0 || (R & kWrCompound) != 0) {
    int sub = 0;
    if ((R & kWrChangedWord) != 0)
      sub = (R & kWrChanged) != 0 ? 2 : (R & kWrChanged64) != 0 ? 4 : 0;
    else
      sub = (R & kWrCompound) != 0 ? 3 : 1;
    if (sub != 0 && !make(2, static_cast<uint8_t>(sub), true)) return 8;
  }
  if ((F & kWfPostClitic) != 0) {
    if (L == kLangSpanish || L == kLangItalian) {
      // For these two languages the clitic is reported as a plain misspelling, and the state bits
      // 0x0f00 are taken off the token first.
      token->spellerState = static_cast<uint16_t>(token->spellerState & 0xf0ff);
      if (!make(1, 1, false)) return 8;
    } else if (!make(10, 1, false)) {
      return 8;
    }
    if (L == kLangSpanish) F &= ~static_cast<uint32_t>(kWfCapitalisation);
  }
  if ((F & kWfPreClitic) != 0 && !make(9, 1, false)) return 8;
  // Result 11 ends here, so none of the checks below apply to it.
  if (C == 11) return make(1, (F & kWfNegative) != 0 ? 3 : 1, true) ? 0 : 8;
  if (C == 3) {
    for (const FlagRule& rule : kAcceptedRules)
      if ((F & rule.flag) != 0 && !make(rule.ruleClass, rule.subtype, false)) return 8;
    return 0;
  }
  if (C == 2) {
    if (L == kLangEnglish && (F & kWfOrdinal) != 0 && !make(51, 4, true)) return 8;
    if (L == kLangGerman) {
      if ((F & kWfHyphenCompound) != 0 && !make(51, 3, true)) return 8;
      // The error needs an earlier word in the same sentence. If the sentence starts at token
      // number 12, a previous word numbered 11 belongs to the sentence before and makes no error,
      // while one numbered 12 does. The flag is dropped in both cases.
      if (fromToken != 0 && (F & kWfCapitalisation) != 0 && (R & kWrEitherCase) != 0) {
        F &= ~static_cast<uint32_t>(kWfCapitalisation);
        const TokenNode* prev = previous_word_token(token);
        const SentenceState* sentence = app != nullptr ? app->sentence : nullptr;
        const TokenNode* mark = sentence != nullptr ? (sentence->firstWord != nullptr ? sentence->firstWord : sentence->first) : nullptr;
        if (prev != nullptr && mark != nullptr && prev->number >= mark->number && !make(3, 3, true))
          return 8;
      }
      // Subtype 1 stands for no or one suggestion, subtype 2 for two or more.
      if ((R & 1) != 0 && !make(8, count < 2 ? 1 : 2, true)) return 8;
    }
    if (F != 0)
      for (const FlagRule& rule : kWrongFlagRules)
        if ((F & rule.flag) != 0 && !make(rule.ruleClass, rule.subtype, true)) return 8;
    if (R != 0)
      for (const FlagRule& rule : kWrongResultRules)
        if ((static_cast<uint32_t>(R) & rule.flag) != 0 && !make(rule.ruleClass, rule.subtype, true))
          return 8;
    // A word wrong as written always carries an error, also when no rule of
    // the tables above names why.
    if (token->errors == nullptr && !make(1, 1, true)) return 8;
  }
  return 0;
}
