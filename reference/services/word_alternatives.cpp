// Alternatives for a misspelt word. The correction search over the word
// index is not part of this engine yet: the call answers that it cannot make
// the list.
#include "reference/services/word_list_parts.h"

namespace lingu::reference {

int32_t alternatives(RE_idxlst_blk* block, uint16_t command) {
  (void)command;
  block->count = 0;
  REErrAPI(block->err, kReError, kErrFunction, 110);
  return kReError;
}

}  // namespace lingu::reference
