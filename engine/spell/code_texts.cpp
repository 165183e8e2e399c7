// Code texts expanded on first need. A literal's text is read where it lies
// in the code text; a pair's is made from its halves' (worked out first and
// kept as well) and kept in chunks that never move (a reader holds pointers
// into them while it reads). What expanding a code alone would visit (the
// halves and the most halves pending at once) is kept with it, so a pair
// is damaged exactly where expanding it alone answers so.
#include "engine/spell/code_texts.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/spell/lexicon_decoder.h"
#include "engine/support/byte_order.h"
#include "engine/support/text.h"

// The code tables the texts come from and the chunks that hold the texts.
struct SfCodeTextStore {
  SfContext tables;
  uint16_t* walks;         // per code worked out: halves visited | most pending << 10
  unsigned char** chunks;  // chunkCount chunks of kChunkBytes
  uint32_t chunkCount;
  uint32_t chunkRoom;      // entries of `chunks`
  uint32_t used;           // bytes taken of the last chunk
};

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint32_t kChunkBytes = 4096;  // at least kCodeTextMax
static_assert(kChunkBytes >= static_cast<uint32_t>(kCodeTextMax));

// What a code that cannot be expanded, or has no letters, points to, and
// what one being worked out points to.
const unsigned char kNoText[1] = {0};
const unsigned char kOpen[1] = {0};

constexpr int kExpansionSteps = 512;  // halves one code's expansion may visit
constexpr int kPendingHalves = 20;    // halves that may wait at once
constexpr int kSound = 1, kBroken = 0, kNotKept = -1;

// Room for n bytes (n at most kChunkBytes) that never moves; null when
// memory runs out.
unsigned char* take_room(SfCodeTextStore* store, uint32_t n) {
  if (store->chunkCount == 0 || kChunkBytes - store->used < n) {
    if (store->chunkCount == store->chunkRoom) {
      const uint32_t room = store->chunkRoom == 0 ? 8 : 2 * store->chunkRoom;
      auto** grown = static_cast<unsigned char**>(std::realloc(store->chunks, room * sizeof(unsigned char*)));
      if (grown == nullptr) return nullptr;
      store->chunks = grown;
      store->chunkRoom = room;
    }
    auto* chunk = static_cast<unsigned char*>(std::malloc(kChunkBytes));
    if (chunk == nullptr) return nullptr;
    store->chunks[store->chunkCount++] = chunk;
    store->used = 0;
  }
  unsigned char* at = store->chunks[store->chunkCount - 1] + store->used;
  store->used += n;
  return at;
}

int broken(const SfExpandedCodes* codes, unsigned c) {
  codes->texts[c] = kNoText;
  codes->lengths[c] = kSfDamagedCode;
  return kBroken;
}

