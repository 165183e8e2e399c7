// An engine application with the US English database of the data that
// tools/build-data makes, and a buffer block over a text for the grammar
// engine's calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"

namespace lingu::test {

// One error as handed over: rule, span and first alternative.
struct Finding {
  int ruleClass = 0;
  int subtype = 0;
  int offset = 0;
  int length = 0;
  std::string alternative;
  bool operator==(const Finding&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Finding& f);

class GrammarEnglish : public ::testing::Test {
 protected:
  // special: the database's special characters (0: none); tokenLimit as the
  // open block gives it; dir: where 01-spell.dat lies (default: the test data).
  // file and language: another language's data file.
  void open(const unsigned char special[5] = nullptr, uint16_t tokenLimit = 30,
            const std::string& dir = "", const std::string& file = "01-spell.dat",
            uint8_t language = 16);
  void TearDown() override;
  // Points the buffer block at `text` (kept by the fixture) from pos 0.
  void set_text(const std::string& text, uint16_t options = 0);
  std::vector<Finding> findings() const;
  // Walks the whole text with `function`; the consumed lengths in order.
  std::vector<int> walk(int16_t function, std::vector<Finding>* all = nullptr);

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_;
  bool open_ = false;
  PrAppElem* element_ = nullptr;
  PrDbElem* dbElement_ = nullptr;
  std::string text_;
  int16_t limits_[4] = {0, 0, 0, 0};
  uint8_t layout_[6] = {0, 1, 0, 0, 0, 0};
  _PR_BUF_IO io_{};
};

}  // namespace lingu::test
