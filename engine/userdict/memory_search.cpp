/*
 * Searches the user dictionary held in memory for entries that match a pattern, can be built from
 * given letters or resemble a misspelled word. PDdecode walks the store, filters entries through
 * entry_passes, has the spelling calls accept them and appends the hits to the request's batch.
 * PDcorrec sets the limits and fragment matches for a correction, then runs PDdecode and lets
 * PDcorsrt rank the new hits by PDsimilarity. PDanagrm fills the letter counts that the anagram
 * test reads, so it has to run before such a search. The shared SfState carries the request code,
 * limits and results between these steps.
 */
#include "engine/userdict/memory_search.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/spell_calls.h"
#include "engine/userdict/spell_storage.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int32_t kSomeAdded = 304;

int16_t absolute(int value) { return static_cast<int16_t>(value < 0 ? -value : value); }

// The entry's test by request code, on its lowered text of `n` letters.
bool entry_passes(SfContext* ctx, SfState* state, const SpellStorage* storage,
                  const unsigned char* entry, int n, const unsigned char* word, int16_t length) {
  // Code 5 compares with a wildcard pattern, 6 tests for an anagram, and 100 or more looks for
  // similar words; other codes accept nothing. In each case the cheap length test comes before the
  // costly comparison.
  const uint16_t code = state->requestCode;
  if (code == 5) {
    if (n < storage->wildcardMin || n > storage->wildcardMax) return false;
    return SLwldcmp(entry, static_cast<int16_t>(n), word, length) != 0;
  }
  if (code == 6) {
    if (n > length || n < state->anagramMinLength) return false;
    return memory_spell_calls().anachk(entry, static_cast<int16_t>(n),
                                       state->anagramLetterCounts) != 0;
  }
  if (code >= 100) {
    // For a word of 5 letters PDcorrec sets this limit to 2, so entries of 3 to 7 letters go on.
    if (absolute(n - length) > state->bruteLimits[0]) return false;
    // Empty texts must leave here, since the next test reads the last letter at index n - 1. That
    // test then drops entries that share neither the first nor the last letter with the word.
    if (n == 0 || length == 0) return false;
    if (entry[0] != word[0] && entry[n - 1] != word[length - 1]) return false;
    return candidate_close_enough(ctx, state, entry, static_cast<int16_t>(n), word, length);
  }
  return false;
}

// 1 + the lowest language bit of the mask, for a dictionary of language 0.
uint8_t language_of_mask(uint32_t mask, uint8_t language) {
  // A mask of 0x04 has bit 2 as its lowest and gives 3; an empty mask gives back `language`.
  for (int bit = 0; bit < 32; ++bit) {
    if ((mask >> bit) & 1u) return static_cast<uint8_t>(bit + 1);
  }
  return language;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Answers kPdListingEnd when the batch is full, kSomeAdded when hits were added with room left,
// and 0 when nothing was added or a needed part is absent.
int32_t PDdecode(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state,
                 int32_t /*previous*/) {
  DictionarySlot* slot = open_slot(state->searchDid);
  PdWordRequest* request = state->userDictionaryRequest;
  if (slot == nullptr || slot->ram == nullptr || slot->spellStorage == nullptr ||
      request == nullptr || request->batch == nullptr)
    return 0;
  RamStore* store = slot->ram;
  const uint32_t* attributes = attributes_of(slot->language);
  ctx->attributeTable = attributes;
  bool added = false;
  unsigned char* text = slot->wordBuffers[3];
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    // Keeps the write to batch[count] below inside the batch, also when the caller arrives with a
    // full one.
    if (request->count >= request->capacity) return kPdListingEnd;
    const uint16_t offset = store->index[s];
    // Index values from kIndexDeleted upward do not point to a record.
    if (offset >= kIndexDeleted) continue;
    // In a record the length byte lies at offset 2 and the text starts at offset 3.
    const uint8_t stored = store->words[offset + 2];
    std::memcpy(text, store->words + offset + 3, stored);
    text[stored] = 0;
    // The record is filled in while the entry is still being tested. A rejected entry leaves
    // `count` unchanged, so the next one overwrites the same record.
    PdWordEntry* out = request->batch[request->count];
    ctx->language = slot->language;
    // The length window applies to the letters, whatever marks they carry.
    const int n = PDhypstrip(text, &out->hyphenPoints, slot->hyphenChar);
    if (n > kPdWordLength) continue;
    // The case class and capital map must be taken before the loop below lowers the letters, as
    // the capitals are lost after that.
    const uint8_t caseClass = static_cast<uint8_t>(
        SLcap(text, 0, static_cast<int16_t>(n - 1), out->capitalMap, attributes));
    for (int i = 0; i < n; ++i) {
      if (attributes[text[i]] & kAttrCapital) text[i] = static_cast<unsigned char>(text[i] + 32);
    }
    const bool passes = entry_passes(ctx, state, slot->spellStorage, text, n, word, length);
    if (!passes) continue;
    // A dictionary without a language borrows one from the request for the acceptance calls; the
    // slot's own value is put back right after them.
    if (ctx->language == 0) ctx->language = language_of_mask(request->languageMask, ctx->language);
    memory_spell_calls().dc(text, static_cast<int16_t>(n), ctx, state);
    const int32_t accepted = memory_spell_calls().chkwrd(ctx, state, text, static_cast<int16_t>(n),
                                                         caseClass, out->capitalMap);
    ctx->language = slot->language;
    if (accepted != 10 || state->listWords < 1) continue;

    // The form the acceptance put into the list.
    const unsigned char* form = state->listText + state->listOffsets[state->listWords - 1];
    const size_t formLength = strnlen(reinterpret_cast<const char*>(form), kPdWordLength);
    std::memcpy(out->word, form, formLength);
    out->word[formLength] = 0;
    out->caseClass = caseClass;
    const uint16_t e = record_entry(*store, offset);
    // A record whose entry number lies outside the table is still delivered, with no flags, no
    // replacement and zeroed data.
    const RamEntry* entry = e < store->entryCapacity ? &store->entries[e] : nullptr;
    const uint8_t flags = entry != nullptr ? entry->flags : 0;
    out->negative = flags & kEntryNegative;
    out->altOffset = (flags & kEntryHasReplacement) ? entry->altOffset : 0;
    out->altLength = (flags & kEntryHasReplacement) ? entry->altLength : 0;
    if (entry != nullptr) std::memcpy(out->data, entry->data, kPdDataBytes);
    else std::memset(out->data, 0, kPdDataBytes);
    out->did = slot->did;
    out->language = slot->language;
    out->headerByte1 = slot->headerByte1;
    out->headerByte2 = slot->headerByte2;
    out->headerWord = slot->headerWord;
    out->dictionaryTag = slot->dictionaryTag;
    ++request->count;
    added = true;
    if (request->count >= request->capacity) return kPdListingEnd;
  }
  return added ? kSomeAdded : 0;
}

