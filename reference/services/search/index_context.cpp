/*
 * Describes a database's word index to the decoder, after checking that its counts and table sizes
 * fit together. When a check fails the answer is false and the caller's context is left as it was.
 * On success the context holds pointers into the record's own buffers, so the record must stay
 * alive and unchanged while the context is used.
 */
#include "reference/services/search/index_context.h"

#include "engine/spell/word_index.h"
#include "reference/core/shared_state.h"

namespace lingu::reference::search {

bool index_decoding_context(const RE_rdb* rdb, RfContext* c) {
  const WordIndex& w = rdb->search;
  if (!w.present || w.decoderKind != 1 || w.readerSize == 0) return false;
  // The upper limit of 32767 is there because the context keeps the block count in an int16_t.
  const uint32_t blocks = w.keys.row.count;
  if (blocks == 0 || blocks > 32767 || w.keys.bytes.size() < size_t{blocks} * 4 ||
      w.blocks.bytes.size() < size_t{blocks} * w.readerSize)
    return false;
  if (w.codeWidth < 9 || w.codeWidth > 12 || w.codeTable.bytes.size() < size_t{w.codeTable.row.count} * 3 ||
      w.literalLimit < 1 || w.literalLimit >= static_cast<int>(w.codeTable.row.count))
    return false;
  *c = RfContext{};
  c->blockSize = w.readerSize;
  c->blockBase = w.row.offset + w.blocks.row.offset;
  c->codeText = w.codeText.bytes.data();
  c->codeTextSize = static_cast<uint32_t>(w.codeText.bytes.size());
  c->codeTable = w.codeTable.bytes.data();
  c->codeCount = w.codeTable.row.count;
  // The table holds two bytes per code, then one length byte per code: with 600 codes the lengths
  // begin at byte 1200.
  c->codeLengths = w.codeTable.bytes.data() + size_t{w.codeTable.row.count} * 2;
  c->blockKeys = w.keys.bytes.data();
  c->blockCount = static_cast<int16_t>(blocks);
  c->codeWidth = w.codeWidth;
  c->literalLimit = w.literalLimit;
  c->indexKeyLength = w.indexKeyLength;
  // The identity table (an index without its own) lives in its own block.
  c->collationTable = w.identity.empty() ? &w.collationTable
                                         : reinterpret_cast<const ColTab*>(w.identity.data());
  c->blockData = w.blocks.bytes.data();
  c->blockDataSize = static_cast<uint32_t>(w.blocks.bytes.size());
  c->decoderKind = 1;
  c->longestWord = 63;
  return true;
}

}  // namespace lingu::reference::search
