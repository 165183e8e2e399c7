/*
 * Checks how PDapp registers and removes applications, handing out the numbers 1 to 5 from one
 * table shared by the whole process. A request carries the input in and brings the number and
 * status back. Each test returns the numbers it took, because others rely on starting without a
 * table and getting number 1 first. One test opens a dictionary through PDdb to block a removal,
 * and the last one runs threads against the table.
 */
#include "engine/userdict/applications.h"

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/userdict/dictionaries.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns 0 when registration is refused, which cannot be mistaken for a number because those
// start at 1.
uint16_t registered(int32_t* answer = nullptr, uint8_t optionA = 0, uint8_t optionB = 0) {
  PdAppRequest request{};
  request.optionA = optionA;
  request.optionB = optionB;
  int32_t a = PDapp(&request, kPdAppRegister);
  if (answer != nullptr) *answer = a;
  return a == 0 ? request.application : 0;
}

// Returns the whole request, so callers can look at the status code and not just at success or
// failure.
PdAppRequest removal(uint16_t application) {
  PdAppRequest request{};
  request.application = application;
  PDapp(&request, kPdAppRemove);
  return request;
}

TEST(Applications, NumbersGrowToFiveThenFreedOnesAreReused) {
  std::vector<uint16_t> numbers;
  for (int k = 0; k < 5; ++k) numbers.push_back(registered());
  EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2, 3, 4, 5}));

  PdAppRequest sixth{};
  EXPECT_EQ(PDapp(&sixth, kPdAppRegister), 8);
  EXPECT_EQ(sixth.status.statusClass, 8);
  EXPECT_EQ(sixth.status.statusCode, kPdOpenFailed);

  EXPECT_EQ(removal(3).status.statusCode, 0);
  EXPECT_EQ(registered(), 3);

  // Removing 5 while 3 ... are in use; then 4: numbers above a free 3 shrink away.
  EXPECT_EQ(removal(3).status.statusCode, 0);
  EXPECT_EQ(removal(5).status.statusCode, 0);
  EXPECT_EQ(removal(4).status.statusCode, 0);
  // The count is now 2, so the next number is 3 again, then 4.
  EXPECT_EQ(registered(), 3);
  EXPECT_EQ(registered(), 4);
  // Empties the table so that the next test starts at number 1.
  for (uint16_t n : {1, 2, 3, 4}) EXPECT_EQ(removal(n).status.statusCode, 0);
}

TEST(Applications, LastRemovalFreesTheTable) {
  uint16_t app = registered();
  EXPECT_EQ(app, 1);
  EXPECT_EQ(removal(app).status.statusCode, 0);
  // With no table left the code is kPdNoApplications, not kPdNotRegistered.
  PdAppRequest again = removal(1);
  EXPECT_EQ(again.status.statusCode, kPdNoApplications);
  // A new table hands out number 1 again.
  app = registered();
  EXPECT_EQ(app, 1);
  EXPECT_EQ(removal(app).status.statusCode, 0);
}

TEST(Applications, RemovalChecks) {
  // Keeps a table in place during the checks; without one, removal would report kPdNoApplications
  // instead.
  uint16_t app = registered();
  EXPECT_EQ(removal(6).status.statusCode, kPdNumberTooHigh);
  EXPECT_EQ(removal(0).status.statusCode, kPdNotRegistered);

  PdAppRequest unknown{};
  EXPECT_EQ(PDapp(&unknown, 7), 8);
  EXPECT_EQ(unknown.status.statusCode, kPdUnknownOperation);
  // The lock is free again: the next call goes through.
  EXPECT_EQ(removal(app).status.statusCode, 0);
  EXPECT_EQ(PDapp(nullptr, kPdAppRegister), 8);
}

TEST(Applications, RemovalRefusedWhileADictionaryIsOpen) {
  lingu::test::TempDir dir;
  uint16_t app = registered();
  PdDbRequest open{};
  std::strcpy(open.name, "words.dic");
  std::strcpy(open.dir, dir.path().c_str());
  std::strcpy(open.tempDir, dir.path().c_str());
  open.type = kPdTypeNew;
  open.saveForm = kPdSaveText;
  open.application = app;
  open.hyphenChar = '=';
  ASSERT_EQ(PDdb(&open, kPdDbOpenEdit), 0);

  EXPECT_EQ(removal(app).status.statusCode, kPdChanged);
  // A copy of the opened request, so it carries along whatever PDdb stored there. Only the status
  // is reset.
  PdDbRequest close = open;
  close.status = {};
  ASSERT_EQ(PDdb(&close, kPdDbClose), 0);
  EXPECT_EQ(removal(app).status.statusCode, 0);
}

TEST(Applications, OptionBIsClearedWithoutOptionA) {
  PdAppRequest request{};
  request.optionA = 0;
  // The request is also output: the 7 must be overwritten in the caller's structure.
  request.optionB = 7;
  ASSERT_EQ(PDapp(&request, kPdAppRegister), 0);
  EXPECT_EQ(request.optionB, 0);
  removal(request.application);
}

TEST(Applications, StatusIsClearedOnEntry) {
  PdAppRequest request{};
  // Stands for a request reused after a failed call, whose old status must not survive a success.
  request.status.statusClass = 8;
  request.status.statusCode = 5104;
  request.status.reserved1 = 9;
  ASSERT_EQ(PDapp(&request, kPdAppRegister), 0);
  EXPECT_EQ(request.status.statusClass, 0);
  EXPECT_EQ(request.status.statusCode, 0);
  EXPECT_EQ(request.status.reserved1, 0u);
  removal(request.application);
}

TEST(Applications, CheckDid) {
  // An application is registered but has no dictionary open, so even number 1 is refused.
  uint16_t app = registered();
  EXPECT_EQ(PDcheckDID(0), 8);
  EXPECT_EQ(PDcheckDID(1), 8);
  EXPECT_EQ(PDcheckDID(26), 8);
  removal(app);
  EXPECT_EQ(PDcheckDID(1), 8);  // no table
}

// Threads registering and removing at once never share a number, and the
// table ends empty; a waiter never meets a destroyed lock.
TEST(Applications, ConcurrentRegistration) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 400;
  std::atomic<int> failures{0};
  // Six counters, so that the numbers 1 to 5 can be used directly as indexes.
  std::atomic<int> inUse[6] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        PdAppRequest request{};
        int32_t answer = PDapp(&request, kPdAppRegister);
        if (answer != 0) {
          // All five numbers taken by the others.
          if (request.status.statusCode != kPdOpenFailed) ++failures;
          continue;
        }
        uint16_t n = request.application;
        // A count other than 0 before the increment means that another thread holds the same
        // number.
        if (n < 1 || n > 5 || inUse[n].fetch_add(1) != 0) ++failures;
        // Must come before the removal: once PDapp frees the number, another thread may get it at
        // once and would find the counter still raised.
        inUse[n].fetch_sub(1);
        PdAppRequest remove{};
        remove.application = n;
        if (PDapp(&remove, kPdAppRemove) != 0) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // Every number was given back: the table is gone.
  PdAppRequest after{};
  after.application = 1;
  EXPECT_EQ(PDapp(&after, kPdAppRemove), 8);
  EXPECT_EQ(after.status.statusCode, kPdNoApplications);
}

}  // namespace
