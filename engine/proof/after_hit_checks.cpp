// The checks that follow a hit of the verification core: the English a/an
// rule against the previous word, the Greek rules, the hyphenation of the
// whole token and the agreement of the user's hyphen marks with it, flagged
// entries, words standing before or after a hyphen, the Dutch initial "ij",
// the capitalisation check and the French ligatures.
#include <cstring>

#include "engine/proof/compound_state.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/word_context.h"
#include "engine/spell/accept_word.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr unsigned char kMiddleDot = 183;

bool mask_empty(const uint32_t m[2]) { return m[0] == 0 && m[1] == 0; }

bool same_text(const unsigned char* a, const char* b) {
  return SLstrcmp(a, reinterpret_cast<const unsigned char*>(b)) == 0;
}

// The token with its clitics as the hyphenation sees it.
void build_token(IcRequest* r, unsigned char* token) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const CltState* clt = s->cliticSplit;
  int n = 0;
  // Pieces are cut once the token holds kIcMaxWord characters, so the terminator lands at index
  // kIcMaxWord at most.
  auto append = [&](const unsigned char* text, int length) {
    for (int i = 0; i < length && n < kIcMaxWord; ++i) token[n++] = text[i];
  };
  const unsigned char* pre = clt != nullptr ? clt->procliticText : nullptr;
  const unsigned char* post = clt != nullptr ? clt->encliticText : nullptr;
  const int16_t preLength = text_length(pre, sizeof clt->procliticText - 1);
  const int16_t postLength = text_length(post, sizeof clt->encliticText - 1);
  append(pre, preLength);
  const unsigned char* first = (c->wordState & kWsReplaced) != 0 ? suggestion_at(r, 0) : nullptr;
  if (first != nullptr) {
    int16_t length = text_length(first, kIcMaxWord);
    // The enclitic is appended separately below, so its length is taken off the end of the
    // suggestion first. A suggestion of 9 characters with an enclitic of 2 gives 7 characters plus
    // the enclitic; one no longer than the enclitic adds nothing.
    length = static_cast<int16_t>(length > postLength ? length - postLength : 0);
    append(first, length);
  } else {
    append(r->word, r->wordLen);
  }
  append(post, postLength);
  token[n] = 0;
}

// Takes the token from build_token and fills the hyphen mask by one of three routes chosen by
// language: IChu, the Finnish request, or IHhyp. Afterwards it copies a spelling that hyphenation
// changed into the request, where the capitalisation code later recases it.
void hyphenate_token(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint8_t language = r->language;
  unsigned char token[kIcWorkSize];
  build_token(r, token);
  bool dotInserted = false;
  // Where the user marked hyphens and the mask breaks between two l's, the middle dot goes in
  // before hyphenation. "colla" with bit 2 set becomes "col·la", and the loop stops at that first
  // pair.
  if (language == kLangCatalan && c->userHyphMask[0] != 0 && s->hyphenMask.bits[0] != 0) {
    const int16_t n = text_length(token, kIcMaxWord);
    for (int i = 0; i + 1 < n && n < kIcMaxWord; ++i) {
      if (token[i] == 'l' && token[i + 1] == 'l' && map_test(s->hyphenMask.bits, i) && i + 1 < r->wordLen) {
        // With n = 5 and i = 2 this moves 3 bytes, the last of them the terminator. The test n <
        // kIcMaxWord in the loop keeps room for the extra character.
        std::memmove(token + i + 2, token + i + 1, static_cast<size_t>(n - i));
        token[i + 1] = kMiddleDot;
        dotInserted = true;
        break;
      }
    }
  }
  if ((r->wordResult & kWrPartByPart) == 0) {
    if (morph_language(language)) {
      // The operation code is 7 just for this call and is 3 afterwards, whatever it was before. A
      // return of 8 switches hyphenation off for the request.
      r->op = 7;
      if (IChu(r, token) == 8) r->hyphenate = 0;
      r->op = 3;
    } else if (language == kLangFinnish && c->morfoReq != nullptr) {
      // With kWsFinnish set the call is skipped and the masks already in the request are used.
      // Either way the breaks in hyphenMap are merged in, so none of them is lost.
      if ((c->wordState & kWsFinnish) == 0) ICfinver(c->morfoReq, r, s, token);
      s->hyphenMask.bits[0] = c->morfoReq->hyphMask[0] | r->hyphenMap[0];
      s->hyphenMask.bits[1] = c->morfoReq->hyphMask[1] | r->hyphenMap[1];
    } else if (c->ihReq != nullptr) {
      c->ihReq->op = 1;
      period_to_puntvolat(r, token);
      // On a non-zero return the mask keeps the value it had before the call.
      if (IHhyp(token, c->ihReq) == 0) s->hyphenMask = c->ihReq->mask;
    }
  }
  if (language == kLangCatalan && !dotInserted) {
    period_to_puntvolat(r, r->word);
    period_to_puntvolat(r, token);
  }
  if (language != kLangFinnish && !morph_language(language) && c->ihReq != nullptr) {
    if (c->ihReq->changed != 0) {
      // Bit 64 of the entry flags picks kWrChanged64 over kWrChanged. kWrChangedWord is what tells
      // ICcapcod that changedWord is to be recased, so it is set along with the copy; the branch
      // below sets kWrChanged64 without it.
      r->wordResult = static_cast<int16_t>(
          r->wordResult | ((s->entryFlags & 64) != 0 ? kWrChanged64 : kWrChanged) | kWrChangedWord);
      text_copy(r->changedWord, c->ihReq->changedWord, kIcWordSize);
      r->changedMask[0] = c->ihReq->changedMask.bits[0];
      r->changedMask[1] = c->ihReq->changedMask.bits[1];
    } else if ((s->entryFlags & 64) != 0) {
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
    }
  }
}

}  // namespace

