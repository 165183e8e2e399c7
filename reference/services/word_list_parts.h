// What the word lists share: one run of a request over the word index with
// its own records and list storage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "reference/core/blocks.h"
#include "reference/core/shared_state.h"

namespace lingu::reference {

struct ListRun {
  static constexpr size_t kRecords = 64;
  ListRun() = default;
  ListRun(RfContext* context, uint16_t request, uint16_t capacity, uint32_t textSize);
  void reset(uint16_t request);
  std::vector<std::string> words() const;

  RfContext* context = nullptr;
  RfState s{};
  std::vector<unsigned char> texts;
  std::vector<uint16_t> offsets;
  std::vector<RfRecord> records;
  std::vector<unsigned char> recordTexts;
  std::vector<uint8_t> caseCodes;
  std::vector<uint32_t> maps;
  std::vector<unsigned char> blockBuffer;
};

// The block's word lowered, its capitalization and the block's mode in `s`.
std::string prepared_word(const RE_idxlst_blk* block, const RE_rdb* rdb, RfState* s);
// Copies words into the block's result buffer after the first `from`; the
// count reached.
uint16_t put_results(RE_idxlst_blk* block, const std::vector<std::string>& words, uint16_t from);

// Function 210: alternatives of the block's word with the personal words.
int32_t alternatives(RE_idxlst_blk* block, uint16_t command);

}  // namespace lingu::reference
