// REidxlst's lists over a small English database.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/services/word_lists.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"
#include "tests/reference/services/personal_fixture.h"

namespace {

using lingu::test::PersonalTest;

// Keeps one word-list block on the fixture's database for a test to drive: run fills in the word
// and makes the call, words reads the answer back out of the block. The block starts with room for
// three words, so that short listings already split into pages; a test that needs another size
// calls make again, which replaces the block.
class WordListTest : public PersonalTest {
 protected:
  void SetUp() override {
    PersonalTest::SetUp();
    make(3);
  }
  void TearDown() override {
    // Released before the base fixture takes down the database whose handle the block carries.
    REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
    PersonalTest::TearDown();
  }
  void make(uint16_t capacity) {
    if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), database->db, kReIdxLstBlock, 470, capacity), 0);
    list->handleId = database->db->handleId;
  }
  // An empty word leaves the field as it stands, which suits the paging commands. A test that
  // wants the field itself empty has to clear it by hand.
  int32_t run(uint16_t function, uint16_t command, const std::string& word = "") {
    if (!word.empty()) std::snprintf(reinterpret_cast<char*>(list->word), list->wordSize, "%s", word.c_str());
    return REidxlst(list, function, command);
  }
  // The results are count zero-terminated strings laid end to end, so each step is the length plus
  // one: in "cab", "cad", "can" the words start at 0, 4 and 8.
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    const unsigned char* at = list->results;
    for (uint16_t i = 0; i < list->count; ++i) {
      out.emplace_back(reinterpret_cast<const char*>(at));
      at += out.back().size() + 1;
    }
    return out;
  }
  RE_idxlst_blk* list = nullptr;
};

TEST_F(WordListTest, WildcardPagesForwardAndBack) {
  // Seven words match, and with room for three they come as pages of 3, 3 and 1.
  ASSERT_EQ(run(250, 470, "ca?"), 0);
  EXPECT_EQ(words(), (std::vector<std::string>{"cab", "cad", "can"}));
  // While the listing runs, other calls on the handle wait.
  EXPECT_EQ(run(120, 470, "listen"), 8);
  // run has already written "listen" into the word field for the refused call, and the next page
  // must still go on with "ca?".
  ASSERT_EQ(run(250, 430), 0);
  EXPECT_EQ(words(), (std::vector<std::string>{"cap", "car", "cat"}));
  // A short last page is no warning: the answer stays 0 with one word listed.
  ASSERT_EQ(run(250, 430), 0);
  EXPECT_EQ(words(), (std::vector<std::string>{"cay"}));
  ASSERT_EQ(run(250, 420), 0);
  EXPECT_EQ(words(), (std::vector<std::string>{"cap", "car", "cat"}));
  // Command 480 ends the listing, after which the same anagram call is accepted.
  ASSERT_EQ(run(250, 480), 0);
  EXPECT_EQ(run(120, 470, "listen"), 0);
}

TEST_F(WordListTest, RefusalsAndCodes) {
  // The rows run in order on one block and lean on each other: "*" opens a listing, 430 turns its
  // page and 480 closes it. Without that close the anagram row further down would be refused
  // because a listing is running, not for its wildcard.
  struct Case {
    uint16_t function, command;
    const char* word;
    int32_t answer;
    // Checked on success too, so a call that succeeds must clear the code left by the one before:
    // the 0 of "*" follows the -300 of "cab".
    int16_t code;
  } cases[] = {
      {250, 470, "cab", 8, -300},
      {250, 470, "*", 0, 0},
      {250, 430, "", 0, 0},
      {250, 480, "", 0, 0},
      {250, 490, "ca?", 8, -464},
      {120, 470, "list?n", 8, -301},
      {130, 470, "x", 0, 0},
      {999, 470, "x", 8, -462},
      {260, 470, "zzzz", 8, -350},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.function, c.command, c.word), c.answer) << c.function << " " << c.word;
    EXPECT_EQ(list->err->callCode, c.code) << c.function << " " << c.word;
  }
  // "listen" has six letters, so a length of 7 asks for more than the word offers, and 1 is
  // refused with the same code.
  list->anagramLength = 1;
  EXPECT_EQ(run(120, 470, "listen"), 8);
  EXPECT_EQ(list->err->callCode, -404);
  list->anagramLength = 7;
  EXPECT_EQ(run(120, 470, "listen"), 8);
  EXPECT_EQ(list->err->callCode, -404);
  // A block made for another build of the database.
  list->anagramLength = 0;
  // Flipping one bit makes the stamp differ whatever its value was. The anagram length went back
  // to 0 first, so that the refusal can only come from the stamp.
  list->stamp ^= 1;
  EXPECT_EQ(run(120, 470, "listen"), 8);
  EXPECT_EQ(list->err->callCode, -471);
}

