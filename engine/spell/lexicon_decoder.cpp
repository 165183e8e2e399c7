// Main-lexicon blocks. A block is a bit stream of codes, most significant bit
// first; each code expands (through pair codes) to bytes of front-coded
// entries: a header byte (letters dropped from the previous entry, capital
// flags), the letters, a mark byte and the low byte of the attribute number.
// Every value read from the lexicon is checked before it is used: a damaged
// block answers as a block that cannot be read.
#include "engine/spell/lexicon_decoder.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/spell/accept_word.h"
#include "engine/spell/brute_compare.h"
#include "engine/spell/code_texts.h"
#include "engine/spell/edit_cost_ranking.h"
#include "engine/support/byte_order.h"
#include "engine/spell/clitics.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "engine/spell/word_search.h"

// What a verification needs to know of one block's anchors, worked out once
// for a lexicon whose blocks are held in memory: the anchors the skip
// directory leads to, in order, with their first letters as the decoder
// compares them. The walk then finds the anchor where it stops jumping by a
// binary search instead of jumping from anchor to anchor.
struct SfAnchorFact {
  // From the top byte down: the first five letters (lower case where the
  // header has capitals, 0 past the end), then a spare byte, the number of
  // letters (at most 64) and 1 when the header carries capitals.
  uint64_t packed;
};
// A place inside a large anchor group where a verification may go on
// reading: an entry whose header follows an entry without capitals (so the
// entry keeps no capital map), or the group's end. `packed` holds the
// entry's first eight letters (0 past its end); every entry up to the next
// step shares its first `shared` letters (at most 8) with it.
struct SfGroupStep {
  uint64_t packed;
  uint16_t codeIndex;   // the code whose text holds the header (1-based)
  uint8_t skip;         // the header's place in that text
  uint8_t prevLength;   // the letters the entry before left
  uint8_t shared;
  uint8_t length;       // letters, at most 64
  uint8_t end;          // 1: the group's end (the next anchor, or 2: the block's end)
  uint8_t spare;
};
namespace {

// Masks with the top n bits of a 32-bit word set (n = 0 to 32), and with the
// low n bits of a 16-bit word set (n = 0 to 16). Computed as numbers, so they
// are right whatever the byte order of the machine.
constexpr auto make_top_masks() {
  struct Table {
    uint32_t v[33];
  } t{};
  for (int n = 0; n <= 32; ++n) t.v[n] = n == 0 ? 0u : ~uint32_t{0} << (32 - n);
  return t;
}
constexpr auto make_low_masks() {
  struct Table {
    uint16_t v[17];
  } t{};
  for (int n = 0; n <= 16; ++n) t.v[n] = static_cast<uint16_t>((uint32_t{1} << n) - 1);
  return t;
}
constexpr auto SFU4MASK = make_top_masks();
constexpr auto SFU2MASK = make_low_masks();

constexpr int kPendingHalves = 20;   // pair halves waiting on the expansion stack
using lingu::LINGU_INSTANCE_NS::kCodeTextMax;
constexpr int kExpansionSteps = 512; // halves visited for one code

constexpr int kEnd = -1;      // the block's stream has ended
constexpr int kDamaged = -2;  // the block breaks the format

// Keeps the capitals of the first `kept` positions of a capital map.
void keep_prefix(uint32_t map[2], int kept) {
  if (kept >= 64) return;
  if (kept >= 32) {
    map[1] &= SFU4MASK.v[kept - 32];
  } else {
    map[0] &= SFU4MASK.v[kept < 0 ? 0 : kept];
    map[1] = 0;
  }
}

// Expands `code` into `out` (kCodeTextMax bytes). Answers its length, or
// kDamaged for a code outside the tables, a text outside the code text, a
// stack or text that would overflow, or a cycle of pair codes.
int expand_code(const SfContext* ctx, unsigned code, unsigned char* out) {
  uint16_t pending[kPendingHalves];
  int top = 0;
  int length = 0;
  unsigned codeCount = 1u << ctx->codeWidth;
  unsigned c = code;
  for (int step = 0; step < kExpansionSteps; ++step) {
    if (c == 0 || c >= codeCount) return kDamaged;
    if (2 * c + 1 >= ctx->codeTableSize || c >= ctx->codeLengthsSize) return kDamaged;
    const unsigned char* entry = ctx->codeTable + 2 * c;
    if (c <= static_cast<unsigned>(ctx->literalLimit)) {
      // A literal: its offset into the code text is little-endian.
      unsigned offset = lingu::read_le16(entry);
      unsigned n = ctx->codeLengths[c];
      if (!lingu::range_fits(ctx->codeTextSize, offset, n)) return kDamaged;
      if (length + static_cast<int>(n) > kCodeTextMax) return kDamaged;
      if (n > 0) std::memcpy(out + length, ctx->codeText + offset, n);
      length += static_cast<int>(n);
      if (top == 0) return length;
      c = pending[--top];
    } else {
      unsigned firstHalf = entry[1] * 16u + entry[0] / 16u;
      unsigned secondHalf = (entry[0] % 16u) * 256u + ctx->codeLengths[c];
      if (top == kPendingHalves) return kDamaged;
      pending[top++] = static_cast<uint16_t>(secondHalf);
      c = firstHalf;
    }
  }
  return kDamaged;
}


// The bytes of one block's text, code by code.
struct Reader {
  const SfContext* ctx;
  const unsigned char* block;
  const unsigned char* p;    // the next byte of the current code's text
  const unsigned char* e;    // the end of the current code's text
  const unsigned char* text; // the beginning of the current code's text
  uint32_t bitPos;           // where the next code begins (a multiple of the width)
  uint32_t endBit;           // bits before the end mark's end: (endMark + 1) * 8, 0 below 0
  uint32_t quickBits;        // codes beginning below this bit lie before the end mark,
                             // with four bytes of the block from the code's first byte on
  uint32_t quadBits;         // codes beginning below this bit have four bytes in the block
  unsigned width;
  unsigned mask;
  // The texts of codes below cacheCount (0 without a cache), each expanded
  // the first time it is read.
  const SfExpandedCodes* cache;
  uint32_t cacheCount;
  const unsigned char* const* cacheTexts;
  const uint16_t* cacheLengths;
  unsigned char* own;  // kCodeTextMax bytes where a code is expanded without the cache
};

inline __attribute__((always_inline)) void set_end_mark(Reader& r, int endMark) {
  r.endBit = endMark < 0 ? 0 : (static_cast<uint32_t>(endMark) + 1) * 8;
  const uint32_t last = r.endBit >= r.width ? r.endBit - r.width + 1 : 0;
  r.quickBits = last < r.quadBits ? last : r.quadBits;
}

inline __attribute__((always_inline)) void start_reader(Reader& r, const SfContext* ctx,
                                                        const unsigned char* block, int endMark,
                                                        unsigned char* own) {
  r.ctx = ctx;
  r.block = block;
  r.own = own;
  r.p = r.e = r.text = own;
  r.bitPos = 0;
  r.width = static_cast<unsigned>(ctx->codeWidth);
  r.mask = SFU2MASK.v[r.width];
  const SfExpandedCodes* cache = ctx->expandedCodes;
  r.cache = cache;
  r.cacheCount = cache != nullptr ? cache->count : 0;
  r.cacheTexts = cache != nullptr ? cache->texts : nullptr;
  r.cacheLengths = cache != nullptr ? cache->lengths : nullptr;
  const uint32_t blockSize = ctx->blockSize;
  r.quadBits = blockSize >= 4 ? (blockSize - 3) * 8 : 0;
  set_end_mark(r, endMark);
}

// Four bytes of a block as a big-endian number, in one load.
inline __attribute__((always_inline)) uint32_t load_be32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// Reads the code at the reader's bit position and makes its text the
// current one.
inline __attribute__((always_inline)) int load_code(Reader& r) {
  const unsigned width = r.width;
  unsigned code;
  if (r.bitPos < r.quickBits) [[likely]] {
    const uint32_t value = load_be32(r.block + (r.bitPos >> 3));
    code = (value >> (32 - (r.bitPos & 7) - width)) & r.mask;
  } else {
    if (r.bitPos + width > r.endBit) return kEnd;
    const uint32_t byte = r.bitPos >> 3;
    const unsigned bits = (r.bitPos & 7) + width;  // 9 to 19 bits from `byte` on
    // A code of 9 or more bits always spans two bytes before the end mark.
    uint32_t value = (uint32_t{r.block[byte]} << 16) | (uint32_t{r.block[byte + 1]} << 8);
    if (bits > 16) value |= r.block[byte + 2];
    code = (value >> (24 - bits)) & r.mask;
  }
  r.bitPos += width;
  if (code == 0) return kEnd;
  int length;
  if (code < r.cacheCount) [[likely]] {
    const unsigned char* text = r.cacheTexts[code];
    if (text != nullptr) [[likely]] {
      length = r.cacheLengths[code];
    } else {
      text = lingu::LINGU_INSTANCE_NS::code_text_on_first_need(r.cache, code, r.own, &length);
    }
    if (length == kSfDamagedCode) return kDamaged;
    r.p = text;
  } else {
    length = expand_code(r.ctx, code, r.own);
    if (length < 0) return kDamaged;
    r.p = r.own;
  }
  r.text = r.p;
  r.e = r.p + length;
  return 0;
}

// next_byte once the current text is used up: loads codes until one has text.
inline __attribute__((always_inline)) int next_byte_loading(Reader& r) {
  for (;;) {
    int status = load_code(r);
    if (status != 0) return status;
    if (r.p < r.e) return *r.p++;
  }
}

inline __attribute__((always_inline)) int next_byte(Reader& r) {
  if (r.p < r.e) [[likely]] return *r.p++;
  return next_byte_loading(r);
}

// Reads the two bytes that close an entry (the mark byte and the low byte of
// the attribute number): 0, or kEnd or kDamaged.
inline __attribute__((always_inline)) int read_tail(Reader& r, int* mark, int* low) {
  if (r.e - r.p >= 2) [[likely]] {
    *mark = r.p[0];
    *low = r.p[1];
    r.p += 2;
    return 0;
  }
  int m = next_byte(r);
  if (m < 0) return m;
  int l = next_byte(r);
  if (l < 0) return l;
  *mark = m;
  *low = l;
  return 0;
}

// Moves the reader to the code with the 1-based index `index` and skips
// `skip` bytes of its text. The target may not lie before the code being read
// (the codes read so far number bitPos / width).
inline __attribute__((always_inline)) bool jump_to(Reader& r, int index, int skip) {
  if (index < 1 || static_cast<uint32_t>(index) * r.width < r.bitPos) return false;
  r.bitPos = static_cast<uint32_t>(index - 1) * r.width;
  r.p = r.e = r.own;
  if (load_code(r) != 0) return false;
  if (skip > r.e - r.p) return false;
  r.p += skip;
  return true;
}

int compare4(const unsigned char* a, const unsigned char* b) {
  for (int k = 0; k < 4; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

bool slots_ready(const SfState* st) {
  return st->slotCaseCodes != nullptr && st->slotCapitalMaps != nullptr &&
         st->slotUsage != nullptr && st->slotEntryNumbers != nullptr &&
         st->slotFlags != nullptr && st->slotClasses != nullptr &&
         st->slotExtras != nullptr && st->slotMarks != nullptr;
}

// Dialect and usage test of an entry; `usage` receives the entry's usage bits.
bool usage_admits(uint8_t language, const unsigned char* rec, int16_t dialect, uint8_t* usage) {
  unsigned u = 0;
  if (language == 16) {
    unsigned kind = (rec[6] >> 3) & 7;
    unsigned variant = (rec[0] >> 3) & 31;
    unsigned spelling = (variant != 1 ? 64u : 0u) + (variant != 2 ? 32u : 0u);
    switch (kind) {
      case 1: u = 128; break;
      case 2: u = spelling; break;
      case 3: u = 144 + spelling; break;
      case 4: u = 16; break;
      default: u = 0; break;
    }
    *usage = static_cast<uint8_t>(u);
    if ((u & static_cast<unsigned>(dialect)) == 0) return false;
    unsigned low = 0;
    switch (rec[2] & 31) {
      case 2: case 6: case 9: low = 8; break;
      case 12: low = 4; break;
      case 13: low = 2; break;
      case 19: low = 1; break;
      default: break;
    }
    if (low != 0) {
      u += low;
      *usage = static_cast<uint8_t>(u);
      if ((u & 15 & static_cast<unsigned>(dialect)) == 0) return false;
    }
    return true;
  }
  unsigned variants = static_cast<unsigned>(rec[0] & 0x1E) << 3;
  if (language == 6) {
    *usage = 0;
    if ((variants & static_cast<unsigned>(dialect)) == 0) return false;
    switch ((rec[6] >> 3) & 15) {
      case 3: u = 48; break;
      case 14: u = 16; break;
      case 15: u = 32; break;
      default: return true;
    }
    *usage = static_cast<uint8_t>(u);
    return (u & static_cast<unsigned>(dialect)) != 0;
  }
  *usage = static_cast<uint8_t>(variants);
  return (variants & static_cast<unsigned>(dialect)) != 0;
}

// The candidate comparisons of the correction passes: the short-word test
// for method 8, the brute-force comparison under the pass's limits for the
// others (rows 2, 3, 4, 5 and 6 of the pass table).
bool compare_candidate(SfContext* ctx, SfState* st, const unsigned char* entry, int16_t length,
                       const unsigned char* word, int16_t wordLength) {
  if (st->method == 8) return SFcorbr8(ctx, st, entry, length, word, wordLength) == 1;
  return SFcorbru(ctx, st, entry, length, word, wordLength, st->bruteLimits[1],
                  st->bruteLimits[2], st->bruteLimits[3], st->bruteLimits[4],
                  st->bruteLimits[0]) == 1;
}

enum class Outcome { kNextBlock, kFinish, kBack3, kBack2, kDamaged };

thread_local const lingu::LINGU_INSTANCE_NS::VariantRange* t_variantRange = nullptr;

inline bool letter_allowed(const uint64_t allowed[4], unsigned char letter) {
  return ((allowed[letter >> 6] >> (letter & 63)) & 1) != 0;
}

// Whether `entry` (`length` letters) can be one the range takes, judged by
// its letters before `limit` (all of them when `limit` is negative).
bool fits_range(const lingu::LINGU_INSTANCE_NS::VariantRange& range, const unsigned char* entry,
                int length, int limit) {
  int n = length < range.length ? length : range.length;
  if (limit >= 0 && limit < n) n = limit;
  for (int k = 0; k < n; ++k)
    if (!letter_allowed(range.allowed[k], entry[k])) return false;
  return true;
}

// One decoding call.
struct Decoder {
  SfContext* ctx;
  SfState* st;
  const unsigned char* word;
  int16_t length;
  bool verify;
  bool correction;
  bool keyOrdered;
  bool window;
  int minLength;
  int maxLength;
  bool jumps;         // the skip directory may be used
  bool directory;     // blocks carry a skip directory
  bool searchPhase;
  bool taken;
  int answer;
  // What the entries the request can take look like, when known.
  const lingu::LINGU_INSTANCE_NS::VariantRange* range;
};

// The key step of key-ordered requests: 0 go on, 1 pass the entry over,
// 2 answer 10.
int key_step(Decoder& d, const unsigned char* entry4, int length, int kept, int block) {
  SfState* st = d.st;
  unsigned char* cursor = st->lastKey;
  if (cursor == nullptr) return 0;
  const unsigned char* listEnd = nullptr;
  const unsigned char* own = &st->methodKeys[0][0];
  if (cursor >= own && cursor < own + sizeof st->methodKeys) listEnd = own + sizeof st->methodKeys - 4;
  if (length >= 4 && cursor[0] != 0 && compare4(entry4, cursor) < 0) return 1;
  if (kept >= 4) return 0;
  while (cursor[0] != 0 && cursor != listEnd && compare4(cursor, entry4) < 0) cursor += 4;
  if (cursor == listEnd) cursor[0] = 0;
  if (cursor[0] == 0) {
    cursor[0] = 255;
    st->lastKey = cursor;
    return 2;
  }
  const SfContext* ctx = d.ctx;
  if (block < ctx->blockCount - 2 && ctx->blockKeys != nullptr &&
      compare4(cursor, ctx->blockKeys + 4 * (block + 2)) > 0) {
    st->lastKey = cursor;
    return 2;
  }
  st->lastKey = cursor;
  return 0;
}

// The correction filter of a decoded entry.
bool correction_admits(Decoder& d, unsigned char* entry, int length, uint8_t caseCode) {
  SfState* st = d.st;
  if (caseCode == 2 && st->wordCaseClass == 0) return false;
  if (st->lastKey != nullptr) {
    for (int k = 1; k < 4; ++k) {
      unsigned char key = st->lastKey[k];
      if (key == ' ') continue;
      if (k >= length || entry[k] != key) return false;
    }
  }
  st->candidateLength = static_cast<int16_t>(length);
  st->wordLength = d.length;
  const unsigned char* w = d.word;
  int wl = d.length;
  auto same_from_end = [&](int back) {
    return length >= back && wl >= back && entry[length - back] == w[wl - back];
  };
  switch (st->method) {
    case 2:
      if (st->endingLevel == 0 && !same_from_end(1)) return false;
      break;
    case 7: {
      bool lastThree = wl >= 7 && same_from_end(1) && same_from_end(2) && same_from_end(3);
      if (!lastThree && st->endingLevel < 2) {
        if (!same_from_end(1)) return false;
        if (st->endingLevel == 0 && !same_from_end(2)) return false;
      }
      break;
    }
    default:
      break;
  }
  return compare_candidate(d.ctx, st, entry, static_cast<int16_t>(length), w, d.length);
}

// Handles a complete entry. Answers false when the call ends (d.answer set)
// or the block is damaged (d.answer 11).
enum class EntryResult { kGoOn, kFinish, kDamaged };

EntryResult take_entry(Decoder& d, unsigned char* entry, int length, int kept, int sign,
                       unsigned mark, unsigned attribute, const uint32_t map[2], int block) {
  SfContext* ctx = d.ctx;
  SfState* st = d.st;
  if (d.verify && sign != 0) return EntryResult::kGoOn;
  if (d.keyOrdered && !d.verify) {
    unsigned char entry4[4];
    for (int k = 0; k < 4; ++k) entry4[k] = k < length ? entry[k] : ' ';
    int step = key_step(d, entry4, length, kept, block);
    if (step == 1) return EntryResult::kGoOn;
    if (step == 2) {
      d.answer = 10;
      return EntryResult::kFinish;
    }
  }
  if (d.range != nullptr && (length != d.range->length || !fits_range(*d.range, entry, length, -1)))
    return EntryResult::kGoOn;
  if (d.window && (length < d.minLength || length > d.maxLength)) return EntryResult::kGoOn;
  if (attribute < 1 || ctx->attributeRecords == nullptr ||
      attribute * 7u > ctx->attributeRecordsSize)
    return EntryResult::kDamaged;
  const unsigned char* rec = ctx->attributeRecords + (attribute - 1) * 7u;
  uint8_t caseCode = static_cast<uint8_t>(rec[2] >> 5);
  uint8_t usage = 0;
  if (!usage_admits(ctx->language, rec, st->dialectBits, &usage)) return EntryResult::kGoOn;
  if (d.verify) {
    int slot = st->slotCount < 5 ? st->slotCount : 5;
    if (slot < 0) slot = 0;
    st->slotCaseCodes[slot] = caseCode;
    st->slotCapitalMaps[slot][0] = map[0];
    st->slotCapitalMaps[slot][1] = map[1];
    st->slotUsage[slot] = usage;
    st->slotEntryNumbers[slot] = static_cast<uint16_t>(attribute);
    SFdecbit(static_cast<uint8_t>(mark), ctx->language, static_cast<int16_t>(slot), rec, ctx, st);
    if (st->slotCount < 0) st->slotCount = 0;
    if (st->slotCount < kSfSlots) ++st->slotCount;
    d.taken = true;
    return EntryResult::kGoOn;
  }
  if ((rec[2] & 31) == 18 || (rec[4] & 0x80) != 0 ||
      (ctx->language == 6 && (rec[5] & 1) != 0 && caseCode == 0) ||
      ((rec[0] & 7) & st->dialectBits) != 0 || (rec[1] & 1) != 0)
    return EntryResult::kGoOn;
  if (st->requestCode == 5 &&
      SLwldcmp(entry, static_cast<int16_t>(length), d.word, d.length) == 0)
    return EntryResult::kGoOn;
  if (st->requestCode == 6 &&
      SFanachk(entry, static_cast<int16_t>(length), st->anagramLetterCounts) == 0)
    return EntryResult::kGoOn;
  if (d.correction && !correction_admits(d, entry, length, caseCode)) return EntryResult::kGoOn;
  unsigned char* candidate = st->work->candidateBuffer;
  std::memcpy(candidate, entry, static_cast<std::size_t>(length));
  candidate[length] = 0;
  st->slotUsage[0] = usage;
  SFdecbit(static_cast<uint8_t>(mark), ctx->language, 0, rec, ctx, st);
  st->slotEntryNumbers[0] = static_cast<uint16_t>(attribute);
  int32_t added = SFchkwrd(ctx, st, candidate, static_cast<int16_t>(length), caseCode, map);
  if (added == 8) {
    d.answer = 11;
    return EntryResult::kFinish;
  }
  if (added == 10) {
    st->slotCaseCodes[0] = caseCode;
    st->slotCapitalMaps[0][0] = map[0];
    st->slotCapitalMaps[0][1] = map[1];
    st->slotCount = 1;
    d.taken = true;
    if (st->listWords >= st->listMax || st->listUsed + length >= st->listSize) {
      // A correction pass of a language ranked by edit cost keeps the
      // list's cheapest proposals and goes on.
      if (st->roomWord != nullptr && lingu::LINGU_INSTANCE_NS::make_room_by_edit_cost(ctx, st) &&
          st->listUsed + length < st->listSize)
        return EntryResult::kGoOn;
      d.answer = 10;
      return EntryResult::kFinish;
    }
  }
  return EntryResult::kGoOn;
}

constexpr int kStopped = 1;  // read_letters stopped at the asked position

// Reads letters into buf from *pos on, up to the byte that ends them (0), or
// until *pos reaches stopAt (kStopped). kEnd or kDamaged otherwise. Without
// `buf` the letters are only counted, with the same checks and stops.
template <bool kStore>
inline __attribute__((always_inline)) int letters(Reader& r, unsigned char* buf, int* pos,
                                                  int capacity, const uint32_t* attributes,
                                                  uint32_t map[2], int stopAt) {
  int at = *pos;
  // Letters are taken up to the stop, or one past the capacity (a fault).
  const int maxAt = stopAt > at && stopAt <= capacity ? stopAt : capacity + 1;
  for (;;) {
    if (at == stopAt) {
      *pos = at;
      return kStopped;
    }
    if (r.p >= r.e) {
      int status = load_code(r);
      if (status != 0) return status;
      continue;
    }
    const unsigned char* p = r.p;
    // Counting alone may pass the capacity within a text: the fault is the same.
    const unsigned char* const lim =
        (!kStore && maxAt > capacity) || maxAt - at >= r.e - p ? r.e : p + (maxAt - at);
    if (!kStore || attributes == nullptr) {
      const unsigned char* q = p;
      while (q < lim && *q >= 8) {
        // The letter one past the capacity still fits the buffer (capacity + 1 bytes).
        if constexpr (kStore) buf[at + (q - p)] = *q;
        ++q;
      }
      at += static_cast<int>(q - p);
      p = q;
      if (at > capacity) return kDamaged;
    } else {
      while (p < lim && *p >= 8) {
        if (at >= capacity) return kDamaged;
        unsigned b = *p++;
        if ((attributes[b] & 0x40000000u) != 0) {
          b = (b + 32) & 0xFF;
          lingu::map_set(map, at);
        }
        buf[at++] = static_cast<unsigned char>(b);
      }
    }
    if (p < r.e && *p < 8) {
      r.p = p + 1;  // the byte that ends the letters
      *pos = at;
      return 0;
    }
    r.p = p;
  }
}

inline __attribute__((always_inline)) int read_letters(Reader& r, unsigned char* buf, int* pos,
                                                       int capacity, const uint32_t* attributes,
                                                       uint32_t map[2], int stopAt) {
  return letters<true>(r, buf, pos, capacity, attributes, map, stopAt);
}

// Jumps from an anchor to the next one by the directory entry at *dirPos:
// kFinish when the reader stands at the next anchor's header, kNextBlock
// when no anchor follows, kDamaged for an entry that breaks the block.
inline __attribute__((always_inline)) Outcome jump_from_anchor(Reader& r, const unsigned char* blk,
                                                               int* dirPos, int* prevLength) {
  const int at = *dirPos;
  if (at < 2) return Outcome::kDamaged;
  int skip = blk[at];
  int index = ((blk[at - 2] & 3) << 8) | blk[at - 1];
  int stored = blk[at - 2] >> 2;
  if (skip == 0 || index == 0) return Outcome::kNextBlock;
  *dirPos = at - 3;
  set_end_mark(r, *dirPos);
  if (!jump_to(r, index, skip - 1)) return Outcome::kDamaged;
  *prevLength = stored;
  return Outcome::kFinish;
}

// The letters kept at most from the previous entry and read for an entry.
int letter_capacity(const SfState* st) {
  int capacity = st->work->bufferSize - 1;
  return capacity > kSfMaxWord ? kSfMaxWord : capacity;
}

constexpr uint64_t kFactLetters = ~uint64_t{0} << 24;  // the letters of a packed fact
inline int fact_length(const SfAnchorFact& f) { return static_cast<int>((f.packed >> 8) & 0xFF); }
inline bool fact_capitals(const SfAnchorFact& f) { return (f.packed & 1) != 0; }

// The first five letters of `text` packed as a fact packs them. Letters are
// 8 and above, so a text that ends sorts below every longer one.
inline uint64_t pack_letters(const unsigned char* text, int length) {
  uint64_t v = 0;
  for (int k = 0; k < 5; ++k) v |= uint64_t{k < length ? text[k] : 0u} << (56 - 8 * k);
  return v;
}

// The first `most` (at most 8) of the `length` letters at the start of a
// buffer that holds eight bytes or more, packed as pack_letters and
// pack_eight pack them (0 past the end): one load instead of a loop.
inline uint64_t pack_from_buffer(const unsigned char* buf, int length, int most) {
  const int n = length < most ? length : most;
  if (n <= 0) return 0;
  uint64_t v;
  std::memcpy(&v, buf, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v & (~uint64_t{0} << (64 - 8 * n));
}

// Letters the word shares with anchor `f` (of its first five).
inline int fact_agree(const SfAnchorFact& f, uint64_t wordKey, int wordLength) {
  const uint64_t x = (f.packed ^ wordKey) & kFactLetters;
  int a = x == 0 ? 5 : std::countl_zero(x) / 8;
  const int length = fact_length(f);
  if (a > length) a = length;
  if (a > wordLength) a = wordLength;
  return a;
}

// a's first five letters do not sort above b's.
bool facts_ordered(const SfAnchorFact& a, const SfAnchorFact& b) {
  return (a.packed & kFactLetters) <= (b.packed & kFactLetters);
}

// Where an entry lies, read just after its header byte: the code whose text
// holds the header, the header's place in that text and the letters the
// entry before left (which with the same bytes make the same entry). 0 when
// it does not fit the key's fields.
// Where the reader stood just after an entry's header byte, as anchor_key
// needs it: kept cheaply while a block is walked, the key made only when a
// jump asks for it.
struct HeaderPlace {
  uint32_t bitPos;
  std::ptrdiff_t skip;
  int prevLength;
};

inline HeaderPlace header_place(const Reader& r, int prevLength) {
  return HeaderPlace{r.bitPos, r.p - 1 - r.text, prevLength};
}

inline uint32_t anchor_key(const HeaderPlace& at, unsigned width) {
  const uint32_t codeIndex = at.bitPos / width;
  if (codeIndex > 0xFFFF || at.skip < 0 || at.skip > 0xFF || at.prevLength < 0 || at.prevLength > 63)
    return 0;
  return 0x80000000u | (static_cast<uint32_t>(at.prevLength) << 24) |
         (static_cast<uint32_t>(at.skip) << 16) | codeIndex;
}

inline uint32_t anchor_key(const Reader& r, int prevLength) {
  return anchor_key(header_place(r, prevLength), r.width);
}

// Works out the facts of one block, appending them to `out` and each
// anchor's key (anchor_key) to `keys`. False (nothing kept) unless the
// anchors the directory leads to can all be read in full, stand in order and
// end with the directory's end entry. A verification that walks to an anchor
// uses the facts from there on only when the anchor is the one the directory
// leads to (its key is the same).
bool block_facts(const SfContext* ctx, const unsigned char* blk, std::vector<SfAnchorFact>& out,
                 std::vector<uint32_t>& keys) {
  const int size = ctx->blockSize;
  const int limit = blk[size - 1];
  if (limit < 1) return false;
  // Anchors keep fewer than `limit` letters of the anchor before.
  const int storedLetters = limit - 1 > 5 ? limit - 1 : 5;
  unsigned char buf[kSfMaxWord + 1] = {};
  unsigned char own[kCodeTextMax];
  const std::size_t base = out.size();

  // The anchors as jumps reach them.
  Reader r;
  int dirPos = size - 2;
  start_reader(r, ctx, blk, dirPos, own);
  int prevLength = 0;
  for (;;) {
    const int header = next_byte(r);
    if (header < 0) return false;
    const int drop = header & 63;
    if (drop > prevLength) return false;
    const int kept = prevLength - drop;
    if (kept >= limit) return false;
    const uint32_t key = anchor_key(r, prevLength);
    if (key == 0) return false;
    const uint32_t* attributes = (header & 0x40) != 0 ? ctx->attributeTable : nullptr;
    uint32_t map[2] = {0, 0};
    // Only the letters a fact packs and the next anchor keeps are stored;
    // the rest are counted, with the same checks.
    int pos = kept;
    int status = read_letters(r, buf, &pos, kSfMaxWord, attributes, map, storedLetters);
    if (status == kStopped) status = letters<false>(r, nullptr, &pos, kSfMaxWord, nullptr, nullptr, -1);
    if (status != 0) return false;
    SfAnchorFact f{pack_from_buffer(buf, pos, 5) | (static_cast<uint64_t>(pos) << 8) |
                   ((header & 0x40) != 0 ? 1u : 0u)};
    if (out.size() > base && !facts_ordered(out.back(), f)) return false;
    out.push_back(f);
    keys.push_back(key);
    const Outcome o = jump_from_anchor(r, blk, &dirPos, &prevLength);
    if (o == Outcome::kNextBlock) break;
    if (o != Outcome::kFinish) return false;
  }

  return true;
}

// Steps inside an anchor group: one at least every kStepSpacing entries, in
// groups of at least kLargeGroupCodes codes (smaller ones are walked as they
// stand).
constexpr int kStepSpacing = 3;
constexpr uint32_t kLargeGroupCodes = 48;

// The first eight letters of `text` packed as a step packs them.
inline uint64_t pack_eight(const unsigned char* text, int length) {
  uint64_t v = 0;
  for (int k = 0; k < 8 && k < length; ++k) v |= uint64_t{text[k]} << (56 - 8 * k);
  return v;
}

// a's letters against b's, as a verification orders entries (a text that
// ends sorts below every longer one).
int compare_letters(const unsigned char* a, int aLength, const unsigned char* b, int bLength) {
  const int n = aLength < bLength ? aLength : bLength;
  for (int k = 0; k < n; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

// Works out the steps of anchor group `group` of block `blk` (its anchor's
// fact and key), reading the group from its anchor to the next anchor or the
// block's end as a verification that does not jump reads it; the last step
// in `out` is the group's end. False (nothing kept) unless the anchor is the
// one its fact describes, every entry reads cleanly and the entries stand in
// order.
bool group_steps(const SfContext* ctx, const unsigned char* blk, int group, const SfAnchorFact& fact,
                 uint32_t key, std::vector<SfGroupStep>& out) {
  const int size = ctx->blockSize;
  const int limit = blk[size - 1];
  // The letters an anchor keeps (fewer than `limit`) are taken from its fact.
  if (limit < 1 || limit > 6 || (key & 0x80000000u) == 0) return false;
  int dirPos = size - 2 - 3 * group;
  if (dirPos < 2) return false;
  Reader r;
  unsigned char own[kCodeTextMax];
  start_reader(r, ctx, blk, dirPos, own);
  if (!jump_to(r, static_cast<int>(key & 0xFFFF), static_cast<int>((key >> 16) & 0xFF))) return false;
  int prevLength = static_cast<int>((key >> 24) & 63);

  unsigned char buf[kSfMaxWord + 1] = {};
  unsigned char last[kSfMaxWord + 1];
  uint32_t map[2] = {0, 0};
  int header = next_byte(r);
  if (header < 0 || (header & 63) > prevLength) return false;
  int kept = prevLength - (header & 63);
  if (kept >= limit) return false;
  for (int k = 0; k < kept; ++k) buf[k] = static_cast<unsigned char>(fact.packed >> (56 - 8 * k));
  int length = kept;
  if (read_letters(r, buf, &length, kSfMaxWord,
                   (header & 0x40) != 0 ? ctx->attributeTable : nullptr, map, -1) != 0)
    return false;
  if ((pack_from_buffer(buf, length, 5) | (static_cast<uint64_t>(length) << 8) |
       ((header & 0x40) != 0 ? 1u : 0u)) != fact.packed)
    return false;
  dirPos -= 3;
  set_end_mark(r, dirPos);
  int markByte, low;
  if (read_tail(r, &markByte, &low) != 0) return false;

  struct Seen {
    SfGroupStep step;
    int kept;
    bool landable;
  };
  std::vector<Seen> seen;
  bool prevCapitals = (header & 0x40) != 0;
  int lastLength = length;
  std::memcpy(last, buf, static_cast<std::size_t>(length));
  prevLength = length < 63 ? length : 63;
  SfGroupStep end{};
  for (;;) {
    header = next_byte(r);
    if (header == kEnd) {
      end.end = 2;
      break;
    }
    if (header < 0 || (header & 63) > prevLength) return false;
    const HeaderPlace place = header_place(r, prevLength);
    if (anchor_key(place, r.width) == 0) return false;
    kept = prevLength - (header & 63);
    SfGroupStep step{0, static_cast<uint16_t>(place.bitPos / r.width), static_cast<uint8_t>(place.skip),
                     static_cast<uint8_t>(prevLength), 0, 0, 0, 0};
    if (kept < limit) {
      end = step;
      end.end = prevCapitals ? 3 : 1;
      break;
    }
    length = kept;
    if (read_letters(r, buf, &length, kSfMaxWord,
                     (header & 0x40) != 0 ? ctx->attributeTable : nullptr, map, -1) != 0)
      return false;
    // The first `kept` letters are the entry before's, in both buffers.
    if (compare_letters(last + kept, lastLength - kept, buf + kept, length - kept) > 0) return false;
    if (read_tail(r, &markByte, &low) != 0) return false;
    step.packed = pack_from_buffer(buf, length, 8);
    step.length = static_cast<uint8_t>(length);
    seen.push_back(Seen{step, kept, !prevCapitals});
    prevLength = length < 63 ? length : 63;
    prevCapitals = (header & 0x40) != 0;
    std::memcpy(last + kept, buf + kept, static_cast<std::size_t>(length - kept));
    lastLength = length;
  }
  if (seen.size() < 2 * static_cast<std::size_t>(kStepSpacing)) return false;

  // Steps where an entry keeps no capital map, kStepSpacing entries apart at
  // least; each with the letters every entry up to the next step shares.
  int lastStep = -kStepSpacing;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (static_cast<int>(i) - lastStep < kStepSpacing || !seen[i].landable) continue;
    if (!out.empty()) {
      int shared = 8;
      for (int j = lastStep + 1; j < static_cast<int>(i); ++j)
        if (seen[static_cast<std::size_t>(j)].kept < shared) shared = seen[static_cast<std::size_t>(j)].kept;
      out.back().shared = static_cast<uint8_t>(shared);
    }
    out.push_back(seen[i].step);
    lastStep = static_cast<int>(i);
  }
  if (out.empty()) return false;
  int shared = 8;
  for (std::size_t j = static_cast<std::size_t>(lastStep) + 1; j < seen.size(); ++j)
    if (seen[j].kept < shared) shared = seen[j].kept;
  out.back().shared = static_cast<uint8_t>(shared);
  out.push_back(end);
  return true;
}

}  // namespace

// The anchor facts of a lexicon's blocks, each block's worked out the first
// time a verification reads it (working out every block at open cost more
// than checking a whole document). A lexicon's context serves one thread at a
// time, so the facts are filled in as it reads, without a lock.
struct SfBlockAnchors {
  // What the facts are worked out from: they serve only a context that
  // reads the same blocks through the same codes and letter attributes.
  const unsigned char* blockData;
  const unsigned char* codeTable;
  const uint32_t* attributeTable;
  int16_t blockCount;
  uint16_t blockSize;
  // Walks into a large group before its steps are worked out.
  uint8_t walksBeforeSteps;
  // blockCount entries each: block b's count[b] facts at facts[b], followed
  // in the same allocation by their anchors' keys (anchor_key); count[b] is
  // kFactsUnread before the block is first read and kFactsReadOnce after its
  // first read, which walks it as it stands. Each block's take exactly
  // the room its anchors need. A block without anchors has no facts (it is
  // damaged or unusual, and is walked as it stands).
  mutable std::vector<SfAnchorFact*> facts;
  mutable std::vector<uint16_t> count;
  // Where a block's facts are worked out before they are copied to their
  // own room; as long as the largest block's.
  mutable std::vector<SfAnchorFact> workFacts;
  mutable std::vector<uint32_t> workKeys;
  // The steps of the large anchor groups a verification has walked into
  // (group_steps), by block << 16 | group; a group whose steps cannot be
  // had keeps an empty list.
  struct GroupSteps {
    std::vector<SfGroupStep> steps;
    uint8_t walks;  // walks into the group before its steps were worked out
    bool worked;
  };
  mutable std::unordered_map<uint32_t, GroupSteps> steps;

  ~SfBlockAnchors() {
    for (SfAnchorFact* f : facts) std::free(f);
  }
};

namespace {

// A group's steps are worked out once verifications have read on from its
// anchor this many times before (working them out costs about two walks
// through the group: a group read into once or twice does better without
// them, and one read into twice already is likely to be read into again).
// In a lexicon of many blocks a document's words spread over more groups, so
// fewer of those read into twice are read into often: their steps wait for
// two more walks.
constexpr uint8_t kWalksBeforeSteps = 2;
constexpr uint8_t kWalksBeforeStepsLarge = 4;
constexpr int16_t kLargeLexiconBlocks = 4096;

constexpr uint16_t kFactsUnread = 0xFFFF;
// Working out a block's facts costs about as much as reading the whole block
// once, and most blocks a fresh database reads are read only once or twice:
// facts are worked out on a block's second read.
constexpr uint16_t kFactsReadOnce = 0xFFFE;

// The keys that follow a block's `count` facts.
inline uint32_t* keys_after(SfAnchorFact* facts, int count) {
  return reinterpret_cast<uint32_t*>(facts + count);
}

// Block `block`'s facts (at `blk`) and their anchors' keys, worked out now
// when it was not read before; null when it has none. Kept out of line: it
// runs once a block.
__attribute__((noinline)) const SfAnchorFact* facts_of_block(const SfBlockAnchors* table,
                                                             const SfContext* ctx,
                                                             const unsigned char* blk, int block,
                                                             int* factCount,
                                                             const uint32_t** keys) {
  const auto b = static_cast<std::size_t>(block);
  if (table->count[b] == kFactsUnread) {
    table->count[b] = kFactsReadOnce;
    *factCount = 0;
    *keys = nullptr;
    return nullptr;
  }
  if (table->count[b] == kFactsReadOnce) {
    table->workFacts.clear();
    table->workKeys.clear();
    bool kept = false;
    try {
      kept = block_facts(ctx, blk, table->workFacts, table->workKeys);
    } catch (const std::bad_alloc&) {
      kept = false;
    }
    const std::size_t n = table->workFacts.size();
    SfAnchorFact* room = nullptr;
    // A count that would read as unread or read once cannot occur (a directory entry
    // takes three bytes of a block of at most 65,535), but is refused all
    // the same.
    if (kept && n > 0 && n < kFactsReadOnce)
      room = static_cast<SfAnchorFact*>(std::malloc(n * (sizeof(SfAnchorFact) + sizeof(uint32_t))));
    if (room != nullptr) {
      std::memcpy(room, table->workFacts.data(), n * sizeof(SfAnchorFact));
      std::memcpy(keys_after(room, static_cast<int>(n)), table->workKeys.data(), n * sizeof(uint32_t));
      table->facts[b] = room;
      table->count[b] = static_cast<uint16_t>(n);
    } else {
      table->count[b] = 0;
    }
  }
  *factCount = table->count[b];
  SfAnchorFact* facts = *factCount > 0 ? table->facts[b] : nullptr;
  *keys = facts != nullptr ? keys_after(facts, *factCount) : nullptr;
  return facts;
}


// The steps of group `group` of block `block` (at `blk`), worked out when
// verifications have read on from its anchor the table's walksBeforeSteps
// times before; null for a group too
// small to have them (judged by the codes between its anchor and the next,
// or the reader's end mark `endBit`), or one whose steps cannot be had. Kept
// out of line: it runs once a group.
__attribute__((noinline)) const std::vector<SfGroupStep>* steps_of_group(
    const SfBlockAnchors* table, const SfContext* ctx, const unsigned char* blk, int block, int group,
    const SfAnchorFact* facts, const uint32_t* keys, int factCount, uint32_t endCode) {
  const uint32_t from = keys[group] & 0xFFFF;
  const uint32_t to = group + 1 < factCount ? (keys[group + 1] & 0xFFFF) : endCode;
  if (to < from + kLargeGroupCodes) return nullptr;
  const uint32_t id = (static_cast<uint32_t>(block) << 16) | static_cast<uint32_t>(group);
  try {
    auto found = table->steps.find(id);
    if (found == table->steps.end()) {
      table->steps.emplace(id, SfBlockAnchors::GroupSteps{{}, 1, false});
      return nullptr;
    }
    SfBlockAnchors::GroupSteps& g = found->second;
    if (!g.worked && g.walks < table->walksBeforeSteps) {
      ++g.walks;
      return nullptr;
    }
    if (!g.worked) {
      g.worked = true;
      if (!group_steps(ctx, blk, group, facts[group], keys[group], g.steps)) g.steps.clear();
      g.steps.shrink_to_fit();
    }
    return g.steps.empty() ? nullptr : &g.steps;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Decodes one block for the decoder's request. A verification (kVerify)
// passes over the entries it can tell sort below the word without their
// letters: when the entry before sorts below the word at letter `agree`
// (its letter there is below the word's) and an entry keeps more than
// `agree` letters, it has that same letter and sorts below as well. Its
// letters are counted but not stored: later entries that are compared keep
// at most `agree` letters, and those are unchanged.
template <bool kVerify>
Outcome decode_block(Decoder& d, const unsigned char* blk, int block, int searchLeft) {
  SfContext* ctx = d.ctx;
  SfState* st = d.st;
  const int blockSize = ctx->blockSize;
  Reader r;
  unsigned char own[kCodeTextMax];

  // Copies of the request's fields: stores into the buffer could alias them.
  const bool directory = d.directory;
  const bool jumps = d.jumps;
  int anchorLimit = 0;   // T: entries keeping fewer letters are anchors
  int dirPos = 0;        // the current directory entry's highest byte
  int compared = 0;      // letters compared at an anchor
  if (directory) {
    anchorLimit = blk[blockSize - 1];
    dirPos = blockSize - 2;
    start_reader(r, ctx, blk, dirPos, own);
    int wordPlus = d.length + 1;
    compared = anchorLimit < 5 ? (wordPlus < 4 ? wordPlus : 4) : (wordPlus < 5 ? wordPlus : 5);
    // Entries between two anchors share only their first T letters.
    if (compared > anchorLimit) compared = anchorLimit;
  } else {
    start_reader(r, ctx, blk, blockSize - 1, own);
  }

  unsigned char* buf = st->work->decodeBuffer;
  const int capacity = letter_capacity(st);
  const unsigned char* const word = d.word;
  const int wordLength = d.length;
  int prevLength = 0;
  bool prevCapitals = false;
  uint32_t map[2] = {0, 0};
  int agree = 0;
  bool below = false;  // the entry before sorts below the word at letter `agree`
  bool firstEntry = true;

  // The block's anchor facts, when the lexicon has them and the letters fit
  // as they did when the facts were worked out.
  const SfAnchorFact* facts = nullptr;
  const uint32_t* factKeys = nullptr;
  HeaderPlace anchorPlace{0, -1, -1};  // where the anchor being read lies (with facts)
  int factCount = 0;
  if constexpr (kVerify) {
    const SfBlockAnchors* table = ctx->blockAnchors;
    if (table != nullptr && jumps && capacity == kSfMaxWord && table->blockData == ctx->blockData &&
        table->codeTable == ctx->codeTable && table->attributeTable == ctx->attributeTable &&
        table->blockSize == blockSize && block >= 0 && block < table->blockCount &&
        blk == ctx->blockData + static_cast<std::size_t>(block) * static_cast<std::size_t>(blockSize)) {
      facts = facts_of_block(table, ctx, blk, block, &factCount, &factKeys);
    }
  }
  // An anchor sorts below the word within its first `compared` letters (the
  // test on which a verification jumps from it) when its packed letters,
  // cut there, are below the word's. That needs the word's first letters to
  // be letters.
  uint64_t wordKey = 0;
  uint64_t comparedMask = 0;
  if (facts != nullptr) {
    for (int k = 0; k < wordLength && k < 5; ++k)
      if (word[k] < 8) facts = nullptr;
    if (compared < 1 || compared > 5) facts = nullptr;
    wordKey = pack_letters(word, wordLength);
    if (facts != nullptr) comparedMask = ~uint64_t{0} << (64 - 8 * compared);
  }
  const uint64_t wordCut = wordKey & comparedMask;
  // The word's first eight letters as steps pack theirs, made when a step
  // is first looked for (steps serve only a word whose first eight are all
  // letters, and only with facts).
  uint64_t wordEight = 0;
  int stepsUsable = kVerify && facts != nullptr ? -1 : 0;  // -1: not yet known
  // Jumps from the anchor being read (`capitals`: its header's flag) to the
  // next one. With facts, a verification goes straight on to the first anchor
  // it would not jump from, or to the block's end: the anchors passed over all
  // sort below the word, so they leave nothing but the letters agreed on. It
  // stops short behind an anchor with capitals, whose capital map the next
  // entry keeps, and reads from there. Inlined where it is called: a call
  // would make the walk keep the state it shares in memory, and build the
  // references to it at every block.
  auto jump_on = [&](bool capitals) __attribute__((always_inline)) -> Outcome {
    if (facts != nullptr) {
      const int k = (blockSize - 2 - dirPos) / 3;  // the anchor being read
      if (k >= 0 && k < factCount && blockSize - 2 - 3 * k == dirPos &&
          factKeys[k] == anchor_key(anchorPlace, r.width)) {
        int lo = k + 1;
        int hi = factCount;
        while (lo < hi) {
          const int mid = lo + (hi - lo) / 2;
          if ((facts[mid].packed & comparedMask) < wordCut) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        if (lo == factCount) return Outcome::kNextBlock;
        int target = lo;
        while (target > k + 1 && fact_capitals(facts[target - 1])) --target;
        if (target > k + 1) {
          const SfAnchorFact& before = facts[target - 1];
          const int a = fact_agree(before, wordKey, wordLength);
          agree = a;
          below = a < fact_length(before);
          dirPos = blockSize - 2 - 3 * (target - 1);
          const Outcome o = jump_from_anchor(r, blk, &dirPos, &prevLength);
          if (o == Outcome::kFinish) prevCapitals = false;
          return o;
        }
      }
    }
    const Outcome o = jump_from_anchor(r, blk, &dirPos, &prevLength);
    if (o == Outcome::kFinish) prevCapitals = capitals;
    return o;
  };

  for (;;) {
    int header = next_byte(r);
    if (header == kEnd) return Outcome::kNextBlock;
    if (header == kDamaged) return Outcome::kDamaged;
    int drop = header & 63;
    if (drop > prevLength) return Outcome::kDamaged;
    int kept = prevLength - drop;
    // Letters kept from a directory entry may not pass the buffer.
    if (kept > capacity) return Outcome::kDamaged;
    if (prevCapitals) {
      keep_prefix(map, kept);
    } else {
      map[0] = map[1] = 0;
    }
    if ((header & 0x80) != 0) {
      map[0] |= 0x80000000u;
    } else {
      map[0] &= 0x7FFFFFFFu;
    }
    bool capitals = (header & 0x40) != 0;
    if (agree > kept) agree = kept;
    const bool anchor = directory && kept < anchorLimit;
    if (kVerify && anchor && facts != nullptr) anchorPlace = header_place(r, prevLength);

    if constexpr (kVerify) {
      if (below && kept > agree) {
        // Sorts below the word; never the first entry (that keeps nothing).
        int pos = kept;
        int stopAt = -1;
        if (anchor && jumps) {
          stopAt = compared > anchorLimit - 1 ? compared : anchorLimit - 1;
          if (stopAt <= kept) stopAt = -1;
        }
        int status = stopAt < 0 ? letters<false>(r, nullptr, &pos, capacity, nullptr, nullptr, -1)
                                : letters<false>(r, nullptr, &pos, capacity, nullptr, nullptr, stopAt);
        if (status == kStopped) {
          if (agree < compared) {
            Outcome o = jump_on(capitals);
            if (o != Outcome::kFinish) return o;
            continue;
          }
          status = letters<false>(r, nullptr, &pos, capacity, nullptr, nullptr, -1);
        }
        if (status == kEnd) return Outcome::kNextBlock;
        if (status != 0) return Outcome::kDamaged;
        if (anchor) {
          if (jumps && agree < compared) {
            Outcome o = jump_on(capitals);
            if (o != Outcome::kFinish) return o;
            continue;
          }
          dirPos -= 3;
          set_end_mark(r, dirPos);
        }
        int markByte, low;
        int tail = read_tail(r, &markByte, &low);
        if (tail == kEnd) return Outcome::kNextBlock;
        if (tail != 0) return Outcome::kDamaged;
        prevLength = pos < 63 ? pos : 63;
        prevCapitals = capitals;
        continue;
      }
    }

    // The letters. At an anchor that a verification may jump from, the first
    // letters are read alone: when they already differ from the word within
    // the compared letters and sort below it, the rest of the anchor is not
    // needed (the next anchor keeps fewer than T letters, all read here).
    int pos = kept;
    const uint32_t* attributes = capitals ? ctx->attributeTable : nullptr;
    int stopAt = -1;
    if (kVerify && anchor && jumps && !(firstEntry && d.searchPhase)) {
      stopAt = compared > anchorLimit - 1 ? compared : anchorLimit - 1;
      if (stopAt <= kept) stopAt = -1;
    }
    int status = stopAt < 0 ? read_letters(r, buf, &pos, capacity, attributes, map, -1)
                            : read_letters(r, buf, &pos, capacity, attributes, map, stopAt);
    if (status == kStopped) {
      int a = agree;
      int lim = pos < wordLength ? pos : wordLength;
      while (a < lim && buf[a] == word[a]) ++a;
      if (a < pos && a < wordLength && a < compared && buf[a] < word[a]) {
        agree = a;
        below = true;
        Outcome o = jump_on(capitals);
        if (o != Outcome::kFinish) return o;
        firstEntry = false;
        continue;
      }
      status = read_letters(r, buf, &pos, capacity, attributes, map, -1);
    }
    if (status == kEnd) return Outcome::kNextBlock;
    if (status != 0) return Outcome::kDamaged;
    int length = pos;
    buf[length] = 0;

    int limit = length < wordLength ? length : wordLength;
    while (agree < limit && buf[agree] == word[agree]) ++agree;
    int sign;
    if (agree == length && agree == wordLength) {
      sign = 0;
    } else if (agree == length) {
      sign = -1;
    } else if (agree == wordLength) {
      sign = 1;
    } else {
      sign = buf[agree] < word[agree] ? -1 : 1;
    }
    below = sign < 0 && agree < length;

    if (kVerify && firstEntry && d.searchPhase) {
      if (sign < 0) {
        if (searchLeft > 0) return Outcome::kNextBlock;
        d.searchPhase = false;
      } else {
        d.searchPhase = false;
        return sign == 0 ? Outcome::kBack3 : Outcome::kBack2;
      }
    }
    firstEntry = false;
    if (kVerify && sign > 0) {
      d.answer = d.taken ? 10 : 11;
      return Outcome::kFinish;
    }

    if (anchor) {
      bool jump = false;
      if (kVerify) {
        jump = jumps && agree < compared && sign < 0;
      } else if (jumps && d.correction && st->lastKey != nullptr) {
        unsigned char entry4[4];
        for (int k = 0; k < 4; ++k) entry4[k] = k < length ? buf[k] : ' ';
        int step = key_step(d, entry4, length, kept, block);
        if (step == 2) {
          d.answer = 10;
          return Outcome::kFinish;
        }
        int letters = wordLength < 4 ? wordLength : 4;
        if (letters > anchorLimit) letters = anchorLimit;
        for (int k = 0; k < letters; ++k)
          if (entry4[k] != st->lastKey[k]) jump = true;
      }
      // Every entry up to the next anchor keeps this one's first T letters:
      // when one of those cannot stand where it stands in an entry the
      // request can take, none of them can be taken (and their keys are this
      // one's, so the key step passes them by).
      if (!kVerify && !jump && jumps && d.range != nullptr && anchorLimit >= 4 &&
          !fits_range(*d.range, buf, length, anchorLimit))
        jump = true;
      if (jump) {
        Outcome o = jump_on(capitals);
        if (o != Outcome::kFinish) return o;
        continue;
      }
      dirPos -= 3;
      set_end_mark(r, dirPos);
    }

    int markByte, low;
    int tail = read_tail(r, &markByte, &low);
    if (tail == kEnd) return Outcome::kNextBlock;
    if (tail != 0) return Outcome::kDamaged;
    unsigned mark = static_cast<unsigned>(markByte) >> 3;
    unsigned attribute = (static_cast<unsigned>(markByte & 7) << 8) | static_cast<unsigned>(low);
    prevLength = length < 63 ? length : 63;
    prevCapitals = capitals;

    // Inside a large group a verification goes on from the first step not
    // below the word: every entry before it sorts below (each shares its
    // step's first letters, and the step differs from the word there and
    // sorts below it), so the walk would only pass them over.
    if (kVerify && anchor && sign < 0 && stepsUsable != 0) {
      if (stepsUsable < 0) {
        stepsUsable = 1;
        for (int k = 0; k < wordLength && k < 8; ++k)
          if (word[k] < 8) stepsUsable = 0;
        wordEight = pack_eight(word, wordLength);
      }
      const int k = (blockSize - 2 - dirPos) / 3 - 1;
      if (stepsUsable != 0 && k >= 0 && k < factCount && blockSize - 2 - 3 * (k + 1) == dirPos &&
          factKeys[k] == anchor_key(anchorPlace, r.width)) {
        const std::vector<SfGroupStep>* steps =
            steps_of_group(ctx->blockAnchors, ctx, blk, block, k, facts, factKeys, factCount,
                           r.endBit / r.width);
        if (steps != nullptr) {
          const SfGroupStep* s = steps->data();
          int lo = 0;
          int hi = static_cast<int>(steps->size()) - 1;
          while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const uint64_t mask = ~uint64_t{0} << (64 - 8 * s[mid].shared);
            if ((s[mid].packed & mask) < (wordEight & mask)) {
              lo = mid + 1;
            } else {
              hi = mid;
            }
          }
          const SfGroupStep& to = s[lo];
          if (lo > 0 && to.end != 3) {
            if (to.end == 2) return Outcome::kNextBlock;
            const SfGroupStep& before = s[lo - 1];
            const uint64_t mask = ~uint64_t{0} << (64 - 8 * before.shared);
            const uint64_t x = (before.packed ^ wordEight) & mask;
            int a = x == 0 ? before.shared : std::countl_zero(x) / 8;
            if (a > before.length) a = before.length;
            if (a > wordLength) a = wordLength;
            agree = a;
            below = a < before.length;
            if (!jump_to(r, to.codeIndex, to.skip)) return Outcome::kDamaged;
            prevLength = to.prevLength;
            prevCapitals = false;
            continue;
          }
        }
      }
    }

    if (kVerify && sign != 0) continue;
    EntryResult taken = take_entry(d, buf, length, kept, sign, mark, attribute, map, block);
    if (taken == EntryResult::kDamaged) return Outcome::kDamaged;
    if (taken == EntryResult::kFinish) return Outcome::kFinish;
  }
}

// The block's bytes: from the lexicon held in memory, the held block, or the
// file. Null when the block cannot be had.
const unsigned char* fetch_block(SfContext* ctx, SfState* st, int block) {
  if (block < 0 || block >= ctx->blockCount) return nullptr;
  uint32_t size = ctx->blockSize;
  if (ctx->blockData != nullptr) {
    uint64_t offset = static_cast<uint64_t>(block) * size;
    if (offset + size > ctx->blockDataSize) return nullptr;
    st->heldBlock = static_cast<int16_t>(block);
    return ctx->blockData + offset;
  }
  if (st->blockBuffer == nullptr) return nullptr;
  if (st->heldBlock == block) return st->blockBuffer;
  uint64_t position = ctx->blockBase + static_cast<uint64_t>(block) * size;
  if (position > 0xFFFFFFFFu) return nullptr;
  uint32_t count = 0;
  if (SLSeek(ctx->lexiconFile, static_cast<uint32_t>(position), 0) != 0 ||
      SLRead(ctx->lexiconFile, size, st->blockBuffer, &count) != 0 || count != size)
    return nullptr;
  st->heldBlock = static_cast<int16_t>(block);
  return st->blockBuffer;
}


// Where the first entry of block `b` sorts against the word, as the search
// over a range of blocks reads it.
enum class Probe { kUnclear, kBelow, kEqual, kAbove };

Probe probe_block(Decoder& d, int b) {
  SfContext* ctx = d.ctx;
  SfState* st = d.st;
  const unsigned char* blk = fetch_block(ctx, st, b);
  if (blk == nullptr) {
    st->heldBlock = -1;
    return Probe::kUnclear;
  }
  ++st->blocksDecoded;
  Reader r;
  unsigned char own[kCodeTextMax];
  start_reader(r, ctx, blk, d.directory ? ctx->blockSize - 2 : ctx->blockSize - 1, own);
  int header = next_byte(r);
  if (header < 0 || (header & 63) != 0) return Probe::kUnclear;
  unsigned char* buf = st->work->decodeBuffer;
  uint32_t map[2] = {0, 0};
  const uint32_t* attributes = (header & 0x40) != 0 ? ctx->attributeTable : nullptr;
  int length = 0;
  if (read_letters(r, buf, &length, letter_capacity(st), attributes, map, -1) != 0)
    return Probe::kUnclear;
  buf[length] = 0;
  int agree = 0;
  int limit = length < d.length ? length : d.length;
  while (agree < limit && buf[agree] == d.word[agree]) ++agree;
  if (agree == length) return agree == d.length ? Probe::kEqual : Probe::kBelow;
  if (agree == d.length) return Probe::kAbove;
  return buf[agree] < d.word[agree] ? Probe::kBelow : Probe::kAbove;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {
bool lexicon_usage_admits(uint8_t language, const unsigned char* record, int16_t dialect,
                          uint8_t* usage) {
  return usage_admits(language, record, dialect, usage);
}

int expand_lexicon_code(const SfContext* context, unsigned code, unsigned char* out) {
  if (context == nullptr || context->codeTable == nullptr || context->codeLengths == nullptr ||
      context->codeText == nullptr || context->codeWidth < 9 || context->codeWidth > 12)
    return -1;
  int length = expand_code(context, code, out);
  return length < 0 ? -1 : length;
}

namespace {

// What expanding a code takes, as expand_code walks it: its length, the
// halves visited and the most halves left pending at once.
struct CodeShape {
  uint16_t length;
  uint16_t steps;
  uint8_t pending;
  uint8_t state;  // kShapeNew, kShapeOpen (being sized), kShapeSound, kShapeDamaged
  bool written;
};
constexpr uint8_t kShapeNew = 0, kShapeOpen = 1, kShapeSound = 2, kShapeDamaged = 3;

// Sizes code `c` from the shapes of its halves; false when expand_code
// answers kDamaged for it (a code outside the tables, a text outside the
// code text, too long a text, too many halves visited or pending, a cycle).
// `depth` bounds the recursion: a sound code visits at most
// kExpansionSteps halves, so it never nests deeper.
bool shape_code(const SfContext* ctx, unsigned c, std::vector<CodeShape>& shapes, int depth) {
  if (c == 0 || c >= shapes.size()) return false;
  if (2 * c + 1 >= ctx->codeTableSize || c >= ctx->codeLengthsSize) return false;
  if (shapes[c].state == kShapeSound) return true;
  if (shapes[c].state != kShapeNew || depth > kExpansionSteps) return false;
  shapes[c].state = kShapeOpen;
  const unsigned char* entry = ctx->codeTable + 2 * c;
  CodeShape shape{0, 1, 0, kShapeDamaged, false};
  if (c <= static_cast<unsigned>(ctx->literalLimit)) {
    const unsigned offset = lingu::read_le16(entry);
    const unsigned n = ctx->codeLengths[c];
    if (lingu::range_fits(ctx->codeTextSize, offset, n) && n <= static_cast<unsigned>(kCodeTextMax)) {
      shape.length = static_cast<uint16_t>(n);
      shape.state = kShapeSound;
    }
  } else {
    const unsigned firstHalf = entry[1] * 16u + entry[0] / 16u;
    const unsigned secondHalf = (entry[0] % 16u) * 256u + ctx->codeLengths[c];
    if (shape_code(ctx, firstHalf, shapes, depth + 1) &&
        shape_code(ctx, secondHalf, shapes, depth + 1)) {
      const CodeShape& a = shapes[firstHalf];
      const CodeShape& b = shapes[secondHalf];
      const int length = a.length + b.length;
      const int steps = 1 + a.steps + b.steps;
      const int pending = a.pending + 1 > b.pending ? a.pending + 1 : b.pending;
      if (length <= kCodeTextMax && steps <= kExpansionSteps && pending <= kPendingHalves) {
        shape = CodeShape{static_cast<uint16_t>(length), static_cast<uint16_t>(steps),
                          static_cast<uint8_t>(pending), kShapeSound, false};
      }
    }
  }
  shapes[c] = shape;
  return shape.state == kShapeSound;
}

// Writes the text of sound code `c` at text + offsets[c], from the texts of
// its halves (written first).
void write_code(const SfContext* ctx, unsigned c, std::vector<CodeShape>& shapes,
                const uint32_t* offsets, unsigned char* text) {
  if (shapes[c].written) return;
  shapes[c].written = true;
  const unsigned char* entry = ctx->codeTable + 2 * c;
  unsigned char* out = text + offsets[c];
  if (c <= static_cast<unsigned>(ctx->literalLimit)) {
    if (shapes[c].length > 0) std::memcpy(out, ctx->codeText + lingu::read_le16(entry), shapes[c].length);
    return;
  }
  const unsigned firstHalf = entry[1] * 16u + entry[0] / 16u;
  const unsigned secondHalf = (entry[0] % 16u) * 256u + ctx->codeLengths[c];
  write_code(ctx, firstHalf, shapes, offsets, text);
  write_code(ctx, secondHalf, shapes, offsets, text);
  const uint16_t firstLength = shapes[firstHalf].length;
  if (firstLength > 0) std::memcpy(out, text + offsets[firstHalf], firstLength);
  if (shapes[secondHalf].length > 0)
    std::memcpy(out + firstLength, text + offsets[secondHalf], shapes[secondHalf].length);
}

}  // namespace

unsigned char* expand_every_lexicon_code(const SfContext* context, uint32_t count,
                                         uint32_t* offsets, uint16_t* lengths) {
  const bool usable = context != nullptr && context->codeTable != nullptr &&
                      context->codeLengths != nullptr && context->codeText != nullptr &&
                      context->codeWidth >= 9 && context->codeWidth <= 12;
  std::vector<CodeShape> shapes;
  uint32_t total = 0;
  try {
    if (usable) shapes.assign(std::size_t{1} << context->codeWidth, CodeShape{0, 0, 0, kShapeNew, false});
    for (uint32_t c = 0; c < count; ++c) {
      const bool sound = usable && shape_code(context, c, shapes, 0);
      lengths[c] = sound ? shapes[c].length : kSfDamagedCode;
      offsets[c] = total;
      if (sound) total += shapes[c].length;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  auto* text = static_cast<unsigned char*>(std::malloc(total + 1));
  if (text == nullptr) return nullptr;
  for (uint32_t c = 0; c < count; ++c)
    if (lengths[c] != kSfDamagedCode) write_code(context, c, shapes, offsets, text);
  return text;
}

// Prepares the anchor facts of a lexicon whose blocks are held in memory
// (null when it has none to give: blocks without a skip directory, blocks
// read from the file, no memory). Each block's facts are worked out when a
// verification reads it a second time; blocks that do not bear them out get
// none and are walked as they stand. Free with free_block_anchors.
const SfBlockAnchors* build_block_anchors(const SfContext* context) {
  if (context == nullptr || context->blockData == nullptr || context->codeTable == nullptr ||
      context->codeLengths == nullptr || context->codeWidth < 9 || context->codeWidth > 12 ||
      context->blockSize < 4 || context->blockCount <= 0)
    return nullptr;
  const bool directory = context->lexiconVersion == 6 ||
                         (context->lexiconVersion >= 7 && (context->lexiconFlags & 1) != 0);
  if (!directory) return nullptr;
  auto* table = new (std::nothrow) SfBlockAnchors{};
  if (table == nullptr) return nullptr;
  try {
    const auto count = static_cast<std::size_t>(context->blockCount);
    table->facts.assign(count, nullptr);
    table->count.assign(count, kFactsUnread);
  } catch (const std::bad_alloc&) {
    delete table;
    return nullptr;
  }
  table->blockData = context->blockData;
  table->codeTable = context->codeTable;
  table->attributeTable = context->attributeTable;
  table->blockCount = context->blockCount;
  table->blockSize = context->blockSize;
  table->walksBeforeSteps =
      context->blockCount >= kLargeLexiconBlocks ? kWalksBeforeStepsLarge : kWalksBeforeSteps;
  return table;
}

void free_block_anchors(const SfBlockAnchors* anchors) { delete anchors; }

VariantRangeScope::VariantRangeScope(const VariantRange* range) : previous_(t_variantRange) {
  t_variantRange = range;
}
VariantRangeScope::~VariantRangeScope() { t_variantRange = previous_; }

BlockAnchorFigures block_anchor_figures(const SfBlockAnchors* anchors) {
  BlockAnchorFigures f{0, 0, 0, 0, 0};
  if (anchors == nullptr) return f;
  const auto blocks = static_cast<std::size_t>(anchors->blockCount);
  f.bytes = sizeof *anchors + blocks * (sizeof(SfAnchorFact*) + sizeof(uint16_t)) +
            anchors->workFacts.capacity() * sizeof(SfAnchorFact) +
            anchors->workKeys.capacity() * sizeof(uint32_t);
  for (std::size_t b = 0; b < blocks; ++b) {
    if (anchors->count[b] >= kFactsReadOnce || anchors->count[b] == 0) continue;
    ++f.factBlocks;
    f.facts += anchors->count[b];
    f.bytes += anchors->count[b] * (sizeof(SfAnchorFact) + sizeof(uint32_t));
  }
  // The steps and what their table takes: its buckets, and a node per group
  // walked into (an estimate of the allocator's: the entry and two pointers).
  f.bytes += anchors->steps.bucket_count() * sizeof(void*);
  for (const auto& [id, group] : anchors->steps) {
    f.bytes += sizeof(id) + sizeof(group) + 2 * sizeof(void*) + group.steps.capacity() * sizeof(SfGroupStep);
    if (group.steps.empty()) continue;
    ++f.stepGroups;
    f.steps += group.steps.size();
  }
  return f;
}
}  // namespace lingu::LINGU_INSTANCE_NS

int32_t SFdecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                 SfContext* context, SfState* state) {
  if (state == nullptr) return 11;
  if (state->requestCode != 17 && length < 1) return 11;
  if (state->listAll != 0) return 8;
  return SFicdecode(word, length, block, count, context, state);
}

int32_t SFicdecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                   SfContext* context, SfState* state) {
  if (context == nullptr || state == nullptr || word == nullptr || length < 0) return 11;
  if (context->codeWidth < 9 || context->codeWidth > 12 || context->codeTable == nullptr ||
      context->codeLengths == nullptr || state->work == nullptr ||
      state->work->decodeBuffer == nullptr || state->work->bufferSize < 2 || !slots_ready(state))
    return 11;
  Decoder d{};
  d.ctx = context;
  d.st = state;
  d.word = word;
  d.length = length;
  d.verify = state->requestCode == 3;
  d.correction = state->requestCode >= 100;
  d.keyOrdered = d.correction || (state->requestCode == 6 && length < 25);
  if (state->requestCode == 6) {
    d.window = true;
    d.minLength = state->anagramMinLength;
    d.maxLength = length;
  } else if (d.correction) {
    d.window = true;
    d.minLength = length - state->bruteLimits[0];
    d.maxLength = length + state->bruteLimits[0];
  }
  d.directory = context->lexiconVersion == 6 ||
                (context->lexiconVersion >= 7 && (context->lexiconFlags & 1) != 0);
  if (d.directory && context->blockSize < 4) return 11;
  d.jumps = d.directory && (d.verify || d.correction);
  if (context->blockSize < 1) return 11;
  const lingu::LINGU_INSTANCE_NS::VariantRange* range = t_variantRange;
  if (d.correction && d.keyOrdered && range != nullptr && range->state == state &&
      range->word == word && range->length == length)
    d.range = range;

  int current = block;
  int left = count;
  bool first = true;
  if (d.verify && count > 0) {
    d.searchPhase = true;
    current = block + 1;
    left = count - 1;
    // The search reads the first entries of blocks block + 1 to block + count
    // in turn until one does not sort below the word. First entries ascend, so
    // a binary search over the blocks inside the lexicon finds that block with
    // fewer reads; the walk then goes on as from that block. Should a block
    // read not tell, the walk starts over from the first block of the range.
    const int inside = current >= 0 && current < context->blockCount
                           ? (count < context->blockCount - current ? count : context->blockCount - current)
                           : 0;
    if (inside >= 3) {
      int lo = 0, hi = inside;
      Probe atHi = Probe::kUnclear;
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const Probe p = probe_block(d, current + mid);
        if (p == Probe::kUnclear) break;
        if (p == Probe::kBelow) {
          lo = mid + 1;
        } else {
          hi = mid;
          atHi = p;
        }
      }
      if (lo == hi && hi < inside) {
        // The block at `lo` is the first not below: the walk turns back from it.
        d.searchPhase = false;
        first = false;
        left = atHi == Probe::kEqual ? 2 : 1;
        current += lo - 1;
      } else if (lo == hi && inside < count) {
        // Every block inside the lexicon is below: the walk runs out of it.
        first = false;
        current += inside;
        left -= inside;
      } else if (lo == hi) {
        // Every block is below: the last one is decoded.
        current += inside - 1;
        left -= inside - 1;
      }
    }
  }
  for (;;) {
    if (!first && (current < 0 || current >= context->blockCount)) break;
    const unsigned char* blk = fetch_block(context, state, current);
    if (blk == nullptr) {
      state->heldBlock = -1;
      return 11;
    }
    first = false;
    ++state->blocksDecoded;
    Outcome outcome = d.verify ? decode_block<true>(d, blk, current, left)
                               : decode_block<false>(d, blk, current, left);
    if (outcome == Outcome::kDamaged) {
      state->heldBlock = -1;
      return 11;
    }
    if (outcome == Outcome::kFinish) return d.answer;
    if (outcome == Outcome::kBack3 || outcome == Outcome::kBack2) {
      left = outcome == Outcome::kBack3 ? 2 : 1;
      current -= 1;
      continue;
    }
    if (left <= 0) break;
    ++current;
    --left;
  }
  return d.taken ? 10 : 11;
}

int32_t SFdecbit(uint8_t mark, uint8_t language, int16_t slot, const unsigned char* rec,
                 SfContext* context, SfState* state) {
  if (rec == nullptr || context == nullptr || state == nullptr || slot < 0 || slot >= kSfSlots ||
      !slots_ready(state))
    return 0;
  state->slotFlags[slot] = 0;
  state->slotClasses[slot] = 0;
  state->slotExtras[slot] = 0;
  state->slotMarks[slot] = 0;
  unsigned flags = 0;
  switch (rec[3] & 3) {
    case 1: flags |= 0x800; break;
    case 2: flags |= 0x400; break;
    case 3: flags |= 0x4000; break;
    default: break;
  }
  switch (rec[6] & 3) {
    case 1: flags |= 0x1000; break;
    case 2: flags |= 0x2000; break;
    default: break;
  }
  unsigned marks = 0;
  CltState* clitics = state->cliticSplit;
  if (context->compoundHashSize != 0) {
    if ((rec[0] & 1) != 0) flags |= 0x200;
    if (rec[1] >= 64) flags |= 4;
    switch ((rec[1] >> 3) & 3) {
      case 1: flags |= 8; break;
      case 2: flags |= 2; break;
      case 3: flags |= 10; break;
      default: break;
    }
    if (((rec[1] >> 1) & 3) != 0) flags |= 0x100;
    if ((rec[1] & 1) != 0) flags |= 1;
    if ((rec[4] & 0x80) != 0) flags |= 64;
    state->slotClasses[slot] = static_cast<uint8_t>((rec[4] >> 1) & 63);
    state->slotExtras[slot] = static_cast<uint8_t>(((rec[4] & 1) << 7) | ((rec[5] >> 1) & 127));
    if ((rec[5] & 1) != 0) {
      if (language == 6) flags |= 32;
      if (language == 11) flags |= 128;
    }
    if ((rec[6] & 4) != 0) flags |= 16;
    if (mark != 0) {
      if ((flags & (32 | 64)) != 0) {
        state->hyphenMask.bits[0] = state->hyphenMask.bits[1] = 0;
        lingu::map_set(state->hyphenMask.bits, mark - 1);
      } else {
        marks = mark;
      }
    }
  } else if (clitics != nullptr && clitics->tableSize != 0) {
    unsigned code = (rec[1] >> 3) & 7;
    if (language != 12) code <<= 4;
    code += (rec[4] >> 1) & 15;
    if (language == 8 && (rec[4] & 1) != 0) code += 128;
    clitics->entryCliticCode = static_cast<int16_t>(code);
    switch ((rec[1] >> 1) & 3) {
      case 1: marks += 16; break;
      case 2: marks += 32; break;
      default: marks &= ~48u; break;
    }
    state->slotMarks[slot] = static_cast<uint8_t>(marks);
    SFcltdb(context, state);
    marks = state->slotMarks[slot];
    marks |= ((rec[5] >> 6) & 3) | (((rec[5] >> 3) & 3) << 2);
    state->slotUsage[slot] = static_cast<uint8_t>(
        state->slotUsage[slot] | (((rec[5] >> 1) & 3) << 3) | ((rec[5] & 1) << 2) |
        (((rec[6] >> 2) & 1) << 1));
  } else if (language == 1 || language == 2) {
    marks |= (rec[4] >> 1) & 63;
  } else if (language == 15 || language == 16) {
    switch ((rec[1] >> 1) & 3) {
      case 1: marks += 1; break;
      case 2: marks += 2; break;
      default: marks = 0; break;
    }
    if (language == 15) {
      if ((rec[6] & 4) != 0) flags |= 16;
      if ((rec[1] & 1) != 0) flags |= 1;
      if ((rec[4] & 1) != 0) flags |= 0x200;
    }
  }
  state->slotMarks[slot] = static_cast<uint8_t>(marks);
  state->slotFlags[slot] = static_cast<uint16_t>(flags);
  uint8_t caseCode = state->slotCaseCodes[slot];
  if (caseCode > state->wordCaseClass && caseCode != 4) {
    if (state->entryFlags == 0) state->entryFlags = static_cast<int16_t>(flags);
  } else {
    state->entryFlags = static_cast<int16_t>(flags);
  }
  return 0;
}
