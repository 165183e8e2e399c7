// The edit-cost ranking of the proposals: a weighted edit distance (letters
// left out, added, replaced, neighbours swapped, with another accent; English
// has weights of its own) between the word as typed and each proposal, and a
// stable sort of the list by it.
#include "engine/spell/edit_cost_ranking.h"

#include <algorithm>
#include <vector>

#include "engine/spell/accent_variants.h"
#include "engine/spell/close_words.h"
#include "engine/spell/english_edit_cost.h"
#include "engine/spell/sound_alike.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kLongestCompared = 96;
constexpr int kLeftOut = 10;
constexpr int kSwapped = 10;
constexpr int kAdded = 12;
constexpr int kAddedDouble = 11;
constexpr int kReplaced = 12;
// Marks: the first letter with another accent costs 5, each further one 1
// more, so that a word typed without its marks (prilis for příliš) is close
// to its marked form however many marks it lacks.
constexpr int kFirstAccent = 4;
constexpr int kEachAccent = 1;

// A slip in the first letter is rarer than one behind it: a proposal
// whose first letter (without its marks or capital) is not the word's costs
// a little more, so that it follows one with a letter replaced further in.
constexpr int kFirstLetter = 3;

constexpr uint8_t kRussian = 2;
constexpr uint8_t kFrench = 5;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kEnglish = 16;
constexpr int kSoundsAlike = 3;
// Russian ё and Ё in the engine's Cyrillic set, and the е and Е they are
// written as where the dialect has no ё.
constexpr unsigned char kSmallYo = 0xA1;
constexpr unsigned char kSmallYe = 0xE5;

unsigned char small_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) != 0 && c <= 255 - 32 &&
      (attributes[c + 32] & kAttrSmall) != 0)
    return static_cast<unsigned char>(c + 32);
  return c;
}

unsigned char plain_of(unsigned char small, uint8_t language, const uint32_t* attributes) {
  if (language == kRussian) return small == kSmallYo ? kSmallYe : small;
  return static_cast<unsigned char>(SFbasechr(small, language, attributes));
}

}  // namespace

bool ranks_by_edit_cost(uint8_t language) {
  if constexpr (lingu::kReferenceInstance) return false;
  switch (language) {
    case 1:   // Czech
    case 2:   // Russian
    case 3:   // Catalan
    case 5:   // French
    case 6:   // German
    case 7:   // Swedish
    case 8:   // Spanish
    case 9:   // Italian
    case 10:  // Danish
    case 11:  // Dutch
    case 12:  // Portuguese
    case 13:  // Norwegian
    case 15:  // Greek
    case 16:  // English, with weights of its own (english_edit_cost.h)
      return true;
    default:
      return false;
  }
}

bool weighs_first_letter(uint8_t language) {
  // Every language ranked so but English, French and German, whose
  // proposals keep their own weights.
  return ranks_by_edit_cost(language) && language != kEnglish && language != kFrench &&
         language != kGerman;
}

namespace {

// The cost table over folded letters (t, m) and their base letters (tp, mp),
// with `accent` for a letter with another accent.
int cost_table(const unsigned char* t, const unsigned char* tp, int tl, const unsigned char* m,
               const unsigned char* mp, int ml, int accent) {
  // Rows of the cost table: typed letters (i) against meant letters (j).
  int before[kLongestCompared + 1], row[kLongestCompared + 1], next[kLongestCompared + 1];
  for (int j = 0; j <= ml; ++j) row[j] = before[j] = j * kLeftOut;
  for (int i = 1; i <= tl; ++i) {
    const bool doubles = (i > 1 && t[i - 1] == t[i - 2]) || (i < tl && t[i - 1] == t[i]);
    const int added = doubles ? kAddedDouble : kAdded;
    next[0] = row[0] + added;
    for (int j = 1; j <= ml; ++j) {
      int replace = 0;
      if (t[i - 1] != m[j - 1]) replace = tp[i - 1] == mp[j - 1] ? accent : kReplaced;
      int best = row[j - 1] + replace;
      best = std::min(best, row[j] + added);           // typed[i - 1] is one too many
      best = std::min(best, next[j - 1] + kLeftOut);  // meant[j - 1] was left out
      // Two neighbours swapped, either of them perhaps with another accent.
      if (i > 1 && j > 1 && tp[i - 1] == mp[j - 2] && tp[i - 2] == mp[j - 1] && tp[i - 1] != tp[i - 2])
        best = std::min(best, before[j - 2] + kSwapped + (t[i - 1] != m[j - 2] ? accent : 0) +
                                  (t[i - 2] != m[j - 1] ? accent : 0));
      next[j] = best;
    }
    std::copy(row, row + ml + 1, before);
    std::copy(next, next + ml + 1, row);
  }
  return row[ml];
}

}  // namespace