TEST_F(WordListTest, AnagramsShortestFirst) {
  // Room for ten holds all five anagrams at once; the default of three would split them.
  make(10);
  ASSERT_EQ(run(120, 470, "Listen"), 0);
  // The call lowers the word in the block itself, and the word counts among its own anagrams.
  EXPECT_STREQ(reinterpret_cast<char*>(list->word), "listen");
  EXPECT_EQ(words(), (std::vector<std::string>{"enlist", "inlets", "listen", "silent", "tinsel"}));
}

TEST_F(WordListTest, BlockListsAndVerification) {
  make(200);
  list->blockNumber = -1;
  EXPECT_EQ(run(147, 470), 8);
  EXPECT_EQ(list->err->callCode, -420);
  list->blockNumber = 0;
  ASSERT_EQ(run(147, 470), 4);  // the whole index is fewer words than asked for
  EXPECT_EQ(list->err->warningCode, -352);
  // The full index serves below as the yardstick for the words listed around "house".
  std::vector<std::string> all = words();
  ASSERT_GT(all.size(), 20u);
  EXPECT_EQ(all.front(), "cab");
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // The words around a word: half the capacity before it.
  make(4);
  ASSERT_EQ(run(180, 470, "house"), 0) << list->err->warningCode << " " << testing::PrintToString(words());
  std::vector<std::string> around = words();
  auto at = std::find(all.begin(), all.end(), "house");
  ASSERT_NE(at, all.end());
  // With a capacity of 4, two words come before "house", then "house" itself and one after it. The
  // arithmetic needs at least two words ahead of "house" in the index.
  EXPECT_EQ(around, std::vector<std::string>(at - 2, at + 2));
  EXPECT_EQ(list->blockNumber, 0);
  ASSERT_EQ(run(180, 470, "a"), 4);  // before the first word: the beginning of the index
  EXPECT_EQ(words().front(), "cab");
  // The word is in the index, so the flag is set; the unknown "zzzz" gets -350 from this function
  // in the refusals test.
  ASSERT_EQ(run(260, 470, "house"), 0);
  EXPECT_EQ(list->exactFlag, 1);
}

}  // namespace

namespace {

TEST_F(WordListTest, AlternativesWithoutCorrectionTables) {
  // Cleared directly, because run would skip an empty word and leave the old one in place.
  list->word[0] = 0;
  EXPECT_EQ(REidxlst(list, 210, 470), 8);
  EXPECT_EQ(list->err->callCode, -303);
  // A database without correction tables offers no alternatives.
  EXPECT_EQ(run(210, 470, "colr"), 4);
  EXPECT_EQ(list->err->warningCode, -350);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(run(210, 490, "colr"), 8);
  EXPECT_EQ(list->err->callCode, -464);
}

}  // namespace

