// The compound cases beside the plain split on a small German lexicon:
// compounds written with a hyphen, digits joined to a word, the sharp s of
// an all-capital word, and entries written as two words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/compound_special.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/compound_data.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

constexpr const char* kSource =
    "language 6\n"
    "link none 1\nlink s 1\nlink es 1\nlink n 1\nlink en 1\n"
    "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n";

// Engine text: ä is 0xE4, ß 0xDF. "fach" may follow a number.
const std::vector<std::string>& words() {
  static const std::vector<std::string> list = {
      "UNO",       "Geb\xE4ude", "Arbeit",     "Markt",       "Amt",    "Zeit",
      "Arbeitsamt", "Arbeitszeit", "Stra\xDF" "e", "Gru\xDF",  "Masse",  "fach",
      "Haus",      "T\xFCr",       "Bau",        "Hausbau",     "Haust\xFCr", "Zimmer",
      // Proper names, and compounds that make Baden a first part and
      // Württemberg a last one.
      "Baden", "W\xFCrttemberg", "Badenhaus", "Badenzeit", "Hausw\xFCrttemberg"};
  return list;
}

Bytes lexicon() {
  const uint32_t* attributes = SLLngToA(6);
  std::vector<build::LexiconEntry> entries;
  for (const std::string& w : words()) {
    build::LexiconEntry e = build::make_entry(w, attributes);
    if (w == "fach") e.branchBits[6] = static_cast<uint8_t>(e.branchBits[6] | 4);
    entries.push_back(e);
  }
  build::CompoundSource source;
  std::string error;
  if (!build::parse_compound_source(kSource, "test", source, error)) throw std::runtime_error(error);
  build::mark_compound_parts(source, entries, attributes);
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 6);
  const build::CompoundSections sections = build::make_compound_sections(source, entries);
  build::LexiconOptions options;
  options.language = 6;
  options.supportedOptions = 128 | 32 | 16;
  options.compounds = &sections;
  return build::build_lexicon(entries, records, options).bytes;
}

struct Case {
  int32_t options;
  const char* token;
  int32_t answer;
  const char* proposal;  // null: not checked
};

// German asks for one of its two spellings: the traditional one (option
// 32) or the reformed one (16, taken when neither is asked).
constexpr int32_t kTraditional = 128 | 32;
constexpr int32_t kReformed = 128 | 16;

class SpecialCompounds : public ::testing::TestWithParam<Case> {
 protected:
  static WordLayer& layer(int32_t options) {
    static WordLayer traditional(lexicon(), 8192, kTraditional, 6);
    static WordLayer reformed(lexicon(), 8192, kReformed, 6);
    return options == kTraditional ? traditional : reformed;
  }
};

TEST_P(SpecialCompounds, Answers) {
  const Case& c = GetParam();
  WordLayer& l = layer(c.options);
  ASSERT_EQ(l.opened(), 0);
  l.request().prevWord[0] = 0;
  EXPECT_EQ(l.verify(c.token), c.answer) << c.token << " " << ::testing::PrintToString(l.suggestions());
  if (c.proposal != nullptr) {
    const std::vector<std::string> s = l.suggestions();
    ASSERT_FALSE(s.empty()) << c.token;
    EXPECT_EQ(s[0], c.proposal) << c.token;
  }
}

constexpr int32_t T = kTraditional, R = kReformed;

