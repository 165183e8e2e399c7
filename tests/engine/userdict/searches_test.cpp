/*
 * Runs wildcard, anagram and correction searches through PDword over dictionaries held in memory,
 * then checks the search context and the ranking of proposals. The search tests open a dictionary,
 * add words, fill a request and read the hits from its batch. The table and clitic tests go on
 * from the dictionary number into pMCPbuff, to the copies made of the caller's tables. Those
 * copies stay with the slot, so a later request on the same dictionary meets what an earlier one
 * left. The ranking tests call PDsimilarity and PDcorsrt directly with state built by hand.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/memory_search.h"
#include "engine/userdict/table.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using Searches = UserDictTest;
using lingu::LINGU_INSTANCE_NS::pMCPbuff;

// Sorted so that a comparison does not depend on the order in which the store yields its hits.
// Capitals sort before small letters, hence "Hallo" ahead of "hase" in the expected lists.
std::vector<std::string> words_of(const std::vector<Entry>& hits) {
  std::vector<std::string> out;
  for (const Entry& e : hits) out.push_back(e.word);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Searches, WildcardOverInMemoryDictionaries) {
  uint16_t one = open_new("one.dic");
  uint16_t two = open_new("two.dic");
  for (const char* w : {"haus", "H=a=llo", "hut"}) ASSERT_EQ(add(one, w), 0);
  for (const char* w : {"hase", "maus"}) ASSERT_EQ(add(two, w), 0);
  // The hits come from both dictionaries in one call. "hut" and "maus" fail the pattern, and
  // "H=a=llo" comes back without its marks but with its capital.
  PdWordRequest request = word_request("ha*", 0);
  ASSERT_EQ(PDword(&request, kPdKindWildcard, kPdOpBegin), 0);
  EXPECT_EQ(words_of(entries(request)), (std::vector<std::string>{"Hallo", "hase", "haus"}));
  // A pattern of exact length matches words that carry hyphen points.
  PdWordRequest exact = word_request("h?llo", 0);
  ASSERT_EQ(PDword(&exact, kPdKindWildcard, kPdOpBegin), 0);
  EXPECT_EQ(words_of(entries(exact)), (std::vector<std::string>{"Hallo"}));
}

TEST_F(Searches, WildcardStopsWhenTheBatchIsFull) {
  uint16_t one = open_new("one.dic");
  uint16_t two = open_new("two.dic");
  for (int k = 0; k < 15; ++k) ASSERT_EQ(add(one, "w" + std::to_string(k)), 0);
  for (int k = 15; k < 30; ++k) ASSERT_EQ(add(two, "w" + std::to_string(k)), 0);
  // Thirty words match but the batch holds 20, so the limit falls inside the second dictionary: 15
  // hits from the first and 5 from the second.
  PdWordRequest request = word_request("w*", 0, 20);
  ASSERT_EQ(PDword(&request, kPdKindWildcard, kPdOpBegin), 0);
  EXPECT_EQ(request.count, 20);
}

TEST_F(Searches, Anagrams) {
  uint16_t did = open_new("a.dic");
  for (const char* w : {"star", "rats", "art", "start", "at"}) ASSERT_EQ(add(did, w), 0);
  PdWordRequest request = word_request("tsar", 0);
  // The minimum length of 3 keeps out "at", though its letters are in "tsar". "start" fails for
  // another reason: it needs a second t.
  request.anagramMin = 3;
  ASSERT_EQ(PDword(&request, kPdKindAnagrams, kPdOpBegin), 0);
  EXPECT_EQ(words_of(entries(request)), (std::vector<std::string>{"art", "rats", "star"}));
}

TEST_F(Searches, CorrectionsEndWithNoMoreToCome) {
  uint16_t did = open_new("c.dic");
  ASSERT_EQ(add(did, "house"), 0);
  PdWordRequest request = word_request("hous", 0);
  EXPECT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0);
  // The call returns 0 although the status carries class 4: the end of the corrections is a notice
  // and not a failure.
  EXPECT_EQ(request.status.statusClass, 4);
  EXPECT_EQ(request.status.statusCode, kPdCorrectionsDone);
  // Batches of in-memory corrections come whole with operation 1.
  PdWordRequest next = word_request("hous", 0);
  EXPECT_EQ(PDword(&next, kPdKindBatchedCorrections, kPdOpNext), 0);
  EXPECT_EQ(next.count, 0);
  EXPECT_EQ(PDword(&next, kPdKindBatchedCorrections, kPdOpEnd), 0);
}

// Corrections over an in-memory store: every entry within the brute-force
// limits of the misspelt word is proposed, with a swap, a letter too few or
// one too many; words too far away are not.
TEST_F(Searches, CorrectionsOverInMemoryDictionaries) {
  uint16_t did = open_new("c.dic");
  for (const char* w : {"zworble", "house", "Hallo", "kettle", "xylophone"}) ASSERT_EQ(add(did, w), 0);
  // The expected words are listed in sorted order, since words_of sorts what was found.
  struct Case {
    const char* word;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"zworbel", {"zworble"}},    // two letters swapped
      {"hous", {"house"}},         // a letter too few
      {"houuse", {"house"}},       // a letter too many
      {"hallo", {"Hallo"}},        // capitals as stored
      {"zzzzzz", {}},              // nothing close
  };
  for (const Case& c : cases) {
    PdWordRequest request = word_request(c.word, 0);
    EXPECT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0) << c.word;
    EXPECT_EQ(words_of(entries(request)), c.found) << c.word;
  }
}

TEST_F(Searches, LanguageTablesAreCopiedWhenTheirSizeChanges) {
  uint16_t did = open_new("t.dic");
  ASSERT_EQ(add(did, "house"), 0);
  // Forty records of 8 bytes: 4 for the fragment and 4 for its replacement, each filled up with
  // blanks.
  std::vector<unsigned char> fragments(40 * 8);
  for (int r = 0; r < 40; ++r) std::memcpy(&fragments[8 * r], "ab  cd  ", 8);
  std::vector<unsigned char> passes(26, 1);
  PdWordRequest request = word_request("hous", 0);
  request.fragments = fragments.data();
  request.fragmentSize = static_cast<uint16_t>(fragments.size());
  request.passes = passes.data();
  request.passSize = static_cast<uint16_t>(passes.size());
  ASSERT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0);
  // The pointer is taken once and read again after the later searches, so the test also relies on
  // the context staying at its address while its tables change.
  const SfContext* ctx = pMCPbuff->slots[did]->spellContext;
  ASSERT_EQ(ctx->fragmentBlockSize, 320);
  EXPECT_EQ(pMCPbuff->slots[did]->spellState->fragmentCount, 40);
  // Record 32 starts at 32 * 8 = 256. The replacement of record 39 lies 4 bytes into its record,
  // at 39 * 8 + 4 = 316.
  EXPECT_EQ(ctx->fragmentText[32], ctx->fragmentTable + 256);
  EXPECT_EQ(ctx->replacementText[39], ctx->fragmentTable + 316);
  // The blanks that fill up "ab  " are not counted.
  EXPECT_EQ(ctx->fragmentLengths[0], 2);
  EXPECT_EQ(ctx->passTableSize, 26);
  EXPECT_EQ(pMCPbuff->slots[did]->spellContext->passCount, 2);

  // The same size is taken for the same table.
  fragments[0] = 'z';
  // The table still has 320 bytes, so the changed first byte goes unnoticed and the copy keeps its
  // 'a'.
  ASSERT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0);
  EXPECT_EQ(ctx->fragmentTable[0], 'a');
  // A larger one replaces it, every record with its pointers.
  fragments.resize(400 * 8);
  for (int r = 40; r < 400; ++r) std::memcpy(&fragments[8 * r], "xy  z   ", 8);
  // The resize may have moved the vector's storage, so the pointer has to be set again along with
  // the size, now 3200 bytes.
  request.fragments = fragments.data();
  request.fragmentSize = static_cast<uint16_t>(fragments.size());
  ASSERT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0);
  EXPECT_EQ(ctx->fragmentTable[0], 'z');
  EXPECT_EQ(ctx->fragmentText[399], ctx->fragmentTable + 399 * 8);
  // The new records hold "z   " as replacement, which has length 1 without its blanks.
  EXPECT_EQ(ctx->replacementLengths[399], 1);
}

TEST_F(Searches, CliticSectionLargerThanTheWorkBufferIsCopiedWhole) {
  uint16_t did = open_new("k.dic");
  ASSERT_EQ(add(did, "word"), 0);
  std::vector<unsigned char> section(3000, 7);
  CltState block{};
  block.tableSize = 3000;
  // The block is only a head that points to the section. The copy therefore needs a table pointer
  // of its own, and the last byte, at 2999, shows that the section was not cut.
  block.table = section.data();
  PdWordRequest request = word_request("w*", 0);
  request.cliticSize = 3000;
  request.cliticBlock = reinterpret_cast<unsigned char*>(&block);
  ASSERT_EQ(PDword(&request, kPdKindWildcard, kPdOpBegin), 0);
  const CltState* copied = pMCPbuff->slots[did]->spellState->cliticSplit;
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied->table, section.data());
  EXPECT_EQ(copied->table[2999], 7);
}

TEST(Ranking, Similarity) {
  const uint32_t* attributes = SLLngToA(16);
  auto u = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
  // Lower means closer. The same word scores minus its run of four letters, and the two altered
  // forms score well above it.
  EXPECT_EQ(PDsimilarity(u("haus"), u("haus"), attributes), -4);
  EXPECT_EQ(PDsimilarity(u("haus"), u("hause"), attributes), 20);
  EXPECT_EQ(PDsimilarity(u("haus"), u("hasu"), attributes), 14);
  // The doubled l counts once: no letter difference, a longest run of 3 ("hal").
  EXPECT_EQ(PDsimilarity(u("hallo"), u("halo"), attributes), -3 + 4);
}

// Scores 14, 20, 14 end first, third, second; a ranking from position 1 on
// leaves position 0 where it is.
TEST_F(Searches, RankingKeepsTiesAndStartsWhereItIsTold) {
  PdWordRequest request = word_request("", 0, 4);
  const char* words[] = {"hasu", "hause", "hasu", "haus"};
  for (int k = 0; k < 4; ++k) std::strcpy(reinterpret_cast<char*>(request.batch[k]->word), words[k]);
  // The fourth word is already in the batch but is not counted yet; the first ranking covers
  // positions 0 to 2.
  request.count = 3;
  SfWorkArea* work = nullptr;
  // The last argument selects the action: 1 provides the work area before the ranking, 0 gives it
  // back at the end of the test.
  ASSERT_EQ(PDSFmemory(&work, 65, 1), 1);
  int16_t scores[20] = {};
  SfState state{};
  SfContext ctx{};
  ctx.attributeTable = SLLngToA(16);
  state.work = work;
  state.scores = scores;
  state.userDictionaryRequest = &request;
  // The ranking reorders the pointers in the batch, not the entries, so the old pointers tell the
  // two equal "hasu" entries apart.
  PdWordEntry* first = request.batch[0];
  PdWordEntry* second = request.batch[1];
  PdWordEntry* third = request.batch[2];
  EXPECT_EQ(PDcorsrt(reinterpret_cast<const unsigned char*>("haus"), 0, 2, &ctx, &state), 10);
  EXPECT_EQ(request.batch[0], first);
  EXPECT_EQ(request.batch[1], third);
  EXPECT_EQ(request.batch[2], second);
  // The scores move together with their entries: 14, 20, 14 becomes 14, 14, 20.
  EXPECT_EQ(scores[0], 14);
  EXPECT_EQ(scores[2], 20);

  request.count = 4;
  PdWordEntry* kept = request.batch[0];
  // "haus" scores -4 and moves from position 3 to position 1. It would beat the 14 at position 0
  // as well, but that lies outside the range given.
  EXPECT_EQ(PDcorsrt(reinterpret_cast<const unsigned char*>("haus"), 1, 3, &ctx, &state), 10);
  EXPECT_EQ(request.batch[0], kept);
  EXPECT_STREQ(reinterpret_cast<char*>(request.batch[1]->word), "haus");
  PDSFmemory(&work, 65, 0);
}

}  // namespace
}  // namespace lingu::test
