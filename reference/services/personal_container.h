// The container file of a personal thesaurus dictionary: a 1024-byte control
// header and up to four user dictionaries (compressed headwords, compressed
// texts, editable headwords, editable texts), each at a multiple of 8.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"
#include "reference/services/personal_state.h"

namespace lingu::reference {

inline constexpr uint32_t kPdHeaderSize = 1024;

// The control header, integers in native form.
struct PdHeader {
  char signature[9] = {};
  char description1[68] = {}, description2[12] = {}, description3[68] = {}, description4[68] = {};
  uint16_t identifier = 0;
  uint32_t stamp = 0;
  uint16_t language = 0;
  uint16_t headerValue = 0;
  uint32_t editHeadwordOffset = 0, editHeadwordLength = 0, headwordChanges = 0;
  uint32_t editTextLength = 0, editTextOffset = 0, textAdditions = 0;
  uint32_t compHeadwordOffset = 0, compHeadwordLength = 0, compHeadwordCount = 0;
  uint32_t compTextOffset = 0, compTextLength = 0, compTextCount = 0;
  uint16_t longestHeadword = 0;
  uint16_t carried1 = 0, carried2 = 0;
  uint32_t carried3 = 0;
  char shortText[12] = {};
  uint16_t shortValue = 0;
};

void encode_header(const PdHeader& header, unsigned char out[kPdHeaderSize]);
void decode_header(const unsigned char in[kPdHeaderSize], PdHeader* header);
// True when every present section (count not 0) lies after the header,
// inside a file of `fileSize` bytes, and no two overlap.
bool sections_sound(const PdHeader& header, uint64_t fileSize);

int32_t REPDMOpen(RE_pd_blk* block, PdState* state, PdRecord* record, int16_t pdHandle,
                  bool withFile, bool writable, bool counterGiven, uint16_t* counter);
int32_t REPDMSave(RE_pd_blk* block, PdState* state, PdRecord* record, bool compile);
int32_t REPDMClose(RE_pd_blk* block, PdState* state, PdRecord* record, bool keepChanges);

// Tests: the n-th file operation of the next saves (creating, writing,
// appending, syncing, renaming) fails; 0 switches the fault off. The count
// of those operations in the last save.
void pd_inject_save_fault(int n);
int pd_save_operations();

}  // namespace lingu::reference
