// The builder's correction data: the readable sources and the binary tables,
// the word-beginning table read back by the engine's own walk over it (the
// two share only the format).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/spell/correction_common.h"
#include "engine/userdict/spell_context.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"

namespace lingu::build {
namespace {

using lingu::instance_proof::BeginningScan;

std::string text(const Beginning& b) { return std::string(b.begin(), b.end()); }

// The engine's context and state over a beginnings table, as the lexicon
// open sets them from the table's header.
void load_beginnings(const std::vector<unsigned char>& table, SfContext& ctx, SfState& st) {
  ctx.quadTable = table.data();
  ctx.quadTableSize = static_cast<uint16_t>(table.size());
  st.quadBase = static_cast<uint16_t>(read_be16(&table[0]) - 1);
  st.quadCount = read_be16(&table[2]);
  st.quadPairBase = static_cast<uint16_t>(read_be16(&table[4]) - 1);
  st.quadOffsetBase = static_cast<uint16_t>(st.quadBase + 2 * st.quadCount);
}

// Every beginning of a table as the engine's walk reads it, in table order.
std::vector<std::string> walk(const std::vector<unsigned char>& table) {
  SfContext ctx{};
  SfState st{};
  load_beginnings(table, ctx, st);
  BeginningScan scan(&ctx, &st);
  std::vector<std::string> out;
  unsigned char lead[2];
  unsigned char key[4];
  for (int i = 1; scan.usable() && scan.open_lead(i, lead); ++i)
    while (scan.next_entry(key)) out.emplace_back(reinterpret_cast<const char*>(key), 4);
  return out;
}

TEST(WordBeginnings, DistinctBlankPaddedAndSorted) {
  auto b = word_beginnings({"zoo", "a", "abcdef", "abcd", "abce", "b", "", "ab"});
  std::vector<std::string> got;
  for (const auto& x : b) got.push_back(text(x));
  EXPECT_EQ(got, (std::vector<std::string>{"a   ", "ab  ", "abcd", "abce", "b   ", "zoo "}));
}

TEST(WordBeginnings, TheEngineReadsBackEveryBeginningInOrder) {
  // Enough beginnings for codes to run out: the rarest tails are escaped.
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; a += 3)
    for (char b = 'a'; b <= 'z'; ++b)
      for (char c = 'a'; c <= 'z'; c += 2)
        for (char d : {'a', 'e', static_cast<char>('a' + (a + b + c) % 26)}) words.push_back({a, b, c, d, 's'});
  words.push_back("a");
  words.push_back("it");
  auto beginnings = word_beginnings(words);
  auto table = word_beginning_table(beginnings);
  std::vector<std::string> expected;
  for (const auto& x : beginnings) expected.push_back(text(x));
  expected.push_back("\xff\xff\xff\xff");  // the end mark
  EXPECT_EQ(walk(table), expected);
}

// A table cut short anywhere (its header kept, its size the bytes left)
// reads back the beginnings before the cut and nothing past its end: the
// one-byte entries of a lead pair are read unchecked only while the pair's
// entries and every pair code lie inside the table.
TEST(WordBeginnings, ATableCutShortReadsBackABeginningOfItsBeginnings) {
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; a += 5)
    for (char b = 'a'; b <= 'z'; ++b)
      for (char c = 'a'; c <= 'z'; c += 4) words.push_back({a, b, c, static_cast<char>('a' + (a * b + c) % 26)});
  const auto table = word_beginning_table(word_beginnings(words));
  const std::vector<std::string> all = walk(table);
  ASSERT_GT(all.size(), 255u);  // enough for escaped tails
  int partial = 0;  // cuts through the pair codes: some beginnings read
  for (std::size_t n = 6; n < table.size(); n += 7) {
    // Exactly n bytes on the heap: a read past them is an overrun the
    // sanitizer build reports.
    const std::vector<unsigned char> cut(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<std::string> got = walk(cut);
    ASSERT_LE(got.size(), all.size()) << n;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << n;
    if (!got.empty() && got.size() < all.size()) ++partial;
  }
  EXPECT_GT(partial, 0);
}

// The walk that opens only the lead pairs a choice takes (and ends where it
// says stop) reads the same beginnings of those pairs as the walk over every
// pair: a lead pair's first beginning owes nothing to the pair before it.
TEST(WordBeginnings, PassingOverLeadPairsReadsTheTakenPairsAlike) {
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; a += 2)
    for (char b = 'a'; b <= 'z'; b += 3)
      for (char c = 'a'; c <= 'z'; c += 5) words.push_back({a, b, c, 'x', 'y'});
  words.push_back("abxx");  // shares its third and fourth letters with nothing before
  auto table = word_beginning_table(word_beginnings(words));
  const std::vector<std::string> all = walk(table);
  struct Case {
    const char* name;
    bool (*take)(unsigned char, unsigned char);
    unsigned char stopAt;  // first letter from which the walk stops (255: never)
  };
  const Case cases[] = {
      {"every pair", [](unsigned char, unsigned char) { return true; }, 255},
      {"second letter d", [](unsigned char, unsigned char b) { return b == 'd'; }, 255},
      {"first letter c or k", [](unsigned char a, unsigned char) { return a == 'c' || a == 'k'; }, 255},
      {"every other pair up to m", [](unsigned char a, unsigned char b) { return (a + b) % 2 == 0; }, 'm'},
      {"none", [](unsigned char, unsigned char) { return false; }, 255},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& k : all) {
      const auto a = static_cast<unsigned char>(k[0]);
      if (a >= c.stopAt && a != 255) break;
      if (c.take(a, static_cast<unsigned char>(k[1]))) expected.push_back(k);
    }
    SfContext ctx{};
    SfState st{};
    load_beginnings(table, ctx, st);
    BeginningScan scan(&ctx, &st);
    ASSERT_TRUE(scan.usable());
    auto pick = [&](unsigned char a, unsigned char b) {
      using lingu::instance_proof::LeadPick;
      if (a >= c.stopAt && a != 255) return LeadPick::kStop;
      return c.take(a, b) ? LeadPick::kTake : LeadPick::kSkip;
    };
    std::vector<std::string> got;
    unsigned char lead[2];
    unsigned char key[4];
    for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick))
      while (scan.next_entry(key)) got.emplace_back(reinterpret_cast<const char*>(key), 4);
    EXPECT_EQ(got, expected) << c.name;
  }
}

TEST(WordBeginnings, ALaterBeginningOfALeadPairStoresARepeatedLetterAsZero) {
  auto table = word_beginning_table(word_beginnings({"abcd", "abce"}));
  // Tail stream from 16: abcd's tail "cd" and abce's tail "0e" are the two most
  // frequent codes (each once), then the end mark's.
  const std::size_t a = read_be16(&table[0]);
  const std::size_t n = read_be16(&table[2]);
  const std::size_t b = read_be16(&table[4]);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(table[16], 1);
  EXPECT_EQ(table[17], 2);
  EXPECT_EQ(table[b - 1 + 1], 0);    // first letter of code 2: 0, "the same c"
  EXPECT_EQ(table[b + 255 + 1], 'e');
  EXPECT_EQ(a, 16u + 3u + 1u);
  EXPECT_EQ(walk(table), (std::vector<std::string>{"abcd", "abce", "\xff\xff\xff\xff"}));
}

TEST(WordBeginnings, AnEmptyTableHoldsTheEndMarkAlone) {
  auto table = word_beginning_table({}, true);  // as user dictionaries write it
  EXPECT_EQ(table.size(), 532u);
  EXPECT_EQ(read_be16(&table[0]), 18);
  EXPECT_EQ(read_be16(&table[2]), 1);
  EXPECT_EQ(read_be16(&table[4]), 22);
  EXPECT_EQ(read_be16(&table[6]), 22 + 511);
  EXPECT_EQ(table[16], 1);
  EXPECT_EQ(read_be16(&table[17 + 2]), 17);  // the end mark's entry position
  EXPECT_EQ(word_beginning_table({}).size(), 533u);
}

TEST(PassTable, ThirteenRowsOfOneBytePerPass) {
  CorrectionPass a;
  a.method = 2;
  a.endingLevel = 3;
  for (int k = 0; k < 5; ++k) a.limits[k] = static_cast<uint8_t>(10 + k);
  for (int k = 0; k < 4; ++k) a.keyBudgets[k] = static_cast<uint8_t>(20 + k);
  a.shortWords = false;
  CorrectionPass b;
  b.method = 5;
  auto rows = pass_table({a, b});
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0], 3);       // row 0, pass 0
  EXPECT_EQ(rows[2], 2);       // row 1, pass 0
  EXPECT_EQ(rows[3], 5);       // row 1, pass 1
  EXPECT_EQ(rows[2 * 4], 12);  // row 4 (consonants), pass 0
  EXPECT_EQ(rows[2 * 6], 14);  // row 6 (length difference), pass 0
  EXPECT_EQ(rows[2 * 10], 23); // row 10 (key fragments), pass 0
  EXPECT_EQ(rows[2 * 11], 0);  // short words off
  EXPECT_EQ(rows[2 * 11 + 1], 1);
  EXPECT_THROW(pass_table(std::vector<CorrectionPass>(128)), std::runtime_error);
}

TEST(FragmentTable, SortedBehindABlankRecordWithPlaceBytes) {
  std::vector<CorrectionFragment> f = {{"ph", "f", kPlaceAny}, {"c", "k", kPlaceFirst}, {"p", "", kPlaceEnd}};
  std::vector<unsigned char> records, places;
  fragment_table(f, records, places);
  EXPECT_EQ(std::string(records.begin(), records.end()), "        c   k   p       ph  f   ");
  EXPECT_EQ(places, (std::vector<unsigned char>{kPlaceFirst, kPlaceEnd, kPlaceAny}));
  fragment_table({}, records, places);
  EXPECT_TRUE(records.empty());
  EXPECT_THROW(fragment_table(std::vector<CorrectionFragment>(255, {"a", "b", 7}), records, places),
               std::runtime_error);
}

