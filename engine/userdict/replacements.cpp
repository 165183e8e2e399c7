// Replacement texts of negative entries: the replacement-text file of an
// in-memory dictionary, reading texts back, and the negative-entry probe.
#include "engine/userdict/replacements.h"

#include <cstring>

#include "engine/support/files.h"
#include "engine/userdict/compressed_seam.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/table.h"

namespace lingu::LINGU_INSTANCE_NS {

// Appends the replacement text to the dictionary's temporary file and reports where it starts and
// how long it is. The two outputs are set only on success, so a caller must not use them after a
// failure. No terminator is written, which makes altLength the only record of where the text ends.
int32_t make_alt_entry(const unsigned char* text, uint16_t length, uint32_t* altOffset,
                       uint16_t* altLength, DictionarySlot* slot) {
  const int32_t handle = slot->ram != nullptr ? slot->ram->tempHandle : kPdNoHandle;
  uint32_t position = 0;
  if (handle < 0 || SLSeek(handle, 0, 2) != 0 || SLFpos(handle, &position) != 0)
    return kPdReadFailed;
  // The text ends at the first NUL or at length, whichever comes first: with length 5 and the
  // bytes "ab", NUL, "cd", n is 2.
  uint16_t n = 0;
  while (n < length && text[n] != 0) ++n;
  uint32_t written = 0;
  // An empty text writes nothing and still succeeds, with altLength 0.
  if (n > 0 && (SLFWrite(handle, n, text, &written) != 0 || written != n)) return kPdWriteFailed;
  *altOffset = position;
  *altLength = n;
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// The dictionary is looked up before the buffer is tested, so a null buffer answers 8 only when
// the dictionary is open and, for a compressed one, the place of the text was found.
int32_t PDgetalt(unsigned char* buffer, uint16_t length, uint32_t altOffset, uint16_t did) {
  DictionarySlot* slot = open_slot(did);
  if (slot == nullptr) return kPdReadFailed;
  int32_t handle = kPdNoHandle;
  uint32_t position = altOffset;
  if (slot->saveForm == kPdTypeCompressed) {
    if (compressed_replacement_place(slot, altOffset, &handle, &position) != 0) return kPdReadFailed;
  } else {
    handle = slot->ram != nullptr ? slot->ram->tempHandle : kPdNoHandle;
  }
  if (buffer == nullptr) return 8;
  // Position 0xFFFFFFFF and length 0 both answer success and leave the buffer untouched.
  if (position == 0xFFFFFFFFu) return 0;
  if (length == 0) return 0;
  if (handle < 0 || SLSeek(handle, position, 0) != 0) return kPdReadFailed;
  uint32_t count = 0;
  if (SLHRead(handle, length, buffer, &count) != 0 || count != length) return kPdReadFailed;
  return 0;
}

int32_t PDalt(PdAltRequest* request) {
  if (request == nullptr) return 8;
  pd_clear(request->status);
  if (!application_registered(request->application)) {
    pd_fail(request->status, kPdNotRegistered);
    return 8;
  }
  if (PDcheckDID(request->did) != 0) {
    pd_fail(request->status, kPdNotOpen);
    return 8;
  }
  // Both failure answers of PDgetalt, 8 and kPdReadFailed, become kPdNothingFound here.
  if (PDgetalt(request->buffer, request->altLength, request->altOffset, request->did) != 0) {
    pd_fail(request->status, kPdNothingFound);
    return 8;
  }
  return 0;
}

int32_t PDdefragalt(uint16_t /*did*/) { return 0; }

void alt_conv(int16_t* number, uint8_t* high, uint8_t* low) {
  if (*high == 0xFF && *low == 0xFF) return;
  if (*number == 0) {
    *number = static_cast<int16_t>(*high * 255 + *low);
    return;
  }
  // The unsigned view lets negative numbers survive the round trip: -1000 is 64536, which splits
  // into 253 and 21, and 253 * 255 + 21 casts back to -1000. The remainder is at most 254, so a
  // split never yields the pair 0xFF, 0xFF that means "do nothing".
  const uint16_t value = static_cast<uint16_t>(*number);
  *high = static_cast<uint8_t>(value / 255);
  *low = static_cast<uint8_t>(value % 255);
}

int32_t PDchknegs() {
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr) return 0;
  // Dictionary numbers start at 1 and didCount is itself a valid number, hence the inclusive
  // bound.
  for (uint16_t did = 1; did <= table->didCount; ++did) {
    const DictionarySlot* slot = table->slots[did];
    if (table->didMarks[did] == kPdInUse && slot != nullptr && slot->negativeCount != 0) return 1;
  }
  return 0;
}
