// The word verification core: whether one word part is a word of the
// language, asked in a fixed order (user dictionaries, the verified-word
// cache, the main lexicon, the language fall-backs), leaving in the spell
// state's six result slots what the lexicon or the user dictionaries know of
// it.
#include <cstring>

#include "engine/proof/compound_state.h"
#include "engine/proof/found_words.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/missed_words.h"
#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/spell/entry_codes.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/support/text.h"
#include "engine/userdict/replacements.h"
#include "engine/userdict/word_requests.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Words of at most 17 bytes are asked of the cache and stored in it. ICverify uses the bound for
// both, so it never asks for a word too long to have been stored.
constexpr int kCachedLength = 18;
constexpr unsigned char kYo = 0xA1;
constexpr unsigned char kYe = 0xE5;

// A slot matches the word when its class is the word's, or 4 for a word
// without capitals; -1 when none does.
int word_slot(const SfState* s) {
  // For a word of class 0, slots of classes 0 and 4 both match and the first in slot order wins;
  // class 1 needs a slot of class 1 exactly.
  for (int i = 0; i < s->slotCount && i < kSfSlots; ++i) {
    const uint8_t c = s->slotCaseCodes[i];
    if (c == s->wordCaseClass || (c == 4 && s->wordCaseClass == 0)) return i;
  }
  return -1;
}

bool mask_empty(const HyphenMask& m) { return m.bits[0] == 0 && m.bits[1] == 0; }

// A slot is one index across parallel arrays, so its values must move together; with an array left
// out, the flags of one result would stand beside the capitals of another.
void exchange_slots(SfState* s, int a, int b) {
  auto swap8 = [&](uint8_t* p) { const uint8_t t = p[a]; p[a] = p[b]; p[b] = t; };
  swap8(s->slotCaseCodes);
  swap8(s->slotUsage);
  swap8(s->slotClasses);
  swap8(s->slotMarks);
  swap8(s->slotExtras);
  const uint16_t f = s->slotFlags[a];
  s->slotFlags[a] = s->slotFlags[b];
  s->slotFlags[b] = f;
  const uint16_t e = s->slotEntryNumbers[a];
  s->slotEntryNumbers[a] = s->slotEntryNumbers[b];
  s->slotEntryNumbers[b] = e;
  for (int k = 0; k < 2; ++k) {
    const uint32_t m = s->slotCapitalMaps[a][k];
    s->slotCapitalMaps[a][k] = s->slotCapitalMaps[b][k];
    s->slotCapitalMaps[b][k] = m;
  }
}

// Whether a letter of the word bears an acute or a grave accent (one that
// ICremacc's mode 3 takes off).
bool has_acute_or_grave(const unsigned char* word, int16_t length, const uint32_t* attributes) {
  for (int i = 0; i < length; ++i)
    if ((attributes[word[i]] & (kAttrAcute | kAttrGrave)) != 0) return true;
  return false;
}

}  // namespace

// Unlike word_slot, this does not count class 4 as a match for a word without capitals, and it
// falls back to slot 0, so the answer can be used as an index without a test.
int matching_slot(SfState* s) {
  if (s->slotCount >= 2)
    for (int i = 0; i < s->slotCount && i < kSfSlots; ++i)
      if (s->slotCaseCodes[i] == s->wordCaseClass) return i;
  return 0;
}

// Hyphenates a copy of a found word through IHhyp and keeps the mask. A changed spelling goes to
// the compound state while parts are pending, and otherwise to the request with its flags. Without
// a hyphenation request, or when IHhyp answers other than 0, the state's mask stays as it was.
void hyphenate_found(unsigned char* word, bool capitalFirst, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  IhRequest* ih = c->ihReq;
  if (ih == nullptr) return;
  const uint32_t* attributes = attributes_of(r);
  unsigned char copy[kIcWorkSize];
  text_copy(copy, word, kIcWordSize);
  if (capitalFirst && copy[0] != 0) copy[0] = upper_of(copy[0], attributes);
  ih->op = 1;
  if (IHhyp(copy, ih) != 0) return;
  s->hyphenMask = ih->mask;
  if (ih->changed == 0) return;
  CmpState* cmp = c->cmpBlock;
  if (cmp != nullptr && cmp->partsPending != 0) {
    text_copy(cmp->pendingChanged, ih->changedWord, sizeof cmp->pendingChanged);
    if (cmp->pendingChanged[0] != 0) cmp->pendingChanged[0] = lower_of(cmp->pendingChanged[0], attributes);
    cmp->pendingMask = ih->changedMask.bits[0];
    return;
  }
  r->wordResult = static_cast<int16_t>(r->wordResult |
                                       ((s->entryFlags & 64) != 0 ? kWrChanged64 : kWrChanged) |
                                       kWrChangedWord);
  text_copy(r->changedWord, ih->changedWord, kIcWordSize);
  // The copy may have been given a capital above, so the changed word goes back to a small first
  // letter.
  if (r->changedWord[0] != 0) r->changedWord[0] = lower_of(r->changedWord[0], attributes);
  r->changedMask[0] = ih->changedMask.bits[0];
  r->changedMask[1] = ih->changedMask.bits[1];
}

