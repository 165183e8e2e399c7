// Accent variants: strip the word's accents, collect from the fragment table
// the accented letters that could stand at each of its places, list the word
// beginnings that fit, and decode their blocks against the unaccented word;
// the block decoder's comparisons then let the fragment matches put the
// accents back.
#include "engine/spell/accent_variants.h"

#include <cstring>

#include "engine/spell/correction_common.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/support/text.h"

using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint32_t kAccentMask = lingu::kAttrAcute | lingu::kAttrDiaeresis | lingu::kAttrGrave |
                                 lingu::kAttrCircumflex;  // 0x4064000

// Base letters of the small accented letters 0xE0 to 0xFE of the Western set.
constexpr unsigned char Lat_1_acc[31] = {
    'a', 'a', 'a', 0,   'a', 0,   0,   0,   'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
    0,   0,   'o', 'o', 'o', 0,   'o', 0,   0,   'u', 'u', 'u', 'u', 0,   0};

constexpr uint8_t kGreek = 15;
constexpr uint8_t kSpanish = 8;

constexpr uint8_t kCzech = 1;

// The letters of the Central European set carry no accent bits: a Czech
// marked letter (acute, caron, ring) is told by its base letter. Capitals
// of the rows the set moves (S, T, Z with caron) stand at 0x99, 0x9B, 0x9E.
unsigned char czech_base(unsigned char code) {
  switch (code) {
    case 0xE1: return 'a';
    case 0xE8: return 'c';
    case 0xEF: return 'd';
    case 0xE9: case 0xEC: return 'e';
    case 0xED: return 'i';
    case 0xF2: return 'n';
    case 0xF3: return 'o';
    case 0xF8: return 'r';
    case 0xB9: return 's';
    case 0xBB: return 't';
    case 0xFA: case 0xF9: return 'u';
    case 0xFD: return 'y';
    case 0xBE: return 'z';
    case 0xC1: return 'A';
    case 0xC8: return 'C';
    case 0xCF: return 'D';
    case 0xC9: case 0xCC: return 'E';
    case 0xCD: return 'I';
    case 0xD2: return 'N';
    case 0xD3: return 'O';
    case 0xD8: return 'R';
    case 0x99: return 'S';
    case 0x9B: return 'T';
    case 0xDA: case 0xD9: return 'U';
    case 0xDD: return 'Y';
    case 0x9E: return 'Z';
    default: return code;
  }
}

uint32_t attributes_of(const uint32_t* table, int code) {
  return table != nullptr ? table[code & 0xFF] : 0;
}

unsigned char base_letter(unsigned char code, uint8_t language, const uint32_t* table) {
  if (language == kCzech && !lingu::kReferenceInstance) return czech_base(code);
  if (language == kGreek && !lingu::kReferenceInstance) {
    if (code != 1 && (attributes_of(table, code) & (lingu::kAttrAcute | lingu::kAttrGrave)) != 0)
      return static_cast<unsigned char>(code - 1);
    return code;
  }
  if (code >= 0xE1 && code <= 0xFE && Lat_1_acc[code - 0xE0] != 0) return Lat_1_acc[code - 0xE0];
  return code;
}

// True when `accented` is `letter` with another accent: the letter the
// accent variants may put in its place.
bool other_accent(unsigned char letter, unsigned char accented, uint8_t language, const uint32_t* table) {
  if (!lingu::kReferenceInstance && language == kCzech)
    return accented != letter && czech_base(accented) == czech_base(letter);
  return (attributes_of(table, accented) & kAccentMask) != (attributes_of(table, letter) & kAccentMask);
}

// True when the accent variants compare the word with `code` unmarked.
bool strips_accent(unsigned char code, uint8_t language, const uint32_t* table, bool spanishRule) {
  if (!lingu::kReferenceInstance && language == kCzech) return czech_base(code) != code;
  const uint32_t a = attributes_of(table, code);
  return (a & kAccentMask) != 0 && !(spanishRule && (a & lingu::kAttrDiaeresis) != 0);
}

// While verifying, an accent variant stands for the word itself: of the
// accent pass's limits only the accent changes stay (no vowel or consonant
// edit, no change of length), else a word one slip away from a listed form
// would verify (a Spanish stem before its pronouns: cantábse).
[[maybe_unused]] void only_accents(SfState* state) {
  state->bruteLimits[0] = 0;  // length difference
  state->bruteLimits[2] = 0;  // vowel edits
  state->bruteLimits[3] = 0;  // consonant edits
}

}  // namespace

int32_t SFbasechr(uint8_t code, uint8_t language, const uint32_t* attributeTable) {
  return base_letter(code, language, attributeTable);
}

