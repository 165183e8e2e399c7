#include "engine/proof/hyphenation_blocks.h"

#include <algorithm>
#include <cstring>

#include "engine/proof/hyphenation_file.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Reads the expanded bytes of one block, code by code.
class BlockReader {
 public:
  BlockReader(const IhPatternSet& set, const IhBlock& block)
      : set_(set),
        code_(block.offset - 1),
        bounded_(block.bounded),
        endCode_(block.endOffset - 1),
        endPosition_(block.bounded ? std::max<uint32_t>(block.endOpening, 1) - 1 : 0) {
    valid_ = load();
    position_ = std::max<uint32_t>(block.opening, 1) - 1;
  }

  bool next(unsigned char* byte) {
    if (!valid_) return false;
    while (position_ >= length_) {
      ++code_;
      position_ = 0;
      if (!load()) return valid_ = false;
    }
    if (bounded_ && (code_ > endCode_ || (code_ == endCode_ && position_ >= endPosition_)))
      return valid_ = false;
    *byte = expansion_[position_++];
    return true;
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
  // Enters the code at code_; false at the end of the data or at a code 0.
  bool load() {
    if (code_ >= set_.data.size()) return false;
    const unsigned char code = set_.data[code_];
    if (code == 0) return false;
    expansion_ = set_.codes.data() + set_.codeOffsets[code];
    length_ = set_.codeLengths[code];
    return true;
  }

  const IhPatternSet& set_;
  uint32_t code_;
  uint32_t position_ = 0;
  const unsigned char* expansion_ = nullptr;
  uint32_t length_ = 0;
  bool valid_ = false;
  bool bounded_;
  uint32_t endCode_;
  uint32_t endPosition_;
};

enum class Compare { kEnd, kNoMatch, kMatch };

// The text is a prefix of the rest (the rest reads as 0 beyond its length).
Compare prefix_compare(const unsigned char* rest, int restLength, const unsigned char* text,
                       int length) {
  for (int i = 0; i < length; ++i) {
    const unsigned char r = i < restLength ? rest[i] : 0;
    if (r < text[i]) return Compare::kEnd;
    if (r > text[i]) return Compare::kNoMatch;
  }
  return Compare::kMatch;
}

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

}  // namespace

int IHbsearch(const unsigned char key[3], const IhPatternSet& set, IhBlock* block) {
  const uint32_t packed = (uint32_t{key[0]} << 16) | (uint32_t{key[1]} << 8) | key[2];
  const auto& index = set.index;
  const auto it = std::lower_bound(index.begin(), index.end(), packed,
                                   [](const IhIndexEntry& e, uint32_t k) { return e.key < k; });
  if (it == index.end() || it->key != packed) return 0;
  block->offset = it->offset;
  block->opening = it->opening;
  const auto after = it + 1;
  block->bounded = after != index.end();
  block->endOffset = block->bounded ? after->offset : 0;
  block->endOpening = block->bounded ? after->opening : 0;
  return 1;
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
    unsigned char kind = 0;
    for (;;) {
      unsigned char byte = 0;
      if (!reader.next(&byte)) return 0;
      if (byte < kIhFirstLetter) {
        kind = byte;
        break;
      }
      if (length >= kIhMaxText) return 0;
      text[length++] = byte;
    }

    // Spelling-change rules carry their context before the last blank and
    // the replacement after it.
    const bool change = mode == kIhModeSplit && (kind == kIhKindChange || kind == kIhKindChangeGiven);
    const int blank = change ? last_blank(text, length) : -1;
    Compare compare = Compare::kNoMatch;
    if (mode == kIhModeWordStart && kind != kIhKindBoundary)
      compare = whole_compare(rest, restLength, text, length, flag == (capital != 0));
    else
      compare = prefix_compare(rest, restLength, text, blank >= 0 ? blank : length);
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