namespace {

TEST(WordListPaging, BackPastTheTenPointHistory) {
  // Declared before the database, so that it is destroyed after it and the directory outlives the
  // open file.
  lingu::test::TempDir dir;
  std::vector<unsigned char> bytes = lingu::test::database_bytes(lingu::test::thesaurus_with_toc(3000));
  // Built from the iterator range, which keeps the zero bytes of the binary data.
  dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
  lingu::test::OpenDatabase database(dir.path(), "t.dat");
  ASSERT_EQ(database.openAnswer, 0);
  RE_idxlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), database.db, kReIdxLstBlock, 470, 20), 0);
  list->handleId = database.db->handleId;
  // Copies the words out, since the next call on the block replaces the page.
  auto page = [&]() {
    std::vector<std::string> out;
    const unsigned char* at = list->results;
    for (uint16_t i = 0; i < list->count; ++i) {
      out.emplace_back(reinterpret_cast<const char*>(at));
      at += out.back().size() + 1;
    }
    return out;
  };
  std::strcpy(reinterpret_cast<char*>(list->word), "word*");
  ASSERT_EQ(REidxlst(list, 250, 470), 0);
  // Page 0 comes from the opening call and the loop adds 30 more, so the listing stands on page 30
  // when the way back begins.
  std::vector<std::vector<std::string>> pages{page()};
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(REidxlst(list, 250, 430), 0) << i;
    pages.push_back(page());
  }
  // The first step back from page 30 must show page 29, and the last one page 0, each word for
  // word as it was on the way forward.
  for (int i = 29; i >= 0; --i) {
    // Only a refusal stops the test here; a warning on the way back is accepted.
    ASSERT_NE(REidxlst(list, 250, 420), 8) << i;
    EXPECT_EQ(page(), pages[static_cast<size_t>(i)]) << i;
  }
  REidxlst(list, 250, 480);
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
}

}  // namespace

namespace {

// The small database with the English correction tables, so that the
// alternatives of a misspelt word come from the index and the personal
// dictionary together.
class AlternativesTest : public PersonalTest {
 protected:
  // Starts from the small English data and fills in the four correction fields, which are made
  // from the source files together with the words of this very index. The checks are EXPECT
  // because a fatal assertion cannot be used in a function that returns a value.
  lingu::build::ThesaurusData database_data() override {
    lingu::build::ThesaurusData data = lingu::test::small_english();
    lingu::build::CorrectionSources sources;
    std::string error;
    EXPECT_TRUE(lingu::build::read_correction_sources(std::string(LINGU_SOURCE_DIR) + "/data/corrections",
                                                      16, "", sources, error))
        << error;
    // One lowered word for each index entry, in index order and with duplicates kept.
    std::vector<std::string> lowered;
    for (const auto& e : data.index) lowered.push_back(lingu::build::thesaurus_lower(e.word, 16));
    lingu::build::CorrectionSections tables = lingu::build::make_correction_sections(sources, lowered);
    data.fragmentRecords = tables.fragments;
    data.passTable = tables.passes;
    data.beginningTable = tables.wordBeginnings;
    data.beginnings = tables.beginnings;
    return data;
  }
  // Uses a fresh block for each word, so no state passes from one question to the next. The words
  // are copied before the block is released. An empty list with a warning is a valid outcome; only
  // a refusal fails.
  std::vector<std::string> alternatives(const std::string& word) {
    RE_idxlst_blk* list = nullptr;
    EXPECT_EQ(REmemory(reinterpret_cast<void**>(&list), database->db, kReIdxLstBlock, 470, 20), 0);
    list->handleId = database->db->handleId;
    std::snprintf(reinterpret_cast<char*>(list->word), list->wordSize, "%s", word.c_str());
    EXPECT_NE(REidxlst(list, 210, 470), 8) << list->err->callCode;
    std::vector<std::string> out;
    const unsigned char* at = list->results;
    for (uint16_t i = 0; i < list->count; ++i) {
      out.emplace_back(reinterpret_cast<const char*>(at));
      at += out.back().size() + 1;
    }
    REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
    return out;
  }
  // The comparison is exact, capitals included, so "quibet" must bring back "Quibbet" as it was
  // entered.
  static bool has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }
};

