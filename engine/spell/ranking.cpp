// Ranking and fixed corrections. The score counts letters (a run of equal
// letters once, capitals as their small letters), the longest stretch the
// two words share, the difference in length and the final letter; the list's
// offsets are reordered by a stable exchange sort, its texts stay in place.
#include "engine/spell/ranking.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/spell/us_keyboard.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/memory_search.h"

namespace {

int bounded_length(const unsigned char* s, int limit) {
  int n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

constexpr int kScoreSlots = 20;      // the state's scores array
constexpr int kTextLimit = 0x7FFF;   // longest text a score looks at

// Appends NUL-terminated `text` to `out` (holding `*used` bytes) without
// passing `room` - 1 bytes.
void append_bounded(unsigned char* out, int* used, int room, const unsigned char* text) {
  for (int i = 0; text[i] != 0 && *used < room - 1; ++i) out[(*used)++] = text[i];
  out[*used] = 0;
}

// Lowers the capitals of NUL-terminated `text` in place.
void to_small_letters(unsigned char* text, const uint32_t* attributes) {
  for (; *text != 0; ++text)
    if ((attributes[*text] & lingu::kAttrCapital) != 0) *text = static_cast<unsigned char>(*text + 32);
}

// Copies `text` into `out` (kSfMaxWord + 1 bytes) in small letters; false
// when it is longer than a word.
bool copy_small(unsigned char* out, const unsigned char* text, const uint32_t* attributes) {
  int n = 0;
  while (n <= kSfMaxWord && text[n] != 0) {
    out[n] = text[n];
    ++n;
  }
  if (n > kSfMaxWord) return false;
  out[n] = 0;
  to_small_letters(out, attributes);
  return true;
}

constexpr uint8_t kEnglish = 16;

using lingu::us_keyboard::keys_touch;

unsigned char small_ascii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// True when `candidate` differs from `typed` in one letter only, and the
// typed letter's key touches the candidate's: a slip of the finger, the
// likelier reading of two proposals that score alike (federalisg:
// federalist before federalism).
bool keyboard_slip(const unsigned char* typed, const unsigned char* candidate) {
  int differences = 0;
  unsigned char wrote = 0, meant = 0;
  int i = 0;
  for (; typed[i] != 0 && candidate[i] != 0; ++i) {
    const unsigned char t = small_ascii(typed[i]), c = small_ascii(candidate[i]);
    if (t == c) continue;
    if (++differences > 1) return false;
    wrote = t;
    meant = c;
  }
  return typed[i] == 0 && candidate[i] == 0 && differences == 1 && keys_touch(wrote, meant);
}

}  // namespace

int16_t SFcorval(const unsigned char* typed, const unsigned char* candidate,
                 const uint32_t* attributeTable) {
  if (typed == nullptr || candidate == nullptr) return 0;
  int l1 = bounded_length(typed, kTextLimit);
  int l2 = bounded_length(candidate, kTextLimit);
  int counts[2][256] = {};
  const unsigned char* words[2] = {typed, candidate};
  int lengths[2] = {l1, l2};
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < lengths[w]; ++i) {
      unsigned char b = words[w][i];
      if (i + 1 < lengths[w] && words[w][i + 1] == b) continue;  // a run counts once
      if (attributeTable != nullptr && (attributeTable[b] & lingu::kAttrCapital) != 0)
        b = static_cast<unsigned char>(b + 32);
      ++counts[w][b];
    }
  }
  int difference = 0;
  for (int code = 0; code < 256; ++code) {
    int d = counts[0][code] - counts[1][code];
    if (d < 0) d = -d;
    bool vowel = attributeTable != nullptr && (attributeTable[code] & lingu::kAttrVowel) != 0;
    difference += d * (vowel ? 2 : 3);
  }
  // Longest common stretch, case included.
  int common = 0;
  std::vector<int> previous(static_cast<std::size_t>(l2) + 1, 0);
  std::vector<int> current(static_cast<std::size_t>(l2) + 1, 0);
  for (int i = 1; i <= l1; ++i) {
    for (int j = 1; j <= l2; ++j) {
      current[j] = typed[i - 1] == candidate[j - 1] ? previous[j - 1] + 1 : 0;
      if (current[j] > common) common = current[j];
    }
    std::swap(previous, current);
  }
  int lengthDifference = l1 > l2 ? l1 - l2 : l2 - l1;
  int score = 2 * difference - common + 4 * lengthDifference;
  unsigned char last1 = l1 > 0 ? typed[l1 - 1] : 0;
  unsigned char last2 = l2 > 0 ? candidate[l2 - 1] : 0;
  if (last1 != last2) score += 16;
  if (score > 0x7FFF) score = 0x7FFF;
  return static_cast<int16_t>(score);
}

