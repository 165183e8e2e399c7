/*
 * Works out from a word's letters, its language number and its case code the small codes that the
 * spell state keeps for an entry. SFdc drives it: it takes a private copy of the word, recases it
 * by the first slot's case code, clears earlier results and branches on the language. The DC
 * helpers each answer for one property as short digit text, starting from "00", and SFdc turns
 * those digits into numbers. English ends up with a mark in slot 0, the Romance group with one
 * packed number in the clitic block, and the Germanic group with flags and extras in each filled
 * slot.
 */
#include "engine/spell/entry_codes.h"

#include <cstdio>
#include <cstring>

#include "engine/support/charset.h"
#include "engine/spell/clitics.h"
#include "engine/support/text.h"

namespace {

constexpr uint32_t kVowel = lingu::kAttrVowel;
constexpr uint32_t kCapital = lingu::kAttrCapital;

// 1-based position of byte c among the first n bytes of set, 0 when absent.
int char_in(unsigned char c, const unsigned char* set, int n) {
  for (int k = 0; k < n; ++k)
    if (set[k] == c) return k + 1;
  return 0;
}
int char_in(unsigned char c, const char* set) {
  // strlen leaves out the closing NUL, so a zero byte, such as the missing second letter of a
  // one-letter word, is never found in the set.
  return char_in(c, reinterpret_cast<const unsigned char*>(set), static_cast<int>(std::strlen(set)));
}

// 1 when the last n letters of word equal the first n bytes of ending.
int cmp_end_char(const unsigned char* word, int length, const unsigned char* ending, int n) {
  // An ending longer than the word must be turned away first, or the comparison would start before
  // the word's first byte.
  if (n > length || n < 0) return 0;
  return SLstrncmp(word + length - n, ending, static_cast<uint32_t>(n)) == 0 ? 1 : 0;
}
int cmp_end_char(const unsigned char* word, int length, const char* ending) {
  return cmp_end_char(word, length, reinterpret_cast<const unsigned char*>(ending),
                      static_cast<int>(std::strlen(ending)));
}

// 1 when the first n bytes of text equal one of the count strings of table.
int cmp_strings(const unsigned char* text, int n, const char* const* table, int count) {
  // The lengths are compared first, so memcmp never reads past the end of a shorter table string.
  for (int k = 0; k < count; ++k)
    if (std::strlen(table[k]) == static_cast<std::size_t>(n) && std::memcmp(text, table[k], n) == 0)
      return 1;
  return 0;
}

// Gives every helper a valid "00" to leave behind on an early return; most helpers then overwrite
// just one of the two digits. The buffer needs room for three bytes.
void reset(char* code) {
  code[0] = '0';
  code[1] = '0';
  code[2] = 0;
}

// Without an attribute table no byte counts as a vowel, capital or letter, so the callers fall
// back to their plain answers instead of failing.
bool has(const uint32_t* attributes, unsigned char c, uint32_t bits) {
  return attributes != nullptr && (attributes[c] & bits) != 0;
}

// The 44 Portuguese future and conditional endings: stems ar, er, ir, por.
struct Ending {
  // The longest ending, por with a five-byte tail, fills all 8 bytes and leaves no room for a NUL.
  // Compare these by `length`, never as C strings; a longer stem or tail needs a larger array.
  unsigned char text[8];
  int length;
};
constexpr int kPortugueseEndings = 44;
struct EndingTable {
  Ending endings[kPortugueseEndings];
};
// Joins each of the 11 tails to each of the 4 stems, which gives exactly kPortugueseEndings
// entries; a change to either list must change that constant too, or the writes run past the
// table.
EndingTable make_endings() {
  static const char* const kStems[4] = {"ar", "er", "ir", "por"};
  // Some literals are split after the hex escape because a following a or e would be read as a
  // further hex digit.
  static const char* const kTails[11] = {"ei",  "\xe1s",         "\xe1",         "emos",
                                         "eis", "\xe3o",         "ia",           "ias",
                                         "\xed" "amos", "\xed" "eis", "iam"};
  EndingTable t{};
  int k = 0;
  for (const char* tail : kTails)
    for (const char* stem : kStems) {
      std::size_t s = std::strlen(stem), n = std::strlen(tail);
      std::memcpy(t.endings[k].text, stem, s);
      std::memcpy(t.endings[k].text + s, tail, n);
      t.endings[k].length = static_cast<int>(s + n);
      ++k;
    }
  return t;
}
const Ending* portuguese_endings() {
  static const EndingTable table = make_endings();
  return table.endings;
}

const unsigned char kPortugueseFinal[] = {'a', 225, 'e', 234, 'i', 'o', 244,
                                          'u', 's', 'r', 'z', 'm', 237};
const unsigned char kCatalanFinalVowels[] = {'a', 224, 'e', 233, 232, 'i',
                                             237, 239, 'o', 243, 242};
const unsigned char kPortugueseFinal2[] = {'s', 225, 234, 244, 237};

// Vowel pairs that count as one vowel.
const unsigned char kVowelPairs[16][2] = {
    {'u', 'a'}, {'u', 'e'}, {'u', 'i'}, {'i', 'a'}, {'i', 'e'}, {'i', 'o'},
    {'a', 'o'}, {'o', 'a'}, {'e', 'o'}, {'o', 'e'}, {'e', 'a'}, {'a', 'e'},
    {'u', 'o'}, {'i', 'u'}, {252, 'e'}, {252, 'i'}};
// Only the reference instance uses them.
[[maybe_unused]] const unsigned char kFallingPairs[6][2] = {{'a', 'i'}, {'a', 'u'}, {'e', 'i'},
                                           {'e', 'u'}, {'o', 'i'}, {'o', 'u'}};

bool pair_in(const unsigned char (*pairs)[2], int count, unsigned char a, unsigned char b) {
  for (int k = 0; k < count; ++k)
    if (pairs[k][0] == a && pairs[k][1] == b) return true;
  return false;
}

}  // namespace

