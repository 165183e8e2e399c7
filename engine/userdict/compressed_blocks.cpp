// The block decoder of compressed dictionaries. A block is read whole into
// the decoding state's buffer and decoded symbol by symbol straight from it;
// every symbol must lie inside the block's coded bytes, and every entry must
// lie inside the block's byte count, so a damaged block loses the rest of
// its entries but never leads the decoder outside its buffers.
#include "engine/userdict/compressed_blocks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/spell_calls.h"
#include "engine/userdict/spell_storage.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

using namespace lingu::sd;

constexpr int32_t kTaken = 10;
constexpr int32_t kNone = 11;

// The held block's entry bytes are decoded into the decoding state's entry
// buffer as the walk needs them and kept there, with the place the code was
// left, so a block walked again (a listing's next batch, a lookup after a
// probe of the block's first entry) is not decoded again. Every symbol must
// lie inside the block's coded bytes and every byte inside the block's
// count; an entry that reaches past either is damage.

// Starts (or goes on with) the decoding of block k, which the buffer holds.
void begin_decoding(CompressedState* cs, int k) {
  if (cs->decodedBlock == k) return;
  cs->decodedBlock = k;
  cs->decodedCount = read_be16(cs->blockBuffer->data);
  cs->decoded = 0;
  cs->decodedAll = 0;
  cs->reservoir = 0;
  cs->reservoirBits = 0;
  cs->codeTaken = 0;
}

// Decodes entry bytes until `want` of them are there; false when the code or
// the block's count ends first.
__attribute__((noinline)) bool decode_more(CompressedState* cs, uint32_t want, uint32_t codeBytes) {
  if (cs->decodedAll || want > cs->decodedCount) return false;
  // A little more than asked, so the next entry is there too.
  uint32_t target = want + 24;
  if (target > cs->decodedCount) target = cs->decodedCount;
  const unsigned char* code = cs->blockBuffer->data + 2;
  const HuffmanStep* steps = cs->steps;
  const HuffmanNode* nodes = cs->nodes;
  unsigned char* out = cs->entryBuffer;
  uint64_t reservoir = cs->reservoir;
  int held = cs->reservoirBits;
  uint32_t taken = cs->codeTaken;
  uint32_t decoded = cs->decoded;
  bool ended = false;
  while (decoded < target) {
    if (held < kHuffmanFastBits) {
      while (held <= 56 && taken < codeBytes) {
        reservoir |= uint64_t{code[taken++]} << (56 - held);
        held += 8;
      }
    }
    const HuffmanStep& step = steps[reservoir >> (64 - kHuffmanFastBits)];
    if (step.count > 0 && step.bits <= held && decoded + step.count <= target) {
      // Every symbol the table gives lies inside the code: each takes a bit
      // at least, so the buffer (8 bytes a code byte) has room for them.
      out[decoded] = step.symbols[0];
      out[decoded + 1] = step.symbols[1];
      out[decoded + 2] = step.symbols[2];
      decoded += step.count;
      reservoir <<= step.bits;
      held -= step.bits;
      continue;
    }
    if (step.count > 0) {
      // The last symbols of the code, or of the count: one at a time.
      if (step.lengths[0] > held) {
        ended = true;
        break;
      }
      out[decoded++] = step.symbols[0];
      reservoir <<= step.lengths[0];
      held -= step.lengths[0];
      continue;
    }
    // A code longer than the table's bits, or the end symbol.
    if (step.node == kHuffmanEnd || step.bits > held) {
      ended = true;
      break;
    }
    int node = step.node;
    reservoir <<= step.bits;
    held -= step.bits;
    while (node > kHuffmanEnd) {
      if (held == 0) {
        while (held <= 56 && taken < codeBytes) {
          reservoir |= uint64_t{code[taken++]} << (56 - held);
          held += 8;
        }
        if (held == 0) break;
      }
      const int bit = static_cast<int>(reservoir >> 63);
      reservoir <<= 1;
      --held;
      node = bit ? nodes[node].child1 : nodes[node].child0;
    }
    if (node >= kHuffmanEnd) {
      ended = true;
      break;
    }
    out[decoded++] = static_cast<unsigned char>(node);
  }
  cs->reservoir = reservoir;
  cs->reservoirBits = held;
  cs->codeTaken = taken;
  cs->decoded = decoded;
  if (ended || decoded >= cs->decodedCount) cs->decodedAll = 1;
  return want <= decoded;
}