int edit_cost(const unsigned char* typed, int typedLength, const unsigned char* meant,
              int meantLength, uint8_t language, const uint32_t* attributes) {
  if (typed == nullptr || meant == nullptr || typedLength < 0 || meantLength < 0 ||
      typedLength > kLongestCompared || meantLength > kLongestCompared)
    return kUnrankedCost;
  unsigned char t[kLongestCompared], m[kLongestCompared];
  unsigned char tp[kLongestCompared], mp[kLongestCompared];
  for (int i = 0; i < typedLength; ++i) {
    t[i] = small_of(typed[i], attributes);
    tp[i] = plain_of(t[i], language, attributes);
  }
  for (int j = 0; j < meantLength; ++j) {
    m[j] = small_of(meant[j], attributes);
    mp[j] = plain_of(m[j], language, attributes);
  }
  const int withMarks = cost_table(t, tp, typedLength, m, mp, meantLength, kEachAccent);
  const int withoutMarks = cost_table(t, tp, typedLength, m, mp, meantLength, 0);
  int cost = withMarks > withoutMarks ? withMarks + kFirstAccent : withMarks;
  if (weighs_first_letter(language) && typedLength > 0 && meantLength > 0 && tp[0] != mp[0] &&
      cost != kUnrankedCost)
    cost += kFirstLetter;
  return cost;
}

void rank_by_edit_cost(const unsigned char* word, int16_t first, const SfContext* context,
                       SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr || state->listOffsets == nullptr ||
      state->listText == nullptr || first < 0 || state->listWords - first < 2)
    return;
  // The word as typed with the clitic texts around it, as the proposals
  // carry them.
  unsigned char compare[3 * kLongestCompared];
  int used = 0;
  auto append = [&](const unsigned char* text) {
    for (int i = 0; text[i] != 0 && used < kLongestCompared + 1; ++i) compare[used++] = text[i];
  };
  const CltState* clitics = state->cliticSplit;
  if (clitics != nullptr && clitics->procliticText[0] != 0) append(clitics->procliticText);
  append(word);
  if (clitics != nullptr && clitics->encliticText[0] != 0) append(clitics->encliticText);

  // English: the word's sound code; a proposal that sounds as the word typed
  // costs a little less (fisisist: physicist before fussiest).
  const bool english = context->language == kEnglish;
  unsigned char typedSound[kSoundCodeMax], sound[kSoundCodeMax];
  const int typedSoundLength =
      english && used <= kSfMaxWord ? sound_code(compare, used, true, context->attributeTable, typedSound) : -1;

  const int n = state->listWords - first;
  std::vector<int> cost(static_cast<std::size_t>(n));
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    order[k] = k;
    const uint16_t at = state->listOffsets[first + k];
    if (at >= state->listSize) {
      cost[k] = kUnrankedCost;
      continue;
    }
    const unsigned char* text = state->listText + at;
    int length = 0;
    while (at + length < state->listSize && length <= kLongestCompared && text[length] != 0) ++length;
    if (english) {
      cost[k] = english_edit_cost(compare, used, text, length, context->attributeTable);
      if (typedSoundLength > 0 && length <= kSfMaxWord && cost[k] != kUnrankedCost &&
          sound_code(text, length, true, context->attributeTable, sound) == typedSoundLength &&
          std::equal(sound, sound + typedSoundLength, typedSound))
        cost[k] -= kSoundsAlike;
    } else {
      cost[k] = edit_cost(compare, used, text, length, context->language, context->attributeTable);
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cost[a] < cost[b]; });
  std::vector<uint16_t> offsets(static_cast<std::size_t>(n));
  std::vector<int16_t> scores(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    offsets[k] = state->listOffsets[first + order[k]];
    const int at = first + order[k];
    scores[k] = state->scores != nullptr && at < 20 ? state->scores[at] : 0;
  }
  for (int k = 0; k < n; ++k) {
    state->listOffsets[first + k] = offsets[k];
    if (state->scores != nullptr && first + k < 20) state->scores[first + k] = scores[k];
  }
}

bool make_room_by_edit_cost(const SfContext* context, SfState* state) {
  if (context == nullptr || state == nullptr || state->roomWord == nullptr ||
      state->listMax <= kKeptWhenFull)
    return false;
  rank_by_edit_cost(state->roomWord, 0, context, state);
  keep_first_proposals(state, kKeptWhenFull);
  return state->listWords < state->listMax;
}

}  // namespace lingu::LINGU_INSTANCE_NS
