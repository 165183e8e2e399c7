// A test over a database the builder wrote, opened and woken in one mode so
// that the word-index decoder's context is ready; the database goes back to
// sleep at the test's end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "engine/spell/word_index.h"
#include "tests/reference/core/fixture.h"

namespace lingu::test {

class WokenDatabaseTest : public ::testing::Test {
 protected:
  void wake(const lingu::build::ThesaurusData& data, int16_t mode) {
    std::vector<unsigned char> bytes = database_bytes(data);
    dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
    db = std::make_unique<OpenDatabase>(dir.path(), "t.dat");
    ASSERT_EQ(db->openAnswer, 0) << db->db->err->internalCode;
    RE_rdb* rdb = nullptr;
    RE_vdb* vdb = nullptr;
    ASSERT_EQ(lingu::reference::REWakeDatabase(db->db->handleId, mode, &rdb, &vdb, &err), 0);
    context = &rdb->context;
    context->indexFile = vdb->file;
  }
  void TearDown() override {
    if (db && db->db->handleId) lingu::reference::RESleepDatabase(db->db->handleId, 0, &err);
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> db;
  RE_err_rec err{};
  RfContext* context = nullptr;
};

}  // namespace lingu::test