// Takes no length, so the word must end in a NUL. With case codes 0, 1 and 3 the first two letters
// are compared as small ones: apple gives "10", under "20", and euro stays "00" because of its eu.
// With case code 2 the first capital alone decides: FBI gives "20", BBC "00". Other case codes
// leave "00".
int32_t DCengan(const unsigned char* word, uint8_t caseCode, const uint32_t* attributeTable,
                char* code) {
  reset(code);
  if (word == nullptr) return 0;
  unsigned char c1 = word[0];
  unsigned char c2 = c1 != 0 ? word[1] : 0;
  if (caseCode == 0 || caseCode == 1 || caseCode == 3) {
    if (has(attributeTable, c1, kCapital)) c1 = static_cast<unsigned char>(c1 + 32);
    if (has(attributeTable, c2, kCapital)) c2 = static_cast<unsigned char>(c2 + 32);
    if (has(attributeTable, c1, kVowel) && !(c1 == 'e' && c2 == 'u'))
      code[0] = char_in(c1, "aeio") != 0 ? '1' : '2';
  } else if (caseCode == 2) {
    if (char_in(c1, "BCDGJKPQTVWYZ") != 0) {
      code[0] = '0';
    } else if (char_in(c1, "AEIO") != 0) {
      code[0] = '1';
    } else if (char_in(c1, "FHLMNRSXU") != 0) {
      code[0] = '2';
    }
  }
  return 0;
}

// Only languages 8 and 12 look at the spelling; the others answer '1' for any word, even an empty
// or null one, where 8 and 12 answer '0'.
int32_t DCposclt(uint8_t language, const unsigned char* word, int16_t length, char* code) {
  reset(code);
  if (word == nullptr || length < 1) {
    if (language != 8 && language != 12) code[0] = '1';
    return 0;
  }
  unsigned char last = word[length - 1];
  if (language == 8) {
    code[0] = char_in(last, "aeiosndr") != 0 ? '1' : '0';
  } else if (language == 12) {
    // These endings must be tried before the last letter is: falarei ends in arei and so stays
    // "00", although its final i is in the list that gives '1'.
    const Ending* endings = portuguese_endings();
    for (int k = 0; k < kPortugueseEndings; ++k)
      if (endings[k].length <= length &&
          cmp_end_char(word, length, endings[k].text, endings[k].length) != 0)
        return 0;
    code[0] = char_in(last, kPortugueseFinal, sizeof kPortugueseFinal) != 0 ? '1' : '0';
  } else {
    code[0] = '1';
  }
  return 0;
}