INSTANTIATE_TEST_SUITE_P(
    Tokens, SpecialCompounds,
    ::testing::Values(
        // An all-capital first part joins a noun behind a hyphen.
        Case{R, "UNO-Geb\xE4ude", 10, nullptr}, Case{T, "UNO-Geb\xE4ude", 10, nullptr},
        // A hyphen the compound does not need: the joined word is proposed
        // (the reformed spelling would rather capitalise the noun).
        Case{T, "Arbeits-zeit", 2, "Arbeitszeit"}, Case{R, "Arbeits-zeit", 2, "Arbeits-Zeit"},
        Case{T, "Haus-bau", 2, "Hausbau"},
        // Listed words in their own capitals are no joined compound
        // written apart; the hyphen stays.
        Case{T, "Baden-W\xFCrttemberg", 10, nullptr}, Case{R, "Baden-W\xFCrttemberg", 10, nullptr},
        Case{T, "Baden-w\xFCrttemberg", 2, nullptr},
        // A first part that is no word in those capitals.
        Case{R, "Uno-zeit", 2, "UNO-Zeit"}, Case{R, "Zimmer-Geb\xE4udd", 11, nullptr},
        // Digits joined to a word that may follow a number: right as written
        // in the traditional spelling; the reformed one proposes the hyphen.
        Case{T, "3fach", 10, nullptr}, Case{T, "10fach", 10, nullptr},
        Case{R, "3fach", 2, "3-fach"}, Case{R, "3-fach", 10, nullptr},
        Case{T, "3-fach", 2, "3fach"}, Case{T, "3zeit", 11, nullptr},
        // "ss" in capitals stands for ß.
        Case{T, "STRASSE", 10, nullptr}, Case{T, "GRUSS", 10, nullptr},
        Case{R, "STRASSE", 10, nullptr}, Case{T, "MASSE", 10, nullptr},
        Case{T, "STRASSEN", 11, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Odd tokens get an answer (4: no word part).
TEST(SpecialCompoundsEdges, OddTokens) {
  WordLayer l(lexicon(), 8192, kReformed, 6);
  ASSERT_EQ(l.opened(), 0);
  for (const char* t : {"Donau-", "a-/-/b", "-", "3-", "3", "-3fach", "UNO--Geb\xE4ude", "3-3-3"}) {
    const int32_t answer = l.verify(t);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3 || answer == 4)
        << t << " " << answer;
  }
}

// Tokens of 64 letters through every special case get an answer.
TEST(SpecialCompoundsEdges, LongTokens) {
  WordLayer l(lexicon(), 8192, kReformed, 6);
  ASSERT_EQ(l.opened(), 0);
  for (const std::string& t :
       {std::string(63, 'S') + "S", "UNO-" + std::string(60, 'a'), std::string(60, '1') + "fach",
        std::string(31, 's') + "-" + std::string(32, 's'), "STRASSE" + std::string(57, 'S')}) {
    const int32_t answer = l.verify(t);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3) << t << " " << answer;
  }
}

namespace cmp = lingu::LINGU_INSTANCE_NS;

// An entry written as two words, with the state its look-up leaves.
class WrittenApart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(layer_.opened(), 0);
    r_ = &layer_.request();
    s_ = r_->context->sfState;
    std::strcpy(reinterpret_cast<char*>(r_->word), "kennenlernen");
    r_->wordLen = 12;
    r_->wordResult = 0;
    r_->wordFlags = 0;
    r_->hyphenate = 0;
    s_->listWords = s_->listUsed = 0;
    s_->slotCount = 1;
    s_->slotFlags[0] = 0x20;
    s_->slotCaseCodes[0] = 0;
    s_->hyphenMask = HyphenMask{};
    map_set(s_->hyphenMask.bits, 5);  // kennen|lernen
    s_->wordCaseClass = 0;
    s_->wordCapitalMap[0] = s_->wordCapitalMap[1] = 0;
  }
  WordLayer layer_{lexicon(), 8192, 128, 6};
  IcRequest* r_ = nullptr;
  SfState* s_ = nullptr;
};

TEST_F(WrittenApart, LowerCaseIsSplitAtTheFirstBreak) {
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 2);
  EXPECT_EQ(layer_.suggestions(), std::vector<std::string>{"kennen lernen"});
  EXPECT_NE(r_->wordResult & 1, 0);
}

TEST_F(WrittenApart, CapitalWithSeveralResultsStands) {
  s_->wordCaseClass = 1;
  s_->wordCapitalMap[0] = 0x80000000u;
  s_->slotCount = 2;
  s_->slotFlags[1] = 0;
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 10);
  EXPECT_TRUE(layer_.suggestions().empty());
}

TEST_F(WrittenApart, CapitalsKeepTheirClass) {
  s_->wordCaseClass = 2;
  s_->wordCapitalMap[0] = 0xFFF00000u;
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 2);
  EXPECT_EQ(layer_.suggestions(), std::vector<std::string>{"KENNEN LERNEN"});
  // Lower case with two results: also the word with a capital.
  SetUp();
  s_->slotCount = 2;
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 2);
  EXPECT_EQ(layer_.suggestions(), (std::vector<std::string>{"kennen lernen", "Kennenlernen"}));
}

TEST_F(WrittenApart, NoPointOrNoFlag) {
  s_->hyphenMask = HyphenMask{};
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 2);
  EXPECT_TRUE(layer_.suggestions().empty());
  s_->slotFlags[0] = 0;
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 11);
  // A word of 64 letters is not split into 65.
  SetUp();
  std::memset(r_->word, 'a', 64);
  r_->word[64] = 0;
  r_->wordLen = 64;
  EXPECT_EQ(cmp::ICcmpspcHyph(r_->word, r_->wordLen, r_), 10);
  EXPECT_TRUE(layer_.suggestions().empty());
}

}  // namespace
}  // namespace lingu::test
