// REidxlst 250 (with its pages), 210, 120, 150, 147, 180 and 260 with any
// bytes as the word.
#define LINGU_REFERENCE 1

#include "reference/services/word_lists.h"
#include "tests/fuzz/thesaurus_personal_fixture.h"

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* s : {"ca?", "*", "?", "h*e", "listen", "house", "silent", "**??", "a b"})
    seeds->push_back(s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lingu::fuzz::PersonalFixture* o = lingu::fuzz::personal_fixture("lists");
  // One list block serves all inputs, tied to the kept database by its handle.
  static RE_idxlst_blk* list = [o] {
    RE_idxlst_blk* made = nullptr;
    if (REmemory(reinterpret_cast<void**>(&made), o->db, kReIdxLstBlock, 470, 3) != 0) std::abort();
    made->handleId = o->db->handleId;
    return made;
  }();
  std::string word(reinterpret_cast<const char*>(data), size);
  size_t nul = word.find('\0');
  if (nul != std::string::npos) word.resize(nul);
  // Run before each function so that it starts from the input's word, whatever an earlier call
  // left in the field. At most wordSize - 1 bytes are copied, which keeps the last place for the
  // terminator.
  auto put = [&]() {
    size_t n = word.size() < list->wordSize - 1u ? word.size() : list->wordSize - 1u;
    std::memcpy(list->word, word.data(), n);
    list->word[n] = 0;
  };
  auto check = [&](int32_t answer) {
    if (answer != 0 && answer != 4 && answer != 8) std::abort();
    if (list->count > list->capacity) std::abort();
  };
  put();
  check(REidxlst(list, 250, 470));
  // These commands continue the list that 250 just started, so they must come before another
  // function uses the block; 480 comes last.
  for (uint16_t command : {430, 430, 420, 430, 480}) check(REidxlst(list, 250, command));
  list->anagramLength = static_cast<int16_t>(size % 5);
  for (uint16_t function : {120, 147, 150, 180, 210, 260}) {
    put();
    // The options follow from the input's length and leave its bytes to the word. Block numbers
    // run from -1 to 2 and capital modes from 0 to 3: a length of 7 gives 2 and 3, with an anagram
    // length of 2.
    list->blockNumber = static_cast<int16_t>(size % 4) - 1;
    list->capitalMode = static_cast<uint8_t>(size % 4);
    check(REidxlst(list, function, 470));
  }
  return 0;
}