// Judges from the punctuation around the word where it stands: 1 at a sentence start, 0 inside a
// sentence, 2 when that cannot be told. ICcapcod raises a lower-case entry to a capital on 1 and
// accepts either case freely on 0; 2 does neither.
int32_t ICEndToken(IcRequest* r) {
  IcContext* c = r->context;
  const uint32_t* attributes = attributes_of(r);
  const IcPrevWord* prev = c->prevBlock;
  if (r->prevWord[0] == 0 || prev == nullptr) return 2;
  const unsigned char* trail = prev->trailPunct;
  const int16_t trailLength = text_length(trail, kIcMaxWord);
  // A one-character word followed by a period may be an initial, as in "J.", so the period does
  // not settle the question.
  if (r->prevWord[1] == 0 && trail[0] == '.') return 2;
  // The block's punctuation counts only if the block describes the same previous word as the
  // request.
  if (SLstrcmp(prev->word, r->prevWord) != 0) return 2;
  const unsigned char* lead = r->leadPunct;
  const int16_t leadLength = text_length(lead, kIcMaxWord);
  auto ends = [&](unsigned char ch) { return (attributes[ch] & kAttrSentenceEnd) != 0; };
  int position;
  // The last character of either run of punctuation decides here. A sentence end further forward
  // in the trailing run is weaker evidence and gives 2 in the other branch.
  if ((trailLength > 0 && ends(trail[trailLength - 1])) || (leadLength > 0 && ends(lead[leadLength - 1]))) {
    position = 1;
    if (leadLength > 0 && !ends(lead[0]) && (attributes[lead[0]] & kAttrBeforeWord) == 0) position = 2;
    // Periods in the last and third-last places, as in "...", make the end uncertain, since an
    // ellipsis may stand inside a sentence. ".." has length 2 and is not caught by this test.
    if (trailLength >= 3 && trail[trailLength - 1] == '.' && trail[trailLength - 3] == '.') position = 2;
    if (r->leadApos != 0 && r->language != kLangEnglish) return 0;
  } else {
    bool inside = false;
    // The last character is left out because it has already failed the test above. If '.' ends
    // sentences and ')' does not, a trailing ".)" is found here and gives 2.
    for (int i = 0; i + 1 < trailLength; ++i)
      if (ends(trail[i])) inside = true;
    if (!inside) return 0;
    position = 2;
  }
  if ((prev->mismatchFlags & 0xC00) != 0 && trail[0] == '.') position = 2;
  // These two tests come last so that they override both 1 and 2: no sentence capital is asked of
  // a word that begins with a digit or follows a hyphen.
  if (r->wordLen > 0 && (attributes[r->word[0]] & kAttrDigit) != 0) position = 0;
  if (r->leadHyphen != 0) position = 0;
  return position;
}

