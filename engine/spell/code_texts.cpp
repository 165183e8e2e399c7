// Code texts expanded on first need, kept in chunks that never move (a
// reader holds pointers into them while it reads).
#include "engine/spell/code_texts.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/spell/lexicon_decoder.h"

// The code tables the texts come from and the chunks that hold the texts.
struct SfCodeTextStore {
  SfContext tables;
  unsigned char** chunks;  // chunkCount chunks of kChunkBytes
  uint32_t chunkCount;
  uint32_t chunkRoom;      // entries of `chunks`
  uint32_t used;           // bytes taken of the last chunk
};

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint32_t kChunkBytes = 4096;  // at least kCodeTextMax
static_assert(kChunkBytes >= static_cast<uint32_t>(kCodeTextMax));

// What a code that cannot be expanded, or has no letters, points to.
const unsigned char kNoText[1] = {0};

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

}  // namespace

bool prepare_code_texts(const SfContext* tables, uint32_t count, SfExpandedCodes* codes) {
  *codes = SfExpandedCodes{};
  auto* store = new (std::nothrow) SfCodeTextStore{};
  auto** texts = static_cast<const unsigned char**>(std::calloc(count, sizeof(unsigned char*)));
  auto* lengths = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
  if (store == nullptr || texts == nullptr || lengths == nullptr) {
    delete store;
    std::free(texts);
    std::free(lengths);
    return false;
  }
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
    delete store;
  }
  std::free(codes->texts);
  std::free(codes->lengths);
  *codes = SfExpandedCodes{};
}

const unsigned char* code_text_on_first_need(const SfExpandedCodes* codes, unsigned code,
                                             unsigned char* own, int* length) {
  const int n = expand_lexicon_code(&codes->store->tables, code, own);
  if (n <= 0) {
    *length = n < 0 ? kSfDamagedCode : 0;
    codes->lengths[code] = static_cast<uint16_t>(*length);
    codes->texts[code] = kNoText;
    return kNoText;
  }
  *length = n;
  unsigned char* room = take_room(codes->store, static_cast<uint32_t>(n));
  if (room == nullptr) return own;
  std::memcpy(room, own, static_cast<std::size_t>(n));
  codes->lengths[code] = static_cast<uint16_t>(n);
  codes->texts[code] = room;
  return room;
}

}  // namespace lingu::LINGU_INSTANCE_NS
