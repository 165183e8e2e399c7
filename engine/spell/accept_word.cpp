/*
 * Decides whether a decoded word may join the state's result list, and in which spelling. SFchkwrd
 * first applies the refusals that rest on entry flags and the slot mark, then the negative
 * user-dictionary entries, then the clitic tests. Only after these does it build the output in the
 * state's work buffers: recapitalised, stripped of capital accents where language and options ask
 * for it, and joined again with its split clitics. The clitic block's class bits must be set
 * before the call, because the clitic tests only read them. A refusal at any step returns 11
 * before SFadd1 is reached.
 */
#include "engine/spell/accept_word.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/spell/clitics.h"
#include "engine/support/text.h"
#include "engine/userdict/records.h"

namespace {

// The base letter of each code 192 to 222 of the Western set, 0 where none.
const unsigned char SFchkaccent[31] = {65, 65, 65, 65, 65, 65, 0,  99, 69, 69, 69,
                                       69, 73, 73, 73, 73, 0,  0,  79, 79, 79, 79,
                                       79, 0,  0,  85, 85, 85, 85, 0,  0};

constexpr uint32_t kAnyAccent =
    lingu::kAttrAcute | lingu::kAttrDiaeresis | lingu::kAttrGrave | lingu::kAttrCircumflex;

void recap(unsigned char* word, int length, uint8_t caseCode, const uint32_t map[2],
           uint8_t otherClass, const uint32_t* attributes) {
  if (attributes == nullptr || length <= 0) return;
  SLrecap(word, static_cast<int16_t>(length), caseCode, map, otherClass, attributes);
}

// True when a user dictionary holds the word as a negative entry of the
// entry's case code.
bool negative_entry(SfContext* ctx, SfState* st, unsigned char* word, uint8_t caseCode) {
  PdWordRequest* request = st->userDictionaryRequest;
  if (request == nullptr) return false;
  unsigned char* const savedWord = request->word;
  // The request still holds the values of its previous use, so each field the lookup depends on is
  // set afresh here.
  request->did = 0;
  request->application = st->userDictionaryApplication;
  request->word = word;
  request->caseClass = st->wordCaseClass;
  request->capitalMap[0] = st->wordCapitalMap[0];
  request->capitalMap[1] = st->wordCapitalMap[1];
  uint8_t language = ctx->language;
  // Language n selects bit n - 1, so language 8 gives 0x80. A number outside 1 to 32 selects every
  // bit, which also keeps the shift below the width of the mask.
  request->languageMask = language >= 1 && language <= 32 ? uint32_t{1} << (language - 1)
                                                          : 0xFFFFFFFFu;
  request->selection = 1;
  PDword(request, 1, 1);
  // The request is shared with the word layer's own user-dictionary calls,
  // which copy into `request->word`: never leave it pointing at the caller's
  // buffer.
  request->word = savedWord;
  if (request->batch == nullptr) return false;
  // The count can be larger than the batch array, so it is cut to the capacity before it bounds
  // the loop.
  int hits = request->count;
  if (hits > request->capacity) hits = request->capacity;
  for (int k = 0; k < hits; ++k) {
    const PdWordEntry* hit = request->batch[k];
    // A negative entry of another case code does not block the word; the search goes on to the
    // next hit.
    if (hit != nullptr && hit->negative != 0 && hit->caseClass == caseCode) return true;
  }
  return false;
}

}  // namespace

// Works letter by letter in place and never changes the length, since each accented code is
// replaced by a single base letter. Language 8 keeps letters with a diaeresis.
int32_t SFremacc(unsigned char* word, const uint32_t* attributeTable, uint8_t language) {
  if (word == nullptr || attributeTable == nullptr) return 0;
  for (unsigned char* p = word; *p != 0; ++p) {
    uint32_t a = attributeTable[*p];
    if (language == 8 && (a & lingu::kAttrDiaeresis) != 0) continue;
    if constexpr (!lingu::kReferenceInstance) {
      if (language == 15) {
        // For language 15 the plain letter is the code just below the accented one. This applies
        // to small letters too, and the continue keeps the table below from touching this
        // language.
        if ((a & (lingu::kAttrAcute | lingu::kAttrGrave)) != 0) *p = static_cast<unsigned char>(*p - 1);
        continue;
      }
    }
    // The range test must come before the table lookup, which has 31 entries starting at code 192.
    // Code 201 reads entry 9 and becomes 69, the letter E; a 0 entry leaves the letter alone.
    if ((a & lingu::kAttrCapital) != 0 && (a & kAnyAccent) != 0 && (a & lingu::kAttrVowel) != 0 &&
        *p >= 192 && *p <= 222 && SFchkaccent[*p - 192] != 0)
      *p = SFchkaccent[*p - 192];
  }
  return 0;
}

