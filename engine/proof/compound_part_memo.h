// The last parts that a compound analysis found missing from the lexicon.
// The split loop tries the same rest of the word as a last part again for
// every first-part record of the same length (one record per linking
// element), and the seam checks try it once more; a last part the lexicon
// does not hold is looked up once per analysis. An entry keeps the part's
// text and the case class and capital map it was looked up with, and what
// the failed look-up set in the spell state, which a repeated look-up would
// set again: the memo sets that instead of decoding the blocks once more. The memo lives for one analysis (ICcmp), as the user dictionaries
// and the cache do not change within it.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

struct IcRequest;

inline constexpr int kCmpMemoParts = 8;

// What a failed look-up of a part sets, whatever the state before it: it
// clears the slots' flags, entry numbers, marks, extras and usage, the
// hyphenation mask (when the flags before it allow) and the entry flags and
// slot count, and sets the request code. It leaves the slots' case codes,
// capital maps and classes as they were.
struct CmpMissedState {
  uint16_t requestCode;
  int16_t entryFlags;
  int16_t slotCount;
  uint32_t hyphenBits[2];
  uint16_t slotEntryNumbers[kSfSlots];
  uint8_t slotMarks[kSfSlots];
  uint8_t slotUsage[kSfSlots];
  uint16_t slotFlags[kSfSlots];
  uint8_t slotExtras[kSfSlots];
};

struct CmpMissedPart {
  unsigned char text[65];
  int16_t length;
  uint8_t caseClass;
  uint32_t capitalMap[2];
  CmpMissedState state;
};

struct CmpPartMemo {
  uint8_t active;  // nonzero while an analysis runs
  uint8_t count;   // entries in use
  uint8_t next;    // the entry written next once all are in use
  CmpMissedPart parts[kCmpMemoParts];
};

namespace lingu::LINGU_INSTANCE_NS {

// Opens the memo for one analysis (empty) and closes it at the end.
struct PartMemoScope {
  CmpPartMemo* memo;
  uint8_t kept;
  explicit PartMemoScope(CmpPartMemo* m) : memo(m), kept(m->active) {
    memo->active = 1;
    memo->count = 0;
    memo->next = 0;
  }
  ~PartMemoScope() {
    memo->active = kept;
    memo->count = 0;
  }
  PartMemoScope(const PartMemoScope&) = delete;
  PartMemoScope& operator=(const PartMemoScope&) = delete;
};

// Verifies a part of the word as ICverify does, with the answer of a part
// already found missing in this analysis given back with the state its
// look-up left.
int32_t verify_part(unsigned char* part, int16_t length, IcRequest* r);

}  // namespace lingu::LINGU_INSTANCE_NS
