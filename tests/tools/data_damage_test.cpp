// Damaged data files: the English files that tools/build-data writes, cut
// short, with ranges zeroed and with bits flipped. Every mutant either fails
// to open or answers exactly as the good file does: the digest trailer the
// builder writes makes damage anywhere in a file fail the open.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/lingu/speller.h"

namespace {

using lingu::host::Speller;

const std::vector<std::string> kWords = {
    "has",     "two",      "hyphenation", "sentence",  "Thiss",   "sentense", "erors",
    "recieve", "London",   "london",      "colour",    "color",   "dictionary", "I",
    "i",       "computer", "programming", "the",       "teh",     "wrld",     "education",
    "USA",     "McDonald", "encyclopedia", "accommodate", "acommodate", "independent"};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything a user meets of the two files: each word's verdict with its
// proposals and its breaks; empty when the data does not open.
std::string answers(const std::string& dir, bool hyphenation) {
  std::string error;
  std::unique_ptr<Speller> s =
      Speller::open(dir, *lingu::host::language_of("en-US"), error, hyphenation);
  if (s == nullptr) return std::string();
  std::ostringstream out;
  for (const std::string& w : kWords) {
    if (hyphenation) {
      const Speller::Breaks b = s->hyphenate(w);
      if (b.kind == Speller::Breaks::Kind::kUnavailable) return std::string();
      out << w << ' ' << static_cast<int>(b.kind) << ' ' << b.mask.bits[0] << ' ' << b.mask.bits[1]
          << ' ' << b.changed << '\n';
      continue;
    }
    const Speller::Verdict v = s->check(w, true);
    out << w << ' ' << static_cast<int>(v.kind);
    for (const std::string& p : v.proposals) out << ' ' << p;
    out << '\n';
  }
  return out.str();
}

// Cut short at `cuts` places, `zeroed` ranges of up to 4 KB set to zero, and
// single and tenfold bit flips.
std::vector<std::string> mutants(const std::string& good, int cuts, int zeroed, int flips) {
  std::mt19937 random(20261227);
  auto anywhere = [&](size_t limit) { return std::uniform_int_distribution<size_t>(0, limit - 1)(random); };
  std::vector<std::string> out;
  for (int k = 0; k < cuts; ++k) out.push_back(good.substr(0, anywhere(good.size())));
  for (const size_t tail : {1, 8, 23, 24, 25, 1024}) out.push_back(good.substr(0, good.size() - tail));
  for (int k = 0; k < zeroed; ++k) {
    std::string m = good;
    const size_t at = anywhere(m.size());
    const size_t n = std::min(m.size() - at, 1 + anywhere(4096));
    std::fill(m.begin() + static_cast<long>(at), m.begin() + static_cast<long>(at + n), '\0');
    if (m != good) out.push_back(m);
  }
  for (int k = 0; k < flips; ++k) {
    std::string m = good;
    for (int f = 0; f < (k % 2 == 0 ? 1 : 10); ++f) m[anywhere(m.size())] ^= static_cast<char>(1 << anywhere(8));
    out.push_back(m);
  }
  return out;
}

struct DamageCase {
  const char* file;
  bool hyphenation;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, AMutantFailsTheOpenOrAnswersAsTheGoodFile) {
  const DamageCase& c = GetParam();
  const std::string data = std::string(LINGU_TEST_DATA) + "/";
  const std::string good = read_file(data + c.file);
  if (good.empty() || read_file(data + "01-spell.dat").empty())
    GTEST_SKIP() << "no " << c.file << " in " << data;
  lingu::test::TempDir dir;
  write_file(dir.file("01-spell.dat"), read_file(data + "01-spell.dat"));
  write_file(dir.file("01-hyph.dat"), read_file(data + "01-hyph.dat"));
  const std::string expected = answers(dir.path(), c.hyphenation);
  ASSERT_FALSE(expected.empty());
  int opened = 0;
  int refused = 0;
  for (const std::string& m : mutants(good, 30, 40, 60)) {
    write_file(dir.file(c.file), m);
    const std::string got = answers(dir.path(), c.hyphenation);
    if (got.empty()) {
      ++refused;
      continue;
    }
    ++opened;
    EXPECT_EQ(got, expected) << c.file << " of " << m.size() << " bytes";
  }
  EXPECT_GT(refused, 0);
  // Only mutants whose damage a reader never sees open: cuts into the trailer.
  EXPECT_LT(opened, 10);
}

INSTANTIATE_TEST_SUITE_P(EnglishData, Damage,
                         ::testing::Values(DamageCase{"01-spell.dat", false},
                                           DamageCase{"01-hyph.dat", true}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.hyphenation ? "Hyphenation" : "Spelling");
                         });

}  // namespace
