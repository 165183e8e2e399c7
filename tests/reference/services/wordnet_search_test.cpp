// The Boolean search on the English database that tools/build-data makes
// from WordNet: for a sample of one-, two- and three-term queries the hits
// equal those of decoding every entry with REentry and matching it with a
// plain matcher of this test, so the index and the interesting codes never
// lose a hit. Skipped when the database is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "engine/support/charset.h"
#include "reference/core/entry_text.h"
#include "reference/services/search/search_query.h"
#include "reference/services/search/search_scan.h"
#include "tests/reference/services/search_fixture.h"

namespace {

// The character table that the word and case tests below index by byte value.
const uint32_t* attributes() { return SLLngToA(16); }

bool word_char(unsigned char c) {
  return (attributes()[c] & (lingu::kAttrLetter | lingu::kAttrDigit)) != 0;
}

// Shifts only bytes the table marks as capitals, such as 65 to 97. One byte stays one byte, so
// positions in a lowered text match the original.
unsigned char lower(unsigned char c) {
  return (attributes()[c] & lingu::kAttrCapital) ? static_cast<unsigned char>(c + 32) : c;
}

std::string lowered(const std::string& s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(lower(static_cast<unsigned char>(c))));
  return out;
}

// Whole-word occurrence of a lower-case term in the lowered text.
bool holds(const std::string& text, const std::string& term, bool wholeWord) {
  // Moves on by one character after a rejected hit, so a later occurrence in the same text can
  // still count.
  for (std::size_t at = text.find(term); at != std::string::npos; at = text.find(term, at + 1)) {
    if (!wholeWord) {
      // A hit right after "<" is the start of a tag name, not text.
      if (at > 0 && text[at - 1] == '<') continue;
      return true;
    }
    // A missing neighbour counts as a blank, so a term at the very start or end of the text is a
    // whole word.
    unsigned char before = at > 0 ? static_cast<unsigned char>(text[at - 1]) : ' ';
    std::size_t end = at + term.size();
    unsigned char after = end < text.size() ? static_cast<unsigned char>(text[end]) : ' ';
    if (word_char(before) || before == '<' || before == '/' || before == '\\') continue;
    // An apostrophe blocks only on the right: "dog" is not found in "dog's", but it is found after
    // an opening quote.
    if (word_char(after) || after == '\'' || after == '/' || after == '\\') continue;
    return true;
  }
  return false;
}

struct Database {
  std::string dir;
  std::unique_ptr<lingu::test::OpenDatabase> open;
  std::vector<std::string> texts;  // entry n at n - 1, lowered
  // The same entries in the same positions, with their capitals kept for drawing query words.
  std::vector<std::string> raw;
};

// Decodes the whole database on the first call and shares the result between the tests for the
// rest of the run. If the file is missing or does not open, texts stays empty, and that is what
// the tests check before they skip.
Database* english() {
  static Database* d = [] {
    auto* db = new Database;
    db->dir = std::string(LINGU_TEST_DATA) + "/";
    if (!std::ifstream(db->dir + "01_thes.dat")) return db;
    db->open = std::make_unique<lingu::test::OpenDatabase>(db->dir, "01_thes.dat");
    if (db->open->openAnswer != 0) return db;
    std::vector<unsigned char> buffer(70000);
    for (int32_t e = 1; e <= db->open->db->entryCount; ++e) {
      RE_err_rec err{};
      uint32_t length = 0;
      lingu::reference::read_whole_entry(db->open->db->handleId, e, buffer.data(),
                                         static_cast<uint32_t>(buffer.size()), &length, &err);
      std::string t(reinterpret_cast<const char*>(buffer.data()), length);
      db->raw.push_back(t);
      db->texts.push_back(lowered(t));
    }
    return db;
  }();
  return d;
}

// Words of an entry's first line of three letters or more.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  // Without a line break find gives npos, and substr then takes the whole text.
  std::string line = text.substr(0, text.find('\n'));
  std::string w;
  // The added blank closes a word that ends the line.
  for (char c : line + " ") {
    if (word_char(static_cast<unsigned char>(c))) {
      w.push_back(c);
    } else {
      if (w.size() >= 3) out.push_back(w);
      w.clear();
    }
  }
  return out;
}

