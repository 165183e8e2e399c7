// A compressed dictionary is opened only when it is whole: the header, every
// section offset and size, the block area, the word-beginning table and the
// Huffman counts are checked against each other and against the bytes the
// file holds, so a truncated or damaged file fails to open instead of
// opening with tables that point outside what was read.
#include "engine/userdict/compressed_open.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/support/hash.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/compressed_blocks.h"
#include "engine/userdict/word_requests.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

using namespace lingu::sd;

// Largest counts section a file can need: one run of 256 counts is 259 bytes.
constexpr uint32_t kMaxCountsSize = 3 * 256 + 1;
constexpr int kFilterBatch = 20;

// Reads exactly `n` bytes at `position`; false on any failure or a short read.
bool read_at(int32_t handle, uint32_t position, uint32_t n, unsigned char* out) {
  if (SLSeek(handle, position, 0) != 0) return false;
  if (n == 0) return true;
  uint32_t got = 0;
  return SLHRead(handle, n, out, &got) == 0 && got == n;
}

// The dictionary's length: the slot's, or what the file holds behind the
// base offset. False when the file cannot be measured or is shorter.
bool dictionary_length(const DictionarySlot* slot, int32_t handle, uint32_t* length) {
  if (SLSeek(handle, 0, 2) != 0) return false;
  uint32_t end = 0;
  if (SLFpos(handle, &end) != 0 || end < slot->baseOffset) return false;
  const uint32_t available = end - slot->baseOffset;
  if (slot->dataLength != 0) {
    if (slot->dataLength > available) return false;
    *length = slot->dataLength;
  } else {
    *length = available;
  }
  return true;
}

// The sections lie in order inside the dictionary, with the sizes the header
// states for the block index and the block area.
bool sections_agree(CompressedState* cs, const unsigned char* header, uint32_t length,
                    uint16_t blockSize, uint16_t blockCount) {
  const uint32_t a = read_be32(header + kOffsetA);
  const uint32_t b = read_be32(header + kOffsetB);
  const uint32_t c = read_be32(header + kOffsetC);
  const uint32_t d = read_be32(header + kOffsetD);
  const uint32_t e = read_be32(header + kOffsetE);
  const uint32_t f = read_be32(header + kOffsetF);
  if (a < kHeaderSize || b < a || c < b || d < c || e < d || f < e || f > length) return false;
  // Block k lies at A + k x blockSize. An empty dictionary holds one block
  // with a count of 0 while its block count is 0.
  const uint64_t blocks = uint64_t{blockCount} * blockSize;
  if (b - a != blocks && !(blockCount == 0 && (b - a == 0 || b - a == blockSize))) return false;
  const uint32_t indexSize = read_be16(header + kBlockIndexLength);
  if (indexSize != 4u * blockCount || d - c != indexSize) return false;
  if (c - b > kMaxBeginningTable || (c - b) != read_be16(header + kBeginningsLength)) return false;
  if (f - e == 0 || f - e > kMaxCountsSize) return false;
  cs->blockAreaOffset = a;
  cs->blockAreaSize = b - a;
  cs->beginningTableOffset = b;
  cs->beginningTableSize = c - b;
  cs->blockIndexOffset = c;
  cs->blockIndexSize = indexSize;
  cs->reservedOffset = d;
  cs->reservedSize = kReservedBytes;
  cs->countsOffset = e;
  cs->countsSize = f - e;
  cs->replacementOffset = f;
  cs->replacementSize = length - f;
  cs->usableBlocks = blockCount;
  return true;
}

// The table's header words must place its lead arrays and its pair table
// inside the bytes loaded.
bool beginnings_usable(const unsigned char* table, uint32_t size, SfState* state) {
  if (size < 16) return false;
  const uint32_t leadPosition = read_be16(table);
  const uint32_t leads = read_be16(table + 2);
  const uint32_t pairPosition = read_be16(table + 4);
  if (leadPosition < 17 || leads < 1 || pairPosition < 1) return false;
  const uint32_t leadBase = leadPosition - 1;
  if (!range_fits(size, leadBase, 4 * leads)) return false;
  // The pair table's second letters end one byte short of 512 bytes.
  if (!range_fits(size, pairPosition - 1, 511)) return false;
  state->quadCount = static_cast<uint16_t>(leads);
  state->quadBase = static_cast<uint16_t>(leadBase);
  state->quadOffsetBase = static_cast<uint16_t>(leadBase + 2 * leads);
  state->quadPairBase = static_cast<uint16_t>(pairPosition - 1);
  return true;
}