// The personal words are proposed beside the index's, while the dictionary
// is being edited (in memory) and after a compiling save (compressed).
TEST_F(AlternativesTest, PersonalWordsAreProposed) {
  ASSERT_EQ(open("mine.pd", 720), 0) << block->err->callCode;
  for (const char* headword : {"zworble", "Quibbet"}) {
    int32_t entry = 0;
    ASSERT_EQ(add_entry(headword, 1, &entry), 0) << edit->err->callCode;
    // The number that add_entry stored in entry picks out the entry whose text is set.
    ASSERT_EQ(change(entry, 1100, "<grp>noun: a made-up word<syn>gadget"), 0) << edit->err->callCode;
  }
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(has(alternatives("zworbel"), "zworble"));
    EXPECT_TRUE(has(alternatives("quibet"), "Quibbet"));
    // The misspelt word must find its neighbour in the index without drawing in an unrelated
    // personal word.
    const std::vector<std::string> colr = alternatives("colr");
    EXPECT_TRUE(has(colr, "color"));
    EXPECT_FALSE(has(colr, "zworble"));
  };
  check("in memory");
  ASSERT_EQ(pd(730), 0) << block->err->callCode;
  check("compiled");
}

}  // namespace

namespace {

// The inflected forms of a word (function 150) over a small index written by
// the builder with forms and their part-of-speech bits.
class InflectedForms : public ::testing::Test {
 protected:
  // Builds one set of data and writes it twice, first without and then with item groups, so that
  // the two databases can be compared. Word entries come first, then the forms that point to them
  // by base word and code.
  void SetUp() override {
    lingu::build::ThesaurusData data;
    data.language = 16;
    data.layout2 = true;
    data.identifier = 1;
    data.baseData = true;
    struct Word {
      const char* word;
      uint8_t usage;
    };
    uint32_t n = 0;
    for (Word w : {Word{"house", 1}, Word{"house", 2}, Word{"housework", 1}, Word{"quick", 3},
                   Word{"quickly", 4}, Word{"hot", 3}, Word{"mouse", 1}, Word{"mouse", 2},
                   Word{"good", 3}, Word{"good", 1}, Word{"go", 2}, Word{"better", 2}}) {
      // Raised before use, so entries count from 1: "mouse" gets 7 and 8, "good" 9 and 10,
      // "better" 12. The look-up test relies on these numbers.
      ++n;
      data.entries.push_back(std::string("<DS>") + w.word + "\n<SY>" + w.word + "</SY>\n");
      lingu::build::ThesaurusIndexEntry e;
      e.word = w.word;
      e.entry = n;
      e.usage = w.usage;
      data.index.push_back(e);
    }
    struct Form {
      const char* form;
      const char* base;
      // The code matches the usage of the base word's entry, and bit is a position in the request
      // masks, not a mask: 11 for "houses" as a noun, 6 as a verb.
      uint8_t code, bit;
    };
    for (Form f : {Form{"houses", "house", 1, 11}, Form{"houses", "house", 2, 6},
                   Form{"housed", "house", 2, 2}, Form{"housing", "house", 2, 3},
                   Form{"houseed", "house", 2, 0}, Form{"hotter", "hot", 3, 14},
                   Form{"hottest", "hot", 3, 15}, Form{"mice", "mouse", 1, 11},
                   Form{"best", "good", 3, 15}, Form{"better", "good", 3, 14},
                   Form{"went", "go", 2, 2}, Form{"gone", "go", 2, 2}}) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = f.form;
      e.hasBase = true;
      e.base = f.base;
      e.baseCode = f.code;
      e.pos = f.bit;
      data.index.push_back(e);
    }
    // The same index without item groups, for the look-ups.
    std::vector<unsigned char> plainBytes = lingu::test::database_bytes(data);
    // These bytes were made before the group entries below join the same data, so those entries
    // are all that sets the two databases apart.
    dir.write("plain.dat", std::string(plainBytes.begin(), plainBytes.end()));
    plain = std::make_unique<lingu::test::OpenDatabase>(dir.path(), "plain.dat");
    ASSERT_EQ(plain->openAnswer, 0);
    // Where the forms spelt otherwise lie: an entry of the base word, after
    // its forms, whose base data are the word itself.
    struct Groups {
      const char* word;
      uint8_t code;
      std::vector<std::pair<uint8_t, const char*>> groups;
    };
    // A key holds at most four letters, so "better" is given as "bett". "gone" needs no group, as
    // it begins with its base word, while "went" does not.
    for (const Groups& g : {Groups{"mouse", 1, {{11, "mice"}}},
                            Groups{"good", 3, {{15, "best"}, {14, "bett"}}},
                            Groups{"go", 2, {{2, "went"}}}}) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = g.word;
      e.hasBase = true;
      e.base = g.word;
      e.baseCode = g.code;
      e.rank = UINT32_MAX;
      for (const auto& [lead, key] : g.groups) {
        // One lead byte and four for the key; a shorter key stays padded with zeros, a longer one
        // would run past the array.
        std::array<unsigned char, 5> group{};
        group[0] = lead;
        std::memcpy(group.data() + 1, key, std::strlen(key));
        e.itemGroups.push_back(group);
      }
      data.index.push_back(e);
    }
    std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
    dir.write("f.dat", std::string(bytes.begin(), bytes.end()));
    database = std::make_unique<lingu::test::OpenDatabase>(dir.path(), "f.dat");
    ASSERT_EQ(database->openAnswer, 0);
    make(20);
  }
  // The entries a look-up lists, and the form that reached them.
  static std::string look_up(lingu::test::OpenDatabase& d, const std::string& word) {
    RE_entlst_blk* l = nullptr;
    EXPECT_EQ(REmemory(reinterpret_cast<void**>(&l), d.db, kReEntLstBlock, 470, 0), 0);
    l->handleId = d.db->handleId;
    // The limit of snprintf counts the closing zero, so one more than wordSize lets a word of the
    // full size through.
    std::snprintf(reinterpret_cast<char*>(l->word), l->wordSize + 1u, "%s", word.c_str());
    // Answer, entries and form go into one string, so that a single comparison covers them all, as
    // in "0: 7 via mouse".
    std::string out = std::to_string(REentlst(l, 240, 470)) + ":";
    for (uint16_t i = 0; i < l->count; ++i) out += " " + std::to_string(l->items[i].entry);
    out += std::string(" via ") + reinterpret_cast<const char*>(l->second);
    REmemory(reinterpret_cast<void**>(&l), nullptr, kReEntLstBlock, 480, 0);
    return out;
  }
  void TearDown() override { REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0); }
  void make(uint16_t capacity) {
    if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), database->db, kReIdxLstBlock, 470, capacity), 0);
    list->handleId = database->db->handleId;
  }
  // Unlike run, this writes an empty word too, which the refusal test depends on.
  int32_t forms(const std::string& word, uint32_t bits, uint8_t category) {
    std::snprintf(reinterpret_cast<char*>(list->word), list->wordSize, "%s", word.c_str());
    // The mask is stored lowest byte first: kNoun is 0x900 and becomes 00 09 00 00.
    for (int b = 0; b < 4; ++b) list->workArea[b] = static_cast<uint8_t>(bits >> (8 * b));
    list->category = category;
    return REidxlst(list, 150, 470);
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    const unsigned char* at = list->results;
    for (uint16_t i = 0; i < list->count; ++i) {
      out.emplace_back(reinterpret_cast<const char*>(at));
      at += out.back().size() + 1;
    }
    return out;
  }
  // Declared first and so destroyed last, after both databases in it are closed.
  lingu::test::TempDir dir;
  std::unique_ptr<lingu::test::OpenDatabase> database, plain;
  RE_idxlst_blk* list = nullptr;
};

