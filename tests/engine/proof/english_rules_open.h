// A test with the repository's English rule part opened on the small test
// lexicon: the application and database elements the engine made for it.
#pragma once

#include <gtest/gtest.h>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace lingu::test {

class EnglishRulesOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_.open(io_, data_file(english_rules())), 0);
    app_ = engine_.element();
    db_ = PRGetDbElem(engine_.app(), io_.dbId);
  }
  void TearDown() override { engine_.close(io_); }
  Engine engine_;
  _PR_DB_IO io_{};
  PrAppElem* app_ = nullptr;
  PrDbElem* db_ = nullptr;
};

}  // namespace lingu::test
