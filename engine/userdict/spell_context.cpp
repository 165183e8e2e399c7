/*
 * Makes and frees the work area of the spell functions and adds words to a state's result list.
 * Each job is done once in a local function, and the SF and PDSF names are thin entries to it, so
 * both forms behave alike. The caller owns the work area and must free it through the same
 * function that made it, with flag 0.
 */
#include "engine/userdict/spell_context.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/suggestions.h"

namespace {

// The seven buffers lie in this order in the allocation: decode, compare,
// result, clitic, enclitic, word, candidate.
int32_t work_area(SfWorkArea** area, int16_t size, uint8_t flag) {
  if (area == nullptr) return 0;
  if (flag == 0) {
    if (*area == nullptr) return 0;
    // decodeBuffer is the start of the single allocation behind all seven buffers, so this one
    // call frees them all; the other six pointers must never be freed.
    std::free((*area)->decodeBuffer);
    std::free(*area);
    *area = nullptr;
    return 1;
  }
  // A work area already at *area is not freed here, so the caller must free it before making a new
  // one.
  auto* made = static_cast<SfWorkArea*>(std::calloc(1, sizeof(SfWorkArea)));
  if (made == nullptr) {
    *area = nullptr;
    return 0;
  }
  std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
  // With size 0 one byte is still requested, because calloc of zero bytes may return null and
  // would look like a failure. With size 65 the block has 455 bytes, and candidateBuffer starts at
  // byte 390.
  auto* buffers = static_cast<unsigned char*>(std::calloc(7 * bytes + (bytes == 0), 1));
  if (buffers == nullptr) {
    std::free(made);
    *area = nullptr;
    return 0;
  }
  made->decodeBuffer = buffers;
  made->compareBuffer = buffers + bytes;
  made->resultBuffer = buffers + 2 * bytes;
  made->cliticBuffer = buffers + 3 * bytes;
  made->encliticBuffer = buffers + 4 * bytes;
  made->wordBuffer = buffers + 5 * bytes;
  made->candidateBuffer = buffers + 6 * bytes;
  made->bufferSize = static_cast<int16_t>(bytes);
  *area = made;
  return 1;
}

// The state's list: the shared add step with the state's u16 buffer size.
int32_t add_to_state_list(const unsigned char* word, int16_t length, SfState* state,
                          uint8_t mode) {
  // A missing state or list answers 8, the same as a full list.
  if (state == nullptr || state->listText == nullptr || state->listOffsets == nullptr) return 8;
  if (state->listUsed < 0 || state->listWords < 0) return 8;
  using lingu::LINGU_INSTANCE_NS::DuplicateCheck;
  // Modes other than 1 and 2 add without a duplicate check.
  DuplicateCheck check = mode == 1   ? DuplicateCheck::kEveryWord
                         : mode == 2 ? DuplicateCheck::kLastWord
                                     : DuplicateCheck::kNone;
  static const unsigned char kEmpty[1] = {0};
  // A null word is added as an empty text, with its length forced to 0.
  return lingu::LINGU_INSTANCE_NS::suggestion_list_add(
      word != nullptr ? word : kEmpty, word != nullptr ? length : 0, &state->listWords,
      state->listMax, &state->listUsed, state->listSize, state->listText, state->listOffsets,
      check);
}

}  // namespace

#if !LINGU_REFERENCE
int32_t SFmemory(SfWorkArea** area, int16_t size, uint8_t flag) {
  return work_area(area, size, flag);
}
#endif

int32_t PDSFmemory(SfWorkArea** area, int16_t size, uint8_t flag) {
  return work_area(area, size, flag);
}

int32_t SFadd1(const unsigned char* word, int16_t length, SfState* state, uint8_t mode) {
  return add_to_state_list(word, length, state, mode);
}

int32_t PDSFadd1(const unsigned char* word, int16_t length, SfState* state, uint8_t mode) {
  return add_to_state_list(word, length, state, mode);
}
