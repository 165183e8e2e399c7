// Compressed dictionaries are not read yet: opening one answers that the type
// is not available, so no slot of type 5 or 7 ever exists and the other calls
// below are never reached with one.
#include "engine/userdict/compressed_seam.h"

namespace lingu::LINGU_INSTANCE_NS {

uint16_t compressed_open(DictionarySlot* /*slot*/, PdDbRequest* /*request*/) { return kPdBadType; }

void compressed_release(DictionarySlot* /*slot*/) {}

int32_t compressed_replacement_place(const DictionarySlot* /*slot*/, uint32_t /*altOffset*/,
                                     int32_t* /*handle*/, uint32_t* /*position*/) {
  return 8;
}

bool compressed_may_be_negative(const DictionarySlot* /*slot*/, const unsigned char* /*word*/,
                                int /*length*/) {
  return false;
}

int32_t compressed_lookup(DictionarySlot* /*slot*/, const unsigned char* /*word*/, int /*length*/) {
  return kPdNothingFound;
}

void compressed_listing_begin(DictionarySlot* /*slot*/) {}

int32_t compressed_listing_next(DictionarySlot* /*slot*/) { return 8; }

int32_t compressed_wildcard(DictionarySlot* /*slot*/, unsigned char* /*pattern*/, int /*length*/) {
  return 11;
}

int32_t compressed_anagrams(DictionarySlot* /*slot*/, unsigned char* /*word*/, int /*length*/) {
  return 11;
}

int32_t compressed_corrections(DictionarySlot* /*slot*/, unsigned char* /*word*/, int /*mode*/) {
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
