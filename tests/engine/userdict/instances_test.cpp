// The proofing engine's and the reference engine's user dictionaries share
// no number, table or lock. Built once, linked with both instances.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/userdict/applications.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/edit_requests.h"
#include "tests/support/temp_dir.h"

extern "C" {
// Declared here by hand with C linkage. The signatures have to stay equal to those of the PD
// functions, because both sets go through the same pointer types below.
int32_t RDapp(PdAppRequest* request, uint16_t operation);
int32_t RDdb(PdDbRequest* request, uint16_t operation);
int32_t RDedit(PdEditRequest* request, uint16_t operation);
int32_t RDword(PdWordRequest* request, uint16_t kind, uint16_t operation);
}

namespace {

using AppCall = int32_t (*)(PdAppRequest*, uint16_t);
using DbCall = int32_t (*)(PdDbRequest*, uint16_t);
using EditCall = int32_t (*)(PdEditRequest*, uint16_t);
using WordCall = int32_t (*)(PdWordRequest*, uint16_t, uint16_t);

// The entry points of one engine, so that each helper can run the same steps against either one.
struct Instance {
  AppCall app;
  DbCall db;
  EditCall edit;
  WordCall word;
};
const Instance kProof{PDapp, PDdb, PDedit, PDword};
const Instance kReference{RDapp, RDdb, RDedit, RDword};

// The zeroed request carries nothing in; the new application number comes back in its application
// field.
uint16_t register_app(const Instance& in) {
  PdAppRequest request{};
  EXPECT_EQ(in.app(&request, kPdAppRegister), 0);
  return request.application;
}

void remove_app(const Instance& in, uint16_t app) {
  PdAppRequest request{};
  request.application = app;
  EXPECT_EQ(in.app(&request, kPdAppRemove), 0);
}

// Opens an empty dictionary for editing and returns the number the engine gave it. The same folder
// serves for the file and for temporaries, and the strings are copied with strcpy, so they have to
// fit the request's fields.
uint16_t open_new(const Instance& in, uint16_t app, const lingu::test::TempDir& dir,
                  const char* name) {
  PdDbRequest request{};
  std::strcpy(request.name, name);
  std::strcpy(request.dir, dir.path().c_str());
  std::strcpy(request.tempDir, dir.path().c_str());
  request.type = kPdTypeNew;
  request.saveForm = kPdSaveText;
  request.application = app;
  request.language = 16;
  request.hyphenChar = '=';
  EXPECT_EQ(in.db(&request, kPdDbOpenEdit), 0);
  return request.did;
}

// Closes without saving, which lets a dictionary with an unsaved word be closed in the test below.
void close_drop(const Instance& in, uint16_t app, uint16_t did) {
  PdDbRequest request{};
  request.application = app;
  request.did = did;
  EXPECT_EQ(in.db(&request, kPdDbCloseDrop), 0);
}

// Returns the raw result, so a caller can tell 0 for a hit from kPdNothingFound. The buffer takes
// 64 letters and a terminator.
int32_t find(const Instance& in, uint16_t app, const char* word) {
  unsigned char text[65];
  std::strcpy(reinterpret_cast<char*>(text), word);
  PdWordEntry entry{};
  // The batch is an array of pointers to entries, here with a single element to match the capacity
  // of 1.
  PdWordEntry* batch[1] = {&entry};
  PdWordRequest request{};
  request.application = app;
  request.word = text;
  request.languageMask = 0xFFFF;
  request.capacity = 1;
  request.batch = batch;
  return in.word(&request, kPdKindLookup, kPdOpBegin);
}

TEST(Instances, NumbersAndTablesAreSeparate) {
  lingu::test::TempDir dir;
  const uint16_t proofApp = register_app(kProof);
  const uint16_t refApp = register_app(kReference);
  EXPECT_EQ(proofApp, 1);
  EXPECT_EQ(refApp, 1);  // each instance counts its own

  const uint16_t proofDid = open_new(kProof, proofApp, dir, "p.dic");
  const uint16_t refDid = open_new(kReference, refApp, dir, "r.dic");
  // Both dictionaries get number 1, so a shared slot table would show up here as a 2.
  EXPECT_EQ(proofDid, 1);
  EXPECT_EQ(refDid, 1);

  unsigned char word[] = "proofword";
  PdEditRequest edit{};
  edit.did = proofDid;
  edit.application = proofApp;
  edit.word = word;
  ASSERT_EQ(PDedit(&edit, kPdEditAdd), 0);
  EXPECT_EQ(find(kProof, proofApp, "proofword"), 0);
  // The reference search runs over its own open but empty dictionary; a hit could only come from a
  // shared table.
  EXPECT_EQ(find(kReference, refApp, "proofword"), kPdNothingFound);

  // Removing the reference application leaves the proofing table alone.
  close_drop(kReference, refApp, refDid);
  // The dictionary is closed before its application is removed, the same order as for the proofing
  // side below.
  remove_app(kReference, refApp);
  EXPECT_EQ(find(kProof, proofApp, "proofword"), 0);
  close_drop(kProof, proofApp, proofDid);
  remove_app(kProof, proofApp);
}

// Each instance's registry lock serialises only its own calls: both run at
// once and each hands out its own numbers.
TEST(Instances, LocksAreSeparate) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so the counters need no lock; they are read after
  // both joins.
  std::vector<int> failures(2, 0);
  for (int which = 0; which < 2; ++which) {
    threads.emplace_back([which, &failures] {
      const Instance& in = which == 0 ? kProof : kReference;
      for (int round = 0; round < 500; ++round) {
        PdAppRequest request{};
        // The number is given back at the end of each round, so 1 is expected again. If the other
        // thread's registration counted too, a round could get 2.
        if (in.app(&request, kPdAppRegister) != 0 || request.application != 1) ++failures[which];
        PdAppRequest removal{};
        removal.application = request.application;
        if (in.app(&removal, kPdAppRemove) != 0) ++failures[which];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
}

}  // namespace
