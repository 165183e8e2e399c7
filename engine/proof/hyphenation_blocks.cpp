#include "engine/proof/hyphenation_blocks.h"

#include <algorithm>
#include <cstring>

#include "engine/proof/hyphenation_file.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Reads the expanded bytes of one block, code by code. `limit_` is where the
// current code's expansion stops being this block's: its length, or in the
// code where the next key's block begins, that block's first byte.
class BlockReader {
 public:
  BlockReader(const IhPatternSet& set, const IhBlock& block)
      : set_(set),
        code_(block.offset - 1),
        bounded_(block.bounded),
        endCode_(block.endOffset - 1),
        endPosition_(block.bounded ? std::max<uint32_t>(block.endOpening, 1) - 1 : 0) {
    position_ = std::max<uint32_t>(block.opening, 1) - 1;
    if (!load()) limit_ = 0;
  }

  bool next(unsigned char* byte) {
    if (position_ < limit_) {
      *byte = expansion_[position_++];
      return true;
    }
    return next_code(byte);
  }

  bool read_mask(int size, uint32_t* mask) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      unsigned char byte = 0;
      if (!next(&byte)) return false;
      value = (value << 8) | byte;
    }
    *mask = value;
    return true;
  }

 private:
  bool next_code(unsigned char* byte) {
    for (;;) {
      // The block ends inside this code, or this code ends the data.
      if (stopped_ || (bounded_ && code_ >= endCode_)) return false;
      ++code_;
      position_ = 0;
      if (!load()) return false;
      if (position_ < limit_) {
        *byte = expansion_[position_++];
        return true;
      }
    }
  }

  // Enters the code at code_; false (and nothing more to read) at the end of
  // the data, at a code 0, or past the block's end.
  bool load() {
    if (code_ >= set_.data.size() || (bounded_ && code_ > endCode_)) return stop();
    const unsigned char code = set_.data[code_];
    if (code == 0) return stop();
    expansion_ = set_.codes.data() + set_.codeOffsets[code];
    limit_ = set_.codeLengths[code];
    if (bounded_ && code_ == endCode_) limit_ = std::min(limit_, endPosition_);
    return true;
  }
  bool stop() {
    stopped_ = true;
    limit_ = 0;
    return false;
  }

  const IhPatternSet& set_;
  uint32_t code_;
  uint32_t position_ = 0;
  const unsigned char* expansion_ = nullptr;
  uint32_t limit_ = 0;
  bool stopped_ = false;
  bool bounded_;
  uint32_t endCode_;
  uint32_t endPosition_;
};

enum class Compare { kEnd, kNoMatch, kMatch };

// The text equals the whole rest and the capital flags agree. Entries sort by
// text, so a longer text that agrees with the whole rest (and carries the
// word's flag) ends the search.
Compare whole_compare(const unsigned char* rest, int restLength, const unsigned char* text,
                      int length, bool flagsEqual) {
  const int common = std::min(length, restLength);
  for (int i = 0; i < common; ++i) {
    if (rest[i] < text[i]) return Compare::kEnd;
    if (rest[i] > text[i]) return Compare::kNoMatch;
  }
  if (length > restLength) return flagsEqual ? Compare::kEnd : Compare::kNoMatch;
  if (length < restLength) return Compare::kNoMatch;
  return flagsEqual ? Compare::kMatch : Compare::kNoMatch;
}

int last_blank(const unsigned char* text, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (text[i] == ' ') return i;
  return -1;
}

uint32_t shift_right(uint32_t mask, int by) { return by >= 32 ? 0 : mask >> by; }

// A spelling-change rule acts only when its stretch neither begins with the
// core's first letter nor ends with its last.
bool stretch_inside(const IhSplitPlace& split, int contextLength) {
  const int p = split.position;
  return p - (contextLength + 1) / 2 != 1 && p + contextLength / 2 + 2 != split.coreLength;
}

// The block of the index entry `it`; answers 1.
int found_block(const IhPatternSet& set, std::vector<IhIndexEntry>::const_iterator it,
                IhBlock* block) {
  block->entry = static_cast<uint32_t>(it - set.index.begin());
  block->offset = it->offset;
  block->opening = it->opening;
  const auto after = it + 1;
  block->bounded = after != set.index.end();
  block->endOffset = block->bounded ? after->offset : 0;
  block->endOpening = block->bounded ? after->opening : 0;
  return 1;
}