constexpr uint32_t bit(int k) { return uint32_t{1} << k; }
// Bit 8 asks for the word itself and bit 11 for the plural; with bit 11 alone "house" lists only
// "houses".
constexpr uint32_t kNoun = bit(8) | bit(11);
constexpr uint32_t kVerb = bit(1) | bit(2) | bit(3) | bit(6);
// Bits 13, 14 and 15 stand for "hot", "hotter" and "hottest"; where the index has no such forms,
// as for "quick", "more" and "most" are put before the word.
constexpr uint32_t kAdjective = bit(13) | bit(14) | bit(15);
constexpr uint32_t kAdverb = bit(16) | bit(17) | bit(18);

TEST_F(InflectedForms, FormsOfEachPartOfSpeech) {
  struct Case {
    const char* word;
    uint32_t bits;
    uint8_t category;
    // Order counts: the word itself leads, so "mouse" stands before "mice". An empty list stands
    // for answer 4 with warning -350.
    std::vector<std::string> forms;
  };
  const Case cases[] = {
      {"house", kNoun, 1, {"house", "houses"}},
      {"House", kNoun, 1, {"house", "houses"}},  // the word is lowered
      {"house", kVerb, 11, {"house", "housed", "houses", "housing"}},  // houseed has no bit
      {"house", bit(11), 1, {"houses"}},
      {"hot", kAdjective, 21, {"hot", "hotter", "hottest"}},
      {"quick", kAdjective, 21, {"quick", "more quick", "most quick"}},
      {"quickly", kAdverb, 31, {"quickly", "more quickly", "most quickly"}},
      {"house", kVerb, 1, {}},  // a noun category keeps no verb bits
      // Forms spelt otherwise, through the word's item groups.
      {"mouse", kNoun, 1, {"mouse", "mice"}},
      {"good", kAdjective, 21, {"good", "best", "better"}},  // no "more good"
      {"go", kVerb, 11, {"go", "gone", "went"}},
      {"mouse", kVerb, 11, {"mouse"}},  // the noun's groups are not the verb's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const int32_t answer = forms(c.word, c.bits, c.category);
    std::vector<std::string> got = words();
    if (c.forms.empty()) {
      EXPECT_EQ(answer, 4);
      EXPECT_EQ(list->err->warningCode, -350);
    } else {
      EXPECT_EQ(answer, 0) << list->err->callCode;
    }
    EXPECT_EQ(got, c.forms);
  }
}

