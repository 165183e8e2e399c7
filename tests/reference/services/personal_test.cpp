// Personal thesaurus dictionaries end to end: opening, edits, what the
// look-up then shows, and saving with and without compilation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "reference/core/calls.h"
#include "reference/services/personal_state.h"

#include "tests/reference/services/personal_fixture.h"

namespace {

using lingu::test::PersonalTest;

// Follows one set of edits through a plain save (740), a compiling save (730), and a close (750)
// with reopening (710). The same check runs at each stage, so the look-up must answer alike
// whether the edits are pending, saved or compiled.
TEST_F(PersonalTest, EditsShowInLookUpsAndSurviveEverySave) {
  ASSERT_EQ(open("my.pd", 720), 0) << block->err->callCode;
  auto house = look_up("house");
  ASSERT_EQ(house.size(), 2u);
  int32_t first = house[0].entry, second = house[1].entry;
  // The group is named by the very text that the look-up shows, which ties the synonym to this
  // sense of house.
  ASSERT_EQ(change(first, 1120, "<grp>" + house[0].text + "<syn>shanty"), 0) << edit->err->callCode;
  ASSERT_EQ(remove(second, "house"), 0) << edit->err->callCode;
  // Adding an entry passes only a headword and a label. The number that comes back in `gizmo` is
  // needed by the next change, which gives the entry its group and synonyms.
  int32_t gizmo = 0;
  ASSERT_EQ(add_entry("gizmo", 1, &gizmo), 0) << edit->err->callCode;
  ASSERT_EQ(change(gizmo, 1100, "<grp>noun: a small device<syn>gadget<syn>widget"), 0)
      << edit->err->callCode;
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    auto h = look_up("house");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_TRUE(has_synonym(h, "shanty"));
    auto g = look_up("gizmo");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].text, "noun: a small device");
    EXPECT_TRUE(has_synonym(g, "widget"));
    EXPECT_EQ(look_up("shanty").size(), 1u);  // the added synonym finds its entry
  };
  check("open");
  ASSERT_EQ(pd(740), 0) << block->err->callCode;
  check("saved");
  ASSERT_EQ(pd(730), 0) << block->err->callCode << " " << block->err->internalCode;
  check("compiled");
  ASSERT_EQ(pd(750), 0) << block->err->callCode;
  ASSERT_EQ(open("my.pd", 710), 0) << block->err->callCode;
  check("reopened");
}

}  // namespace

namespace {

using namespace lingu::reference;
using lingu::test::PersonalTest;

// The text of entry 1's sense, repeated as `<grp>` by the changes below to reach it. It must match
// exactly: a change naming a group that the entry lacks is still answered with 0, so a mistyped
// text would show only in a later look-up.
const char* kDwelling = "noun: a dwelling that serves as living quarters";

TEST_F(PersonalTest, OwnEntriesCanBeDeletedAfterACompilingSave) {
  ASSERT_EQ(open("c.pd", 720), 0);
  int32_t entry = 0;
  ASSERT_EQ(add_entry("gizmo", 1, &entry), 0);
  ASSERT_EQ(change(entry, 1100, "<grp>noun: a device<syn>gadget"), 0);
  ASSERT_EQ(pd(730), 0);
  // The number to delete is taken from a fresh look-up, not from `entry`, so the deletion names
  // the entry as it stands after compilation.
  auto g = look_up("gizmo");
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(remove(g[0].entry, "gizmo"), 0) << edit->err->callCode;
  EXPECT_TRUE(look_up("gizmo").empty());
  EXPECT_TRUE(look_up("gadget").empty());
  // Neither a plain save nor a second compilation may bring the deleted entry back.
  ASSERT_EQ(pd(740), 0);
  EXPECT_TRUE(look_up("gizmo").empty());
  ASSERT_EQ(pd(730), 0);
  EXPECT_TRUE(look_up("gizmo").empty());
}

TEST_F(PersonalTest, LongCommandTextsSurviveCompilation) {
  ASSERT_EQ(open("long.pd", 720), 0);
  std::string fields = std::string("<grp>") + kDwelling;
  // The group takes 52 characters; numbers 0 to 9 then add 14 each, 10 to 99 add 15 and later ones
  // 16. The loop therefore stops after longword128 at 2006 characters, 2013 with the command, and
  // longword120 checked below is among them.
  for (int i = 0; fields.size() < 1995; ++i) fields += "<syn>longword" + std::to_string(i);
  ASSERT_GE(fields.size() + 7, 2000u);  // the stored text: "<H/AS> " and the fields
  ASSERT_EQ(change(1, 1120, fields), 0) << edit->err->callCode;
  ASSERT_EQ(pd(730), 0) << block->err->callCode;
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("long.pd", 700), 0);
  auto h = look_up("house");
  EXPECT_TRUE(has_synonym(h, "longword0"));
  EXPECT_TRUE(has_synonym(h, "longword120"));
  // A change that would make the text 2048 bytes or more is refused whole.
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("long.pd", 710), 0);
  const std::string before = file_bytes("long.pd");
  // The new synonym field alone takes 205 bytes, far more than the 34 left between 2013 and the
  // largest length allowed, 2047.
  EXPECT_EQ(change(1, 1120, std::string("<grp>") + kDwelling + "<syn>" + std::string(200, 'z')), 8);
  EXPECT_EQ(edit->err->callCode, -2021);
  EXPECT_EQ(file_bytes("long.pd"), before);
}