// Where each pair of first letters begins in the index (see pairStart);
// false when there is no memory for the table.
bool make_pair_starts(const IhPatternSet& set) {
  try {
    set.pairStart.assign(0x10001, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto count = static_cast<uint32_t>(set.index.size());
  uint32_t pair = 0;
  for (uint32_t k = 0; k < count; ++k)
    while (pair <= (set.index[k].key >> 8)) set.pairStart[pair++] = static_cast<uint16_t>(k);
  while (pair <= 0x10000) set.pairStart[pair++] = static_cast<uint16_t>(count);
  return true;
}

}  // namespace

int IHbsearch(const unsigned char key[3], const IhPatternSet& set, IhBlock* block) {
  const uint32_t packed = (uint32_t{key[0]} << 16) | (uint32_t{key[1]} << 8) | key[2];
  if (set.index.empty()) return 0;
  if (set.pairStart.empty() && !make_pair_starts(set)) {
    // Without the table the whole index is searched: the same answer.
    const auto it = std::lower_bound(set.index.begin(), set.index.end(), packed,
                                     [](const IhIndexEntry& e, uint32_t k) { return e.key < k; });
    if (it == set.index.end() || it->key != packed) return 0;
    return found_block(set, it, block);
  }
  const uint32_t pair = packed >> 8;
  const auto first = set.index.begin() + set.pairStart[pair];
  const auto last = set.index.begin() + set.pairStart[pair + 1];
  const auto it = std::lower_bound(first, last, packed,
                                   [](const IhIndexEntry& e, uint32_t k) { return e.key < k; });
  if (it == last || it->key != packed) return 0;
  return found_block(set, it, block);
}

uint16_t block_kinds(const IhPatternSet& set, uint32_t entry) {
  IhBlock block;
  const IhIndexEntry& e = set.index[entry];
  block.entry = entry;
  block.offset = e.offset;
  block.opening = e.opening;
  block.bounded = entry + 1 < set.index.size();
  block.endOffset = block.bounded ? set.index[entry + 1].offset : 0;
  block.endOpening = block.bounded ? set.index[entry + 1].opening : 0;
  BlockReader reader(set, block);
  uint16_t kinds = 0;
  int length = 0;
  bool first = true;
  for (;;) {
    unsigned char header = 0;
    if (!reader.next(&header)) return kinds;
    const int drop = header & 63;
    if (first) {
      length = 0;
      first = false;
    } else {
      if (drop > length) return kinds;
      length -= drop;
    }
    unsigned char byte = 0;
    for (;;) {
      if (!reader.next(&byte)) return kinds;
      if (byte < kIhFirstLetter) break;
      if (length >= kIhMaxText) return kinds;
      ++length;
    }
    kinds = static_cast<uint16_t>(kinds | (1u << byte));
    uint32_t payload = 0;
    if (!reader.read_mask(payload_size(byte), &payload)) return kinds;
  }
}

bool build_changed_word(const unsigned char* core, int coreLength, int from, int resume,
                        const unsigned char* replacement, int replacementLength,
                        unsigned char* out, int* outLength) {
  from = std::clamp(from, 0, coreLength);
  resume = std::clamp(resume, from, coreLength);
  const int length = from + replacementLength + (coreLength - resume);
  if (length > kIhMaxWord) return false;
  std::memcpy(out, core, static_cast<size_t>(from));
  std::memcpy(out + from, replacement, static_cast<size_t>(replacementLength));
  std::memcpy(out + from + replacementLength, core + resume, static_cast<size_t>(coreLength - resume));
  out[length] = 0;
  *outLength = length;
  return true;
}

int IHdecode(const IhBlock& block, const unsigned char* rest, int restLength, int capital,
             const IhSplitPlace* split, IhRequest* request, IhWordState& state) {
  if (restLength < 1) return 0;
  const int16_t mode = request->op;
  if (mode < kIhModeSplit || mode > kIhModeSuffix) return 0;
  const IhPatternSet& set = *request->patterns;
  BlockReader reader(set, block);
  unsigned char text[kIhMaxText + 1];
  int length = 0;
  // Leading letters of the text that equal the rest's (the rest reading as 0
  // beyond its length, which no letter equals). Entries are front coded, so
  // this carries over from one entry to the next.
  int agree = 0;
  const auto rest_at = [&](int i) -> unsigned char { return i < restLength ? rest[i] : 0; };
  bool first = true;
  for (;;) {
    unsigned char header = 0;
    if (!reader.next(&header)) return 0;
    const int drop = header & 63;
    const bool flag = (header & 0x80) != 0;
    if (first) {
      length = 0;
      first = false;
    } else {
      if (drop > length) return 0;
      length -= drop;
    }
    agree = std::min(agree, length);
    unsigned char kind = 0;
    for (;;) {
      unsigned char byte = 0;
      if (!reader.next(&byte)) return 0;
      if (byte < kIhFirstLetter) {
        kind = byte;
        break;
      }
      if (length >= kIhMaxText) return 0;
      if (agree == length && byte == rest_at(length)) ++agree;
      text[length++] = byte;
    }

    // Spelling-change rules carry their context before the last blank and
    // the replacement after it.
    const bool change = mode == kIhModeSplit && (kind == kIhKindChange || kind == kIhKindChangeGiven);
    const int blank = change ? last_blank(text, length) : -1;
    Compare compare = Compare::kNoMatch;
    if (mode == kIhModeWordStart && kind != kIhKindBoundary) {
      compare = whole_compare(rest, restLength, text, length, flag == (capital != 0));
    } else {
      // The text (or a rule's context) is a prefix of the rest when all its
      // letters agree; else the first letter that differs decides.
      const int compared = blank >= 0 ? blank : length;
      if (agree >= compared)
        compare = Compare::kMatch;
      else
        compare = rest_at(agree) < text[agree] ? Compare::kEnd : Compare::kNoMatch;
    }
    if (compare == Compare::kEnd) return 0;
    uint32_t payload = 0;
    if (!reader.read_mask(payload_size(kind), &payload)) return 0;
    if (compare != Compare::kMatch) continue;

    switch (kind) {
      case kIhKindBreak:
        state.markA = true;
        break;
      case 0:
      case kIhKindNoBreak:
        state.markB = true;
        break;
      case kIhKindWholeWord:
        state.wholeFound = true;
        state.wholeMask = payload;
        break;
      case kIhKindChange:
      case kIhKindChangeGiven: {
        if (!change || blank < 0 || split == nullptr || !stretch_inside(*split, blank)) break;
        const int replacementLength = length - blank - 1;
        if (kind == kIhKindChange) {
          if (!split->changesAllowed) break;
          state.ruleMask = payload;
          state.contextLength = blank;
          state.replacementLength = replacementLength;
          std::memcpy(state.replacement, text + blank + 1, static_cast<size_t>(replacementLength));
          return 2;
        }
        // Given hyphenation: the changed word is made at once and not
        // hyphenated; the word's own mask stays.
        const int from = std::max(split->position - (blank + 1) / 2 - 1, 0);
        const int resume = split->position + blank / 2 + 2;
        unsigned char changed[kIhMaxWord + 1];
        int changedLength = 0;
        if (!build_changed_word(split->core, split->coreLength, from, resume, text + blank + 1,
                                replacementLength, changed, &changedLength))
          break;
        std::memcpy(request->changedWord, changed, static_cast<size_t>(changedLength) + 1);
        request->changed = 1;
        request->changedMask.bits[0] = shift_right(payload, from);
        break;
      }
      case kIhKindAltI:
      case kIhKindAltH:
        if (set.variant == (kind == kIhKindAltI ? 'i' : 'h')) {
          request->changedMask.bits[0] = payload;
          state.altTaken = true;
        }
        break;
      case kIhKindBoundary:
        if (mode == kIhModeWordStart && !(length < restLength && rest[length] == '-')) {
          state.boundaryFound = true;
          state.boundaryLength = length;
        }
        break;
      case kIhKindElision:
      case kIhKindSuffix:
        if (mode == (kind == kIhKindElision ? kIhModeElision : kIhModeSuffix)) {
          state.affixMask = static_cast<uint16_t>(payload);
          state.affixLength = length;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS
