// The builder's entries in the spelling at a break against the word layer
// that reads them: a small German lexicon whose "ck" words and words
// written with two of three equal letters get such entries, and the
// answers for tokens written with a soft hyphen ('=') at a break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/break_spellings.h"
#include "tools/lingu-build/compound_data.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

// Both built() and lexicon() parse this text, so the part marks on the entries and the compound
// sections follow the same rules.
constexpr const char* kSource =
    "language 6\nlink none 1\nlink s 1\n"
    "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n";

// ZUCKER stands beside Zucker because the all-capital spelling gets a break entry of its own.
// Stock, Ente, Schiff and Fahrt are the parts of Stockente and Schiffahrt.
const std::vector<std::string>& words() {
  static const std::vector<std::string> list = {
      "Zucker", "Glocke", "Stock",  "Ente",   "Stockente", "Rucksack", "Schiff",
      "Fahrt",  "Schiffahrt", "Haus", "Bau", "T\xFCr", "Hausbau", "Haust\xFC" "r", "ZUCKER"};
  return list;
}

struct Built {
  std::vector<build::LexiconEntry> entries;
  build::BreakSpellingFacts facts;
};

// Runs the builder's steps in order: entries and compound marks first, then the "ck" rule, the
// patterns and the three-letter breaks, from which add_break_spellings makes further entries. Text
// that does not parse throws, so no test goes on with half a list.
Built built() {
  const uint32_t* attributes = SLLngToA(6);
  Built b;
  for (const std::string& w : words()) b.entries.push_back(build::make_entry(w, attributes));
  build::CompoundSource source;
  std::string error;
  if (!build::parse_compound_source(kSource, "test", source, error)) throw std::runtime_error(error);
  build::mark_compound_parts(source, b.entries, attributes);
  std::vector<build::SpellingChange> rules;
  if (!build::parse_spelling_changes("ck k-k\n", "test", 6, rules, error))
    throw std::runtime_error(error);
  // The patterns break Stockente at its seam, behind the "ck".
  build::LiangHyphenator tex(6);
  if (!tex.add_patterns("ck1ent\n", "test", error)) throw std::runtime_error(error);
  // The three-letter search gets the list as it stands before add_break_spellings extends it. It
  // finds Schiffahrt as Schiff plus Fahrt with one of the three f left out.
  std::vector<std::string> spellings;
  for (const build::LexiconEntry& e : b.entries) spellings.push_back(e.spelling);
  const std::vector<build::ThreeLetterBreak> threes =
      build::find_three_letter_breaks(spellings, 6, {});
  b.facts = build::add_break_spellings(rules, threes, tex, 2, 2, b.entries, 6);
  return b;
}

// Writes the entries, break spellings included, out as lexicon bytes. built() has already thrown
// if kSource does not parse, so the second parse of the same text is not checked again.
Bytes lexicon() {
  Built b = built();
  std::vector<build::AttributeRecord> records;
  build::finish_entries(b.entries, records, 6);
  build::CompoundSource source;
  std::string error;
  build::parse_compound_source(kSource, "test", source, error);
  const build::CompoundSections sections = build::make_compound_sections(source, b.entries);
  build::LexiconOptions options;
  options.language = 6;
  options.supportedOptions = 128 | 32;
  // The options hold a pointer, so sections has to live until build_lexicon returns.
  options.compounds = &sections;
  return build::build_lexicon(b.entries, records, options).bytes;
}

TEST(BreakSpellings, EntriesCarryTheirBreak) {
  const Built b = built();
  struct Want {
    const char* spelling;
    // The mark counts the letters in front of the break: Zuk-ker gives 3, Glok-ke 4 and
    // Schiff-fahrt 6.
    int mark;  // 0: no such entry
  };
  for (const Want& w : {Want{"Zukker", 3}, Want{"Glokke", 4}, Want{"ZUKKER", 3},
                        Want{"Schifffahrt", 6}, Want{"Stokkente", 0}, Want{"Rukksack", 0},
                        Want{"Stokk", 0}}) {
    const auto it = std::find_if(b.entries.begin(), b.entries.end(),
                                 [&](const build::LexiconEntry& e) { return e.spelling == w.spelling; });
    if (w.mark == 0) {
      EXPECT_EQ(it, b.entries.end()) << w.spelling;
      continue;
    }
    ASSERT_NE(it, b.entries.end()) << w.spelling;
    EXPECT_EQ(it->breakMark, w.mark) << w.spelling;
    EXPECT_EQ(it->branchBits[4], build::kAtBreakBit) << w.spelling;
  }
  // Zukker, Glokke and ZUKKER come from the "ck" rule; Schifffahrt is the one three-letter
  // spelling.
  EXPECT_EQ(b.facts.ruleSpellings, 3u);
  EXPECT_EQ(b.facts.threeLetters, 1u);
  // The ordinary spellings keep no mark.
  for (const build::LexiconEntry& e : b.entries) {
    if (std::find(words().begin(), words().end(), e.spelling) != words().end()) {
      EXPECT_EQ(e.breakMark, 0) << e.spelling;
    }
  }
}

struct Case {
  const char* token;
  // 10 where the word layer takes the token, 11 where it finds no word for it.
  int32_t answer;
  const char* changed;  // the ordinary spelling given back, or null for none
  bool badBreak;        // the user's break is not the word's
};

class BreakSpellingsRead : public ::testing::TestWithParam<Case> {
 protected:
  // Built on first use and shared by the cases, so a case has to set the request fields it depends
  // on.
  static WordLayer& layer() {
    static WordLayer l(lexicon(), 8192, 128 | 32, 6);
    return l;
  }
};

TEST_P(BreakSpellingsRead, Answers) {
  const Case& c = GetParam();
  WordLayer& l = layer();
  ASSERT_EQ(l.opened(), 0);
  l.request().ignoreChar = '=';
  l.request().prevWord[0] = 0;
  EXPECT_EQ(l.verify(c.token), c.answer) << c.token;
  const IcRequest& r = l.request();
  // Bit 64 of wordResult says that changedWord holds the ordinary spelling; where the bit must be
  // clear, changedWord is not looked at.
  if (c.changed != nullptr) {
    EXPECT_NE(r.wordResult & 64, 0) << c.token;
    EXPECT_STREQ(reinterpret_cast<const char*>(r.changedWord), c.changed) << c.token;
  } else {
    EXPECT_EQ(r.wordResult & 64, 0) << c.token;
  }
  // Bit 8 tells that the user's break differs from the entry's mark. Zuk=ker breaks after 3
  // letters, as marked; Zukk=er breaks after 4 and Zukker not at all, so both are accepted but
  // flagged.
  EXPECT_EQ((r.wordFlags & 8) != 0, c.badBreak) << c.token;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, BreakSpellingsRead,
    ::testing::Values(Case{"Zuk=ker", 10, "Zucker", false}, Case{"Glok=ke", 10, "Glocke", false},
                      Case{"ZUK=KER", 10, "ZUCKER", false},
                      Case{"Schiff=fahrt", 10, "Schiffahrt", false},
                      // The spelling at a break without the break, or with
                      // it elsewhere.
                      Case{"Zukker", 10, "Zucker", true}, Case{"Zukk=er", 10, "Zucker", true},
                      Case{"Zucker", 10, nullptr, false}, Case{"Stok=kente", 11, nullptr, false},
                      Case{"Ruk=ksack", 11, nullptr, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace lingu::test
