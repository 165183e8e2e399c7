// The word layer on a small English lexicon: language open and close,
// dispatcher refusals, verification with its capitalisation and punctuation
// rules, the verified-word cache, corrections, and the edges of long words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"

namespace lingu::test {
namespace {

using lingu::instance_proof::ICaddbit;
using lingu::instance_proof::ICcacheSize;
using lingu::instance_proof::ICcchadd;
using lingu::instance_proof::ICcchver;
using lingu::instance_proof::ICget;
using lingu::instance_proof::ICpar;

class WordLayerTest : public ::testing::Test {
 protected:
  WordLayerTest() : layer_(english_lexicon(test_words())) {}
  WordLayer layer_;
};

TEST(WordLayerOpen, OpensAndReportsTheLexicon) {
  WordLayer layer(english_lexicon(test_words()));
  ASSERT_EQ(layer.opened(), 0);
  const IcRequest& r = layer.request();
  EXPECT_NE(r.state & kIcStateReady, 0);
  EXPECT_EQ(r.optSupported, 192);
  EXPECT_EQ(r.dialectSupported, 128);
  EXPECT_EQ(r.ignoreChar, '=');
  EXPECT_EQ(r.refusals & 6, 6);  // the "EN" + 'C' mark
}

TEST(WordLayerOpen, LanguageZeroTakesTheLexiconsLanguage) {
  WordLayer layer(english_lexicon(test_words()), 8192, 128, 0);
  ASSERT_EQ(layer.opened(), 0);
  EXPECT_EQ(layer.request().language, 16);
}

struct DamagedCase {
  const char* name;
  int offset;        // -1: truncate to `value` bytes
  uint16_t value;
  int16_t state;     // expected failure bits
};

class WordLayerDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(WordLayerDamaged, FailsCleanly) {
  Bytes file = english_lexicon(test_words());
  const DamagedCase& c = GetParam();
  if (c.offset < 0)
    file.resize(c.value);
  else
    write_be16(file.data() + c.offset, c.value);
  WordLayer layer(file);
  EXPECT_EQ(layer.opened(), 8);
  EXPECT_EQ(layer.request().state & kIcStateReady, 0);
  EXPECT_NE(layer.request().state & c.state, 0) << c.name;
  EXPECT_EQ(layer.request().context, nullptr);
  EXPECT_EQ(layer.verify("hello"), 8);
  EXPECT_NE(layer.request().wordFlags & 0x800, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WordLayerDamaged,
    ::testing::Values(DamagedCase{"version 4", 388, 4, 16}, DamagedCase{"kind", 384, 5, 16},
                      DamagedCase{"language", 386, 6, 1}, DamagedCase{"format 305", 700, 305, 0x4000},
                      DamagedCase{"header only", -1, 1024, 32}, DamagedCase{"short header", -1, 100, 32},
                      DamagedCase{"key count", 502, 0x7FFF, 16}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(WordLayerOpen, MissingFileAndCloseWithoutOpen) {
  IcRequest r{};
  std::strcpy(r.lexDir, "/nonexistent/");
  std::strcpy(r.lexName, "01-spell.dat");
  r.language = 16;
  r.op = 1;
  EXPECT_EQ(ICspl(reinterpret_cast<const unsigned char*>(""), &r), 8);
  EXPECT_NE(r.state & kIcStateOpenFailed, 0);
  EXPECT_EQ(r.context, nullptr);
  r.op = 3;
  EXPECT_EQ(ICspl(reinterpret_cast<const unsigned char*>("hello"), &r), 8);
  EXPECT_NE(r.wordFlags & 0x800, 0u);
  r.op = 2;
  EXPECT_EQ(ICspl(reinterpret_cast<const unsigned char*>(""), &r), 8);
}

// A morph data file of one stem and one ending, written by the data builder.
Bytes tiny_morph_file() {
  lingu::build::MorphSource source;
  lingu::build::parse_morph_source(
      "[stem-rows]\nnoun K 0x8102\n[ending-rows]\nplural k 0x8100 0x300\n[match]\nnominal K ka\n"
      "[stems]\nalma noun\n[endings]\nk plural\n",
      "tiny", source);
  return lingu::build::build_morph_file(source, 256, nullptr);
}

TEST(WordLayerOpen, MorphLanguagesGoToTheirModule) {
  // Hungarian is served by its module (here over a morph file of one stem);
  // the word layer must still take its words apart without a lexicon.
  WordLayer layer(tiny_morph_file(), 8192, 128, 4);
  ASSERT_EQ(layer.opened(), 0);
  for (const char* token : {"szia", "Szia!", "a", "12", "(x)", "vi=lag"}) {
    const int32_t answer = layer.verify(token);
    EXPECT_TRUE(answer == 11 || answer == 4) << token << " " << answer;
  }
  EXPECT_EQ(layer.run(100, ""), 21);
  EXPECT_EQ(layer.verify("alma"), 10);
  EXPECT_EQ(layer.verify("almak"), 10);
}

TEST(WordLayerCache, SizeIsNormalised) {
  EXPECT_EQ(ICcacheSize(0), 0u);
  EXPECT_EQ(ICcacheSize(1), 0u);
  EXPECT_EQ(ICcacheSize(2), 0u);
  EXPECT_EQ(ICcacheSize(3000), 8192u);
  EXPECT_EQ(ICcacheSize(16384), 16384u);
  EXPECT_EQ(ICcacheSize(0x40000), 0x20000u);
}

TEST_F(WordLayerTest, RefusesOverlongAndEmptyWords) {
  EXPECT_EQ(layer_.verify(std::string(65, 'a')), 8);
  EXPECT_EQ(layer_.verify(std::string(64, 'a')), 11);
  EXPECT_EQ(layer_.verify(""), 8);
  layer_.request().op = 99;
  EXPECT_EQ(ICspl(reinterpret_cast<const unsigned char*>("hello"), &layer_.request()), 8);
}

TEST_F(WordLayerTest, RefusesAnUnsupportedDialect) {
  layer_.request().dialectAsked = 64;
  EXPECT_EQ(layer_.verify("hello"), 8);
  EXPECT_NE(layer_.request().refusals & 32, 0);
  layer_.request().dialectAsked = 128;
  EXPECT_EQ(layer_.verify("hello"), 10);
}

struct VerifyCase {
  const char* token;
  int32_t answer;
  const char* firstSuggestion;  // null: none expected
};

class WordLayerVerify : public WordLayerTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(WordLayerVerify, Answers) {
  const VerifyCase& c = GetParam();
  EXPECT_EQ(layer_.verify(c.token), c.answer) << c.token;
  const std::vector<std::string> s = layer_.suggestions();
  if (c.firstSuggestion != nullptr) {
    ASSERT_FALSE(s.empty()) << c.token;
    EXPECT_EQ(s[0], c.firstSuggestion) << c.token;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordLayerVerify,
    ::testing::Values(
        VerifyCase{"hello", 10, nullptr}, VerifyCase{"Hello", 10, nullptr},
        VerifyCase{"HELLO", 10, nullptr}, VerifyCase{"helo", 11, nullptr},
        VerifyCase{"hElLo", 2, "hello"}, VerifyCase{"paris", 2, "Paris"},
        VerifyCase{"Paris", 10, nullptr}, VerifyCase{"PARIS", 10, nullptr},
        VerifyCase{"usa", 2, "USA"}, VerifyCase{"Usa", 2, "USA"},
        VerifyCase{"mcdonald", 2, "McDonald"}, VerifyCase{"McDonald", 10, nullptr},
        VerifyCase{"(hello)", 10, nullptr}, VerifyCase{"\"world\"", 10, nullptr},
        VerifyCase{"you're", 10, nullptr},
        // Tokens without a word part to verify.
        VerifyCase{"x", 4, nullptr}, VerifyCase{"12345", 4, nullptr}, VerifyCase{"!!", 4, nullptr},
        VerifyCase{"...", 4, nullptr},
        // The English pronoun written in lower case.
        VerifyCase{"i", 2, "I"},
        // A word known only with its final period.
        VerifyCase{"etc.", 10, nullptr},
        // A word known only with a leading apostrophe.
        VerifyCase{"'tis", 10, nullptr},
        // Acronyms written with periods.
        VerifyCase{"U.S.A.", 2, "USA"},
        // Ordinals.
        VerifyCase{"21st", 10, nullptr}, VerifyCase{"21th", 2, "21st"},
        VerifyCase{"12th", 10, nullptr}, VerifyCase{"3nd", 2, "3rd"},
        // A word of roman-numeral letters stands as a word.
        VerifyCase{"xiv", 10, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WordLayerTest, PeriodLeavesTheTrailingPunctuation) {
  EXPECT_EQ(layer_.verify("etc.)"), 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().word), "etc.");
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().trailPunct), ")");
  EXPECT_EQ(layer_.verify("hello."), 10);
  EXPECT_EQ(layer_.request().finalPeriod, 1);
  layer_.request().prevWord[0] = 0;  // no sentence ends before the next token
  EXPECT_EQ(layer_.verify("(hello)."), 10);
  EXPECT_EQ(layer_.request().finalPeriod, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().leadPunct), "(");
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().trailPunct), ").");
}

TEST_F(WordLayerTest, IgnoreCharacterMarksUserHyphenationPoints) {
  EXPECT_EQ(layer_.verify("he=llo"), 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().word), "hello");
  EXPECT_EQ(layer_.context()->userHyphMask[0], 0x40000000u);
  EXPECT_NE(layer_.request().wordResult & 8, 0);
}

TEST_F(WordLayerTest, RepeatedWordsAreMarked) {
  EXPECT_EQ(layer_.verify("the"), 10);
  EXPECT_EQ(layer_.request().wordFlags & 0x8000, 0u);
  EXPECT_EQ(layer_.verify("the"), 10);
  EXPECT_NE(layer_.request().wordFlags & 0x8000, 0u);
  EXPECT_EQ(layer_.verify("the,"), 10);
  EXPECT_EQ(layer_.verify("the"), 10);
  EXPECT_EQ(layer_.request().wordFlags & 0x8000, 0u);  // a comma stood between them
}

TEST_F(WordLayerTest, CacheAnswersTheSecondVerification) {
  EXPECT_EQ(layer_.verify("world"), 10);
  EXPECT_NE(layer_.context()->wordState & kWsFromLexicon, 0);
  EXPECT_NE(layer_.context()->wordState & kWsCached, 0);
  EXPECT_EQ(layer_.verify("world"), 10);
  EXPECT_NE(layer_.context()->wordState & kWsFromCache, 0);
  EXPECT_EQ(layer_.context()->wordState & kWsFromLexicon, 0);
}

TEST(WordLayerCache, OffGivesTheSameAnswers) {
  WordLayer on(english_lexicon(test_words()), 8192);
  WordLayer off(english_lexicon(test_words()), 0);
  for (const char* token : {"hello", "Hello", "helo", "paris", "world", "world", "usa", "the"}) {
    EXPECT_EQ(on.verify(token), off.verify(token)) << token;
    EXPECT_EQ(on.suggestions(), off.suggestions()) << token;
  }
  EXPECT_EQ(off.context()->wordState & kWsFromCache, 0);
}

// A word that is not in the lexicon but has the fingerprint (hash and
// length mod 16) of a cached word and, in a cache of 16 entries, its place.
std::string colliding_word(const std::string& word) {
  uint16_t h = 0, x = 0;
  SLfun(reinterpret_cast<const unsigned char*>(word.data()), 0, static_cast<int16_t>(word.size() - 1), &h, &x);
  std::string w(word.size(), 'a');
  for (uint64_t n = 0;; ++n) {
    uint64_t v = n;
    for (size_t i = 0; i < w.size(); ++i, v /= 26) w[i] = static_cast<char>('a' + v % 26);
    uint16_t h2 = 0, x2 = 0;
    SLfun(reinterpret_cast<const unsigned char*>(w.data()), 0, static_cast<int16_t>(w.size() - 1), &h2, &x2);
    if (h2 == h && (x2 & 15) == (x & 15) && w != word) return w;
  }
}

TEST(WordLayerCache, NeverAcceptsAWordOfTheSameFingerprint) {
  WordLayer layer(english_lexicon(test_words()), 64);
  const std::string other = colliding_word("world");
  ASSERT_EQ(layer.verify("world"), 10);
  ASSERT_NE(layer.context()->wordState & kWsCached, 0);
  EXPECT_EQ(layer.verify(other), 11) << other;
  EXPECT_EQ(layer.verify("world"), 10);
  EXPECT_NE(layer.context()->wordState & kWsFromCache, 0);
}

// In a cache of 16 entries most walks pass places other words hold: a word
// just stored is still found behind them, and the answers stay those of a
// layer without the cache.
TEST(WordLayerCache, AWordStoredBehindOthersIsFound) {
  WordLayer cached(english_lexicon(test_words()), 64);
  WordLayer plain(english_lexicon(test_words()), 0);
  for (const char* token : {"apple", "color", "errors", "hello", "known", "sentence", "thank", "this",
                            "well", "world"}) {
    const int32_t answer = plain.verify(token);
    ASSERT_EQ(cached.verify(token), answer) << token;
    ASSERT_NE(cached.context()->wordState & kWsCached, 0) << token;
    EXPECT_EQ(cached.verify(token), answer) << token;
    EXPECT_NE(cached.context()->wordState & kWsFromCache, 0) << token;
  }
}

// A word of letters for each number (distinct numbers, distinct words).
std::string lettered(int n, const std::string& prefix) {
  std::string w = prefix;
  do {
    w += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return w;
}

// Words that never come back stop the cache's look-ups and stores for most
// words; words met again bring them back, and no answer differs from a
// layer without the cache on the way.
TEST(WordLayerCache, WordsMetOnceStopItsWorkAndWordsMetAgainBringItBack) {
  std::vector<std::string> words;
  for (int n = 0; n < 400; ++n) words.push_back(lettered(n, "kw"));
  const Bytes lexicon = english_lexicon(words);
  WordLayer cached(lexicon, 8192);
  WordLayer plain(lexicon, 0);
  for (int n = 0; n < 6000; ++n) {
    // Every third token a word of the lexicon, each asked once.
    const std::string token = n % 3 == 0 && n / 3 < 400 ? words[n / 3] : lettered(n + 1000, "");
    ASSERT_EQ(cached.verify(token), plain.verify(token)) << token;
  }
  EXPECT_TRUE(cached.context()->cacheSampling.sampled);
  for (int round = 0; round < 80; ++round)
    for (const std::string& w : words) ASSERT_EQ(cached.verify(w), plain.verify(w)) << w;
  EXPECT_FALSE(cached.context()->cacheSampling.sampled);
  for (const std::string& w : words) {
    ASSERT_EQ(cached.verify(w), 10) << w;
    ASSERT_EQ(cached.verify(w), 10) << w;
    EXPECT_NE(cached.context()->wordState & kWsFromCache, 0) << w;
  }
}

// The cache's entries and the words stored beside them.
std::vector<unsigned char> cache_state(const IcContext* c) {
  std::vector<unsigned char> state;
  for (int32_t i = 0; i < c->cacheEntries; ++i) {
    const uint32_t page = static_cast<uint32_t>(i) / kIcCacheEntriesPerPage;
    const uint32_t slot = static_cast<uint32_t>(i) % kIcCacheEntriesPerPage;
    const uint32_t e = c->cachePages[page][slot];
    for (int k = 0; k < 4; ++k) state.push_back(static_cast<unsigned char>(e >> (8 * k)));
    const unsigned char* w = c->cacheWords[page] + static_cast<size_t>(slot) * kIcCacheWordBytes;
    state.insert(state.end(), w, w + kIcCacheWordBytes);
  }
  return state;
}

// A store right after a look-up that met no entry of the word takes the
// place that look-up's walk found; a store that walks the cache itself
// must leave the cache exactly alike. Sixteen entries and several rounds
// of words (some of them fingerprints of others the lexicon lacks): walks
// cross, marks are set and second chances used up.
TEST(WordLayerCache, AStoreAfterAMissedLookUpPlacesTheWordAsItsOwnWalkWould) {
  const Bytes lexicon = english_lexicon(test_words());
  WordLayer remembered(lexicon, 64);
  WordLayer walking(lexicon, 64);
  ASSERT_EQ(remembered.verify("hello"), walking.verify("hello"));
  std::vector<std::string> words = {"apple", "color", "colour", "errors", "hello", "known",
                                    "sentence", "thank", "the", "this", "well", "world",
                                    "you", "dogs", "tie", "ties"};
  words.push_back(colliding_word("world"));
  words.push_back(colliding_word("thank"));
  int storesAfterAWalk = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& w : words) {
      const auto* word = reinterpret_cast<const unsigned char*>(w.data());
      const auto length = static_cast<int16_t>(w.size());
      int answers[2] = {0, 0};
      WordLayer* layers[2] = {&remembered, &walking};
      for (int k = 0; k < 2; ++k) {
        IcRequest& r = layers[k]->request();
        IcContext* c = layers[k]->context();
        int singleHit = 0;
        answers[k] = ICcchver(word, length, &singleHit, &r);
        if (answers[k] == 10) continue;
        if (k == 0 && c->walkKnown) ++storesAfterAWalk;
        if (k == 1) c->walkKnown = false;
        if (ICget(word, length, &r) != 10) continue;
        answers[k] = 20 + ICcchadd(word, length, c->sfState->slotCaseCodes[0], 0, 1, &r);
      }
      ASSERT_EQ(answers[0], answers[1]) << w << " round " << round;
      ASSERT_EQ(cache_state(remembered.context()), cache_state(walking.context()))
          << w << " round " << round;
    }
  }
  EXPECT_GT(storesAfterAWalk, 10);
}

