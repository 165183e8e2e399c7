/*
 * Drives PDword with lookups and listings against small dictionaries and compares the answer, the
 * status in the request and the returned entries. Lookups are narrowed by selection, language mask
 * and batch capacity. A listing is a sequence of begin, next and end calls whose progress belongs
 * to the dictionary, and it blocks lookups and edits there until it is ended. Words are added
 * through the fixture, which splits the written form into lower-case text, case class and bit
 * maps, so the expected values are in those terms.
 */
#include <algorithm>
#include <string>

#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using WordRequests = UserDictTest;

TEST_F(WordRequests, LookupFindsEveryCapitalisationInEveryDictionary) {
  uint16_t one = open_new("one.dic");
  uint16_t two = open_new("two.dic");
  ASSERT_EQ(add(one, "Bonn"), 0);
  ASSERT_EQ(add(two, "b=onn"), 0);
  auto hits = lookup("bonn");
  EXPECT_EQ(last_answer_, 0);
  ASSERT_EQ(hits.size(), 2u);
  // Hits come in the order in which the dictionaries were opened.
  EXPECT_EQ(hits[0].did, one);
  EXPECT_EQ(hits[0].caseClass, 1);
  EXPECT_EQ(hits[0].word, "bonn");
  EXPECT_EQ(hits[1].did, two);
  EXPECT_EQ(hits[1].caseClass, 0);
  // The mark in "b=onn" follows letter 0, which is the top bit of the first word.
  EXPECT_EQ(hits[1].hyphens.bits[0], 0x80000000u);
  // Asked in capitals, the same entries.
  EXPECT_EQ(lookup("BONN").size(), 2u);
}

TEST_F(WordRequests, NothingFoundAndSelection) {
  uint16_t did = open_new("p.dic");
  ASSERT_EQ(add(did, "word"), 0);
  EXPECT_TRUE(lookup("other").empty());
  EXPECT_EQ(last_answer_, kPdNothingFound);
  EXPECT_EQ(last_word_.status.statusClass, 8);
  EXPECT_EQ(last_word_.status.statusCode, kPdNothingFound);
  // selection 1: a dictionary without negative entries is not searched.
  EXPECT_TRUE(lookup("word", 1).empty());
  EXPECT_EQ(last_answer_, kPdNothingFound);
  // The negative "Word" joins the positive "word" instead of replacing it. Selection 1 then
  // returns just the negative entry and selection 2 just the positive one.
  ASSERT_EQ(add(did, "Word", true), 0);
  auto negatives = lookup("word", 1);
  ASSERT_EQ(negatives.size(), 1u);
  EXPECT_EQ(negatives[0].negative, 1);
  auto positives = lookup("word", 2);
  ASSERT_EQ(positives.size(), 1u);
  EXPECT_EQ(positives[0].negative, 0);
}

TEST_F(WordRequests, LanguageMask) {
  uint16_t dids[3];
  const uint8_t languages[3] = {3, 0, 5};
  for (int k = 0; k < 3; ++k) {
    PdDbRequest request = db_request("l" + std::to_string(k), kPdTypeNew);
    request.language = languages[k];
    dids[k] = open(request);
    ASSERT_NE(dids[k], 0);
    ASSERT_EQ(add(dids[k], "mot"), 0);
  }
  auto dids_of = [](const std::vector<Entry>& hits) {
    std::vector<uint16_t> out;
    for (const Entry& e : hits) out.push_back(e.did);
    return out;
  };
  // Mask 4 is bit 2, which selects language 3; language 5 stays out, and the dictionary of
  // language 0 is found as well. An empty mask finds nothing, not even language 0.
  EXPECT_EQ(dids_of(lookup("mot", 0, 0, 4)), (std::vector<uint16_t>{dids[0], dids[1]}));
  // Language 0 counts as every language, also for the masks 1 and 2.
  EXPECT_EQ(dids_of(lookup("mot", 0, 0, 1)), (std::vector<uint16_t>{dids[1]}));
  EXPECT_EQ(dids_of(lookup("mot", 0, 0, 2)), (std::vector<uint16_t>{dids[1]}));
  EXPECT_EQ(lookup("mot", 0, 0, 0xFFFFFFFF).size(), 3u);
  EXPECT_TRUE(lookup("mot", 0, 0, 0).empty());
}