// The entries that carry item groups change no look-up: base words and
// their forms list the same entries as without them.
TEST_F(InflectedForms, ItemGroupsLeaveLookUpsAsTheyWere) {
  for (const char* word :
       {"mouse", "mice", "good", "better", "best", "go", "went", "gone", "house", "houses"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(look_up(*database, word), look_up(*plain, word));
  }
  EXPECT_EQ(look_up(*database, "mice"), "0: 7 via mouse");  // the noun's entry only
  // 9 is the adjective "good"; its noun entry, 10, stays out because the form belongs to the
  // adjective's code.
  EXPECT_EQ(look_up(*database, "better"), "0: 12 9 via better");  // its own entry first
}

TEST_F(InflectedForms, RefusalsAndAFullList) {
  EXPECT_EQ(forms("house", 0, 1), 8);
  EXPECT_EQ(list->err->callCode, -472);
  EXPECT_EQ(list->err->warningCode, -350);
  EXPECT_EQ(forms("ca*", kNoun, 1), 8);
  EXPECT_EQ(list->err->callCode, -301);
  EXPECT_EQ(forms("", kNoun, 1), 8);
  EXPECT_EQ(list->err->callCode, -303);
  // Two forms for one place: the first is kept, and the answer is a warning rather than a refusal.
  make(1);
  EXPECT_EQ(forms("house", kNoun, 1), 4);
  EXPECT_EQ(list->err->warningCode, -351);
  EXPECT_EQ(words(), (std::vector<std::string>{"house"}));
}

// A database whose index carries no part-of-speech bytes lists nothing.
TEST_F(WordListTest, InflectedFormsNeedPartOfSpeechData) {
  std::snprintf(reinterpret_cast<char*>(list->word), list->wordSize, "%s", "house");
  // The second byte of the mask, which makes the same request as kNoun.
  list->workArea[1] = 0x09;
  list->category = 1;
  EXPECT_EQ(REidxlst(list, 150, 470), 4);
  EXPECT_EQ(list->err->warningCode, -215);
  EXPECT_EQ(list->count, 0);
}

}  // namespace