inline bool ensure_bytes(CompressedState* cs, uint32_t want, uint32_t codeBytes) {
  return want <= cs->decoded || decode_more(cs, want, codeBytes);
}

// One decoded entry. Its word lies in the walk's front-coding buffer: valid
// until the next entry is decoded.
struct Entry {
  const unsigned char* word;
  int length;
  uint8_t caseClass;
  uint32_t capitalMap[2];
  HyphenMask hyphens;
  uint32_t altOffset;
  uint16_t altLength;
  uint8_t negative;
  unsigned char data[kPdDataBytes];
};

// What the walk of one call keeps.
struct Walk {
  bool ordered;      // a lookup word that sorts as its matches do (see orderable)
  DictionarySlot* slot;
  CompressedState* cs;
  SfContext* ctx;
  SfState* state;
  PdWordRequest* batch;
  const unsigned char* word;
  int length;
  bool older;
  bool found;        // a lookup or listing added an entry in this call
  unsigned char previous[kMaxEntryWord + 1];
  int previousLength;
};

enum class Step { kGoOn, kStop, kFull, kDamaged };

// The slot whose spell records are `ctx` and `state`: the one being searched.
DictionarySlot* slot_of(const SfContext* ctx, const SfState* state) {
  DictionarySlot* slot = open_slot(state->searchDid);
  if (slot != nullptr && slot->spellContext == ctx && slot->compressed != nullptr) return slot;
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr) return nullptr;
  for (uint16_t did = 1; did <= table->didCount; ++did) {
    DictionarySlot* s = open_slot(did);
    if (s != nullptr && s->spellContext == ctx && s->compressed != nullptr) return s;
  }
  return nullptr;
}