namespace {

// Asks the remembered misses, the found words and then the lexicon, answering 10 with the slots
// filled or 11. `missedAsked` says that the caller has already asked the misses, which saves a
// second search.
int32_t lexicon_get(const unsigned char* word, int16_t length, IcRequest* r, bool missedAsked) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  SfContext* lex = c->sfCtx;
  if (length < 1 || length > kIcMaxWord || length > lex->maxWordLength) return 11;
  s->entryFlags = 0;
  s->slotCount = 0;
  s->requestCode = 3;
  // A word the lexicon did not find before is not found again.
  const bool memo = s->listAll == 0;
  if (memo && !missedAsked && missed_word_known(c->missedWords, word, length, s->dialectBits))
    return 11;
  // A compound language's word found before gets its results again.
  FoundWords* found = memo ? c->foundWords : nullptr;
  if (!found_word_recall(found, word, length, s)) {
    uint16_t count = 0;
    const int16_t block = SFbisrch(word, 0, static_cast<int16_t>(length - 1), &count, lex);
    if (SFdecode(word, length, block, static_cast<int16_t>(count), lex, s) != 10) {
      // Not a look-up that stopped at a block it could not read.
      if (memo && s->heldBlock >= 0) missed_word_keep(c->missedWords, word, length, s->dialectBits);
      return 11;
    }
    found_word_keep(found, word, length, s);
  }
  const int slot = word_slot(s);
  if (slot >= 0) s->entryFlags = static_cast<int16_t>(s->slotFlags[slot]);
  if (compound_hyphen_language(r->language) && r->hyphenate != 0) {
    // Either of the 0xC00 flags rules hyphenation out: the mask is emptied in both the state and
    // the request, so no points of an earlier word remain.
    if ((s->entryFlags & 0xC00) != 0) {
      if (c->ihReq != nullptr) c->ihReq->mask = HyphenMask{};
      s->hyphenMask = HyphenMask{};
    } else if (!(r->language == kLangGerman && (s->entryFlags & 32) != 0 &&
                 (s->slotCount == 1 || (s->wordCaseClass != 1 && s->wordCaseClass != 2)))) {
      // Slot 0 stands in when no slot has the word's class. The copy gets a capital only if both
      // that slot and the word are of class 1.
      const int m = slot >= 0 ? slot : 0;
      unsigned char copy[kIcWorkSize];
      std::memcpy(copy, word, static_cast<size_t>(length));
      copy[length] = 0;
      hyphenate_found(copy, s->slotCaseCodes[m] == 1 && s->wordCaseClass == 1, r);
    }
  }
  return 10;
}

}  // namespace

int32_t ICget(const unsigned char* word, int16_t length, IcRequest* r) {
  return lexicon_get(word, length, r, false);
}

// For a caller that has just asked the missed words itself, as ICverify does. With listAll set
// that memory is not used, so the argument makes no difference then.
int32_t ICget_not_missed(const unsigned char* word, int16_t length, IcRequest* r) {
  return lexicon_get(word, length, r, r->context->sfState->listAll == 0);
}

