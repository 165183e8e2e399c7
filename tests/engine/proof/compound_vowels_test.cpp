// Dutch vowels at a compound's seam and the Afrikaans linking s, on small
// lexicons whose compound data the builder's parts derive from their lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/compound_verify.h"
#include "engine/proof/found_words.h"
#include "engine/proof/missed_words.h"
#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/compound_data.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

Bytes compound_lexicon(int16_t language, const char* source, const std::vector<std::string>& list) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  std::vector<build::LexiconEntry> entries;
  for (const std::string& w : list) entries.push_back(build::make_entry(w, attributes));
  build::CompoundSource compounds;
  std::string error;
  if (!build::parse_compound_source(source, "test", compounds, error)) throw std::runtime_error(error);
  build::mark_compound_parts(compounds, entries, attributes);
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, language);
  const build::CompoundSections sections = build::make_compound_sections(compounds, entries);
  build::LexiconOptions options;
  options.language = language;
  options.compounds = &sections;
  return build::build_lexicon(entries, records, options).bytes;
}

// Each first part begins two listed compounds (with weg and bus); "bus"
// makes the last parts attested ends.
Bytes dutch_lexicon() {
  static const std::vector<std::string> words = {
      "auto",       "zee",       "huis",       "radio",     "pizza",      "weg",
      "bus",        "ongeluk",   "egel",       "deur",      "omroep",     "autoweg",
      "autobus",    "zeeweg",    "zeebus",     "huisweg",   "huisbus",    "radioweg",
      "radiobus",   "pizzaweg",  "pizzabus",   "busongeluk", "busegel",   "busdeur",
      "busomroep"};
  return compound_lexicon(11,
                          "language 11\nlink none 1\nlink s 1\nlink en 1\nlink e 1\n"
                          "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n",
                          words);
}

// regering begins compounds with its linking s; stelsel and tyd end them.
Bytes afrikaans_lexicon() {
  static const std::vector<std::string> words = {
      "regering", "stelsel", "tyd", "plan", "regeringstyd", "regeringsplan", "busplan", "bus",
      "busstelsel"};
  return compound_lexicon(17,
                          "language 17\nlink none 1\nlink s 0\n"
                          "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n",
                          words);
}

struct Case {
  const char* token;
  int32_t answer;
  const char* proposal;  // null: not checked
  const char* changed;   // the spelling at the seam's break; null: none
};

void check(WordLayer& layer, const Case& c) {
  ASSERT_EQ(layer.opened(), 0);
  layer.request().prevWord[0] = 0;
  layer.request().changedWord[0] = 0;
  EXPECT_EQ(layer.verify(c.token), c.answer) << c.token;
  if (c.proposal != nullptr) {
    const std::vector<std::string> s = layer.suggestions();
    ASSERT_FALSE(s.empty()) << c.token;
    EXPECT_EQ(s[0], c.proposal) << c.token;
  }
  const bool changed = (layer.request().wordResult & kWrChangedWord) != 0;
  if (c.changed != nullptr) {
    EXPECT_TRUE(changed) << c.token;
    EXPECT_STREQ(reinterpret_cast<const char*>(layer.request().changedWord), c.changed) << c.token;
  }
}

class DutchSeams : public ::testing::TestWithParam<Case> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(dutch_lexicon(), 8192, 128, 11);
    return layer;
  }
};