TEST_F(WordRequests, SortedListingInBatches) {
  uint16_t did = open_new("s.dic");
  std::vector<std::string> words;
  for (int k = 0; k < 45; ++k) {
    // Steps of 7 through 26 letters give a0, h1, o2, v3, c4 and so on, so the words are added out
    // of order and the listing has to sort them. The number keeps each word distinct.
    std::string w = std::string(1, static_cast<char>('a' + (k * 7) % 26)) + std::to_string(k);
    words.push_back(w);
    ASSERT_EQ(add(did, w), 0);
  }
  PdWordRequest request = word_request("", did, 20);
  ASSERT_EQ(PDword(&request, kPdKindSortedListing, kPdOpBegin), 0);
  // Lookups pass over a dictionary being listed; edits are refused.
  EXPECT_TRUE(lookup(words[0]).empty());
  EXPECT_EQ(add(did, "more"), 8);
  EXPECT_EQ(last_edit_.status.statusCode, kPdListingRuns);
  // A second begin is refused while the first listing is still running.
  PdWordRequest again = word_request("", did, 20);
  EXPECT_EQ(PDword(&again, kPdKindSortedListing, kPdOpBegin), 8);
  EXPECT_EQ(again.status.statusCode, kPdListingRuns);

  std::vector<std::string> listed;
  std::vector<int> counts;
  for (int call = 0; call < 3; ++call) {
    // Each call gets a newly built request, so the place reached must be kept by the engine. The
    // 45 words come as 20, 20 and 5, and the end code arrives with the last batch, not with an
    // extra empty one.
    PdWordRequest next = word_request("", did, 20);
    EXPECT_EQ(PDword(&next, kPdKindSortedListing, kPdOpNext), 0);
    counts.push_back(next.count);
    for (const Entry& e : entries(next)) listed.push_back(e.word);
    if (call < 2) EXPECT_EQ(next.status.statusCode, 0);
    else EXPECT_EQ(next.status.statusCode, kPdListingEnd);
  }
  EXPECT_EQ(counts, (std::vector<int>{20, 20, 5}));
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(listed.size(), 45u);
  PdWordRequest end = word_request("", did, 20);
  ASSERT_EQ(PDword(&end, kPdKindSortedListing, kPdOpEnd), 0);
  for (const std::string& w : words) EXPECT_EQ(lookup(w).size(), 1u) << w;
  // With no listing left to end, the answer is 8 with the same code that reports a running one.
  EXPECT_EQ(PDword(&end, kPdKindSortedListing, kPdOpEnd), 8);
  EXPECT_EQ(end.status.statusCode, kPdListingRuns);
}

TEST_F(WordRequests, KindsAndOperations) {
  uint16_t did = open_new("k.dic");
  PdWordRequest request = word_request("x", did);
  // A next call without a begin is no error; it answers 0 with an empty batch.
  EXPECT_EQ(PDword(&request, kPdKindStorageListing, kPdOpNext), 0);
  EXPECT_EQ(request.count, 0);
  EXPECT_EQ(PDword(&request, 3, kPdOpBegin), 8);
  EXPECT_EQ(request.status.statusCode, kPdUnknownOperation);
  EXPECT_EQ(PDword(&request, kPdKindLookup, 3), 8);
  EXPECT_EQ(request.status.statusCode, kPdUnknownWordOperation);
  // Only app_ is registered here, and it has number 1, so 3 belongs to no application.
  request.application = 3;
  EXPECT_EQ(PDword(&request, kPdKindLookup, kPdOpBegin), 8);
  EXPECT_EQ(request.status.statusCode, kPdNotOpen);
  EXPECT_EQ(PDword(nullptr, kPdKindLookup, kPdOpBegin), 8);
}

TEST_F(WordRequests, WordsAboveSixtyFourLettersAreRefused) {
  uint16_t did = open_new("w.dic");
  ASSERT_NE(did, 0);
  lookup(std::string(64, 'a'));
  EXPECT_EQ(last_answer_, kPdNothingFound);
  // word_ holds 128 letters, so all 65 reach PDword and the refusal is the engine's own.
  lookup(std::string(65, 'a'));
  EXPECT_EQ(last_answer_, 8);
  EXPECT_EQ(last_word_.status.statusCode, kPdBadWord);
}

TEST_F(WordRequests, BatchCapacityStopsTheWalk) {
  uint16_t one = open_new("one.dic");
  uint16_t two = open_new("two.dic");
  // The three spellings are separate entries, so the first dictionary alone has more matches than
  // the batch of 2 can take.
  for (const char* w : {"Case", "case", "CASE"}) ASSERT_EQ(add(one, w), 0);
  ASSERT_EQ(add(two, "case"), 0);
  PdWordRequest request = word_request("case", 0, 2);
  EXPECT_EQ(PDword(&request, kPdKindLookup, kPdOpBegin), 0);
  EXPECT_EQ(request.count, 2);
  // With no room at all the answer is "nothing found", although four entries match.
  PdWordRequest none = word_request("case", 0, 0);
  EXPECT_EQ(PDword(&none, kPdKindLookup, kPdOpBegin), kPdNothingFound);
}

}  // namespace
}  // namespace lingu::test