int32_t open_sd(DictionarySlot* slot, int32_t useHandle, int32_t handle) {
  CompressedState* cs = slot->compressed;
  SfContext* ctx = slot->spellContext;
  SfState* state = slot->spellState;
  if (cs == nullptr || ctx == nullptr || state == nullptr) return 8;
  const bool older = slot->type == kPdTypeOldCompressed;

  cs->nodes = static_cast<HuffmanNode*>(std::calloc(kHuffmanNodes, sizeof(HuffmanNode)));
  cs->reservedBytes = static_cast<unsigned char*>(std::calloc(kReservedBytes, 1));
  unsigned char header[kHeaderSize];
  if (cs->nodes == nullptr || cs->reservedBytes == nullptr) return 8;

  if ((useHandle & 0xFFFF) != 0) {
    if (handle < 0 || SLSeek(handle, slot->baseOffset, 0) != 0) return 8;
    slot->fileHandle = handle;
  } else {
    int32_t opened = -1;
    if (SLOpen(slot->dir, slot->name, &opened, kSlOpenReadOnly) != 0 || opened < 0) return 8;
    slot->fileHandle = opened;
  }
  const int32_t file = slot->fileHandle;
  ctx->lexiconFile = file;

  uint32_t length = 0;
  if (!dictionary_length(slot, file, &length) || length < kHeaderSize) return 8;
  if (!read_at(file, slot->baseOffset, kHeaderSize, header)) return 8;
  if (std::memcmp(header + kRefusedMark, kMarkerText, kRefusedMarkSize) == 0) return 8;

  const uint16_t blockSize = read_be16(header + kBlockSize);
  const uint16_t blockCount = read_be16(header + kBlockCount);
  // A block holds its two count bytes and at least one byte of code.
  if (blockSize < 3 || blockCount > kMaxBlocks) return 8;
  if (!sections_agree(cs, header, length, blockSize, blockCount)) return 8;
  if (uint64_t{slot->baseOffset} + cs->blockAreaOffset > 0xFFFFFFFFu) return 8;
  ctx->blockBase = slot->baseOffset + cs->blockAreaOffset;

  if (older) {
    cs->olderFormWord = read_be32(header + kOlderWord);
    slot->negativeCount = header[kOlderNegatives];
  } else {
    slot->negativeCount = header[kNegatives];
    slot->headerSigned = static_cast<int8_t>(header[kHeaderSigned + 1]);
    slot->headerByte3 = header[kHeaderByte3];
    slot->dataBytes = header[kDataBytes];
    cs->storedHeaderWord = read_be16(header + kHeaderWord);
    if (slot->dataBytes > kPdDataBytes) return 8;
  }
  uint8_t language = header[kLanguage];
  if (language > kHighestLanguage) language = 0;
  slot->language = language;
  ctx->language = language;
  ctx->maxWordLength = read_be16(header + kLongestWord);
  ctx->blockSize = blockSize;
  ctx->quadTableSize = static_cast<uint16_t>(cs->beginningTableSize);
  ctx->blockCount = static_cast<int16_t>(blockCount);
  ctx->indexKeyLength = header[kKeyLength];
  if (ctx->indexKeyLength < 1 || ctx->indexKeyLength > 4) return 8;

  cs->entryBuffer = static_cast<unsigned char*>(std::calloc(uint32_t{blockSize} * 8u, 1));
  if (cs->entryBuffer == nullptr) return 8;
  if (!older && slot->negativeCount > 0) {
    const uint32_t bytes = (3u * slot->negativeCount + 7u) / 8u;
    cs->negativeFilter = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (cs->negativeFilter == nullptr) return 8;
    cs->negativeFilterBits = static_cast<uint16_t>(8u * bytes);
  }

  // B: the word-beginning table.
  cs->beginnings = static_cast<unsigned char*>(std::malloc(cs->beginningTableSize + 1u));
  if (cs->beginnings == nullptr) return 8;
  if (!read_at(file, slot->baseOffset + cs->beginningTableOffset, cs->beginningTableSize,
               cs->beginnings))
    return 8;
  if (!beginnings_usable(cs->beginnings, cs->beginningTableSize, state)) return 8;
  ctx->quadTable = cs->beginnings;

  // C: the block index.
  cs->blockIndex = static_cast<unsigned char*>(std::malloc(cs->blockIndexSize + 1u));
  if (cs->blockIndex == nullptr) return 8;
  if (!read_at(file, slot->baseOffset + cs->blockIndexOffset, cs->blockIndexSize, cs->blockIndex))
    return 8;
  ctx->blockKeys = cs->blockIndex;

  // D: up to 256 reserved bytes (none in the compiler's files).
  const uint32_t reserved = cs->countsOffset - cs->reservedOffset;
  if (!read_at(file, slot->baseOffset + cs->reservedOffset,
               reserved < kReservedBytes ? reserved : kReservedBytes, cs->reservedBytes))
    return 8;

  // E: the counts, and the tree built from them.
  unsigned char counts[kMaxCountsSize];
  if (!read_at(file, slot->baseOffset + cs->countsOffset, cs->countsSize, counts)) return 8;
  if (!get_counts(counts, cs->countsSize, cs->nodes)) return 8;
  cs->root = build_tree(cs->nodes);
  const int depth = longest_code(cs->nodes, cs->root);
  if (depth < 1) return 8;
  cs->steps = static_cast<HuffmanStep*>(std::calloc(1u << kHuffmanFastBits, sizeof(HuffmanStep)));
  if (cs->steps == nullptr || !build_decoding_table(cs->nodes, cs->root, cs->steps)) return 8;
  cs->blockBuffer = OpenOutputBuffer(blockSize);
  if (cs->blockBuffer == nullptr) return 8;
  cs->decodedBlock = -1;
  uint32_t slots = kBlockCacheBytes / blockSize;
  if (slots > cs->usableBlocks) slots = cs->usableBlocks;
  if (slots > 0) {
    cs->cache = static_cast<unsigned char*>(std::malloc(size_t{slots} * blockSize));
    cs->cacheTags = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * slots));
    if (cs->cache == nullptr || cs->cacheTags == nullptr) return 8;
    for (uint32_t k = 0; k < slots; ++k) cs->cacheTags[k] = -1;
    cs->cacheSlots = slots;
  }

  ctx->ready = 0;
  state->heldBlock = -1;
  state->listAll = 0;
  ctx->attributeTable = SLLngToA(language);
  if (ctx->attributeTable == nullptr) return 8;
  return 0;
}

}  // namespace