TEST_P(DutchSeams, Answers) { check(layer(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Tokens, DutchSeams,
    ::testing::Values(
        // Vowels that run together take a hyphen when the word is broken
        // at the seam.
        Case{"autoongeluk", 10, nullptr, "auto-ongeluk"}, Case{"zeeegel", 10, nullptr, "zee-egel"},
        Case{"radioomroep", 10, nullptr, "radio-omroep"},
        // Nothing runs together: a plain compound.
        Case{"pizzaegel", 10, nullptr, nullptr}, Case{"huisdeur", 10, nullptr, nullptr},
        // A hyphen between two vowels is right; between consonants it is
        // superfluous.
        Case{"auto-ongeluk", 10, nullptr, nullptr}, Case{"huis-deur", 2, "huisdeur", nullptr},
        // A diaeresis at the seam: superfluous where nothing runs together,
        // a hyphen in its place where the vowels would.
        Case{"pizza\xEBgel", 2, "pizzaegel", nullptr}, Case{"zee\xEBgel", 2, "zee-egel", nullptr},
        // ... in the case the word was typed in: the accents go from the
        // word in small letters, and its capitals come back.
        Case{"PIZZA\xCBGEL", 2, "PIZZAEGEL", nullptr}, Case{"ZEE\xCBGEL", 2, "ZEE-EGEL", nullptr},
        Case{"Zee\xEBgel", 2, "Zee-egel", nullptr}, Case{"HU\xCDSDEUR", 2, "HUISDEUR", nullptr},
        // Accents a compound does not take are proposed away.
        Case{"hu\xEDsdeur", 2, "huisdeur", nullptr}, Case{"h\xFAisdeur", 2, "huisdeur", nullptr},
        // No compound.
        Case{"zeeongelukk", 11, nullptr, nullptr}, Case{"ongelukauto", 11, nullptr, nullptr},
        // A first part before a trailing hyphen (auto- en busongeluk).
        Case{"auto-", 10, nullptr, nullptr}, Case{"autoo-", 11, nullptr, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A word written with a grave accent the lexicon's word does not take is
// proposed without it; a word without such accents is looked up once.
INSTANTIATE_TEST_SUITE_P(
    Accents, DutchSeams,
    ::testing::Values(Case{"z\xE8" "e", 2, "zee", nullptr}, Case{"d\xEBur", 11, nullptr, nullptr},
                      Case{"deurr", 11, nullptr, nullptr}, Case{"Deur", 10, nullptr, nullptr},
                      // Words that begin no compound: the whole word's
                      // proposal stands when the compound analysis finds
                      // nothing, in the case the word was typed in.
                      Case{"d\xE9ur", 2, "deur", nullptr}, Case{"d\xE8ur", 2, "deur", nullptr},
                      Case{"\xE9gel", 2, "egel", nullptr}, Case{"omr\xF2" "ep", 2, "omroep", nullptr},
                      Case{"D\xC9UR", 2, "DEUR", nullptr}, Case{"D\xE9ur", 2, "Deur", nullptr},
                      Case{"Z\xC8" "E", 2, "ZEE", nullptr}, Case{"d\xE9urr", 11, nullptr, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DutchVowelPairs, Pairs) {
  namespace p = lingu::LINGU_INSTANCE_NS;
  EXPECT_EQ(p::ICvowelPair('i', 'e'), 1);
  EXPECT_EQ(p::ICvowelPair('o', 'e'), 1);
  EXPECT_EQ(p::ICvowelPair('u', 'i'), 1);
  EXPECT_EQ(p::ICvowelPair('e', 'a'), 0);
  EXPECT_EQ(p::ICvowelPair('i', 'o'), 0);
}

class AfrikaansSeams : public ::testing::TestWithParam<Case> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(afrikaans_lexicon(), 8192, 128, 17);
    return layer;
  }
};

TEST_P(AfrikaansSeams, Answers) { check(layer(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Tokens, AfrikaansSeams,
    ::testing::Values(
        // The linking s and the last part's s are written once.
        Case{"regeringstelsel", 10, nullptr, nullptr},
        Case{"regeringsstelsel", 2, "regeringstelsel", nullptr},
        Case{"regeringstyd", 10, nullptr, nullptr}, Case{"regeringtyd", 2, "regeringstyd", nullptr},
        Case{"regeringsteksel", 11, nullptr, nullptr},
        // A first part with its linking s and nothing after it.
        Case{"regerings", 11, nullptr, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// First parts with a record per attested linking element: boek begins
// compounds bare, with s and with en; raad only with s. The split loop tries
// the same rest of the word once for every record, and again at the seams,
// so a last part missing from the lexicon is asked for many times in one
// word; the answers must be those of the first look-up, in every word.
Bytes dutch_linked_lexicon() {
  static const std::vector<std::string> words = {
      "boek",      "raad",      "weg",       "bus",       "deur",       "kat",
      "egel",      "boekweg",   "boekbus",   "boeksweg",  "boeksbus",   "boekenweg",
      "boekenbus", "raadsweg",  "raadsbus",  "busdeur",   "buskat",     "busegel"};
  return compound_lexicon(11,
                          "language 11\nlink none 1\nlink s 1\nlink en 1\n"
                          "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n",
                          words);
}

class DutchLinkedParts : public ::testing::TestWithParam<Case> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(dutch_linked_lexicon(), 8192, 128, 11);
    return layer;
  }
};

TEST_P(DutchLinkedParts, Answers) { check(layer(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Tokens, DutchLinkedParts,
    ::testing::Values(
        Case{"boekdeur", 10, nullptr, nullptr}, Case{"boeksdeur", 10, nullptr, nullptr},
        Case{"boekendeur", 10, nullptr, nullptr}, Case{"raadskat", 10, nullptr, nullptr},
        // The missing last part, asked for under every record of boek.
        Case{"boekdeurr", 11, nullptr, nullptr}, Case{"boeksdeurr", 11, nullptr, nullptr},
        Case{"boekendeurr", 11, nullptr, nullptr},
        // The same letters missing in one word and found in the next.
        Case{"boekkatt", 11, nullptr, nullptr}, Case{"boekkat", 10, nullptr, nullptr},
        Case{"BOEKKAT", 10, nullptr, nullptr}, Case{"Boekkat", 10, nullptr, nullptr},
        Case{"boekKat", 2, "boekkat", nullptr},
        // raad never joins bare: its linking s is proposed.
        Case{"raaddeur", 2, "raadsdeur", nullptr}, Case{"raaddeurr", 11, nullptr, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AfrikaansSeamsEdges, LongToken) {
  WordLayer layer(afrikaans_lexicon(), 8192, 128, 17);
  ASSERT_EQ(layer.opened(), 0);
  const std::string t = "regerings" + std::string(55, 's');
  const int32_t answer = layer.verify(t);
  EXPECT_TRUE(answer == 11 || answer == 2 || answer == 10) << answer;
}

// The linked parts, with words of two results (Kat and kat, Egel and egel).
Bytes dutch_homograph_lexicon() {
  static const std::vector<std::string> words = {
      "boek",      "raad",      "weg",       "bus",       "deur",       "kat",
      "egel",      "boekweg",   "boekbus",   "boeksweg",  "boeksbus",   "boekenweg",
      "boekenbus", "raadsweg",  "raadsbus",  "busdeur",   "buskat",     "busegel",
      "Kat",       "Egel",      "katweg",    "katbus"};
  return compound_lexicon(11,
                          "language 11\nlink none 1\nlink s 1\nlink en 1\n"
                          "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n",
                          words);
}

// Compounds of the linked parts and of parts the lexicon lacks, checked in a
// pseudo-random order through a layer that remembers the lexicon's answers
// (words not found, and words found with their results) and through one
// that does not (the same small cache), and through one with neither: every
// answer, proposal and slot is that of the layers without the memos,
// whatever was checked before. The memos hold 32 and 16 words here and more
// than that are looked up, so words drop out of them and come back.
TEST(DutchMissedWords, AnswersDoNotDependOnTheWordsCheckedBefore) {
  WordLayer memo(dutch_homograph_lexicon(), 64, 128, 11);
  WordLayer cacheOnly(dutch_homograph_lexicon(), 64, 128, 11);
  WordLayer plain(dutch_homograph_lexicon(), 0, 128, 11);
  ASSERT_EQ(memo.opened(), 0);
  ASSERT_EQ(cacheOnly.opened(), 0);
  ASSERT_EQ(plain.opened(), 0);
  ASSERT_NE(memo.context()->missedWords, nullptr);
  EXPECT_EQ(plain.context()->missedWords, nullptr);
  ASSERT_NE(memo.context()->foundWords, nullptr);
  EXPECT_EQ(plain.context()->foundWords, nullptr);
  lingu::instance_proof::missed_words_free(cacheOnly.context()->missedWords);
  cacheOnly.context()->missedWords = nullptr;
  lingu::instance_proof::found_words_free(cacheOnly.context()->foundWords);
  cacheOnly.context()->foundWords = nullptr;
  const std::vector<std::string> firsts = {"boek", "raad", "bus", "Boek", "BOEK", "boekk", "kat", "Kat", "KAT"};
  const std::vector<std::string> links = {"", "s", "en", "e"};
  const std::vector<std::string> lasts = {"weg", "bus", "deur", "kat", "egel", "deurr", "katt",
                                          "Deur", "DEUR", "wegg", "", "boek", "Kat", "egel", "EGEL"};
  uint32_t seed = 11;
  auto next = [&](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int missed = 0, found = 0;
  for (int k = 0; k < 4000; ++k) {
    const std::string token = firsts[next(firsts.size())] + links[next(links.size())] +
                              lasts[next(lasts.size())];
    const int32_t answer = plain.verify(token);
    (answer == 10 ? found : missed) += 1;
    for (WordLayer* layer : {&memo, &cacheOnly}) {
      ASSERT_EQ(layer->verify(token), answer) << token << " at " << k;
      ASSERT_EQ(layer->suggestions(), plain.suggestions()) << token << " at " << k;
      ASSERT_EQ(layer->request().wordResult, plain.request().wordResult) << token << " at " << k;
      ASSERT_EQ(layer->request().wordFlags, plain.request().wordFlags) << token << " at " << k;
    }
    // The slots as the lexicon leaves them, also where the cache answered.
    ASSERT_EQ(memo.context()->wordState, cacheOnly.context()->wordState) << token << " at " << k;
    const SfState* p = plain.context()->sfState;
    for (WordLayer* layer : {&memo, &cacheOnly}) {
      const SfState* m = layer->context()->sfState;
      ASSERT_EQ(m->slotCount, p->slotCount) << token << " at " << k;
      ASSERT_EQ(m->entryFlags, p->entryFlags) << token << " at " << k;
      for (int i = 0; i < p->slotCount && i < kSfSlots; ++i) {
        ASSERT_EQ(m->slotEntryNumbers[i], p->slotEntryNumbers[i]) << token << " slot " << i;
        ASSERT_EQ(m->slotCaseCodes[i], p->slotCaseCodes[i]) << token << " slot " << i;
        ASSERT_EQ(m->slotCapitalMaps[i][0], p->slotCapitalMaps[i][0]) << token << " slot " << i;
        ASSERT_EQ(m->slotCapitalMaps[i][1], p->slotCapitalMaps[i][1]) << token << " slot " << i;
        ASSERT_EQ(m->slotFlags[i], p->slotFlags[i]) << token << " slot " << i;
        ASSERT_EQ(m->slotMarks[i], p->slotMarks[i]) << token << " slot " << i;
        ASSERT_EQ(m->slotUsage[i], p->slotUsage[i]) << token << " slot " << i;
      }
    }
  }
  EXPECT_GT(found, 200);
  EXPECT_GT(missed, 200);
}


// An entry whose tail carries a mark but that is no spelling at a break: the
// lexicon leaves the mark in its slot, and so must a second look-up of the
// word, which the cache would otherwise answer without it.
TEST(DutchMarkedEntry, ASecondLookUpKeepsTheMark) {
  const uint32_t* attributes = SLLngToA(11);
  std::vector<build::LexiconEntry> entries;
  for (const char* w : {"boek", "deur", "kat", "boekdeur", "boekkat"})
    entries.push_back(build::make_entry(w, attributes));
  entries[1].breakMark = 3;
  build::CompoundSource compounds;
  std::string error;
  ASSERT_TRUE(build::parse_compound_source(
      "language 11\nlink none 1\nfirst-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n",
      "test", compounds, error))
      << error;
  build::mark_compound_parts(compounds, entries, attributes);
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 11);
  const build::CompoundSections sections = build::make_compound_sections(compounds, entries);
  build::LexiconOptions options;
  options.language = 11;
  options.compounds = &sections;
  const Bytes lexicon = build::build_lexicon(entries, records, options).bytes;
  WordLayer cached(lexicon, 8192, 128, 11);
  WordLayer plain(lexicon, 0, 128, 11);
  ASSERT_EQ(cached.opened(), 0);
  ASSERT_EQ(plain.opened(), 0);
  ASSERT_EQ(plain.verify("deur"), 10);
  ASSERT_EQ(plain.context()->sfState->slotMarks[0], 3);
  for (const char* token : {"deur", "kat", "deur", "boekdeur", "deur"}) {
    ASSERT_EQ(cached.verify(token), plain.verify(token)) << token;
    EXPECT_EQ(cached.context()->sfState->slotMarks[0], plain.context()->sfState->slotMarks[0]) << token;
  }
}

}  // namespace
}  // namespace lingu::test