// A refused edit answers 8 and leaves its code in the edit block; code 0 marks the row that is
// accepted. Entry numbers carry the dictionary above the low 20 bits, so 30 * 0x100000 + 1 is
// index 1 of a dictionary other than the opened one.
TEST_F(PersonalTest, RefusedEditsChangeNothing) {
  ASSERT_EQ(open("r.pd", 720), 0);
  int32_t entry = 0;
  struct Case {
    const char* what;
    std::function<int32_t()> call;
    int16_t code;
  } cases[] = {
      {"empty headword", [&] { return add_entry("", 1, nullptr); }, -2017},
      {"no label", [&] { return add_entry("x", 0, nullptr); }, -2017},
      {"headword with markup", [&] { return add_entry("a<b", 1, nullptr); }, -2021},
      {"delete entry 0", [&] { return remove(0, "x"); }, -350},
      {"entry of another dictionary", [&] { return remove(30 * 0x100000 + 1, "x"); }, -2017},
      {"group the entry lacks", [&] { return change(1, 1120, "<grp>nothing<syn>x"); }, 0},
      {"bad order", [&] { return change(1, 1100, "<grp>X<gi>n<g2>t"); }, -2104},
      {"synonym the engine refuses", [&] { return change(1, 1120, std::string("<grp>") + kDwelling + "<syn>a#b"); }, -2024},
      {"no command text", [&] { return change(1, 1120, ""); }, -2017},
  };
  for (const Case& c : cases) {
    int32_t answer = c.call();
    if (c.code == 0) {
      EXPECT_EQ(answer, 0) << c.what;
      continue;
    }
    EXPECT_EQ(answer, 8) << c.what;
    EXPECT_EQ(edit->err->callCode, c.code) << c.what;
  }
  // The refused `a#b` must show neither among the synonyms of house nor, cut at the `#`, as a word
  // of its own.
  EXPECT_FALSE(has_synonym(look_up("house"), "a#b"));
  EXPECT_TRUE(look_up("a").empty());
  (void)entry;
  // A change naming a group the entry lacks keeps what was parsed.
  EXPECT_EQ(look_up("house").size(), 2u);
}

TEST_F(PersonalTest, CallsRefuseWhatTheyCannotDo) {
  // The two codes are checked separately: 700 is a known function, so 101 beside it gives -464,
  // while 705 is no function and gives -462.
  EXPECT_EQ(REPDdb(block, 700, 101), 8);
  EXPECT_EQ(block->err->callCode, -464);
  EXPECT_EQ(REPDdb(block, 705, 100), 8);
  EXPECT_EQ(block->err->callCode, -462);
  EXPECT_EQ(open("", 700), 8);
  EXPECT_EQ(block->err->callCode, -2017);
  EXPECT_EQ(open("missing.pd", 700), 8);
  // None of the refused openings may leave a handle behind.
  EXPECT_EQ(pd_handle_count(), 0);
  ASSERT_EQ(open("ro.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, std::string("<grp>") + kDwelling + "<syn>abode"), 0);
  ASSERT_EQ(REPDdb(block, 740, 800), 0);  // 800 means 100
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("ro.pd", 700), 0);
  // A dictionary opened with 700 cannot be saved. The file had to be created with 720 and saved
  // beforehand, since 700 refuses a missing one.
  EXPECT_EQ(pd(740), 8);
  EXPECT_EQ(block->err->callCode, -2018);
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("ro.pd", 710), 0);
  ASSERT_EQ(change(1, 1120, std::string("<grp>") + kDwelling + "<syn>more"), 0);
  EXPECT_EQ(pd(750), 8);  // unsaved changes
  EXPECT_EQ(block->err->callCode, -2009);
  // 760 closes the dictionary that 750 has just refused to close.
  EXPECT_EQ(pd(760), 0);
  EXPECT_EQ(REPDedit(edit, 950, 100), 8);
}

