// The Boolean search on small databases that the builder writes with a
// full-text index: query checks, the tree, the scan's matching rules and
// paging.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/support/charset.h"

#include "reference/services/search/search_call.h"
#include "reference/services/search/search_query.h"
#include "reference/services/search/search_scan.h"
#include "tests/reference/services/search_fixture.h"

namespace {

using lingu::test::run_search;
using lingu::test::SearchDatabase;

// Expected results name these lines by position, counting from 1, so new lines belong at the end.
// The word cat stands alone in 1 and 2 and only inside longer words in 3.
const std::vector<std::string> kAnimals = {
    "a small domesticated feline that catches mice|cat,house cat",
    "the cat sat on the mat near the door|mat sitting",
    "a word like concatenate holds the letters|concatenation",
    "a large dog that guards the house and the door|dog,watchdog",
    "an orange fruit with a thick rind|orange",
    "a dwelling that serves as living quarters for one or more families|house",
};

// Function 145 matches whole words and 220 parts of words as well, which adds entry 3 with its
// "concatenate". A search that found something ends with answer 4 and warning -352.
TEST(SearchScan, WholeWordsAndSubstrings) {
  SearchDatabase d(lingu::test::english_fulltext(kAnimals));
  ASSERT_EQ(d.open->openAnswer, 0);
  auto r = run_search(d.db(), "cat");
  EXPECT_EQ(r.entries, (std::vector<uint32_t>{1, 2})) << r.internalCode;
  EXPECT_EQ(r.answer, 4);
  EXPECT_EQ(r.warningCode, -352);
  auto s = run_search(d.db(), "cat", 220);
  EXPECT_EQ(s.entries, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace

namespace {

struct Case {
  const char* query;
  uint16_t function;
  std::vector<uint32_t> entries;
};

// AND binds tighter than OR: "cat OR dog AND house" keeps 1 and 2 for cat and adds 4, while the
// parentheses demand house of every hit and drop 2. Operators count only in capitals, so "cat or
// dog" is a phrase that no entry holds. The stop word "the" can still be searched for. "feline
// NEAR house" fails although entry 1 has both words, one in the definition and one among the
// members.
TEST(SearchScan, QueryTable) {
  SearchDatabase d(lingu::test::english_fulltext(kAnimals));
  const Case cases[] = {
      {"living NEAR quarters", 145, {6}},
      {"living quarters", 145, {6}},
      {"dwelling AND famil", 220, {6}},
      {"dwelling AND famil", 145, {}},
      {"door", 145, {2, 4}},
      {"door NOT dog", 145, {2}},
      {"cat OR dog AND house", 145, {1, 2, 4}},
      {"(cat OR dog) AND house", 145, {1, 4}},
      {"ORANGE AND fruit", 145, {5}},
      {"DOOR OR orange", 145, {2, 4, 5}},
      {"cat or dog", 145, {}},
      {"mice", 145, {1}},
      {"concatenate", 145, {3}},
      {"the", 145, {2, 3, 4}},
      {"house NEAR door", 145, {4}},
      {"feline NEAR house", 145, {}},
      {"guards NEAR door", 145, {4}},
      {"unknownword OR cat", 145, {1, 2}},
      {"unknownword AND cat", 145, {}},
      {"cat NOT unknownword", 145, {1, 2}},
  };
  for (const Case& c : cases) {
    auto r = run_search(d.db(), c.query, c.function);
    EXPECT_EQ(r.entries, c.entries) << c.query << " call " << r.callCode << " internal "
                                    << r.internalCode << " warning " << r.warningCode;
  }
}

}  // namespace

namespace {

namespace s = lingu::reference::search;

// The entry check on a text of its own: found flags and NEAR bytes.
s::TermTable checked(const std::string& text, std::vector<std::string> terms, uint8_t wholeWord = 1,
                     uint8_t window = 8, uint8_t caseMode = 1) {
  s::TermTable t;
  // Terms are numbered in the order given, and the expectations below index the table by that
  // order.
  for (auto& term : terms) t.terms[static_cast<std::size_t>(t.count++)].text = term;
  std::string raw = text;
  // The tests write line ends as `\n`; the entry check is given the byte 0xFF in their place.
  for (char& c : raw)
    if (c == '\n') c = static_cast<char>(0xFF);
  std::vector<unsigned char> headword;
  s::check_entry_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), &t, caseMode,
                      wholeWord, window, SLLngToA(16), &headword, 240);
  return t;
}

// The two words stand five words apart, inside the default window of 8. The 2 on guards refers to
// the second term and the 1 on door to the first, so each names its partner.
TEST(SearchScan, EntryCheckNear) {
  auto t = checked("<DS>noun: a large dog that guards the house and the door\n<SY>dog</SY>\n",
                   {"guards", "door"});
  EXPECT_EQ(t.terms[0].found, 1);
  EXPECT_EQ(t.terms[1].found, 1);
  EXPECT_EQ(t.terms[0].near, 2);
  EXPECT_EQ(t.terms[1].near, 1);
}

}  // namespace

namespace {

// An accepted query may leave `rewritten` null, in which case only the acceptance is checked.
struct QueryCase {
  std::string query;
  int16_t code;           // 0 accepted
  const char* rewritten;  // internal form when accepted
};

TEST(SearchQuery, ChecksAndRewrite) {
  // Named for their operators: `seven` joins eight words and is the longest chain accepted,
  // `eight` joins nine. Words inside a phrase count too: "a b OR c ... OR i" has only seven
  // operators and eight terms, but nine words, and is refused with -412.
  const std::string seven = "a OR b OR c OR d OR e OR f OR g OR h";
  const std::string eight = seven + " OR i";
  const QueryCase cases[] = {
      {"cat OR dog AND mouse", 0, "cat | dog & mouse"},
      {"DOOR OR BELL", 0, "DOOR | BELL"},
      {"ORANGE AND APPLE", 0, "ORANGE & APPLE"},
      {"cat or dog", 0, "cat or dog"},
      {"  cat   NEAR    dog ", 0, "cat ~ dog"},
      {"NEARBY OR (cat)", 0, "NEARBY | (cat)"},
      {"cat ~ dog", 0, "cat ~ dog"},
      {"(cat) NEAR dog", -414, nullptr},
      {"cat NEAR (dog)", -414, nullptr},
      {"cat ~ (dog)", -414, nullptr},
      {"a NEAR b NEAR c", -414, nullptr},
      {"cat*", -301, nullptr},
      {"c?t", -301, nullptr},
      {seven, 0, "a | b | c | d | e | f | g | h"},
      {eight, -412, nullptr},
      {"a b OR c OR d OR e OR f OR g OR h OR i", -412, nullptr},
      {"a b OR c OR d OR e OR f OR g", 0, "a b | c | d | e | f | g"},
      {"", -303, nullptr},
      {"(cat", -410, nullptr},
      {"cat)", -410, nullptr},
      {"((((((((((((cat))))))))))))", -411, nullptr},
      {"OR AND", -415, nullptr},
      {"cat OR", -415, nullptr},
      {"| & !", -415, nullptr},
      {"cat AND (OR dog)", -415, nullptr},
      {"()", -413, nullptr},
      {std::string(1023, 'x'), 0, nullptr},
      {std::string(1024, 'x'), -302, nullptr},
      {std::string(1025, 'x'), -302, nullptr},
  };
  for (const QueryCase& c : cases) {
    RE_err_rec err{};
    std::string out;
    std::vector<unsigned char> q(c.query.begin(), c.query.end());
    // The size passed on includes this closing zero, so 1023 characters make 1024 bytes and pass,
    // while 1024 characters are refused with -302.
    q.push_back(0);
    int32_t answer = s::preparse(q.data(), q.size(), 1, &out, &err);
    EXPECT_EQ(answer, c.code == 0 ? 0 : 8) << c.query.substr(0, 40);
    EXPECT_EQ(err.internalCode, c.code) << c.query.substr(0, 40);
    if (c.code == 0 && c.rewritten) {
      EXPECT_EQ(out, c.rewritten);
    }
  }
  RE_err_rec err{};
  std::string out;
  // The first 4 is the size of "cat" with its closing zero; the second stands where the loop
  // passes 1, and is the value refused with -306.
  EXPECT_EQ(s::preparse(reinterpret_cast<const unsigned char*>("cat"), 4, 4, &out, &err), 8);
  EXPECT_EQ(err.internalCode, -306);
}

// Preorder tree bytes and terms of a rewritten query.
TEST(SearchQuery, TreeAndPrecedence) {
  // Tree and table are reused from parse to parse without being cleared here. The bytes list an
  // operator before its operands, and a term appears as its number in the table: cat 0, dog 1,
  // mouse 2.
  s::Tree tree;
  s::TermTable t;
  ASSERT_EQ(s::parse_query("cat | dog & mouse", &tree, &t), 0);
  // root(op left) OR(right op) cat AND dog mouse
  EXPECT_EQ(std::vector<uint8_t>(tree.bytes.begin(), tree.bytes.begin() + tree.size),
            (std::vector<uint8_t>{0x0E, 0x01, 0, 0x04, 1, 2}));
  ASSERT_EQ(s::parse_query("a ! b ! c", &tree, &t), 0);
  // (a NOT b) NOT c: NOT(left op) NOT a b c
  EXPECT_EQ(std::vector<uint8_t>(tree.bytes.begin(), tree.bytes.begin() + tree.size),
            (std::vector<uint8_t>{0x0E, 0x0A, 0x08, 0, 1, 2}));
  ASSERT_EQ(s::parse_query("cat | dog | cat", &tree, &t), 0);
  // The parse before left three terms in the table, so a count of 2 also shows that each parse
  // starts the table afresh.
  EXPECT_EQ(t.count, 2);  // the repeated term has one entry
  ASSERT_EQ(s::parse_query("a & b ~ c", &tree, &t), 0);
  // `at` is the reading position in the tree, moved on by the functions that walk it, so it goes
  // back to 0 before each walk.
  int16_t at = 0;
  s::key(tree, &at, 1, &t);
  EXPECT_EQ(t.terms[0].key, 1);
  EXPECT_EQ(t.terms[1].key, 0);
  EXPECT_EQ(t.terms[2].key, 0);
  // Groups: NOT keeps its left operand, NEAR counts as AND.
  ASSERT_EQ(s::parse_query("a ! b", &tree, &t), 0);
  // Both evaluations see both words present, yet differ. A group with both words can still hold an
  // entry with only the first, so NOT must not rule the group out; for a single entry it does.
  uint16_t found[8] = {1, 1};
  at = 0;
  EXPECT_EQ(s::sblock_eval(tree, &at, found), 1);
  t.terms[0].found = 1;
  t.terms[1].found = 1;
  at = 0;
  EXPECT_EQ(s::eval(tree, &at, t), 0);
  // A damaged tree that names a term beyond the table is false, never read.
  s::Tree bad;
  bad.bytes = {0x0C, 7};
  bad.size = 2;
  at = 0;
  EXPECT_EQ(s::eval(bad, &at, t), 0);
}

// The list has rows of 32 bytes, one word to a row, and 0x1A in place of a word ends it. The last
// argument limits how many rows are searched: with 1 only "about" is seen, with 2 "the" as well,
// and with 50 the end mark stops the search.
TEST(SearchQuery, StopWords) {
  std::vector<unsigned char> list(32 * 3, 0);
  std::memcpy(&list[0], "about", 5);
  std::memcpy(&list[32], "the", 3);
  list[64] = 0x1A;
  auto w = [](const char* x) { return reinterpret_cast<const unsigned char*>(x); };
  EXPECT_EQ(s::IsCommonWord(list.data(), list.size(), w("about"), 50), 1);
  EXPECT_EQ(s::IsCommonWord(list.data(), list.size(), w("ab"), 50), 0);  // a beginning is not enough
  EXPECT_EQ(s::IsCommonWord(list.data(), list.size(), w("the"), 1), 0);  // beyond the rows
  EXPECT_EQ(s::IsCommonWord(list.data(), list.size(), w("the"), 2), 1);
  // With the end mark in the first row, the list ends before any word.
  list[0] = 0x1A;
  EXPECT_EQ(s::IsCommonWord(list.data(), list.size(), w("about"), 50), 0);
  // This check takes no list: it knows "how", which the rows above never held, and it too wants
  // the whole word.
  EXPECT_EQ(s::is_common(w("the")), 1);
  EXPECT_EQ(s::is_common(w("how")), 1);
  EXPECT_EQ(s::is_common(w("th")), 0);
}

// A whole word must not touch an apostrophe or slash, so "house's" and "a/cat" do not match. A
// macro inside a word, in either spelling, is passed over and the word still matches. Text between
// the PR tags is not searched, but the same word after them is. Tag names never match, not even as
// parts of words.
TEST(SearchScan, MatchingRules) {
  struct Rule {
    const char* text;
    const char* term;
    uint8_t wholeWord;
    bool found;
  };
  const Rule rules[] = {
      {"<DS>noun: the cat sat\n", "cat", 1, true},
      {"<DS>noun: concatenate\n", "cat", 1, false},
      {"<DS>noun: concatenate\n", "cat", 0, true},
      {"<DS>noun: the house's door\n", "house", 1, false},
      {"<DS>noun: a ca<{BPRIME}>t here\n", "cat", 1, true},
      {"<DS>noun: a ca\\BPRIME/t here\n", "cat", 1, true},
      {"<DS>noun: x\n<PR>kat</PR> kat\n", "kat", 1, true},
      {"<DS>noun: x\n<PR>kat</PR>\n", "kat", 1, false},
      {"<DS>noun: x\n<SY>CAT</SY>\n", "cat", 1, true},
      {"<DS>noun: x\n<SY>y</SY>\n", "sy", 1, false},
      {"<DS>noun: x\n<SY>y</SY>\n", "SY", 0, false},
      {"<DS>noun: a/cat\n", "cat", 1, false},
      {"<DS>noun: living quarters\n", "living quarters", 1, true},
  };
  for (const Rule& r : rules) {
    // Window and case mode keep their defaults here, 8 and 1; mode 1 ignores case, which is why
    // "cat" finds "CAT". The mode 2 check after the loop wants the exact case.
    auto t = checked(r.text, {r.term}, r.wholeWord);
    EXPECT_EQ(t.terms[0].found != 0, r.found) << r.text << " / " << r.term;
  }
  // Exact case.
  EXPECT_EQ(checked("<DS>noun: x\n<SY>CAT</SY>\n", {"cat"}, 1, 8, 2).terms[0].found, 0);
  // NEAR: three words apart holds in a window of 8, not in one of 3.
  EXPECT_EQ(checked("<DS>noun: cat a b dog\n", {"cat", "dog"}).terms[0].near, 2);
  EXPECT_EQ(checked("<DS>noun: cat a b dog\n", {"cat", "dog"}, 1, 3).terms[0].near, 0);
}

TEST(SearchScan, TermAcrossCodesMacroAndPaging) {
  std::vector<std::string> lines;
  // These fill entries 1 to 40, so the three special lines below become 41 to 43. Adding or
  // removing a filler line shifts every number expected here.
  for (int i = 0; i < 40; ++i) lines.push_back("filler entry number " + std::to_string(i) + "|filler");
  lines.push_back("an xylophonequartzite here|a");     // 41: a rare long word spans codes
  lines.push_back("the ca<{BPRIME}>t is here|b");       // 42
  lines.push_back("<PR>zebu</PR> no such word|c");      // 43
  SearchDatabase d(lingu::test::english_fulltext(lines));
  EXPECT_EQ(run_search(d.db(), "xylophonequartzite").entries, (std::vector<uint32_t>{41}));
  EXPECT_EQ(run_search(d.db(), "quartz", 220).entries, (std::vector<uint32_t>{41}));
  EXPECT_EQ(run_search(d.db(), "cat").entries, (std::vector<uint32_t>{42}));
  // The word stands only between PR tags, so the search must not find entry 43.
  EXPECT_EQ(run_search(d.db(), "zebu").entries, (std::vector<uint32_t>{}));
  // Forty hits on pages of 8: each full page keeps the next hit pending and
  // the next page begins with it; the fifth ends the search.
  auto r = run_search(d.db(), "filler", 145, 1, 0, 8);
  EXPECT_EQ(r.entries.size(), 40u);
  // 40 hits at 8 a page fill exactly five pages. The fifth is full too, but nothing is pending
  // behind it, so it answers 4 and no empty sixth page follows.
  EXPECT_EQ(r.pages, 5);
  EXPECT_EQ(r.answer, 4);
  EXPECT_EQ(r.warningCode, -352);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(r.entries[i], i + 1);
  EXPECT_EQ(r.headwords[0], "noun: filler entry number 0");
  // Answer 4 alone does not tell whether anything was found; the warning does, -350 for no hits
  // against -352 after hits.
  auto none = run_search(d.db(), "nosuchword");
  EXPECT_EQ(none.answer, 4);
  EXPECT_EQ(none.warningCode, -350);
}

// Errors found inside the search show in two places: the cause as the internal code, here -414,
// and a code for the call, here -457. A NEAR window of 65 is refused, while 0 is accepted.
TEST(SearchCall, CallErrors) {
  SearchDatabase d(lingu::test::english_fulltext(kAnimals));
  auto r = run_search(d.db(), "cat", 146);
  EXPECT_EQ(r.answer, 8);
  EXPECT_EQ(r.callCode, -462);
  r = run_search(d.db(), "(cat) NEAR dog");
  EXPECT_EQ(r.answer, 8);
  EXPECT_EQ(r.internalCode, -414);
  EXPECT_EQ(r.callCode, -457);
  r = run_search(d.db(), "cat", 145, 1, 65);
  EXPECT_EQ(r.internalCode, -405);
  r = run_search(d.db(), std::string(1024, 'a'));
  EXPECT_EQ(r.internalCode, -302);
  EXPECT_EQ(run_search(d.db(), "cat", 145, 1, 0).entries.size(), 2u);
  // Continuing a search that was never begun, and a changed query.
  RE_search_blk* b = nullptr;
  // A capacity of one hit makes "cat", which has two, stop after its first page, so that there is
  // a search to continue.
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&b), d.db(), kReSearchBlock, 470, 1), 0);
  b->handleId = d.db()->handleId;
  b->caseMode = 1;
  std::strcpy(reinterpret_cast<char*>(b->query), "cat");
  // Going on with 430 needs an earlier 470 on the same block. The refusal does not spoil the
  // block: the 470 that follows succeeds.
  EXPECT_EQ(REsearch(b, 145, 430), 8);
  EXPECT_EQ(b->err->internalCode, -490);
  EXPECT_EQ(REsearch(b, 145, 470), 0);  // one hit a page: more follow
  EXPECT_EQ(b->count, 1);
  std::strcpy(reinterpret_cast<char*>(b->query), "dog");
  // The query has to stay unchanged between pages; with another one in the block, continuing is
  // refused with -400.
  EXPECT_EQ(REsearch(b, 145, 430), 8);
  EXPECT_EQ(b->err->internalCode, -400);
  // Single-word check.
  std::strcpy(reinterpret_cast<char*>(b->query), "watchdog");
  // 240 only tests whether a single word is known: "watchdog" from entry 4 passes. It goes with
  // function 145 and is refused with 220.
  EXPECT_EQ(REsearch(b, 145, 240), 0);
  std::strcpy(reinterpret_cast<char*>(b->query), "nosuchword");
  EXPECT_EQ(REsearch(b, 145, 240), 8);
  EXPECT_EQ(b->err->callCode, -304);  // the check's own code stands before -466
  EXPECT_EQ(REsearch(b, 220, 240), 8);
  EXPECT_EQ(b->err->callCode, -464);
  EXPECT_EQ(REsearch(b, 145, 400), 8);
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReSearchBlock, 480, 0);
}

// The same entries are written without the full-text index, and the search must then refuse with
// -213 instead of reporting that nothing was found.
TEST(SearchCall, DatabaseWithoutFullText) {
  auto data = lingu::test::english_fulltext(kAnimals);
  data.fullText = false;
  SearchDatabase d(data);
  auto r = run_search(d.db(), "cat");
  EXPECT_EQ(r.answer, 8);
  EXPECT_EQ(r.internalCode, -213);
}

}  // namespace