namespace {

// No entry accepts the word's capitals: the word is proposed with the capitals
// of the entry that comes nearest, 2 (or 11 for a German word before a hyphen).
// Kept out of ICcapcod, which most words leave accepted.
__attribute__((noinline)) int32_t capitalisation_refused(unsigned char* word, int16_t length,
                                                         uint8_t written, bool firstCapital,
                                                         const uint8_t* adjusted, int slots,
                                                         IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  // This return comes before the word is proposed or a flag is set, so the request is left
  // unchanged for the answer 11.
  if (r->language == kLangGerman && (r->wordFlags & kWfBeforeHyphen) != 0) return 11;
  suggestion_add(r, word, length);
  // The best slot has the case class as written and the same capitals. Comparing the first map
  // word covers the first 32 characters.
  int from = -1;
  for (int i = 0; i < slots; ++i) {
    if (adjusted[i] == written && s->slotCapitalMaps[i][0] == s->wordCapitalMap[0]) {
      from = i;
      break;
    }
  }
  uint8_t cls;
  if (from >= 0) {
    cls = adjusted[from];
  } else {
    if (slots == 1) {
      from = 0;
    } else {
      const int a = slots - 2, b = slots - 1;
      // With no match, the lower class of the last two slots wins, and a tie goes to the earlier
      // one. Classes 3 and 1 in two slots select slot 1.
      from = adjusted[b] < adjusted[a] ? b : a;
    }
    cls = adjusted[from];
    // A first capital the user wrote is kept in the proposal even where the entry itself is lower
    // case.
    if (cls == 0 && firstCapital) cls = 1;
  }
  unsigned char* first = suggestion_at(r, 0);
  if (first != nullptr) {
    const int16_t n = text_length(first, kIcMaxWord);
    // Lower-casing first clears the capitals as written, so those in the proposal come from the
    // chosen slot.
    for (int i = 0; i < n; ++i) first[i] = lower_of(first[i], attributes);
    SLrecap(first, n, cls, s->slotCapitalMaps[from], 0, attributes);
    const int32_t dialect = r->dialectAsked & 0xFFFF;
    // For French and Spanish dialect bit 64 is enough. Greek needs either a word of class 2,
    // whatever the dialect, or that bit together with a first capital.
    if (((r->language == kLangFrench || r->language == kLangSpanish) && (dialect & 64) != 0) ||
        (r->language == kLangGreek &&
         (written == 2 || ((dialect & 64) != 0 && firstCapital))))
      SFremacc(first, attributes, r->language);
  }
  if ((r->wordResult & kWrChangedWord) != 0)
    SLrecap(r->changedWord, text_length(r->changedWord, kIcMaxWord), cls, s->slotCapitalMaps[from],
            0, attributes);
  if ((r->wordResult & kWrUserDict) != 0) r->userDictHit = c->pdReq->did;
  r->wordFlags |= kWfCapitalisation;
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  return 2;
}

}  // namespace