// Handles a negative user-dictionary entry: fetches its replacement, checks that the word's
// capitals suit the entry, and proposes the replacement with answer 2. A refusal answers 11, but
// kWfNegative is set before the first test, so the word stays marked.
int32_t process_neg(IcRequest* r, int entryIndex, int16_t* stateBits) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  PdWordRequest* pd = c->pdReq;
  r->wordFlags |= kWfNegative;
  if (entryIndex < 0 || entryIndex >= pd->count || entryIndex >= 20) return 11;
  const PdWordEntry* e = pd->batch[entryIndex];
  // A replacement longer than a word cannot be proposed, and would not fit
  // the replacement buffer.
  if (e == nullptr || e->altLength == 0 || e->altLength > kIcMaxWord) return 11;
  PdAltRequest* alt = c->pdAltReq;
  alt->did = pd->did;
  alt->application = pd->application;
  alt->altOffset = e->altOffset;
  alt->altLength = e->altLength;
  alt->buffer = c->pdAltText;
  if (PDalt(alt) != 0) return 11;
  c->pdAltText[e->altLength] = 0;
  const int slot = entryIndex < kSfSlots ? entryIndex : kSfSlots - 1;
  // These tests need the entry's class and capitals, so they must come before SLcap overwrites
  // them with those of the replacement. A word of class 0 fails here against an entry of class 1,
  // while a word of class 2 passes.
  if (s->wordCaseClass < s->slotCaseCodes[slot]) return 11;
  if (s->wordCaseClass == 3 && (s->wordCapitalMap[0] != s->slotCapitalMaps[slot][0] ||
                                s->wordCapitalMap[1] != s->slotCapitalMaps[slot][1]) &&
      slot != s->slotCount - 1)
    return 11;
  const int16_t n = text_length(c->pdAltText, kIcMaxWord);
  s->slotCaseCodes[slot] = static_cast<uint8_t>(
      SLcap(c->pdAltText, 0, static_cast<int16_t>(n - 1), s->slotCapitalMaps[slot], attributes_of(r)));
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrNegativeReplacement);
  *stateBits = static_cast<int16_t>(*stateBits | kWsReplaced);
  suggestion_add(r, c->pdAltText, n);
  return 2;
}

// Looks a word up again with each 0xA1 folded to 0xE5. It answers 11 when there is nothing to fold
// or the folded word is not found, 10 when the entry's mark confirms the word as written, and 2
// with a proposal otherwise; dialect 128 gets the folded form proposed in any case.
int32_t ICfoldio(const unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  unsigned char copy[kIcWorkSize];
  if (length < 1 || length > kIcMaxWord) return 11;
  std::memcpy(copy, word, static_cast<size_t>(length));
  copy[length] = 0;
  int replaced = 0;
  int lastPosition = 0;
  for (int i = 0; i < length; ++i) {
    if (copy[i] == kYo) {
      copy[i] = kYe;
      ++replaced;
      lastPosition = i;
    }
  }
  if (replaced == 0) return 11;
  const int32_t found = ICget(copy, length, r);
  if (found != 10) return found;
  if ((r->dialectAsked & 0xFFFF) == 128) {
    suggestion_add(r, copy, length);
    r->wordFlags |= kWfVariant;
    return 2;
  }
  // The mark counts from the end of the word. With length 5 and the letter at index 3 the distance
  // is 2: a mark of 2 accepts the word, while a mark of 4 puts the letter at index 1 of the
  // proposal.
  const int distance = length - lastPosition;
  const uint8_t extra = s->slotMarks[0];
  if (replaced == 1 && extra == distance) return 10;
  if (extra != 0 && extra <= length) copy[length - extra] = kYo;
  suggestion_add(r, copy, length);
  r->wordFlags |= kWfVariant;
  return 2;
}

