/*
 * Opens, modifies and closes applications through PRapp and looks at the resulting elements with
 * PRGetAppElem. The function number picks the action: 1 opens and writes the new id into the
 * block, 2 closes the id in the block, and 4 with sub 2048 changes the flags. The table is shared
 * by the whole process, so each test closes what it opened; several tests expect ids to start at 0
 * or an id to name nothing, and a leftover application would break them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/database.h"
#include "engine/userdict/table.h"

namespace {

// The call block is kept beside the return code because the id, the options and the status all
// come back in it.
struct Opened {
  _PR_APP_IO io{};
  int32_t rc = 0;
};

Opened open_app(uint32_t flags = 0, uint32_t options = 0) {
  Opened o;
  o.io.flags = flags;
  o.io.options = options;
  o.rc = PRapp(&o.io, 1, 0);
  return o;
}

// A fresh block with just the id is enough to close, so callers need not keep the block they
// opened with.
int32_t close_app(uint8_t id) {
  _PR_APP_IO io{};
  io.appId = id;
  return PRapp(&io, 2, 0);
}

TEST(AppTable, NullBlockIsABadCall) { EXPECT_EQ(PRapp(nullptr, 1, 0), 230); }

TEST(AppTable, OpenKeepsOnlyOptionBit4AndClearsTheStatus) {
  Opened o;
  // Junk values, so that the zeros checked below can only come from the open call clearing them.
  o.io.status = {99, 99, 99};
  o.io.options = 0xFF;
  ASSERT_EQ(PRapp(&o.io, 1, 0), 0);
  // All eight low bits go in and only 0x10, bit 4, comes back.
  EXPECT_EQ(o.io.options, 0x10u);
  EXPECT_EQ(o.io.status.errorNumber, 0);
  EXPECT_EQ(o.io.status.statusClass, 0);
  EXPECT_EQ(o.io.status.functionId, 0);
  PrAppElem* app = PRGetAppElem(o.io.appId);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->conversionOn, 1);
  EXPECT_EQ(app->dbSlotCount, 4);
  EXPECT_NE(app->sentence, nullptr);
  EXPECT_NE(app->ignoreList, nullptr);
  EXPECT_EQ(close_app(o.io.appId), 0);
  EXPECT_EQ(PRGetAppElem(o.io.appId), nullptr);
}

// One refused call. The return code is 230 in every case, so the error number is what tells the
// causes apart.
struct BadCall {
  const char* name;
  uint16_t function;
  uint16_t sub;
  bool openFirst;
  uint8_t id;  // used when no application is opened first
  int32_t number;
};

class AppBadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(AppBadCalls, AnswerTheirErrorNumber) {
  const BadCall& c = GetParam();
  Opened o;
  if (c.openFirst) {
    o = open_app();
    ASSERT_EQ(o.rc, 0);
  }
  _PR_APP_IO io{};
  // The first two cases need a valid id, so that the refusal comes from the function or sub
  // number. The others name an id that nobody has opened, which holds only while earlier tests
  // leave the table empty.
  io.appId = c.openFirst ? o.io.appId : c.id;
  EXPECT_EQ(PRapp(&io, c.function, c.sub), 230);
  EXPECT_EQ(io.status.errorNumber, c.number);
  EXPECT_EQ(io.status.statusClass, 230);
  EXPECT_EQ(io.status.functionId, 400);
  if (c.openFirst) {
    EXPECT_EQ(close_app(o.io.appId), 0);
  }
}

// The names use letters and underscores because gtest accepts only letters, digits and underscores
// in the name of a parameterized case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppBadCalls,
    ::testing::Values(BadCall{"unknown_function", 3, 0, true, 0, -107},
                      BadCall{"modify_bad_sub", 4, 1024, true, 0, -108},
                      BadCall{"modify_unknown", 4, 2048, false, 3, -109},
                      BadCall{"close_unknown", 2, 0, false, 1, -109},
                      BadCall{"close_beyond_slots", 2, 0, false, 200, -109}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppTable, FifthApplicationGrowsTheTableAndFreedSlotsAreReused) {
  std::vector<uint8_t> ids;
  for (int k = 0; k < 5; ++k) {
    Opened o = open_app();
    ASSERT_EQ(o.rc, 0) << k;
    ids.push_back(o.io.appId);
  }
  EXPECT_EQ(ids, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
  // Slot 4 lies in the grown table, and ids beyond it name nothing.
  EXPECT_NE(PRGetAppElem(4), nullptr);
  EXPECT_EQ(PRGetAppElem(5), nullptr);
  // Slot 2 is now a gap between used slots. The next open must fill it instead of taking 5, and
  // since id 2 is then in use again, the final loop can close all five ids.
  ASSERT_EQ(close_app(2), 0);
  Opened again = open_app();
  ASSERT_EQ(again.rc, 0);
  EXPECT_EQ(again.io.appId, 2);
  for (uint8_t id : ids) EXPECT_EQ(close_app(id), 0);
}

TEST(AppTable, RefusedUserDictionaryRegistrationLeavesTheSlotFree) {
  // The user-dictionary engine serves a fixed number of applications.
  std::vector<uint8_t> ids;
  for (int k = 0; k < lingu::kPdMaxApplications; ++k) {
    Opened o = open_app();
    ASSERT_EQ(o.rc, 0);
    ids.push_back(o.io.appId);
  }
  // One application more than the user dictionary can register. PRapp passes on that refusal as
  // 713 under its own function id 400.
  Opened refused = open_app();
  EXPECT_EQ(refused.rc, 230);
  EXPECT_EQ(refused.io.status.errorNumber, 713);
  EXPECT_EQ(refused.io.status.functionId, 400);
  // Ids were given out from 0 without gaps, so the count of open ones is the slot the refused call
  // would have taken. It must be empty again, not hold a half-opened element.
  EXPECT_EQ(PRGetAppElem(static_cast<uint8_t>(ids.size())), nullptr);
  // Closing one application also frees its registration, so the next open succeeds and gets slot 0
  // back. The list therefore still names only open ids for the last loop.
  ASSERT_EQ(close_app(0), 0);
  Opened o = open_app();
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.io.appId, 0);
  for (uint8_t id : ids) EXPECT_EQ(close_app(id), 0);
}

TEST(AppTable, ClosingTheLastApplicationEmptiesTheTableAndTheNextOpenStartsAgain) {
  Opened a = open_app();
  Opened b = open_app();
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(close_app(a.io.appId), 0);
  EXPECT_EQ(close_app(b.io.appId), 0);
  EXPECT_EQ(PRGetAppElem(0), nullptr);
  EXPECT_EQ(PRGetAppElem(1), nullptr);
  Opened c = open_app();
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.io.appId, 0);
  EXPECT_EQ(close_app(c.io.appId), 0);
  // A second close of the same id is refused, because the first one already emptied the slot.
  EXPECT_EQ(close_app(c.io.appId), 230);
}

TEST(AppTable, EachIdFindsItsOwnElementWhileOthersCloseAndReopen) {
  Opened a = open_app();
  Opened b = open_app();
  Opened c = open_app();
  // The codes are joined with a bitwise or, which is zero only if all three opens succeeded.
  ASSERT_EQ(a.rc | b.rc | c.rc, 0);
  PrAppElem* first = PRGetAppElem(a.io.appId);
  PrAppElem* last = PRGetAppElem(c.io.appId);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_NE(first, last);
  ASSERT_EQ(close_app(b.io.appId), 0);
  EXPECT_EQ(PRGetAppElem(b.io.appId), nullptr);
  // The same pointers as before: closing a neighbour must not move the elements of applications
  // that stay open.
  EXPECT_EQ(PRGetAppElem(a.io.appId), first);
  EXPECT_EQ(PRGetAppElem(c.io.appId), last);
  // The slot's new element is found, not the closed one: it was opened
  // with conversion off, the closed one with conversion on.
  Opened again = open_app(1);
  ASSERT_EQ(again.rc, 0);
  ASSERT_EQ(again.io.appId, b.io.appId);
  ASSERT_NE(PRGetAppElem(again.io.appId), nullptr);
  EXPECT_EQ(PRGetAppElem(again.io.appId)->conversionOn, 0);
  EXPECT_EQ(PRGetAppElem(a.io.appId)->conversionOn, 1);
  // The reopened application has the id that b had, so b is not closed a second time.
  for (uint8_t id : {a.io.appId, again.io.appId, c.io.appId}) EXPECT_EQ(close_app(id), 0);
  EXPECT_EQ(PRGetAppElem(a.io.appId), nullptr);
}

TEST(AppTable, ModifySwitchesConversion) {
  Opened o = open_app();
  ASSERT_EQ(o.rc, 0);
  // Bit 0 means off: 1 gives conversionOn 0, and 0 gives 1. The block still carries the id from
  // the open call.
  o.io.flags = 1;
  EXPECT_EQ(PRapp(&o.io, 4, 2048), 0);
  EXPECT_EQ(PRGetAppElem(o.io.appId)->conversionOn, 0);
  o.io.flags = 0;
  EXPECT_EQ(PRapp(&o.io, 4, 2048), 0);
  EXPECT_EQ(PRGetAppElem(o.io.appId)->conversionOn, 1);
  EXPECT_EQ(close_app(o.io.appId), 0);
}

TEST(AppTable, OpenWithFlagBit0TurnsConversionOff) {
  Opened o = open_app(1);
  ASSERT_EQ(o.rc, 0);
  EXPECT_EQ(PRGetAppElem(o.io.appId)->conversionOn, 0);
  EXPECT_EQ(close_app(o.io.appId), 0);
}

// Each thread holds at most one application at a time, so no more than four are open together.
// Failures are counted in an atomic and compared once all threads have joined.
TEST(AppTable, ThreadsOpeningAndClosingShareTheTableSafely) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&failures] {
      for (int k = 0; k < 200; ++k) {
        Opened o = open_app();
        if (o.rc != 0 || PRGetAppElem(o.io.appId) == nullptr || close_app(o.io.appId) != 0)
          ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // Looks past the four slots that can be in use at once, so an element left behind by a lost
  // close or a needless growth would show up.
  for (uint8_t id = 0; id < 8; ++id) EXPECT_EQ(PRGetAppElem(id), nullptr);
}

}  // namespace