// Tries the entry's slots in order and returns 10 at the first one whose capitals fit, after
// recasing the word from the map as written. If none fits, capitalisation_refused gives 2 or 11. A
// word already settled, or one without slots, is accepted at once, before its capitals are looked
// at.
int32_t ICcapcod(unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  if ((r->wordResult & kWrCapSettled) != 0) return 10;
  const int slots = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
  if (slots <= 0) return 10;
  const int16_t length = text_length(word, kIcMaxWord);
  const int position = ICEndToken(r);
  const uint8_t written = s->wordCaseClass;
  // Capital maps run from the top bit down: bit 31 of the first map word stands for the first
  // character.
  const bool firstCapital = (s->wordCapitalMap[0] & 0x80000000u) != 0;
  uint8_t adjusted[kSfSlots] = {};
  for (int i = 0; i < slots; ++i) {
    uint8_t cls = s->slotCaseCodes[i];
    bool accepted = false;
    // Class 4 takes the word as written only inside a sentence. Otherwise it becomes 0 and goes
    // through the next test as well, so at a sentence start it goes from 4 to 0 to 1.
    if (cls == 4) {
      if ((written == 1 || written == 3) && position == 0) {
        // Either case: the word is taken as written.
        s->slotCapitalMaps[i][0] = s->slotCapitalMaps[i][1] = 0;
        if (firstCapital) r->wordResult = static_cast<int16_t>(r->wordResult | kWrEitherCase);
        accepted = true;
        cls = written;
      } else {
        cls = 0;
      }
    }
    if (!accepted && (written == 0 || written == 3) && position == 1 && cls == 0) {
      cls = 1;
      // The capital is written into the slot itself, not just into the local class. If the word is
      // then refused, the proposal built from this slot has the sentence capital too.
      s->slotCapitalMaps[i][0] |= 0x80000000u;
      if (!firstCapital) r->wordResult = static_cast<int16_t>(r->wordResult | kWrSentenceStart);
    }
    adjusted[i] = cls;
    if (!accepted)
      accepted = SLchk(word, length, written, s->wordCapitalMap, cls, s->slotCapitalMaps[i]) == 0;
    if (accepted && r->leadHyphen != 0 && written == 3 && cls == 3 &&
        s->wordCapitalMap[0] != s->slotCapitalMaps[0][0])
      accepted = false;
    // A Dutch word that opens with an apostrophe is refused when written with class 1 against a
    // lower-case entry, even though SLchk has accepted it.
    if (accepted && r->language == kLangDutch && written == 1 && word[0] == '\'' && cls == 0)
      accepted = false;
    if (accepted) {
      SLrecap(word, length, cls, s->wordCapitalMap, written, attributes);
      if ((r->wordResult & kWrChangedWord) != 0)
        SLrecap(r->changedWord, text_length(r->changedWord, kIcMaxWord), cls, s->wordCapitalMap,
                written, attributes);
      if ((r->wordResult & kWrUserDict) != 0) r->userDictHit = c->pdReq->did;
      return 10;
    }
  }
  return capitalisation_refused(word, length, written, firstCapital, adjusted, slots, r);
}

// Finds both spellings that ligature can swap. Positions count from 1 so that 0 can mean none:
// "coeur" returns 0 with a pair position of 2. The loop does not stop at a match, so the last one
// of each kind counts.
int32_t lig_pos(const unsigned char* word, int* pairPosition, IcRequest* r) {
  (void)r;
  const int16_t n = text_length(word, kIcMaxWord);
  int ligaturePosition = 0;
  *pairPosition = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char ch = word[i];
    if (ch == 247 || ch == 215 || ch == 230 || ch == 198) ligaturePosition = i + 1;
    if (i + 1 < n) {
      // Setting bit 0x20 folds ASCII capitals onto small letters, so "OE", "Oe" and "oe" are all
      // found.
      const unsigned char a = static_cast<unsigned char>(ch | 0x20);
      const unsigned char e = static_cast<unsigned char>(word[i + 1] | 0x20);
      if ((a == 'o' || a == 'a') && e == 'e') *pairPosition = i + 1;
    }
  }
  return ligaturePosition;
}