int32_t DCposcls(uint8_t language, const unsigned char* word, int16_t length,
                 const uint32_t* attributeTable, char* code) {
  reset(code);
  if (word == nullptr || length < 1) return 0;
  unsigned char last = word[length - 1];
  unsigned char before = length >= 2 ? word[length - 2] : 0;
  switch (language) {
    case 3:
      code[0] = char_in(last, kCatalanFinalVowels, sizeof kCatalanFinalVowels) != 0 ? '1' : '2';
      break;
    case 5:
      code[0] = '5';
      break;
    case 12:
      // Tested ahead of the single letters because mos also ends in s: vamos gives '1', while dos
      // goes on to the next test and gives '2'.
      if (cmp_end_char(word, length, "mos") != 0) {
        code[0] = '1';
      } else if (char_in(last, kPortugueseFinal2, sizeof kPortugueseFinal2) != 0 || last == 'r' ||
                 last == 'z') {
        code[0] = '2';
      } else if (last == 'm' || (has(attributeTable, last, kVowel) && before == 210) ||
                 before == 245) {
        code[0] = '4';
      } else {
        code[0] = '3';
      }
      break;
    default:
      break;
  }
  return 0;
}

int32_t DCpreclt(const unsigned char* word, const uint32_t* attributeTable, char* code) {
  reset(code);
  if (word == nullptr) return 0;
  unsigned char first = word[0];
  if (has(attributeTable, first, kCapital)) first = static_cast<unsigned char>(first + 32);
  // An initial h counts like a vowel, whatever the attribute table says of it.
  if (first == 'h' || has(attributeTable, first, kVowel)) code[0] = '1';
  return 0;
}

int32_t DCprecls(uint8_t language, char* code) {
  reset(code);
  if (language == 3) code[1] = '3';
  if (language == 5) code[1] = '8';
  if (language == 9) code[1] = '6';
  return 0;
}

// Finds a vowel before the last one and gives its place counted from the word's end, the last
// letter being 1. In casa the last a is found first, s is passed, and the a at offset 1 gives 4 -
// 1 = "03". A word with a single vowel gives "00".
int32_t DCcalacc(const unsigned char* word, int16_t length, const uint32_t* attributeTable,
                 char* code) {
  reset(code);
  if (word == nullptr || length < 1) return 0;
  int lastVowel = -1;
  bool consonantSeen = false;
  int v = -1;
  int result = 0;
  bool done = false;
  // Runs from the end. A vowel directly beside the last one is passed over until a consonant has
  // been seen, except at the first letter, where the whole length is the answer: amo gives 3.
  for (int i = length - 1; i >= 0 && !done; --i) {
    if (has(attributeTable, word[i], kVowel)) {
      if (i == 0 && lastVowel >= 0) {
        result = length;
        done = true;
      } else if (lastVowel < 0) {
        lastVowel = i;
      } else if (consonantSeen) {
        v = i;
        done = true;
      }
    } else if (lastVowel >= 0) {
      consonantSeen = true;
    }
  }
  if (lastVowel == 0) result = 0;  // a last vowel at the first letter counts as none
  if (v > 0) {
    unsigned char prev = word[v - 1];
    if (has(attributeTable, prev, kVowel)) {
      if constexpr (lingu::kReferenceInstance) {
        // When two vowels meet here, a pair from kVowelPairs keeps the place on its second vowel:
        // puerta gives 6 - 2 = 4, the e. Stepping one further back picks the first instead: baile
        // gives 5 - 2 + 1 = 4, the a. The reference instance steps back only for the listed
        // falling pairs and answers 0 for other pairs.
        if (pair_in(kVowelPairs, 16, prev, word[v])) {
          result = length - v;
        } else if (pair_in(kFallingPairs, 6, prev, word[v])) {
          result = length - v + 1;
        } else {
          result = 0;
        }
      } else {
        result = pair_in(kVowelPairs, 16, prev, word[v]) ? length - v : length - v + 1;
      }
    } else {
      result = length - v;
    }
  } else if (v == 0) {
    result = length;
  }
  // The code has two digits, so a place that would need three is given as 0.
  if (result < 0 || result > 99) result = 0;
  std::snprintf(code, 3, "%02d", result);
  return 0;
}