// Works out code c: kSound (its text, length and walk kept), kBroken (it
// cannot be expanded, kept as damaged) or kNotKept (nothing kept for it or
// the codes that led to it: no room, or it lies deeper than a sound code
// nests, so that whether it is sound alone is left to expand_lexicon_code).
int settle(const SfExpandedCodes* codes, unsigned c, int depth) {
  const SfContext& t = codes->store->tables;
  if (c >= codes->count) return kBroken;
  if (c == 0 || 2 * c + 1 >= t.codeTableSize || c >= t.codeLengthsSize) return broken(codes, c);
  const unsigned char* known = codes->texts[c];
  if (known == kOpen) return kBroken;  // a cycle of pairs
  if (known != nullptr) return codes->lengths[c] == kSfDamagedCode ? kBroken : kSound;
  if (depth > kExpansionSteps) return kNotKept;
  const unsigned char* entry = t.codeTable + 2 * c;
  if (c <= static_cast<unsigned>(t.literalLimit)) {
    const unsigned offset = lingu::read_le16(entry);
    const unsigned n = t.codeLengths[c];
    if (t.codeText == nullptr || !lingu::range_fits(t.codeTextSize, offset, n) ||
        n > static_cast<unsigned>(kCodeTextMax))
      return broken(codes, c);
    codes->texts[c] = n > 0 ? t.codeText + offset : kNoText;
    codes->lengths[c] = static_cast<uint16_t>(n);
    codes->store->walks[c] = 1;
    return kSound;
  }
  codes->texts[c] = kOpen;
  const unsigned firstHalf = entry[1] * 16u + entry[0] / 16u;
  const unsigned secondHalf = (entry[0] % 16u) * 256u + t.codeLengths[c];
  int a = settle(codes, firstHalf, depth + 1);
  int b = a == kSound ? settle(codes, secondHalf, depth + 1) : kBroken;
  if (a == kNotKept || b == kNotKept) {
    codes->texts[c] = nullptr;
    return kNotKept;
  }
  if (a != kSound || b != kSound) return broken(codes, c);
  const int firstLength = codes->lengths[firstHalf];
  const int secondLength = codes->lengths[secondHalf];
  const unsigned firstWalk = codes->store->walks[firstHalf];
  const unsigned secondWalk = codes->store->walks[secondHalf];
  const int length = firstLength + secondLength;
  const int steps = 1 + static_cast<int>(firstWalk & 0x3FF) + static_cast<int>(secondWalk & 0x3FF);
  const int firstPending = static_cast<int>(firstWalk >> 10) + 1;
  const int secondPending = static_cast<int>(secondWalk >> 10);
  const int pending = firstPending > secondPending ? firstPending : secondPending;
  if (length > kCodeTextMax || steps > kExpansionSteps || pending > kPendingHalves)
    return broken(codes, c);
  const unsigned char* text = kNoText;
  if (length > 0) {
    unsigned char* room = take_room(codes->store, static_cast<uint32_t>(length));
    if (room == nullptr) {
      codes->texts[c] = nullptr;
      return kNotKept;
    }
    if (firstLength > 0) std::memcpy(room, codes->texts[firstHalf], static_cast<std::size_t>(firstLength));
    if (secondLength > 0)
      std::memcpy(room + firstLength, codes->texts[secondHalf], static_cast<std::size_t>(secondLength));
    text = room;
  }
  codes->texts[c] = text;
  codes->lengths[c] = static_cast<uint16_t>(length);
  codes->store->walks[c] = static_cast<uint16_t>(steps | (pending << 10));
  return kSound;
}

}  // namespace

bool prepare_code_texts(const SfContext* tables, uint32_t count, SfExpandedCodes* codes) {
  *codes = SfExpandedCodes{};
  auto* store = new (std::nothrow) SfCodeTextStore{};
  auto** texts = static_cast<const unsigned char**>(std::calloc(count, sizeof(unsigned char*)));
  auto* lengths = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
  auto* walks = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
  if (store == nullptr || texts == nullptr || lengths == nullptr || walks == nullptr) {
    delete store;
    std::free(texts);
    std::free(lengths);
    std::free(walks);
    return false;
  }
  store->walks = walks;
  store->tables = *tables;
  codes->count = count;
  codes->texts = texts;
  codes->lengths = lengths;
  codes->store = store;
  return true;
}

void free_code_texts(SfExpandedCodes* codes) {
  if (codes == nullptr) return;
  if (SfCodeTextStore* store = codes->store; store != nullptr) {
    for (uint32_t c = 0; c < store->chunkCount; ++c) std::free(store->chunks[c]);
    std::free(store->chunks);
    std::free(store->walks);
    delete store;
  }
  std::free(codes->texts);
  std::free(codes->lengths);
  *codes = SfExpandedCodes{};
}

const unsigned char* code_text_on_first_need(const SfExpandedCodes* codes, unsigned code,
                                             unsigned char* own, int* length) {
  const int settled = settle(codes, code, 0);
  if (settled == kSound) {
    *length = codes->lengths[code];
    return codes->texts[code];
  }
  if (settled == kBroken) {
    *length = kSfDamagedCode;
    return kNoText;
  }
  // Not kept: expanded for this read alone.
  const int n = expand_lexicon_code(&codes->store->tables, code, own);
  *length = n < 0 ? kSfDamagedCode : n;
  return own;
}

}  // namespace lingu::LINGU_INSTANCE_NS