// Answers 10 for an accepted word, 2 when a replacement was proposed and 11 for neither. A
// user-dictionary hit may end the call early; otherwise the language rules, hyphenation and
// ordering of the slots follow the look-ups. `bits` collects what happened on the way and reaches
// wordState only where a return merges it.
int32_t ICverify(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  SfContext* lex = c->sfCtx;
  const uint8_t language = r->language;
  int16_t bits = 0;
  if (length < 1 || length > kIcMaxWord) return 11;
  std::memset(s->slotFlags, 0, sizeof s->slotFlags[0] * kSfSlots);
  std::memset(s->slotEntryNumbers, 0, sizeof s->slotEntryNumbers[0] * kSfSlots);
  std::memset(s->slotMarks, 0, sizeof s->slotMarks[0] * kSfSlots);
  std::memset(s->slotExtras, 0, sizeof s->slotExtras[0] * kSfSlots);
  std::memset(s->slotUsage, 0, sizeof s->slotUsage[0] * kSfSlots);
  // entryFlags still come from before this call; with 64 set there, the mask is kept too.
  if ((s->entryFlags & 64) == 0) s->hyphenMask = HyphenMask{};

  // User dictionaries first.
  int32_t answer = 11;
  bool mixedHit = false;
  bool userHit = false;
  PdWordRequest* pd = c->pdReq;
  fill_pd_request(r, word, length);
  // Without an open dictionary of the application the lookup could find
  // nothing: the request stays as filled, with no entries.
  if (!no_dictionary_to_look_up(pd->application)) PDword(pd, 1, 1);
  const int entries = pd->count > 0 ? (pd->count < 20 ? pd->count : 20) : 0;
  if (entries > 0) [[unlikely]] {
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
    s->slotCount = static_cast<int16_t>(entries < kSfSlots ? entries : kSfSlots);
    answer = 10;
    userHit = true;
    for (int i = 0; i < entries; ++i) {
      const PdWordEntry* e = pd->batch[i];
      if (e == nullptr) continue;
      const int slot = i < kSfSlots ? i : kSfSlots - 1;
      s->slotCaseCodes[slot] = e->caseClass;
      s->slotCapitalMaps[slot][0] = e->capitalMap[0];
      s->slotCapitalMaps[slot][1] = e->capitalMap[1];
      s->hyphenMask = e->hyphenPoints;
      pd->did = e->did;
    }
    // A lone entry with mixed capitals does not settle a word written otherwise: for entry aBc and
    // word abc the answer goes back to 11 and the lexicon is asked. The entry is taken up again
    // further down if nothing else knows the word.
    if (entries == 1 && pd->batch[0] != nullptr && pd->batch[0]->caseClass == 3 &&
        s->wordCaseClass != 3) {
      mixedHit = true;
      answer = 11;
    }
    for (int i = 0; i < entries; ++i) {
      const PdWordEntry* e = pd->batch[i];
      if (e == nullptr || e->negative == 0) continue;
      const int32_t neg = process_neg(r, i, &bits);
      if (neg != 11) {
        c->wordState = static_cast<int16_t>(c->wordState | bits);
        return neg;
      }
      // A negative entry without a usable replacement marks the word wrong;
      // the lexicon must not accept it after all.
      if (!mixedHit) {
        c->wordState = static_cast<int16_t>(c->wordState | bits);
        return 11;
      }
    }
  }
  if (answer == 10 && userHit) [[unlikely]] {
    SFdc(word, length, lex, s);
    // A settled word needs nothing more. The others pass over the cache and the lexicon but go on
    // to the hyphenation below.
    const bool settled = !mask_empty(s->hyphenMask) || language == kLangCzech ||
                         language == kLangCatalan || language == kLangFrench ||
                         language == kLangSpanish || language == kLangItalian ||
                         language == kLangPortuguese || language == 0;
    if (settled) {
      c->wordState = static_cast<int16_t>(c->wordState | bits);
      return 10;
    }
  } else {
    if (length > lex->maxWordLength) [[unlikely]] {
      if (language == kLangFinnish && r->finnishSpec != nullptr && length < kIcMaxWord &&
          c->morfoReq != nullptr)
        return ICfinver(c->morfoReq, r, s, word);
      return 11;
    }
    if (morph_language(language)) [[unlikely]]
      return IChu(r, word);
    // Becomes 1 when the lexicon gave a single result, and goes to ICcchadd with each slot stored.
    // ICcchver reports through the same variable, and its 0 makes a hit count only under the tests
    // below.
    int singleHit = 0;
    // A word the lexicon did not find is not in the cache either (the cache
    // holds words the lexicon found, and one found with other dialect bits
    // is no hit with these): neither is asked.
    const bool missed = s->listAll == 0 && missed_word_known(c->missedWords, word, length, s->dialectBits);
    if (!missed && r->cacheBytes != 0 && length < kCachedLength &&
        !(r->hyphenate != 0 && has_compound_filter(r))) {
      answer = ICcchver(word, length, &singleHit, r);
      if (answer == 10) {
        bits = static_cast<int16_t>(bits | kWsFromCache);
        if (singleHit == 2) {
          // Every result of the word came from the cache: the flags are
          // chosen as after a lexicon look-up.
          singleHit = 0;
          const int slot = word_slot(s);
          if (slot >= 0) {
            s->entryFlags = static_cast<int16_t>(s->slotFlags[slot]);
          } else if ((s->slotFlags[0] & 1) != 0) {
            // With no matching slot and flags 0x01 and 0x40, the low bit of slot 0 passes the
            // choice to slot 1, and entryFlags become 0x40.
            s->entryFlags = static_cast<int16_t>(s->slotFlags[1]);
          } else if ((s->slotFlags[1] & 1) != 0) {
            s->entryFlags = static_cast<int16_t>(s->slotFlags[0]);
          }
        } else if (singleHit == 0) {
          // In this mode such a hit is not taken and the lexicon is asked; in the others it stands
          // only if a slot fits the word's class.
          if (c->lastMode == kIcModeBuffer) {
            answer = 11;
          } else {
            const int slot = word_slot(s);
            if (slot >= 0)
              s->entryFlags = static_cast<int16_t>(s->slotFlags[slot]);
            else
              answer = 11;
          }
        }
      }
    }
    if (missed) {
      // What the lexicon's look-up of the word sets.
      s->entryFlags = 0;
      s->slotCount = 0;
      s->requestCode = 3;
    } else if (answer != 10) {
      answer = ICget_not_missed(word, length, r);
      if (answer == 10) {
        bits = static_cast<int16_t>(bits | kWsFromLexicon);
        if (s->slotCount == 1) {
          singleHit = 1;
        } else {
          const int slot = word_slot(s);
          if (slot >= 0) {
            s->entryFlags = static_cast<int16_t>(s->slotFlags[slot]);
          } else if (s->slotCount >= 2) {
            if ((s->slotFlags[0] & 1) != 0)
              s->entryFlags = static_cast<int16_t>(s->slotFlags[1]);
            else if ((s->slotFlags[1] & 1) != 0)
              s->entryFlags = static_cast<int16_t>(s->slotFlags[0]);
          }
        }
      }
    }
    // The cache or the lexicon knows the word, so the mixed-case user entry no longer counts, nor
    // does its negative mark.
    if (answer != 11 && mixedHit && (bits & (kWsFromCache | kWsFromLexicon)) != 0) [[unlikely]] {
      r->wordResult = static_cast<int16_t>(r->wordResult & ~kWrUserDict);
      r->wordFlags &= ~static_cast<uint32_t>(kWfNegative);
    }
    if (language == kLangRussian) [[unlikely]] {
      if ((r->dialectAsked & 0xFFFF) == 64 && answer == 10 && s->slotMarks[0] != 0 &&
          s->slotMarks[0] <= length) {
        unsigned char copy[kIcWorkSize];
        std::memcpy(copy, word, static_cast<size_t>(length));
        copy[length] = 0;
        copy[length - s->slotMarks[0]] = kYo;
        suggestion_add(r, copy, length);
        r->wordFlags |= kWfCliticChanged;
        bits = static_cast<int16_t>(bits | kWsReplaced);
        answer = 2;
      } else if (answer == 11) {
        answer = ICfoldio(word, length, r);
        if (answer == 10) bits = static_cast<int16_t>(bits | kWsFromLexicon);
      }
    }
    if (r->cacheBytes != 0 && (bits & kWsFromLexicon) != 0 && answer == 10 && length < kCachedLength) {
      const bool skip = compound_hyphen_language(language) &&
                        (((s->slotFlags[0] & 0x260) != 0) ||
                         (s->slotCount > 1 && (s->slotFlags[1] & 0x260) != 0));
      if (!skip) {
        for (int i = 0; i < s->slotCount && i < kSfSlots; ++i) {
          if (ICcchadd(word, length, s->slotCaseCodes[i], i, singleHit, r) != 10) break;
          bits = static_cast<int16_t>(bits | kWsCached);
        }
      }
    }
    if ((language == kLangFrench || language == kLangSpanish) && (r->dialectAsked & 64) != 0 &&
        answer != 10) [[unlikely]] {
      const uint32_t* attributes = attributes_of(r);
      // Only a word with capitals is handed on, and one of class 1 only if it begins with a vowel:
      // Ecole goes to ICcltuna, Table does not.
      if (s->wordCaseClass == 0) {
        answer = 11;
      } else if (s->wordCaseClass == 1 && (attributes[word[0]] & kAttrVowel) == 0) {
        answer = 11;
      } else {
        answer = ICcltuna(word, length, r);
      }
    }
  }
  // Hyphenation of compound-language words that the lexicon gave no mask.
  if (compound_hyphen_language(language) && r->hyphenate != 0 && answer != 11 &&
      (c->wordState & kWsCompound) == 0 && (s->entryFlags & 0xC0C) == 0 &&
      ((r->wordResult & kWrUserDict) != 0 || (bits & kWsFromCache) != 0)) {
    // lexicon_get hyphenates the words it finds; a hit of a user dictionary or the cache that did
    // not pass through it gets its hyphenation here.
    unsigned char copy[kIcWorkSize];
    std::memcpy(copy, word, static_cast<size_t>(length));
    copy[length] = 0;
    hyphenate_found(copy, s->slotCaseCodes[0] == 1, r);
  }
  if (language == kLangDutch && answer == 11 && !has_acute_or_grave(word, length, attributes_of(r))) {
    // Nothing to take off: what the accentless look-up below leaves.
    s->wordFlags = static_cast<int16_t>(s->wordFlags | 16);
  } else if (language == kLangDutch && answer != 10) {
    unsigned char copy[kIcWorkSize];
    std::memcpy(copy, word, static_cast<size_t>(length));
    copy[length] = 0;
    // If vóór is unknown as written, voor is tried; when that is found it is proposed with answer
    // 2, and the slots then describe the word without accents.
    ICremacc(copy, 3, r);
    // A word without such accents was looked up as it is just now.
    const bool plain = answer == 11 && std::memcmp(copy, word, static_cast<size_t>(length)) == 0;
    if (!plain && ICget(copy, length, r) == 10) {
      suggestion_add(r, copy, length);
      s->wordFlags = static_cast<int16_t>(s->wordFlags | 2);
      bits = static_cast<int16_t>(bits | kWsReplaced);
      answer = 2;
    }
  }
  if (answer == 11 && mixedHit && (r->wordResult & kWrUserDict) != 0) [[unlikely]] {
    if ((r->wordFlags & kWfNegative) != 0) {
      process_neg(r, 0, &bits);
      c->wordState = static_cast<int16_t>(c->wordState | bits);
      if ((r->wordResult & kWrNegativeReplacement) == 0) return 11;
    }
    // The look-ups since then may have overwritten the slots, so the entry's class and capitals
    // are written again. Its class 3 in the slot shows that the word's own capitals differ.
    s->slotCount = static_cast<int16_t>(entries < kSfSlots ? entries : kSfSlots);
    for (int i = 0; i < s->slotCount; ++i) {
      const PdWordEntry* e = pd->batch[i];
      if (e == nullptr) continue;
      s->slotCaseCodes[i] = e->caseClass;
      s->slotCapitalMaps[i][0] = e->capitalMap[0];
      s->slotCapitalMaps[i][1] = e->capitalMap[1];
      s->hyphenMask = e->hyphenPoints;
    }
    answer = (r->wordResult & kWrNegativeReplacement) != 0 ? 2 : 10;
  }
  if (language == kLangFinnish && r->finnishSpec != nullptr && c->morfoReq != nullptr) {
    if (((answer == 10 || answer == 2) && r->hyphenate != 0) || (answer != 10 && answer != 2)) {
      answer = ICfinver(c->morfoReq, r, s, word);
      if (answer != 11) {
        c->wordState = static_cast<int16_t>(c->wordState | bits);
        return answer;
      }
    }
  }
  if (answer == 10 && s->slotCount > 1) {
    // Puts the slots in rising order of class, so classes 3 and 0 become 0 and 3. The German rule
    // below reads slots 0 and 1 in this order.
    const int n = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (s->slotCaseCodes[j] < s->slotCaseCodes[i]) exchange_slots(s, i, j);
  }
  if (language == kLangGerman && answer == 10) {
    const bool apart = (s->slotFlags[0] & 32) != 0 || (s->slotCount >= 2 && (s->slotFlags[1] & 32) != 0);
    if (apart) {
      // The word passes only if it begins with a capital and slot 0 is free of flag 32; otherwise
      // the answer becomes 11. A passing word of class 3 is cut down to one slot of class 1.
      const bool capital = (s->wordCapitalMap[0] & 0x80000000u) != 0;
      if (capital && (s->slotFlags[0] & 32) == 0) {
        if (s->wordCaseClass == 3) {
          s->slotCount = 1;
          s->slotCaseCodes[0] = 1;
        }
      } else {
        answer = 11;
      }
    }
  }
  c->wordState = static_cast<int16_t>(c->wordState | bits);
  return answer;
}