// Swaps a letter pair for its ligature or the reverse, and returns 2 if it did. The capital map,
// case class and last index are then updated to the new length, because the capitalisation check
// that follows reads them. In the other cases the caller's answer comes back and the word is
// unchanged.
int32_t ligature(unsigned char* word, IcRequest* r, int32_t answer) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const int32_t dialect = r->dialectAsked & 0xFFFF;
  const uint8_t extra = s->slotMarks[0];
  // The dialect asked for and the entry share bit 16 or bit 32, so the spelling stands as written.
  if (((dialect & 16) != 0 && (extra & 16) != 0) || ((dialect & 32) != 0 && (extra & 32) != 0))
    return answer;
  int pair = 0;
  const int lig = lig_pos(word, &pair, r);
  if (lig == 0 && pair == 0) return answer;
  uint32_t map[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  const CltState* clt = s->cliticSplit;
  const int16_t preLength = clt != nullptr ? text_length(clt->procliticText, 9) : 0;
  auto shift_left = [](uint32_t m[2], int k) {
    for (int i = 0; i < k; ++i) {
      m[0] = (m[0] << 1) | (m[1] >> 31);
      m[1] <<= 1;
    }
  };
  auto shift_right = [](uint32_t m[2], int k) {
    for (int i = 0; i < k; ++i) {
      m[1] = (m[1] >> 1) | (m[0] << 31);
      m[0] >>= 1;
    }
  };
  // The map counts from the start of the proclitic while word starts after it. Shifting left lines
  // bit 0 up with word[0]; the shift is undone before the map is stored.
  if (preLength > 0) shift_left(map, preLength);
  r->wordFlags |= kWfVariant;
  int16_t n = text_length(word, kIcMaxWord);
  // Drops one position and closes the gap. Bits 0 and 3 with position 2 removed become bits 0 and
  // 2.
  auto remove_bit = [&](int position) {
    uint32_t out[2] = {0, 0};
    for (int p = 0, q = 0; p < 64; ++p) {
      if (p == position) continue;
      if (map_test(map, p)) map_set(out, q);
      ++q;
    }
    map[0] = out[0];
    map[1] = out[1];
  };
  // If the word has both a pair and a ligature, the pair is the one converted. In "coeur" i is 1:
  // the o becomes 247, and three bytes, "ur" and the terminator, move down over the e. The
  // ligature keeps the case bit of the first letter.
  if (pair != 0) {
    const int i = pair - 1;
    const unsigned char a = word[i];
    word[i] = a == 'a' ? 230 : a == 'o' ? 247 : a == 'A' ? 198 : 215;
    std::memmove(word + i + 1, word + i + 2, static_cast<size_t>(n - i - 1));
    remove_bit(i + 1);
    --n;
    --c->last;
  } else if (lig != 0 && n < kIcMaxWord) {
    const int i = lig - 1;
    const unsigned char l = word[i];
    const unsigned char first = l == 198 ? 'A' : l == 215 ? 'O' : l == 230 ? 'a' : 'o';
    const unsigned char second = (l == 198 || l == 215) ? 'E' : 'e';
    // Opens one place for the second letter and carries the terminator along; the length test
    // above guarantees the room. The new letter gets the ligature's case bit, so a capital
    // ligature gives two capitals.
    std::memmove(word + i + 2, word + i + 1, static_cast<size_t>(n - i));
    word[i] = first;
    word[i + 1] = second;
    ICaddbit(map, i + 1, map_test(map, i) ? 1 : 0);
    ++n;
    ++c->last;
  } else {
    return answer;
  }
  word[n] = 0;
  // The adjusted map decides the case of each letter, whatever the swap wrote. The case class is
  // then worked out from the finished text, while the map SLcap fills in is not used.
  for (int i = 0; i < n; ++i) word[i] = lower_of(word[i], attributes);
  for (int i = 0; i < n && i < 64; ++i)
    if (map_test(map, i)) word[i] = upper_of(word[i], attributes);
  uint32_t recomputed[2] = {0, 0};
  s->wordCaseClass = static_cast<uint8_t>(SLcap(word, 0, static_cast<int16_t>(n - 1), recomputed, attributes));
  if (preLength > 0) shift_right(map, preLength);
  s->wordCapitalMap[0] = map[0];
  s->wordCapitalMap[1] = map[1];
  return 2;
}

void puntvolat_to_dot(IcRequest* r, unsigned char* text) {
  if (text == nullptr || (r->dialectAsked & 0xFFFF) != 64) return;
  const int16_t n = text_length(text, kIcWorkSize);
  // The loop leaves out both ends so that each dot tested has a neighbour on either side. "col·la"
  // becomes "col.la"; a middle dot not between two l's stays.
  for (int i = 1; i < n - 1; ++i)
    if (text[i] == kMiddleDot && text[i - 1] == 'l' && text[i + 1] == 'l') text[i] = '.';
}