TEST_F(WordLayerTest, EntryCodesBeyondTheFieldAreNotCached) {
  ASSERT_EQ(layer_.verify("hello"), 10);
  SfState* s = layer_.context()->sfState;
  s->slotEntryNumbers[0] = 3000;
  EXPECT_EQ(ICcchadd(reinterpret_cast<const unsigned char*>("zzzz"), 4, 0, 0, 1, &layer_.request()), 11);
}

TEST(WordLayerCache, PrefillEntriesAreConfirmedBeforeTheyAnswer) {
  const std::vector<std::string>& words = test_words();
  Bytes records = prefill_record("hello", entry_code(words, "hello"));
  const std::string other = colliding_word("hello");
  const Bytes forged = prefill_record(other, entry_code(words, "hello"));
  records.insert(records.end(), forged.begin(), forged.end());
  WordLayer layer(with_prefill(english_lexicon(words), records), 64);
  ASSERT_EQ(layer.opened(), 0);
  // The forged record names a word the lexicon does not hold.
  EXPECT_EQ(layer.verify(other), 11);
  EXPECT_EQ(layer.verify("hello"), 10);
  EXPECT_NE(layer.context()->wordState & kWsFromLexicon, 0);
  EXPECT_EQ(layer.verify("hello"), 10);
  EXPECT_NE(layer.context()->wordState & kWsFromCache, 0);
}