// Asks the Finnish module about the word and copies its analyses and alternatives into the spell
// state, and its mask when hyphenation is asked. This happens even when the result is 11, so the
// slots of earlier look-ups are gone by then.
int32_t ICfinver(MorfoRequest* m, IcRequest* r, SfState* s, const unsigned char* word) {
  IcContext* c = r->context;
  if (m == nullptr) return 11;
  m->op = 3;
  text_copy(m->word, word, sizeof m->word);
  m->wordLen = static_cast<uint16_t>(text_length(m->word, kIcMaxWord));
  m->attrTable = attributes_of(r);
  // Preset so that a run which leaves the result alone reads as not found.
  m->result = 11;
  m->caseCode = s->wordCaseClass;
  m->capMap[0] = s->wordCapitalMap[0];
  m->capMap[1] = s->wordCapitalMap[1];
  m->optionByte = 0;
  m->retryAllowed = r->finalPeriod != 0 ? 1 : 0;  // a word with its period: may be an abbreviation
  m->hyphMask[0] = m->hyphMask[1] = 0;
  Morfo(m);
  c->wordState = static_cast<int16_t>(c->wordState | kWsFinnish);
  m->analysed = 1;
  int32_t result = m->result;
  // The module reports up to 60 analyses and its own alternatives; the word
  // layer keeps as many analyses as it has slots, each with its
  // capitalisation, and lists the alternatives that the list can hold, so
  // that every count says what is really there.
  const int analyses = m->anCount < 60 ? m->anCount : 60;
  const int slots = analyses < kSfSlots ? analyses : kSfSlots;
  for (int i = 0; i < slots; ++i) {
    s->slotCaseCodes[i] = m->anCase[i];
    s->slotCapitalMaps[i][0] = m->anMapHi[i];
    s->slotCapitalMaps[i][1] = m->anMapLo[i];
  }
  s->slotCount = static_cast<int16_t>(slots);
  int offset = 0;
  for (int k = 0; k < m->altCount && offset < static_cast<int>(sizeof m->alts); ++k) {
    const unsigned char* alt = m->alts + offset;
    // The alternatives lie back to back: ab and cde start at offsets 0 and 3, and the next would
    // start at 7. A text that does not end inside the array stops the walk, while an empty or
    // overlong one is only skipped.
    const int16_t n = text_length(alt, static_cast<int16_t>(sizeof m->alts - offset));
    if (offset + n >= static_cast<int>(sizeof m->alts)) break;
    if (n > 0 && n <= kIcMaxWord && suggestion_add(r, alt, n) == 8) break;
    offset += n + 1;
  }
  r->sugCount = s->listWords;
  if (r->hyphenate != 0) {
    s->hyphenMask.bits[0] = m->hyphMask[0];
    s->hyphenMask.bits[1] = m->hyphMask[1];
  }
  if (result == 11) return 11;
  r->wordFlags |= m->morfoFlags;
  // With a period after the word, 0x200000 alone turns into an acceptance: masked out of the
  // module's flags it leaves 0, and the result becomes 10. With 0x200001 the rest is 1, and the
  // answer is 11.
  if (r->finalPeriod != 0 && (r->wordFlags & 0x200000) != 0) {
    r->wordFlags &= ~0x200000u;
    if ((m->morfoFlags & ~0x200000u) != 0) return 11;
    result = 10;
    s->entryFlags = static_cast<int16_t>(s->entryFlags | 0x800);
  }
  if (m->altCount > 0 && result == 2) {
    // One slot is left, taken from the second analysis when there are several and from index 0
    // otherwise.
    const int second = m->anCount > 1 ? 1 : 0;
    s->slotCaseCodes[0] = m->anCase[second];
    s->slotCapitalMaps[0][0] = m->anMapHi[second];
    s->slotCapitalMaps[0][1] = m->anMapLo[second];
    s->slotCount = 1;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  return result;
}

}  // namespace lingu::LINGU_INSTANCE_NS
