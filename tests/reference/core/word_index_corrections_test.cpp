// Alternatives for misspelt words over the word index: the index's own pass
// table, fragment records and word-beginning table, written by the builder
// from the English correction sources, read back by the loader and walked by
// the correction driver and the word-index decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/spell/word_index_corrections.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/reference/core/fixture.h"
#include "tests/reference/core/woken_database_test.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

// Groups of words one letter apart, so that one misspelling has several near candidates, such as
// house, mouse and louse for "ouse". Paris is the one entry with a capital, which the capitals
// test relies on. A word's place in the list, counted from 1, becomes its entry number.
const std::vector<std::string> kWords = {
    "house", "houses", "horse", "hose",  "mouse",  "louse",   "garden", "gardener",
    "color", "colour", "cold",  "collar", "receive", "believe", "weird",  "Paris",
    "apple", "apply",  "ample", "maple",  "table",   "cable",   "stable", "fable",
};

lingu::build::ThesaurusData english(bool withCorrections) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  data.identifier = 1;
  uint32_t n = 0;
  for (const std::string& w : kWords) {
    // Counting starts before use, so house gets entry 1, the first element of data.entries. Entry
    // 0 has to stay free, since an index word with 0 counts as having no entry.
    ++n;
    data.entries.push_back("<DS>noun: " + w + "\n<SY>" + w + "</SY>\n");
    lingu::build::ThesaurusIndexEntry e;
    e.word = w;
    e.entry = n;
    e.usage = 1;
    data.index.push_back(e);
  }
  // Without this step the four table fields keep their defaults, and the woken context then has a
  // null pass table.
  if (withCorrections) {
    lingu::build::CorrectionSources sources;
    std::string error;
    // A failed read throws because the gtest ASSERT macros need a function that returns void. The
    // exception fails the test that asked for the data.
    if (!lingu::build::read_correction_sources(std::string(LINGU_SOURCE_DIR) + "/data/corrections", 16,
                                               "", sources, error))
      throw std::runtime_error(error);
    // The table maker gets the lowered words in index order, while data.index keeps the spelling
    // as written. That is how a lower-case request can still answer "Paris".
    std::vector<std::string> lowered;
    for (const auto& e : data.index) lowered.push_back(lingu::build::thesaurus_lower(e.word, 16));
    lingu::build::CorrectionSections tables = lingu::build::make_correction_sections(sources, lowered);
    data.fragmentRecords = tables.fragments;
    data.passTable = tables.passes;
    data.beginningTable = tables.wordBeginnings;
    data.beginnings = tables.beginnings;
  }
  return data;
}

// A correction request's state with its own list and block buffer.
struct Request {
  // The block buffer takes its size from the context, so the database must be awake before a
  // Request is built.
  explicit Request(RfContext* c) : context(c) {
    block.resize(c->blockSize);
    listText.resize(600);
    listOffsets.resize(20);
  }
  // Starts a new request on the same buffers and must come before the first correct(), because
  // until then the state's pointers are null. A max above 20 would exceed the slots in
  // listOffsets.
  void begin(int16_t max = 20, uint8_t caseClass = 0) {
    s = RfState{};
    s.decoderKind = context->decoderKind;
    s.blockBuffer = block.data();
    // Zero is a valid index for both fields, so the zeroed state is not enough: -1 says that
    // nothing is there yet.
    s.heldBlock = -1;
    s.batchTop = -1;
    s.listText = listText.data();
    s.listSize = static_cast<uint16_t>(listText.size());
    s.listOffsets = listOffsets.data();
    s.listMax = max;
    s.wordCaseClass = caseClass;
    // The top bit of the first map word stands for the first letter. The word itself is still
    // passed in lower case, and only this bit and the class carry its capital.
    if (caseClass == 1) s.wordCapitalMap[0] = 0x80000000u;
    s.correctionPass = -1;
  }
  // The state is not reset here, so calling again with the same word continues the request. The
  // tests see 1 while passes remain, 2 when finished with proposals, and 0 when there is nothing
  // to offer.
  int32_t correct(const std::string& word, uint8_t mode) {
    return RFcorrec(reinterpret_cast<const unsigned char*>(word.c_str()), mode, context, &s);
  }
  // Each offset is the start of a zero-terminated word in listText. The words are copied out, so a
  // list taken earlier stays valid after later calls.
  std::vector<std::string> list() const {
    std::vector<std::string> l;
    for (int i = 0; i < s.listWords; ++i)
      l.push_back(reinterpret_cast<const char*>(listText.data() + listOffsets[i]));
    return l;
  }
  bool has(const std::string& w) const {
    std::vector<std::string> l = list();
    return std::find(l.begin(), l.end(), w) != l.end();
  }
  RfContext* context;
  RfState s{};
  std::vector<unsigned char> block, listText;
  std::vector<uint16_t> listOffsets;
};

class WordIndexCorrections : public lingu::test::WokenDatabaseTest {
 protected:
  void open(const lingu::build::ThesaurusData& data) { wake(data, kModeAlternatives); }
};

