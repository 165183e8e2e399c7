#include "engine/spell/sound_alike.h"

#include <algorithm>
#include <cstring>

#include "engine/spell/close_words.h"
#include "engine/spell/correction_common.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kLongest = kSfMaxWord;
// The most beginnings whose blocks one step decodes.
constexpr int kMostBeginnings = 8;

inline unsigned char fold(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) != 0) return static_cast<unsigned char>(c + 32);
  return c;
}

inline bool vowel_letter(unsigned char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

inline bool softens_c(unsigned char c) { return c == 'e' || c == 'i' || c == 'y'; }

// Letters that may sound otherwise with the letter after them (ph, ch, ck,
// ce, th, sh, gh): at the end of a word's first letters their sound is open.
inline bool open_before_next(unsigned char c) {
  return c == 'p' || c == 'c' || c == 't' || c == 's' || c == 'g';
}

// Appends a symbol unless it repeats the last one (a doubled sound).
struct CodeWriter {
  unsigned char* out;
  int used = 0;
  void put(unsigned char s) {
    if (used > 0 && out[used - 1] == s) return;
    if (used < kSoundCodeMax) out[used++] = s;
  }
};

}  // namespace

int sound_code(const unsigned char* word, int length, bool whole, const uint32_t* attributes,
               unsigned char* code) {
  if (word == nullptr || code == nullptr || length < 0 || length > kLongest) return -1;
  unsigned char w[kLongest];
  for (int i = 0; i < length; ++i) w[i] = fold(word[i], attributes);
  int n = length;
  // A final e after a consonant is silent (fone, phone).
  if (whole && n > 3 && w[n - 1] == 'e' && !vowel_letter(w[n - 2])) --n;
  auto at = [&](int i) -> unsigned char { return i >= 0 && i < n ? w[i] : 0; };
  CodeWriter c{code};
  int i = 0;
  // Silent or merged first letters: psychology, pneumonia, knee, gnome,
  // write, rhythm, whale, xylophone.
  if (n >= 2) {
    const unsigned char a = w[0];
    const unsigned char b = w[1];
    if ((a == 'p' && (b == 's' || b == 'n')) || (a == 'k' && b == 'n') || (a == 'g' && b == 'n') ||
        (a == 'w' && b == 'r')) {
      i = 1;
    } else if ((a == 'w' || a == 'r') && b == 'h') {
      c.put(a);
      i = 2;
    }
  }
  if (i == 0 && n >= 1 && w[0] == 'x') {
    c.put('s');
    i = 1;
  }
  while (i < n) {
    const unsigned char l = w[i];
    // The last of a word's first letters, open to the letter after it.
    if (!whole && i == n - 1 && open_before_next(l)) break;
    const unsigned char next = at(i + 1);
    switch (l) {
      case 'p':
        if (next == 'h') {
          c.put('f');
          i += 2;
          continue;
        }
        c.put('p');
        break;
      case 'c':
        if (next == 'h' || next == 'k') {
          c.put('k');
          i += 2;
          continue;
        }
        c.put(softens_c(next) ? 's' : 'k');
        break;
      case 't':
        if (next == 'h') {
          c.put('0');
          i += 2;
          continue;
        }
        c.put('t');
        break;
      case 's':
        if (next == 'h') {
          c.put('x');
          i += 2;
          continue;
        }
        c.put('s');
        break;
      case 'g':
        if (next == 'h' && i > 0) {  // light, though: silent
          i += 2;
          continue;
        }
        c.put('g');
        break;
      case 'h':
        if (i == 0) c.put('h');  // silent after another letter
        break;
      case 'q':
        c.put('k');
        break;
      case 'x':
        c.put('k');
        c.put('s');
        break;
      case 'z':
        c.put('s');
        break;
      case 'y':
        c.put(i == 0 && vowel_letter(next) && next != 'y' ? 'y' : 'i');
        break;
      default:
        c.put(l);
        break;
    }
    ++i;
  }
  return c.used;
}