// Gives a place counted from the end as DCcalacc does, but settles fixed endings first. A word
// that already has an acute letter keeps "00".
int32_t DCposacc(const unsigned char* word, int16_t length, const uint32_t* attributeTable,
                 char* code) {
  reset(code);
  if (word == nullptr || length < 1) return 0;
  for (int k = 0; k < length; ++k)
    if (has(attributeTable, word[k], lingu::kAttrAcute)) return 0;
  unsigned char last = word[length - 1];
  // DCcalacc would pass over the last vowel here: for cantar it would give 5, while the wanted
  // place is the final a, 2.
  if (last == 'r' || last == 'd') {
    code[1] = '2';
    return 0;
  }
  if (cmp_end_char(word, length, "ndo") != 0 || cmp_end_char(word, length, "mos") != 0) {
    code[1] = '4';
    return 0;
  }
  // In these endings the two vowels touch, which DCcalacc skips: vea would come out as 0 there,
  // but gets 2 here, and vean gets 3, both the e.
  static const char* const kTwo[4] = {"ea", "ee", "oa", "oe"};
  static const char* const kThree[3] = {"ean", "een", "oen"};
  if (length >= 2 && cmp_strings(word + length - 2, 2, kTwo, 4) != 0) {
    code[1] = '2';
    return 0;
  }
  if (length >= 3 && cmp_strings(word + length - 3, 3, kThree, 3) != 0) {
    code[1] = '3';
    return 0;
  }
  if (length < 3) return 0;
  return DCcalacc(word, length, attributeTable, code);
}

int32_t DCrmcc(uint8_t language, uint8_t caseCode, char* code) {
  reset(code);
  if (language != 6 || caseCode == 1) code[0] = '1';
  return 0;
}

int32_t DClnkcod(uint8_t language, char* code) {
  reset(code);
  switch (language) {
    case 6: case 7: code[1] = '3'; break;
    case 10: case 13: code[1] = '2'; break;
    case 11: code[0] = '1'; code[1] = '1'; break;
    default: break;
  }
  return 0;
}

// The two bytes must be identical, so a capital and its small letter are no pair. In language 6
// Bett gives '1' and Schnee '2'.
char DCdblend(uint8_t language, const unsigned char* word, const uint32_t* attributeTable,
              int16_t length) {
  if (word == nullptr || length < 2) return '0';
  unsigned char a = word[length - 2], b = word[length - 1];
  if (a != b) return '0';
  bool letter = has(attributeTable, a, lingu::kAttrLetter);
  bool vowel = has(attributeTable, a, kVowel);
  if (letter && !vowel) return '1';
  if (language == 6 && vowel) return '2';
  return '0';
}

