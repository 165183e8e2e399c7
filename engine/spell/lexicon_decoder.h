// The main-lexicon block decoder: walks consecutive lexicon blocks for the
// state's request, filling the result slots of a verification or handing
// matching entries of a listing or correction to SFchkwrd.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if !LINGU_REFERENCE
// Decodes block `block` and up to `count` further blocks. 10 when an entry
// was taken (or a key list ran out), 11 when none, or when a block cannot be
// read or is damaged; 8 when listAll is set.
LINGU_API int32_t SFdecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                           SfContext* context, SfState* state);
LINGU_API int32_t SFicdecode(const unsigned char* word, int16_t length, int16_t block,
                             int16_t count, SfContext* context, SfState* state);
// Fills result slot `slot` and entryFlags from a 7-byte attribute record.
// Answers 0.
LINGU_API int32_t SFdecbit(uint8_t mark, uint8_t language, int16_t slot,
                           const unsigned char* record, SfContext* context, SfState* state);

namespace lingu::LINGU_INSTANCE_NS {
// The usage bits of a 7-byte attribute record in `language` (into *usage)
// and whether the dialect bits admit the entry, as a verification's look-up
// decides them.
bool lexicon_usage_admits(uint8_t language, const unsigned char* record, int16_t dialect,
                          uint8_t* usage);
// Longest text of one code; a lexicon whose codes need more is damaged.
inline constexpr int kCodeTextMax = 256;
// Expands `code` of the context's code tables into `out` (kCodeTextMax
// bytes): its length, or -1 for a code that cannot be expanded.
int expand_lexicon_code(const SfContext* context, unsigned code, unsigned char* out);
// Expands every code below `count` at once, each from its halves' texts:
// lengths[c] and the text at offsets[c] are what expand_lexicon_code gives
// for c (kSfDamagedCode where it answers -1). Answers the texts (free with
// std::free), null when memory runs out.
unsigned char* expand_every_lexicon_code(const SfContext* context, uint32_t count,
                                         uint32_t* offsets, uint16_t* lengths);
// Prepares the facts of where the anchors of the blocks held in memory lie
// and what they begin with, so that a verification finds its anchor group by
// halving; each block's are worked out when a verification reads it a
// second time.
// A large anchor group gets steps the third time a verification reads on
// from its anchor (the fifth in a lexicon of 4,096 blocks or more), so that
// the walk halves into the group as well.
// A block that does not read cleanly gets no facts (it is walked as it
// stands); null when the lexicon has no skip directories or memory runs out.
const SfBlockAnchors* build_block_anchors(const SfContext* context);
void free_block_anchors(const SfBlockAnchors* anchors);
// What the anchor facts hold so far: blocks with facts, their facts, the
// large anchor groups with steps (places inside a group a verification goes
// on from) and their steps, and the bytes it all takes (with the per-block
// tables).
struct BlockAnchorFigures {
  std::size_t factBlocks, facts, stepGroups, steps, bytes;
};
BlockAnchorFigures block_anchor_figures(const SfBlockAnchors* anchors);

// What every entry a correction request can take for `word` looks like,
// when the caller knows it: `length` letters, at each place k one of the
// letters of allowed[k] (bit b of allowed[k][b / 64] for letter b). While a
// VariantRangeScope is open on this thread, the decoding of that state's
// request for that word passes over the entries that do not look so without
// comparing them, and over whole anchor groups whose shared letters do not.
struct VariantRange {
  const SfState* state;
  const unsigned char* word;
  int length;
  const uint64_t (*allowed)[4];
};
class VariantRangeScope {
 public:
  explicit VariantRangeScope(const VariantRange* range);
  ~VariantRangeScope();
  VariantRangeScope(const VariantRangeScope&) = delete;
  VariantRangeScope& operator=(const VariantRangeScope&) = delete;

 private:
  const VariantRange* previous_;
};
}  // namespace lingu::LINGU_INSTANCE_NS
#endif