namespace {

// The list fields the step swaps for a list of its own.
struct ListFields {
  int16_t words;
  int16_t max;
  int16_t used;
  unsigned char* text;
  uint16_t size;
  uint16_t* offsets;
  int16_t* scores;
};

ListFields save_list(const SfState* s) {
  return {s->listWords, s->listMax, s->listUsed, s->listText, s->listSize, s->listOffsets, s->scores};
}

void load_list(SfState* s, const ListFields& f) {
  s->listWords = f.words;
  s->listMax = f.max;
  s->listUsed = f.used;
  s->listText = f.text;
  s->listSize = f.size;
  s->listOffsets = f.offsets;
  s->scores = f.scores;
}

// A listed proposal's text and length; false for a damaged slot.
bool listed_word(const SfState* s, int k, const unsigned char** text, int* length) {
  const uint16_t at = s->listOffsets[k];
  if (at >= s->listSize) return false;
  int pl = 0;
  while (at + pl < s->listSize && pl <= kLongest && s->listText[at + pl] != 0) ++pl;
  if (pl > kLongest || at + pl >= s->listSize) return false;
  *text = s->listText + at;
  *length = pl;
  return true;
}

// The step's own list: the words that sound like the word, in the order
// the blocks gave them.
class SoundList {
 public:
  void begin(SfState* s) {
    s->listWords = 0;
    s->listMax = kSlots;
    s->listUsed = 0;
    s->listText = text_;
    s->listSize = sizeof text_;
    s->listOffsets = offsets_;
    s->scores = nullptr;
  }
  // Drops what does not sound like the word and frees its room.
  void keep_sound_alikes(SfState* s, const unsigned char* code, int codeLength, const uint32_t* attributes) {
    unsigned char kept[sizeof text_];
    int16_t lengths[kSlots];
    int count = 0;
    int used = 0;
    unsigned char candidate[kSoundCodeMax];
    for (int k = 0; k < s->listWords && k < kSlots; ++k) {
      const unsigned char* p = nullptr;
      int pl = 0;
      if (!listed_word(s, k, &p, &pl)) continue;
      const int cl = sound_code(p, pl, true, attributes, candidate);
      if (cl != codeLength || std::memcmp(candidate, code, static_cast<std::size_t>(cl)) != 0) continue;
      std::memcpy(kept + used, p, static_cast<std::size_t>(pl));
      lengths[count++] = static_cast<int16_t>(pl);
      used += pl;
    }
    s->listWords = 0;
    s->listUsed = 0;
    used = 0;
    for (int k = 0; k < count; ++k) {
      SFadd1(kept + used, lengths[k], s, 1);
      used += lengths[k];
    }
  }
  bool full(const SfState* s) const { return s->listWords >= kSoundAlikeAdded; }

 private:
  static constexpr int kSlots = 20;
  unsigned char text_[kSlots * (kSfMaxWord + 1)];
  uint16_t offsets_[kSlots];
};

bool is_prefix(const unsigned char* part, int partLength, const unsigned char* code, int codeLength) {
  return partLength >= 0 && partLength <= codeLength &&
         std::memcmp(part, code, static_cast<std::size_t>(partLength)) == 0;
}

// Whether the sound `next` may begin with the letter `open` that the code of
// a word's first letters left out (p: p or f, c: k or s, t: t or th, s: s
// or sh; g may fall silent).
bool may_sound(unsigned char open, unsigned char next) {
  switch (open) {
    case 'p':
      return next == 'p' || next == 'f';
    case 'c':
      return next == 'k' || next == 's';
    case 't':
      return next == 't' || next == '0';
    case 's':
      return next == 's' || next == 'x';
    default:
      return true;
  }
}

// Letters whose sound at a word's start is the letter, whatever follows.
bool sounds_as_itself(unsigned char c) {
  switch (c) {
    case 'a': case 'b': case 'd': case 'e': case 'f': case 'i': case 'j': case 'l':
    case 'm': case 'n': case 'o': case 'u': case 'v':
      return true;
    default:
      return false;
  }
}

// Whether the first letters `key` (kl letters) may sound as the code begins.
bool sounds_like_start(const unsigned char* key, int kl, const unsigned char* code, int codeLength,
                       const uint32_t* attributes) {
  unsigned char part[kSoundCodeMax];
  const int pl = sound_code(key, kl, false, attributes, part);
  if (!is_prefix(part, pl, code, codeLength)) return false;
  const unsigned char last = fold(key[kl - 1], attributes);
  // An open last letter: the code stops before it, and the word's next
  // sound must be one it may make.
  if (kl >= 2 && open_before_next(last) && fold(key[kl - 2], attributes) != last) {
    if (pl >= codeLength) return false;
    return may_sound(last, code[pl]);
  }
  return true;
}

// Finds the words that sound like the word in the blocks of the beginnings
// that sound like its first letters and do not share its first two (those
// the passes reach). False when the decoder failed.
bool find_sound_alikes(const unsigned char* word, int16_t length, const unsigned char* code, int codeLength,
                       SfContext* ctx, SfState* state, SoundList* found) {
  BeginningScan scan(ctx, state);
  if (!scan.usable()) return true;
  // The beginnings' blocks are compared with the word over one reading of
  // its fragment matches, which the step leaves as they are.
  MatchIndexScope matches(ctx, state, word, length);
  const uint32_t* attributes = ctx->attributeTable;
  const unsigned char first = fold(word[0], attributes);
  const unsigned char second = fold(word[1], attributes);
  unsigned char lead[2];
  unsigned char key[4];
  int decoded = 0;
  for (int i = 1; scan.lead_letters(i, lead); ++i) {
    const unsigned char a = fold(lead[0], attributes);
    const unsigned char b = fold(lead[1], attributes);
    if (a == first && b == second) continue;
    // Most letters sound as themselves at a word's start, whatever follows.
    if (sounds_as_itself(a) && a != code[0]) continue;
    if (!sounds_like_start(lead, 2, code, codeLength, attributes) || !scan.open_lead(i, lead)) continue;
    while (scan.next_entry(key)) {
      if (key_length(key) < 4 || !sounds_like_start(key, 4, code, codeLength, attributes)) continue;
      state->methodKeyCount = 0;
      list_key(state, key);
      if (!decode_listed_keys(word, length, ctx, state)) return false;
      found->keep_sound_alikes(state, code, codeLength, attributes);
      if (found->full(state) || ++decoded >= kMostBeginnings) return true;
    }
  }
  return true;
}

// Whether the list holds the word (same letters, same case).
bool listed(const SfState* s, const unsigned char* w, int wl) {
  for (int k = 0; k < s->listWords; ++k) {
    const unsigned char* p = nullptr;
    int pl = 0;
    if (listed_word(s, k, &p, &pl) && pl == wl && std::memcmp(p, w, static_cast<std::size_t>(wl)) == 0)
      return true;
  }
  return false;
}

}  // namespace