// Scores how far apart two words are; lower means closer, and the result can be negative. "cat"
// against itself gives -3, from the shared run of three. Against "cut" the two differing vowels
// cost 2 each, doubled to 8, and the shared run of one takes off 1, giving 7. A different last
// byte adds 16, and each letter of length difference adds 4.
int16_t PDsimilarity(const unsigned char* a, const unsigned char* b, const uint32_t* attributes) {
  int counts[2][256] = {};
  const unsigned char* words[2] = {a, b};
  int lengths[2] = {0, 0};
  for (int w = 0; w < 2; ++w) {
    const unsigned char* p = words[w];
    for (int i = 0; p[i] != 0; ++i) {
      ++lengths[w];
      // The length above still includes the skipped letter, so "hopping" and "hoping" have equal
      // letter counts but differ in length by one.
      if (p[i] == p[i + 1]) continue;  // a doubled letter counts once
      unsigned char c = p[i];
      if (attributes[c] & kAttrCapital) c = static_cast<unsigned char>(c + 0x20);
      ++counts[w][c];
    }
  }
  int h = 0;
  for (int c = 0; c < 256; ++c) {
    const int d = counts[0][c] > counts[1][c] ? counts[0][c] - counts[1][c] : counts[1][c] - counts[0][c];
    h += d * ((attributes[c] & kAttrVowel) ? 2 : 3);
  }
  // The longest run of bytes that occurs in both words.
  int longest = 0;
  for (int i = 0; i < lengths[0]; ++i) {
    for (int j = 0; j < lengths[1]; ++j) {
      int k = 0;
      while (i + k < lengths[0] && j + k < lengths[1] && a[i + k] == b[j + k]) ++k;
      if (k > longest) longest = k;
    }
  }
  const int d = lengths[0] > lengths[1] ? lengths[0] - lengths[1] : lengths[1] - lengths[0];
  const bool sameEnd = lengths[0] > 0 && lengths[1] > 0 && a[lengths[0] - 1] == b[lengths[1] - 1];
  return static_cast<int16_t>(2 * h - longest + 4 * d + (sameEnd ? 0 : 16));
}

int32_t PDcorsrt(const unsigned char* word, int16_t first, int16_t last, SfContext* ctx,
                 SfState* state) {
  PdWordRequest* request = state->userDictionaryRequest;
  if (request == nullptr || request->batch == nullptr || first < 0 || last < first) return 10;
  // Positions beyond the batch are not ranked.
  if (last >= request->capacity) last = static_cast<int16_t>(request->capacity - 1);
  if (last >= request->count) last = static_cast<int16_t>(request->count - 1);
  if (last < first) return 10;
  unsigned char* compare = state->work->compareBuffer;
  const size_t n = strnlen(reinterpret_cast<const char*>(word), kPdWordLength);
  std::memcpy(compare, word, n);
  compare[n] = 0;
  // The state keeps twenty scores; a larger batch is scored in its own array.
  std::vector<int16_t> wide;
  int16_t* scores = state->scores;
  // Scores are indexed by batch position, not from `first`, so the array needs last + 1 places
  // even when few hits are ranked.
  if (last >= kSpellScores || scores == nullptr) {
    wide.resize(static_cast<size_t>(last) + 1);
    scores = wide.data();
  }
  const uint32_t* attributes = ctx->attributeTable != nullptr ? ctx->attributeTable : attributes_of(ctx->language);
  for (int p = first; p <= last; ++p) scores[p] = PDsimilarity(compare, request->batch[p]->word, attributes);
  if (first >= last) return 10;
  PdWordEntry** batch = request->batch;
  // A bubble sort, lowest score first. Scores move together with the entry pointers, and the
  // strict comparison keeps hits of equal score in the order they were found.
  for (int k = first; k <= last - 1; ++k) {
    for (int j = first; j <= first + last - k - 1; ++j) {
      if (scores[j] > scores[j + 1]) {
        PdWordEntry* t = batch[j];
        batch[j] = batch[j + 1];
        batch[j + 1] = t;
        const int16_t s = scores[j];
        scores[j] = scores[j + 1];
        scores[j + 1] = s;
      }
    }
  }
  return 10;
}

