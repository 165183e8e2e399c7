// A small English database (layout 2, one entry per sense) and the blocks of
// a personal dictionary opened on it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference/core/blocks.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/services/personal_calls.h"
#include "tests/reference/core/fixture.h"

namespace lingu::test {

lingu::build::ThesaurusData small_english();

// One meaning as the look-up shows it.
struct ShownMeaning {
  int32_t entry;
  std::string text;
  std::vector<std::string> synonyms;
};

class PersonalTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The database the dictionary is opened on (small_english unless a test
  // needs more).
  virtual lingu::build::ThesaurusData database_data() { return small_english(); }

  // REPDdb on the block with `function`; the answer.
  int32_t pd(uint16_t function);
  // Opens `name` of the temporary directory with `function`.
  int32_t open(const std::string& name, uint16_t function);
  int32_t add_entry(const std::string& headword, uint16_t label, int32_t* entry);
  int32_t change(int32_t entry, uint16_t command, const std::string& fields);
  int32_t remove(int32_t entry, const std::string& headword);
  // The meanings that `word` shows, entry by entry.
  std::vector<ShownMeaning> look_up(const std::string& word);
  bool has_synonym(const std::vector<ShownMeaning>& meanings, const std::string& synonym);
  std::string file_bytes(const std::string& name) { return dir.read(name); }

  TempDir dir;
  OpenDatabase* database = nullptr;
  RE_pd_blk* block = nullptr;
  RE_pdedit_blk* edit = nullptr;
};

}  // namespace lingu::test