int32_t sound_alike_step(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state) {
  if (length < 4 || length > kLongest || state->listText == nullptr || state->listOffsets == nullptr ||
      state->listMax < 1)
    return 10;
  unsigned char code[kSoundCodeMax];
  const int codeLength = sound_code(word, length, true, ctx->attributeTable, code);
  if (codeLength < 3) return 10;

  // The pass rows and key list the step borrows.
  const int16_t method = state->method;
  const int16_t endingLevel = state->endingLevel;
  int16_t limits[5];
  std::memcpy(limits, state->bruteLimits, sizeof limits);
  const int16_t keyCount = state->methodKeyCount;
  // Method 2 at ending level 3 adds no test of its own to the comparison;
  // the limits reach a sound written with other letters twice over.
  state->method = 2;
  state->endingLevel = 3;
  state->bruteLimits[0] = 3;  // length difference
  state->bruteLimits[1] = 3;  // edits
  state->bruteLimits[2] = 3;  // vowel edits
  state->bruteLimits[3] = 2;  // consonant edits
  state->bruteLimits[4] = 2;  // fragments

  const ListFields list = save_list(state);
  SoundList found;
  found.begin(state);
  const bool decoded = find_sound_alikes(word, length, code, codeLength, ctx, state, &found);
  const ListFields own = save_list(state);
  load_list(state, list);

  state->method = method;
  state->endingLevel = endingLevel;
  std::memcpy(state->bruteLimits, limits, sizeof limits);
  state->methodKeyCount = keyCount;
  if (!decoded) return 8;

  // The new ones, fewest edits from the word first.
  struct Hit {
    const unsigned char* text;
    int length;
    int distance;
  };
  Hit hits[kSoundAlikeAdded];
  int count = 0;
  for (int k = 0; k < own.words && count < kSoundAlikeAdded; ++k) {
    const uint16_t at = own.offsets[k];
    if (at >= own.size) continue;
    const unsigned char* p = own.text + at;
    int pl = 0;
    while (at + pl < own.size && pl <= kLongest && p[pl] != 0) ++pl;
    if (pl > kLongest || listed(state, p, pl)) continue;
    // Words within two edits are the passes' to find and rank.
    const int distance = bounded_edit_distance(p, pl, word, length, kLongest, ctx->attributeTable);
    if (distance <= 2) continue;
    hits[count++] = {p, pl, distance};
  }
  if (count == 0) return 10;
  std::stable_sort(hits, hits + count, [](const Hit& x, const Hit& y) { return x.distance < y.distance; });

  // After the first batch: the passes' own words keep their places, and
  // what the later passes find comes after these (but see below).
  if (state->listWords > state->listMax - count)
    keep_first_proposals(state, static_cast<int16_t>(std::max(1, state->listMax - count)));
  const int16_t mark = state->listWords;
  for (int k = 0; k < count; ++k) SFadd1(hits[k].text, static_cast<int16_t>(hits[k].length), state, 0);
  // When none of the passes' words lies within one edit, the first keeps
  // its place and the sound-alike words follow it (fizics: fizzes, physics,
  // fizz's ...): a word that sounds as typed is likelier than the passes'
  // two-edit guesses after the first.
  if (mark > 1 && !has_close_proposal(word, length, state, ctx->attributeTable, 1)) {
    std::rotate(state->listOffsets + 1, state->listOffsets + mark, state->listOffsets + state->listWords);
    if (state->scores != nullptr && state->listWords <= 20)
      std::rotate(state->scores + 1, state->scores + mark, state->scores + state->listWords);
  }
  return 10;
}

}  // namespace lingu::LINGU_INSTANCE_NS
