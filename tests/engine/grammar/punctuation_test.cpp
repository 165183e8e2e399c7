// The punctuation checks: mark classes and quote roles, the English
// punctuation section end to end, and sections the builder writes from small
// sources, read back through a database open of a data file that carries them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/grammar/punctuation.h"
#include "engine/grammar/rule_control.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tools/lingu-build/file_digest.h"
#include "tools/lingu-build/punctuation_rules.h"

namespace lingu::test {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(PunctuationClasses, OfMarkTypesPerLanguage) {
  struct Case {
    uint32_t type;
    uint8_t language;
    int expected;
  };
  const Case cases[] = {
      {0x80000020, 16, 0},  {0x80000002, 16, 1},  {0x80000080, 16, 2},  {0x80000040, 16, 3},
      {0x80000010, 16, 4},  {0xE0000010, 16, 5},  {0xE0000020, 16, 6},  {0x80000004, 16, 7},
      {0x80000008, 16, 7},  {0x80000100, 16, 8},  {0x80000200, 16, 9},  {0xC0000001, 16, 11},
      {0xC0000008, 16, 12}, {0xC2000800, 16, 13}, {0xC2010000, 16, 14}, {0xE0000001, 16, 15},
      {0xE0000004, 16, 16}, {0xC1002000, 16, 17}, {0xC3000800, 16, 17}, {0xC1040000, 16, 18},
      {0xC3010000, 16, 18}, {0xC0000010, 16, 19}, {0xC0000020, 16, 20}, {0xC0000040, 16, 21},
      {0xE0000040, 16, 22}, {0xC0000100, 16, 21}, {0xC0000200, 16, 22},
      // A quote without roles, and the pairs that only German reads as quotes.
      {0xC0010000, 16, 23}, {0xC0000002, 16, 23}, {0xC0000002, 6, 13},  {0xE0000002, 6, 17},
      {0xC0000040, 6, 14},  {0xE0000040, 6, 18},  {0x80000800, 16, 23}, {0x400, 16, 23},
      // Bits 26 and 27 do not count.
      {0x8C000002, 16, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PRpunClass(c.type, c.language), c.expected) << std::hex << c.type;
}

TEST(PunctuationClasses, QuoteRolesPerLanguage) {
  struct Case {
    uint32_t type;
    uint8_t language;
    uint32_t roles;  // bits 24-25 after the role is given
  };
  const Case cases[] = {
      {0xC0000400, 16, 2}, {0xC0000800, 16, 3}, {0xC0010000, 16, 3},  // ` ' " in English
      {0xC0020000, 16, 2}, {0xC0040000, 16, 1}, {0xC0001000, 16, 2}, {0xC0002000, 16, 1},
      // German: the low quote opens, the left one closes, the right one has none.
      {0xC0100000, 6, 2},  {0xC0020000, 6, 1},  {0xC0040000, 6, 1},  {0xC0002000, 6, 0},
      // Finnish: the right quote does either.
      {0xC0040000, 14, 3},
      // No kind bit, or a language beyond 16: no roles.
      {0xC0000001, 16, 0}, {0xC0010000, 20, 0},
  };
  for (const Case& c : cases) {
    PrDbElem db{};
    db.language = c.language;
    TokenNode t{};
    t.type = static_cast<int32_t>(c.type);
    PRpunRole(&db, &t);
    EXPECT_EQ((static_cast<uint32_t>(t.type) >> 24) & 3u, c.roles)
        << std::hex << c.type << " in " << std::dec << int(c.language);
  }
}

TEST(PunctuationClasses, TemplatesTakeTheirReferences) {
  const unsigned char refs[] = ", ,\0;";
  struct Case {
    const char* templ;
    int count;
    const char* expected;
  };
  const Case cases[] = {
      {"REF1", 2, ", ,"}, {"[REF2] REF1", 2, "[;] , ,"}, {"REF3", 2, "REF3"},
      {"REFx REF", 2, "REFx REF"}, {"REF1", 0, "REF1"},
  };
  for (const Case& c : cases) {
    unsigned char out[64];
    PRpunFill(refs, c.count, reinterpret_cast<const unsigned char*>(c.templ), out, sizeof out);
    EXPECT_STREQ(reinterpret_cast<const char*>(out), c.expected) << c.templ;
  }
  // A filled text is cut to its buffer.
  unsigned char small[4];
  PRpunFill(refs, 1, reinterpret_cast<const unsigned char*>("abREF1"), small, sizeof small);
  EXPECT_STREQ(reinterpret_cast<const char*>(small), "ab,");
}

TEST(PunctuationSource, RefusesWhatTheSectionCannotHold) {
  const char* bad[] = {
      "pair comma comma 52.21",                    // no flagged mark
      "pair comma nothing 52.21 flag 1",           // unknown class
      "pair comma end 52.21 flag 1",               // "end" only as a third mark
      "pair comma comma 52.21 flag 4",             // positions are 1 to 3
      "pair comma comma 52.21 flag 1\npair comma comma 52.22 flag 1",
      "pair comma comma 52.21 flag 1 alt \",\" alt \",\" alt \",\" alt \",\"",
      "pair comma comma 52.21 flag 1 ref 1 ref 1 ref 1 ref 1",
      "pair comma comma 52.21 flag 1 alt \"open",
      "mark 0x40000001 opens 2\nnest 0 * opens 0",  // not a mark
      "mark 0xC0000001 opens 10\nnest 0 * opens 0",  // kind beyond 9
      "mark 0xC0000001 opens 2",                   // no nest table
      "nest 0 * opens 1",                          // a state without a row
      "nest 0 12 opens 0",
  };
  for (const char* text : bad) {
    build::PunctuationSource s;
    std::string error;
    EXPECT_FALSE(build::parse_punctuation_source(text, &s, &error)) << text;
    EXPECT_NE(error.find("line"), std::string::npos) << error;
  }
}

// The English section through the buffer call.
class EnglishPunctuation : public GrammarEnglish {
 protected:
  std::vector<Finding> check(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
    std::vector<Finding> out;
    for (const Finding& f : findings())
      if (f.ruleClass == 52) out.push_back(f);
    return out;
  }
  std::vector<std::string> references() const {
    std::vector<std::string> out;
    const _PR_ERROR* e = io_.errors;
    if (e == nullptr || e->texts == nullptr || e->texts->references == nullptr) return out;
    for (uint16_t k = 0; k < kPrReferenceSlots; ++k)
      if (const unsigned char* t = instance_proof::string_list_text(e->texts->references, k))
        out.emplace_back(reinterpret_cast<const char*>(t));
    return out;
  }
};

TEST_F(EnglishPunctuation, RunsPairsBracketsAndQuotes) {
  open();
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      {"Wait,, then go.", {{52, 21, 4, 2, ","}}},
      {"Go now,.", {{52, 21, 6, 2, "."}}},
      {"Really?, he said.", {{52, 21, 6, 2, "?"}}},
      {"She said ?!? no.", {{52, 22, 9, 3, "?!"}}},
      {"She said ?! no.", {}},
      // Five to seven marks; eight raise nothing, and none of them is paired.
      {"We like the color!!!!!", {{52, 99, 17, 5, ""}}},
      {"No ,,,,,,, here.", {{52, 99, 3, 7, ""}}},
      {"No ,,,,,,,, here.", {}},
      {"Wow!!!! Fine.", {}},
      // Brackets and quotes.
      {"A note (see below) is here.", {}},
      {"A note (see below is here.", {{52, 105, 7, 1, ""}}},
      {"A note see below) is here.", {{52, 101, 16, 1, ""}}},
      {"A note see below] is here.", {{52, 102, 16, 1, ""}}},
      {"He said (go [home) now].", {{52, 117, 17, 1, ""}}},
      {"He said \"yes\" and left.", {}},
      {"He said \"yes and left.", {{52, 107, 8, 1, ""}}},
      {"He said yes\" and left.", {{52, 103, 11, 1, ""}}},
      {"He said \x93" "yes\x94 and left.", {}},
      {"He said \x93" "yes and left.", {{52, 107, 8, 1, ""}}},
      {"He said \x93" "a \x93 b\x94.", {{52, 109, 11, 1, ""}}},
      {"He said 'yes' and left.", {}},
      // An apostrophe after a word closes the single quote that is open.
      {"He said 'the dogs' bowls are empty.", {}},
      // Brackets around whole sentences: the opener begins a sentence, the
      // closer follows another's end mark; neither is an error alone.
      {"(This is a compromise.", {}},
      {"\"This is a compromise.", {}},
      {"It is modified.)", {}},
      {"It is modified) now.", {{52, 101, 14, 1, ""}}},
      // A quote that closes inside a word token ("conffile"s).
      {"Most \"conffile\"s are (mostly) kept.", {}},
      {"Files are removed (except \"conffile\"s).", {}},
      {"(a (b (c (d) c) b) a) done.", {}},
      {"(a (b (c (d (e) d) c) b) a) done.", {{52, 98, 12, 1, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.text;
  check("He said (go [home) now].");
  EXPECT_EQ(references(), (std::vector<std::string>{"(", ")"}));
  check("Wait , , then go.");
  EXPECT_EQ(references(), (std::vector<std::string>{", ,"}));
}

TEST_F(EnglishPunctuation, ASwitchedOffRuleLeavesTheOthers) {
  open();
  _PR_RULE_IO r{};
  r.appId = app_.appId;
  r.dbId = db_.dbId;
  r.ruleClass = 52;
  r.subtype = 21;
  r.switchBits = 8;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  EXPECT_EQ(check("Wait,, then go; (now."), (std::vector<Finding>{{52, 105, 16, 1, ""}}));
  // The matching stops at its first error, switched off or not.
  r.subtype = 101;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  EXPECT_EQ(check("Go) and (stay."), std::vector<Finding>{});
  PRrule(&r, 17, 0);
}

// A data file whose punctuation section comes from `source`, in its own
// directory.
class BuiltPunctuation : public EnglishPunctuation {
 protected:
  void build(const std::string& source) {
    const std::string data = std::string(LINGU_TEST_DATA) + "/01-spell.dat";
    std::ifstream in(data, std::ios::binary);
    if (!in) GTEST_SKIP() << "no data";
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    build::PunctuationSource s;
    std::string error;
    ASSERT_TRUE(build::parse_punctuation_source(source, &s, &error)) << error;
    build::drop_digest(file);
    build::append_punctuation_section(file, build::build_punctuation_section(s));
    build::append_digest(file);
    dir_ = std::filesystem::temp_directory_path() /
           ("lingu-punctuation-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "01-spell.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    open(nullptr, 30, dir_.string());
  }
  void TearDown() override {
    EnglishPunctuation::TearDown();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(BuiltPunctuation, PairsAndTriplesAsTheSourceSays) {
  build(
      "pair comma stop 52.21 flag 2 span 12 ref 12 alt \"[REF1]\" fill \"f\"\n"
      "pair stop stop 52.21 flag 1 alt \"two\"\n"
      "triple question exclaim question 52.22 flag 123 alt \"three\"\n"
      "triple question exclaim end 52.22 flag 2 alt \"end\"\n"
      "triple question exclaim stop 52.22 flag 3 alt \"stop\"\n");
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      // The record flags the second mark and spans both in the third pair.
      {"Go now , . Then", {{52, 21, 9, 1, "[, .]"}}},
      // A pair at the end of the run reads column "end".
      {"She said ?! no.", {{52, 22, 10, 1, "end"}}},
      {"She said ?!? no.", {{52, 22, 9, 3, "three"}}},
      {"She said ?!. no.", {{52, 22, 11, 1, "stop"}}},
      // Four marks: (0,1,2) through the triple, then (2,3).
      {"She said ?!.. no.", {{52, 22, 11, 1, "stop"}, {52, 21, 11, 1, "two"}}},
  };
  for (const Case& c : cases) {
    std::vector<Finding> got = check(c.text);
    std::sort(got.begin(), got.end(), [](const Finding& a, const Finding& b) {
      return a.subtype != b.subtype ? a.subtype > b.subtype : a.offset < b.offset;
    });
    EXPECT_EQ(got, c.expected) << c.text;
  }
  check("Go now , . Then");
  ASSERT_NE(io_.errors, nullptr);
  EXPECT_EQ(io_.errors->offset3, 7);
  EXPECT_EQ(io_.errors->length3, 3);
  ASSERT_NE(io_.errors->texts, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(
                   instance_proof::string_list_text(io_.errors->texts->fillers, 0)),
               "f");
}

TEST_F(BuiltPunctuation, ForbiddenOpenersAndCrossedMarks) {
  build(
      "mark 0xC0000001 opens 2\nmark 0xE0000001 closes 2\n"
      "mark 0xC0000004 opens 3\nmark 0xE0000004 closes 3\n"
      "nest 0 * opens 1\nnest 1 2 opens 1\nnest 1 3 52.21 flag 1 span 1 alt \"(REF1\"\n");
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      {"A (b (c) d) e.", {}},
      {"A (b [c] d) e.", {{52, 21, 5, 1, "(["}}},
      {"A [b (c) d] e.", {}},
      // The matching stopped: nothing is left to report at the end.
      {"A (b [c d e.", {{52, 21, 5, 1, "(["}}},
      {"A ] b.", {{52, 102, 2, 1, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.text;
}

TEST_F(BuiltPunctuation, DamagedEntriesFailTheCall) {
  // A mark listed with no action it knows.
  build("mark 0xC0000001 opens 2\nnest 0 * opens 0\n");
  PrPunctuation* p = dbElement_->punctuation;
  ASSERT_NE(p, nullptr);
  p->actions[0] = 3;
  set_text("A (b) c.", kPrBufEndIsSentence);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 220);
  EXPECT_EQ(io_.status.errorNumber, 123);
  EXPECT_EQ(io_.status.functionId, 580);
  p->actions[0] = 1;
  // A pair entry beyond the records, and a triple row beyond the rows.
  p->matrix[2 * (23 * 1 + 1) + 1] = 9;
  set_text("Wait,, go.", kPrBufEndIsSentence);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 220);
  p->matrix[2 * (23 * 1 + 1)] = 0x80;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 220);
  p->matrix[2 * (23 * 1 + 1)] = 0;
  p->matrix[2 * (23 * 1 + 1) + 1] = 0;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 0);
  // A nest state without a row.
  p->rows20[2 * 2 + 1] = 0x05;  // kind 2 in state 0
  set_text("A (b (c) d) e.", kPrBufEndIsSentence);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 220);
}

}  // namespace
}  // namespace lingu::test