TEST(WordNetSearch, HitsEqualThePlainScan) {
  Database* d = english();
  if (d->texts.empty()) GTEST_SKIP() << "no English database with a full-text index";
  ASSERT_NE(d->open->db->factFlags & 0x08, 0);
  // A fixed seed draws the same queries on each run over the same database, so a failure can be
  // repeated.
  std::mt19937 random(24);
  struct Query {
    std::string text;
    uint16_t function;
    std::function<bool(const std::string&)> match;
  };
  std::vector<Query> queries;
  // Draws entries until one has two usable words in its first line. The phrase below depends on
  // this, since its modulus is the number of words less one.
  auto pick = [&]() {
    for (;;) {
      const std::string& t = d->raw[random() % d->raw.size()];
      auto w = words_of(t);
      if (w.size() >= 2) return w;
    }
  };
  for (int i = 0; i < 8; ++i) {
    auto w = pick();
    // The three may be the same word; "a NOT a" must then simply find nothing.
    std::string a = w[random() % w.size()], b = w[random() % w.size()], c = w[random() % w.size()];
    std::string la = lowered(a), lb = lowered(b), lc = lowered(c);
    // At most the last position but one, so that the word at k + 1 exists.
    std::size_t k = random() % (w.size() - 1);
    // words_of drops short words, so "house of cards" would yield "house cards". Such a phrase
    // need not occur in the entry it came from; the search and the plain scan only have to agree.
    std::string phrase = w[k] + " " + w[k + 1], lp = lowered(phrase);
    // The lambdas capture by value, because the lowered terms are gone when the queries run after
    // the loop.
    queries.push_back({a, 145, [=](const std::string& t) { return holds(t, la, true); }});
    // Function 220 also accepts the term inside a longer word, hence the looser match.
    queries.push_back({a, 220, [=](const std::string& t) { return holds(t, la, false); }});
    queries.push_back({a + " AND " + b, 145,
                       [=](const std::string& t) { return holds(t, la, true) && holds(t, lb, true); }});
    queries.push_back({a + " OR " + b, 145,
                       [=](const std::string& t) { return holds(t, la, true) || holds(t, lb, true); }});
    queries.push_back({a + " NOT " + b, 145,
                       [=](const std::string& t) { return holds(t, la, true) && !holds(t, lb, true); }});
    // AND binds tighter than OR, so the matcher groups the second and third terms.
    queries.push_back({a + " OR " + b + " AND " + c, 145, [=](const std::string& t) {
                         return holds(t, la, true) || (holds(t, lb, true) && holds(t, lc, true));
                       }});
    queries.push_back({phrase, 145, [=](const std::string& t) { return holds(t, lp, true); }});
  }
  for (const Query& q : queries) {
    auto r = lingu::test::run_search(d->open->db, q.text, q.function);
    std::vector<uint32_t> expected;
    for (std::size_t e = 0; e < d->texts.size(); ++e)
      if (q.match(d->texts[e])) expected.push_back(static_cast<uint32_t>(e + 1));
    // The expected numbers ascend, so the search must also return its hits in entry order, without
    // duplicates.
    EXPECT_EQ(r.entries, expected) << q.text << " (" << q.function << ")";
    EXPECT_NE(r.answer, 8) << q.text;
  }
}

// NEAR against the entry check run on every entry: the skipping loses none.
TEST(WordNetSearch, NearEqualsTheFullScan) {
  // The expected hits come from the search's own parser and entry check, applied to every entry.
  // The comparison therefore tests which entries the search passes over, not the meaning of NEAR.
  Database* d = english();
  if (d->texts.empty()) GTEST_SKIP() << "no English database with a full-text index";
  namespace s = lingu::reference::search;
  const char* queries[] = {"living NEAR quarters", "quarters NEAR families", "large NEAR cats"};
  for (const char* q : queries) {
    auto r = lingu::test::run_search(d->open->db, q);
    s::Tree tree;
    s::TermTable terms;
    RE_err_rec err{};
    std::string rewritten;
    ASSERT_EQ(s::preparse(reinterpret_cast<const unsigned char*>(q), 1024, 1, &rewritten, &err), 0);
    ASSERT_EQ(s::parse_query(rewritten, &tree, &terms), 0);
    std::vector<uint32_t> expected;
    std::vector<unsigned char> headword;
    for (std::size_t e = 0; e < d->raw.size(); ++e) {
      // A copy, since the line breaks are changed to 0xFF for the entry check while raw is shared
      // with the other tests.
      std::string t = d->raw[e];
      for (char& c : t)
        if (c == '\n') c = static_cast<char>(0xFF);
      // Leaves what it finds in terms, which eval then reads, so the two calls must stay paired
      // for each entry.
      s::check_entry_text(reinterpret_cast<const unsigned char*>(t.data()), t.size(), &terms, 1, 1, 8,
                          attributes(), &headword, 240);
      // Set anew for each entry, because eval is given its address and must start at the root of
      // the tree.
      int16_t at = 0;
      if (s::eval(tree, &at, terms)) expected.push_back(static_cast<uint32_t>(e + 1));
    }
    EXPECT_EQ(r.entries, expected) << q;
    // Two empty lists would agree as well, so each query must have at least one hit.
    EXPECT_FALSE(expected.empty()) << q;
  }
}

TEST(WordNetSearch, HouseAmongTheHits) {
  Database* d = english();
  if (d->texts.empty()) GTEST_SKIP() << "no English database with a full-text index";
  const char* wanted = "noun: a dwelling that serves as living quarters for one or more families";
  // "famil" is only part of "families", so that query needs function 220, while the NEAR query has
  // whole words and uses 145.
  for (auto [q, f] : {std::pair{"dwelling AND famil", 220}, std::pair{"living NEAR quarters", 145}}) {
    auto r = lingu::test::run_search(d->open->db, q, static_cast<uint16_t>(f));
    EXPECT_NE(std::find(r.headwords.begin(), r.headwords.end(), wanted), r.headwords.end()) << q;
  }
}

}  // namespace