int32_t PDcorrec(const unsigned char* word, int32_t /*mode*/, SfContext* ctx, SfState* state) {
  PdWordRequest* request = state->userDictionaryRequest;
  if (request == nullptr || state->work == nullptr) return 0;
  if (state->listWords > state->listMax) return 0;
  unsigned char* copy = state->work->wordBuffer;
  const size_t length = strnlen(reinterpret_cast<const char*>(word), kPdWordLength);
  std::memcpy(copy, word, length);
  copy[length] = 0;
  const int16_t n = static_cast<int16_t>(length);
  // Each dictionary ranks only the hits it adds itself.
  const int16_t first = request->count;

  DictionarySlot* slot = open_slot(state->searchDid);
  const SpellStorage* storage = slot != nullptr ? slot->spellStorage : nullptr;
  const int records = storage != nullptr ? storage->fragmentRecords : 0;
  const int count = state->fragmentCount < records ? state->fragmentCount : records;
  for (int i = 0; i < count; ++i) {
    // A row of the fragment table takes 8 bytes: the fragment at its start and the replacement 4
    // bytes further on.
    storage->fragmentText[i] = ctx->fragmentTable + 8 * i;
    storage->replacementText[i] = ctx->fragmentTable + 8 * i + 4;
  }

  state->methodKeyCount = 0;
  state->endingLevel = 0;
  state->method = 2;
  // Rows are for words of up to 5, 6 to 11, and 12 or more letters; longer words are allowed
  // larger differences. The first column is the length difference tested in entry_passes.
  static constexpr int16_t kLimits[3][5] = {{2, 2, 2, 1, 2}, {3, 3, 2, 2, 3}, {4, 4, 2, 2, 3}};
  const int row = n < 6 ? 0 : (n <= 11 ? 1 : 2);
  for (int i = 0; i < 5; ++i) state->bruteLimits[i] = kLimits[row][i];

  // Fragments found in the word: {letters left, record}, then 0xFF 0xFF.
  int used = 0;
  if (ctx->fragmentBlockSize != 0 && n != 0 && count > 0) {
    for (int s = 0; s < n; ++s) {
      int lo = 0;
      int hi = count;
      bool moved = false;
      do {
        const int mid = (lo + hi) / 2;
        if (SLstrncmp(storage->fragmentText[mid], copy + s, storage->fragmentLengths[mid]) >= 0) {
          hi = mid;
          moved = true;
        } else {
          lo = mid;
        }
      } while (hi - lo > 1);
      for (int r = moved ? hi : count - 1; r < count; ++r) {
        // The fragments are expected in ascending order, so once a first byte exceeds the word's
        // letter no later record can match.
        if (storage->fragmentText[r][0] > copy[s]) break;
        // The bound on `used` keeps two bytes free for the closing pair; matches beyond it are
        // dropped.
        if (storage->fragmentLengths[r] > 0 &&
            SLstrncmp(storage->fragmentText[r], copy + s, storage->fragmentLengths[r]) == 0 &&
            used + 2 <= kSfPlaceBytes - 2) {
          // In a word of 6 letters, record 3 found at position 2 is stored as 4, 3.
          state->fragmentMatches[used++] = static_cast<uint8_t>(n - s);
          state->fragmentMatches[used++] = static_cast<uint8_t>(r);
        }
      }
    }
  }
  // Written even when nothing was searched or found, so that a reader does not run into matches
  // left from an earlier word.
  state->fragmentMatches[used] = 0xFF;
  state->fragmentMatches[used + 1] = 0xFF;

  PDdecode(copy, n, ctx, state, 100);
  // Hits are ranked even if PDdecode stopped at a full batch. With no new hits the last position
  // lies before `first`, and PDcorsrt returns at once.
  PDcorsrt(copy, first, static_cast<int16_t>(request->count - 1), ctx, state);
  return 0;
}

// Counts the bytes of the word by value: "noon" gives 2 for 'n' and 2 for 'o'. Case is not folded
// here, while PDdecode tests lowered entries, so a capital in `word` is counted apart from its
// small letter.
void PDanagrm(const unsigned char* word, SfState* state) {
  std::memset(state->anagramLetterCounts, 0, sizeof state->anagramLetterCounts);
  for (const unsigned char* p = word; *p != 0; ++p) ++state->anagramLetterCounts[*p];
}