TEST_F(PersonalTest, SavingUnderANewName) {
  ASSERT_EQ(open("a.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, std::string("<grp>") + kDwelling + "<syn>abode"), 0);
  ASSERT_EQ(pd(740), 0);
  ASSERT_EQ(change(1, 1120, std::string("<grp>") + kDwelling + "<syn>lodging"), 0);
  // With the new-name fields filled, the next 740 saves under that name. Afterwards the block goes
  // by b.pd and the new name is cleared, while a.pd stays as its own last save left it: with
  // abode, without lodging.
  std::strcpy(block->newFileName, "b.pd");
  std::strcpy(block->newDirectory, dir.path().c_str());
  ASSERT_EQ(pd(740), 0) << block->err->callCode << " " << block->err->internalCode;
  EXPECT_STREQ(block->fileName, "b.pd");
  EXPECT_EQ(block->newFileName[0], 0);
  EXPECT_TRUE(has_synonym(look_up("house"), "lodging"));
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("a.pd", 700), 0);
  auto h = look_up("house");
  EXPECT_TRUE(has_synonym(h, "abode"));
  EXPECT_FALSE(has_synonym(h, "lodging"));
}

TEST_F(PersonalTest, TwoDictionariesKeepTheirOwnEntries) {
  ASSERT_EQ(open("one.pd", 720), 0);
  int32_t first = 0;
  ASSERT_EQ(add_entry("widget", 1, &first), 0);
  ASSERT_EQ(change(first, 1100, "<grp>noun: from one<syn>thing"), 0);
  RE_pd_blk* second = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&second), database->db, kRePdBlock, 470, 0), 0);
  std::strcpy(second->directory, dir.path().c_str());
  std::strcpy(second->fileName, "two.pd");
  ASSERT_EQ(REPDdb(second, 720, 100), 0);
  // One edit block serves both dictionaries; the handle in it decides which of them an edit goes
  // to.
  edit->pdHandle = second->pdHandle;
  std::strcpy(edit->headword, "gadget");
  edit->labelCode = 1;
  ASSERT_EQ(REPDedit(edit, 900, 100), 0);
  int32_t other = edit->entryNumber;
  EXPECT_EQ(other % 0x100000, first % 0x100000);  // the same index, another dictionary
  std::string fields = "<grp>noun: from two<syn>doohickey";
  edit->entryNumber = other;
  edit->commandText = fields.data();
  ASSERT_EQ(REPDedit(edit, 920, 1100), 0);
  // The pointer leads into the local string `fields`, so the block must not keep it beyond this
  // test.
  edit->commandText = nullptr;
  auto w = look_up("widget");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].text, "noun: from one");
  auto g = look_up("gadget");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].text, "noun: from two");
  // Closing the database closes both dictionaries, discarding their changes.
  REdb(database->db, 100, 480);
  // The close has made the database and dictionary handles stale, and the blocks outlive it, so
  // the numbers are cleared before teardown.
  database->db->handleId = 0;
  EXPECT_EQ(pd_handle_count(), 0);
  block->pdHandle = 0;
  REmemory(reinterpret_cast<void**>(&second), nullptr, kRePdBlock, 480, 0);
}

}  // namespace

namespace {

using lingu::test::PersonalTest;

// The synonym is already compiled when 1130 deletes it. The deletion has to hide abode both as a
// word to look up and in the list of house, leave lodging alone, and hold through a further
// compilation.
TEST_F(PersonalTest, SynonymsDeletedAfterCompilationStayDeleted) {
  ASSERT_EQ(open("s.pd", 720), 0);
  const std::string group = "<grp>noun: a dwelling that serves as living quarters";
  ASSERT_EQ(change(1, 1120, group + "<syn>abode<syn>lodging"), 0);
  ASSERT_EQ(pd(730), 0);
  ASSERT_EQ(look_up("abode").size(), 1u);
  ASSERT_EQ(change(1, 1130, group + "<syn>abode"), 0);
  EXPECT_TRUE(look_up("abode").empty());
  EXPECT_FALSE(has_synonym(look_up("house"), "abode"));
  EXPECT_TRUE(has_synonym(look_up("house"), "lodging"));
  ASSERT_EQ(pd(730), 0);
  EXPECT_TRUE(look_up("abode").empty());
  EXPECT_FALSE(has_synonym(look_up("house"), "abode"));
  // Added again, it comes back.
  ASSERT_EQ(change(1, 1120, group + "<syn>abode"), 0);
  EXPECT_EQ(look_up("abode").size(), 1u);
  EXPECT_TRUE(has_synonym(look_up("house"), "abode"));
}

}  // namespace

namespace {

using lingu::test::PersonalTest;

// The deletion is saved without compilation, so opening with 700 has to apply it from the saved
// file: of the two senses of house, one remains.
TEST_F(PersonalTest, ReadOnlyReopenKeepsDeletions) {
  ASSERT_EQ(open("ro.pd", 720), 0);
  ASSERT_EQ(remove(2, "house"), 0);
  ASSERT_EQ(pd(740), 0);
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("ro.pd", 700), 0);
  EXPECT_EQ(look_up("house").size(), 1u);
}

}  // namespace
