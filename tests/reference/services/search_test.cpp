// The Boolean search on small databases that the builder writes with a
// full-text index: query checks, the tree, the scan's matching rules and
// paging.
#include <gtest/gtest.h>

#include "reference/services/search/search_call.h"
#include "reference/services/search/search_query.h"
#include "reference/services/search/search_scan.h"
#include "tests/reference/services/search_fixture.h"

namespace {

using lingu::test::run_search;
using lingu::test::SearchDatabase;

const std::vector<std::string> kAnimals = {
    "a small domesticated feline that catches mice|cat,house cat",
    "the cat sat on the mat near the door|mat sitting",
    "a word like concatenate holds the letters|concatenation",
    "a large dog that guards the house and the door|dog,watchdog",
    "an orange fruit with a thick rind|orange",
    "a dwelling that serves as living quarters for one or more families|house",
};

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
