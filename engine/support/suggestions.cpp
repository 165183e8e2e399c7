#include "engine/support/suggestions.h"

#include <cstring>

#include "engine/support/text.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The new word equals a listed word when they agree over the longer of the
// two lengths, so a word given by length inside a longer text matches only
// when the text after it agrees up to the listed word's end.
bool same_word(const unsigned char* word, int16_t length, const unsigned char* listed) {
  const size_t listedLength = std::strlen(reinterpret_cast<const char*>(listed));
  if (length == 0) return listedLength == 0;  // the empty word
  const size_t n = listedLength > static_cast<size_t>(length) ? listedLength : length;
  return SLstrncmp(word, listed, static_cast<uint32_t>(n)) == 0;
}

}  // namespace

int32_t suggestion_list_add(const unsigned char* word, int16_t length, int16_t* count,
                            int16_t maxCount, int16_t* used, int32_t size, unsigned char* buffer,
                            uint16_t* offsets, DuplicateCheck check) {
  // A length below 1 stands for the empty word: it takes its NUL only, and
  // the bytes used never move backwards.
  if (length < 1) length = 0;
  if (*count >= maxCount) return 8;
  // The word and its NUL must fit into the buffer, and the new byte count
  // into the i16 bytes-used field; summed wide so that nothing wraps.
  constexpr int32_t kMostBytes = INT16_MAX;
  if (int32_t{*used} + length >= (size < kMostBytes ? size : kMostBytes)) return 8;

  if (check == DuplicateCheck::kEveryWord) {
    for (int k = 0; k < *count; ++k)
      if (same_word(word, length, buffer + offsets[k])) return 11;
  } else if (check == DuplicateCheck::kLastWord && *count > 0) {
    if (same_word(word, length, buffer + offsets[*count - 1])) return 11;
  }

  unsigned char* place = buffer + *used;
  offsets[*count] = static_cast<uint16_t>(*used);
  *count = static_cast<int16_t>(*count + 1);
  if (length > 0) std::memcpy(place, word, static_cast<size_t>(length));
  place[length] = 0;
  *used = static_cast<int16_t>(*used + length + 1);
  return 10;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t SFadd(const unsigned char* word, int16_t length, int16_t* count, int16_t* used,
              int16_t maxCount, int16_t maxBytes, unsigned char* buffer, uint16_t* offsets) {
  return lingu::LINGU_INSTANCE_NS::suggestion_list_add(
      word, length, count, maxCount, used, maxBytes, buffer, offsets,
      lingu::LINGU_INSTANCE_NS::DuplicateCheck::kEveryWord);
}

int32_t SFlstini(int16_t* count, int16_t* used, unsigned char* buffer, uint16_t* offsets) {
  *count = 0;
  *used = 0;
  buffer[0] = 0;
  offsets[0] = 0;
  return 10;
}
