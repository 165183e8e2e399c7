// The English correction data through the data builder and back through the
// lexicon reader and the correction driver: the sections load, single-edit
// typos of longer words find their word, the fixed corrections come first,
// and the batches of the modes add up to the same proposals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/proof/lexicon_file.h"
#include "engine/spell/correction_driver.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/engine/spell/word_lists.h"
#include "tests/support/temp_dir.h"

#ifndef LINGU_BUILD_PATH
#error "LINGU_BUILD_PATH names the lingu-build program"
#endif
#ifndef LINGU_SOURCE_DIR
#error "LINGU_SOURCE_DIR names the source tree"
#endif

namespace lingu::test {
namespace {

using namespace lingu::LINGU_INSTANCE_NS;

// Builds an English lexicon with the build program in its own temporary directory, opens it and
// joins its data to the records the driver works on. The directory is declared first and so is
// destroyed last, after the destructor has closed the file inside it. The state points into this
// object's own buffers, so a copy would still refer to the original.
struct English {
  TempDir dir;
  LexiconFile file{};
  SpellRecords records;
  std::vector<unsigned char> block;
  // As many places as batches allows proposals through listMax; the two numbers belong together.
  int16_t scores[20] = {};
  bool open = false;

  English() {
    std::string command = std::string(LINGU_BUILD_PATH) + " lexicon --language 16 --dialect us --quiet" +
                          " --list " + kAmerican + " --other-dialect-list " + kBritish +
                          " --corrections " + LINGU_SOURCE_DIR + "/data/corrections --out " +
                          dir.file("01-spell.dat");
    // Any failure here or below leaves open false, so a test asserts open before it calls another
    // method.
    if (std::system(command.c_str()) != 0) return;
    uint32_t failure = 0;
    uint8_t language = 16;
    // Directory and file name are handed over separately, so the directory brings its own closing
    // slash.
    std::string path = dir.path() + "/";
    if (lexicon_open(path.c_str(), "01-spell.dat", &language, &file, &failure, true) != 0) return;
    lexicon_fill_context(&file, &records.context);
    lexicon_prepare_state(&file, &records.state);
    // The block size is known only once the context is filled. The state keeps the bare pointer,
    // so the vector must not grow after this.
    block.resize(records.context.blockSize);
    records.state.blockBuffer = block.data();
    records.state.dialectBits = 0x80;
    records.state.scores = scores;
    open = true;
  }
  ~English() {
    if (open) lexicon_close(&file);
  }

  // Tells whether the lexicon holds the word: the search narrows it to a first block and a count
  // of further ones, and decoding those answers 10 on a find. The word must not be empty, since
  // its last index is passed. The shared state is changed, which batches makes good by setting its
  // own request values.
  bool known(const std::string& word) {
    SfState& s = records.state;
    s.requestCode = 3;
    s.slotCount = 0;
    const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
    uint16_t further = 0;
    // The search takes the index of the last letter, the decoder below the length: 6 and 7 for
    // "library".
    int16_t first = SFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &further, &records.context);
    return SFdecode(w, static_cast<int16_t>(word.size()), first, static_cast<int16_t>(further),
                    &records.context, &s) == 10;
  }

  // The batches of one request: the proposals of each call.
  std::vector<std::vector<std::string>> batches(const std::string& word, int32_t mode) {
    SfState& s = records.state;
    // A new request starts with an empty list and no pass begun; otherwise proposals of the word
    // asked before would be counted in.
    s.listWords = 0;
    s.listUsed = 0;
    s.listMax = 20;
    s.passNumber = -1;
    s.lastPass = -1;
    s.requestCode = 100;
    std::vector<std::vector<std::string>> out;
    // The bound ends the loop even if the driver never reports that it is done.
    for (int call = 0; call < 200; ++call) {
      // The list grows across calls, so a call's own proposals start at the old count: with 3
      // before and 5 after, they are entries 3 and 4. A call that adds nothing still gives an
      // empty batch.
      int16_t before = s.listWords;
      int32_t more = SFcorrec(reinterpret_cast<const unsigned char*>(word.c_str()), mode,
                              &records.context, &s);
      // Code 100 opens the request; each later call continues it with 101.
      s.requestCode = 101;
      std::vector<std::string> batch;
      for (int k = before; k < s.listWords; ++k)
        batch.emplace_back(reinterpret_cast<const char*>(records.listText + records.listOffsets[k]));
      out.push_back(batch);
      // Tested after the batch is stored, so the last call's proposals are kept and the result has
      // at least one batch.
      if (more == 0) break;
    }
    return out;
  }