TEST(FixedCorrections, PairsOfNulTerminatedStrings) {
  auto list = fixed_correction_list({{"teh", "the"}, {"alot", "a lot"}});
  EXPECT_EQ(std::string(list.begin(), list.end()), std::string("teh\0the\0alot\0a lot\0", 19));
}

TEST(Sources, PassLines) {
  std::vector<CorrectionPass> passes;
  std::string error;
  ASSERT_TRUE(parse_pass_source("# comment\npass kept 3  1 1 0 0 2  1 1 0 0 no\npass 8 0 0 0 0 0 1 0 0 0 0 yes\n",
                                "p", passes, error))
      << error;
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].method, 2);
  EXPECT_EQ(passes[0].endingLevel, 3);
  EXPECT_EQ(passes[0].limits[4], 2);
  EXPECT_FALSE(passes[0].shortWords);
  EXPECT_EQ(passes[1].method, 8);
  for (const char* bad : {"pass kept 3 1 1 0 0 2 1 1 0 0\n", "pass nine 0 0 0 0 0 0 0 0 0 0 yes\n",
                          "pass 2 0 0 0 0 0 256 0 0 0 0 yes\n", "method 2\n", "",
                          "pass 2 0 0 0 0 0 0 0 0 0 0 maybe\n"}) {
    EXPECT_FALSE(parse_pass_source(bad, "p", passes, error)) << bad;
    EXPECT_EQ(error.rfind("p", 0), 0u);
  }
}

TEST(Sources, FragmentLines) {
  std::vector<CorrectionFragment> f;
  std::string error;
  ASSERT_TRUE(parse_fragment_source("ph f\ne \xC3\xA9 end\nck - first,inside\n", "f", 16, f, error)) << error;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].places, kPlaceAny);
  EXPECT_EQ(f[1].replacement, "\xE9");  // é in the engine's set
  EXPECT_EQ(f[1].places, kPlaceEnd);
  EXPECT_EQ(f[2].replacement, "");
  EXPECT_EQ(f[2].places, kPlaceFirst | kPlaceInside);
  for (const char* bad : {"abcde x\n", "a abcde\n", "a a\n", "a b c d\n", "a b nowhere\n", "\xE2\x82\xAC\xE2 x\n"})
    EXPECT_FALSE(parse_fragment_source(bad, "f", 16, f, error)) << bad;
}

TEST(Sources, FixedLines) {
  std::vector<FixedCorrection> f;
  std::string error;
  ASSERT_TRUE(parse_fixed_source("teh the\nalot  a   lot\n", "x", 16, f, error)) << error;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1].replacement, "a lot");
  EXPECT_FALSE(parse_fixed_source("teh the\nteh tea\n", "x", 16, f, error));  // listed twice
  EXPECT_FALSE(parse_fixed_source("teh\n", "x", 16, f, error));
  EXPECT_FALSE(parse_fixed_source("the the\n", "x", 16, f, error));
}

TEST(Sources, AVariantsOwnFileComesFirstAndDefaultPassesLast) {
  lingu::test::TempDir dir;
  auto put = [&](const std::string& name, const std::string& content) {
    FILE* f = std::fopen(dir.file(name).c_str(), "w");
    std::fputs(content.c_str(), f);
    std::fclose(f);
  };
  put("default.passes", "pass fixed 0 0 0 0 0 0 0 0 0 0 yes\n");
  put("english.fixed", "teh the\n");
  put("english-british.fixed", "teh the\ncolor colour\n");
  CorrectionSources s;
  std::string error;
  ASSERT_TRUE(read_correction_sources(dir.path(), 16, "british", s, error)) << error;
  EXPECT_EQ(s.passes.size(), 1u);
  EXPECT_EQ(s.fixed.size(), 2u);
  EXPECT_TRUE(s.fragments.empty());
  ASSERT_TRUE(read_correction_sources(dir.path(), 16, "us", s, error)) << error;
  EXPECT_EQ(s.fixed.size(), 1u);
  ASSERT_TRUE(read_correction_sources(dir.path(), 6, "", s, error)) << error;
  EXPECT_TRUE(s.fixed.empty());
  lingu::test::TempDir empty;
  EXPECT_FALSE(read_correction_sources(empty.path(), 16, "", s, error));
}

TEST(Sources, EveryEngineLanguageHasPassesInTheDataTree) {
  for (int16_t language = 1; language <= 18; ++language) {
    CorrectionSources s;
    std::string error;
    EXPECT_TRUE(read_correction_sources(std::string(LINGU_SOURCE_DIR) + "/data/corrections", language, "", s,
                                        error))
        << language << ": " << error;
    EXPECT_FALSE(s.passes.empty());
  }
}

}  // namespace
}  // namespace lingu::build