void release_compressed(DictionarySlot* slot) {
  CompressedState* cs = slot->compressed;
  if (cs != nullptr) {
    std::free(cs->nodes);
    CloseOutputBuffer(cs->blockBuffer);
    std::free(cs->entryBuffer);
    std::free(cs->reservedBytes);
    std::free(cs->negativeFilter);
    std::free(cs->beginnings);
    std::free(cs->blockIndex);
    std::free(cs->steps);
    std::free(cs->cache);
    std::free(cs->cacheTags);
    std::free(cs);
    slot->compressed = nullptr;
  }
  if (slot->spellContext != nullptr) {
    slot->spellContext->blockKeys = nullptr;
    slot->spellContext->quadTable = nullptr;
    slot->spellContext->quadTableSize = 0;
    slot->spellContext->blockCount = 0;
    slot->spellContext->lexiconFile = -1;
  }
  if (slot->spellState != nullptr) {
    slot->spellState->quadCount = 0;
    slot->spellState->heldBlock = -1;
  }
  if (!slot->handleGiven && slot->fileHandle >= 0) SLClose(slot->fileHandle);
  slot->fileHandle = kPdNoHandle;
}

bool filter_admits(const CompressedState* cs, const unsigned char* word, int length) {
  if (cs == nullptr || cs->negativeFilter == nullptr || cs->negativeFilterBits == 0) return true;
  if (length < 1) return false;
  uint16_t hash = 0;
  uint16_t fold = 0;
  SLfun(word, 0, static_cast<int16_t>(length - 1), &hash, &fold);
  const uint32_t bit = fold & (cs->negativeFilterBits - 1u);
  return (cs->negativeFilter[bit >> 3] >> (bit & 7)) & 1u;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDSDinit(DictionarySlot* slot, int32_t useHandle, int32_t handle) {
  pd_note_change();
  if (slot == nullptr) return 8;
  return open_sd(slot, useHandle, handle) == 0 ? 0 : 8;
}

void PDFullCleanSDNeg(PdWordRequest* request) {
  if (request == nullptr) return;
  if (request->batch != nullptr) {
    for (int k = 0; k < kFilterBatch; ++k) std::free(request->batch[k]);
    std::free(request->batch);
  }
  std::free(request->word);
  std::free(request);
}

int32_t PDsdneg(PdDbRequest* request) {
  if (request == nullptr) return 8;
  DictionarySlot* slot = open_slot(request->did);
  if (slot == nullptr || slot->compressed == nullptr) return 8;
  if (slot->negativeCount == 0) return 0;
  CompressedState* cs = slot->compressed;
  if (cs->negativeFilter == nullptr) return 8;
  // Every entry is visited once, block by block, as a listing of the
  // dictionary would hand them out.
  auto mark = [](void* context, const unsigned char* word, int length) {
    auto* state = static_cast<CompressedState*>(context);
    uint16_t hash = 0;
    uint16_t fold = 0;
    SLfun(word, 0, static_cast<int16_t>(length - 1), &hash, &fold);
    const uint32_t bit = fold & (state->negativeFilterBits - 1u);
    state->negativeFilter[bit >> 3] =
        static_cast<unsigned char>(state->negativeFilter[bit >> 3] | (1u << (bit & 7)));
  };
  const bool walked = each_negative_word(slot, mark, cs);
  return walked ? 0 : 8;
}