TEST_F(WordLayerTest, ProposalsForAMisspelling) {
  ASSERT_EQ(layer_.verify("helo"), 11);
  const int32_t answer = layer_.run(100, "");
  EXPECT_TRUE(answer == 20 || answer == 21 || answer == 22) << answer;
  const std::vector<std::string> s = layer_.suggestions();
  EXPECT_NE(std::find(s.begin(), s.end(), "hello"), s.end());
}

TEST_F(WordLayerTest, SixEqualLettersGetNoProposals) {
  ASSERT_EQ(layer_.verify("aaaaaaaa"), 11);
  EXPECT_EQ(layer_.run(100, ""), 21);
  EXPECT_TRUE(layer_.suggestions().empty());
}

TEST_F(WordLayerTest, SplitProposalsForRunTogetherWords) {
  ASSERT_EQ(layer_.verify("thankyou"), 11);
  EXPECT_EQ(layer_.run(102, ""), 21);
  const std::vector<std::string> s = layer_.suggestions();
  EXPECT_NE(std::find(s.begin(), s.end(), "thank you"), s.end());
}

TEST_F(WordLayerTest, HyphenatedProposalsKeepThePreviousWord) {
  ASSERT_EQ(layer_.verify("a"), 4);
  std::strcpy(reinterpret_cast<char*>(layer_.request().prevWord), "a");
  EXPECT_EQ(layer_.run(104, "well-known"), 21);
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().prevWord), "a");
  EXPECT_EQ(layer_.run(104, "wel-knwn"), 21);  // two wrong parts: nothing proposed
  EXPECT_TRUE(layer_.suggestions().empty());
  EXPECT_STREQ(reinterpret_cast<const char*>(layer_.request().prevWord), "a");
}

