// The concept query: its terms, query weights, scoring factors and ranking,
// and the inflection model written by the builder from exception lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reference/services/search/concept_query.h"
#include "reference/services/search/concept_terms.h"
#include "reference/services/search/inflection_model.h"
#include "tests/reference/services/search_fixture.h"
#include "tools/lingu-build/thesaurus_inflections.h"

namespace {

namespace c = lingu::reference::concept_query;

std::vector<std::pair<std::string, uint16_t>> terms_of(const std::string& text,
                                                       const std::string& abbreviations = "") {
  std::vector<std::pair<std::string, uint16_t>> out;
  std::string term;
  uint16_t sentence = 0;
  const char* t = text.c_str();
  const auto* list = reinterpret_cast<const unsigned char*>(abbreviations.data());
  while (c::GetQueryTerm(t, &term, &sentence, 16, list, abbreviations.size(), false) >= 0) {
    t = nullptr;
    out.emplace_back(term, sentence);
  }
  return out;
}

TEST(ConceptTerms, Sentences) {
  using T = std::vector<std::pair<std::string, uint16_t>>;
  struct Case {
    const char* text;
    const char* abbreviations;
    T terms;
  };
  const Case cases[] = {
      {"The cats sat. Dogs ran!", "", {{"the", 1}, {"cats", 1}, {"sat", 1}, {"dogs", 2}, {"ran", 2}}},
      {"e.g. cats", "e.g.\n", {{"e.g.", 1}, {"cats", 1}}},
      {"e.g. cats", "", {{"e.g", 1}, {"cats", 2}}},
      {"3.5 kg", "", {{"3.5", 1}, {"kg", 1}}},
      {"well-known", "", {{"well", 1}, {"known", 1}}},
      {"don't", "", {{"don't", 1}}},
      {"<b>bold</b> \\BPRIME/x", "", {{"bold", 1}, {"x", 1}}},
      {"?!...", "", {}},
      {"", "", {}},
  };
  for (const Case& k : cases) EXPECT_EQ(terms_of(k.text, k.abbreviations), k.terms) << k.text;
  // A long term is cut at 39 characters.
  auto longest = terms_of(std::string(60, 'a'));
  ASSERT_EQ(longest.size(), 1u);
  EXPECT_EQ(longest[0].first.size(), 39u);
  const std::string list = "e.g.\r\ni.e.";
  const auto* l = reinterpret_cast<const unsigned char*>(list.data());
  EXPECT_EQ(c::IsAbbreviation("i.e.", l, list.size(), false), 1);
  EXPECT_EQ(c::IsAbbreviation("e.", l, list.size(), false), 0);
  EXPECT_EQ(c::IsAbbreviation("e.g.", l, 0, false), 0);
  const char nul[] = "e.g.\0i.e.\0";
  EXPECT_EQ(c::IsAbbreviation("i.e.", reinterpret_cast<const unsigned char*>(nul), sizeof nul, true), 1);
  EXPECT_EQ(c::IsAbbreviation("i.e.x", reinterpret_cast<const unsigned char*>(nul), sizeof nul, true), 0);
}

TEST(ConceptTerms, QueryWeightsAndStopWords) {
  std::vector<c::ConceptTerm> terms = {{"cat", 1, 0}, {"dog", 1, 0}, {"mouse", 1, 0}, {"cat", 1, 0}};
  c::SortQueryWords(&terms);
  ASSERT_EQ(terms.size(), 3u);  // the repeated text is merged
  c::SortQuerySentences(&terms);
  auto q = c::ComputeCQT(terms);
  for (float w : q) EXPECT_FLOAT_EQ(w, 3.0f);
  // Two sentences apart: factor 2 each, then 1 - 1/2 for the smallest factor.
  std::vector<c::ConceptTerm> two = {{"cat", 1, 0}, {"dog", 2, 0}};
  c::SortQueryWords(&two);
  c::SortQuerySentences(&two);
  q = c::ComputeCQT(two);
  EXPECT_FLOAT_EQ(q[0], 1.0f);
  // Stop words: the built-in list and the first rows of the database's.
  std::vector<unsigned char> list(32 * 3, 0);
  std::memcpy(&list[0], "cat", 3);
  std::memcpy(&list[32], "dog", 3);
  list[64] = 0x1A;
  std::vector<c::ConceptTerm> all = {{"the", 1, 0}, {"cat", 1, 0}, {"dog", 1, 0}, {"ab", 1, 0}};
  EXPECT_EQ(c::RemoveStopwords(&all, list.data(), list.size(), 1), 2u);  // "the" and "cat"
  EXPECT_EQ(c::RemoveStopwords(&all, list.data(), list.size(), 51), 1u);
  EXPECT_EQ(all[0].text, "ab");
}

float only_score(const std::vector<c::Hit>& hits, const std::vector<float>& w, const std::vector<float>& q) {
  bool stopped = false;
  auto r = c::score_entries(hits, w, q, 50, nullptr, &stopped);
  return r.empty() ? 0.0f : r[0].second;
}

uint32_t place(uint32_t entry, uint16_t position) { return entry * 16384 + position; }

TEST(ConceptScoring, Factors) {
  const std::vector<float> w = {1.0f, 1.0f}, q = {1.0f, 1.0f};
  const double root2 = std::sqrt(2.0), ln4 = std::log(4.0);
  // Side by side: factor 2, contribution 0.5, and 1 - 1/2 for the smallest factor.
  EXPECT_NEAR(only_score({{place(1, 7), 0}, {place(1, 8), 1}}, w, q), (2.0 + 0.5) / ln4 / root2, 1e-5);
  // Ten apart: 1/11 each.
  EXPECT_NEAR(only_score({{place(1, 7), 0}, {place(1, 17), 1}}, w, q), (2.0 + 1.0 / 11) / ln4 / root2, 1e-5);
  // Alone: distance 1000, contribution 1/1001, plus 1 - 1/1001.
  // (the best window adds the lone contribution once more)
  EXPECT_NEAR(only_score({{place(1, 7), 0}}, w, q), (1.0 + 1.0 / 1001) / std::log(3.0) / root2, 1e-5);
  // Two terms at one position: count 2, factor 0.5, contribution 2 each.
  EXPECT_NEAR(only_score({{place(1, 7), 0}, {place(1, 7), 1}}, w, q), (4.0 + 4.0) / ln4 / root2, 1e-5);
  // A flagged occurrence next to another: factor 8, so a second occurrence
  // of its term counts 1/8 instead of 1/2.
  float plain = only_score({{place(1, 7), 0}, {place(1, 8), 1}, {place(1, 9), 0}}, w, q);
  float flagged = only_score({{place(1, 7), 0}, {place(1, 8), 1}, {place(1, 9) | 0x2000, 0}}, w, q);
  // t0: 0.5 + 0.5 (plain) or 0.5 + 1/8 (flagged), each plus 1 - 1/2; t1:
  // 0.5 + 1 - 1/2; the best window 0.5; L = ln(2 + 3).
  const double ln5 = std::log(5.0);
  EXPECT_NEAR(plain, (1.5 + 1.0 + 0.5) / ln5 / root2, 1e-5);
  EXPECT_NEAR(flagged, (1.125 + 1.0 + 0.5) / ln5 / root2, 1e-5);
  EXPECT_LT(flagged, plain);
  // A term in every entry has the weight 0: its hits are passed over.
  EXPECT_EQ(only_score({{place(1, 7), 0}}, {0.0f}, {1.0f}), 0.0f);
  // The weight of a term in one entry of 1024, divided by 0.693147, not ln 2.
  float idf = static_cast<float>(std::log(static_cast<double>(1024.0f / 1.0f)) / 0.693147);
  EXPECT_GT(idf, 10.0f);
  EXPECT_NEAR(idf, 10.0000037f, 1e-5);
  // More than 50 scored entries: the 50 best, best first.
  std::vector<c::Hit> many;
  for (uint32_t e = 1; e <= 60; ++e)
    for (uint32_t k = 0; k < e % 7 + 1; ++k) many.push_back({place(e, static_cast<uint16_t>(10 + k * 30)), 0});
  bool stopped = false;
  auto r = c::score_entries(many, {1.0f}, {1.0f}, 50, nullptr, &stopped);
  ASSERT_EQ(r.size(), 50u);
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_GE(r[i - 1].second, r[i].second);
}

struct WordNetLists {
  lingu::test::TempDir dir;
  WordNetLists() {
    dir.write("noun.exc", "axes axis\nmice mouse\n");
    dir.write("verb.exc", "went go\nran run\n");
    dir.write("adj.exc", "better good well\n");
    dir.write("adv.exc", "");
  }
};

std::vector<std::string> base_forms(c::InflectionModel* m, const std::string& word) {
  m->results.clear();
  std::vector<std::string> out;
  if (c::REInfBas(word, m) == 0)
    for (const auto& r : m->results) out.push_back(r.text);
  return out;
}

TEST(Inflection, BaseForms) {
  WordNetLists lists;
  auto bytes = lingu::build::write_inflections(lists.dir.path(), nullptr);
  lists.dir.write("inflect.dat", std::string(bytes.begin(), bytes.end()));
  c::InflectionModel m;
  ASSERT_EQ(c::REInInit(&m, lists.dir.path().c_str()), 0);
  using V = std::vector<std::string>;
  EXPECT_EQ(base_forms(&m, "ponies"), (V{"pony"}));
  EXPECT_EQ(base_forms(&m, "cats"), (V{"cat"}));
  EXPECT_EQ(base_forms(&m, "glass"), (V{"glas"}));
  EXPECT_EQ(base_forms(&m, "went"), (V{"go"}));
  EXPECT_EQ(base_forms(&m, "mice"), (V{"mouse"}));
  EXPECT_EQ(base_forms(&m, "axes"), (V{"axis"}));  // the -xes rule has the same pair
  EXPECT_EQ(base_forms(&m, "better"), (V{"good", "well"}));  // the -er rule has their pair
  EXPECT_EQ(base_forms(&m, "ran"), (V{"run"}));
  EXPECT_EQ(base_forms(&m, "xyz"), (V{}));
  EXPECT_EQ(c::is_exception("went", &m), 1);
  c::REInTerm(&m);
  EXPECT_FALSE(m.loaded);
  // A one-letter word: its code is both the slot and the check byte.
  uint16_t slot = 0;
  uint8_t check = 0;
  c::exception_signature("a", &slot, &check);
  EXPECT_EQ(slot, 'a');
  EXPECT_EQ(check, 'a');
}

TEST(Inflection, DamagedFiles) {
  WordNetLists lists;
  auto bytes = lingu::build::write_inflections(lists.dir.path(), nullptr);
  c::InflectionModel m;
  EXPECT_EQ(c::inflection_from_bytes(&m, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(c::inflection_from_bytes(&m, bytes.data(), bytes.size() - 1), 8);  // truncated
  EXPECT_EQ(c::inflection_from_bytes(&m, bytes.data(), 100), 8);
  auto more = bytes;
  more[24] = 0x7F;  // J: more buckets than the file holds
  EXPECT_EQ(c::inflection_from_bytes(&m, more.data(), more.size()), 8);
  auto width = bytes;
  width[17] = 0;  // G
  EXPECT_EQ(c::inflection_from_bytes(&m, width.data(), width.size()), 8);
  // A signature table without zeros, and bucket codes of H or more.
  ASSERT_EQ(c::inflection_from_bytes(&m, bytes.data(), bytes.size()), 0);
  std::fill(m.signatures.begin(), m.signatures.end(), 0xEE);
  EXPECT_EQ(c::is_exception("went", &m), 0);  // 52 probes, then no
  m.H = 2;
  m.results.clear();
  std::fill(m.signatures.begin(), m.signatures.end(), 0);
  EXPECT_EQ(c::REInDec("went", &m), 0);
  EXPECT_TRUE(m.results.empty());
  c::InflectionModel missing;
  EXPECT_EQ(c::REInInit(&missing, "/nonexistent/"), 8);
}

TEST(ConceptQuery, EndToEnd) {
  lingu::test::SearchDatabase d(lingu::test::english_fulltext({
      "any of several large cats typically able to roar and living in the wild|big cat,cat",
      "a small domesticated feline|cat,house cat",
      "a building where people live|house",
      "a large dog|dog",
  }));
  auto run = [&](const char* question, std::vector<uint32_t>* results) {
    RE_search_blk* s = nullptr;
    RE_concept_blk* k = nullptr;
    REmemory(reinterpret_cast<void**>(&s), d.db(), kReSearchBlock, 470, 0);
    REmemory(reinterpret_cast<void**>(&k), d.db(), kReConceptBlock, 470, 0);
    std::strcpy(reinterpret_cast<char*>(s->query), question);
    s->caseMode = 1;
    s->handleId = d.db()->handleId;
    k->search = s;
    k->database = d.db();
    k->application = d.open->app;
    int32_t answer = REsrcsmt(k, 570, 470);
    int16_t code = k->err->callCode;
    if (answer == 0) answer = REsrcsmt(k, 580, 470);
    for (uint16_t i = 0; i < k->resultCount; ++i) results->push_back(k->results[i]);
    REmemory(reinterpret_cast<void**>(&k), nullptr, kReConceptBlock, 480, 0);
    REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
    return std::pair<int32_t, int16_t>(answer, code);
  };
  std::vector<uint32_t> r;
  EXPECT_EQ(run("Where do big cats live?", &r).first, 0);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], 1u);
  r.clear();
  auto stop = run("the of and", &r);
  EXPECT_EQ(stop.first, 8);
  EXPECT_EQ(stop.second, -910);
  r.clear();
  EXPECT_EQ(run("zebras", &r).first, 0);  // nothing found: no results
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(REsrcsmt(nullptr, 570, 470), 8);
}

}  // namespace