  std::vector<std::string> proposals(const std::string& word, int32_t mode = 0) {
    std::vector<std::string> all;
    for (const auto& b : batches(word, mode)) all.insert(all.end(), b.begin(), b.end());
    return all;
  }
};

struct EditCase {
  const char* typed;
  const char* meant;
};

bool lists_present() { return std::ifstream(kAmerican).good() && std::ifstream(kBritish).good(); }

std::vector<std::string> plain_words(std::size_t minLength) {
  std::ifstream in(kAmerican);
  std::vector<std::string> out;
  std::string w;
  while (std::getline(in, w)) {
    bool plain = w.size() >= minLength && w.size() <= 20;
    // One capital, apostrophe or accented byte rules the word out, so the edits below work on
    // single small letters.
    for (char c : w) plain = plain && c >= 'a' && c <= 'z';
    if (plain) out.push_back(w);
  }
  return out;
}

TEST(CorrectionRoundTrip, TheCorrectionSectionsLoad) {
  if (!lists_present()) GTEST_SKIP() << "word lists not installed";
  English en;
  ASSERT_TRUE(en.open);
  const SfContext& c = en.records.context;
  EXPECT_GT(c.passCount, 8);
  // Whole-number division: the size must be at least 16 to pass.
  EXPECT_GT(c.fragmentBlockSize / 8, 1);
  EXPECT_GT(c.fixedCorrectionsSize, 0);
  EXPECT_GT(en.records.state.quadCount, 100);
  // No bit above the lowest three may be set, so the first place lies between 0 and 7.
  EXPECT_EQ(c.fragmentPlaces[0] & ~7, 0);
}

TEST(CorrectionRoundTrip, SingleEditsOfLongerWordsFindTheirWord) {
  if (!lists_present()) GTEST_SKIP() << "word lists not installed";
  English en;
  ASSERT_TRUE(en.open);
  std::vector<std::string> words = plain_words(7);
  ASSERT_GT(words.size(), 10000u);
  // The fixed seed repeats the same typos on each run with the same word list.
  std::mt19937 random(7);
  std::vector<std::string> misses;
  int tried = 0;
  // Only typos actually asked are counted, so a skipped one is retried with the same kind of edit
  // and each of the four kinds gets 100.
  while (tried < 400) {
    const std::string& word = words[random() % words.size()];
    std::string typo = word;
    // For seven letters p runs from 1 to 5.
    std::size_t p = 1 + random() % (word.size() - 2);  // the first and last letters kept
    switch (tried % 4) {
      case 0: typo.erase(p, 1); break;
      case 1: typo.insert(typo.begin() + static_cast<long>(p), static_cast<char>('a' + random() % 26)); break;
      case 2: typo[p] = static_cast<char>('a' + random() % 26); break;
      // p + 1 is at most the last index, so the swap stays inside the word, though it can move the
      // last letter.
      default: std::swap(typo[p], typo[p + 1]); break;
    }
    // A letter replaced by itself or two equal neighbours swapped give the word back, and a typo
    // that is itself a word is no misspelling.
    if (typo == word || en.known(typo)) continue;
    ++tried;
    auto p2 = en.proposals(typo);
    if (std::find(p2.begin(), p2.end(), word) == p2.end()) misses.push_back(typo + " -> " + word);
  }
  // A longer word has few neighbours: nearly every typo must find it.
  EXPECT_LE(misses.size(), 4u) << testing::PrintToString(misses);
}

TEST(CorrectionRoundTrip, AFixedCorrectionComesFirst) {
  if (!lists_present()) GTEST_SKIP() << "word lists not installed";
  English en;
  ASSERT_TRUE(en.open);
  auto p = en.proposals("teh");
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), "the");
  // The passes may reach the same word again; it must not be listed twice.
  EXPECT_EQ(std::count(p.begin(), p.end(), "the"), 1);
}

// Words spelt as they sound begin with other letters than the words meant;
// the passes' proposals keep their places and the word meant follows.
TEST(CorrectionRoundTrip, WordsSpeltAsTheySoundGetTheWordMeant) {
  if (!lists_present()) GTEST_SKIP() << "word lists not installed";
  English en;
  ASSERT_TRUE(en.open);
  for (const EditCase& c : {EditCase{"fizics", "physics"}, EditCase{"sikology", "psychology"},
                            EditCase{"filosofy", "philosophy"}, EditCase{"fotograf", "photograph"}}) {
    for (int32_t mode : {0, 1, 2}) {
      const auto p = en.proposals(c.typed, mode);
      // A count of exactly one fails both when the word is missing and when it is repeated.
      EXPECT_EQ(std::count(p.begin(), p.end(), c.meant), 1) << c.typed << " mode " << mode << ": "
                                                             << testing::PrintToString(p);
    }
  }
  // A word the passes find first stays first.
  const auto p = en.proposals("fone");
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), "phone");
  // With nothing within one edit, the word meant follows the passes' first
  // instead of their two-edit guesses.
  for (const EditCase& c : {EditCase{"fizics", "physics"}, EditCase{"fisisist", "physicist"}}) {
    const auto q = en.proposals(c.typed);
    // Stops the test before the second entry is read from a shorter list.
    ASSERT_GE(q.size(), 2u) << c.typed;
    EXPECT_EQ(q[1], c.meant) << c.typed << ": " << testing::PrintToString(q);
  }
}

TEST(CorrectionRoundTrip, TheModesDeliverTheSameProposalsOnce) {
  if (!lists_present()) GTEST_SKIP() << "word lists not installed";
  English en;
  ASSERT_TRUE(en.open);
  for (const char* typo : {"recieve", "seperate", "definately", "wierd", "goverment", "acheive", "teh",
                           "occured", "begining", "untill"}) {
    // Modes 0 and 1 share the pass limit: the same proposals, in batches.
    auto zero = en.batches(typo, 0);
    auto one = en.batches(typo, 1);
    std::vector<std::string> a, b;
    for (const auto& x : zero) a.insert(a.end(), x.begin(), x.end());
    for (const auto& x : one) b.insert(b.end(), x.begin(), x.end());
    EXPECT_FALSE(a.empty()) << typo;
    EXPECT_GE(one.size(), zero.size()) << typo;
    // Multisets ignore the order, which may differ between modes, but still count repeats.
    EXPECT_EQ(std::multiset<std::string>(a.begin(), a.end()), std::multiset<std::string>(b.begin(), b.end()))
        << typo;
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size()) << typo;
    // The first batch is what mode 0's first call returned.
    auto first = en.batches(typo, 0).front();
    // Asking again after a mode 1 request must give the same first batch, so nothing of the
    // earlier request may linger in the state.
    EXPECT_EQ(first, zero.front());
  }
}

}  // namespace
}  // namespace lingu::test