int32_t SFcorsrt(const unsigned char* word, int16_t first, int16_t last, SfContext* context,
                 SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  // Compressed user dictionaries rank through the user dictionaries' own
  // ranking, over the batch records that the list positions stand for: the
  // dictionary's list began empty when the batch already held earlier hits.
  if (state->userDictionaryMode == 1) {
    const PdWordRequest* request = state->userDictionaryRequest;
    const int base = request != nullptr ? request->count - state->listWords : 0;
    if (base < 0 || first < 0 || last < first) return 10;
    return PDcorsrt(word, static_cast<int16_t>(first + base), static_cast<int16_t>(last + base),
                    context, state);
  }
  if (state->listOffsets == nullptr || state->listText == nullptr) return 10;
  if (first < 0) first = 0;
  if (last >= state->listWords) last = static_cast<int16_t>(state->listWords - 1);
  if (last < first) return 10;

  // The compare word: the word as typed with the clitic texts around it.
  unsigned char localBuffer[3 * kSfWordBuffer];
  unsigned char* compare = localBuffer;
  int room = static_cast<int>(sizeof localBuffer);
  if (state->work != nullptr && state->work->compareBuffer != nullptr && state->work->bufferSize > 0) {
    compare = state->work->compareBuffer;
    room = state->work->bufferSize;
  }
  int used = 0;
  compare[0] = 0;
  const CltState* clitics = state->cliticSplit;
  if (clitics != nullptr && clitics->procliticText[0] != 0)
    append_bounded(compare, &used, room, clitics->procliticText);
  append_bounded(compare, &used, room, word);
  if (clitics != nullptr && clitics->encliticText[0] != 0)
    append_bounded(compare, &used, room, clitics->encliticText);

  // A word written with an initial capital or in capitals has its proposals
  // raised to its own case, and is asked in small letters: the proposals are
  // scored in small letters too, so that they rank as the small-letter
  // word's do (LIBARY: LIBRARY before LIBRA, as library before Libra).
  const uint32_t* attributes = context->attributeTable;
  const bool raised = attributes != nullptr && (state->wordCaseClass == 1 || state->wordCaseClass == 2);
  if (raised) to_small_letters(compare, attributes);
  unsigned char small[kSfMaxWord + 1];

  int n = last - first + 1;
  std::vector<int16_t> scores(static_cast<std::size_t>(n));
  std::vector<uint16_t> offsets(static_cast<std::size_t>(n));
  std::vector<uint8_t> slips(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    offsets[i] = state->listOffsets[first + i];
    const unsigned char* text = offsets[i] < state->listSize ? state->listText + offsets[i]
                                                             : reinterpret_cast<const unsigned char*>("");
    if (raised && copy_small(small, text, attributes)) text = small;
    scores[i] = SFcorval(compare, text, attributes);
    if (context->language == kEnglish) slips[i] = keyboard_slip(compare, text) ? 1 : 0;
  }
  // Ascending scores; of equal scores a slip of the finger first, else the
  // order found.
  auto after = [&](int j) {
    return scores[j] > scores[j + 1] || (scores[j] == scores[j + 1] && slips[j] < slips[j + 1]);
  };
  for (int sweep = 0; sweep < n - 1; ++sweep) {
    for (int j = 0; j < n - sweep - 1; ++j) {
      if (after(j)) {
        std::swap(scores[j], scores[j + 1]);
        std::swap(offsets[j], offsets[j + 1]);
        std::swap(slips[j], slips[j + 1]);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    state->listOffsets[first + i] = offsets[i];
    if (state->scores != nullptr && first + i < kScoreSlots) state->scores[first + i] = scores[i];
  }
  return 10;
}

int32_t SFcorrig(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 11;
  uint32_t size = context->fixedCorrectionsSize;
  const unsigned char* list = context->fixedCorrections;
  if (size == 0 || list == nullptr) return 11;
  // The word is looked for as a whole string of the list (a NUL before it,
  // or the list's start, and a NUL behind it); a string found is a
  // misspelling when an even number of strings stand before it.
  std::size_t wordLength = 0;
  while (wordLength <= kSfMaxWord && word[wordLength] != 0) ++wordLength;
  if (wordLength > kSfMaxWord) return 11;
  unsigned char pattern[kSfMaxWord + 2];
  pattern[0] = 0;
  std::memcpy(pattern + 1, word, wordLength);
  pattern[wordLength + 1] = 0;
  auto found_at = [&](uint32_t from) -> uint32_t {
    if (from == 0 && size > wordLength && std::memcmp(list, word, wordLength) == 0 && list[wordLength] == 0)
      return 0;
    const uint32_t start = from == 0 ? 0 : from - 1;
    if (start >= size) return size;
    const void* hit = memmem(list + start, size - start, pattern, wordLength + 2);
    return hit == nullptr ? size : static_cast<uint32_t>(static_cast<const unsigned char*>(hit) - list) + 1;
  };
  uint32_t strings = 0;  // strings that end before `counted`
  uint32_t counted = 0;
  for (uint32_t at = found_at(0); at < size; at = found_at(at + 1)) {
    strings += static_cast<uint32_t>(std::count(list + counted, list + at, 0));
    counted = at;
    if (strings % 2 != 0) continue;  // a replacement
    const uint32_t replacementAt = at + static_cast<uint32_t>(wordLength) + 1;
    const void* stop = replacementAt < size ? std::memchr(list + replacementAt, 0, size - replacementAt) : nullptr;
    if (stop == nullptr) return 11;
    const int length = static_cast<int>(static_cast<const unsigned char*>(stop) - (list + replacementAt));
    if (length > kSfMaxWord) return 11;
    // The replacement takes the misspelling's capitals (Teh -> The, TEH ->
    // THE) as every proposal the comparisons find does.
    unsigned char written[kSfMaxWord + 1];
    std::memcpy(written, list + replacementAt, static_cast<std::size_t>(length));
    written[length] = 0;
    if (context->attributeTable != nullptr && length > 0)
      SLrecap(written, static_cast<int16_t>(length), 0, state->wordCapitalMap, state->wordCaseClass,
              context->attributeTable);
    return SFadd1(written, static_cast<int16_t>(length), state, 1);
  }
  return 11;
}