// Reads block k into the decoding state's buffer unless it is held.
bool load_block(Walk& w, int k) {
  SfState* state = w.state;
  if (state->heldBlock == k) {
    begin_decoding(w.cs, k);
    return true;
  }
  const uint32_t size = w.ctx->blockSize;
  CompressedState* cs = w.cs;
  unsigned char* into = cs->blockBuffer->data;
  const uint32_t slot = cs->cacheSlots > 0 ? static_cast<uint32_t>(k) % cs->cacheSlots : 0;
  if (cs->cacheSlots > 0 && cs->cacheTags[slot] == k) {
    std::memcpy(into, cs->cache + size_t{slot} * size, size);
    state->heldBlock = static_cast<int16_t>(k);
    cs->decodedBlock = -1;
    begin_decoding(cs, k);
    return true;
  }
  const uint64_t position = uint64_t{w.ctx->blockBase} + uint64_t{size} * static_cast<uint32_t>(k);
  // One positioned read: a lookup reads a block or two, and the read is most
  // of its cost.
  uint32_t got = 0;
  while (position <= 0xFFFFFFFFu && got < size) {
    const ssize_t n = ::pread(w.ctx->lexiconFile, into + got, size - got,
                              static_cast<off_t>(position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  w.cs->decodedBlock = -1;
  if (got != size) {
    state->heldBlock = -1;
    return false;
  }
  state->heldBlock = static_cast<int16_t>(k);
  if (cs->cacheSlots > 0) {
    std::memcpy(cs->cache + size_t{slot} * size, into, size);
    cs->cacheTags[slot] = k;
  }
  begin_decoding(cs, k);
  return true;
}

// Field bytes that follow the flags byte.
uint32_t field_bytes(uint8_t flags, uint8_t dataBytes, bool older) {
  uint32_t n = 0;
  if (flags & kFlagReserved) n += 1;
  if (flags & kFlagCapitals) n += 8;
  if (flags & kFlagHyphens) n += 8;
  if (flags & kFlagReplacement) n += 6;
  if (!older && (flags & kFlagData)) n += dataBytes;
  return n;
}

// Decodes the next entry's bytes into the entry buffer and makes the entry.
// kGoOn with the entry, or kDamaged.
Step decode_entry(Walk& w, uint32_t* position, Entry* e) {
  CompressedState* cs = w.cs;
  const uint32_t codeBytes = uint32_t{w.ctx->blockSize} - 2u;
  const unsigned char* bytes = cs->entryBuffer + *position;
  const unsigned char* raw = cs->entryBuffer;
  uint32_t at = *position + 1;
  if (!ensure_bytes(cs, at, codeBytes)) return Step::kDamaged;
  // The word's bytes end at a zero byte (older form: at the flags byte, the
  // first byte below 16).
  for (;;) {
    if (at >= cs->decoded && !ensure_bytes(cs, at + 1, codeBytes)) return Step::kDamaged;
    const unsigned char c = raw[at];
    if (w.older ? c < 16 : c == 0) break;
    ++at;
  }
  const uint32_t suffixEnd = at - *position;  // the terminator (older form: the flags byte)
  uint8_t flags = 0;
  if (w.older) {
    flags = bytes[suffixEnd];
  } else {
    if (!ensure_bytes(cs, at + 2, codeBytes)) return Step::kDamaged;
    flags = raw[at + 1];
  }
  const uint32_t fieldsAt = at + (w.older ? 1 : 2);
  const uint32_t end = fieldsAt + field_bytes(flags, w.slot->dataBytes, w.older);
  if (!ensure_bytes(cs, end, codeBytes)) return Step::kDamaged;
  *position = end;

  // The word: the kept part of the previous word and the suffix, which
  // counts only when its first byte is above 16.
  const uint8_t lead = bytes[0];
  const int drop = lead & 63;
  e->caseClass = static_cast<uint8_t>(lead >> 6);
  e->capitalMap[0] = e->capitalMap[1] = 0;
  e->hyphens.bits[0] = e->hyphens.bits[1] = 0;
  e->altOffset = 0;
  e->altLength = 0;
  e->negative = 0;
  std::memset(e->data, 0, sizeof e->data);
  int suffixLength = static_cast<int>(suffixEnd) - 1;
  if (suffixLength > 0 && bytes[1] <= 16) suffixLength = 0;
  if (suffixLength > kMaxEntryWord) return Step::kDamaged;
  const unsigned char* suffix = bytes + 1;
  // The word is the kept part of the previous word and the suffix, built in
  // place; the older form's entry without a suffix leaves the previous word
  // as it was and is its first `keep` letters.
  int keep = w.previousLength == 0 ? 0 : w.previousLength - drop;
  if (keep < 0) keep = 0;
  if (keep + suffixLength > kMaxEntryWord) return Step::kDamaged;
  e->word = w.previous;
  e->length = keep + suffixLength;
  if (!w.older || suffixLength > 0) {
    std::memcpy(w.previous + keep, suffix, static_cast<size_t>(suffixLength));
    w.previous[e->length] = 0;
    w.previousLength = e->length;
  }

  const unsigned char* field = raw + fieldsAt;
  if (flags & kFlagCapitals) {
    e->capitalMap[0] = read_be32(field);
    e->capitalMap[1] = read_be32(field + 4);
    field += 8;
  }
  if (flags & kFlagHyphens) {
    e->hyphens.bits[0] = read_be32(field);
    e->hyphens.bits[1] = read_be32(field + 4);
    field += 8;
  }
  if (flags & kFlagReplacement) {
    e->altOffset = read_be32(field);
    e->altLength = read_be16(field + 4);
    field += 6;
  }
  if (!w.older) {
    if (flags & kFlagNegative) e->negative = 1;
    if (flags & kFlagData) std::memcpy(e->data, field, w.slot->dataBytes);
  }
  return Step::kGoOn;
}

// The next record of the batch, filled with the entry; kFull when the batch
// has reached its capacity.
Step add_entry(Walk& w, const Entry& e) {
  PdWordRequest* request = w.batch;
  if (request == nullptr || request->batch == nullptr || request->count < 0 ||
      request->count >= request->capacity)
    return Step::kFull;
  PdWordEntry* out = request->batch[request->count];
  if (out == nullptr) return Step::kFull;
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->word, e.word, static_cast<size_t>(e.length));
  out->word[e.length] = 0;
  out->caseClass = e.caseClass;
  out->capitalMap[0] = e.capitalMap[0];
  out->capitalMap[1] = e.capitalMap[1];
  out->hyphenPoints = e.hyphens;
  out->altOffset = e.altOffset;
  out->altLength = e.altLength;
  std::memcpy(out->data, e.data, kPdDataBytes);
  out->negative = e.negative;
  out->did = w.state->searchDid;
  out->language = w.slot->language;
  out->headerByte1 = w.slot->headerByte1;
  out->headerByte2 = w.slot->headerByte2;
  out->headerWord = w.slot->headerWord;
  out->dictionaryTag = w.slot->dictionaryTag;
  ++request->count;
  return request->count >= request->capacity ? Step::kFull : Step::kGoOn;
}

// Bytes equal when equal with bit 0x20 set (bytes below 128 only).
bool same_letter(unsigned char a, unsigned char b) {
  if (a < 128 && b < 128) return (a | 0x20) == (b | 0x20);
  return a == b;
}

bool exact_match(const Walk& w, const Entry& e) {
  const unsigned char* word = w.word;
  const unsigned char* entry = e.word;
  const uint8_t hyphen = w.slot->hyphenChar;
  int i = 0;
  int j = 0;
  while (i < w.length) {
    if (j < e.length && same_letter(word[i], entry[j])) {
      ++i;
      ++j;
    } else if (hyphen != 0 && word[i] == hyphen) {
      ++i;
    } else if (hyphen != 0 && j < e.length && entry[j] == hyphen) {
      ++j;
    } else {
      return false;
    }
  }
  return j == e.length;
}

// -1, 0, 1: the entry's word against the lookup word, byte by byte.
int compare_words(const unsigned char* a, int la, const unsigned char* b, int lb) {
  const int n = la < lb ? la : lb;
  const int c = std::memcmp(a, b, static_cast<size_t>(n));
  if (c != 0) return c < 0 ? -1 : 1;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

// A word whose every byte is its own match under the lookup's comparison
// (bytes of 128 and above, and bytes with 0x20 set) and which holds no
// hyphen character: an entry that matches it never sorts after it, so a
// lookup can stop at the first entry that does.
bool orderable(const unsigned char* word, int length, uint8_t hyphen) {
  for (int i = 0; i < length; ++i) {
    const unsigned char c = word[i];
    if ((c < 128 && (c & 0x20) == 0) || (hyphen != 0 && c == hyphen)) return false;
  }
  return true;
}

Step test_lookup(Walk& w, const Entry& e) {
  int m = e.length < 4 ? e.length : 4;
  if (w.length < m) m = w.length;
  for (int k = 0; k < m; ++k) {
    if (e.word[k] != w.word[k]) {
      if (e.word[k] > w.word[k]) return Step::kStop;
      break;
    }
  }
  if (w.ordered && compare_words(e.word, e.length, w.word, w.length) > 0) return Step::kStop;
  if (e.length != w.length || e.word[0] != w.word[0]) return Step::kGoOn;
  if (e.negative && w.batch != nullptr && w.batch->selection == 2) return Step::kGoOn;
  if (!exact_match(w, e)) return Step::kGoOn;
  w.found = true;
  return add_entry(w, e);
}

// The lowest language of the batch's mask, for a dictionary of language 0.
uint8_t language_of_mask(uint32_t mask, uint8_t language) {
  for (int bit = 0; bit < 32; ++bit)
    if ((mask >> bit) & 1u) return static_cast<uint8_t>(bit + 1);
  return language;
}

// Wildcard (5), anagram (6) and correction (100 and up) tests.
Step test_search(Walk& w, const Entry& e) {
  SfState* state = w.state;
  SfContext* ctx = w.ctx;
  const uint16_t code = state->requestCode;
  const int L = e.length;
  if (L < 1) return Step::kGoOn;
  const SpellStorage* storage = w.slot->spellStorage;
  if (code == 5) {
    if (storage == nullptr || L < storage->wildcardMin || L > storage->wildcardMax)
      return Step::kGoOn;
  } else if (code == 6) {
    if (L > w.length || L < state->anagramMinLength) return Step::kGoOn;
  } else {
    const int difference = L > w.length ? L - w.length : w.length - L;
    if (difference > state->bruteLimits[0]) return Step::kGoOn;
    if (state->lastKey != nullptr) {
      // The entry's beginning, blank padded like the keys, against the key.
      unsigned char beginning[4] = {' ', ' ', ' ', ' '};
      for (int k = 0; k < 4 && k < L; ++k) beginning[k] = e.word[k];
      int keyLength = ctx->indexKeyLength;
      if (keyLength > 4) keyLength = 4;
      const int c = SLstrncmp(beginning, state->lastKey, static_cast<uint32_t>(keyLength));
      if (c < 0) return Step::kGoOn;
      if (c > 0) return Step::kStop;
    }
  }
  ctx->language = w.slot->language;
  unsigned char* candidate = w.slot->wordBuffers[2];
  std::memcpy(candidate, e.word, static_cast<size_t>(L));
  candidate[L] = 0;
  if (code == 5) {
    if (SLwldcmp(candidate, static_cast<int16_t>(L), w.word, static_cast<int16_t>(w.length)) == 0)
      return Step::kGoOn;
  } else if (code == 6) {
    if (compressed_spell_calls().anachk(candidate, static_cast<int16_t>(L),
                                        state->anagramLetterCounts) == 0)
      return Step::kGoOn;
  } else {
    if (candidate[0] != w.word[0] && candidate[L - 1] != w.word[w.length - 1]) return Step::kGoOn;
    state->candidateLength = static_cast<int16_t>(L);
    state->wordLength = static_cast<int16_t>(w.length);
    const int16_t* limits = state->bruteLimits;
    if (compressed_spell_calls().corbru(ctx, state, candidate, static_cast<int16_t>(L), w.word,
                                        static_cast<int16_t>(w.length), limits[1], limits[2],
                                        limits[3], limits[4], limits[0]) == 0)
      return Step::kGoOn;
  }
  if (ctx->language == 0 && w.batch != nullptr)
    ctx->language = language_of_mask(w.batch->languageMask, ctx->language);
  state->entryFlags = 0;
  compressed_spell_calls().dc(candidate, static_cast<int16_t>(L), ctx, state);
  ctx->language = w.slot->language;
  const int32_t accepted = compressed_spell_calls().chkwrd(
      ctx, state, candidate, static_cast<int16_t>(L), e.caseClass, e.capitalMap);
  if (accepted == 8) return Step::kStop;  // the list is full
  if (accepted != 10) return Step::kGoOn;
  return add_entry(w, e);
}

// Decodes the held block. kGoOn at its end, kStop, kFull.
Step decode_block(Walk& w) {
  uint32_t position = 0;
  uint32_t number = 0;
  w.previousLength = 0;
  w.previous[0] = 0;
  const bool listing = w.state->requestCode == 3 && w.cs->listingMode == 1;
  while (position < w.cs->decodedCount) {
    Entry e;
    if (decode_entry(w, &position, &e) == Step::kDamaged) return Step::kGoOn;
    Step step = Step::kGoOn;
    if (listing) {
      if (number++ < w.cs->listPosition) continue;
      ++w.cs->listPosition;
      w.found = true;
      step = add_entry(w, e);
    } else if (w.state->requestCode == 3) {
      step = test_lookup(w, e);
    } else if (w.state->requestCode == 5 || w.state->requestCode == 6 ||
               w.state->requestCode >= 100) {
      step = test_search(w, e);
    }
    if (step != Step::kGoOn) return step;
  }
  return Step::kGoOn;
}

// The first entry of block k, decoded on its own; false for a block that
// cannot be read or holds none.
bool first_entry(Walk& w, int k, Entry* e) {
  if (!load_block(w, k)) return false;
  uint32_t position = 0;
  w.previousLength = 0;
  return w.cs->decodedCount > 0 && decode_entry(w, &position, e) == Step::kGoOn;
}

int32_t walk_blocks(const unsigned char* word, int16_t length, int16_t block, int16_t further,
                    SfContext* ctx, SfState* state, bool forceOlder) {
  if (word == nullptr || ctx == nullptr || state == nullptr || length < 1) return kNone;
  Walk w{};
  w.slot = slot_of(ctx, state);
  if (w.slot == nullptr) return kNone;
  w.cs = w.slot->compressed;
  if (w.cs->blockBuffer == nullptr || w.cs->steps == nullptr || w.cs->entryBuffer == nullptr)
    return kNone;
  w.ctx = ctx;
  w.state = state;
  w.batch = state->userDictionaryRequest;
  w.word = word;
  w.length = length;
  w.older = forceOlder || w.slot->type == kPdTypeOldCompressed;
  const int blocks = static_cast<int>(w.cs->usableBlocks);
  int b = block < 0 ? 0 : block;
  int left = further < 0 ? 0 : further;
  const bool lookup = state->requestCode == 3 && w.cs->listingMode == 0;
  w.ordered = lookup && !w.older && orderable(word, length, w.slot->hyphenChar);
  if (w.ordered) {
    // Blocks whose first entry sorts before the word hold everything before
    // their own first entry: the walk begins at the last of them.
    while (left > 0 && b + 1 < blocks) {
      Entry first;
      if (!first_entry(w, b + 1, &first)) break;
      if (compare_words(first.word, first.length, word, length) >= 0) break;
      ++b;
      --left;
    }
  }
  for (;;) {
    if (b >= blocks) {
      w.cs->listBlock = static_cast<uint16_t>(b > blocks ? blocks : b);
      return w.found ? kTaken : kNone;
    }
    if (!load_block(w, b)) return kNone;
    const Step step = decode_block(w);
    if (step == Step::kFull) {
      w.cs->listBlock = static_cast<uint16_t>(b);
      return kPdListingEnd;
    }
    if (step == Step::kStop) return w.found ? kTaken : kNone;
    ++b;
    w.cs->listPosition = 0;
    w.cs->listBlock = static_cast<uint16_t>(b);
    if (left == 0) {
      const PdWordRequest* request = w.batch;
      const bool any = request != nullptr && request->count > 0;
      return (w.found || (state->requestCode != 3 && any)) ? kTaken : kNone;
    }
    --left;
  }
}

}  // namespace

bool each_negative_word(DictionarySlot* slot,
                        void (*visit)(void* context, const unsigned char* word, int length),
                        void* context) {
  if (slot == nullptr || slot->compressed == nullptr || slot->spellContext == nullptr) return false;
  Walk w{};
  w.slot = slot;
  w.cs = slot->compressed;
  w.ctx = slot->spellContext;
  w.state = slot->spellState;
  w.older = slot->type == kPdTypeOldCompressed;
  if (w.cs->blockBuffer == nullptr || w.cs->steps == nullptr || w.cs->entryBuffer == nullptr)
    return false;
  for (uint32_t k = 0; k < w.cs->usableBlocks; ++k) {
    if (!load_block(w, static_cast<int>(k))) return false;
    uint32_t position = 0;
    w.previousLength = 0;
    while (position < w.cs->decodedCount) {
      Entry e;
      if (decode_entry(w, &position, &e) == Step::kDamaged) break;
      if (e.negative && e.length > 0) visit(context, e.word, e.length);
    }
  }
  return true;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDdecod2(const unsigned char* word, int16_t length, int16_t block, int16_t further,
                 SfContext* ctx, SfState* state) {
  return walk_blocks(word, length, block, further, ctx, state, false);
}

int32_t PDdecodOldSD(const unsigned char* word, int16_t length, int16_t block, int16_t further,
                     SfContext* ctx, SfState* state) {
  return walk_blocks(word, length, block, further, ctx, state, true);
}

int32_t PDget(const unsigned char* word, int16_t length, DictionarySlot* slot) {
  if (slot == nullptr || slot->compressed == nullptr || slot->spellContext == nullptr) return 11;
  SfContext* ctx = slot->spellContext;
  SfState* state = slot->spellState;
  if (length > static_cast<int16_t>(ctx->maxWordLength) || length > lingu::sd::kMaxEntryWord)
    return kPdNothingFound;
  if (length < 1) return 11;
  state->entryFlags = 0;
  state->slotCount = 0;
  state->requestCode = 3;
  slot->compressed->listingMode = 0;
  if (slot->compressed->usableBlocks == 0) return 11;
  uint16_t further = 0;
  const int16_t block =
      compressed_spell_calls().bisrch(word, 0, static_cast<int16_t>(length - 1), &further, ctx);
  return walk_blocks(word, length, block, static_cast<int16_t>(further), ctx, state, false);
}

int32_t PDgetword(DictionarySlot* slot) {
  if (slot == nullptr || slot->compressed == nullptr || slot->spellContext == nullptr) return 8;
  CompressedState* cs = slot->compressed;
  SfContext* ctx = slot->spellContext;
  SfState* state = slot->spellState;
  state->entryFlags = 0;
  state->slotCount = 0;
  state->requestCode = 3;
  cs->listingMode = 1;
  const uint32_t blocks = cs->usableBlocks;
  uint32_t b = cs->listBlock;
  if (b >= blocks) return 8;
  static const unsigned char kEmpty[3] = {0, 0, 0};
  for (;;) {
    const uint32_t started = b;
    const int16_t further = b + 1 < blocks ? 1 : 0;
    const int32_t answer = walk_blocks(kEmpty, 2, static_cast<int16_t>(b), further, ctx, state,
                                       slot->type == kPdTypeOldCompressed);
    b = cs->listBlock;
    if (answer == kPdListingEnd) return 0;
    cs->listPosition = 0;
    if (b >= blocks) {
      cs->listBlock = static_cast<uint16_t>(b);
      return answer;
    }
    // A block that cannot be read ends the listing.
    if (b <= started) {
      cs->listBlock = static_cast<uint16_t>(blocks);
      return kNone;
    }
  }
}