TEST_F(WordIndexCorrections, MisspeltWordsGetTheirIndexWordsFirst) {
  open(english(true));
  ASSERT_NE(context->passTable, nullptr);
  ASSERT_NE(context->beginningTable, nullptr);
  Request r(context);
  struct Case {
    const char* typed;
    const char* first;
  };
  const Case cases[] = {
      {"houze", "house"},    {"horce", "horse"},   {"gardn", "garden"}, {"cabel", "cable"},
      {"recieve", "receive"}, {"beleive", "believe"}, {"wierd", "weird"}, {"tabel", "table"},
  };
  for (const Case& c : cases) {
    r.begin();
    // Mode 2 finishes in a single call here, whereas mode 0 in the batch test first answers 1 and
    // has to be repeated.
    EXPECT_EQ(r.correct(c.typed, 2), 2) << c.typed;
    // This has to stop the test on an empty list, because front() on an empty vector is undefined.
    ASSERT_FALSE(r.list().empty()) << c.typed;
    EXPECT_EQ(r.list().front(), c.first) << c.typed;
    EXPECT_EQ(r.s.requestCode, 101);
  }
  // Nothing near: no alternative.
  r.begin();
  EXPECT_EQ(r.correct("xyzzyq", 2), 0);
  EXPECT_TRUE(r.list().empty());
}

TEST_F(WordIndexCorrections, CapitalsOfTheWordAndTheEntry) {
  open(english(true));
  Request r(context);
  // An entry written with a capital keeps it.
  r.begin();
  r.correct("pariss", 2);
  EXPECT_TRUE(r.has("Paris"));
  // A word with a capital gets its proposals capitalised.
  r.begin(20, 1);
  // The index holds only the lower-case "house", so "House" can come only from the capital set in
  // begin.
  r.correct("hous", 2);
  EXPECT_TRUE(r.has("House"));
}

TEST_F(WordIndexCorrections, BatchesContinueAfterTheWordsListed) {
  open(english(true));
  Request r(context);
  r.begin();
  int32_t answer = r.correct("hous", 0);
  ASSERT_EQ(answer, 1);  // the first proposals, passes remain
  const size_t first = r.list().size();
  ASSERT_GT(first, 0u);
  const std::vector<std::string> before = r.list();
  // The limit of 200 calls keeps a request that never finishes from hanging the test; answer would
  // then still be 1 and the next check fails.
  int calls = 0;
  while (answer == 1 && calls++ < 200) answer = r.correct("hous", 0);
  EXPECT_EQ(answer, 2);
  EXPECT_GE(r.list().size(), first);
  // The words of the first batch stay where they were.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(r.list()[i], before[i]);
  // A finished request answers at once.
  EXPECT_EQ(r.correct("hous", 0), 2);
}

TEST_F(WordIndexCorrections, FullListStops) {
  open(english(true));
  Request r(context);
  // House, mouse and louse are all "ouse" plus one letter, so there are more candidates than the
  // two places allowed.
  r.begin(2);
  r.correct("ouse", 2);
  EXPECT_EQ(r.list().size(), 2u);
}

TEST_F(WordIndexCorrections, DatabaseWithoutCorrectionTablesOffersNone) {
  open(english(false));
  EXPECT_EQ(context->passTable, nullptr);
  Request r(context);
  r.begin();
  // Missing tables give the same 0 as a word with no near neighbour, not an error code.
  EXPECT_EQ(r.correct("hous", 2), 0);
  EXPECT_TRUE(r.list().empty());
}

// A nonzero return asks for the cancel, here at the first call whatever the progress values are.
uint32_t cancel_at_once(uint32_t, uint32_t) { return 1; }

TEST_F(WordIndexCorrections, CancelEndsTheRequest) {
  open(english(true));
  Request r(context);
  r.begin();
  // Set after begin(), which would clear it.
  r.s.progress = cancel_at_once;
  EXPECT_EQ(r.correct("hous", 0), 0);
  EXPECT_EQ(r.s.cancelled, 1);
  EXPECT_TRUE(r.list().empty());
  r.s.progress = nullptr;
  // With the callback gone, this 0 comes from the state itself: a cancelled request stays ended
  // until begin() clears it.
  EXPECT_EQ(r.correct("hous", 0), 0);  // ended: nothing more
}

TEST_F(WordIndexCorrections, RankingOrdersTheWholeList) {
  open(english(true));
  Request r(context);
  r.begin();
  // The list is filled by hand in an order that ranking must change, without any correction pass.
  for (const char* w : {"maple", "apple", "ample"}) {
    const auto* t = reinterpret_cast<const unsigned char*>(w);
    // listUsed counts bytes including each terminator, so the words start at 0, 6 and 12 and the
    // count ends at 18.
    uint16_t at = static_cast<uint16_t>(r.s.listUsed);
    std::copy(t, t + std::char_traits<char>::length(w) + 1, r.listText.begin() + at);
    r.listOffsets[static_cast<size_t>(r.s.listWords++)] = at;
    r.s.listUsed = static_cast<int16_t>(at + std::char_traits<char>::length(w) + 1);
  }
  // The two numbers are the first and last list positions to rank, both included: 0 to 2 covers
  // all three words.
  EXPECT_EQ(RFcorsrt(reinterpret_cast<const unsigned char*>("aple"), 0, 2, context, &r.s), 10);
  // maple (6) shares "aple" but one letter more; ample (7) shares "ple".
  EXPECT_EQ(r.list(), (std::vector<std::string>{"apple", "maple", "ample"}));
  // Positions outside the list are left alone.
  EXPECT_EQ(RFcorsrt(reinterpret_cast<const unsigned char*>("aple"), 1, 40, context, &r.s), 10);
  EXPECT_EQ(r.list().size(), 3u);
}

}  // namespace