int32_t SFaccent(const unsigned char* word, int16_t length, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr || state->work == nullptr ||
      state->work->compareBuffer == nullptr)
    return 0;
  const uint32_t* table = context->attributeTable;
  bool spanishRule = !lingu::kReferenceInstance && context->language == kSpanish &&
                     (state->dialectBits & 64) != 0 && state->requestCode == 3;
  state->methodKeyCount = 0;
  // A word that does not fit the work buffer has no accent variants.
  if (length > kSfMaxWord || length >= state->work->bufferSize) return 0;
  int n = length > 0 ? length : 0;
  unsigned char* plain = state->work->compareBuffer;
  for (int i = 0; i < n; ++i) {
    bool strip = strips_accent(word[i], context->language, table, spanishRule);
    plain[i] = strip ? base_letter(word[i], context->language, table) : word[i];
  }
  plain[n] = 0;

  ByteSet firsts;
  ByteSet seconds;
  firsts.add(plain[0]);
  seconds.add(n > 1 ? plain[1] : 0);
  FragmentTable fragments(context, state);
  if (context->fragmentBlockSize == 0 || length <= 0 || !fragments.usable()) return 0;

  // The accent matches: one-letter records that put another accent on a
  // letter of the word.
  uint8_t matches[kSfFragmentMatchBytes];
  int used = 0;
  for (int s = 0; s < n; ++s) {
    int r = fragments.first_candidate(plain[s]);
    for (; r < fragments.count; ++r) {
      const unsigned char* fragment = fragments.fragment(r);
      if (fragment[0] > plain[s]) break;
      if (fragments.fragment_length(r) != 1 || fragments.replacement_length(r) != 1) continue;
      if (fragment[0] != plain[s]) continue;
      unsigned char accented = fragments.replacement(r)[0];
      uint32_t a = attributes_of(table, accented);
      if (!other_accent(plain[s], accented, context->language, table)) continue;
      if (spanishRule && (a & lingu::kAttrDiaeresis) != 0) continue;
      if (used + 2 > 2 * kMatchPairs) break;
      matches[used++] = static_cast<uint8_t>(n - s);
      matches[used++] = static_cast<uint8_t>(r);
      if (s == 0) firsts.add(accented);
      if (s == 1) seconds.add(accented);
    }
  }
  if (used == 0) return 0;
  matches[used] = kMatchEnd;
  matches[used + 1] = kMatchEnd;
  std::memcpy(state->fragmentMatches, matches, static_cast<std::size_t>(used + 2));

  // How many accent matches put each letter at the word's third and fourth
  // places: a key's third and fourth letters are weighed against these.
  uint16_t matchesAt[2][256] = {};
  for (int at = 0; at < used; at += 2) {
    const int place = n - matches[at];
    if (place == 2 || place == 3) ++matchesAt[place - 2][fragments.replacement(matches[at + 1])[0]];
  }
  const int third = letter_at(plain, n, 2);
  const int fourth = letter_at(plain, n, 3);

  // The beginnings that fit the accented letters.
  BeginningScan scan(context, state);
  unsigned char lead[2];
  unsigned char key[4];
  bool full = false;
  // Only the lead pairs of the word's first two letters (or their accented
  // forms) are opened: the others are passed over by their first letters.
  for (int i = scan.next_lead_from(1, firsts.has); !full && i > 0 && scan.lead_letters(i, lead);
       i = scan.next_lead_from(i + 1, firsts.has)) {
    if (!seconds.contains(lead[1])) continue;
    if (!scan.open_lead(i, lead)) break;
    while (scan.next_entry(key)) {
      int k = key_length(key);
      bool accept = k == 2;
      if (!accept) {
        const int m = matchesAt[0][key[2]] + matchesAt[1][key[3]];
        if (m == 0)
          accept = key[2] == third && (k < 4 || key[3] == fourth);
        else if (m == 1 && k == 4)
          accept = key[2] == third || key[3] == fourth;
        else
          accept = true;
      }
      if (accept && !list_key(state, key)) {
        full = true;
        break;
      }
    }
  }

  uint16_t requestAtEntry = state->requestCode;
  if (requestAtEntry < 100) {
    // Called while verifying: borrow the limits of the accent pass.
    state->requestCode = 101;
    if constexpr (!lingu::kReferenceInstance) state->wordFlags |= 0x200;
    int passes = usable_pass_count(context);
    state->passNumber = -1;
    while (state->passNumber < passes - 1) {
      ++state->passNumber;
      load_pass_rows(context, state, state->passNumber);
      if (state->method == 4) break;
    }
    if constexpr (!lingu::kReferenceInstance) only_accents(state);
  }
  end_key_list(state);
  state->lastKey = state->methodKeyCount > 0 ? state->methodKeys[0] : nullptr;
  if (state->methodKeyCount > 0) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
    // While verifying, the accent pass takes only entries of the word's
    // length whose every letter is the word's or one an accent match puts
    // at its place (no other edit, no swap).
    uint64_t allowed[kSfMaxWord][4];
    const bool bounded = requestAtEntry < 100 && state->method == 4 &&
                         state->bruteLimits[0] == 0 && state->bruteLimits[2] == 0 &&
                         state->bruteLimits[3] == 0;
    auto allow = [&](int place, unsigned char letter) {
      allowed[place][letter >> 6] |= uint64_t{1} << (letter & 63);
    };
    if (bounded) {
      std::memset(allowed, 0, sizeof allowed);
      for (int place = 0; place < n; ++place) allow(place, plain[place]);
      for (int at = 0; at < used; at += 2) {
        const int place = n - matches[at];
        if (place >= 0 && place < n) allow(place, fragments.replacement(matches[at + 1])[0]);
      }
    }
    const VariantRange range{state, plain, n, allowed};
    VariantRangeScope scope(bounded ? &range : nullptr);
#endif
    decode_key_list(plain, static_cast<int16_t>(n), context, state, false, false);
  }
  state->requestCode = requestAtEntry;
  if (!lingu::kReferenceInstance && requestAtEntry == 3)
    state->wordFlags = static_cast<int16_t>(state->wordFlags & ~0x200);
  return state->listWords;
}