namespace {

// A word written with a hyphen before or after it (-dire, anti-): whether the
// hyphen joins it to its neighbour. Returns the final answer, or 0 when the
// checks go on with *answer. Kept out of ICfndchk, which most words run
// without either hyphen.
__attribute__((noinline)) int32_t hyphen_neighbours(IcRequest* r, bool compoundLexicon,
                                                    int32_t* answer) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const bool german = r->language == kLangGerman;
  const bool germanNoOld = german && (r->optAsked & 32) == 0;
  bool goOn = false;
  if (r->leadHyphen != 0) {
    const bool mayEnd = (c->wordState & kWsCompound) != 0 || (s->slotFlags[0] & (2 | 8)) != 0 ||
                        (s->slotCount > 1 && (s->slotFlags[1] & (2 | 8)) != 0);
    if (compoundLexicon && mayEnd) {
      const uint8_t w = s->wordCaseClass;
      // After a hyphen, class 1 passes only for German with option bit 32 off, and class 3 only if
      // the entry is class 3 too. Other classes pass.
      const bool capsOk = (w != 1 || germanNoOld) && (w != 3 || s->slotCaseCodes[0] == 3);
      if (capsOk) {
        if ((r->wordFlags & kWfAfterHyphen) != 0) {
          goOn = true;
        } else {
          r->wordFlags &= ~static_cast<uint32_t>(kWfFlagged);
          if (german && r->hyphenMap[0] != 0 && germanNoOld) {
            goOn = true;
          } else {
            // A capital the entry has of its own is not required after a hyphen, so the first slot
            // is lowered before the check. ICcapcod returns a non-zero answer, which makes
            // ICfndchk stop there.
            if (s->slotCaseCodes[0] == 1) {
              s->slotCaseCodes[0] = 0;
              s->slotCapitalMaps[0][0] = 0;
            }
            return ICcapcod(r->word, r);
          }
        }
      } else {
        r->wordFlags |= kWfCapitalisation;
        if ((c->wordState & kWsReplaced) == 0) suggestion_add(r, r->word, r->wordLen);
        c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
        return 2;
      }
      if (goOn && s->wordCaseClass == 2) {
        *answer = 10;
        r->wordFlags &= ~static_cast<uint32_t>(kWfAfterHyphen);
      }
    } else {
      // Without a compound lexicon, or if the word may not end a compound, the hyphenated piece is
      // reported with 3 and kWfAfterHyphen.
      r->wordFlags |= kWfAfterHyphen;
      *answer = 3;
    }
  }
  // This runs second, so for a word with hyphens on both sides the answer set here replaces the
  // one from the leading hyphen.
  if (r->trailHyphen != 0) {
    const bool compoundResult = (c->wordState & kWsCompound) != 0 && compoundLexicon && !has_clitic_table(r);
    if (!compoundResult) {
      if (has_clitic_table(r) || r->language == kLangRussian) {
        r->wordFlags |= kWfBeforeHyphen;
        *answer = 3;
      } else {
        *answer = 10;
      }
      // A word that already has a replacement is answered with 2, over both values above.
      if ((c->wordState & kWsReplaced) != 0) *answer = 2;
    } else {
      if ((c->wordState & kWsReplaced) != 0 && (r->wordFlags & kWfPeriodWord) != 0 &&
          c->cmpBlock != nullptr && c->cmpBlock->lastBegin > 1)
        r->wordFlags |= kWfBeforeHyphen;
      if ((r->wordFlags & kWfBeforeHyphen) != 0 && (c->wordState & kWsReplaced) == 0) *answer = 3;
    }
    // Unless the word was marked as standing before a hyphen, the hyphen accounts for it and the
    // flagged mark is lifted.
    if ((r->wordFlags & kWfBeforeHyphen) == 0) {
      r->wordFlags &= ~static_cast<uint32_t>(kWfFlagged);
      goOn = true;
    }
    if (goOn && compoundLexicon && s->wordCaseClass == 2) {
      *answer = 10;
      r->wordFlags &= ~static_cast<uint32_t>(kWfAfterHyphen);
    }
  }
  return 0;
}

}  // namespace