// Answers 10, 11 or 8 as SFadd1 does, and 11 for its own refusals. The order matters: tests that
// look at the bare word run before the clitics return to it.
int32_t SFchkwrd(SfContext* context, SfState* state, unsigned char* word, int16_t length,
                 uint8_t caseCode, const uint32_t capitalMap[2]) {
  if (context == nullptr || state == nullptr || word == nullptr || length < 0) return 11;
  static const uint32_t kNoMap[2] = {0, 0};
  if (capitalMap == nullptr) capitalMap = kNoMap;
  const uint32_t* attributes = context->attributeTable;
  const uint8_t language = context->language;
  const int bufferSize = state->work != nullptr ? state->work->bufferSize : 0;

  if constexpr (lingu::kReferenceInstance) {
    // The reference engine keeps only the user-dictionary test, the
    // recapitalisation and the insertion.
    if (state->userDictionaryCheck != 0 && state->negativesPresent != 0 &&
        negative_entry(context, state, word, caseCode))
      return 11;
    if (caseCode != 0) recap(word, length, caseCode, capitalMap, caseCode, attributes);
    return SFadd1(word, length, state, 1);
  }

  const uint8_t mark = state->slotMarks != nullptr ? state->slotMarks[0] : 0;
  if (state->listAll == 0) {
    // The mark counts back from the end: with length 6 and mark 2, index 4 is overwritten. The
    // range test keeps the index inside the word.
    if (language == 2 && state->optionBits == 64 && mark > 0 && mark <= length)
      word[length - mark] = 161;
    if ((state->entryFlags & 64) != 0 && state->compoundCheck == 0) return 11;
    // Here the mark is a pair of flags, 16 and 32, and one of them must also be set in the
    // options. Mark 16 with option 32 is refused, mark 48 passes with either; if one side has
    // neither flag, nothing is tested.
    if (language == 5 && (mark & 48) != 0 && (state->optionBits & 48) != 0) {
      bool fits = ((state->optionBits & 16) != 0 && (mark & 16) != 0) ||
                  ((state->optionBits & 32) != 0 && (mark & 32) != 0);
      if (!fits) return 11;
    }
    if ((state->entryFlags & 1) != 0) return 11;
    if ((state->entryFlags & 32) != 0 && (caseCode == 0 || caseCode == 4)) return 11;
    if (language == 1 && state->neStripped != 0) {
      if (mark == 0) return 11;
      // Two letters and the closing NUL must fit. From here on word and length describe the longer
      // form in the compare buffer, so the negative-entry test below sees it with its "ne".
      if (state->work == nullptr || length + 2 >= bufferSize) return 11;
      unsigned char* ne = state->work->compareBuffer;
      ne[0] = 'n';
      ne[1] = 'e';
      std::memmove(ne + 2, word, static_cast<std::size_t>(length));
      length = static_cast<int16_t>(length + 2);
      ne[length] = 0;
      word = ne;
    }
  }

  if (state->userDictionaryCheck != 0 && state->negativesPresent != 0 &&
      negative_entry(context, state, word, caseCode))
    return 11;

  // When everything is to be listed, the clitic tests, accent removal and rejoining are skipped;
  // only negative entries could still refuse the word.
  if (state->listAll != 0) {
    if (caseCode != 0) recap(word, length, caseCode, capitalMap, caseCode, attributes);
    return SFadd1(word, length, state, 1);
  }

  CltState* clitics = state->cliticSplit;
  const bool splitText =
      clitics != nullptr && (clitics->procliticText[0] != 0 || clitics->encliticText[0] != 0);
  if (splitText && (state->wordFlags & 0x200) == 0) {
    // Both tests must answer 10: SFcltcmp compares the class bits with the masks of the split
    // clitics, SFcltscr looks at the letters where word and clitic meet.
    if (SFcltcmp(context, state) != 10 || SFcltscr(word, length, context, clitics) != 10)
      return 11;
  }

  if (state->wordCaseClass == 3 && caseCode == 0) {
    int p = clitics != nullptr
                ? static_cast<int>(strnlen(reinterpret_cast<const char*>(clitics->procliticText),
                                           sizeof clitics->procliticText))
                : 0;
    // The map counts positions in the whole typed word, so the stem starts at the proclitic's
    // length: after "d'" positions 2 and 3 are tested. Two capitals there raise case code 0 to 1.
    if (lingu::map_test(state->wordCapitalMap, p) && lingu::map_test(state->wordCapitalMap, p + 1))
      caseCode = 1;
  }

  if (state->work == nullptr || length >= bufferSize) return 11;
  // Case and accents are changed in this copy, so `word` keeps its decoded letters for the test on
  // its last letter further down.
  unsigned char* result = state->work->resultBuffer;
  std::memmove(result, word, static_cast<std::size_t>(length));
  result[length] = 0;
  const uint8_t ownCase = caseCode == 4 ? 0 : caseCode;
  // With a clitic split off, the stem's own capital map and case class take the place of those of
  // the whole word.
  if (clitics != nullptr && clitics->tableSize != 0 && splitText) {
    recap(result, length, ownCase, clitics->stemCapitalMap, clitics->stemCaseClass, attributes);
  } else {
    recap(result, length, ownCase, capitalMap, state->wordCaseClass, attributes);
  }

  if ((language == 5 || language == 8) && (state->optionBits & 64) != 0)
    SFremacc(result, attributes, language);
  if (language == 15) {
    if (state->wordCaseClass == 2 ||
        ((state->optionBits & 64) != 0 && (state->wordCapitalMap[0] & 0x80000000u) != 0))
      SFremacc(result, attributes, language);
    // The test reads the decoded letter in `word`, because the same position in `result` may
    // already have changed through recapitalisation or accent removal.
    if (length > 0 && word[length - 1] == 253 && state->wordCaseClass == 2)
      result[length - 1] = 175;
  }

  if (clitics == nullptr || (state->wordFlags & 0x200) != 0)
    return SFadd1(result, length, state, 1);

  // Put the split clitics back around the result.
  const int proLength = static_cast<int>(
      strnlen(reinterpret_cast<const char*>(clitics->procliticText), sizeof clitics->procliticText));
  const int encLength = static_cast<int>(
      strnlen(reinterpret_cast<const char*>(clitics->encliticText), sizeof clitics->encliticText));
  // The three parts and a closing NUL must fit; a joined word that is too long is refused rather
  // than cut. Empty clitic texts simply count as 0 here.
  if (proLength + length + encLength >= bufferSize) return 11;
  unsigned char* whole = state->work->cliticBuffer;
  std::memcpy(whole, clitics->procliticText, static_cast<std::size_t>(proLength));
  recap(whole, proLength, clitics->procliticCase == 4 ? 0 : clitics->procliticCase, kNoMap, 0,
        attributes);
  std::memcpy(whole + proLength, result, static_cast<std::size_t>(length));
  int total = proLength + length;
  if (encLength > 0) {
    // The enclitic gets its case in a buffer of its own, so its case code applies from its own
    // first letter and not from the start of the joined word.
    unsigned char* enc = state->work->encliticBuffer;
    std::memcpy(enc, clitics->encliticText, static_cast<std::size_t>(encLength));
    enc[encLength] = 0;
    recap(enc, encLength, clitics->encliticCase == 4 ? 0 : clitics->encliticCase, kNoMap, 0,
          attributes);
    std::memcpy(whole + total, enc, static_cast<std::size_t>(encLength));
    total += encLength;
  }
  whole[total] = 0;
  return SFadd1(whole, static_cast<int16_t>(total), state, 1);
}