int32_t SFdc(const unsigned char* word, int16_t length, SfContext* context, SfState* state) {
  // This build combination does nothing at all: even the earlier flags and codes in the state stay
  // as they were.
  if constexpr (lingu::kReferenceInstance && !lingu::kDictionaryForm) {
    (void)word, (void)length, (void)context, (void)state;
    return 0;
  } else {
    if (word == nullptr || context == nullptr || state == nullptr) return 0;
    // The limit protects the fixed buffer below, which also has to hold the closing NUL that
    // DCengan relies on.
    if (length > kSfMaxWord || length < 0) return 0;
    const uint8_t language = context->language;
    const uint32_t* attributes = SLLngToA(language);
    unsigned char copy[kSfWordBuffer];
    std::memcpy(copy, word, static_cast<std::size_t>(length));
    copy[length] = 0;
    const uint8_t caseCode = state->slotCaseCodes != nullptr ? state->slotCaseCodes[0] : 0;
    if (caseCode != 0 && attributes != nullptr && state->slotCapitalMaps != nullptr)
      SLrecap(copy, length, caseCode, state->slotCapitalMaps[0], 0, attributes);
    // Cleared before the branch, so a language without rules of its own does not keep the flags of
    // an earlier word.
    state->entryFlags = 0;
    CltState* clitics = state->cliticSplit;
    // In the dictionary form the code already in the block is kept, and the sums below are added
    // to it.
    if (!lingu::kDictionaryForm && clitics != nullptr) clitics->entryCliticCode = 0;
    char code[3];
    switch (language) {
      case 16:
        DCengan(copy, caseCode, attributes, code);
        if (state->slotMarks != nullptr) state->slotMarks[0] = static_cast<uint8_t>(code[0] - '0');
        return 0;
      case 3: case 5: case 8: case 9: case 12: {
        // Several digits are packed into one number. For language 3, starting from 0, casa gets 1
        // * 16 for its final vowel and 3 for its consonant start, 19 in all; amiga gets 16 + 13 =
        // 29.
        int byte = clitics != nullptr ? clitics->entryCliticCode : 0;
        DCposclt(language, copy, length, code);
        if (code[0] == '1' && (language == 3 || language == 5 || language == 12)) {
          DCposcls(language, copy, length, attributes, code);
          int d = code[0] - '0';
          // Languages 3 and 5 put this digit above the low four bits, which the start code added
          // below fills; language 12 adds no start code and keeps its digit low.
          byte = language == 12 ? byte + d % 8 : byte + (d % 8) * 16;
        }
        if (language == 3 || language == 5 || language == 9) {
          char first[3], second[3];
          DCpreclt(copy, attributes, first);
          DCprecls(language, second);
          // The remainder keeps the sum within four bits: language 5 with a vowel start makes 18,
          // which is stored as 2, and with a consonant start 8.
          byte += ((first[0] - '0') * 10 + (second[1] - '0')) % 16;
        } else if (language == 8) {
          DCposacc(copy, length, attributes, code);
          byte += ((code[0] - '0') * 10 + (code[1] - '0')) % 16;
        }
        if (clitics != nullptr) {
          // The code is stored before SFcltdb is called with the same state. Without a clitic
          // block the number is dropped and the call left out.
          clitics->entryCliticCode = static_cast<int16_t>(byte);
          SFcltdb(context, state);
        }
        return 0;
      }
      case 6: case 7: case 10: case 11: case 13: case 17: {
        if (state->slotFlags == nullptr || state->slotClasses == nullptr ||
            state->slotExtras == nullptr || state->slotCaseCodes == nullptr)
          return 0;
        // The count is capped at kSfSlots, so a larger slotCount cannot carry the loop beyond that
        // many slots.
        int filled = state->slotCount < kSfSlots ? state->slotCount : kSfSlots;
        for (int i = 0; i < filled; ++i) {
          DCrmcc(language, state->slotCaseCodes[i], code);
          // Only this bit is added and the slot's other flags stay, whereas class and extra are
          // started afresh. In language 6 the bit depends on the slot's own case code, so slots of
          // one word can differ.
          if (code[0] == '1') state->slotFlags[i] = static_cast<uint16_t>(state->slotFlags[i] | 8);
          state->slotClasses[i] = 0;
          state->slotExtras[i] = 0;
          // The doubled ending comes from the shared copy, so every filled slot gets the same
          // extra; languages 10, 11 and 17 leave it at 0.
          if (language == 6 || language == 7 || language == 13)
            state->slotExtras[i] = static_cast<uint8_t>(
                state->slotExtras[i] + (DCdblend(language, copy, attributes, length) - '0') % 4);
        }
        return 0;
      }
      default:
        return 0;
    }
  }
}