// Rules that lengthen a word (a final period, an apostrophe, the Dutch ij)
// meet words of 63 and 64 letters: nothing may run past the word buffers.
TEST_F(WordLayerTest, LongWordsNearTheLimit) {
  for (int n = 60; n <= 64; ++n) {
    const std::string w(n, 'k');
    for (const std::string& token : {w, w + ".", "'" + w, w + "'", "(" + w, w + "'s", "U." + w}) {
      if (token.size() > 64) {
        EXPECT_EQ(layer_.verify(token), 8) << token.size();
        continue;
      }
      const int32_t answer = layer_.verify(token);
      EXPECT_TRUE(answer == 11 || answer == 2 || answer == 10) << token << " " << answer;
      EXPECT_LE(layer_.request().wordLen, 64);
      layer_.run(100, "");
      layer_.run(102, "");
      layer_.run(104, token);
    }
  }
}

struct ParCase {
  const char* word;
  const char* lead;
  const char* trail;
  bool balanced;
  const char* bare;
  const char* marked;
};

class WordLayerPunctuation : public WordLayerTest, public ::testing::WithParamInterface<ParCase> {};

TEST_P(WordLayerPunctuation, Balance) {
  const ParCase& c = GetParam();
  IcRequest& r = layer_.request();
  std::strcpy(reinterpret_cast<char*>(r.word), c.word);
  r.wordLen = static_cast<int16_t>(std::strlen(c.word));
  std::strcpy(reinterpret_cast<char*>(r.leadPunct), c.lead);
  std::strcpy(reinterpret_cast<char*>(r.trailPunct), c.trail);
  unsigned char bare[65], marked[65];
  EXPECT_EQ(ICpar(bare, marked, &r) == 0, c.balanced) << c.word;
  EXPECT_STREQ(reinterpret_cast<char*>(bare), c.bare) << c.word;
  EXPECT_STREQ(reinterpret_cast<char*>(marked), c.marked) << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Marks, WordLayerPunctuation,
    ::testing::Values(ParCase{"'word'", "", "", true, "word", "'word'"},
                      ParCase{"rock'n'roll", "", "", true, "rocknroll", "rock'n'roll"},
                      ParCase{"(s)he", "", "", true, "she", "(s)he"},
                      ParCase{")s(he", "", "", false, "she", ")s(he"},
                      ParCase{"(s]he", "", "", false, "she", "(s]he"},
                      ParCase{"word\"", "\"", "", true, "word", "word\""},
                      ParCase{"word\"", "", "", false, "word", "word\""},
                      ParCase{"a'''b", "", "", true, "ab", "a'''b"},
                      ParCase{"s)he", "(", "", true, "she", "s)he"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WordLayerTest, DoubledSentenceMarks) {
  struct Case {
    const char* token;
    bool marked;
  };
  for (const Case& c : {Case{"hello!!", true}, Case{"hello!!!", false}, Case{"hello!?", false},
                        Case{"hello.", false}, Case{"hello,,", true}, Case{"hello", false}}) {
    layer_.verify(c.token);
    EXPECT_EQ((layer_.request().wordFlags & 0x40000) != 0, c.marked) << c.token;
  }
}

TEST(WordLayerMaps, AddBitInsertsAndShifts) {
  uint32_t map[2] = {0xC0000000u, 0x00000001u};
  ICaddbit(map, 1, 0);
  EXPECT_EQ(map[0], 0xA0000000u);
  EXPECT_EQ(map[1], 0u);  // the last position dropped
  ICaddbit(map, 0, 1);
  EXPECT_EQ(map[0], 0xD0000000u);
}

// Bytes of every value, control characters and damaged shapes: always an
// answer, never a crash.
TEST_F(WordLayerTest, AnyBytesGetAnAnswer) {
  std::string token;
  for (int b = 1; b < 256; ++b) {
    token.assign(1, static_cast<char>(b));
    token += "ab";
    token += static_cast<char>(b);
    const int32_t answer = layer_.verify(token);
    EXPECT_TRUE(answer == 2 || answer == 3 || answer == 4 || answer == 10 || answer == 11) << b;
    layer_.run(100, "");
    layer_.run(104, token);
  }
  EXPECT_EQ(layer_.verify("hel\tlo\x01"), 11);
}

}  // namespace
// Words with several lexicon results ("polish" and "Polish" for "POLISH")
// among many others in a cache of 16 entries: entries are replaced and put
// back in other places. Whatever was checked before, each answer leaves
// the results in the order the lexicon gives them, as a layer without the
// cache does.
TEST(WordLayerCache, AnswersDoNotDependOnTheWordsCheckedBefore) {
  std::vector<std::string> words = test_words();
  for (const char* w : {"polish", "Polish", "mark", "Mark", "bill", "Bill", "china", "China", "rose",
                        "Rose", "may", "May", "turkey", "Turkey"})
    words.push_back(w);
  WordLayer cached(english_lexicon(words), 64);
  WordLayer plain(english_lexicon(words), 0);
  const std::vector<std::string> tokens = {"POLISH", "MARK", "BILL", "CHINA", "ROSE", "MAY", "TURKEY",
                                           "hello", "world", "apple", "color", "errors", "known",
                                           "sentence", "thank", "this", "well", "dogs", "ties"};
  uint32_t seed = 7;
  int several = 0;
  for (int k = 0; k < 3000; ++k) {
    seed = seed * 1103515245u + 12345u;
    const std::string& token = tokens[(seed >> 16) % tokens.size()];
    const int32_t answer = plain.verify(token);
    ASSERT_EQ(cached.verify(token), answer) << token << " at " << k;
    const SfState* p = plain.context()->sfState;
    const SfState* c = cached.context()->sfState;
    ASSERT_EQ(c->slotCount, p->slotCount) << token << " at " << k;
    if (p->slotCount > 1) ++several;
    for (int i = 0; i < p->slotCount && i < kSfSlots; ++i) {
      ASSERT_EQ(c->slotEntryNumbers[i], p->slotEntryNumbers[i]) << token << " slot " << i << " at " << k;
      ASSERT_EQ(c->slotCaseCodes[i], p->slotCaseCodes[i]) << token << " slot " << i << " at " << k;
      ASSERT_EQ(c->slotUsage[i], p->slotUsage[i]) << token << " slot " << i << " at " << k;
      ASSERT_EQ(c->slotFlags[i], p->slotFlags[i]) << token << " slot " << i << " at " << k;
    }
    ASSERT_EQ(c->entryFlags, p->entryFlags) << token << " at " << k;
  }
  EXPECT_GT(several, 0);
}

}  // namespace lingu::test