// Runs the checks in a fixed order: article, Greek, hyphenation, the user's hyphen marks, flagged
// entries, hyphen neighbours, Dutch "ij", then capitals and French ligatures. Hyphenation must
// come before the comparison with the user's marks, and the steps that alter slots must come
// before the capitals. 10 means accepted.
int32_t ICfndchk(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint8_t language = r->language;
  const bool compoundLexicon = has_compound_filter(r);
  int32_t answer = 10;
  const int slot = matching_slot(s);

  if (language == kLangEnglish && r->prevWord[0] != 0) {
    const uint8_t article = s->slotMarks[slot];
    // Bit 1 of the marks asks for "an", so "a" before such a word gives rule 29. Rule 30 needs
    // marks of exactly 0, which means a word with other bits but not bit 1 passes after either
    // article.
    if (same_text(r->prevWord, "a") && (article & 1) != 0) {
      r->wordFlags = kWfRule;
      r->ruleCode = 29;
    } else if (same_text(r->prevWord, "an") && article == 0) {
      r->wordFlags = kWfRule;
      r->ruleCode = 30;
    }
  }
  if (language == kLangGreek) answer = ICgreek(r, 1);

  // A hyphen mask that came with a user-dictionary word is kept; hyphenating the token would
  // overwrite it.
  const bool userMask = (r->wordResult & kWrUserDict) != 0 && !mask_empty(s->hyphenMask.bits);
  if (r->hyphenate != 0 && !compound_hyphen_language(language) && (s->entryFlags & 0xC00) == 0 &&
      !userMask)
    hyphenate_token(r);

  if (c->userHyphMask[0] != 0 && (r->wordResult & kWrCompound) == 0) {
    // The user may mark fewer breaks than the mask has, but not different ones. With breaks at 2
    // and 5, a mark at 2 passes and a mark at 3 is reported. A mark at position 0 is reported
    // whatever the mask holds.
    bool disagree = map_test(c->userHyphMask, 0);
    for (int p = 0; p < 64 && !disagree; ++p)
      if (map_test(c->userHyphMask, p) && !map_test(s->hyphenMask.bits, p)) disagree = true;
    if (disagree) r->wordFlags |= kWfHyphenPoints;
  }
  if (language == kLangCatalan) {
    puntvolat_to_dot(r, r->word);
    puntvolat_to_dot(r, suggestion_at(r, 0));
  } else if ((r->wordResult & kWrChanged64) != 0 && (r->wordResult & kWrCompound) == 0 &&
             c->userHyphMask[0] != s->hyphenMask.bits[0]) {
    // Here the first 32 positions must be equal, so a break the user left out is reported as well.
    r->wordFlags |= kWfHyphenPoints;
  }

  if (language != kLangEnglish) {
    const CltState* clt = s->cliticSplit;
    if (clt != nullptr && (clt->entryCliticCode & 128) != 0 && (s->wordFlags & 0x100) != 0)
      r->wordFlags |= kWfAfterHyphen;
    if ((s->entryFlags & 1) != 0 && (c->wordState & kWsCompound) == 0 && (s->wordFlags & 0x180) == 0) {
      answer = (c->wordState & kWsReplaced) != 0 ? 2 : 3;
      r->wordFlags |= kWfFlagged;
      c->wordState = static_cast<int16_t>(c->wordState | kWsFlagged);
    }
    const bool german = language == kLangGerman;
    if (r->leadHyphen != 0 || r->trailHyphen != 0) [[unlikely]] {
      const int32_t settled = hyphen_neighbours(r, compoundLexicon, &answer);
      if (settled != 0) return settled;
    }
    if (german && r->hyphenMap[0] != 0 && c->cmpBlock != nullptr &&
        c->cmpBlock->outcome == kCmpAccepted && c->cmpBlock->lastCase == 1) {
      // The last part of this compound has case 1, so a capital is demanded where it begins. Other
      // positions copy what the user wrote, which leaves that one place for the capital check to
      // dispute.
      s->slotCapitalMaps[0][0] = s->wordCapitalMap[0];
      map_set(s->slotCapitalMaps[0], c->cmpBlock->lastBegin);
      s->slotCaseCodes[0] = 3;
      s->slotCount = 1;
    }
  }

  if (language == kLangDutch && r->wordLen >= 2 && r->word[0] == 'i' && r->word[1] == 'j') {
    // In Dutch both letters of an initial "ij" are capitals together. "Ijs" against a lower-case
    // entry has bit 0 set while bits 0 and 1 are required, so "IJs" is proposed. Words in this
    // branch return here and do not reach ICcapcod.
    if (s->wordCaseClass != s->slotCaseCodes[0] && s->wordCaseClass != 2) {
      uint32_t required[2] = {s->slotCapitalMaps[0][0], s->slotCapitalMaps[0][1]};
      map_set(required, 0);
      map_set(required, 1);
      s->slotCapitalMaps[0][0] = required[0];
      s->slotCapitalMaps[0][1] = required[1];
      if (s->wordCapitalMap[0] != required[0] || s->wordCapitalMap[1] != required[1]) {
        if (s->wordCaseClass == 1) s->slotCaseCodes[0] = 3;
        suggestion_add(r, r->word, r->wordLen);
        unsigned char* first = suggestion_at(r, 0);
        if (first != nullptr)
          SLrecap(first, text_length(first, kIcMaxWord), 3, required, 0, attributes_of(r));
        r->wordFlags |= kWfCapitalisation;
        c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
        return 2;
      }
    }
    SLrecap(r->word, r->wordLen, s->wordCaseClass, s->wordCapitalMap, 0, attributes_of(r));
    return 10;
  }

  const CltState* clt = s->cliticSplit;
  const bool clitics = clt != nullptr && (clt->procliticText[0] != 0 || clt->encliticText[0] != 0);
  int32_t capitalisation;
  if (clitics && (r->wordFlags & kWfFlagged) == 0) {
    capitalisation = ICcltcap(r);
  } else {
    // Once the word has been replaced, the suggestion is what the user will see, so its capitals
    // are checked instead of those of the typed word.
    unsigned char* target = (c->wordState & kWsReplaced) != 0 ? suggestion_at(r, 0) : nullptr;
    capitalisation = ICcapcod(target != nullptr ? target : r->word, r);
  }
  if (language == kLangFrench) {
    if (answer != 10 && answer != 2) return capitalisation != 10 ? capitalisation : answer;
    if ((s->slotMarks[0] & (16 | 32)) != 0) {
      const uint32_t* attributes = attributes_of(r);
      if (s->listWords > 0) {
        unsigned char* first = suggestion_at(r, 0);
        if (first != nullptr && ligature(first, r, answer) == 2) {
          const int16_t n = text_length(first, kIcMaxWord);
          // ligature leaves capitals in the text; they are cleared so that the capitalisation
          // check can set them again from the updated map.
          for (int i = 0; i < n; ++i) first[i] = lower_of(first[i], attributes);
          capitalisation = clitics ? ICcltcap(r) : ICcapcod(first, r);
        }
      } else {
        // With no suggestion yet, the swap is made on a copy so that the typed word stays as it
        // is. The copy is recased before it is proposed, and the result is 2 even if its capitals
        // were accepted, because the spelling itself changed.
        unsigned char copy[kIcWorkSize];
        text_copy(copy, r->word, kIcWordSize);
        if (ligature(copy, r, answer) == 2) {
          const int16_t n = text_length(copy, kIcMaxWord);
          for (int i = 0; i < n; ++i) copy[i] = lower_of(copy[i], attributes);
          ICcapcod(copy, r);
          suggestion_add(r, copy, n);
          capitalisation = 2;
        }
      }
    }
  }
  // A capitalisation result other than 10 outranks the answer of the earlier checks.
  return capitalisation != 10 ? capitalisation : answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS
