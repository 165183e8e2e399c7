/*
 * Exercises PRdb, which opens (function 1), closes (2) and modifies (4) a rule database, mostly on
 * files built from the English rules. A test prepares a request block, perhaps damages the file or
 * the block, makes the call, and compares the return code with the status written into that block.
 * After a successful open, PRGetDbElem gives the element behind the id, so the tests can check
 * that block, element and request agree. Engine holds the application that the databases belong
 * to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/options_narrowing.h"
#include "engine/proof/word_request.h"
#include "engine/support/byte_order.h"
#include "tests/engine/proof/rule_data_fixture.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace {

using lingu::test::Bytes;
using lingu::test::Engine;

Bytes english() { return lingu::test::data_file(lingu::test::english_rules()); }

// The rules must still contain the full permissions line: if find() misses it, replace() throws
// std::out_of_range and the test fails at once.
Bytes english_with_permissions(const char* line) {
  std::string rules = lingu::test::english_rules();
  const std::string full = "permissions 128 64";
  rules.replace(rules.find(full), full.size(), line);
  return lingu::test::data_file(rules);
}

// Uses EXPECT throughout, so a wrong error number does not hide a wrong class or function number.
void expect_status(const _PR_STATUS& s, int32_t number, int32_t cls, uint16_t fid) {
  EXPECT_EQ(s.errorNumber, number);
  EXPECT_EQ(s.statusClass, cls);
  EXPECT_EQ(s.functionId, fid);
}

TEST(Database, OpensEnglishWithItsTablesAndVariantList) {
  Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, english()), 0);
  expect_status(io.status, 0, 0, 0);
  EXPECT_EQ(io.dbId, 0);
  // The permissions 128 and 64 combine to 0x80 | 0x40 = 0xC0.
  EXPECT_EQ(io.optionsSupported, 0xC0);
  EXPECT_EQ(io.granted & 0x20, 0x20);  // no agreement data
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(db->tables, nullptr);
  EXPECT_EQ(db->tables->classCount, 15);
  EXPECT_STREQ(db->tables->name, "English");
  EXPECT_EQ(db->request->userDictApp, engine.element()->userDictApp);
  ASSERT_NE(io.variantList, nullptr);
  ASSERT_EQ(io.variantList->count, 2);
  const PrVariantEntry* us = io.variantList->first;
  ASSERT_NE(us, nullptr);
  EXPECT_STREQ(us->name, "US English");
  EXPECT_EQ(us->codeCount, 1);
  EXPECT_EQ(us->codes[0], 128);
  ASSERT_NE(us->next, nullptr);
  EXPECT_STREQ(us->next->name, "British English");
  EXPECT_EQ(us->next->codes[0], 64);
  EXPECT_EQ(engine.close(io), 0);
  // Closing clears the caller's list pointer and empties slot 0, so neither leads to freed memory.
  EXPECT_EQ(io.variantList, nullptr);
  EXPECT_EQ(PRGetDbElem(engine.app(), 0), nullptr);
}

// One open request and its outcome. With permission 128 alone, asking for 64 is answered with 128,
// the supported bits shrink from 0xC0 to 0x80, and the return code is 4.
struct Narrowing {
  const char* name;
  const char* permissions;
  int16_t asked;
  int32_t rc;
  int16_t narrowed;
  int16_t supported;
};

class OptionNarrowing : public ::testing::TestWithParam<Narrowing> {};

TEST_P(OptionNarrowing, FollowsTheVariantPermissions) {
  const Narrowing& c = GetParam();
  Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, english_with_permissions(c.permissions), 16, c.asked), c.rc);
  if (c.rc == 4) expect_status(io.status, -105, 4, 440);
  EXPECT_EQ(io.optionsAsked, c.narrowed);
  EXPECT_EQ(io.optionsSupported, c.supported);
  // Return code 4 is a warning: the database is open all the same and must be closed like one
  // opened with 0.
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  ASSERT_NE(db, nullptr);
  // The narrowed value has to reach three places: the caller's block, the element and the request.
  // Later calls would work with different options if one of them kept the value first asked for.
  EXPECT_EQ(db->options, static_cast<uint16_t>(c.narrowed));
  EXPECT_EQ(db->request->optAsked, c.narrowed);
  EXPECT_EQ(engine.close(io), 0);
}

// The last case loses the 64 bit from the supported options yet returns 0, because only a change
// to what was asked for causes the warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionNarrowing,
    ::testing::Values(Narrowing{"british_allowed", "permissions 128 64", 64, 0, 64, 0xC0},
                      Narrowing{"british_refused", "permissions 128", 64, 4, 128, 0x80},
                      Narrowing{"us_refused", "permissions 64", 128, 4, 64, 0x40},
                      Narrowing{"us_allowed_without_british", "permissions 128", 128, 0, 128, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionNarrowingRules, PortugueseNarrowsSilentlyAndEnglishKeepsOnlyPairedOptionBits) {
  using lingu::LINGU_INSTANCE_NS::narrow_options;
  // Language 12 has permission for 0x40 only, so 128 becomes 64 and the supported bits become 0xC0
  // & 0x40 = 0x40. The same change in English would set the warning.
  auto n = narrow_options(12, 0x40, 128, 0xC0);
  EXPECT_EQ(n.asked, 64);
  EXPECT_EQ(n.supported, 0x40);
  EXPECT_FALSE(n.warning);
  n = narrow_options(12, 0x80, 64, 0xC0);
  EXPECT_EQ(n.asked, 128);
  EXPECT_EQ(n.supported, 0x80);
  EXPECT_FALSE(n.warning);
  // Dropping the unpaired bit turns 0xC1 into 0xC0, and the request 0x81 into 0x80. That changes
  // what was asked for, hence the warning.
  n = narrow_options(16, 0xC0, 0x81, 0xC1);  // bit 0 without bit 1 is not supported
  EXPECT_EQ(n.supported, 0xC0);
  EXPECT_EQ(n.asked, 0x80);
  EXPECT_TRUE(n.warning);
  // With both low bits supported the pair survives, so 0x83 passes unchanged.
  n = narrow_options(16, 0xC0, 0x83, 0xC3);
  EXPECT_EQ(n.asked, 0x83);
  EXPECT_FALSE(n.warning);
  // Permission 0 would leave nothing if it were applied here; 64 comes back as asked.
  n = narrow_options(6, 0, 64, 0xC0);  // other languages are not narrowed
  EXPECT_EQ(n.asked, 64);
}

TEST(Database, StatusGoesToTheBlockOfTheCurrentCall) {
  Engine engine;
  _PR_DB_IO io{};
  // Only prepares the block, so the lexicon can be taken away before the call is made.
  engine.prepare(io, english());
  io.lexicon = nullptr;
  EXPECT_EQ(PRdb(&io, 1, 0), 230);
  expect_status(io.status, -112, 230, 440);
  PrAppElem* app = engine.element();
  // The element points into the caller's block and does not hold a copy, so the block has to stay
  // alive while functions may still report through it.
  EXPECT_EQ(app->status, &io.status);

  _PR_DB_IO good{};
  ASSERT_EQ(engine.open(good, english()), 0);
  PrDbElem* db = PRGetDbElem(engine.app(), good.dbId);
  // An inner function fails through the pointer the last call set.
  _PR_ERROR* error = nullptr;
  // Opening the second database moved the status pointer, so this failure lands in good.status and
  // io.status keeps its earlier -112.
  EXPECT_EQ(PRmkErr(app, db, &error, nullptr, 0, 8, 1), 230);
  EXPECT_EQ(error, nullptr);
  expect_status(good.status, -114, 230, 525);
  expect_status(io.status, -112, 230, 440);
  EXPECT_EQ(engine.close(good), 0);
}

// One call that PRdb must refuse while database 0 is open.
struct DbBadCall {
  const char* name;
  uint16_t function;
  uint16_t sub;
  uint8_t dbId;
  int32_t number;
};

class DatabaseBadCalls : public ::testing::TestWithParam<DbBadCall> {};

TEST_P(DatabaseBadCalls, AnswerTheirErrorNumber) {
  const DbBadCall& c = GetParam();
  Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, english()), 0);
  // The bad call uses a copy of the block, so the original keeps its id and can still close the
  // database. That final close returning 0 also shows that the refused call left the database
  // open.
  _PR_DB_IO call = io;
  call.dbId = c.dbId;
  EXPECT_EQ(PRdb(&call, c.function, c.sub), 230);
  expect_status(call.status, c.number, 230, 420);
  EXPECT_EQ(engine.close(io), 0);
}

// The numbers separate three mistakes: -107 for a function that does not exist, -108 for a
// sub-function the function does not take, and -110 for an id with no open database, whether its
// slot is empty or beyond the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseBadCalls,
    ::testing::Values(DbBadCall{"open_with_sub", 1, 1, 0, -108},
                      DbBadCall{"close_with_sub", 2, 4, 0, -108},
                      DbBadCall{"unknown_function", 9, 0, 0, -107},
                      DbBadCall{"close_unknown", 2, 0, 3, -110},
                      DbBadCall{"close_beyond_slots", 2, 0, 40, -110},
                      DbBadCall{"modify_unknown", 4, 128, 2, -110},
                      DbBadCall{"modify_bad_sub", 4, 64, 0, -108}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Database, UnknownApplicationAndLanguageWithoutTable) {
  Engine engine;
  _PR_DB_IO io{};
  engine.prepare(io, english());
  io.appId = 77;
  EXPECT_EQ(PRdb(&io, 1, 0), 230);
  expect_status(io.status, -109, 230, 420);
  // Preparing again also restores the application id; otherwise this call would answer -109 again
  // and never get to the language.
  engine.prepare(io, english(), 25);
  EXPECT_EQ(PRdb(&io, 1, 0), 230);
  expect_status(io.status, -100, 230, 420);
  // Neither failed open may be counted, or the application would believe it still has a database.
  EXPECT_EQ(engine.element()->dbOpen, 0);
}

TEST(Database, RepeatedCloseWithAStaleBlockFreesNothingTwice) {
  Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, english()), 0);
  // Closing io clears the pointer in io only, so this copy keeps the address of a freed list. The
  // second close must be refused by its id, before that pointer is used.
  _PR_DB_IO stale = io;  // still holds the variant list pointer
  EXPECT_EQ(engine.close(io), 0);
  EXPECT_EQ(PRdb(&stale, 2, 0), 230);
  expect_status(stale.status, -110, 230, 420);
}

TEST(Database, FileWithoutRuleDirectoryCannotOpen) {
  Engine engine;
  Bytes file = english();
  // These two bytes lead to the rule directory; with both zero the open ends with 140 instead of
  // one of the damage errors 111 and 112.
  file[1000] = 0;
  file[1001] = 0;
  _PR_DB_IO io{};
  EXPECT_EQ(engine.open(io, file), 220);
  expect_status(io.status, 140, 220, 440);
  EXPECT_EQ(engine.element()->dbOpen, 0);
}

TEST(Database, DamagedFilesFailCleanly) {
  const Bytes good = english();
  const uint32_t tables = lingu::test::tables_offset(good);
  const uint32_t directory = lingu::test::directory_offset(good);
  // One engine serves all the damaged files, so each failed open has to leave it ready for the
  // next; dbOpen is checked after every cut for that reason.
  Engine engine;
  // Cut inside the directory, the tables header and the tables.
  for (uint32_t cut : {directory + 10, directory + 800, tables + 100, tables + 600,
                       tables + 2000, static_cast<uint32_t>(good.size() - 1)}) {
    Bytes file(good.begin(), good.begin() + cut);
    _PR_DB_IO io{};
    EXPECT_EQ(engine.open(io, file), 220) << cut;
    // Which of the two numbers comes back depends on where the cut falls, so both are accepted.
    EXPECT_TRUE(io.status.errorNumber == 111 || io.status.errorNumber == 112) << cut;
    EXPECT_EQ(engine.element()->dbOpen, 0);
  }
  // Table offsets and sizes pointing past the file.
  for (uint32_t field : {36u, 44u, 48u, 52u, 56u, 78u, 116u}) {
    Bytes file = good;
    // The value is still positive as a signed 32-bit number, but adding 256 or more to it passes
    // the signed range. A bounds check must therefore refuse it without a sum that wraps around.
    lingu::write_be32(file.data() + tables + field, 0x7FFFFF00u);
    _PR_DB_IO io{};
    EXPECT_EQ(engine.open(io, file), 220) << field;
    EXPECT_EQ(io.status.errorNumber, 112) << field;
  }
}

TEST(Database, VariantEntryWithMoreThanEightCodesIsRefused) {
  std::string rules = lingu::test::english_rules();
  const std::string line = "variant 16 64 British English";
  // Eight codes are the most an entry may have, so the builder is given a valid line and the count
  // is raised in the finished file.
  rules.replace(rules.find(line), line.size(), "variant 16 64,65,66,67,68,69,70,71 British English");
  Bytes file = lingu::test::data_file(rules);
  const uint32_t tables = lingu::test::tables_offset(file);
  // The offset stored at byte 72 counts from the start of the tables, not of the file.
  const uint32_t variants = tables + lingu::read_be32(file.data() + tables + 72);
  // The second entry follows {16, 1, 128, "US English", NUL}; claim nine codes.
  const uint32_t second = variants + 3 + 11;
  // Makes sure the byte about to be changed really is the count; another first entry in the rules
  // would shift it.
  ASSERT_EQ(file[second + 1], 8);
  file[second + 1] = 9;
  Engine engine;
  _PR_DB_IO io{};
  EXPECT_EQ(engine.open(io, file), 220);
  expect_status(io.status, 112, 220, 440);
}

TEST(Database, HyphenationThatCannotLoadIsAWarning) {
  Engine engine;
  _PR_DB_IO io{};
  engine.prepare(io, english());
  _SLFSPEC hyphenation{};
  std::string name = "01-hyph.dat";  // not there
  // The block refers to this string's own buffer, so name has to outlive the calls below.
  hyphenation.name = name.data();
  std::strcpy(hyphenation.path, engine.dir().path().c_str());
  io.hyphenation = &hyphenation;
  io.request = 2;
  // The open succeeds without hyphenation: it returns 4, and the bit asked for in request stays
  // clear in granted.
  EXPECT_EQ(PRdb(&io, 1, 0), 4);
  expect_status(io.status, 505, 4, 440);
  EXPECT_EQ(io.granted & 2, 0);
  // With no hyphenation loaded, sub-function 512 has its own warning, 507. Sub-function 256
  // answers 505 as the open did, since the file is still not there.
  EXPECT_EQ(PRdb(&io, 4, 512), 4);
  expect_status(io.status, 507, 4, 420);
  EXPECT_EQ(PRdb(&io, 4, 256), 4);
  expect_status(io.status, 505, 4, 420);
  EXPECT_EQ(io.granted & 2, 0);
  EXPECT_EQ(engine.close(io), 0);
}

TEST(Database, ModifyOptionsAndDialect) {
  Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, english()), 0);
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  io.optionsAsked = 32;  // not supported: nothing changes
  EXPECT_EQ(PRdb(&io, 4, 128), 4);
  expect_status(io.status, -105, 4, 420);
  // A refused request also puts the options in force back into the caller's block, so the caller
  // sees 128 and not the 32 it asked for.
  EXPECT_EQ(io.optionsAsked, 128);
  EXPECT_EQ(db->options, 128);
  // One call checks options and dialect together and returns 0 only when both are supported. The
  // status tells them apart: -105 for options, -106 for the dialect.
  io.optionsAsked = 64;
  io.dialectAsked = 128;
  EXPECT_EQ(PRdb(&io, 4, 128), 0);
  EXPECT_EQ(db->options, 64);
  EXPECT_EQ(db->request->optAsked, 64);
  io.dialectAsked = 64;  // English supports only the base spelling
  EXPECT_EQ(PRdb(&io, 4, 128), 4);
  expect_status(io.status, -106, 4, 420);
  EXPECT_EQ(db->dialects, 128);
  EXPECT_EQ(PRdb(&io, 4, 1024), 0);  // no expression section: nothing to read
  EXPECT_EQ(engine.close(io), 0);
}

TEST(Database, SpecialCharactersGiveBackTheClassesTheyReplaced) {
  uint32_t classes[256];
  // Every character gets a value of its own, so a restored class can be traced to its character:
  // 'a' is 0x61 and gets 0x161.
  for (uint32_t k = 0; k < 256; ++k) classes[k] = 0x100 + k;
  Bytes file = english();
  lingu::test::add_char_table(file, classes);
  Engine engine;
  _PR_DB_IO io{};
  engine.prepare(io, file);
  io.special[0] = 'a';
  io.special[3] = 'c';
  io.special[4] = '=';
  ASSERT_EQ(PRdb(&io, 1, 0), 0);
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  ASSERT_NE(db->chars, nullptr);
  // The special class replaces the old one and is not combined with it: 'a' goes from 0x161 to
  // exactly 0x8. The old value must be kept somewhere, or it could not come back later.
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('a')], 0x8u);
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('c')], 0x800u);
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('=')], 0x10000400u);
  EXPECT_EQ(db->chars->specialsSet, 1);
  // Positions 3 and 4 become empty as well, so the modify call has to restore 'c' and '=' although
  // no new character takes their place.
  std::memset(io.special, 0, sizeof io.special);
  io.special[0] = 'b';
  EXPECT_EQ(PRdb(&io, 4, 4096), 0);
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('a')], 0x100u + 'a');
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('c')], 0x100u + 'c');
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('=')], 0x100u + '=');
  EXPECT_EQ(db->chars->classes[static_cast<unsigned char>('b')], 0x8u);
  EXPECT_EQ(db->chars->specialsSet, 0);
  EXPECT_EQ(engine.close(io), 0);
}

TEST(Database, ClosingTheApplicationEndsItsDatabases) {
  // Held by pointer so that the application can be closed at a chosen point, while both request
  // blocks still exist.
  auto engine = std::make_unique<Engine>();
  _PR_DB_IO a{};
  _PR_DB_IO b{};
  ASSERT_EQ(engine->open(a, english()), 0);
  ASSERT_EQ(engine->open(b, english()), 0);
  EXPECT_EQ(b.dbId, 1);
  EXPECT_EQ(engine->element()->dbOpen, 2);
  engine.reset();  // the application close frees both (checked under the sanitizers)
}

// A morph data file of one stem and one ending, written by the data builder.
std::vector<unsigned char> tiny_morph_file() {
  // The sections refer to each other by name: the stem alma uses the row noun and the ending k
  // uses the row plural, so a row can only be renamed together with its users.
  lingu::build::MorphSource source;
  lingu::build::parse_morph_source(
      "[stem-rows]\nnoun K 0x8102\n[ending-rows]\nplural k 0x8100 0x300\n[match]\nnominal K ka\n"
      "[stems]\nalma noun\n[endings]\nk plural\n",
      "tiny", source);
  return lingu::build::build_morph_file(source, 256, nullptr);
}

TEST(Database, HungarianTablesComeFromTheStartOfTheirOwnFile) {
  lingu::build::RuleSource source;
  std::string error;
  ASSERT_TRUE(lingu::build::parse_rule_source(
      "language 4\nname Magyar\nclass 1 Spelling\nrule 1.1 Unknown\n  message: Unknown.\n",
      &source, &error))
      << error;
  // The language tables are written alone, without the surrounding data file, so they start at
  // byte 0.
  const Bytes tables = lingu::build::build_language_tables(source);
  Engine engine;
  _PR_DB_IO io{};
  engine.prepare(io, tables, 4);
  // Kept in a variable because both iterators below must come from the same vector.
  const std::vector<unsigned char> morphFile = tiny_morph_file();
  engine.dir().write("36-morph.dat", std::string(morphFile.begin(), morphFile.end()));
  _SLFSPEC morph{};
  std::string name = "36-morph.dat";
  morph.name = name.data();
  io.hungarianMorph = &morph;
  ASSERT_EQ(PRdb(&io, 1, 0), 0);
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  ASSERT_NE(db->tables, nullptr);
  EXPECT_STREQ(db->tables->name, "Magyar");
  // The tables have a file handle of their own here, which has to stay open as long as the
  // database does.
  EXPECT_EQ(db->tables->ownFile, 1);
  EXPECT_GE(db->tables->file, 0);
  EXPECT_STREQ(db->request->lexName, "36-morph.dat");
  EXPECT_EQ(engine.close(io), 0);
  // Without the morph file the database cannot open.
  engine.prepare(io, tables, 4);
  EXPECT_EQ(PRdb(&io, 1, 0), 230);
  expect_status(io.status, -112, 230, 440);
}

}  // namespace
